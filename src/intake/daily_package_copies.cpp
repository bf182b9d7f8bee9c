/*
 * Copies the daily package's central rows into the transfer database through batched inserts, and
 * writes the trip settings into the transfer parameter row. The helper copyRows drives most
 * tables: it opens a source statement, converts each fetched column through its form, queues the
 * row in a BatchWriter and flushes once the source is drained. copyDailyMail does the same work by
 * hand, because it reads its text through an inlined column and adds two columns that the source
 * row lacks. writeTripSettings reads one central parameter row and runs a single update.
 */
#include "intake/daily_package_copies.h"

#include "db/batch_writer.h"
#include "kitprep/value_forms.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace intake {

namespace {

using Form = std::function<db::Value(const db::Value&)>;

// The identity form, and the default for any column that goes across as the source gives it.
db::Value asStored(const db::Value& v) {
    return v;
}

// One column of a copy: the target column, its form and, where it differs, the source column it takes.
struct Coluna {
    std::string nome;
    Form forma = asStored;
    // When empty, the source column has the target's own name; copyRows falls back to `nome` when
    // it reads the field.
    std::string origem = {};
};

// Streams the rows of `source` into inserts of the columns, each in its form, many rows a round trip;
// all are written when it returns.
int copyRows(db::Statement& source, db::Transaction& transfer, const std::string& table,
             const std::vector<Coluna>& colunas) {
    std::vector<std::string> nomes;
    for (const Coluna& c : colunas)
        nomes.push_back(c.nome);
    db::BatchWriter insert(transfer, table, nomes);
    int rows = 0;
    source.open();
    while (source.fetch()) {
        for (const Coluna& c : colunas)
            insert.set(c.nome, c.forma(source.field(c.origem.empty() ? c.nome : c.origem)));
        insert.add();
        ++rows;
    }
    source.close();
    // Writes the last batch, which may be partial; rows queued after the last full round trip go
    // out only here.
    insert.flush();
    return rows;
}

} // namespace

int copyDailyMail(db::Transaction& central, db::Transaction& transfer, int idUsuarioVendedor,
                  int idAtualizaKit) {
    // The message text comes inline where it fits a VARCHAR, instead of one blob read per message.
    db::Statement source(central, "select a.*, " +
                                      db::inlineText("a.DS_COMUNICACAO", "DS_COMUNICACAO_TEXTO") +
                                      " from sis_comunicacao a where id_destinatario = :id_destinatario"
                                      " and dt_receb is null");
    source.set("id_destinatario", idUsuarioVendedor);
    std::vector<std::string> nomes{"ID_COMUNICACAO",  "DT_COMUNICACAO", "HO_COMUNICACAO", "ID_REMETENTE",
                                   "ID_DESTINATARIO", "DS_ASSUNTO",     "DS_COMUNICACAO", "DT_RECEB",
                                   "HO_RECEB",        "DH_TRANSMISSAO", "ID_CENTRAL",     "ID_ATUALIZA_KIT"};
    db::BatchWriter insert(transfer, "sis_comunicacao", nomes);
    int rows = 0;
    source.open();
    while (source.fetch()) {
        // These seven go across unchanged, so a null reading date or transmission moment stays
        // null. The extra DS_COMUNICACAO_TEXTO column is read only through inlinedText.
        for (const char* c : {"ID_COMUNICACAO", "HO_COMUNICACAO", "ID_REMETENTE", "ID_DESTINATARIO",
                              "DT_RECEB", "HO_RECEB", "DH_TRANSMISSAO"})
            insert.set(c, source.field(c));
        insert.set("DT_COMUNICACAO", kitprep::asDate(source.field("DT_COMUNICACAO")));
        insert.set("DS_ASSUNTO", kitprep::asText(source.field("DS_ASSUNTO")));
        insert.set("DS_COMUNICACAO",
                   kitprep::asText(db::inlinedText(source, "DS_COMUNICACAO", "DS_COMUNICACAO_TEXTO")));
        // ID_CENTRAL repeats the central key ID_COMUNICACAO. ID_ATUALIZA_KIT is the caller's trip,
        // the same for every row.
        insert.set("ID_CENTRAL", source.field("ID_COMUNICACAO"));
        insert.set("ID_ATUALIZA_KIT", idAtualizaKit);
        insert.add();
        ++rows;
    }
    source.close();
    insert.flush();
    return rows;
}

int copyDailyAccounts(db::Transaction& central, db::Transaction& transfer) {
    // The `add` lambda appends names in the order of its calls, each group sharing one form, so
    // the insert's column order follows these calls. ID_CONTA keeps the default form.
    std::vector<Coluna> colunas{{"ID_CONTA"}};
    const auto add = [&](std::initializer_list<const char*> names, const Form& forma) {
        for (const char* n : names)
            colunas.push_back({n, forma});
    };
    add({"NM_CONTA"}, kitprep::asText);
    add({"ID_EDI_INSTRUCOES_COBRANCA_1", "ID_EDI_INSTRUCOES_COBRANCA_2", "NO_EDI_DIAS_INSTRUCAO_1",
         "NO_EDI_DIAS_INSTRUCAO_2"},
        kitprep::asInteger);
    add({"CD_EDI_ESPECIE_TITULO", "CD_EDI_IDENTIFICACAO"}, kitprep::asText);
    add({"ID_TITULAR", "ID_BANCO"}, kitprep::asInteger);
    add({"CD_BANCO", "DV_BANCO", "CD_AGENCIA", "DV_AGENCIA", "CD_CONTA", "DV_CONTA", "DS_INSTRUCAO_COB",
         "CD_APLICACAO", "CD_CARTEIRA", "CD_CEDENTE", "SG_CARTEIRA", "SG_EDI_ESPECIE_TITULO"},
        kitprep::asText);
    add({"PO_JUROS"}, kitprep::asNumber);
    add({"DS_LOCAL_PAGTO", "ST_IMPRIME_BOLETO"}, kitprep::asText);
    add({"ID_MODELO_COB_BANCO"}, kitprep::asInteger);
    add({"NO_NOSSONUMERO_FIXO"}, kitprep::asText);
    db::Statement source(central, "select * from cad_conta");
    return copyRows(source, transfer, "cad_conta", colunas);
}

int copyDailyFinancialReasons(db::Transaction& central, db::Transaction& transfer) {
    // Only these four columns are selected, so any column added to the copy list below must also
    // be added here.
    db::Statement source(central, "select id_motivo_financ,DS_MOTIVO_FINANC,DS_HISTORICO,ID_TP_MOV_FINANC"
                                  " from tAB_MOTIVO_FINANC where ST_USO_VENDEDOR ='S'");
    return copyRows(source, transfer, "tAB_MOTIVO_FINANC",
                    {{"ID_MOTIVO_FINANC"},
                     {"DS_MOTIVO_FINANC", kitprep::asText},
                     {"DS_HISTORICO", kitprep::asText},
                     {"ID_TP_MOV_FINANC"}});
}

int copyDailyPaymentTypes(db::Transaction& central, db::Transaction& transfer) {
    db::Statement source(central, "select * from FIX_TP_PAGTO");
    return copyRows(source, transfer, "FIX_TP_PAGTO",
                    {{"ID_TP_PAGTO"},
                     {"DS_TP_PAGTO", kitprep::asText},
                     {"ST_USO_VENDEDOR", kitprep::asText},
                     {"ST_USO_PDV", kitprep::asText},
                     {"ST_BLOQUEIO_COMERCIAL", kitprep::asText}});
}

void writeTripSettings(db::Transaction& central, db::Transaction& transfer, const db::Date& vencimento) {
    db::Statement par(central, "select hr_inicial_trabalho, hr_final_trabalho from TAB_PARAMETRO");
    par.open();
    // When TAB_PARAMETRO has no row, `there` is false and both hours are bound as empty values,
    // while the due date is still written.
    const bool there = par.fetch();
    db::Statement update(transfer, "update tab_parametro set dt_vencto_boleto = :dt_vencto_boleto,"
                                   " hr_inicial_trabalho = :hr_inicial_trabalho,"
                                   " hr_final_trabalho = :hr_final_trabalho where id_parametro = 1");
    update.set("dt_vencto_boleto", vencimento);
    update.set("hr_inicial_trabalho", there ? par.field("HR_INICIAL_TRABALHO") : db::Value());
    update.set("hr_final_trabalho", there ? par.field("HR_FINAL_TRABALHO") : db::Value());
    // The cursor closes only after both hour fields have been read into the update.
    par.close();
    update.execute();
}

} // namespace intake
