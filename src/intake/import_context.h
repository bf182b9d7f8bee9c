#pragma once
// What the imports of one received transfer database share: the import context (the trip of the file,
// the route chosen by the user, the key of the document being imported, the card settings of its company,
// the new customer it may name) and the links to the two databases and to the user.

#include "app/interaction.h"
#include "db/db.h"
#include "db/work_block.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace intake {

// Import kinds: a daily file, the final remittance, a reprocessed file.
inline constexpr char kModoDiario = 'D';
inline constexpr char kModoFinal = 'F';
inline constexpr char kModoReprocessar = 'R';

inline constexpr const char* kAvisoSistema = "Aviso do Sistema";

// A write of a kit record that the central database would not take or refused: the table, the column
// when known, and why (the engine's reason on one line).
struct FalhaGravacao {
    std::string tabela, coluna, motivo;
};

struct ImportContext {
    char modo = kModoDiario;

    // The run.
    int itIDAtualizakitRota = 0;  // the trip chosen by the user (the route)
    int itIdAtualizaKit = 0;      // the trip read from the file being imported
    std::string itNomeArquivo;    // file name of the database being imported
    bool lc_existe = false;       // the database of the current list entry exists and was opened
    bool itKitFinalizado = false; // import success flag; cleared by any failing step
    std::string itErroFechamento;
    std::string Data_hora; // stamp of the import: dd-mm-yyyy-hh-mm-ss
    std::optional<db::Timestamp> Dh_inicial, Dh_Final;
    int itFaixa1NF = 0, itFaixa2NF = 0, itFaixa1Ped = 0, itFaixa2Ped = 0; // final remittance only

    // The document being imported.
    int itidNf = 0;          // its new central key
    int idEmpresaPedido = 0; // company written into the document and its movements
    bool itClienteNovo = false;
    bool FClienteNovo = false;
    int idNovoCodigoCliente = 0, idNovoCodigoEndereco = 0;

    // Card settings of the document's company (0 when none is configured).
    int it_ID_PLANO_PAGTO_CAR_CREDITO = 0, it_ID_PLANO_PAGTO_CAR_DEBITO = 0;
    int it_ID_CONTA_CAR_CREDITO = 0, it_ID_CONTA_CAR_DEBITO = 0;
    // Due date and account of the last card document of the file; reset at the start of each file.
    std::optional<db::Date> it_DT_VENCTO1;
    int it_ID_CONTA_COMERCIO = 0;

    // The first failed write of the document being imported (the steps record it beside their message).
    std::optional<FalhaGravacao> falha;
    void anotaFalha(FalhaGravacao f) {
        if (!falha) falha = std::move(f);
    }
    // Closing-notes lines of the records of the run that were not taken in, nothing of each written; the
    // run ends as a failure. The driver writes them into the route's notes and counts them in
    // `recusasAnotadas`.
    std::vector<std::string> recusas;
    std::size_t recusasAnotadas = 0;

    // Keys the block of a document drew before one of its statements failed, with their procedures, in
    // the order drawn: the step by step import of the same document takes them first, so that it writes
    // under the keys it would have drawn itself.
    std::deque<std::pair<std::string, std::int64_t>> chavesSorteadas;
    // The next of those keys when it was drawn by `procedure` (none: draw a new one).
    std::optional<std::int64_t> chaveSorteada(const std::string& procedure) {
        if (chavesSorteadas.empty() || chavesSorteadas.front().first != procedure) {
            chavesSorteadas.clear();
            return std::nullopt;
        }
        const std::int64_t k = chavesSorteadas.front().second;
        chavesSorteadas.pop_front();
        return k;
    }

    // Resets what belongs to one file before its import starts.
    void inicioArquivo() {
        it_DT_VENCTO1.reset();
        it_ID_CONTA_COMERCIO = 0;
        itidNf = 0;
        itClienteNovo = FClienteNovo = false;
        idNovoCodigoCliente = idNovoCodigoEndereco = 0;
    }
};

// One row of a transfer table, fetched whole: the kit's rows are read first and handled one by one while
// the central database is written.
class KitRow {
public:
    KitRow() = default;
    // The current row of an open query.
    static KitRow of(const db::Statement& q);
    // Every row of a query on the transfer database.
    static std::vector<KitRow> all(db::Transaction& tx, const std::string& sql,
                                   const std::vector<std::pair<std::string, db::Value>>& params = {});
    // Every row of a query on the transfer database grouped by the whole number in `column`, each group
    // in the order read: one read for the rows of all the documents of a file.
    static std::map<std::int64_t, std::vector<KitRow>> grouped(db::Transaction& tx, const std::string& sql,
                                                               const std::string& column);

    bool has(const std::string& name) const { return index(name) >= 0; }
    // Throws std::out_of_range naming the column when the row has no such column.
    const db::Value& operator[](const std::string& name) const;
    bool isNull(const std::string& name) const { return (*this)[name].isNull(); }
    std::int64_t asInt(const std::string& name) const; // null reads as 0
    std::string asText(const std::string& name) const; // null reads as ""
    const std::vector<std::string>& names() const { return names_; }
    const std::vector<db::Value>& values() const { return values_; }

private:
    int index(const std::string& name) const;
    std::vector<std::string> names_; // upper case
    std::vector<db::Value> values_;
};

// The values of one row to insert, by the columns of its insert (`db::insertSql` of the same columns):
// set by name (any case), written by a prepared insert or into a block.
class ColumnSet {
public:
    explicit ColumnSet(std::vector<std::string> columns);
    const std::vector<std::string>& names() const { return names_; }
    std::size_t index(const std::string& column) const; // throws for a column not in the set

private:
    std::vector<std::string> names_;
    std::map<std::string, std::size_t> exact_, upper_;
};

class ColumnValues {
public:
    explicit ColumnValues(const ColumnSet& columns);
    ColumnValues& set(const std::string& column, const db::Value& v); // throws for a column not written
    const db::Value& operator[](const std::string& column) const;
    // Binds the values to the prepared insert of the same columns.
    void bind(db::Statement& insert) const;
    // The values as operands of a block, with keys drawn in the block for some columns.
    std::vector<db::WorkBlock::Operand>
    operands(const std::vector<std::pair<std::string, db::WorkBlock::Key>>& keys) const;
    const std::vector<std::string>& columns() const { return columns_.names(); }

private:
    const ColumnSet& columns_;
    std::vector<db::Value> values_;
};

// Messages held back while the writes of a document are composed: shown once they are written, dropped
// when the document goes step by step instead (which shows them itself). Everything else reaches the
// user at once.
class HeldMessages : public app::Interaction {
public:
    explicit HeldMessages(app::Interaction& to) : to_(to) {}
    void message(app::MessageKind kind, const std::string& title, const std::string& text) override {
        held_.push_back({kind, title, text});
    }
    void show() {
        for (const auto& m : held_)
            to_.message(m.kind, m.title, m.text);
        held_.clear();
    }
    bool askYesNo(const std::string& t, const std::string& x, bool d) override {
        return to_.askYesNo(t, x, d);
    }
    app::Answer askYesNoCancel(const std::string& t, const std::string& x, app::Answer d) override {
        return to_.askYesNoCancel(t, x, d);
    }
    void progressText(const std::string& t) override { to_.progressText(t); }
    void progressPosition(int p, int m) override { to_.progressPosition(p, m); }
    void status(const std::string& t) override { to_.status(t); }
    void busy(bool on) override { to_.busy(on); }
    void pause(int ms) override { to_.pause(ms); }
    void openTextFile(const std::string& p) override { to_.openTextFile(p); }
    void openFolder(const std::string& p) override { to_.openFolder(p); }

private:
    struct Held {
        app::MessageKind kind;
        std::string title, text;
    };
    app::Interaction& to_;
    std::vector<Held> held_;
};

// A value as `is not distinct from` compares it with another value of the same column type, for the
// duplicate checks read in sets: a null matches only a null, numbers match by value (75.5 = 75.50),
// texts without their trailing spaces (the engine pads the shorter one), dates and times as they are.
std::string comparavel(const db::Value& v);

// Whether the documents of a file are written as one block each (the default) or statement by
// statement (CORVANA_BATCH=rows, for comparing both on the same data).
bool documentsInBlocks();

// The two databases and the user, for the duration of one file.
struct ImportLinks {
    db::Transaction& central;  // the central transaction (committed with commit retaining)
    db::Transaction& transfer; // the transaction of the transfer connection, on the received file
    app::Interaction& ui;
    ImportContext& ctx;
    // The sender the run's files and kits share, on `central`, so that each block shape is prepared
    // once per run; none: each file prepares its own.
    db::WorkBlockSender* blocos = nullptr;
};

// The run's shared sender, or one of the caller's own made in `proprio` on first use.
db::WorkBlockSender& remetente(const ImportLinks& l, std::optional<db::WorkBlockSender>& proprio);

} // namespace intake
