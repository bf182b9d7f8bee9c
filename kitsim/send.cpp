/*
 * Packs the kit's working database into zip packages in the kit's outbox folder, then either
 * uploads each to a folder of the kit on the FTP server or copies it to a chosen file. Daily
 * packages need an open trip and are numbered from the kit state's dailySent count. closeTrip
 * stamps the closing moment and return readings into the parameter row, after which sendFinal
 * accepts the trip. sendCorrupt builds damaged packages and delivers them by the same path.
 */
#include "kitsim/send.h"

#include "app/paths.h"
#include "kitsim/exchange.h"
#include "transport/kit_folders.h"
#include "transport/package.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace kitsim {

namespace {

constexpr const char* kOutbox = "enviados";

// Creates the outbox on every call, so the caller can write at the returned path at once.
std::string outboxPath(const Kit& kit, const std::string& name) {
    fs::create_directories(kit.path(kOutbox));
    return kit.path(std::string(kOutbox) + "/" + name);
}

// The length check rejects a bare ".zip". The suffix is compared lowercased, so ".Zip" and ".ZIP"
// both pass.
bool isPackageName(const std::string& name) {
    return transport::isPlainName(name) && name.size() > 4 &&
           app::toLower(name.substr(name.size() - 4)) == ".zip";
}

// The connection is local and closes on return, before callers pack the database file, which must
// not be open while packed.
TripInfo currentTrip(const Kit& kit) {
    db::Connection c = kit.open();
    db::Transaction tx(c);
    return readTrip(tx);
}

// Sends a local package, or copies it to the file asked for instead.
SendReport deliver(const Kit& kit, const std::string& package, const std::string& folder,
                   const std::string& name, const SendOptions& o, transport::FtpClient& ftp) {
    SendReport r;
    // With an output file there is no upload, and the report's remote stays empty.
    if (!o.output.empty()) {
        const fs::path out(o.output);
        // A bare file name has no parent, so it is written in the working directory.
        if (out.has_parent_path()) fs::create_directories(out.parent_path());
        fs::copy_file(package, out, fs::copy_options::overwrite_existing);
        r.package = o.output;
        return r;
    }
    uploadPackage(ftp, kit.ftpSettings(), kit.kit(), folder, package, name);
    r.package = package;
    r.remote = transport::kitFolderName(kit.kit()) + "/" + folder + "/" + name;
    return r;
}

} // namespace

void packDatabase(const std::string& database, const std::string& package) {
    transport::Comprimir(package, {database});
}

Readings defaultReturn(std::optional<int> kmInicial, int days) {
    Readings r;
    // Days below one count as one. With no starting reading and 5 days: 48250 + 137 * 5 + 42 =
    // 48977.
    r.kmFinal = kmInicial.value_or(48250) + 137 * std::max(1, days) + 42;
    r.pesoRetorno = 5310;
    r.cargaNitro = db::Decimal{3250, 3};
    r.retornoNitro = db::Decimal{2125, 3};
    return r;
}

SendReport sendDaily(const Kit& kit, const SendOptions& options, transport::FtpClient& ftp) {
    const TripInfo trip = currentTrip(kit);
    if (trip.closed()) throw KitError("the kit closed its trip: send the final remittance instead");
    KitState state = kit.stateFor(trip.trip);
    std::string name = options.name;
    if (name.empty()) {
        // The sequence is zero-padded to three digits. For trip 12 with dailySent 4 this gives
        // "Diaria_12_005.Zip"; four or more digits get no padding.
        const std::string seq = std::to_string(state.dailySent + 1);
        name = "Diaria_" + std::to_string(trip.trip) + "_" +
               std::string(3 - std::min<std::size_t>(3, seq.size()), '0') + seq + ".Zip";
    }
    if (!isPackageName(name))
        throw KitError("a daily package's name must be a plain file name ending in \".Zip\": " + name);
    const std::string package = outboxPath(kit, name);
    packDatabase(kit.databasePath(), package);
    SendReport r = deliver(kit, package, transport::kAtualizacaoVendedor, name, options, ftp);
    // The count rises only after delivery returns, so a failed upload or copy reuses the number. A
    // custom name still advances it.
    ++state.dailySent;
    kit.saveState(state);
    return r;
}

db::Timestamp closeTrip(const Kit& kit, const CloseOptions& options) {
    db::Connection c = kit.open();
    db::Transaction tx(c);
    const TripInfo trip = readTrip(tx);
    if (trip.trip <= 0 || !trip.start) throw KitError("the kit has not started a trip: run receive first");
    if (trip.closed()) throw KitError("the kit closed this trip already, on " + trip.end->toDmyHms());
    db::Timestamp at = options.at ? *options.at : db::Timestamp::now();
    // Stored in whole seconds, so the returned moment equals the recorded one.
    at.time.fraction = 0;
    db::Statement u(tx, "update TAB_PARAMETRO set DH_ATUALIZACAO_FINAL = :fim where ID_PARAMETRO = 1");
    u.set("fim", at);
    u.execute();
    const Readings defaults = defaultReturn(trip.kmInicial, kit.stateFor(trip.trip).daysSold);
    Readings r = options.readings;
    // Only readings left unset take the defaults, which are derived from the days sold recorded
    // for this trip.
    if (!r.kmFinal) r.kmFinal = defaults.kmFinal;
    if (!r.pesoRetorno) r.pesoRetorno = defaults.pesoRetorno;
    if (!r.cargaNitro) r.cargaNitro = defaults.cargaNitro;
    if (!r.retornoNitro) r.retornoNitro = defaults.retornoNitro;
    writeReadings(tx, r);
    // The closing moment and the readings commit together or not at all.
    tx.commit();
    return at;
}

SendReport sendFinal(const Kit& kit, const SendOptions& options, transport::FtpClient& ftp) {
    const TripInfo trip = currentTrip(kit);
    if (!trip.closed()) throw KitError("the trip is still open: run close first");
    const std::string package = outboxPath(kit, transport::kPackageName);
    packDatabase(kit.databasePath(), package);
    return deliver(kit, package, transport::kRemessaVendedor, transport::kPackageName, options, ftp);
}

SendReport sendCorrupt(const Kit& kit, const CorruptOptions& options, transport::FtpClient& ftp) {
    const TripInfo trip = currentTrip(kit);
    // Indexed by the Corruption value, so this order must follow the enum's declaration order.
    static const char* const kKindNames[] = {"Truncado", "Vazio", "OutraViagem"};
    // A final remittance always carries the package name, ignoring send.name.
    std::string name = options.final ? std::string(transport::kPackageName) : options.send.name;
    if (name.empty())
        name = std::string(kKindNames[static_cast<int>(options.kind)]) + "_" + std::to_string(trip.trip) +
               ".Zip";
    if (!isPackageName(name))
        throw KitError("a package's name must be a plain file name ending in \".Zip\": " + name);
    const std::string package = outboxPath(kit, name);
    switch (options.kind) {
    case Corruption::Empty: {
        std::ofstream(package, std::ios::binary | std::ios::trunc).close();
        break;
    }
    case Corruption::Truncated: {
        packDatabase(kit.databasePath(), package);
        // Half the stream: the header reads, the entry does not.
        fs::resize_file(package, fs::file_size(package) / 2);
        break;
    }
    case Corruption::OtherTrip: {
        // A copy under the kit's usual name: the package stores the file's name.
        fs::create_directories(kit.path(std::string(kOutbox) + "/outra-viagem"));
        // Named as the kit's database because the package stores the packed file's name.
        const std::string copy = kit.path(std::string(kOutbox) + "/outra-viagem/" + transport::kDatabaseName);
        fs::copy_file(kit.databasePath(), copy, fs::copy_options::overwrite_existing);
        try {
            db::Connection c = db::Connection::attach(kit.connectParams(copy));
            db::Transaction tx(c);
            db::Statement u(tx, "update TAB_PARAMETRO set ID_ATUALIZA_KIT = :t where ID_PARAMETRO = 1");
            // Zero selects the default: trip 12 becomes 1012.
            u.set("t", options.otherTrip ? options.otherTrip : trip.trip + 1000);
            u.execute();
            tx.commit();
            // Closed before packing, since the database must not be open meanwhile.
            c.close();
            packDatabase(copy, package);
        } catch (...) {
            std::error_code ec;
            fs::remove(copy, ec);
            throw;
        }
        std::error_code ec;
        fs::remove(copy, ec);
        break;
    }
    }
    // The final flag chooses the remittance folder; otherwise the package goes to the daily
    // folder.
    const std::string folder = options.final ? transport::kRemessaVendedor : transport::kAtualizacaoVendedor;
    return deliver(kit, package, folder, name, options.send, ftp);
}

} // namespace kitsim
