/*
 * Adds SCRIPT_RODADO and VERSAO_ERP to TAB_PARAMETRO when the system table lists no VERSAO_ERP
 * column, then fills them, committing with retention between steps.
 */
#include "maint/version_columns.h"

namespace maint {

bool criaColunasVersao(db::Connection& connection) {
    db::Transaction tx(connection);
    {
        db::Statement q(
            tx, "select r.* from RDB$RELATION_FIELDS r where r.RDB$RELATION_NAME = 'TAB_PARAMETRO' and "
                "r.RDB$FIELD_NAME = 'VERSAO_ERP'");
        q.open();
        if (q.fetch()) {
            tx.commit();
            return false;
        }
    }
    // Both columns are added before the first commitRetaining, so a failing alter leaves neither
    // committed.
    db::Statement(tx, "alter table tab_parametro add script_rodado integer").execute();
    db::Statement(tx, "alter table tab_parametro add VERSAO_ERP varchar(30)").execute();
    tx.commitRetaining();
    db::Statement(tx, "update tab_parametro a set a.script_rodado = (select max(a.no_log_atualizacao) from "
                      "mov_log_atualizacao a)")
        .execute();
    tx.commitRetaining();
    db::Statement(tx, "update tab_parametro a set a.VERSAO_ERP = 'Versao Inicial'").execute();
    tx.commitRetaining();
    tx.commit();
    return true;
}

} // namespace maint
