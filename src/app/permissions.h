#pragma once
// Window permissions: the check before a window opens and the registry of windows and their buttons.

#include "app/interaction.h"
#include "db/db.h"

#include <string>
#include <vector>

namespace app {

// Next key by maximum, where a null, zero or negative maximum gives 1.
int AdicionaID(db::Transaction& tx, const std::string& table, const std::string& field);

// The text without any "&" and "'".
std::string RetiraCaracteresEspeciais(const std::string& text);

// Group 1 opens everything; any other group needs a grant on a control of the window. A refusal shows
// "Usuário sem permissão para acessar " + the window title.
bool VerificaPermissoes(db::Transaction& tx, Interaction& ui, int grupoUsuario, const std::string& windowName,
                        const std::string& windowTitle);

struct RegisteredControl {
    std::string name;      // control name
    std::string className; // control class name
    std::string caption;
};

// Registers a window and its push buttons (in creation order; blank captions are left out and removed),
// the four standard rights of register windows, deletes what stayed inactive and commits retaining.
void IncluiObjetos(db::Transaction& tx, const std::string& windowName, const std::string& windowTitle,
                   const std::vector<RegisteredControl>& buttons, bool isRegisterWindow);

} // namespace app
