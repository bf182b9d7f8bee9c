/*
 * Keeps the permission registry in step with the program's windows and checks a user group against
 * it. IncluiObjetos inserts or updates the window in sis_formulario, marks all of its
 * sis_componente rows inactive, reactivates or inserts each listed control, then deletes whatever
 * stayed inactive, so the registry ends up matching the button list. VerificaPermissoes reads the
 * same tables through the sis_evento_autorizado grants. New keys come from AdicionaID as the
 * maximum plus one, read within the caller's transaction.
 */
#include "app/permissions.h"

#include "app/paths.h"
#include "app/settings.h"
#include "db/named_params.h"

#include <stdexcept>

namespace app {

int AdicionaID(db::Transaction& tx, const std::string& table, const std::string& field) {
    // Both names are spliced into the statement text, so only names that db::isPlainIdentifier
    // accepts go through; any other throws before a query runs.
    if (!db::isPlainIdentifier(table) || !db::isPlainIdentifier(field))
        throw std::invalid_argument("invalid identifier");
    db::Statement q(tx, " select max(" + field + ") as ultimo from " + table);
    q.open();
    const std::int64_t max = q.fetch() ? q.field("ultimo").asInt() : 0;
    // For example, a maximum of 41 gives 42; no row, 0 or a negative maximum gives 1.
    return max > 0 ? static_cast<int>(max) + 1 : 1;
}

std::string RetiraCaracteresEspeciais(const std::string& text) {
    std::string r;
    // For example, "&Salvar" becomes "Salvar"; every other byte, non-ASCII included, is kept.
    for (char c : text)
        if (c != '&' && c != '\'') r += c;
    return r;
}

bool VerificaPermissoes(db::Transaction& tx, Interaction& ui, int grupoUsuario, const std::string& windowName,
                        const std::string& windowTitle) {
    // Group 1 skips the query and never sees the warning.
    if (grupoUsuario == 1) return true;
    db::Statement q(tx, " select count(*) as total  from sis_evento_autorizado sea,       sis_componente sc,"
                        "              sis_formulario sf  where sea.id_gr_usuario = :grupo"
                        " and sea.id_componente = sc.id_componente "
                        " and sc.id_form = sf.id_form "
                        " and sf.nm_form = :nome");
    q.set("grupo", grupoUsuario).set("nome", windowName);
    q.open();
    // A grant on any one control of the window is enough.
    if (q.fetch() && q.asInt("total") > 0) return true;
    ui.message(MessageKind::Warning, kTitleAviso, "Usuário sem permissão para acessar " + windowTitle);
    return false;
}

namespace {

int formId(db::Transaction& tx, const std::string& windowName, bool& found) {
    db::Statement q(tx, " select id_form  from sis_formulario  where nm_form = :nome");
    q.set("nome", windowName);
    q.open();
    // found tells a missing form apart from a form whose key is 0.
    found = q.fetch();
    return found ? static_cast<int>(q.asInt("id_form")) : 0;
}

// Registers one control: inserted active when new, otherwise marked active with its caption.
void registerControl(db::Transaction& tx, int idForm, const RegisteredControl& c) {
    const std::string caption = RetiraCaracteresEspeciais(c.caption);
    db::Statement find(tx, "select id_componente from sis_componente where nm_componente = :nome and id_form = :form");
    find.set("nome", c.name).set("form", idForm);
    find.open();
    if (find.fetch()) {
        const int id = static_cast<int>(find.asInt("id_componente"));
        // The lookup is closed before the update or insert runs on the same transaction.
        find.close();
        db::Statement u(tx, "update sis_componente set st_ativo = 'S', ds_caption = :caption where id_componente = :id");
        u.set("caption", caption).set("id", id).execute();
        return;
    }
    find.close();
    const int id = AdicionaID(tx, "sis_componente", "id_componente");
    // The insert names no columns, so the values follow the table's column order and end with
    // st_ativo 'S'.
    db::Statement ins(tx, "insert into sis_componente values (:id, :form, :nome, :classe, :caption, 'S')");
    ins.set("id", id).set("form", idForm).set("nome", c.name).set("classe", c.className).set("caption", caption);
    ins.execute();
}

} // namespace

void IncluiObjetos(db::Transaction& tx, const std::string& windowName, const std::string& windowTitle,
                   const std::vector<RegisteredControl>& buttons, bool isRegisterWindow) {
    bool found = false;
    int idForm = formId(tx, windowName, found);
    if (!found) {
        // A new window keeps the title up to its first "-"; a known one up to its first " -".
        const auto dash = windowTitle.find('-');
        // For "Cadastro - Clientes", the first '-' is at 9, so a new window stores "Cadastro "
        // with its trailing space, while a known one is cut at " -" (8) and stores "Cadastro".
        const std::string title = windowTitle.find(" -") == std::string::npos ? windowTitle : windowTitle.substr(0, dash);
        db::Statement ins(tx, "insert into sis_formulario values (:id, :nome, :titulo)");
        ins.set("id", AdicionaID(tx, "sis_formulario", "id_form"))
            .set("nome", windowName)
            .set("titulo", RetiraCaracteresEspeciais(title));
        ins.execute();
    } else {
        const auto cut = windowTitle.find(" -");
        db::Statement upd(tx, "update sis_formulario set nm_form = :nome, ds_Caption = :titulo where id_form = :id");
        upd.set("nome", windowName)
            .set("titulo", RetiraCaracteresEspeciais(cut == std::string::npos ? windowTitle : windowTitle.substr(0, cut)))
            .set("id", idForm);
        upd.execute();
    }
    // The form is read again because the inserted key is not kept; after an update it gives the
    // same key.
    idForm = formId(tx, windowName, found);
    // Everything is marked inactive first; only controls registered below become active again, so
    // the rest fall to the delete.
    db::Statement inactive(tx, " update sis_componente  set st_ativo = 'N' where id_form = :id");
    inactive.set("id", idForm).execute();

    // A control with a blank caption is not registered, so it stays inactive and is deleted.
    for (const auto& b : buttons)
        if (!trimmed(b.caption).empty()) registerControl(tx, idForm, b);

    if (isRegisterWindow) {
        db::Statement cpf(tx, "select count(*) as total from sis_componente where id_form = :id and nm_componente like 'cpf%'");
        cpf.set("id", idForm);
        cpf.open();
        const bool hasRights = cpf.fetch() && cpf.asInt("total") > 0;
        cpf.close();
        // Any control named cpf... counts as the rights already being present; those are then only
        // reactivated, since the update above marked them inactive.
        if (!hasRights) {
            const char* rights[][2] = {
                {"cpfIncluir", "Incluir"}, {"cpfAlterar", "Alterar"}, {"cpfExcluir", "Excluir"}, {"cpfConsulta", "Consulta"}};
            // Each right uses its control name as its class name too.
            for (const auto& r : rights) registerControl(tx, idForm, RegisteredControl{r[0], r[0], r[1]});
        } else {
            db::Statement u(tx, " update sis_componente  set st_ativo = 'S' where nm_componente like 'cpf%' and   id_form = :id");
            u.set("id", idForm).execute();
        }
    }

    // A control that still has grants cannot go; that failure is expected and ignored, leaving the rest.
    try {
        db::Statement del(tx, "delete from sis_componente where id_form = :id and st_ativo = 'N'");
        del.set("id", idForm).execute();
    } catch (const db::Error&) {
        // The fallback deletes one row at a time, so every control that can go does, and each
        // row's failure is swallowed.
        db::Statement each(tx, "select id_componente from sis_componente where id_form = :id and st_ativo = 'N'");
        each.set("id", idForm);
        each.open();
        std::vector<int> ids;
        while (each.fetch()) ids.push_back(static_cast<int>(each.asInt("id_componente")));
        each.close();
        db::Statement one(tx, "delete from sis_componente where id_componente = :id");
        for (int id : ids) {
            try {
                one.set("id", id).execute();
            } catch (const db::Error&) {
            }
        }
    }
    // A single commit at the end covers every change above, the per-row deletes included.
    tx.commitRetaining();
}

} // namespace app
