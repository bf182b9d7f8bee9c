/*
 * Implements UpdateCheckTest's setup and helpers. SetUp derives the parameters from a program
 * path, the demo's central database and a settings file in the work folder, writes the running
 * program and routes startProgram into `started`. serverCopy places the update folder's copy
 * relative to that program's time. run calls VerificaUpdate with a start connection that counts
 * its openings. The two queries read the version columns through connections of their own.
 */
#include "update_fixture.h"

namespace maintest {

void UpdateCheckTest::SetUp() {
    // The settings file sits in "Meu ERP/DADOS", so the update folder derived from it is "Meu
    // ERP/Update", as ParametersFollowTheStartConnection expects.
    params = maint::updateParams(work.file("Central Corvana/CorvanaCentral"), demo.centralDatabase(),
                                 work.file("Meu ERP/DADOS/VELMORA.INI"), '/');
    fs::create_directories(params.executableFolder);
    testsupport::writeFile(exeFile(), "versão instalada");
    options.desktopFolder = work.file("Área de Trabalho/");
    options.startProgram = [this](const std::vector<std::string>& args) {
        started.push_back(args);
        return true;
    };
}

void UpdateCheckTest::serverCopy(std::chrono::milliseconds shift, const std::string& content) {
    fs::create_directories(params.updateFolder);
    testsupport::writeFile(inUpdate(params.executableName), content);
    // The shift is taken from the executable's current time, so any change to that time must come
    // before this call.
    fs::last_write_time(inUpdate(params.executableName), fs::last_write_time(exeFile()) + shift);
}

maint::UpdateOutcome UpdateCheckTest::run(int mode) {
    const auto start = [this] {
        // Counts only when VerificaUpdate actually asks for the connection, which lets tests prove
        // that the connection was never opened.
        ++connections;
        return demo.connectCentral();
    };
    return maint::VerificaUpdate(start, params, mode, rec, options);
}

bool UpdateCheckTest::hasVersionColumns() const {
    db::Connection c = demo.connectCentral();
    db::Transaction tx(c);
    // The count reads as text, starting with "0" when the field is absent; any other count means
    // VERSAO_ERP exists.
    return !db::scalar(
                tx, "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'TAB_PARAMETRO' and "
                    "RDB$FIELD_NAME = 'VERSAO_ERP'")
                .asText()
                .starts_with("0");
}

std::string UpdateCheckTest::versionValues() const {
    db::Connection c = demo.connectCentral();
    db::Transaction tx(c);
    db::Statement q(tx, "select script_rodado, versao_erp from tab_parametro");
    q.open();
    std::string out;
    while (q.fetch())
        out += q.field(0).asText() + "|" + q.field(1).asText() + ";";
    return out;
}

} // namespace maintest
