#pragma once
// The checks of the login: the two lookups of the typed user and password, the session fields and the
// restriction fragments, and the password change. The typed texts reach the database only as parameters.

#include "app/session.h"
#include "db/db.h"

#include <optional>
#include <string>

namespace app {

enum class LoginCheck { Ok, EmptyUser, EmptyPassword, WrongUser, WrongPassword };

// The warning shown for a failed check ("" for Ok).
const char* loginMessage(LoginCheck c);

// Login steps 2 to 5. On success `codusuario` and `grupousuario` of the session are set.
LoginCheck checkLogin(db::Transaction& tx, const std::string& user, const std::string& password, Session& s);

// Steps 6 and 7: names from the user list and the four restriction fragments.
void completeLogin(db::Transaction& tx, const std::string& user, Session& s);

// The built-in user: when no user has a key above 0, the first row of the user list (login, password).
struct BuiltInUser {
    int id = 0, group = 0;
    std::string login, password;
};
std::optional<BuiltInUser> builtInUser(db::Transaction& tx);

enum class PasswordChange { Ok, EmptyNew, EmptyRepeat, Different };
const char* passwordChangeMessage(PasswordChange c);
PasswordChange checkNewPassword(const std::string& newPassword, const std::string& repeat);
// Stores the new password of the user and commits.
void changePassword(db::Transaction& tx, int codusuario, const std::string& newPassword);

// The nature-of-operation filter from the user's group name and kind flags.
std::string natureFilter(const std::string& groupName, const std::string& stCompra, const std::string& stComercial,
                         const std::string& stOperacional);
// The financial fragment from the flags (empty when st_financeiro is "S").
std::string financialFragment(const std::string& stFinanceiro, const std::string& stComercial,
                              const std::string& stCompra);

} // namespace app
