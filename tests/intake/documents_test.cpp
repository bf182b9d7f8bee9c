// The sales documents of a received file: duplicate check, header, addresses, card rule, items, the
// customer note merge and the failure messages.

#include "intake_fixture.h"

#include "intake/documents.h"
#include "intake/financials.h"

#include <functional>
#include <optional>

#include <gmock/gmock.h>

using namespace intake;
using namespace intake_test;
namespace base = kitprep_test::base;
using kitprep_test::exec;
using kitprep_test::insertRow;

namespace {

class DocumentsTest : public IntakeTest {
protected:
    void SetUp() override {
        IntakeTest::SetUp();
        // Each test starts from the seeded intake data on top of the base fixture.
        seedIntake();
    }
};

TEST_F(DocumentsTest, ImportsAFileOnceWithEveryColumnAndCommitsIt) {
    kitCustomer(base::cliente, "T");
    // Apostrophes and accented text in text columns, a three-place decimal, a timestamp and a
    // time. The columns must come through unchanged.
    kitDoc(11, 1234,
           {{"TX_OBS_NF", "Entregar na loja D'Ávila"},
            {"DS_MARCA", "O'Neil"},
            {"VL_TOTAL_PESO_LIQ", dec("12.345")},
            {"HR_IMPRESSAO", db::Timestamp{date("10/03/2026"), {9, 30, 0, 0}}},
            {"HR_SOLICITACAO", db::Time{9, 15, 0, 0}}});
    kitItem(1, 11);
    kitItem(2, 11, {{"NM_PRODUTO", "Câmara d'ar"}, {"VL_UNITARIO", dec("0.0001")}});
    kitMov(1, 11);
    kitMov(2, 11);
    commitKit();

    // Set before the import so the test can check that a clean import leaves it true.
    ctx.itKitFinalizado = true;
    EXPECT_EQ(importa(), 1);
    EXPECT_TRUE(ctx.itKitFinalizado);
    EXPECT_EQ(ui.texts(), "");
    // Committed by the loop: another attachment sees the whole document.
    EXPECT_EQ(centralCommitted("select count(*) from mov_nf_comercio").front(), "1");
    EXPECT_EQ(centralCommitted("select count(*) from mov_nf_comercio_item").front(), "2");
    EXPECT_EQ(centralCommitted("select count(*) from mov_financeiro").front(), "2");

    // Every imported column in one '|'-joined row; null columns read "<null>". The kit's ID_CONTA
    // is not in the call, and the column comes out null.
    EXPECT_EQ(
        central1(
            "select ID_NF_COMERCIO, ID_EMPRESA, NR_NOTA_FISCAL, DS_SERIE_NF, ID_ST_NF,"
            " ID_DESTINATARIO_REMETENTE, ID_END_FATURAMENTO, ID_CIDADE, SG_ESTADO, ID_END_ENTREGA,"
            " ID_CIDADE_ENTREGA, SG_ESTADO_ENTREGA, ID_PLANO_PAGTO, DT_VENCTO1, ID_CONTA, ID_ATUALIZA_KIT,"
            " VL_TOTAL_NF, TX_OBS_NF, DS_MARCA, VL_TOTAL_PESO_LIQ, HR_IMPRESSAO, HR_SOLICITACAO,"
            " ID_VENDEDOR, ID_TP_PAGTO from mov_nf_comercio"),
        "1|100|1234|1|2|1000|10000|1|GO|10000|1|GO|1|09/04/2026|<null>|5|150.00|Entregar na loja D'Ávila|"
        "O'Neil|12.345|10/03/2026 09:30:00|09:15:00|500|-2");
    // Every flag is "N", the kit's "S" included.
    EXPECT_EQ(
        central1("select CT_CALCULAR_PESO || ST_USAR_SALDO || ST_IMPOSTO_ANTEC || ST_INCLUIR_FRETE_PARC ||"
                 " CT_GARANTIA || CT_INTERNET || CT_ESPECIFICACOES_TECNICAS || CT_MOSTRAR_FOTO ||"
                 " CT_MOSTRAR_COMISSAO || CT_CUSTO_MARGEM || CT_FRETE || ST_OMITIR_VL_PRODUTO ||"
                 " ST_OMITIR_VL_SERVICO || ST_OMITIR_COD_FAB || ST_EMERGENCIA || ST_INDICACAO ||"
                 " ST_VERIFICACAO || ST_AGENDAMENTO || ST_MANTER_FRETE || ST_DEVOLVIDO from mov_nf_comercio"),
        std::string(20, 'N'));
    // The item rows keep the kit's name and a four-place unit price (0.0001 survives). Both rows
    // read the same in QT_KIT, NO_KIT, QT_PRODUTO_KIT, PO_COMISSAO and both ST_MANTER flags.
    EXPECT_EQ(
        centralRows(
            "select ID_NF_COMERCIO, NM_PRODUTO, VL_UNITARIO, QT_KIT, NO_KIT, QT_PRODUTO_KIT,"
            " PO_COMISSAO, ST_MANTER_PRECO, ST_MANTER_COMISSAO from mov_nf_comercio_item order by NO_ITEM"),
        (std::vector<std::string>{"1|Pneu aro 13|75.1234|1.5000|<null>|<null>|0.0000|N|N",
                                  "1|Câmara d'ar|0.0001|1.5000|<null>|<null>|0.0000|N|N"}));
    // The price option copy.
    EXPECT_EQ(central1("select cd_op_preco_produto from cad_pessoa where id_pessoa = 1000"), "T");

    // The same file again adds nothing.
    EXPECT_EQ(importa(), 0);
    EXPECT_EQ(count("select count(*) from mov_nf_comercio"), 1);
    EXPECT_EQ(count("select count(*) from mov_nf_comercio_item"), 2);
    EXPECT_EQ(count("select count(*) from mov_financeiro"), 2);
    EXPECT_EQ(ui.texts(), "");
}

// Only documents with a number above zero are taken, in key order rather than insert order. Key 10
// (number 100) comes before key 30 (number 300). The number-0 document and the one without a
// number are skipped.
TEST_F(DocumentsTest, OnlyNumberedDocumentsAreTakenInKeyOrder) {
    kitDoc(30, 300);
    kitDoc(10, 100);
    kitDoc(20, 0);
    // A row with only its key and company, so its number is null.
    insertRow(*transfer, "MOV_NF_COMERCIO", {{"ID_NF_COMERCIO", 5}, {"ID_EMPRESA", base::empresa}});
    commitKit();
    DocumentImport docs(links());
    std::vector<std::int64_t> numeros;
    for (const KitRow& d : docs.documentos())
        numeros.push_back(d.asInt("NR_NOTA_FISCAL"));
    EXPECT_EQ(numeros, (std::vector<std::int64_t>{100, 300}));
}

// documentoImportado returns the central key of a document with the same number, series, total and
// trip, or nothing. Totals compare as numbers, so 150.0 matches 150.00 while 150.01 does not. A
// null series and total match null ones. A series with an apostrophe simply finds nothing.
TEST_F(DocumentsTest, DuplicateCheckUsesNumberSeriesTotalAndTrip) {
    // Central document already imported: number 500, series "1", total 150.00, trip 5.
    insertRow(*central, "MOV_NF_COMERCIO",
              {{"ID_NF_COMERCIO", 900},
               {"NR_NOTA_FISCAL", 500},
               {"DS_SERIE_NF", "1"},
               {"VL_TOTAL_NF", dec("150.00")},
               {"ID_ATUALIZA_KIT", kTrip}});
    insertRow(*central, "MOV_NF_COMERCIO",
              {{"ID_NF_COMERCIO", 901},
               {"NR_NOTA_FISCAL", 600},
               {"DS_SERIE_NF", nullptr},
               {"VL_TOTAL_NF", nullptr},
               {"ID_ATUALIZA_KIT", kTrip}});
    struct Case {
        const char* name;
        Row doc;
        int trip;
        std::optional<int> found;
    } cases[] = {
        {"same four values", {{"NR_NOTA_FISCAL", 500}}, kTrip, 900},
        {"total written with more places",
         {{"NR_NOTA_FISCAL", 500}, {"VL_TOTAL_NF", dec("150.0")}},
         kTrip,
         900},
        {"another total by one cent",
         {{"NR_NOTA_FISCAL", 500}, {"VL_TOTAL_NF", dec("150.01")}},
         kTrip,
         std::nullopt},
        {"another series", {{"NR_NOTA_FISCAL", 500}, {"DS_SERIE_NF", "PV"}}, kTrip, std::nullopt},
        {"another number", {{"NR_NOTA_FISCAL", 501}}, kTrip, std::nullopt},
        {"another trip", {{"NR_NOTA_FISCAL", 500}}, 6, std::nullopt},
        {"empty series and total match empty ones",
         {{"NR_NOTA_FISCAL", 600}, {"DS_SERIE_NF", nullptr}, {"VL_TOTAL_NF", nullptr}},
         kTrip,
         901},
        {"an apostrophe in the series",
         {{"NR_NOTA_FISCAL", 500}, {"DS_SERIE_NF", "1'"}},
         kTrip,
         std::nullopt},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kitDoc(id, 1, c.doc);
        // The trip compared is the one in the context, not one read from the document.
        ctx.itIdAtualizaKit = c.trip;
        DocumentImport docs(links());
        std::optional<int> found;
        for (const KitRow& d : docs.documentos())
            if (d.asInt("ID_NF_COMERCIO") == id) found = docs.documentoImportado(d);
        EXPECT_EQ(found, c.found);
        // The kit document is deleted after each case, so every case sees only its own document.
        exec(*transfer, "delete from mov_nf_comercio");
        ++id;
    }
}

// Within the same trip, a document with the same number and series but another total counts as a
// new document, and both are kept.
TEST_F(DocumentsTest, SameNumberAndSeriesWithAnotherTotalIsANewDocument) {
    kitDoc(1, 700);
    commitKit();
    EXPECT_EQ(importa(), 1);
    kitDoc(2, 700, {{"VL_TOTAL_NF", dec("99.90")}});
    commitKit();
    EXPECT_EQ(importa(), 1);
    EXPECT_EQ(centralRows("select NR_NOTA_FISCAL, VL_TOTAL_NF from mov_nf_comercio order by ID_NF_COMERCIO"),
              (std::vector<std::string>{"700|150.00", "700|99.90"}));
}

// A missing billing or delivery address gives one warning each. The document is still imported,
// left open (situation 1) and with those address columns null. With both addresses present there
// is no warning and situation 2. The warning names the document by "1" and its number.
TEST_F(DocumentsTest, MissingAddressesWarnAndLeaveTheDocumentOpen) {
    const std::string fatura = "Não foi informado o Endereço de Faturamento do cliente. O documento ";
    const std::string entrega = "Não foi informado o Endereço de Entrega do cliente. O documento ";
    struct Case {
        const char* name;
        const char* stFatura; // null: no address at all
        const char* stEntrega;
        std::vector<std::string> warnings;
        const char* columns; // fat|cid|uf|ent|cid|uf|situacao
    } cases[] = {
        {"no address at all",
         nullptr,
         nullptr,
         {fatura + "1 801 ficará Aberto.", entrega + "1 801 ficará Aberto."},
         "<null>|<null>|<null>|<null>|<null>|<null>|1"},
        {"delivery only", "N", "S", {fatura + "1 802 ficará Aberto."}, "<null>|<null>|<null>|20020|1|GO|1"},
        {"billing only", "S", "N", {entrega + "1 803 ficará Aberto."}, "20030|1|GO|<null>|<null>|<null>|1"},
        {"both", "S", "S", {}, "20040|1|GO|20040|1|GO|2"},
    };
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new customer per case (2001, 2002, …), so one case's address rows do not affect
        // another.
        const int cliente = 2000 + n;
        addCustomer(cliente, {}, false);
        // A null billing flag means that no address row is written at all.
        if (c.stFatura)
            insertRow(*central, "CAD_END_PESSOA",
                      {{"ID_END_PESSOA", cliente * 10},
                       {"ID_PESSOA", cliente},
                       {"ID_CIDADE", 1},
                       {"ST_FATURA", c.stFatura},
                       {"ST_ENTREGA", c.stEntrega}});
        kitDoc(n, 800 + n, {{"ID_DESTINATARIO_REMETENTE", cliente}});
        commitKit();
        ui.messages.clear();
        EXPECT_EQ(importa(), 1);
        std::vector<std::string> warnings;
        for (const auto& m : ui.messages) {
            EXPECT_EQ(m.title, "Aviso do Sistema");
            EXPECT_EQ(m.kind, app::MessageKind::Warning);
            warnings.push_back(m.text);
        }
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(
            central1("select ID_END_FATURAMENTO, ID_CIDADE, SG_ESTADO, ID_END_ENTREGA, ID_CIDADE_ENTREGA,"
                     " SG_ESTADO_ENTREGA, ID_ST_NF from mov_nf_comercio where NR_NOTA_FISCAL = " +
                     std::to_string(800 + n)),
            c.columns);
        // Missing addresses do not mark the kit as failed.
        EXPECT_TRUE(ctx.itKitFinalizado);
        ++n;
    }
}

TEST_F(DocumentsTest, CardDocumentsTakeTheHeadOfficePlanDueDateAndAccount) {
    // In this order in one file: the account of 0 right after a card document is still stored empty.
    kitDoc(1, 901, {{"ID_TP_PAGTO", -9}, {"DT_VENCTO1", date("10/03/2026")}, {"ID_CONTA", 3}});
    kitDoc(2, 902, {{"ID_CONTA", 0}});
    kitDoc(3, 903, {{"ID_CONTA", 4}});
    kitDoc(4, 904, {{"ID_TP_PAGTO", -8}, {"DT_EMISSAO", date("31/12/2026")}});
    commitKit();
    EXPECT_EQ(importa(), 4);
    EXPECT_EQ(centralRows("select NR_NOTA_FISCAL, ID_PLANO_PAGTO, DT_VENCTO1, ID_CONTA from mov_nf_comercio"
                          " order by NR_NOTA_FISCAL"),
              (std::vector<std::string>{"901|40|09/04/2026|7", "902|1|09/04/2026|<null>",
                                        "903|1|09/04/2026|4", "904|41|14/02/2027|7"}));
    EXPECT_EQ(ctx.it_ID_PLANO_PAGTO_CAR_DEBITO, kPlanoDebito);
    EXPECT_EQ(ctx.it_ID_CONTA_CAR_CREDITO, kContaEmpresa);
    EXPECT_EQ(ctx.it_ID_CONTA_CAR_DEBITO, kContaEmpresa);
}

// Without the head-office plans (null for one, 0 for the other) and without an account on the
// company, card documents keep their own plan and account, and 0 is still stored as null. No card
// due date or account is recorded in the context.
TEST_F(DocumentsTest, CardDocumentWithoutPlanOrAccountKeepsItsOwnValues) {
    exec(*central,
         "update tab_parametro set ID_PLANO_PAGTO_CAR_DEBITO = null, ID_PLANO_PAGTO_CAR_CREDITO = 0");
    exec(*central, "update cad_pessoa set ID_CONTA = null where id_pessoa = 100");
    kitDoc(1, 901, {{"ID_TP_PAGTO", -9}, {"ID_CONTA", 3}});
    kitDoc(2, 902, {{"ID_TP_PAGTO", -8}, {"ID_CONTA", 0}});
    commitKit();
    EXPECT_EQ(importa(), 2);
    EXPECT_EQ(centralRows("select NR_NOTA_FISCAL, ID_PLANO_PAGTO, DT_VENCTO1, ID_CONTA from mov_nf_comercio"
                          " order by NR_NOTA_FISCAL"),
              (std::vector<std::string>{"901|1|09/04/2026|3", "902|1|09/04/2026|<null>"}));
    EXPECT_FALSE(ctx.it_DT_VENCTO1);
    EXPECT_EQ(ctx.it_ID_CONTA_COMERCIO, 0);
}

// The customer's price option is copied from the kit row and committed at once. An empty or null
// option, or a customer missing from the kit, stores 'N'. An apostrophe is stored as it is.
TEST_F(DocumentsTest, PriceOptionCopyWritesTheKitsOptionOrN) {
    struct Case {
        const char* name;
        bool kitRow;
        db::Value opcao;
        const char* stored;
    } cases[] = {
        {"kit's option", true, "T", "T"},
        {"empty option", true, "", "N"},
        {"null option", true, nullptr, "N"},
        {"an apostrophe", true, "'", "'"},
        {"customer missing from the kit", false, nullptr, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The central value is reset to 'X' and the kit customer removed before each case, so the
        // stored value shows only this case's copy.
        exec(*central, "update cad_pessoa set cd_op_preco_produto = 'X' where id_pessoa = 1000");
        exec(*transfer, "delete from cad_pessoa");
        if (c.kitRow) kitCustomer(base::cliente, c.opcao);
        DocumentImport docs(links());
        docs.copiaOpcaoPreco(base::cliente);
        // Committed at once.
        EXPECT_EQ(
            centralCommitted("select cd_op_preco_produto from cad_pessoa where id_pessoa = 1000").front(),
            c.stored);
    }
}

// FRetiraTexto drops the text between the first two '#' marks and puts a '\r' where each mark
// stood. It then adds '\r' and the document text. For example, "abc#old#def" with "new" gives
// "abc", '\r', "def", '\r', "new". Only the first pair of marks is taken. With one mark or none,
// the customer text is kept whole before the '\r'.
TEST(DocNoteMerge, FRetiraTextoReplacesTheMarkedBlockOrAppends) {
    struct Case {
        const char *cliente, *documento, *esperado;
    } cases[] = {
        {"abc#old#def", "new", "abc\rdef\rnew"},
        {"#old#def", "new", "\rdef\rnew"},
        {"ab#c", "new", "ab#c\rnew"},
        {"", "new", "\rnew"},
        {"abc#old#", "new", "abc\r\rnew"},
        {"a#b#c#d", "new", "a\rc#d\rnew"},
        {"São João d'Ávila", "", "São João d'Ávila\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cliente);
        EXPECT_EQ(FRetiraTexto(c.cliente, c.documento), c.esperado);
    }
}

// The customer's note is merged only when the document's last item has an observation and the
// situation is not 4. Both notes are trimmed first: "  abc#old#def " and "  nova 'obs' \r\n" give
// "abc\rdef\rnova 'obs'". An observation on an earlier item only, or no items at all, leaves the
// note as it was.
TEST_F(DocumentsTest, CustomerNoteMergeAfterTheLastItem) {
    struct Case {
        const char* name;
        int situacao;
        std::vector<db::Value> observacoes; // DS_OBSERVACOES of the items, in order
        const char* nota;                   // the customer's note afterwards
    } cases[] = {
        {"last item with a note", 2, {nullptr, "ver nota"}, "abc\rdef\rnova 'obs'"},
        {"only an earlier item with a note", 2, {"ver nota", nullptr}, "  abc#old#def "},
        {"situation 4", 4, {"ver nota"}, "  abc#old#def "},
        {"no items", 2, {}, "  abc#old#def "},
    };
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(*central, "update cad_pessoa set tx_obs_pessoa = '  abc#old#def ' where id_pessoa = 1000");
        kitDoc(n, 100 + n, {{"ID_ST_NF", c.situacao}, {"TX_OBS_NF", "  nova 'obs' \r\n"}});
        // Item keys start at n*10, so no two cases share an item key.
        int item = n * 10;
        for (const db::Value& obs : c.observacoes)
            kitItem(item++, n, {{"DS_OBSERVACOES", obs}});
        commitKit();
        EXPECT_EQ(importa(), 1);
        EXPECT_EQ(central1("select tx_obs_pessoa from cad_pessoa where id_pessoa = 1000"), c.nota);
        EXPECT_EQ(ui.texts(), "");
        ++n;
    }
}

// Key 1 is taken by a committed row of another trip, so the next key the generator hands out
// collides and the header insert fails.
TEST_F(DocumentsTest, HeaderFailureIsShownAndTheNextImportRetriesIt) {
    // The key the generator hands out next is taken: the header insert fails.
    insertRow(*central, "MOV_NF_COMERCIO",
              {{"ID_NF_COMERCIO", 1}, {"NR_NOTA_FISCAL", 1}, {"ID_ATUALIZA_KIT", 99}});
    central->commitRetaining();
    kitDoc(1, 950);
    kitItem(1, 1);
    commitKit();

    DocumentImport docs(links());
    const auto lista = docs.documentos();
    ASSERT_EQ(lista.size(), 1u);
    ctx.itKitFinalizado = true;
    // The card configuration is loaded before the header insert, since the test calls the header
    // step directly rather than through the import loop.
    docs.carregaConfiguracaoCartao(base::empresa);
    docs.Pc_InsertMovNfComercio(lista[0]);
    // A failed header marks the kit as not finished. It shows one message, with an empty title,
    // and leaves the key that was tried in itidNf.
    EXPECT_FALSE(ctx.itKitFinalizado);
    EXPECT_EQ(ui.texts(), "Erro na transferência da Tabela Mov_nf_comercio\n");
    EXPECT_EQ(ui.messages.at(0).title, "");
    EXPECT_EQ(ctx.itidNf, 1);
    EXPECT_EQ(count("select count(*) from mov_nf_comercio where NR_NOTA_FISCAL = 950"), 0);

    // The daily loop: the header is absent, so the document is imported again, under the next key.
    ui.messages.clear();
    // The header is absent, so the duplicate check does not find the document. The loop imports it
    // under the generator's next key, 2, and a further run finds it and adds nothing.
    EXPECT_EQ(importa(), 1);
    EXPECT_EQ(central1("select ID_NF_COMERCIO from mov_nf_comercio where NR_NOTA_FISCAL = 950"), "2");
    EXPECT_EQ(ui.texts(), "");
    EXPECT_EQ(importa(), 0);
}

// A document the central database already holds under another trip of a kit (same company, model, series
// and number) is never imported again, whatever its total, and is noted.
TEST_F(DocumentsTest, ADocumentOfAnotherTripIsNotImportedAgain) {
    // A committed document of trip 1: model 1, series 1, number 700, total 99.00.
    insertRow(*central, "MOV_NF_COMERCIO",
              {{"ID_NF_COMERCIO", 900},
               {"ID_EMPRESA", base::empresa},
               {"NR_NOTA_FISCAL", 700},
               {"DS_MODELO_NF", "1"},
               {"DS_SERIE_NF", "1"},
               {"VL_TOTAL_NF", dec("99.00")},
               {"ID_ATUALIZA_KIT", 1}});
    central->commitRetaining();
    // A shipment note of the office under another trip: another model, another numbering.
    insertRow(*central, "MOV_NF_COMERCIO",
              {{"ID_NF_COMERCIO", 901},
               {"ID_EMPRESA", base::empresa},
               {"NR_NOTA_FISCAL", 701},
               {"DS_MODELO_NF", "1"},
               {"DS_SERIE_NF", "1"},
               {"ID_MODELO_DOC", 55},
               {"VL_TOTAL_NF", dec("0.00")},
               {"ID_ATUALIZA_KIT", 1}});
    central->commitRetaining();
    kitDoc(1, 700);
    kitDoc(2, 700, {{"DS_SERIE_NF", "2"}});  // another series: another document
    kitDoc(3, 701, {{"ID_MODELO_DOC", 83}}); // an invoice of the number of the shipment note
    commitKit();
    // The import runs for trip kTrip. The kit's 700 with series 1 matches trip 1's document on
    // company, model, series and number despite its other total, so it is refused with one note.
    // The series-2 document and the 701 with model document 83 are imported.
    ctx.itIdAtualizaKit = kTrip;
    EXPECT_EQ(importa(), 2);
    ASSERT_EQ(ctx.recusas.size(), 1u);
    EXPECT_EQ(ctx.recusas[0], "Erro: Documento não importado (modelo 1, série 1, número 700) - tabela "
                              "MOV_NF_COMERCIO: já importado na viagem 1; não é importado outra vez");
    EXPECT_EQ(count("select count(*) from mov_nf_comercio where NR_NOTA_FISCAL = 700"), 2);
    EXPECT_EQ(count("select count(*) from mov_nf_comercio where NR_NOTA_FISCAL = 701"), 2);
}

// A document may name only a customer of the trip's region (or one registered on the road with it): one
// naming the company itself or another region's customer is refused, and nothing is written to that
// person (note, price option) nor sold to it.
TEST_F(DocumentsTest, ADocumentForAPersonOutsideTheTripIsRefused) {
    // A customer of another region; the committed snapshot of its price option and note is
    // compared at the end.
    addCustomer(2000, {{"ID_REGIAO_VENDA", base::outraRegiao}});
    central->commitRetaining();
    // A person's price option and note as one string, with '-' for null, so any write to either
    // column shows.
    const auto pessoa = [&](int id) {
        return central1(
            "select coalesce(cd_op_preco_produto, '-') || '|' || coalesce(tx_obs_pessoa, '-') from "
            "cad_pessoa where id_pessoa = " +
            std::to_string(id));
    };
    const std::string empresaAntes = pessoa(base::empresa), outraAntes = pessoa(2000);
    for (int id : {base::empresa, 2000, base::cliente})
        kitCustomer(id, "T", "nota do kit");
    kitDoc(1, 801, {{"ID_DESTINATARIO_REMETENTE", base::empresa}});
    kitItem(1, 1, {{"DS_OBSERVACOES", "obs"}});
    kitDoc(2, 802, {{"ID_DESTINATARIO_REMETENTE", 2000}});
    kitItem(2, 2, {{"DS_OBSERVACOES", "obs"}});
    kitDoc(3, 803);
    commitKit();
    // Only 803, for the trip's own customer, is imported. The refusals name the document, the
    // column and the customer key, and the refused persons' option and note are untouched.
    EXPECT_EQ(importa(), 1);
    EXPECT_EQ(
        ctx.recusas,
        (std::vector<std::string>{
            "Erro: Documento não importado (modelo 1, série 1, número 801) - tabela MOV_NF_COMERCIO, coluna "
            "ID_DESTINATARIO_REMETENTE: o cliente 100 não é um cliente da região da viagem",
            "Erro: Documento não importado (modelo 1, série 1, número 802) - tabela MOV_NF_COMERCIO, coluna "
            "ID_DESTINATARIO_REMETENTE: o cliente 2000 não é um cliente da região da viagem"}));
    EXPECT_EQ(centralRows("select NR_NOTA_FISCAL from mov_nf_comercio"), std::vector<std::string>{"803"});
    EXPECT_EQ(pessoa(base::empresa), empresaAntes);
    EXPECT_EQ(pessoa(2000), outraAntes);
}

// A document is taken in whole or not at all, whichever part of it fails, written as one block or
// statement by statement: nothing of it stays, one notes line names it with the table and the column or
// the engine's reason, the documents around it arrive, and once the cause is gone the next import brings
// it in exactly once.
void wholeOrNothing(DocumentsTest& t) {
    // Each case either adds a central rule that the bad document breaks (an isql script) or, with
    // "kit:", changes the transfer database. The remedy removes the cause; an empty cause adds
    // nothing. estraga plants the fault in the middle document, and linha is the text expected
    // after the document in its refusal line.
    struct Caso {
        std::string causa, remedio; // central DDL (an isql script), or "kit:" + transfer SQL
        std::function<void(int doc)> estraga;
        std::string linha; // expected in the notes line after the document
    };
    const std::vector<Caso> casos = {
        {"alter table MOV_NF_COMERCIO_ITEM add constraint CK_TESTE_QT check (QT_PRODUTO < 3)",
         "alter table MOV_NF_COMERCIO_ITEM drop constraint CK_TESTE_QT",
         [&](int doc) {
             // A third item whose quantity, 5, breaks the check constraint that allows below 3.
             t.kitItem(doc * 10 + 3, doc, {{"QT_PRODUTO", dec("5.0000")}});
         },
         "tabela MOV_NF_COMERCIO_ITEM: Operation violates CHECK constraint CK_TESTE_QT"},
        {"create exception EX_TESTE 'recusado pelo teste';\nset term ^ ;\ncreate trigger TR_TESTE for "
         "mov_financeiro before insert as begin if (new.vl_documento = 99) then exception EX_TESTE; end^\n"
         "set term ; ^\n",
         "drop trigger TR_TESTE;\ndrop exception EX_TESTE;\n",
         [&](int doc) {
             // A second movement of 99.00, the value the trigger refuses.
             t.kitMov(doc * 10 + 5, doc, {{"VL_DOCUMENTO", dec("99.00")}});
         },
         "tabela MOV_FINANCEIRO: "},
        {"kit:alter table MOV_NF_COMERCIO_ITEM alter NM_PRODUTO type varchar(400) character set WIN1252",
         "alter table MOV_NF_COMERCIO_ITEM alter NM_PRODUTO type varchar(400) character set WIN1252",
         [&](int doc) {
             t.kitItem(doc * 10 + 3, doc, {{"NM_PRODUTO", std::string(150, 'x') + "ção"}});
         },
         "tabela MOV_NF_COMERCIO_ITEM, coluna NM_PRODUTO: texto de 153 caracteres, a coluna aceita 100"},
        {"",
         "kit:update MOV_NF_COMERCIO_ITEM set NM_PRODUTO = 'Entregar hoje' where NM_PRODUTO starting with "
         "'Entregar'",
         [&](int doc) {
             // Written as the kit writes it: a byte of its character set, through a connection in it.
             t.transfer->commitRetaining();
             db::ConnectParams p = testsupport::localParams(t.dir.file("DATATRANSFER.FDB"));
             p.charset = "WIN1252";
             db::Connection kit = db::Connection::attach(p);
             db::Transaction tx(kit);
             db::Statement up(tx,
                              "update MOV_NF_COMERCIO_ITEM set NM_PRODUTO = :t where ID_NF_COMERCIO = :id");
             up.set("t", "Entregar \xC2\x81 hoje").set("id", doc).execute();
             tx.commit();
         },
         "tabela MOV_NF_COMERCIO_ITEM, coluna NM_PRODUTO: texto com um byte que não é um caractere do "
         "conjunto WIN1252"},
    };
    // A "kit:" prefix runs the rest on the transfer database; any other non-empty text runs as a
    // script on the central one. Pending work on the database is committed first. Empty text does
    // nothing.
    const auto ddl = [&](const std::string& sql) {
        if (sql.rfind("kit:", 0) == 0) {
            t.transfer->commitRetaining();
            t.transferDb.executeImmediate(sql.substr(4));
        } else if (!sql.empty()) {
            t.central->commitRetaining();
            t.centralDb.executeScript(sql);
        }
    };
    // Counts are read through the committed view and take the first column of the first row.
    const auto count = [&](const std::string& sql) { return t.centralCommitted(sql).at(0); };
    int k = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        ++k;
        ddl(c.causa);
        // Three documents; the middle one carries the fault, with items, a movement and an event log row.
        for (int d = k * 10 + 1; d <= k * 10 + 3; ++d) {
            t.kitDoc(d, d * 10);
            t.kitItem(d * 10 + 1, d);
            t.kitItem(d * 10 + 2, d);
            t.kitMov(d * 10 + 4, d);
            insertRow(*t.transfer, "MOV_LOG_CONTROLE",
                      {{"ID_LOG_CONTROLE", d},
                       {"ID_LOG_EVENTO", 1},
                       {"ID_LOG_REGISTRO", d},
                       {"DS_LOG_OBSERVACAO", "emitido"}});
        }
        const int ruim = k * 10 + 2;
        c.estraga(ruim);
        t.commitKit();
        const std::string nr = std::to_string(ruim * 10);
        const std::string deles =
            "(select id_nf_comercio from mov_nf_comercio where NR_NOTA_FISCAL = " + nr + ")";

        t.ctx.recusas.clear();
        // The two neighbours arrive and the bad document is refused, with exactly one line naming
        // its model, series, number and cause.
        EXPECT_EQ(t.importa(), 2);
        ASSERT_EQ(t.ctx.recusas.size(), 1u);
        EXPECT_THAT(t.ctx.recusas[0],
                    testing::StartsWith("Erro: Documento não importado (modelo 1, série 1, número " + nr +
                                        ") - " + c.linha));
        EXPECT_EQ(count("select count(*) from mov_nf_comercio where NR_NOTA_FISCAL in (" +
                        std::to_string(ruim * 10 - 10) + ", " + std::to_string(ruim * 10 + 10) + ")"),
                  "2");
        // Nothing of it, and nothing without its document.
        EXPECT_EQ(count("select count(*) from mov_nf_comercio where NR_NOTA_FISCAL = " + nr), "0");
        EXPECT_EQ(
            count(
                "select count(*) from mov_nf_comercio_item i where not exists (select 1 from mov_nf_comercio "
                "n where n.id_nf_comercio = i.id_nf_comercio)"),
            "0");
        EXPECT_EQ(
            count("select count(*) from mov_financeiro f where not exists (select 1 from mov_nf_comercio n "
                  "where n.id_nf_comercio = f.id_nf_comercio)"),
            "0");
        // Log rows that point at no imported document must not be left behind either.
        EXPECT_EQ(
            count("select count(*) from mov_log_controle l where not exists (select 1 from mov_nf_comercio n "
                  "where n.id_nf_comercio = l.id_log_registro)"),
            "0");

        // The cause is still there: refused again, nothing written twice.
        t.ctx.recusas.clear();
        // With the cause still in place, the same document is refused again and nothing is
        // written.
        EXPECT_EQ(t.importa(), 0);
        EXPECT_EQ(t.ctx.recusas.size(), 1u);

        ddl(c.remedio);
        t.ctx.recusas.clear();
        EXPECT_EQ(t.importa(), 1);
        EXPECT_TRUE(t.ctx.recusas.empty()) << testing::PrintToString(t.ctx.recusas);
        EXPECT_EQ(count("select count(*) from mov_nf_comercio where NR_NOTA_FISCAL = " + nr), "1");
        // After the remedy the document arrives whole. It has 3 items in cases 1 and 3, which
        // planted an extra item, and 2 in cases 2 and 4. It has 2 movements in case 2 and 1
        // otherwise. In every case there is exactly one log row, and a further import adds
        // nothing.
        EXPECT_EQ(count("select count(*) from mov_nf_comercio_item where id_nf_comercio in " + deles),
                  k == 2 || k == 4 ? "2" : "3");
        EXPECT_EQ(count("select count(*) from mov_financeiro where id_nf_comercio in " + deles),
                  k == 2 ? "2" : "1");
        EXPECT_EQ(count("select count(*) from mov_log_controle where id_log_registro in " + deles), "1");
        EXPECT_EQ(t.importa(), 0);
        EXPECT_EQ(count("select count(*) from mov_nf_comercio where NR_NOTA_FISCAL = " + nr), "1");
    }
}

TEST_F(DocumentsTest, ADocumentIsTakenInWholeOrNotAtAllAsOneBlock) {
    wholeOrNothing(*this);
}

TEST_F(DocumentsTest, ADocumentIsTakenInWholeOrNotAtAllStepByStep) {
    // The same cases with CORVANA_BATCH set to "rows", the statement-by-statement writing named in
    // the comment on wholeOrNothing. The variable is unset afterwards, so later tests run without
    // it.
    setenv("CORVANA_BATCH", "rows", 1);
    wholeOrNothing(*this);
    unsetenv("CORVANA_BATCH");
}

} // namespace
