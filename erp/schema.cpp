/*
 * Creates the central database or the transfer template: each makes a new database in the ERP's
 * character set, runs its embedded schema script and closes it.
 */
#include "erp/schema.h"

#include "erp/demo_data.h"

#include <string>

namespace erp {

namespace embedded {
extern const std::string_view kCentralSchemaSql;
extern const std::string_view kTemplateSchemaSql;
} // namespace embedded

std::string_view centralSchemaSql() {
    return embedded::kCentralSchemaSql;
}
std::string_view templateSchemaSql() {
    return embedded::kTemplateSchemaSql;
}

void createCentral(const db::ConnectParams& p, bool demo, int scale) {
    db::Connection conn = db::Connection::create(p, kDatabaseCharset);
    conn.executeScript(std::string(centralSchemaSql()));
    // Demo data is filled only after the schema script has run, on the same connection.
    if (demo) fillDemo(conn, scale);
    conn.close();
}

void createTemplate(const db::ConnectParams& p) {
    db::Connection conn = db::Connection::create(p, kDatabaseCharset);
    conn.executeScript(std::string(templateSchemaSql()));
    conn.close();
}

} // namespace erp
