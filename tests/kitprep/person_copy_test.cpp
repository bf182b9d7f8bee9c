// Persons, open financial items and the parameter row written into a fresh transfer database.

#include "fixture.h"

#include "kitprep/person_copy.h"

using namespace kitprep;
using namespace kitprep_test;

namespace {

using Lines = std::vector<std::string>;

// Builds the customers-of-a-region selection used by most copy tests. The CNPJ and company key
// give the copy the company that the kit's customers must end up under.
SelecaoPessoas regionCustomers() {
    SelecaoPessoas s;
    s.modo = kModoClientes;
    s.idRegiao = base::regiao;
    s.cnpjEmpresa = base::cnpjEmpresa;
    s.idEmpresa = base::empresa;
    return s;
}

// Apart from the seeded customer 1000, only 1001 to 1008 reach the kit. 1009 is inactive and 1010
// lies only in another region, so neither is copied. 1008 is selected through ID_REGIAO_VENDA2.
// The expected rows show that most natures are moved to nature 4 and company 100. Only the order
// nature (1004, 1007) keeps its company, and 1000's invoice nature under the trip's company stays
// as it is.
TEST_F(KitprepTest, RegionCustomersGetTheNatureAndCompanyTheKitMustUse) {
    seedBase();
    // key, company, nature -> nature and company in the kit
    addCustomer(1001, {{"ID_EMPRESA", base::outraEmpresa}, {"ID_NAT_OPERACAO", base::natNf}});
    addCustomer(1002, {{"ID_EMPRESA", base::outraEmpresa}, {"ID_NAT_OPERACAO", base::natFora}});
    addCustomer(1003, {{"ID_EMPRESA", base::outraEmpresa}, {"ID_NAT_OPERACAO", base::natPedidoNfe}});
    addCustomer(1004, {{"ID_EMPRESA", base::outraEmpresa}, {"ID_NAT_OPERACAO", base::natPedido}});
    addCustomer(1005, {{"ID_EMPRESA", base::empresa}, {"ID_NAT_OPERACAO", base::natBonificacao}});
    addCustomer(1006, {{"ID_EMPRESA", base::empresaPedido}, {"ID_NAT_OPERACAO", base::natBonificacao}});
    addCustomer(1007, {{"ID_EMPRESA", base::empresaPedido}, {"ID_NAT_OPERACAO", base::natPedido}});
    addCustomer(1008, {{"ID_REGIAO_VENDA", base::outraRegiao}, {"ID_REGIAO_VENDA2", base::regiao}});
    addCustomer(1009, {{"ST_ATIVO_INATIVO", "N"}});
    addCustomer(1010, {{"ID_REGIAO_VENDA", base::outraRegiao}});

    // The parameters are read first and passed in, because the copy decides the new nature and
    // company from them.
    PcCopiaPessoas(*central, *transfer, PcIdConfGerais(*central), regionCustomers());

    EXPECT_EQ(
        committed("select id_pessoa, ct_cliente, id_nat_operacao, id_empresa from cad_pessoa order by 1"),
        (Lines{"1000|S|1|100",    // the trip's company, invoice nature: unchanged
               "1001|S|4|100",    // another company's CNPJ, invoice nature
               "1002|S|4|100",    // another company's CNPJ, out-of-state nature
               "1003|S|4|100",    // another company's CNPJ, order-for-NF-e nature: the company changes
               "1004|S|2|102",    // another company's CNPJ, order nature: unchanged
               "1005|S|4|100",    // the trip's company, bonus nature
               "1006|S|4|100",    // same CNPJ under the order company, bonus nature
               "1007|S|2|101",    // same CNPJ, order nature: unchanged
               "1008|S|1|100"})); // second region
}

TEST_F(KitprepTest, APersonArrivesWithItsFormsContactsAddressesAndPriceTable) {
    seedBase();
    exec(*central, "update cad_pessoa set tx_obs_pessoa = 'Entregar pela manhã', po_aliquota_ir = 1.5 "
                   "where id_pessoa = 1000");
    insertRow(*central, "CAD_CONTATO_PESSOA",
              {{"ID_CONTATO_PESSOA", 1},
               {"ID_PESSOA", base::cliente},
               {"NM_CONTATO", "Dona Zélia D'Ávila"},
               {"NO_FONE", "6299990000"}});
    // This customer's price table is NULL in central; the expected line shows it arrives as 0.
    addCustomer(1001, {{"ID_TABELA_PRECO", nullptr}}, false);

    PcCopiaPessoas(*central, *transfer, PcIdConfGerais(*central), regionCustomers());

    // NULL numbers arrive as 0 or 0.00 and NULL texts as empty fields. The quote in the name and
    // the accents in the note arrive unchanged.
    EXPECT_EQ(
        committed("select id_pessoa, nm_pessoa, cd_pessoa, nm_web_site, id_transportadora, po_aliquota_ir, "
                  "tx_obs_pessoa, tx_restricao, id_tabela_preco from cad_pessoa order by 1"),
        (Lines{"1000|Mercearia D'Ávila|001000||0|1.50|Entregar pela manhã||1",
               "1001|Cliente 1001|C1001||0|0.00|||0"}));
    EXPECT_EQ(
        committed(
            "select id_contato_pessoa, id_pessoa, nm_contato, no_fone, nm_e_mail from cad_contato_pessoa"),
        Lines{"1|1000|Dona Zélia D'Ávila|6299990000|"});
    EXPECT_EQ(committed("select id_end_pessoa, id_pessoa, id_cidade, nm_logradouro, st_fatura, no_cep from "
                        "cad_end_pessoa"),
              Lines{"10000|1000|1|Rua do Comércio|S|"});
    // Only the price-table rows that the copied persons use are expected: table 1 with product 1.
    EXPECT_EQ(committed("select id_tabela_preco, id_produto from tab_preco_tabela"), Lines{"1|1"});
}

// Checks that related rows are grouped by person. Within each person they keep the order in which
// central stored them, not the order of their keys.
TEST_F(KitprepTest, EachCustomerGetsItsOwnContactsInRecordOrderAndItsWholeNotes) {
    seedBase();
    addCustomer(1001, {}, false);
    // Keys out of person order: each person's rows still arrive in the order of its records.
    for (const auto& [id, pessoa] : {std::pair{7, 1001}, {5, 1000}, {9, 1001}, {2, 1000}})
        insertRow(
            *central, "CAD_CONTATO_PESSOA",
            {{"ID_CONTATO_PESSOA", id}, {"ID_PESSOA", pessoa}, {"NM_CONTATO", "C" + std::to_string(id)}});
    addAddress(20, 1001, "S", "S");
    addAddress(11, 1001, "N", "N");
    // A note too long to come inline is read from its blob; a short one comes inline.
    std::string longa;
    // The loop stops at 12000 characters or a little more. That length is what makes the note too
    // long to come inline.
    while (longa.size() < 12000)
        longa += "Entregar às terças, falar com D'Ávila. ";
    // Customer 1002 is inserted directly with every column the region selection filters on, so it
    // is copied even with its long note.
    insertRow(*central, "CAD_PESSOA",
              {{"ID_PESSOA", 1002},
               {"CD_PESSOA", "C1002"},
               {"CT_CLIENTE", "S"},
               {"ST_ATIVO_INATIVO", "S"},
               {"ID_REGIAO_VENDA", base::regiao},
               {"ID_EMPRESA", base::empresa},
               {"ID_NAT_OPERACAO", base::natNf},
               {"TX_OBS_PESSOA", longa},
               {"TX_RESTRICAO", "Só à vista"}});

    PcCopiaPessoas(*central, *transfer, PcIdConfGerais(*central), regionCustomers());

    // rdb$db_key gives the Firebird storage order, so this is the order in which the copy wrote
    // the rows. The rows 5, 2, 7, 9 are grouped by person (1000 before 1001), and within each
    // person they follow central's insert order.
    EXPECT_EQ(committed("select id_contato_pessoa, id_pessoa from cad_contato_pessoa order by rdb$db_key"),
              (Lines{"5|1000", "2|1000", "7|1001", "9|1001"}));
    // Address 20 was inserted before 11 and keeps that place. The seeded address 10000 belongs to
    // customer 1000 and comes first.
    EXPECT_EQ(committed("select id_end_pessoa, id_pessoa from cad_end_pessoa order by rdb$db_key"),
              (Lines{"10000|1000", "20|1001", "11|1001"}));
    // The whole note must arrive, not a cut-off inline part, and the short restriction comes next
    // to it.
    EXPECT_EQ(committed("select tx_obs_pessoa, tx_restricao from cad_pessoa where id_pessoa = 1002"),
              Lines{longa + "|Só à vista"});
}

// Copies the region's customers first and then the seller selection into the same transfer
// database. The expected rows show that the seller (500) and both companies (100, 101) arrive with
// ct_cliente N, and customer 1000 stays a single row with S.
TEST_F(KitprepTest, TheSellerAndTheCompaniesAreNotCustomers) {
    seedBase();
    SelecaoPessoas v;
    v.modo = kModoVendedor;
    v.idVendedor = base::vendedor;
    v.idEmpresa = base::empresa;
    v.idEmpresaClienteNovo = base::empresaPedido;
    // The seller selection v is only used by the second call. This first call still copies the
    // region's customers.
    PcCopiaPessoas(*central, *transfer, PcIdConfGerais(*central), regionCustomers());
    PcCopiaPessoas(*central, *transfer, PcIdConfGerais(*central), v);

    EXPECT_EQ(committed("select id_pessoa, ct_cliente from cad_pessoa order by 1"),
              (Lines{"100|N", "101|N", "500|N", "1000|S"}));
}

// Only a customer whose credit situation is 3 has its open receivables copied. The function
// returns how many rows it wrote.
TEST_F(KitprepTest, OpenItemsOfBlockedCustomers) {
    seedBase();
    exec(*central, "update cad_pessoa set id_st_credito = 3 where id_pessoa = 1000");
    addCustomer(1001, {{"ID_ST_CREDITO", 1}});
    // Builds each open item as SQL text. vencto and baixa are passed as SQL expressions so they
    // can be relative to current_date or null. The history text doubles its quote so it is stored
    // with a single quote.
    const auto item = [&](int id, int pessoa, const char* vencto, int tipo, const char* baixa) {
        exec(*central,
             "insert into mov_financeiro (id_financeiro, id_pessoa, dt_emissao, dt_vencto, dt_baixa, "
             "id_tp_mov_financ, vl_documento, ds_historico, id_atualiza_kit, id_empresa) values (" +
                 std::to_string(id) + ", " + std::to_string(pessoa) + ", '2024-01-10', " + vencto + ", " +
                 baixa + ", " + std::to_string(tipo) + ", 1234.5, 'Pedido do Sr. D''Ávila', 3, 100)");
    };
    item(1, 1000, "current_date - 1", 2, "null");         // overdue: copied
    item(2, 1000, "current_date", 4, "null");             // due today: only with a day of tolerance
    item(3, 1000, "current_date - 1", 2, "current_date"); // paid: never
    item(4, 1000, "current_date - 1", 1, "null");         // payable: never
    item(5, 1001, "current_date - 1", 6, "null");         // credit situation not 3: never

    // With the seeded tolerance only item 1 counts. An item due today is not yet overdue.
    EXPECT_EQ(PcCopiaFinanceiroPendente(*central, base::regiao, *transfer), 1);
    // The kit's copy keeps the central key in id_financeiro_central, comes out with vl_baixa 0.00
    // and no payment date, and shows the issue date as dd/mm/yyyy. Document number, EDI text and
    // account stay empty.
    EXPECT_EQ(
        committed("select id_financeiro, id_financeiro_central, id_atualiza_kit, id_pessoa, vl_documento, "
                  "vl_baixa, dt_baixa, ds_historico, no_documento, ds_edi_instrucoes_cobranca, id_conta, "
                  "dt_emissao from mov_financeiro"),
        Lines{"1|1|3|1000|1234.50|0.00|<null>|Pedido do Sr. D'Ávila|||<null>|10/01/2024"});

    // Clearing the kit table first means the next count and the next list hold only what the
    // second run writes.
    exec(*transfer, "delete from mov_financeiro");
    // A tolerance of one day also lets in item 2, which is due today. The paid item, the payable
    // and the item of the customer not in situation 3 stay out.
    exec(*central, "update tab_parametro set qt_dias_atraso_bloq_cred = 1");
    EXPECT_EQ(PcCopiaFinanceiroPendente(*central, base::regiao, *transfer), 2);
    EXPECT_EQ(committed("select id_financeiro from mov_financeiro order by 1"), (Lines{"1", "2"}));
}

// A second central parameter row is added, and the kit's single row (key 1) takes its values. The
// trip's arguments override other columns: company 100 replaces 999, the seller and seller user
// fill id_vendedor_loja and id_usuario_wssim, 77 becomes id_atualiza_kit, and the date becomes
// dt_vencto_boleto. The new-customer price table is NULL in the result.
TEST_F(KitprepTest, TheParameterRowTakesTheLastCentralRowAndTheTripValues) {
    seedBase();
    insertRow(*central, "TAB_PARAMETRO",
              {{"ID_PARAMETRO", 2},
               {"FM_MASCARA_VALOR", "0.00"},
               {"NM_PASTA_FTP_VENDEDOR", "Segunda"},
               {"ID_NAT_OPERACAO_NF_VENDEDOR", 11},
               {"PO_MULTA", db::Decimal{300, 2}},
               {"ID_EMPRESA", 999},
               {"HR_INICIAL_TRABALHO", db::Time{7, 0, 0, 0}}});

    PcAtualizaParametroKit(*central, *transfer, base::empresa, db::Date{2024, 6, 20}, 77, base::vendedor,
                           base::usuarioVendedor);

    EXPECT_EQ(
        committed(
            "select id_parametro, fm_mascara_valor, nm_pasta_ftp_vendedor, id_nat_operacao_nf_vendedor, "
            "po_multa, id_empresa, id_vendedor_loja, id_atualiza_kit, id_usuario_wssim, dt_vencto_boleto, "
            "hr_inicial_trabalho, id_tabela_preco_cliente_novo from tab_parametro"),
        Lines{"1|0.00|Segunda|11|3.0000|100|500|77|700|20/06/2024|07:00:00|<null>"});
}

} // namespace
