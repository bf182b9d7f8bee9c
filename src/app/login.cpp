/*
 * Checks a typed login against sis_usuario, then fills the Session with the user's names and with
 * SQL fragments that later queries append to limit what the user sees. checkLogin must succeed
 * first, because completeLogin looks the user up by the codusuario that checkLogin stored. Typed
 * user and password reach the database only as bound parameters. The restriction fragments are
 * built from fixed text, flag values and keys read from the database. builtInUser and the
 * password-change functions stand apart from that sequence and share only the user-list query.
 */
#include "app/login.h"

#include "app/paths.h"

namespace app {

namespace {
// A typed text longer than the column simply matches nothing, as the literal comparison did.
const char* kTyped = "cast(:usuario as varchar(250))";
// Used with a key filter by completeLogin and unfiltered by builtInUser; the left join keeps users
// whose group row is missing, with a null group name.
const char* kUserList = "select U.*, G.nm_Gr_usuario from sis_usuario U left join sis_gr_usuario G "
                        "on U.id_gr_usuario = G.id_gr_usuario";
}

// A value outside the enum falls through to "" just like Ok.
const char* loginMessage(LoginCheck c) {
    switch (c) {
    case LoginCheck::EmptyUser: return "Informe o Usuário!";
    case LoginCheck::EmptyPassword: return "Informe a Senha!";
    case LoginCheck::WrongUser: return "Usuário incorreto!";
    case LoginCheck::WrongPassword: return "Senha incorreta !";
    case LoginCheck::Ok: break;
    }
    return "";
}

// Two lookups let an unknown login and a wrong password give different answers; empty fields are
// refused before any query runs.
LoginCheck checkLogin(db::Transaction& tx, const std::string& user, const std::string& password, Session& s) {
    if (user.empty()) return LoginCheck::EmptyUser;
    if (password.empty()) return LoginCheck::EmptyPassword;
    {
        // The surrounding braces end this statement before the second one is prepared on the same
        // transaction.
        db::Statement q(tx, "select id_gr_usuario, id_usuario from sis_usuario where nm_acesso = " + std::string(kTyped));
        q.set("usuario", user);
        q.open();
        if (!q.fetch()) return LoginCheck::WrongUser;
    }
    db::Statement q(tx, "select id_gr_usuario, id_usuario from sis_usuario where nm_acesso = " + std::string(kTyped) +
                            " and ds_senha = cast(:senha as varchar(250))");
    q.set("usuario", user).set("senha", password);
    q.open();
    if (!q.fetch()) return LoginCheck::WrongPassword;
    // The session keys are written only here, so a failed check leaves them untouched.
    s.grupousuario = static_cast<int>(q.asInt("id_gr_usuario"));
    s.codusuario = static_cast<int>(q.asInt("id_usuario"));
    return LoginCheck::Ok;
}

std::string natureFilter(const std::string& groupName, const std::string& stCompra, const std::string& stComercial,
                         const std::string& stOperacional) {
    // The administrator group, in any case, gets no filter, so every nature of operation is
    // listed.
    if (toUpper(groupName) == "ADMINISTRADOR") return {};
    std::string taken;
    if (stCompra == "S") taken += "st_Compra = 'S' or";
    if (stComercial == "S") taken += " st_Comercial = 'S' or";
    if (stOperacional == "S") taken += " st_operacional = 'S'   ";
    // With no flag set, the condition matches no row, so the user gets no natures at all.
    if (taken.empty()) return " Where 0 = 1 ";
    // Each piece but the last ends in " or" and the last ends in three spaces, so cutting three
    // characters drops the dangling operator or the padding: compra plus comercial gives "Where
    // st_Compra = 'S' or st_Comercial = 'S'", and operacional alone gives "Where  st_operacional =
    // 'S'".
    return "Where " + taken.substr(0, taken.size() - 3);
}

std::string financialFragment(const std::string& stFinanceiro, const std::string& stComercial,
                              const std::string& stCompra) {
    if (stFinanceiro == "S") return {};
    // Otherwise the commercial flag keeps movement types 2, 4 and 6 and the purchase flag keeps
    // types 1, 3 and 5; both flags together drop the type test, and neither gives a condition no
    // row meets.
    const bool comercial = stComercial == "S", compra = stCompra == "S";
    if (comercial && compra) return "(id_nf_comercio > 0) ";
    if (comercial) return " (MOV_FINANCEIRO.id_tp_mov_financ in(2,4,6) and id_nf_comercio > 0) ";
    if (compra) return " (MOV_FINANCEIRO.id_tp_mov_financ in(1,3,5) and id_nf_comercio > 0) ";
    return "(0 = 1) ";
}

void completeLogin(db::Transaction& tx, const std::string& user, Session& s) {
    // These four are cleared first, so they end up empty when the user row is not found and no
    // value from an earlier call carries over.
    s.RestricaoCadPessoa.clear();
    s.RestricaoOperacaoComercial2.clear();
    s.RestricaoFinanceiro.clear();
    s.RestricaoOperacaoComercial.clear();
    s.loginusuario = user;
    db::Statement list(tx, std::string(kUserList) + " where U.id_usuario = :id");
    list.set("id", s.codusuario);
    list.open();
    // In that case the names and DepartamentoRH keep whatever they held before.
    if (!list.fetch()) return;
    s.Nm_usuario = list.asText("NM_USUARIO");
    s.Nm_GrupoUsusario = list.asText("NM_GR_USUARIO");
    s.DepartamentoRH = list.asText("ST_RH");
    const std::string compra = list.asText("ST_COMPRA"), comercial = list.asText("ST_COMERCIAL");
    const std::string operacional = list.asText("ST_OPERACIONAL"), financeiro = list.asText("ST_FINANCEIRO");
    const std::string restricaoNf = list.asText("ST_RESTRICAO_NF"), restricaoCli = list.asText("ST_RESTRICAO_CLI");
    const std::string idPessoa = list.asText("ID_PESSOA");
    // Every column needed later is copied into locals before the cursor is closed.
    list.close();

    // The filter is made of fixed pieces only; no typed text reaches it.
    db::Statement nat(tx, "Select id_Nat_Operacao from tab_nat_Operacao " +
                              natureFilter(s.Nm_GrupoUsusario, compra, comercial, operacional));
    nat.open();
    std::string ids;
    while (nat.fetch()) ids += (ids.empty() ? "" : ",") + nat.asText("ID_NAT_OPERACAO");
    // The keys are joined into a list such as "(3,7,12)"; with no rows the fragment stays empty.
    if (!ids.empty()) s.RestricaoOperacaoComercial = "(" + ids + ")";

    // idPessoa comes from the user row, not from typed text; an empty key sets neither seller
    // fragment.
    if (restricaoNf == "S" && !idPessoa.empty())
        s.RestricaoOperacaoComercial2 = " and (id_Vendedor = " + idPessoa + ") ";
    if (restricaoCli == "S" && !idPessoa.empty())
        s.RestricaoCadPessoa =
            " (id_Pessoa in (Select id_pessoa from cad_pessoa where id_Vendedor = " + idPessoa + ") )";
    s.RestricaoFinanceiro = financialFragment(financeiro, comercial, compra);
}

// Any user with a key above 0 ends the search with none, and an empty table also gives none;
// otherwise the first row is returned.
std::optional<BuiltInUser> builtInUser(db::Transaction& tx) {
    db::Statement list(tx, kUserList);
    list.open();
    std::optional<BuiltInUser> first;
    while (list.fetch()) {
        if (list.asInt("ID_USUARIO") > 0) return std::nullopt;
        if (!first)
            first = BuiltInUser{static_cast<int>(list.asInt("ID_USUARIO")), static_cast<int>(list.asInt("ID_GR_USUARIO")),
                                list.asText("NM_ACESSO"), list.asText("DS_SENHA")};
    }
    return first;
}

const char* passwordChangeMessage(PasswordChange c) {
    switch (c) {
    case PasswordChange::EmptyNew: return "Informe a Nova Senha";
    case PasswordChange::EmptyRepeat: return "Confirme a senha";
    case PasswordChange::Different: return "As senhas não conferem";
    case PasswordChange::Ok: break;
    }
    return "";
}

// The checks run in order, so two empty fields report EmptyNew.
PasswordChange checkNewPassword(const std::string& newPassword, const std::string& repeat) {
    if (newPassword.empty()) return PasswordChange::EmptyNew;
    if (repeat.empty()) return PasswordChange::EmptyRepeat;
    if (newPassword != repeat) return PasswordChange::Different;
    return PasswordChange::Ok;
}

void changePassword(db::Transaction& tx, int codusuario, const std::string& newPassword) {
    db::Statement u(tx, "update sis_usuario set ds_senha = :senha where id_usuario = :id");
    u.set("senha", newPassword).set("id", codusuario);
    u.execute();
    tx.commitRetaining();
}

} // namespace app
