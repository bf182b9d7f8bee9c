// The number ranges lent to a kit: the lists, the ticking counters, the checks and the rows written.

#include "fixture.h"

#include "kitprep/number_ranges.h"

using namespace kitprep;
using namespace kitprep_test;

namespace {

using Lines = std::vector<std::string>;

// Gives every test the same ranges of the company: 1 and 2 are free invoice ranges, 3 is lent to
// kit 2, 4 has a start moment but no kit, 10 and 11 are free order ranges, and 20 belongs to
// company 102.
class RangesTest : public KitprepTest {
public:
    void SetUp() override {
        KitprepTest::SetUp();
        seedBase();
        range(1, 83, "1", 1001, 1500);
        range(2, 83, "1", 501, 1000);
        range(3, 83, "1", 1, 500, 2);                      // lent to kit 2
        range(4, 83, "1", 2001, 2500, std::nullopt, true); // never lent, but with a start moment
        range(10, 87, "PV", 1, 100);
        range(11, 87, "PV", 101, 200);
        range(20, 83, "1", 3001, 3500);
        exec(*central,
             "update mov_numera_kit set id_empresa = 102 where id_numera_kit = 20"); // another company
        // Committing the seed lets the tests call rollbackRetaining to undo only their own changes
        // and come back to this state.
        central->commitRetaining();
    }

    // Fills QT_NUMEROS as last minus first plus one, for example 1001 to 1500 gives 500. A range
    // gets a start moment whenever it is lent or inicio is set.
    void range(int id, int modelo, const char* serie, int primeiro, int ultimo,
               std::optional<int> kit = std::nullopt, bool inicio = false) {
        insertRow(*central, "MOV_NUMERA_KIT",
                  {{"ID_NUMERA_KIT", id},
                   {"ID_EMPRESA", base::empresa},
                   {"ID_MODELO_DOC", modelo},
                   {"DS_SERIE_NF", serie},
                   {"NO_PRIMEIRO_NUM", primeiro},
                   {"NO_ULTIMO_NUM", ultimo},
                   {"QT_NUMEROS", ultimo - primeiro + 1},
                   {"NO_KIT", kit ? db::Value(*kit) : db::Value()},
                   {"DH_ATUALIZA_INICIAL",
                    kit || inicio ? db::Value(db::Timestamp{{2024, 1, 2}, {8, 0, 0, 0}}) : db::Value()}});
    }

    static std::vector<int> ids(const FaixaList& l) {
        std::vector<int> r;
        for (const auto& f : l.rows())
            r.push_back(f.id);
        return r;
    }

    // Each list is built for one document model: 83 for invoices and 87 for orders. The tests load
    // and tick them.
    FaixaList nfs{83}, pedidos{87};
};

// Range 3 (lent), range 4 (start moment) and range 20 (other company) are left out. The rest come
// sorted by descending first number: 1001 before 501, and 101 before 1.
TEST_F(RangesTest, ListsOfferOnlyNeverLentRangesByDescendingFirstNumber) {
    PcCarregaFaixasNF(*central, base::empresa, nfs);
    PcCarregaFaixasPedido(*central, base::empresa, pedidos);

    EXPECT_EQ(ids(nfs), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(pedidos), (std::vector<int>{11, 10}));
    EXPECT_EQ(nfs.cellText(0, FaixaList::ColSerie), "1");
    EXPECT_EQ(nfs.cellText(0, FaixaList::ColInicial), "1001");
    EXPECT_EQ(nfs.cellText(0, FaixaList::ColFinal), "1500");
    EXPECT_EQ(nfs.cellText(0, FaixaList::ColQuantidade), "500");
    EXPECT_EQ(nfs.cellText(0, FaixaList::ColSelecionado), "N");
    EXPECT_EQ(nfs.row(0).modelo, 83);
    // No row is ticked right after loading, so the quantity total is "0".
    EXPECT_EQ(nfs.totalText(), "0");
}

// The count and the quantity total follow ticks: two rows of 500 give 1000. Setting an already
// ticked row to true changes neither counter.
TEST_F(RangesTest, TickingAndUntickingKeepsTheCounters) {
    PcCarregaFaixasNF(*central, base::empresa, nfs);
    nfs.toggle(0);
    nfs.toggle(1);
    EXPECT_EQ(nfs.contagem(), 2);
    EXPECT_EQ(nfs.totalText(), "1000");
    nfs.toggle(1);
    nfs.setSelecionado(0, true); // already ticked: no change
    EXPECT_EQ(nfs.contagem(), 1);
    EXPECT_EQ(nfs.total(), 500);
    nfs.toggle(0);
    EXPECT_EQ(nfs.contagem(), 0);
    EXPECT_EQ(nfs.total(), 0);

    nfs.toggle(0);
    // Loading again replaces the rows, so the tick on row 0 and both counters are gone.
    PcCarregaFaixasNF(*central, base::empresa, nfs); // reloading unticks and zeroes
    EXPECT_EQ(nfs.contagem(), 0);
    EXPECT_EQ(nfs.ticked().size(), 0u);
}

// For each document, the ticked range with the lower first number becomes the current span
// (no_proximo_num) and the other one becomes the reserve. For invoices this makes 501-1000 current
// and 1001-1500 the reserve. The keys land in itFaixas1/2 for invoices and itFaixas3/4 for orders.
TEST_F(RangesTest, TheLowerRangeIsCurrentAndTheOtherTheReserve) {
    PcCarregaFaixasNF(*central, base::empresa, nfs);
    PcCarregaFaixasPedido(*central, base::empresa, pedidos);
    nfs.toggle(0); // 1001-1500
    nfs.toggle(1); // 501-1000
    pedidos.toggle(0);
    pedidos.toggle(1);

    FaixasEmprestadas faixas;
    // One prepared insert is reused for both documents. The third argument becomes
    // id_num_documento.
    db::Statement insert = Pc_InsercaoNumDoc(*transfer);
    Pc_InsercaoFaixaNumeracao(insert, *transfer, 1, nfs, base::empresa, faixas);
    Pc_InsercaoFaixaNumeracao(insert, *transfer, 2, pedidos, base::empresa, faixas);

    EXPECT_EQ(committed("select id_num_documento, id_empresa, ds_serie_nf, id_modelo_doc, no_proximo_num, "
                        "no_proximo_num_max, no_proximo_reserv, no_proximo_reserv_max, id_numera_kit_faixa1, "
                        "id_numera_kit_faixa2 from tab_num_documento order by 1"),
              (Lines{"1|100|1|83|501|1000|1001|1500|2|1", "2|100|PV|87|1|100|101|200|10|11"}));
    EXPECT_EQ(faixas.itFaixas1, 2);
    EXPECT_EQ(faixas.itFaixas2, 1);
    EXPECT_EQ(faixas.itFaixas3, 10);
    EXPECT_EQ(faixas.itFaixas4, 11);
}

// Range 12 also starts at 1, so two ticked order ranges tie. The first of them in list order
// becomes the current range and the second becomes the reserve.
TEST_F(RangesTest, EqualFirstNumbersTakeTheFirstInListOrder) {
    range(12, 87, "PV", 1, 50);
    PcCarregaFaixasPedido(*central, base::empresa, pedidos);
    std::vector<int> tied;
    for (int i = 0; i < pedidos.rowCount(); ++i)
        if (pedidos.row(i).primeiro == 1) {
            pedidos.toggle(i);
            tied.push_back(pedidos.row(i).id);
        }
    ASSERT_EQ(tied.size(), 2u);

    FaixasEmprestadas faixas;
    db::Statement insert = Pc_InsercaoNumDoc(*transfer);
    Pc_InsercaoFaixaNumeracao(insert, *transfer, 2, pedidos, base::empresa, faixas);
    EXPECT_EQ(faixas.itFaixas3, tied[0]);
    EXPECT_EQ(faixas.itFaixas4, tied[1]);
}

struct VerifyCase {
    const char* name;
    const char* setup; // SQL on the central database, or empty
    Lines expected;
};

void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.name;
}

// Both lists get their two free ranges ticked: invoices 1001-1500 and 501-1000 of series 1, orders
// 1-100 and 101-200 of series PV. A document counts only when its company, series and number fall
// in a ticked range and its nature is one of the five in the parameters. For example, order 50
// with series PV falls in 1-100 and stops the process.
const VerifyCase kVerifyCases[] = {
    {"nothing issued", "", {}},
    {"an issued order of one of the five natures",
     "insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, ds_serie_nf, id_nat_operacao) "
     "values (1, 100, 50, 'PV', 2)",
     {"Erro: Processo Cancelado. A faixa de numeração série PV com os números de 1 a 100 já foi utilizada "
      "anteriormente"}},
    {"an issued order of another nature",
     "insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, ds_serie_nf, id_nat_operacao) "
     "values (1, 100, 150, 'PV', 9)",
     {}},
    {"an issued order of another company",
     "insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, ds_serie_nf, id_nat_operacao) "
     "values (1, 102, 150, 'PV', 2)",
     {}},
    {"an issued invoice of the bonus nature",
     "insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, ds_serie_nf, id_nat_operacao) "
     "values (1, 100, 1500, '1', 5)",
     {"Erro: Processo Cancelado. A faixa de numeração série 1 com os números de 1001 a 1500 já foi utilizada "
      "anteriormente"}},
    {"an invoice of another series in the span",
     "insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, ds_serie_nf, id_nat_operacao) "
     "values (1, 100, 700, '2', 1)",
     {}},
    {"invoice ranges of different series",
     "update mov_numera_kit set ds_serie_nf = '2' where id_numera_kit = 2",
     {"Erro: Processo Cancelado. As faixas de numeração das NFs selecionadas possui Séries diferentes"}},
    {"order ranges of different series",
     "update mov_numera_kit set ds_serie_nf = 'P2' where id_numera_kit = 11",
     {"Erro: Processo Cancelado. As faixas de numeração dos Pedidos selecionados possui Séries diferentes"}},
};

// Runs each VerifyCase on the ranges fixture, so the case's SQL is applied on top of the seeded
// ranges.
class VerifyTest : public RangesTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyTest, TickedRangesHoldNoIssuedDocumentAndOneSeries) {
    // An empty setup means the case runs against the seed as it is.
    if (*GetParam().setup) exec(*central, GetParam().setup);
    PcCarregaFaixasNF(*central, base::empresa, nfs);
    PcCarregaFaixasPedido(*central, base::empresa, pedidos);
    // Ticks the first two rows of both lists, which are all the free ranges each list offers.
    for (int i = 0; i < 2; ++i) {
        nfs.toggle(i);
        pedidos.toggle(i);
    }
    Preflight pf;

    PcVerificaFaixa(*central, base::empresa, PcIdConfGerais(*central), nfs, pedidos, pf);

    EXPECT_EQ(pf.logInicial, GetParam().expected);
    // flag is 1 when the check finds nothing and 0 when it logs a refusal.
    EXPECT_EQ(pf.flag, GetParam().expected.empty() ? 1 : 0);
    // A refusal offers the lists again with nothing ticked.
    const int ticked = GetParam().expected.empty() ? 2 : 0;
    EXPECT_EQ(nfs.contagem(), ticked);
    EXPECT_EQ(pedidos.contagem(), ticked);
    EXPECT_EQ(static_cast<int>(nfs.ticked().size()), ticked);
}

INSTANTIATE_TEST_SUITE_P(Cases, VerifyTest, ::testing::ValuesIn(kVerifyCases),
                         [](const ::testing::TestParamInfo<VerifyCase>& info) {
                             // Each instance is named from its case name.
                             return caseName(info.param.name);
                         });

// A finding registered before the range check also makes PcVerificaFaixa reload the lists, so the
// ticks are cleared even when the ranges themselves are fine.
TEST_F(RangesTest, AnEarlierFindingAlsoReloadsTheLists) {
    PcCarregaFaixasNF(*central, base::empresa, nfs);
    PcCarregaFaixasPedido(*central, base::empresa, pedidos);
    nfs.toggle(0);
    nfs.toggle(1);
    Preflight pf;
    pf.PcRegistraErro(kOrigemInicial, "1", "Faltou indicar a Empresa do Cliente");
    PcVerificaFaixa(*central, base::empresa, PcIdConfGerais(*central), nfs, pedidos, pf);
    EXPECT_EQ(nfs.contagem(), 0);
}

// After range 2 is deleted, invoices 1 and 4 are the two ranges counted as free, so the check
// passes. The call also fills par with the parameters, shown here by the order-for-NF-e nature and
// the "S" tag.
TEST_F(RangesTest, RangesWithAStartMomentCountAsAvailable) {
    Parametros par;
    // Invoices left free: 1 and 4, which has a start moment but no kit.
    exec(*central, "delete from mov_numera_kit where id_numera_kit = 2");
    EXPECT_TRUE(FcValidarFaixaNumeracao(*central, "I", base::empresa, par, ui));
    EXPECT_EQ(par.natPedidoNfe, base::natPedidoNfe);
    EXPECT_EQ(par.stTagVtottrib, "S");
    EXPECT_TRUE(ui.messages.empty());
}

// Each case leaves fewer than two free ranges of one kind. The check returns false and shows one
// Plain message. The callback counted in windows runs once in the invoice case with origin "M" and
// in the order case with origin "I", but not in the invoice case with origin "I".
TEST_F(RangesTest, TooFewFreeRangesStopWithThePlainMessage) {
    struct Case {
        const char* sql;
        const char* origem;
        const char* message;
        int windows;
    } cases[] = {
        {"delete from mov_numera_kit where id_numera_kit in (1, 2)", "I",
         "Não existem duas faixas de numerações de NF disponível.", 0},
        {"delete from mov_numera_kit where id_numera_kit in (1, 2)", "M",
         "Não existem duas faixas de numerações de NF disponível.", 1},
        {"delete from mov_numera_kit where id_numera_kit = 11", "I",
         "Não existem duas faixas de numerações de Pedido disponível.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.origem) + " " + c.sql);
        // Undoes the previous case's delete, so each case starts again from the committed seed.
        central->rollbackRetaining();
        exec(*central, c.sql);
        testsupport::RecordingInteraction shown;
        int windows = 0;
        Parametros par;
        EXPECT_FALSE(
            FcValidarFaixaNumeracao(*central, c.origem, base::empresa, par, shown, [&] { ++windows; }));
        ASSERT_EQ(shown.messages.size(), 1u);
        EXPECT_EQ(shown.messages[0].kind, app::MessageKind::Plain);
        EXPECT_EQ(shown.messages[0].text, c.message);
        EXPECT_EQ(windows, c.windows);
    }
}

// The four keys in faixas receive kit 7, the given moment and trip 42. Ranges 3, 4 and 20 keep
// what the seed gave them. The check reads committed data, so the call must commit its updates.
TEST_F(RangesTest, TheFourLentRangesAreMarkedForTheKitAndTrip) {
    FaixasEmprestadas faixas{2, 1, 10, 11};
    central->commitRetaining();
    PcMarcaFaixasEmprestadas(*central, faixas, 7, db::Timestamp{{2024, 6, 1}, {14, 5, 9, 0}}, 42);

    EXPECT_EQ(
        centralCommitted(
            "select id_numera_kit, no_kit, dh_atualiza_inicial, id_atualiza_kit from mov_numera_kit "
            "order by 1"),
        (Lines{"1|7|01/06/2024 14:05:09|42", "2|7|01/06/2024 14:05:09|42", "3|2|02/01/2024 08:00:00|<null>",
               "4|<null>|02/01/2024 08:00:00|<null>", "10|7|01/06/2024 14:05:09|42",
               "11|7|01/06/2024 14:05:09|42", "20|<null>|<null>|<null>"}));
}

} // namespace
