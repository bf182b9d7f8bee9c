/*
 * Allocates keys in the central database, either from a column's maximum or from a generator
 * procedure, and retries inserts whose key collides. It also reruns short writes while a row is
 * locked, checks whether a maximum is indexed and sets a trip's situation. Table, column and
 * procedure names are pasted into the SQL text, so each one first passes requireIdentifier; values
 * go as bound parameters. The retry helpers take the work as a callback and decide from the
 * db::Error flags whether to try again.
 */
#include "data/keys.h"

#include "app/paths.h"
#include "db/named_params.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace data {

namespace {
// Names are joined into the SQL text rather than bound, so anything but a plain identifier is
// refused with std::invalid_argument before any statement is built.
void requireIdentifier(const std::string& name) {
    if (!db::isPlainIdentifier(name)) throw std::invalid_argument("invalid identifier: " + name);
}
} // namespace

int Fc_ultimoCodigo(db::Transaction& tx, const std::string& table, const std::string& column) {
    requireIdentifier(table);
    requireIdentifier(column);
    db::Statement q(tx, " select max(" + column + ")from " + table);
    q.open();
    // When fetch yields no row the maximum counts as 0, so the key is 1; a maximum of 41 gives 42.
    const int max = q.fetch() ? static_cast<int>(q.field("max").asInt()) : 0;
    return max + 1;
}

int FProcedureIDGEnerator(db::Transaction& tx, const std::string& procedure) {
    requireIdentifier(procedure);
    db::Statement p(tx, "execute procedure " + procedure);
    p.execute();
    return static_cast<int>(p.asInt("ID"));
}

int nextTripKey(db::Transaction& tx) {
    // The server adds the one; on an empty table the maximum is null, and the null check below
    // turns that into key 1.
    db::Statement q(tx, "select max(ID_ATUALIZA_KIT) + 1  as id from MOV_ATUALIZA_KIT");
    q.open();
    db::Value v = q.fetch() ? q.field("id") : db::Value();
    return v.isNull() ? 1 : static_cast<int>(v.asInt());
}

int insertWithNextKey(db::Transaction&, int firstKey, const std::function<void(int key)>& insert,
                      int attempts) {
    int key = firstKey;
    // i counts attempts and the key moves with it: starting at 10 with attempts 3 tries 10, 11 and
    // 12, and the third failure is rethrown.
    for (int i = 1;; ++i, ++key) {
        try {
            insert(key);
            return key;
        } catch (const db::Error& e) {
            // Only a duplicate key or a lock conflict leads to another try, and only while i is
            // below attempts.
            if (i >= attempts || !(e.isDuplicateKey() || e.isLockConflict())) throw;
        }
    }
}

void whileLocked(const std::function<void()>& write, int limitMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (true) {
        try {
            write();
            return;
        } catch (const db::Error& e) {
            // Any other error reaches the caller at once. The deadline is checked only after a
            // failure, so the last attempt may start just before the limit.
            if (!e.isLockConflict() || std::chrono::steady_clock::now() >= limit) throw;
        }
        // Pauses 20 ms between attempts, so the default 10000 ms allows at most about 500 retries.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int insertWithNextKey(db::Transaction& tx, const std::string& table, const std::string& column,
                      const std::function<void(int key)>& insert, int attempts) {
    return insertWithNextKey(tx, Fc_ultimoCodigo(tx, table, column), insert, attempts);
}

bool maximoIndexado(db::Transaction& tx, const std::string& table, const std::string& column) {
    // Table and column are upper-cased because the system tables hold unquoted names that way.
    // Field position 0 requires the column to be the index's first segment, and coalesce treats a
    // null inactive flag as active.
    return db::scalar(
               tx,
               "select count(*) from rdb$indices i join rdb$index_segments s on s.rdb$index_name = "
               "i.rdb$index_name where i.rdb$relation_name = :T and s.rdb$field_name = :C and "
               "s.rdb$field_position = 0 and i.rdb$index_type = 1 and coalesce(i.rdb$index_inactive, 0) = 0",
               {{"T", app::toUpper(table)}, {"C", app::toUpper(column)}})
               .asInt() > 0;
}

void pc_Situacao(db::Transaction& tx, int situacao, int idAtualizaKit, bool commit) {
    db::Statement u(tx, std::string(" update mov_atualiza_kit") + " set" + " id_situacao = :situacao" +
                            " where" + " id_atualiza_kit = :id");
    u.set("situacao", situacao).set("id", idAtualizaKit);
    u.execute();
    // commitRetaining keeps this same transaction usable for the caller's later statements.
    if (commit) tx.commitRetaining();
}

} // namespace data
