/*
 * Wraps a simulated kit's working folder and the settings file it reads. The constructor
 * normalises the kit number and fixes an absolute folder path, which `path` then uses to build
 * every file name. Database and FTP access read the settings file anew on each call. Trip counters
 * live in "kitsim.ini", and `stateFor` resets them when the trip changes. Free functions read and
 * write the parameter row ID_PARAMETRO = 1 and parse typed dates.
 */
#include "kitsim/kit.h"

#include "app/ini_file.h"
#include "app/settings.h"
#include "data/transfer_db.h"
#include "transport/kit_folders.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace kitsim {

namespace {

constexpr const char* kStateFile = "kitsim.ini";
constexpr const char* kStateSection = "Kit";

// A NULL becomes an empty optional; any other value is narrowed to int.
std::optional<int> optionalInt(const db::Value& v) {
    if (v.isNull()) return std::nullopt;
    return static_cast<int>(v.asInt());
}

} // namespace

Kit::Kit(KitConfig config) : config_(std::move(config)) {
    kit_ = transport::normalizeKitNumber(config_.kit);
    if (config_.workdir.empty()) throw KitError("no working folder given");
    std::error_code ec;
    // Errors are ignored here because the next check catches a folder that still does not exist.
    fs::create_directories(config_.workdir, ec);
    if (!fs::is_directory(config_.workdir, ec))
        throw KitError("cannot create the working folder " + config_.workdir);
    // lexically_normal resolves "." and ".." but keeps a trailing separator, so the loop strips it
    // to stop `path` producing "//". For example, "/tmp/work/" becomes "/tmp/work", while a bare
    // "/" is kept.
    workdir_ = fs::absolute(config_.workdir, ec).lexically_normal().string();
    while (workdir_.size() > 1 && workdir_.back() == '/')
        workdir_.pop_back();
}

std::string Kit::path(const std::string& name) const {
    return workdir_ + "/" + name;
}

std::string Kit::databasePath() const {
    return path(data::kTransferFileName);
}

bool Kit::hasDatabase() const {
    std::error_code ec;
    return fs::is_regular_file(databasePath(), ec);
}

db::ConnectParams Kit::connectParams(const std::string& database) const {
    db::ConnectParams p;
    p.database = database;
    // The settings file is read again on every call, so a changed database password applies to the
    // next connection.
    p.password = app::Settings::read(config_.settingsFile).senhadb;
    return p;
}

// Refuses before connecting when no regular file exists at the database path.
db::Connection Kit::open() const {
    if (!hasDatabase())
        throw KitError("kit " + kit_ + " has no working database in " + workdir_ + ": run receive first");
    return data::openTransferDatabase(connectParams(databasePath()));
}

transport::FtpSettings Kit::ftpSettings() const {
    std::error_code ec;
    // A missing settings file is refused here, before anything is read from it.
    if (!fs::is_regular_file(config_.settingsFile, ec))
        throw KitError("settings file not found: " + config_.settingsFile);
    const app::Settings s = app::Settings::read(config_.settingsFile);
    // Only the host is required; user, password, folder and TLS values pass through as read,
    // possibly empty.
    if (s.hostftp.empty()) throw KitError("the settings file gives no FTP server (hostftp)");
    return transport::FtpSettings{s.hostftp, s.usuarioftp, s.senhaftp, s.pastaftp, s.ftptls, s.ftpca};
}

// Missing file or keys read as 0, so a fresh folder starts at trip 0 with no days or packages
// counted.
KitState Kit::state() const {
    const app::IniFile ini(path(kStateFile));
    KitState s;
    s.trip = ini.readInt(kStateSection, "viagem", 0);
    s.daysSold = ini.readInt(kStateSection, "dias", 0);
    s.dailySent = ini.readInt(kStateSection, "diarias", 0);
    return s;
}

// All three keys are written, and nothing reaches disk until `save`.
void Kit::saveState(const KitState& s) const {
    app::IniFile ini(path(kStateFile));
    ini.write(kStateSection, "viagem", std::to_string(s.trip));
    ini.write(kStateSection, "dias", std::to_string(s.daysSold));
    ini.write(kStateSection, "diarias", std::to_string(s.dailySent));
    ini.save();
}

// For example, with the stored state {7, 3, 2}, stateFor(7) returns it unchanged and stateFor(8)
// returns {8, 0, 0}. Nothing is saved here.
KitState Kit::stateFor(int trip) const {
    KitState s = state();
    if (s.trip != trip) s = KitState{trip, 0, 0};
    return s;
}

// Reads only the row ID_PARAMETRO = 1 and throws KitError when it is absent. The two timestamps
// stay empty when NULL, so `closed()` turns true only once DH_ATUALIZACAO_FINAL is set.
TripInfo readTrip(db::Transaction& tx) {
    db::Statement q(tx, "select ID_ATUALIZA_KIT, DH_ATUALIZACAO_INICIAL, DH_ATUALIZACAO_FINAL, ID_EMPRESA,"
                        " ID_VENDEDOR_LOJA, ID_USUARIO_WSSIM, ID_USUARIO_CENTRAL, VL_KM_INICIAL"
                        " from TAB_PARAMETRO where ID_PARAMETRO = 1");
    q.open();
    if (!q.fetch()) throw KitError("the kit's database has no parameter row");
    TripInfo t;
    t.trip = static_cast<int>(q.asInt("ID_ATUALIZA_KIT"));
    if (!q.isNull("DH_ATUALIZACAO_INICIAL")) t.start = q.asTimestamp("DH_ATUALIZACAO_INICIAL");
    if (!q.isNull("DH_ATUALIZACAO_FINAL")) t.end = q.asTimestamp("DH_ATUALIZACAO_FINAL");
    t.empresa = static_cast<int>(q.asInt("ID_EMPRESA"));
    t.vendedor = static_cast<int>(q.asInt("ID_VENDEDOR_LOJA"));
    t.usuario = static_cast<int>(q.asInt("ID_USUARIO_WSSIM"));
    t.usuarioCentral = static_cast<int>(q.asInt("ID_USUARIO_CENTRAL"));
    t.kmInicial = optionalInt(q.field("VL_KM_INICIAL"));
    return t;
}

// Runs one UPDATE per reading that is present; column names come from fixed literals only. The
// three QT_*_NITRO values are rescaled to three decimal places before writing.
void writeReadings(db::Transaction& tx, const Readings& r) {
    const auto put = [&](const char* column, const db::Value& v) {
        db::Statement u(tx,
                        std::string("update TAB_PARAMETRO set ") + column + " = :v where ID_PARAMETRO = 1");
        u.set("v", v);
        u.execute();
    };
    if (r.kmInicial) put("VL_KM_INICIAL", *r.kmInicial);
    if (r.kmFinal) put("VL_KM_FINAL", *r.kmFinal);
    if (r.pesoSaida) put("VL_PESO_SAIDA", *r.pesoSaida);
    if (r.pesoPressao) put("VL_PESO_PRESSAO", *r.pesoPressao);
    if (r.pesoCarregamento) put("VL_PESO_CARREGAMENTO", *r.pesoCarregamento);
    if (r.pesoRetorno) put("VL_PESO_RETORNO", *r.pesoRetorno);
    if (r.saidaNitro) put("QT_SAIDA_NITRO", r.saidaNitro->rescaled(3));
    if (r.cargaNitro) put("QT_CARGA_NITRO", r.cargaNitro->rescaled(3));
    if (r.retornoNitro) put("QT_RETORNO_NITRO", r.retornoNitro->rescaled(3));
    if (r.liberacaoPressao) put("DS_LIBERACAO_PRESSAO", *r.liberacaoPressao);
}

// The date is whatever comes before the first space. For "05/03/2024 14:30", the time part "14:30"
// gives n = 2 and used = 5, which matches its length, so seconds stay 0. "14:30x" fails because
// used (5) differs from the length (6). A trailing space leaves an empty time part, so sscanf
// returns EOF and parsing fails. `out` changes only on success.
bool parseMoment(const std::string& text, db::Timestamp& out) {
    const std::string datePart = text.substr(0, text.find(' '));
    db::Timestamp t;
    if (!db::Date::parseDmy(datePart, t.date)) return false;
    if (datePart.size() < text.size()) {
        const std::string timePart = text.substr(datePart.size() + 1);
        int h = 0, m = 0, s = 0, used = 0;
        const int n = std::sscanf(timePart.c_str(), "%2d:%2d%n:%2d%n", &h, &m, &used, &s, &used);
        if (n < 2 || static_cast<std::size_t>(used) != timePart.size()) return false;
        if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
        t.time = db::Time{h, m, s, 0};
    }
    out = t;
    return true;
}

} // namespace kitsim
