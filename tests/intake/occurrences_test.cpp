// Occurrences with their reasons, internal mail and the event log of a received transfer database.

#include "occ_fixture.h"

#include "intake/occurrences.h"

using namespace intake;
using namespace kitprep_test;
using namespace occ_test;

namespace {

const db::Date kDia{2026, 3, 10};
const db::Time kHora{10, 15, 30, 0};

class OccurrenceTest : public ImportTest {
protected:
    struct Occ {
        int id;
        db::Value informativo, visita;
        const char* texto;
        std::vector<int> motivos; // reasons on the kit, in key order
        int viagem = kTrip;
    };

    int reasonKey = 1;

    void addKitOccurrence(const Occ& o) {
        insertRow(*transfer, "MOV_OCORRENCIA",
                  {{"ID_OCORRENCIA", o.id},
                   {"ID_PRODUTO", 1},
                   {"ID_PESSOA", base::cliente},
                   {"ID_USUARIO", base::usuarioVendedor},
                   {"CT_RECLAMACAO", "N"},
                   {"CT_SUGESTAO", "N"},
                   {"CT_SOLITACAO", "N"},
                   {"CT_INFORMATIVO", o.informativo},
                   {"CT_CONTATO", "N"},
                   {"CT_VISITA", o.visita},
                   {"DT_REGISTRO", kDia},
                   {"TX_OCORRENCIA", o.texto},
                   {"CT_ALERTA", "N"},
                   {"ID_SITUACAO", 1},
                   {"ID_MOTIVO",
                    77}, // the occurrence's own reason column: the central takes the first reason row's
                   {"HO_REGISTRO", kHora},
                   {"ID_ATUALIZA_KIT", o.viagem}});
        for (int m : o.motivos)
            insertRow(*transfer, "MOV_OCORRENCIA_MOTIVO",
                      {{"ID_OCORRENCIA_MOTIVO", reasonKey++}, {"ID_OCORRENCIA", o.id}, {"ID_MOTIVO", m}});
    }

    void importa(char modo = kModoDiario) { OccurrenceImport(links()).Pc_InsertOcorrencia(modo); }

    // Occurrences as another attachment sees them (committed), with their reasons.
    std::vector<std::string> centralOccurrences() {
        return centralCommitted(
            "select o.id_ocorrencia, o.tx_ocorrencia, o.ct_informativo, o.ct_visita, o.id_motivo,"
            " (select list(m.id_motivo, ',') from (select id_motivo from mov_ocorrencia_motivo x"
            "  where x.id_ocorrencia = o.id_ocorrencia order by id_motivo) m)"
            " from mov_ocorrencia o order by o.id_ocorrencia");
    }
};

TEST_F(OccurrenceTest, EachOccurrenceOnceWithItsReasonsAndASecondImportAddsNothing) {
    addKitOccurrence({1, "S", "S", "Visita ao cliente D'Ávila: pediu catálogo", {3, 4}});
    // Not flagged both ways: recognised by its own flags, so not inserted once per reason and per import.
    addKitOccurrence({2, "N", "N", "Reclamação: pneu 'furado'", {5, 6}});
    addKitOccurrence({3, nullptr, nullptr, "Sem marcação", {7}});
    addKitOccurrence({4, "S", "S", "Sem motivo nenhum", {}});           // no reason rows: never read
    addKitOccurrence({5, "S", "S", "De outra viagem", {8}, kTrip + 1}); // another trip
    transfer->commitRetaining();

    const std::vector<std::string> expected{
        "1|Visita ao cliente D'Ávila: pediu catálogo|S|S|3|3,4",
        "2|Reclamação: pneu 'furado'|N|N|5|5,6",
        "3|Sem marcação|<null>|<null>|7|7",
    };
    importa();
    EXPECT_EQ(centralOccurrences(), expected);
    importa();
    EXPECT_EQ(centralOccurrences(), expected);

    // The copied values and the trip of the file.
    EXPECT_EQ(rows(*central,
                   "select id_produto, id_pessoa, id_usuario, ct_reclamacao, ct_sugestao, ct_solitacao,"
                   " ct_contato, dt_registro, ct_alerta, id_situacao, ho_registro, id_atualiza_kit"
                   " from mov_ocorrencia where id_ocorrencia = 1"),
              std::vector<std::string>{"1|1000|700|N|N|N|N|10/03/2026|N|1|10:15:30|5"});
    EXPECT_EQ(ui.progress, (std::vector<std::string>{"Atualizando Ocorrência", "Atualizando Ocorrência"}));
}

// Another workstation (or the ERP) inserts the next occurrence and reason keys at the same moment, its rows
// not yet committed: the import takes the keys after them instead of failing half-way.
TEST_F(OccurrenceTest, KeysAnotherWorkstationHoldsAreSkipped) {
    addKitOccurrence({1, "S", "S", "Visita ao cliente D'Ávila: pediu catálogo", {3, 4}});
    transfer->commitRetaining();
    db::Connection other = db::Connection::attach(testsupport::localParams(dir.file("central.fdb")));
    db::Transaction erp(other);
    db::Statement(erp, "insert into mov_ocorrencia (id_ocorrencia, tx_ocorrencia) values (1, 'do ERP')")
        .execute();
    db::Statement(erp, "insert into mov_ocorrencia_motivo (id_ocorrencia_motivo, id_ocorrencia, id_motivo)"
                       " values (1, 1, 9)")
        .execute();

    importa();
    erp.rollback();
    EXPECT_EQ(centralOccurrences(),
              std::vector<std::string>{"2|Visita ao cliente D'Ávila: pediu catálogo|S|S|3|3,4"});
    EXPECT_EQ(centralCommitted("select id_ocorrencia_motivo from mov_ocorrencia_motivo order by 1"),
              (std::vector<std::string>{"2", "3"}));
}

// With the descending indexes the program creates at start, the maximum is read for every row (the keys
// above are counted up from one reading per file): the same keys either way.
TEST_F(OccurrenceTest, WithTheDescendingIndexesTheMaximumIsReadForEveryRow) {
    db::Connection ddl = db::Connection::attach(testsupport::localParams(dir.file("central.fdb")));
    ddl.executeImmediate("create descending index CORVANA_OCORRENCIA_ID_DESC on MOV_OCORRENCIA (ID_OCORRENCIA)");
    ddl.executeImmediate(
        "create descending index CORVANA_OCORR_MOTIVO_ID_DESC on MOV_OCORRENCIA_MOTIVO (ID_OCORRENCIA_MOTIVO)");
    ddl.close();
    central->commitRetaining(); // a new snapshot sees the indexes
    addKitOccurrence({1, "S", "S", "Primeira", {3}});
    addKitOccurrence({2, "S", "S", "Segunda", {4}});
    transfer->commitRetaining();
    importa();
    EXPECT_EQ(centralOccurrences(), (std::vector<std::string>{"1|Primeira|S|S|3|3", "2|Segunda|S|S|4|4"}));
}

TEST_F(OccurrenceTest, ReasonsAreAddedOnlyWhenMissingAndOnlyTheSameTripMatches) {
    // Central: the occurrence as an earlier file brought it, with one of its two reasons; and the same
    // values under another trip.
    for (const auto& [id, viagem] : std::vector<std::pair<int, int>>{{40, kTrip}, {41, kTrip + 1}})
        insertRow(*central, "MOV_OCORRENCIA",
                  {{"ID_OCORRENCIA", id},
                   {"ID_PESSOA", base::cliente},
                   {"TX_OCORRENCIA", "Visita D'Ávila"},
                   {"CT_INFORMATIVO", "S"},
                   {"CT_VISITA", "S"},
                   {"DT_REGISTRO", kDia},
                   {"HO_REGISTRO", kHora},
                   {"ID_MOTIVO", 3},
                   {"ID_ATUALIZA_KIT", viagem}});
    insertRow(*central, "MOV_OCORRENCIA_MOTIVO",
              {{"ID_OCORRENCIA_MOTIVO", 90}, {"ID_OCORRENCIA", 40}, {"ID_MOTIVO", 3}});
    central->commitRetaining();
    addKitOccurrence({1, "S", "S", "Visita D'Ávila", {3, 4}});
    // Differs only in the time: another occurrence.
    insertRow(*transfer, "MOV_OCORRENCIA",
              {{"ID_OCORRENCIA", 2},
               {"ID_PESSOA", base::cliente},
               {"TX_OCORRENCIA", "Visita D'Ávila"},
               {"CT_INFORMATIVO", "S"},
               {"CT_VISITA", "S"},
               {"DT_REGISTRO", kDia},
               {"HO_REGISTRO", db::Time{11, 0, 0, 0}},
               {"ID_ATUALIZA_KIT", kTrip}});
    insertRow(*transfer, "MOV_OCORRENCIA_MOTIVO",
              {{"ID_OCORRENCIA_MOTIVO", 50}, {"ID_OCORRENCIA", 2}, {"ID_MOTIVO", 9}});

    importa(kModoReprocessar);
    EXPECT_EQ(centralOccurrences(),
              (std::vector<std::string>{"40|Visita D'Ávila|S|S|3|3,4", "41|Visita D'Ávila|S|S|3|<null>",
                                        "42|Visita D'Ávila|S|S|9|9"}));
    // Keys by maximum.
    EXPECT_EQ(rows(*central,
                   "select id_ocorrencia_motivo, id_ocorrencia, id_motivo from mov_ocorrencia_motivo"
                   " order by 1"),
              (std::vector<std::string>{"90|40|3", "91|40|4", "92|42|9"}));
    EXPECT_TRUE(ui.progress.empty()); // no progress text when reprocessing
}

// The checks read once per file judge a text as the engine does: the same words with other trailing
// spaces or another case, and an occurrence the file holds twice.
TEST_F(OccurrenceTest, TextsAreMatchedAsTheEngineComparesThem) {
    for (const auto& [id, texto] : std::vector<std::pair<int, const char*>>{{40, "Visita  "}, {41, "Visita"}})
        insertRow(*central, "MOV_OCORRENCIA",
                  {{"ID_OCORRENCIA", id},
                   {"ID_PESSOA", base::cliente},
                   {"TX_OCORRENCIA", texto},
                   {"CT_INFORMATIVO", "S"},
                   {"CT_VISITA", "S"},
                   {"DT_REGISTRO", kDia},
                   {"HO_REGISTRO", kHora},
                   {"ID_ATUALIZA_KIT", kTrip}});
    central->commitRetaining();
    addKitOccurrence({1, "S", "S", "Visita", {3}});
    addKitOccurrence({2, "S", "S", "Visita ", {4}});
    addKitOccurrence({3, "S", "S", "VISITA", {5}});
    addKitOccurrence({4, "S", "S", "VISITA", {6}}); // the same occurrence twice in the file
    transfer->commitRetaining();

    // The engine pads the shorter text: both kit texts are the first central occurrence, the one with
    // trailing spaces, though the other is the same byte for byte. Another case is another text.
    importa();
    importa();
    EXPECT_EQ(centralOccurrences(),
              (std::vector<std::string>{"40|Visita  |S|S|<null>|3,4", "41|Visita|S|S|<null>|<null>",
                                        "42|VISITA|S|S|5|5,6"}));
}

// An occurrence is one record with its reasons: refused in any part, nothing of it stays, it is noted,
// the others go in, and the next import brings it in once the cause is gone.
TEST_F(OccurrenceTest, ARefusedOccurrenceIsLeftOutWholeAndNoted) {
    centralDb.executeImmediate(
        "alter table mov_ocorrencia_motivo add constraint ck_teste check (id_motivo <> 99)");
    addKitOccurrence({1, "S", "S", "Primeira", {3, 99}});
    addKitOccurrence({2, "S", "S", "Segunda", {4}});
    importa();
    EXPECT_EQ(centralOccurrences(), std::vector<std::string>{"1|Segunda|S|S|4|4"});
    ASSERT_EQ(ctx.recusas.size(), 1u);
    EXPECT_EQ(ctx.recusas[0].rfind("Erro: Ocorrência 1 do kit não importado - tabela MOV_OCORRENCIA: ", 0),
              0u)
        << ctx.recusas[0];
    EXPECT_NE(ctx.recusas[0].find("CK_TESTE"), std::string::npos) << ctx.recusas[0];

    centralDb.executeImmediate("alter table mov_ocorrencia_motivo drop constraint ck_teste");
    ctx.recusas.clear();
    importa();
    importa();
    EXPECT_TRUE(ctx.recusas.empty());
    EXPECT_EQ(centralOccurrences(), (std::vector<std::string>{"1|Segunda|S|S|4|4", "2|Primeira|S|S|3|3,99"}));
}

class OccurrenceMailTest : public ImportTest {
protected:
    void centralMessage(int id, int viagem, const char* assunto, const db::Value& recebido = nullptr) {
        insertRow(*central, "SIS_COMUNICACAO",
                  {{"ID_COMUNICACAO", id},
                   {"DT_COMUNICACAO", kDia},
                   {"HO_COMUNICACAO", kHora},
                   {"ID_REMETENTE", base::usuarioCentral},
                   {"ID_DESTINATARIO", base::usuarioCentral},
                   {"DS_ASSUNTO", assunto},
                   {"DS_COMUNICACAO", "Texto"},
                   {"DT_RECEB", recebido},
                   {"HO_RECEB", recebido.isNull() ? db::Value() : db::Value(db::Time{7, 0, 0, 0})},
                   {"DH_TRANSMISSAO", db::Timestamp{kDia, {}}},
                   {"ID_ATUALIZA_KIT", viagem}});
    }
    void kitMessage(int id, const db::Value& central, const char* assunto, const db::Value& recebido,
                    const db::Value& horaRecebido, const db::Value& transmissao = nullptr) {
        insertRow(*transfer, "SIS_COMUNICACAO",
                  {{"ID_COMUNICACAO", id},
                   {"DT_COMUNICACAO", kDia},
                   {"HO_COMUNICACAO", kHora},
                   {"ID_REMETENTE", base::usuarioVendedor},
                   {"ID_DESTINATARIO", base::usuarioCentral},
                   {"DS_ASSUNTO", assunto},
                   {"DS_COMUNICACAO", "Corpo d'água"},
                   {"DT_RECEB", recebido},
                   {"HO_RECEB", horaRecebido},
                   {"DH_TRANSMISSAO", transmissao},
                   {"ID_CENTRAL", central},
                   {"ID_ATUALIZA_KIT", kTrip}});
    }
    void importa() { OccurrenceImport(links()).Pc_InsertComunicacao(kModoDiario); }
    std::vector<std::string> centralMessages() {
        return centralCommitted(
            "select id_comunicacao, id_remetente, ds_assunto, ds_comunicacao, dt_receb, ho_receb,"
            " dh_transmissao, id_atualiza_kit, id_central from sis_comunicacao order by 1");
    }
};

TEST_F(OccurrenceMailTest, KitMessagesOnceAndReadMarksTakenOver) {
    const db::Date zero{};
    // Central messages delivered to the kit, unread so far, and two already imported from kits.
    centralMessage(1, kTrip, "Lista de preços");
    centralMessage(2, kTrip, "Meta do mês");
    centralMessage(3, kTrip, "Recado", db::Date{2026, 3, 9}); // read before; the kit copy says unread
    centralMessage(4, kTrip, "Pedido d'água");                // written on this kit, imported before
    centralMessage(5, kTrip - 1, "Férias");                   // same values, another trip
    central->commitRetaining();

    kitMessage(1, 1, "Lista de preços", nullptr, nullptr); // unread on the kit
    kitMessage(2, 2, "Meta do mês", db::Date{2026, 3, 11}, db::Time{9, 30, 0, 0});
    kitMessage(3, 3, "Recado", zero, db::Time{8, 0, 0, 0}); // zero date: empty
    kitMessage(4, 999, "Sem original", kDia, kHora);        // names no central message
    // Written on the kit: the copy of message 4 (found), a new one with an apostrophe and a zero read
    // date, one with a transmission moment, and one matching a message of another trip.
    kitMessage(10, nullptr, "Pedido d'água", nullptr, nullptr);
    kitMessage(11, nullptr, "Troca do pneu d'Ávila", zero, db::Time{12, 0, 0, 0}, db::Timestamp{zero, {}});
    kitMessage(12, nullptr, "Recebida", db::Date{2026, 3, 12}, db::Time{13, 0, 0, 0},
               db::Timestamp{db::Date{2026, 3, 12}, db::Time{14, 0, 0, 0}});
    kitMessage(13, nullptr, "Férias", nullptr, nullptr);

    const std::vector<std::string> expected{
        "1|900|Lista de preços|Texto|<null>|<null>|10/03/2026 00:00:00|5|<null>",
        "2|900|Meta do mês|Texto|11/03/2026|09:30:00|10/03/2026 00:00:00|5|<null>",
        "3|900|Recado|Texto|<null>|08:00:00|10/03/2026 00:00:00|5|<null>",
        "4|900|Pedido d'água|Texto|<null>|<null>|10/03/2026 00:00:00|5|<null>",
        "5|900|Férias|Texto|<null>|<null>|10/03/2026 00:00:00|4|<null>",
        "6|700|Troca do pneu d'Ávila|Corpo d'água|<null>|12:00:00|<null>|5|<null>",
        "7|700|Recebida|Corpo d'água|12/03/2026|13:00:00|12/03/2026 14:00:00|5|<null>",
        "8|700|Férias|Corpo d'água|<null>|<null>|<null>|5|<null>",
    };
    importa();
    EXPECT_EQ(centralMessages(), expected);
    importa();
    EXPECT_EQ(centralMessages(), expected);
    EXPECT_EQ(ui.progress.front(), "Atualizando Comunicação");
}

class OccurrenceEventLogTest : public ImportTest {
protected:
    void kitLog(int id, int evento, const db::Value& documento) {
        insertRow(*transfer, "MOV_LOG_CONTROLE",
                  {{"ID_LOG_CONTROLE", id},
                   {"ID_LOG_EVENTO", evento},
                   {"DH_LOG_EVENTO", db::Timestamp{kDia, db::Time{10, 0, id, 0}}},
                   {"ID_LOG_USUARIO", base::usuarioVendedor},
                   {"ID_LOG_REGISTRO", documento},
                   {"DS_LOG_OBSERVACAO", "Inclusão: NF d'Ávila " + std::to_string(id)}});
    }
    void kitDoc(int id) {
        insertRow(*transfer, "MOV_NF_COMERCIO", {{"ID_NF_COMERCIO", id}, {"NR_NOTA_FISCAL", id}});
    }
};

TEST_F(OccurrenceEventLogTest, RowsOfTheDocumentGoUnderItsNewCentralKey) {
    kitDoc(7);
    kitDoc(8);
    kitLog(1, 1, 7);
    kitLog(2, 2, 7);
    kitLog(3, 1, 8);       // another document
    kitLog(4, 1, nullptr); // refers to no document
    ctx.itidNf = 4000;
    OccurrenceImport(links()).Pc_InsertMovControle(kitDocument(7));

    EXPECT_EQ(rows(*central,
                   "select id_log_evento, dh_log_evento, id_log_usuario, id_log_registro, ds_log_observacao"
                   " from mov_log_controle order by id_log_controle"),
              (std::vector<std::string>{"1|10/03/2026 10:00:01|700|4000|Inclusão: NF d'Ávila 1",
                                        "2|10/03/2026 10:00:02|700|4000|Inclusão: NF d'Ávila 2"}));
    // Keys from the generator, distinct.
    EXPECT_EQ(rows(*central, "select count(distinct id_log_controle) from mov_log_controle"),
              std::vector<std::string>{"2"});
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ctx.itKitFinalizado);
}

TEST_F(OccurrenceEventLogTest, AFailureIsShownAndClearsTheSuccessFlagKeepingEarlierRows) {
    centralDb.executeImmediate(
        "alter table mov_log_controle add constraint ck_teste check (id_log_evento <> 99)");
    kitDoc(7);
    kitLog(1, 1, 7);
    kitLog(2, 99, 7);
    ctx.itidNf = 4000;
    OccurrenceImport(links()).Pc_InsertMovControle(kitDocument(7));
    EXPECT_EQ(ui.texts(), "Erro na transferência da Log Controle\n");
    EXPECT_FALSE(ctx.itKitFinalizado);
    EXPECT_EQ(rows(*central, "select id_log_evento from mov_log_controle"), std::vector<std::string>{"1"});
}

} // namespace
