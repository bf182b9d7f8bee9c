/*
 * Answers whether a user group may use a named control of a named window. It looks for any grant
 * row joining the group, component and form. Group 1 skips the query and is always granted.
 */
#include "forms/rights.h"

namespace forms {

bool componenteAutorizado(db::Transaction& tx, int grupoUsuario, const std::string& windowName,
                          const std::string& componentName) {
    if (grupoUsuario == 1) return true;
    db::Statement q(
        tx, "select sea.id_evento_autorizado as total from sis_evento_autorizado sea, sis_componente sc,"
            " sis_formulario sf where sea.id_gr_usuario = :grupo and sea.id_componente = sc.id_componente"
            " and sc.id_form = sf.id_form and nm_form = :form and sc.nm_componente = :componente");
    q.set("grupo", grupoUsuario).set("form", windowName).set("componente", componentName);
    q.open();
    return q.fetch();
}

} // namespace forms
