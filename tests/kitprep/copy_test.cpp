// The reference copies into a fresh transfer database made from the template. Rows are read through
// another connection, so each copy's commit is part of what is checked.

#include "fixture.h"

#include "kitprep/price_table.h"
#include "kitprep/reference_copy.h"

using namespace kitprep;
using namespace kitprep_test;

namespace {

using Lines = std::vector<std::string>;

// City 2 is used only by a customer of another region and is still copied; city 3 has no address
// and is left out.
TEST_F(KitprepTest, CitiesUsedByAnyAddressAreCopiedOthersNot) {
    seedBase();
    insertRow(*central, "TAB_CIDADE", {{"ID_CIDADE", 2}, {"NM_CIDADE", "Outra Região"}, {"SG_ESTADO", "MG"}});
    insertRow(*central, "TAB_CIDADE", {{"ID_CIDADE", 3}, {"NM_CIDADE", "Sem Endereço"}, {"SG_ESTADO", "MG"}});
    addCustomer(2001, {{"ID_REGIAO_VENDA", base::outraRegiao}}, false);
    addAddress(20010, 2001, "S", "S", 2);

    // The last argument reaches the ui as a pause, recorded once after the progress line.
    copyCities(*central, *transfer, ui, 1500);

    // committed reads through another connection, so these rows prove copyCities committed its
    // work.
    EXPECT_EQ(committed("select id_cidade, nm_cidade from tab_cidade order by 1"),
              (Lines{"1|São João d'Aliança", "2|Outra Região"}));
    EXPECT_EQ(ui.progress, Lines{"Cidades OK"});
    EXPECT_EQ(ui.pauses, std::vector<int>{1500});
}

// The inactive customer's nature does not get copied because the customer names it. Only natures 1
// and 2 reach the kit, and nature 2's null CFOP stays null.
TEST_F(KitprepTest, NaturesOfNoPersonAreNotCopiedEvenWhenAParameterNamesThem) {
    seedBase();
    addCustomer(1001, {{"ID_NAT_OPERACAO", base::natPedido}, {"ST_ATIVO_INATIVO", "N"}});

    copyNatures(*central, *transfer, ui);

    EXPECT_EQ(committed("select id_nat_operacao, cd_cfop, tx_msg_fisco from tab_nat_operacao order by 1"),
              (Lines{"1|5102|Mensagem da natureza 1", "2|<null>|Mensagem da natureza 2"}));
}

TEST_F(KitprepTest, AccountsGetTheirFormsModel13AndTheirHolders) {
    seedBase();
    // A contact and, below, an address of holder 100, so the test can see that the holder's
    // related rows travel with it.
    exec(*central, "insert into cad_contato_pessoa (id_contato_pessoa, id_pessoa, nm_contato) values (1, "
                   "100, 'Sr. Ávila')");
    addAddress(1001, base::empresa, "S", "S");
    // The model-13 account's fixed number 9999 arrives as 0002, while the model-7 account keeps
    // 0105. PO_JUROS 15 at scale 1 is stored as 1.5000.
    insertRow(*central, "CAD_CONTA",
              {{"ID_CONTA", 1},
               {"NM_CONTA", "Conta 'A'"},
               {"ID_TITULAR", base::empresa},
               {"ID_MODELO_COB_BANCO", 13},
               {"NO_NOSSONUMERO_FIXO", "9999"},
               {"PO_JUROS", db::Decimal{15, 1}}});
    insertRow(*central, "CAD_CONTA",
              {{"ID_CONTA", 2},
               {"NM_CONTA", "Conta B"},
               {"ID_TITULAR", base::empresa},
               {"ID_MODELO_COB_BANCO", 7},
               {"NO_NOSSONUMERO_FIXO", "0105"}});
    // An account without holder arrives with holder, model and bank 0, and copies no person.
    insertRow(*central, "CAD_CONTA", {{"ID_CONTA", 3}, {"NM_CONTA", "Sem titular"}});

    copyTable(*central, *transfer, Tabela::Conta, PcIdConfGerais(*central), ui);

    // Unset columns come out as an empty cd_banco, 0.0000 interest and bank 0 rather than null.
    EXPECT_EQ(
        committed(
            "select id_conta, nm_conta, id_titular, id_modelo_cob_banco, no_nossonumero_fixo, cd_banco, "
            "po_juros, id_banco from cad_conta order by 1"),
        (Lines{"1|Conta 'A'|100|13|0002||1.5000|0", "2|Conta B|100|7|0105||0.0000|0",
               "3|Sem titular|0|0|||0.0000|0"}));
    // The holder comes once, as a non-customer, with its contacts and addresses.
    EXPECT_EQ(committed("select id_pessoa, ct_cliente from cad_pessoa"), Lines{"100|N"});
    // Holder 100 is the holder of two accounts but appears once in cad_pessoa, along with its one
    // contact and its one address.
    EXPECT_EQ(committed("select nm_contato from cad_contato_pessoa"), Lines{"Sr. Ávila"});
    EXPECT_EQ(committed("select id_end_pessoa from cad_end_pessoa"), Lines{"1001"});
    EXPECT_EQ(ui.progress, Lines{"Conta OK"});
}

TEST_F(KitprepTest, AHolderAlreadyInTheKitIsNotCopiedAgain) {
    seedBase();
    insertRow(*transfer, "CAD_PESSOA", {{"ID_PESSOA", base::empresa}, {"NM_PESSOA", "Já copiada"}});
    // commitRetaining makes the pre-existing holder visible to committed and to the copy.
    transfer->commitRetaining();
    insertRow(*central, "CAD_CONTA", {{"ID_CONTA", 1}, {"NM_CONTA", "Conta"}, {"ID_TITULAR", base::empresa}});

    copyTable(*central, *transfer, Tabela::Conta, PcIdConfGerais(*central), ui);

    // The kit's own name for person 100 survives, so an existing holder is neither overwritten nor
    // duplicated.
    EXPECT_EQ(committed("select id_pessoa, nm_pessoa from cad_pessoa"), Lines{"100|Já copiada"});
}

TEST_F(KitprepTest, LongIcmsDescriptionsAreCutTo50Characters) {
    // 60 characters, half of them two bytes long in UTF-8: the cut counts characters.
    std::string text, fifty;
    // Builds the 60-character text and its first 50 characters, alternating one-byte and two-byte
    // characters.
    for (int i = 0; i < 60; ++i) {
        const char* c = i % 2 ? "ç" : "a";
        text += c;
        if (i < 50) fifty += c;
    }
    insertRow(*central, "TAB_GRUPO_ICMS", {{"ID_GRUPO_ICMS", 1}, {"DS_GRUPO_ICMS", text}});
    // A null description stays null after the copy.
    insertRow(*central, "TAB_GRUPO_ICMS", {{"ID_GRUPO_ICMS", 2}, {"DS_GRUPO_ICMS", nullptr}});
    insertRow(*central, "FIX_TRIBUT_ICMS",
              {{"ID_TRIBUT_ICMS", 10}, {"DS_TRIBUT_ICMS", text}, {"ST_SUBST_TRIB", "S"}});

    // These ICMS tables need no parameters, so an empty Parametros is passed.
    copyTable(*central, *transfer, Tabela::GrupoIcms, {}, ui);
    copyTable(*central, *transfer, Tabela::TributIcms, {}, ui);

    EXPECT_EQ(committed("select ds_grupo_icms from tab_grupo_icms order by id_grupo_icms"),
              (Lines{fifty, "<null>"}));
    EXPECT_EQ(committed("select ds_tribut_icms, st_subst_trib from fix_tribut_icms"), Lines{fifty + "|S"});
    EXPECT_EQ(ui.progress, (Lines{"Grupo Icms OK", "Tributação Icms OK"}));
}

TEST_F(KitprepTest, ADatabaseErrorEndsTheCopyWithTheError) {
    seedBase();
    // With a -2 payment type already in the transfer database, copying payment types throws
    // db::Error, and no "OK" line is reported for the step.
    insertRow(*transfer, "FIX_TP_PAGTO", {{"ID_TP_PAGTO", -2}, {"DS_TP_PAGTO", "left in the template"}});
    EXPECT_THROW(copyTable(*central, *transfer, Tabela::TpPagto, {}, ui), db::Error);
    EXPECT_TRUE(ui.progress.empty());
}

TEST_F(KitprepTest, SmallTablesCopyTheirRowsAsTheyAre) {
    seedBase();
    // Only the option with ID_TABELA 64 is copied; the one of table 12 is left out.
    insertRow(*central, "TAB_OPCAO_TABELA",
              {{"ID_OPCAO_TABELA", 1}, {"DS_OPCAO_TABELA", "Cliente fechado"}, {"ID_TABELA", 64}});
    insertRow(*central, "TAB_OPCAO_TABELA",
              {{"ID_OPCAO_TABELA", 2}, {"DS_OPCAO_TABELA", "Outra lista"}, {"ID_TABELA", 12}});
    // Decimal 1700 at scale 2 is the rate 17.00 shown in the expected row.
    insertRow(*central, "TAB_ESTADO",
              {{"SG_ESTADO", "GO"}, {"NM_ESTADO", "Goiás"}, {"PO_ALIQ_ICMS", db::Decimal{1700, 2}}});
    insertRow(*central, "FIX_MODELO_DOC",
              {{"ID_MODELO_DOC", 83}, {"CD_MODELO_DOC", "NF"}, {"DS_MODELO_DOC", "Nota Fiscal"}});

    for (Tabela t : {Tabela::OpcaoTabela, Tabela::Estado, Tabela::ModeloDoc, Tabela::TpPagto,
                     Tabela::RegiaoVenda, Tabela::Pais})
        copyTable(*central, *transfer, t, {}, ui);

    EXPECT_EQ(committed("select id_opcao_tabela, ds_opcao_tabela from tab_opcao_tabela"),
              Lines{"1|Cliente fechado"});
    EXPECT_EQ(committed("select sg_estado, nm_estado, po_aliq_icms from tab_estado"),
              Lines{"GO|Goiás|17.00"});
    EXPECT_EQ(committed("select trim(cd_modelo_doc), ds_modelo_doc from fix_modelo_doc"),
              Lines{"NF|Nota Fiscal"});
    // The four payment types come from the base fixture, all marked for seller use.
    EXPECT_EQ(committed("select id_tp_pagto, st_uso_vendedor from fix_tp_pagto order by 1"),
              (Lines{"-8|S", "-7|S", "-2|S", "0|S"}));
    EXPECT_EQ(committed("select id_regiao_venda from tab_regiao_venda order by 1"), (Lines{"10", "20"}));
    // An empty table copies nothing and still reports its step.
    EXPECT_EQ(ui.progress, (Lines{"Motivo de Ocorrencia OK", "Estado OK", "Modelos Documentos OK",
                                  "Tipo de Pagamento OK", "Regiao Venda OK", "Pais OK"}));
}

TEST_F(KitprepTest, FinancialReasonsAreThoseForSellersAndThoseOfTheFiveNatures) {
    seedBase();
    // Reason 1 is kept for seller use and reason 2 because nature 5 points to it. Reason 3 has
    // neither, and reason 4 is tied only to nature 9; neither is copied.
    insertRow(*central, "TAB_MOTIVO_FINANC",
              {{"ID_MOTIVO_FINANC", 1}, {"DS_MOTIVO_FINANC", "Venda"}, {"ST_USO_VENDEDOR", "S"}});
    insertRow(*central, "TAB_MOTIVO_FINANC",
              {{"ID_MOTIVO_FINANC", 2}, {"DS_MOTIVO_FINANC", "Bonificação"}, {"ST_USO_VENDEDOR", "N"}});
    insertRow(*central, "TAB_MOTIVO_FINANC",
              {{"ID_MOTIVO_FINANC", 3}, {"DS_MOTIVO_FINANC", "Outras"}, {"ST_USO_VENDEDOR", "N"}});
    insertRow(*central, "TAB_MOTIVO_FINANC",
              {{"ID_MOTIVO_FINANC", 4}, {"DS_MOTIVO_FINANC", "Nat. sem uso"}, {"ST_USO_VENDEDOR", "N"}});
    exec(*central, "update tab_nat_operacao set id_motivo_financ = 2 where id_nat_operacao = 5");
    exec(*central, "update tab_nat_operacao set id_motivo_financ = 4 where id_nat_operacao = 9");

    // The parameters are passed because the reasons of the natures depend on them, unlike the
    // small tables above.
    copyTable(*central, *transfer, Tabela::MotivoFinanc, PcIdConfGerais(*central), ui);

    EXPECT_EQ(committed("select id_motivo_financ, ds_motivo_financ from tab_motivo_financ order by 1"),
              (Lines{"1|Venda", "2|Bonificação"}));
}

TEST_F(KitprepTest, ProductsCarryTheirApproximateTaxRateAndZeroDates) {
    seedBase();
    // The NCM row has national rate 15.00 and import rate 31.25, which the expected
    // po_aliquota_impostos values pick from by origin.
    insertRow(*central, "TAB_NCM_NBS",
              {{"CD_NCM_NBS", "87654321"},
               {"PO_ALIQ_NAC", db::Decimal{1500, 2}},
               {"PO_ALIQ_IMP", db::Decimal{3125, 2}}});
    insertRow(*central, "TAB_TIPO_PRODUTO",
              {{"ID_TP_PRODUTO", 2}, {"NM_TP_PRODUTO", "Uso e consumo"}, {"ID_TIPO_ITEM_EFD", 2}});
    // Inserts a product with a sale price of 123.4567 (1234567 at scale 4), plus the origin, NCM,
    // sale flag and type the case needs.
    const auto product = [&](int id, const db::Value& origem, const db::Value& ncm, const char* venda,
                             int tipo) {
        insertRow(*central, "CAD_PRODUTO",
                  {{"ID_PRODUTO", id},
                   {"NM_PRODUTO", "Produto " + std::to_string(id)},
                   {"CD_PRODUTO", "P" + std::to_string(id)},
                   {"ST_VENDA", venda},
                   {"ID_TP_PRODUTO", tipo},
                   {"ID_ORIGEM_MERC", origem},
                   {"DS_CODIGO_IPI", ncm},
                   {"VL_VENDA", db::Decimal{1234567, 4}}});
    };
    product(2, 1, "87654321", "S", 1);    // origin 1: the import rate
    product(3, 3, "87654321", "S", 1);    // origin 3: the national rate
    product(4, 0, "00000000", "S", 1);    // no NCM row: 0
    product(5, nullptr, nullptr, "N", 2); // not for sale, but of EFD item type 2
    product(6, 0, "87654321", "N", 1);    // not for sale: not copied
    // Only the base product gets dates. Every other product's null dates arrive as 30/12/1899.
    exec(*central,
         "update cad_produto set dt_criacao_lote_venda = '2024-03-01', dt_validade_venda = '2025-03-01' "
         "where id_produto = 1");

    // Product 5's null origin becomes 0 and its null NCM an empty string. The base product has no
    // sale price, so its vl_venda stays null.
    copyProducts(*central, *transfer, ui);

    EXPECT_EQ(
        committed(
            "select id_produto, id_origem_merc, ds_codigo_ipi, po_aliquota_impostos, dt_criacao_lote_venda, "
            "dt_validade_venda, vl_venda, peso_bruto, nm_produto from cad_produto order by 1"),
        (Lines{"1|0|12345678|12.00|01/03/2024|01/03/2025|<null>|0.000|Pneu aro 13",
               "2|1|87654321|31.25|30/12/1899|30/12/1899|123.4567|0.000|Produto 2",
               "3|3|87654321|15.00|30/12/1899|30/12/1899|123.4567|0.000|Produto 3",
               "4|0|00000000|0.00|30/12/1899|30/12/1899|123.4567|0.000|Produto 4",
               "5|0||0.00|30/12/1899|30/12/1899|123.4567|0.000|Produto 5"}));
    // FAliqImposto picks the import rate for origin 1 and the national rate for origin 5. An NCM
    // with no row gives 0 at scale 2.
    EXPECT_EQ(FAliqImposto(*central, 1, "87654321"), (db::Decimal{3125, 2}));
    EXPECT_EQ(FAliqImposto(*central, 5, "87654321"), (db::Decimal{1500, 2}));
    EXPECT_EQ(FAliqImposto(*central, 1, "11112222"), (db::Decimal{0, 2}));
}

// No seedBase here: the copy reads only the rules inserted below.
TEST_F(KitprepTest, IcmsRulesWithoutValidityGetDayZero) {
    insertRow(*central, "TAB_REGRA_ICMS",
              {{"ID_REGRA_ICMS", 1},
               {"DS_REGRA_ICMS", "Regra"},
               {"PO_ALIQ_ICMS", db::Decimal{1800, 2}},
               {"TX_MSG_FISCO", "Texto"}});
    insertRow(*central, "TAB_REGRA_ICMS", {{"ID_REGRA_ICMS", 2}, {"DT_VALIDADE", db::Date{2026, 1, 31}}});

    copyIcmsRules(*central, *transfer, ui);

    // Only the missing validity is replaced by 30/12/1899; rule 2's null rate and message stay
    // null.
    EXPECT_EQ(
        committed(
            "select id_regra_icms, dt_validade, po_aliq_icms, tx_msg_fisco from tab_regra_icms order by 1"),
        (Lines{"1|30/12/1899|18.00|Texto", "2|31/01/2026|<null>|<null>"}));
}

// An empty nature code becomes null, while a null state stays null and a filled list is kept as it
// is.
TEST_F(KitprepTest, EmptyGroupRuleNatureCodesBecomeNull) {
    insertRow(*central, "TAB_REGRA_GRUPO",
              {{"ID_REGRA_GRUPO", 1}, {"CD_NAT_OPERACAO", ""}, {"CD_SG_ESTADO", "GO"}});
    insertRow(*central, "TAB_REGRA_GRUPO", {{"ID_REGRA_GRUPO", 2}, {"CD_NAT_OPERACAO", "5102,6102"}});

    copyGroupRules(*central, *transfer, ui);

    EXPECT_EQ(
        committed("select id_regra_grupo, cd_nat_operacao, cd_sg_estado from tab_regra_grupo order by 1"),
        (Lines{"1|<null>|GO", "2|5102,6102|<null>"}));
}

TEST_F(KitprepTest, UnreadMailToTheSellerGoesWithItsCentralKeyAndTheNewTrip) {
    seedBase();
    // Every message is sent by the central user with update number 3. Only the recipient and the
    // read date vary between them.
    const auto mail = [&](int id, int destinatario, const db::Value& recebida) {
        insertRow(*central, "SIS_COMUNICACAO",
                  {{"ID_COMUNICACAO", id},
                   {"DT_COMUNICACAO", db::Date{2024, 5, 2}},
                   {"HO_COMUNICACAO", db::Time{9, 30, 0, 0}},
                   {"ID_REMETENTE", base::usuarioCentral},
                   {"ID_DESTINATARIO", destinatario},
                   {"DS_ASSUNTO", "Visite o Sr. D'Ávila"},
                   {"DS_COMUNICACAO", "Levar a tabela nova."},
                   {"DT_RECEB", recebida},
                   {"ID_ATUALIZA_KIT", 3}});
    };
    mail(40, base::usuarioVendedor, nullptr);
    mail(41, base::usuarioVendedor, db::Date{2024, 5, 3}); // already read
    mail(42, base::usuarioCentral, nullptr);               // someone else's

    // 77 replaces the message's update number, and id_central takes the central key 40.
    copySellerMail(*central, *transfer, base::usuarioVendedor, 77, ui);

    EXPECT_EQ(
        committed("select id_comunicacao, id_central, id_atualiza_kit, dt_receb, ds_assunto, ds_comunicacao, "
                  "ho_comunicacao from sis_comunicacao"),
        Lines{"40|40|77|<null>|Visite o Sr. D'Ávila|Levar a tabela nova.|09:30:00"});
}

TEST_F(KitprepTest, UserGroupsAndTheSellersUser) {
    seedBase();

    // Returns true when the seller has a user. Both groups are copied along with user 700 of
    // person 500.
    EXPECT_TRUE(copyUserGroupsAndSellerUser(*central, *transfer, base::vendedor, ui));
    EXPECT_EQ(committed("select id_gr_usuario, nm_gr_usuario from sis_gr_usuario order by 1"),
              (Lines{"1|Vendedores", "2|Escritório"}));
    EXPECT_EQ(committed("select id_usuario, id_pessoa, nm_acesso from sis_usuario"), Lines{"700|500|JOAO"});

    // The central user arrives with group 2 and no person. Calling again for the seller's user,
    // already in the kit, adds no row.
    PcCopiaUsuarioCentral(*central, *transfer, base::usuarioCentral);
    PcCopiaUsuarioCentral(*central, *transfer, base::usuarioVendedor); // already there: nothing
    EXPECT_EQ(
        committed("select id_usuario, id_pessoa, id_gr_usuario, nm_usuario from sis_usuario order by 1"),
        (Lines{"700|500|1|João Vendedor", "900|<null>|2|Central"}));
}

TEST_F(KitprepTest, ASellerWithoutUserStopsTheUserStep) {
    seedBase();
    // base::empresa has no user, so the step returns false before reporting any progress.
    EXPECT_FALSE(copyUserGroupsAndSellerUser(*central, *transfer, base::empresa, ui));
    EXPECT_TRUE(ui.progress.empty());
}

TEST_F(KitprepTest, AHeadOfficeUserWithoutGroupIsNotCopied) {
    seedBase();
    // Without a group, the central user is skipped and no row is written.
    exec(*central, "update sis_usuario set id_gr_usuario = null where id_usuario = 900");
    PcCopiaUsuarioCentral(*central, *transfer, base::usuarioCentral);
    EXPECT_TRUE(committed("select id_usuario from sis_usuario").empty());
}

TEST_F(KitprepTest, PriceTableCopy) {
    seedBase();
    // Product 2 is not for sale, so price row 10 in table 1 is not copied even though it is
    // active.
    insertRow(*central, "CAD_PRODUTO", {{"ID_PRODUTO", 2}, {"CD_PRODUTO", "P2"}, {"ST_VENDA", "N"}});
    insertRow(*central, "TAB_PRECO_TABELA",
              {{"ID_PRECO_TABELA", 10},
               {"ID_TABELA_PRECO", 1},
               {"ID_PRODUTO", 2},
               {"VL_PRECO", 5},
               {"ST_ATIVO", "S"}});
    insertRow(*central, "TAB_PRECO_TABELA",
              {{"ID_PRECO_TABELA", 11},
               {"ID_TABELA_PRECO", 2},
               {"ID_PRODUTO", 1},
               {"VL_PRECO", 5},
               {"ST_ATIVO", "N"}});

    // No table id copies nothing. Table 2's only row is inactive, so it copies nothing either.
    PcInsertTabeladePrecoBancoVendedor(*central, std::nullopt, *transfer);
    PcInsertTabeladePrecoBancoVendedor(*central, 2, *transfer); // only an inactive row
    // Table 1 brings only its active row of a for-sale product: row 1 at 10.9900.
    PcInsertTabeladePrecoBancoVendedor(*central, 1, *transfer);
    EXPECT_EQ(
        committed("select id_preco_tabela, id_tabela_preco, id_produto, vl_preco from tab_preco_tabela"),
        Lines{"1|1|1|10.9900"});

    // A table already in the kit is not copied a second time.
    exec(*central, "update tab_preco_tabela set vl_preco = 1 where id_preco_tabela = 1");
    insertRow(*central, "TAB_PRECO_TABELA",
              {{"ID_PRECO_TABELA", 12},
               {"ID_TABELA_PRECO", 1},
               {"ID_PRODUTO", 1},
               {"VL_PRECO", 7},
               {"ST_ATIVO", "S"}});
    // Table 1 is already in the kit, so neither the new price on row 1 nor the new row 12 is
    // copied.
    PcInsertTabeladePrecoBancoVendedor(*central, 1, *transfer);
    EXPECT_EQ(committed("select id_preco_tabela, vl_preco from tab_preco_tabela"), Lines{"1|10.9900"});
}

} // namespace
