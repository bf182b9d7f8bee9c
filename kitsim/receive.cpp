/*
 * Receives a package for the simulated kit. `receive` starts a trip when there is no working
 * database, when `--initial` is given, or when the database's trip is closed; otherwise it merges
 * a daily package. `startTrip` extracts the central's initial package into the inbox, stamps the
 * start time and departure readings, and moves it over DATATRANSFER.FDB. `mergeDaily` extracts the
 * daily package into a scratch database and merges its tables into the kit's in one transaction.
 * Packages come from a given file or are fetched into "recebido"; fetched and scratch files are
 * deleted afterwards, and a given file is kept.
 */
#include "kitsim/receive.h"

#include "kitsim/exchange.h"
#include "transport/kit_folders.h"
#include "transport/package.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace kitsim {

namespace {

constexpr const char* kInbox = "recebido";

// Reads column names in declared order from the Firebird system table; the names are fixed-width,
// hence `trim`. An unknown table yields an empty list.
std::vector<std::string> tableColumns(db::Transaction& tx, const std::string& table) {
    db::Statement q(tx, "select trim(rdb$field_name) as NAME from rdb$relation_fields"
                        " where rdb$relation_name = :t order by rdb$field_position");
    q.set("t", table);
    q.open();
    std::vector<std::string> r;
    while (q.fetch())
        r.push_back(q.asText("NAME"));
    return r;
}

// Columns both databases have, in the order of the received one.
std::vector<std::string> sharedColumns(db::Transaction& from, db::Transaction& to, const std::string& table) {
    // For example, received columns (A, B, C) and kit columns (C, A) give (A, C).
    const std::vector<std::string> target = tableColumns(to, table);
    std::vector<std::string> r;
    for (const std::string& c : tableColumns(from, table))
        if (std::find(target.begin(), target.end(), c) != target.end()) r.push_back(c);
    return r;
}

// For example, items {A, B} with prefix ":" and separator ", " give ":A, :B".
std::string joined(const std::vector<std::string>& items, const std::string& prefix, const std::string& sep) {
    std::string r;
    for (const auto& i : items)
        r += (r.empty() ? "" : sep) + prefix + i;
    return r;
}

// Rows of a reference table by key: an existing row takes the package's values where the package has one
// (the central fills some of these tables only partly), a new row is inserted whole.
TableMerge upsertByKey(db::Transaction& from, db::Transaction& to, const std::string& table,
                       const std::string& key) {
    TableMerge m{table};
    const std::vector<std::string> cols = sharedColumns(from, to, table);
    // When the table shares no columns, for instance because it is missing on one side, nothing is
    // touched and both counts stay 0.
    if (cols.empty()) return m;
    std::string sets;
    for (const auto& c : cols)
        if (c != key) sets += (sets.empty() ? "" : ", ") + c + " = coalesce(:" + c + ", " + c + ")";
    db::Statement source(from, "select " + joined(cols, "", ", ") + " from " + table + " order by " + key);
    db::Statement update(to, "update " + table + " set " + sets + " where " + key + " = :" + key);
    db::Statement insert(to, "insert into " + table + " (" + joined(cols, "", ", ") + ") values (" +
                                 joined(cols, ":", ", ") + ")");
    // The statements are prepared once and rebound for each source row.
    source.open();
    while (source.fetch()) {
        for (const auto& c : cols) {
            update.set(c, source.field(c));
            insert.set(c, source.field(c));
        }
        // The affected-row count decides the path: zero means the key is new to the kit, so the
        // row is inserted with all of its values, NULLs included.
        if (update.execute() > 0) {
            ++m.updated;
        } else {
            insert.execute();
            ++m.inserted;
        }
    }
    return m;
}

// Empty table gives 1; callers then hand out further keys by incrementing in memory.
int nextKey(db::Transaction& tx, const std::string& table, const std::string& key) {
    return static_cast<int>(db::scalar(tx, "select coalesce(max(" + key + "), 0) + 1 from " + table).asInt());
}

// Open receivables: recognised by their central key; the kit's key space is its own. A receivable of the
// kit's own trip is the central's copy of a movement the kit wrote itself (a sale of this trip, imported
// and still open): the kit has it already, under its own key, and does not take it a second time. The
// central's document key of a receivable names no document of the kit (another kit's sale, say): the kit
// keeps the receivable without it, so that it is never read as a movement of one of the kit's sales.
TableMerge mergeReceivables(db::Transaction& from, db::Transaction& to) {
    TableMerge m{"MOV_FINANCEIRO"};
    std::vector<std::string> cols = sharedColumns(from, to, "MOV_FINANCEIRO");
    // Both keys are bound separately: the kit assigns its own ID_FINANCEIRO, and the central key
    // is derived below.
    cols.erase(std::remove_if(
                   cols.begin(), cols.end(),
                   [](const std::string& c) { return c == "ID_FINANCEIRO" || c == "ID_FINANCEIRO_CENTRAL"; }),
               cols.end());
    std::string sets;
    for (const auto& c : cols)
        sets += (sets.empty() ? "" : ", ") + c + " = :" + c;
    // Unlike `upsertByKey`, an update here overwrites every shared column with the package's
    // value, NULLs included.
    db::Statement source(from, "select * from MOV_FINANCEIRO order by ID_FINANCEIRO");
    db::Statement find(to,
                       "select ID_FINANCEIRO, DT_BAIXA from MOV_FINANCEIRO where ID_FINANCEIRO_CENTRAL = :c");
    db::Statement update(to, "update MOV_FINANCEIRO set " + sets + " where ID_FINANCEIRO = :ID_FINANCEIRO");
    db::Statement insert(
        to, "insert into MOV_FINANCEIRO (ID_FINANCEIRO, ID_FINANCEIRO_CENTRAL, " + joined(cols, "", ", ") +
                ") values (:ID_FINANCEIRO, :ID_FINANCEIRO_CENTRAL, " + joined(cols, ":", ", ") + ")");
    int key = nextKey(to, "MOV_FINANCEIRO", "ID_FINANCEIRO");
    const db::Value ownTrip =
        db::scalar(to, "select ID_ATUALIZA_KIT from TAB_PARAMETRO where ID_PARAMETRO = 1");
    source.open();
    while (source.fetch()) {
        // A row is skipped only when both trip values are non-NULL and equal.
        if (!ownTrip.isNull() && !source.isNull("ID_ATUALIZA_KIT") &&
            source.field("ID_ATUALIZA_KIT").asInt() == ownTrip.asInt())
            continue;
        // For example, a package row with ID_FINANCEIRO 40 and no central key is matched against
        // kit rows whose ID_FINANCEIRO_CENTRAL is 40.
        const db::Value central = source.isNull("ID_FINANCEIRO_CENTRAL")
                                      ? source.field("ID_FINANCEIRO")
                                      : source.field("ID_FINANCEIRO_CENTRAL");
        find.set("c", central);
        find.open();
        const bool found = find.fetch();
        const db::Value kitKey = found ? find.field("ID_FINANCEIRO") : db::Value();
        const bool collected = found && !find.isNull("DT_BAIXA");
        find.close();
        if (collected) continue; // what the seller collected on the road stands
        // Values are bound to whichever statement will run; ID_NF_COMERCIO is cleared on updates
        // too, replacing any earlier kit value.
        db::Statement& st = found ? update : insert;
        for (const auto& c : cols)
            st.set(c, c == "ID_NF_COMERCIO" ? db::Value() : source.field(c));
        if (found) {
            update.set("ID_FINANCEIRO", kitKey);
            update.execute();
            ++m.updated;
        } else {
            // For example, if the kit's highest key is 120, the first new receivable gets 121 and
            // the next 122.
            insert.set("ID_FINANCEIRO", key++);
            insert.set("ID_FINANCEIRO_CENTRAL", central);
            insert.execute();
            ++m.inserted;
        }
    }
    return m;
}

// Messages of the central: each arrives once; the kit keeps its own read marks.
TableMerge mergeMail(db::Transaction& from, db::Transaction& to) {
    TableMerge m{"SIS_COMUNICACAO"};
    std::vector<std::string> cols = sharedColumns(from, to, "SIS_COMUNICACAO");
    // The keys are excluded from the copied columns because the kit numbers messages itself and
    // stores the central's key separately.
    cols.erase(
        std::remove_if(cols.begin(), cols.end(),
                       [](const std::string& c) { return c == "ID_COMUNICACAO" || c == "ID_CENTRAL"; }),
        cols.end());
    db::Statement source(from, "select * from SIS_COMUNICACAO order by ID_COMUNICACAO");
    db::Statement find(to, "select count(*) from SIS_COMUNICACAO where ID_CENTRAL = :c");
    db::Statement insert(to, "insert into SIS_COMUNICACAO (ID_COMUNICACAO, ID_CENTRAL, " +
                                 joined(cols, "", ", ") + ") values (:ID_COMUNICACAO, :ID_CENTRAL, " +
                                 joined(cols, ":", ", ") + ")");
    int key = nextKey(to, "SIS_COMUNICACAO", "ID_COMUNICACAO");
    source.open();
    while (source.fetch()) {
        // Same central-key rule as receivables: ID_CENTRAL, or the package's own key when that is
        // NULL.
        const db::Value central =
            source.isNull("ID_CENTRAL") ? source.field("ID_COMUNICACAO") : source.field("ID_CENTRAL");
        find.set("c", central);
        find.open();
        find.fetch();
        const bool known = find.field(0).asInt() > 0;
        find.close();
        // Known messages are skipped entirely rather than updated, which is what keeps the kit's
        // read marks.
        if (known) continue;
        for (const auto& c : cols)
            insert.set(c, source.field(c));
        insert.set("ID_COMUNICACAO", key++);
        insert.set("ID_CENTRAL", central);
        insert.execute();
        ++m.inserted;
    }
    return m;
}

// The central's settings for the trip; its package carries no trip, company or seller of its own.
TableMerge mergeParameters(db::Transaction& from, db::Transaction& to) {
    // Only these central-owned columns are copied; trip, company, seller and reading columns are
    // never listed.
    static const char* const kColumns[] = {"DT_VENCTO_BOLETO",
                                           "HR_INICIAL_TRABALHO",
                                           "HR_FINAL_TRABALHO",
                                           "PO_MULTA",
                                           "PO_JUROS",
                                           "QT_DIAS_ATRASO_BLOQ_CRED",
                                           "ID_PRODUTO_PRINCIPAL",
                                           "VL_PRODUTO_PROMO1",
                                           "VL_PRODUTO_PROMO2",
                                           "ID_TABELA_PRECO",
                                           "ID_TABELA_PRECO_CLIENTE_NOVO",
                                           "ID_EMPRESA_CLIENTE_NOVO",
                                           "FM_MASCARA_QUANTIDADE",
                                           "FM_MASCARA_VALOR",
                                           "NM_ESPECIFICACAO_TECNICA",
                                           "ID_USUARIO_CENTRAL",
                                           "NM_PASTA_FTP_VENDEDOR",
                                           "ID_NAT_OPERACAO_NF_VENDEDOR",
                                           "ID_NAT_OPERACAO_PEDIDO_VENDEDOR",
                                           "ID_NAT_OPERACAO_FORA",
                                           "ID_NAT_OPERACAO_PEDIDO_NFE",
                                           "ID_NAT_OPERACAO_BONIFICACAO"};
    TableMerge m{"TAB_PARAMETRO"};
    db::Statement source(from, "select * from TAB_PARAMETRO where ID_PARAMETRO = 1");
    source.open();
    // Without a parameter row in the package, nothing changes and `updated` stays 0.
    if (!source.fetch()) return m;
    for (const char* c : kColumns) {
        // Columns absent from the package, or NULL in it, are skipped so the kit's values stand.
        if (!source.hasField(c) || source.isNull(c)) continue;
        db::Statement u(to, std::string("update TAB_PARAMETRO set ") + c + " = :v where ID_PARAMETRO = 1");
        u.set("v", source.field(c));
        u.execute();
        // Set to 1, not counted, so the report only says whether the row changed.
        m.updated = 1;
    }
    return m;
}

// Errors are ignored, so a file that is already gone is not a failure.
void removeQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// The package to read: the local one given, or the one fetched from the kit's folder on the server into
// the inbox. Empty when nothing is waiting on the server.
std::string obtainPackage(const Kit& kit, const ReceiveOptions& o, transport::FtpClient& ftp,
                          const std::string& folder) {
    // A given package takes precedence over the server and must be a regular file.
    if (!o.package.empty()) {
        std::error_code ec;
        if (!fs::is_regular_file(o.package, ec)) throw KitError("package not found: " + o.package);
        return o.package;
    }
    // This overload throws filesystem_error when the inbox cannot be created.
    fs::create_directories(kit.path(kInbox));
    const std::string local = kit.path(std::string(kInbox) + "/" + transport::kPackageName);
    // An empty string tells the caller nothing was waiting; whether that is an error is the
    // caller's decision.
    if (!fetchPackage(ftp, kit.ftpSettings(), kit.kit(), folder, transport::kPackageName, local)) return {};
    return local;
}

// `closedTrip`: the trip the kit closed last, whose initial package may still lie on the server until the
// central prepares the next one.
ReceiveReport startTrip(const Kit& kit, const ReceiveOptions& o, transport::FtpClient& ftp, int closedTrip) {
    ReceiveReport r;
    r.initial = true;
    const std::string package = obtainPackage(kit, o, ftp, transport::kRemessaCentral);
    if (package.empty())
        throw KitError("no initial package waiting in " + transport::kitFolderName(kit.kit()) + "/" +
                       transport::kRemessaCentral);
    // Created again because a locally given package skips the creation in `obtainPackage`.
    fs::create_directories(kit.path(kInbox));
    const std::string fresh = kit.path(std::string(kInbox) + "/" + transport::kDatabaseName);
    transport::extractPackage(package, fresh);
    // Any failure from here deletes the extracted database, so the working database stays as it
    // was.
    try {
        db::Connection c = db::Connection::attach(kit.connectParams(fresh));
        db::Transaction tx(c);
        const TripInfo trip = readTrip(tx);
        if (trip.trip <= 0) throw KitError("the package names no trip in its parameter row");
        // Refusing the package of the trip just closed stops the kit from reopening it;
        // `--initial` overrides the check.
        if (trip.trip == closedTrip && !o.initial)
            throw KitError("the initial package waiting is that of trip " + std::to_string(trip.trip) +
                           ", which the kit has closed: wait for the next initial update (or use --initial)");
        // At least two TAB_NUM_DOCUMENTO rows are required, or the package is refused.
        if (db::scalar(tx, "select count(*) from TAB_NUM_DOCUMENTO").asInt() < 2)
            throw KitError("the package lends no document numbers (TAB_NUM_DOCUMENTO)");
        r.trip = trip.trip;
        // The start is the given moment or now; fractions of a second are dropped.
        r.start = o.start ? *o.start : db::Timestamp::now();
        r.start.time.fraction = 0;
        // Clearing DH_ATUALIZACAO_FINAL makes the new database read as an open trip.
        db::Statement u(tx, "update TAB_PARAMETRO set DH_ATUALIZACAO_INICIAL = :inicio,"
                            " DH_ATUALIZACAO_FINAL = null where ID_PARAMETRO = 1");
        u.set("inicio", r.start);
        u.execute();
        // Readings given in the options win field by field; kmFinal, pesoRetorno, cargaNitro and
        // retornoNitro get no default.
        const Readings defaults = defaultDeparture();
        Readings d = o.departure;
        if (!d.kmInicial) d.kmInicial = defaults.kmInicial;
        if (!d.pesoSaida) d.pesoSaida = defaults.pesoSaida;
        if (!d.pesoPressao) d.pesoPressao = defaults.pesoPressao;
        if (!d.pesoCarregamento) d.pesoCarregamento = defaults.pesoCarregamento;
        if (!d.saidaNitro) d.saidaNitro = defaults.saidaNitro;
        if (!d.liberacaoPressao) d.liberacaoPressao = defaults.liberacaoPressao;
        writeReadings(tx, d);
        // Committed and closed before the file is renamed over the working database.
        tx.commit();
        c.close();
    } catch (...) {
        removeQuietly(fresh);
        throw;
    }
    std::error_code ec;
    fs::rename(fresh, kit.databasePath(), ec);
    if (ec) throw KitError("cannot replace " + kit.databasePath() + ": " + ec.message());
    // Only a fetched package differs from `o.package`, so a file the user gave is never deleted.
    if (package != o.package) removeQuietly(package);
    // A new trip starts its counters from zero.
    kit.saveState(KitState{r.trip, 0, 0});
    r.received = true;
    return r;
}

ReceiveReport mergeDaily(const Kit& kit, const ReceiveOptions& o, transport::FtpClient& ftp) {
    ReceiveReport r;
    {
        db::Connection c = kit.open();
        db::Transaction tx(c);
        const TripInfo trip = readTrip(tx);
        r.trip = trip.trip;
        if (trip.start) r.start = *trip.start;
    }
    const std::string package = obtainPackage(kit, o, ftp, transport::kAtualizacaoCentral);
    // Nothing waiting: the report keeps `received` false and the kit's database is untouched.
    if (package.empty()) return r;
    fs::create_directories(kit.path(kInbox));
    const std::string daily = kit.path(std::string(kInbox) + "/DIARIA.FDB");
    transport::extractPackage(package, daily);
    try {
        db::Connection receivedDb = db::Connection::attach(kit.connectParams(daily));
        db::Connection kitDb = kit.open();
        db::Transaction from(receivedDb);
        db::Transaction to(kitDb);
        // The kit's transaction is passed first; only it is committed, and the received side is
        // only read.
        r.merged = mergeDailyPackage(to, from);
        to.commit();
    } catch (...) {
        removeQuietly(daily);
        throw;
    }
    // The scratch database is deleted on success as well as on failure.
    removeQuietly(daily);
    if (package != o.package) removeQuietly(package);
    r.received = true;
    return r;
}

} // namespace

// Fixed departure readings that `startTrip` uses for each field the options leave unset.
Readings defaultDeparture() {
    Readings r;
    r.kmInicial = 48250;
    r.pesoSaida = 8240;
    r.pesoPressao = 8180;
    r.pesoCarregamento = 7960;
    r.saidaNitro = db::Decimal{12500, 3};
    r.liberacaoPressao = "Liberado por Sebastião D'Ávila às 06:40";
    return r;
}

// Merges ten steps in a fixed order: seven reference tables by key, then receivables, messages and
// parameters, one TableMerge each. Everything runs in the caller's transactions, and nothing is
// committed here.
std::vector<TableMerge> mergeDailyPackage(db::Transaction& kitTx, db::Transaction& received) {
    std::vector<TableMerge> r;
    static const std::pair<const char*, const char*> kByKey[] = {
        {"CAD_PESSOA", "ID_PESSOA"},         {"CAD_CONTATO_PESSOA", "ID_CONTATO_PESSOA"},
        {"CAD_END_PESSOA", "ID_END_PESSOA"}, {"TAB_PRECO_TABELA", "ID_PRECO_TABELA"},
        {"CAD_CONTA", "ID_CONTA"},           {"TAB_MOTIVO_FINANC", "ID_MOTIVO_FINANC"},
        {"FIX_TP_PAGTO", "ID_TP_PAGTO"},
    };
    for (const auto& [table, key] : kByKey)
        r.push_back(upsertByKey(received, kitTx, table, key));
    r.push_back(mergeReceivables(received, kitTx));
    r.push_back(mergeMail(received, kitTx));
    r.push_back(mergeParameters(received, kitTx));
    return r;
}

// For example, a database whose trip 7 is closed leads to `startTrip` with closedTrip 7, which
// refuses a waiting trip-7 package unless `--initial` is given. With `--initial` and an open trip,
// closedTrip stays 0.
ReceiveReport receive(const Kit& kit, const ReceiveOptions& options, transport::FtpClient& ftp) {
    bool initial = options.initial || !kit.hasDatabase();
    int closedTrip = 0;
    if (kit.hasDatabase()) {
        db::Connection c = kit.open();
        db::Transaction tx(c);
        const TripInfo trip = readTrip(tx);
        if (trip.closed()) {
            initial = true;
            closedTrip = trip.trip;
        }
    }
    return initial ? startTrip(kit, options, ftp, closedTrip) : mergeDaily(kit, options, ftp);
}

} // namespace kitsim
