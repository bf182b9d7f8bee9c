// The trip's closing notes and the count reconciliation.

#include "fixture.h"

#include "intake/closing_notes.h"

using namespace intake;
using namespace kitprep_test;

namespace {

// Adds a trip row writer and a notes reader that goes through another attachment, so the notes
// check sees only committed data.
class ClosingNotesTest : public KitprepTest {
protected:
    // The row is committed with commitRetaining before returning, because notes() reads through a
    // separate attachment.
    void addTrip(int id, const db::Value& notas) {
        insertRow(*central, "MOV_ATUALIZA_KIT",
                  {{"ID_ATUALIZA_KIT", id}, {"NO_KIT", 3}, {"ID_VENDEDOR", base::vendedor},
                   {"ID_REGIAO_VENDA", base::regiao}, {"ID_SITUACAO", 1}, {"TX_FECHAMENTO", notas}});
        central->commitRetaining();
    }
    // "<no trip>" marks a missing row, so it can be told apart from empty notes.
    std::string notes(int id) {
        auto r = centralCommitted("select tx_fechamento from mov_atualiza_kit where id_atualiza_kit = " +
                                  std::to_string(id));
        return r.empty() ? "<no trip>" : r[0];
    }
};

// Each case gets its own trip key so no case sees another's notes.
TEST_F(ClosingNotesTest, AppendsLinesAndCommitsEach) {
    seedBase();
    struct Case {
        const char* name;
        db::Value before;
        const char* text;
        const char* after;
    } cases[] = {
        {"empty notes: no leading carriage return", nullptr, "primeira", "primeira"},
        {"blank notes are replaced", "   ", "linha", "linha"},
        {"later lines follow a carriage return", "a", "b", "a\rb"},
        {"the current notes stay untrimmed", " a ", "b", " a \rb"},
        {"an apostrophe is stored unchanged", "x", "D'Ávila '; delete from mov_atualiza_kit", "x\rD'Ávila '; delete from mov_atualiza_kit"},
        {"an empty text still appends a line break", "a", "", "a\r"},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addTrip(id, c.before);
        // The procedure must commit by itself; the following read comes from another attachment.
        PcAtualizaTxFechamento(*central, c.text, id);
        EXPECT_EQ(notes(id), c.after); // seen by another attachment: committed
        ++id;
    }
    // A key without a trip changes nothing.
    PcAtualizaTxFechamento(*central, "nada", 999);
    EXPECT_EQ(notes(999), "<no trip>");
}

// The expected notes gain one "Erro: Qtd ..." line per count, in the order documents, financial,
// occurrence reasons, communication, each ending with the file name. The seller count of documents
// is 2, so the row numbered 0 is counted. Only 1 of the 2 communication rows is counted, the one
// without ID_CENTRAL. No line is added for the occurrence row itself.
TEST_F(ClosingNotesTest, ReconciliationNotesEveryShortfallOnly) {
    seedBase();
    addTrip(5, "inicio");
    // Kit: two documents (one numbered 0, which is never imported), one movement, two reasons of one
    // occurrence, one message written on the kit and one received from the central.
    for (int i : {1, 2})
        insertRow(*transfer, "MOV_NF_COMERCIO",
                  {{"ID_NF_COMERCIO", i}, {"NR_NOTA_FISCAL", i == 1 ? 10 : 0}, {"ID_ATUALIZA_KIT", 5}});
    insertRow(*transfer, "MOV_FINANCEIRO", {{"ID_FINANCEIRO", 1}, {"ID_ATUALIZA_KIT", 5}});
    insertRow(*transfer, "MOV_OCORRENCIA", {{"ID_OCORRENCIA", 1}, {"ID_ATUALIZA_KIT", 5}});
    for (int i : {1, 2})
        insertRow(*transfer, "MOV_OCORRENCIA_MOTIVO", {{"ID_OCORRENCIA_MOTIVO", i}, {"ID_OCORRENCIA", 1}});
    insertRow(*transfer, "SIS_COMUNICACAO", {{"ID_COMUNICACAO", 1}, {"ID_ATUALIZA_KIT", 5}});
    insertRow(*transfer, "SIS_COMUNICACAO", {{"ID_COMUNICACAO", 2}, {"ID_ATUALIZA_KIT", 5}, {"ID_CENTRAL", 77}});

    // 'D' and the package file name are passed through; the file name ends every line that is
    // added.
    PcVerificaRegistro(*central, *transfer, 5, 'D', "5_P1.FDB");
    EXPECT_EQ(notes(5), "inicio"
                        "\rErro: Qtd Documento.  Qtd Vendedor:2 Qtd Central:0 Arquivo:5_P1.FDB"
                        "\rErro: Qtd Financeiro.  Qtd Vendedor:1 Qtd Central:0 Arquivo:5_P1.FDB"
                        "\rErro: Qtd Motivos de Ocorrência.  Qtd Vendedor:2 Qtd Central:0 Arquivo:5_P1.FDB"
                        "\rErro: Qtd Comunicação.  Qtd Vendedor:1 Qtd Central:0 Arquivo:5_P1.FDB");
}

} // namespace
