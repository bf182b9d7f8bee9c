// The printed reports from the command line: trip-report and commission-report write the same PDF the
// preview windows print, through Qt's offscreen platform when there is no display.
#include "app/settings.h"
#include "cli/cli.h"
#include "reports/commission_report.h"
#include "reports/trip_report.h"
#include "ui/TfrmRelComissaoVend.h"
#include "ui/TfrmRelatorioViagem.h"
#include "ui/support/report_renderer.h"

#include <QGuiApplication>

#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>

namespace {

// The painter needs an application object; a terminal without a display gets the offscreen platform.
std::unique_ptr<QGuiApplication> aplicacao() {
    // Returns null when an application object already exists, so that object is used and a second
    // one is never made; otherwise the caller holds the returned object only while it paints.
    if (QCoreApplication::instance()) return nullptr;
    // The offscreen platform is chosen only when neither an X11 nor a Wayland display is set and
    // no platform was named; a QT_QPA_PLATFORM the user set is left as it stands.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because QGuiApplication keeps references to argc and argv, so they must outlive the
    // returned object.
    static int argc = 1;
    static char nome[] = "corvana";
    static char* argv[] = {nome, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

std::optional<int> inteiro(const std::string& s) {
    // Accepts only plain decimal digits, at most nine, so std::stoi cannot overflow an int or
    // throw: "42" gives 42, while "", "-5", "12a" and "1234567890" give nothing.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(s);
}

int gravaPdf(cli::Context& c, const reports::Documento& d, const std::string& arquivo) {
    // Kept alive until salvaPdf has written the file and destroyed on return; it is null when an
    // application already exists.
    auto app = aplicacao();
    if (!ui::salvaPdf(d, arquivo)) {
        c.err << "erro: não foi possível gravar " << arquivo << '\n';
        return 1;
    }
    // On success the file's name goes to standard output and the status is 0; a failed write is
    // status 1.
    c.out << arquivo << '\n';
    return 0;
}

int tripReport(cli::Context& c) {
    const char* uso =
        "uso: corvana trip-report --viagem ID [--de dd/mm/aaaa --ate dd/mm/aaaa] --pdf ARQUIVO\n";
    // The options are keyed with their "--" prefix. Lookups with [] add an empty entry for a
    // missing option, so a missing --viagem or --pdf reads as empty, while --de and --ate are
    // tested with count, which adds nothing.
    std::map<std::string, std::string> o;
    for (const auto& [name, value] : c.options)
        o["--" + name] = value;
    db::Date de, ate;
    const auto viagem = inteiro(o["--viagem"]);
    // Status 2 for a missing or non-numeric --viagem, no --pdf, only one of --de and --ate, or a
    // date that parseDmy rejects.
    if (!viagem || o["--pdf"].empty() || o.count("--de") != o.count("--ate") ||
        (o.count("--de") && (!db::Date::parseDmy(o["--de"], de) || !db::Date::parseDmy(o["--ate"], ate)))) {
        c.err << uso;
        return 2;
    }
    db::Transaction& tx = c.central.centralTx();
    // Without a period, the trip's own start and end times from mov_atualiza_kit set it, with
    // today passed in; a trip with no row leaves de and ate at their default values.
    if (!o.count("--de")) {
        db::Statement q(tx, "select dh_atualiza_inicial, dh_atualiza_final from mov_atualiza_kit where "
                            "id_atualiza_kit = :id");
        q.set("id", *viagem);
        q.open();
        if (q.fetch()) {
            const auto p = reports::periodoDaViagem(q.field("DH_ATUALIZA_INICIAL"),
                                                    q.field("DH_ATUALIZA_FINAL"), db::Date::today());
            de = p.de;
            ate = p.ate;
        }
    }
    const auto doc = ui::TfrmRelatorioViagem::monta(tx, *viagem, de, ate);
    // An empty result is shown as a warning through the central's interaction and gives status 1.
    if (!doc) {
        c.central.ui().message(app::MessageKind::Warning, app::kTitleAviso, "Viagem não encontrada");
        return 1;
    }
    return gravaPdf(c, *doc, o["--pdf"]);
}

int commissionReport(cli::Context& c) {
    const char* uso =
        "uso: corvana commission-report --vendedor ID --de dd/mm/aaaa --ate dd/mm/aaaa --pdf ARQUIVO\n";
    std::map<std::string, std::string> o;
    for (const auto& [name, value] : c.options)
        o["--" + name] = value;
    db::Date de, ate;
    const auto vendedor = inteiro(o["--vendedor"]);
    // Here both dates are required; a missing --de or --ate is looked up as an empty string and
    // handed to parseDmy.
    if (!vendedor || o["--pdf"].empty() || !db::Date::parseDmy(o["--de"], de) ||
        !db::Date::parseDmy(o["--ate"], ate)) {
        c.err << uso;
        return 2;
    }
    db::Transaction& tx = c.central.centralTx();
    // As in the window, the period's time of day is the moment the command runs.
    const db::Time agora = db::Time::now();
    // A returned text is a refusal: it is shown as a warning and gives status 1 before any
    // document is built. Both ends of the period carry the same time of day.
    if (auto recusa = reports::verificaComissao(tx, vendedor, {de, agora}, {ate, agora})) {
        c.central.ui().message(app::MessageKind::Warning, app::kTitleAviso, *recusa);
        return 1;
    }
    const auto doc = ui::TfrmRelComissaoVend::monta(tx, *vendedor, de, ate);
    if (!doc) {
        c.central.ui().message(app::MessageKind::Warning, app::kTitleAviso, "Vendedor não encontrado");
        return 1;
    }
    return gravaPdf(c, *doc, o["--pdf"]);
}

} // namespace

// Adds both commands to the cli's table; main calls this before runCli, and only in builds with
// CORVANA_WITH_REPORTS.
void registerReportCommands() {
    cli::registerCommand(
        {"trip-report",
         "trip-report           imprime o relatório de viagem em PDF (--viagem ID [--de --ate] --pdf ARQ)",
         true,
         tripReport,
         {{"viagem", "ID", "a viagem"},
          {"de", "dd/mm/aaaa", "o início do período (com --ate; sem os dois, o período da viagem)"},
          {"ate", "dd/mm/aaaa", "o fim do período"},
          {"pdf", "ARQUIVO", "o PDF a gravar"}},
         {},
         "O mesmo PDF que a visualização imprime.",
         {"corvana trip-report --viagem ID [--de dd/mm/aaaa --ate dd/mm/aaaa] --pdf ARQUIVO"}});
    cli::registerCommand(
        {"commission-report",
         "commission-report     imprime a comissão do vendedor em PDF (--vendedor ID --de --ate --pdf ARQ)",
         true,
         commissionReport,
         {{"vendedor", "ID", "o vendedor"},
          {"de", "dd/mm/aaaa", "o início do período"},
          {"ate", "dd/mm/aaaa", "o fim do período"},
          {"pdf", "ARQUIVO", "o PDF a gravar"}},
         {},
         "O mesmo PDF que a visualização imprime.",
         {"corvana commission-report --vendedor ID --de dd/mm/aaaa --ate dd/mm/aaaa --pdf ARQUIVO"}});
}
