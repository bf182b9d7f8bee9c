#pragma once
// The grants of the permission registry for one control of one window.

#include "db/db.h"

#include <string>

namespace forms {

// Whether the user group holds a grant for the control (a button or a right such as "cpfIncluir") of the
// window. Group 1 holds every grant.
bool componenteAutorizado(db::Transaction& tx, int grupoUsuario, const std::string& windowName,
                          const std::string& componentName);

} // namespace forms
