// Customers registered on the road: the check, the customer with its contacts and address, the company
// rule and the two follow-up tasks.

#include "occ_fixture.h"

#include "intake/new_customers.h"

using namespace intake;
using namespace kitprep_test;
using namespace occ_test;

namespace {

// Date of the kit document; the expected dt_cadastro and dh_log_inc carry it, so the registration
// dates the customer by the document and not by the clock.
const db::Date kEmissao{2026, 3, 10};
// 50 characters, several of them two bytes long in UTF-8.
const std::string kNome50 = "Comércio de Peças e Acessórios Automotivos D'Ávila";
// First 40 characters of kNome50, expected in nm_pesquisa: the cut counts characters, not UTF-8
// bytes, so the accented letters before it stay whole.
const std::string kNome40 = "Comércio de Peças e Acessórios Automotiv";
// Key expected for the registered customer, one above the highest base customer.
const int kNovoId = 1001;        // after the base customers (1000 the highest)
const int kNovoEndereco = 10001; // after the base customer's address 10000

// Each test here starts from the base rows and the trip, with no kit documents yet.
class NewCustomerTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        // seedBase comes before addTrip, because addTrip updates the transfer parameter row.
        seedBase();
        // Writes trip 5 into the central database and names it and the kit user in the transfer
        // parameter row; the expected id_atualiza_kit 5 and id_log_inc 700 come from here.
        addTrip();
    }

    // Kit document with city 99, unlike the new customer's city 1, so a test can tell whose city
    // the check reports. Plan 2 and charge type 3 reappear on the customer; payment type -2 does
    // not, since the customer gets -6. TX_OBS_NF becomes the customer's note, and its apostrophe
    // exercises quoting.
    void kitDoc(int id, int empresa = base::empresa) {
        insertRow(*transfer, "MOV_NF_COMERCIO",
                  {{"ID_NF_COMERCIO", id},
                   {"NR_NOTA_FISCAL", id},
                   {"ID_EMPRESA", empresa},
                   {"ID_DESTINATARIO_REMETENTE", base::cliente},
                   {"ID_CIDADE", 99},
                   {"DS_NUMERO", "DOC"},
                   {"DT_EMISSAO", kEmissao},
                   {"SG_ESTADO", "GO"},
                   {"ID_NAT_OPERACAO", base::natNf},
                   {"ID_PLANO_PAGTO", 2},
                   {"ID_TP_COBRANCA", 3},
                   {"ID_TP_PAGTO", -2},
                   {"TX_OBS_NF", "Entregar após as 14h, portão d'água"}});
    }

    // New-customer row for document `doc`, with a 14-character CNPJ, a 50-character name and two
    // phones.
    void kitNewCustomer(int id, int doc, const Row& extra = {}) {
        Row row{{"ID_CLIENTE_NOVO", id},
                {"ID_NF_COMERCIO", doc},
                {"NO_CNPJ_CPF", "12345678000190"},
                {"NM_PESSOA", kNome50},
                {"NM_CONTATO", "Zé D'Ávila"},
                {"NO_FONE1", "(32) 98888-1111"},
                {"NO_FONE2", "(32) 3333-2222"},
                {"NM_BAIRRO", "Centro"},
                {"NM_E_MAIL", "ze@exemplo.com.br"},
                {"NM_LOGRADOURO", "Rua d'Ajuda"},
                {"DS_NUMERO", "123"},
                {"DS_COMPLEMENTO", "Loja 2"},
                {"ID_CIDADE", 1},
                {"NO_CEP", "36000000"},
                {"TX_OBS_PESSOA", "Nota do cadastro no kit"},
                {"DT_NASCIMENTO", db::Date{1980, 5, 17}}};
        // Only columns already in the default row are replaced; a name in `extra` that the row
        // lacks is dropped silently, not added.
        for (const auto& [name, value] : extra)
            for (auto& [n, v] : row)
                if (n == name) v = value;
        insertRow(*transfer, "CAD_CLIENTE_NOVO", row);
    }

    // Each contact comes back as one line: phone, name, e-mail, then three flag groups joined so
    // that a flag change shows as one string (five principal/billing/commercial/e-mail flags, the
    // NF-e flag, seven fax and role flags), then the origin.
    std::vector<std::string> contacts(int pessoa) {
        return rows(*central,
                    "select no_fone, nm_contato, nm_e_mail, st_fone_principal || st_contato_cobranca ||"
                    " st_contato_comercial || st_email_principal || st_email_comissao, st_email_nfe,"
                    " st_fax_principal || ct_controlador || ct_administrador || ct_procurador ||"
                    " ct_controladora || ct_controlada || ct_coligada, sg_origem_cad"
                    " from cad_contato_pessoa where id_pessoa = " +
                        std::to_string(pessoa) + " order by id_contato_pessoa");
    }

    std::string customer(int pessoa, const std::string& columns) {
        const auto r = rows(*central, "select " + columns +
                                          " from cad_pessoa where id_pessoa = " + std::to_string(pessoa));
        return r.empty() ? "<none>" : r[0];
    }
};

TEST_F(NewCustomerTest, RegistersTheCustomerWithItsContactsAndItsAddress) {
    kitDoc(7);
    kitNewCustomer(1, 7);
    // Set as the header import would set it; base::empresa belongs to no other company, so the
    // check must leave it unchanged.
    ctx.idEmpresaPedido = base::empresa;
    NewCustomers novos(links());
    // Check and registration in one call, for document 7 of company base::empresa.
    ASSERT_TRUE(novos.FcVerificaClienteNovo(7, base::empresa));

    EXPECT_TRUE(ctx.FClienteNovo);
    EXPECT_EQ(ctx.idNovoCodigoCliente, kNovoId);
    EXPECT_EQ(ctx.idNovoCodigoEndereco, kNovoEndereco);
    EXPECT_EQ(ctx.idEmpresaPedido, base::empresa);      // the company belongs to no other
    EXPECT_EQ(novos.cidadeClienteNovo(), db::Value(1)); // the new customer's city, not the document's

    // nm_pesquisa holds the 40-character cut, tp_pessoa is J for the 14-character CNPJ, and price
    // table 3 comes from the central parameter row. The note is the document's TX_OBS_NF, not the
    // kit row's TX_OBS_PESSOA.
    EXPECT_EQ(customer(kNovoId,
                       "nm_pessoa, nm_pesquisa, dt_cadastro, no_cnpj_cpf, tp_pessoa, ct_cliente,"
                       " st_ativo_inativo, ct_categoria, sg_origem_cad, id_regiao_venda, id_vendedor,"
                       " id_empresa, id_nat_operacao, id_plano_pagto, id_tp_cobranca, id_tp_pagto,"
                       " id_tabela_preco, tx_obs_pessoa, id_log_inc, dh_log_inc, id_atualiza_kit,"
                       " dt_nascimento"),
              kNome50 + "|" + kNome40 +
                  "|10/03/2026|12345678000190|J|S|S|C|V|10|500|100|1|2|3|-6|3|Entregar após as 14h, portão "
                  "d'água|700|10/03/2026 00:00:00|5|17/05/1980");
    // Every flag the registration writes "N".
    const char* flagsN[] = {"CT_FORNECEDOR",
                            "CT_FABRICA",
                            "CT_TRANSPORT",
                            "CT_EMPRESA",
                            "CT_FUNCIONARIO",
                            "CT_REPRESENT",
                            "ST_TRIB_PIS",
                            "ST_TRIB_COFINS",
                            "ST_TRIB_CSLL",
                            "ST_TRIB_IRPJ",
                            "ST_SELECIONADO",
                            "ST_CONTRATO",
                            "ST_RENOVACAO_AUTOMATICA",
                            "CT_OUTROS",
                            "CT_OUTROS_2",
                            "CT_OUTROS_3",
                            "CT_OUTROS_4",
                            "CT_OUTROS_5",
                            "CT_OUTROS_6",
                            "CT_OUTROS_7",
                            "CT_OUTROS_8",
                            "CT_OUTROS_9",
                            "CT_CONTRIBUINTE_ICMS",
                            "st_atualizar_potencial",
                            "st_trib_iss",
                            "ct_mensalista",
                            "st_comiisao_ad2",
                            "st_comiisao_ad3",
                            "st_comiisao_ad4",
                            "st_comiisao_ad5",
                            "st_credito_fat",
                            "st_credito_fat2",
                            "st_credito_fat3",
                            "st_credito_fat4",
                            "st_credito_fat5",
                            "ct_avaliacao_meta_venda"};
    // Checked one column at a time so a failure names the flag; the last three lines of the list
    // are lower case because column names are not case-sensitive in SQL.
    for (const char* f : flagsN)
        EXPECT_EQ(customer(kNovoId, f), "N") << f;
    // The customer code comes from the generator, as text.
    const std::string codigo = customer(kNovoId, "cd_pessoa");
    // The exact code depends on the generator's state, so the test asks only for a non-empty run
    // of digits.
    EXPECT_FALSE(codigo.empty());
    EXPECT_EQ(codigo.find_first_not_of("0123456789"), std::string::npos) << codigo;

    // Two contacts: only the first with the e-mail address and the principal flags.
    EXPECT_EQ(contacts(kNovoId),
              (std::vector<std::string>{"(32) 98888-1111|Zé D'Ávila|ze@exemplo.com.br|SSSSS|S|NNNNNNN|V",
                                        "(32) 3333-2222|Zé D'Ávila|<null>|NNNNN|N|NNNNNNN|V"}));
    // Contact keys start at 1 on the empty contact table and go up by one per contact.
    EXPECT_EQ(rows(*central, "select id_contato_pessoa from cad_contato_pessoa order by 1"),
              (std::vector<std::string>{"1", "2"}));

    // One address for billing, delivery and collection.
    EXPECT_EQ(rows(*central,
                   "select id_end_pessoa, id_pessoa, id_cidade, no_cep, nm_logradouro, ds_numero,"
                   " ds_complemento, nm_bairro, st_fatura || st_entrega || st_cobranca || st_corresp ||"
                   " st_comercial, st_residencial || st_conjuge, sg_origem_cad, id_log_inc, dh_log_inc"
                   " from cad_end_pessoa where id_pessoa = 1001"),
              std::vector<std::string>{
                  "10001|1001|1|36000000|Rua d'Ajuda|123|Loja 2|Centro|SSSSS|NN|V|700|10/03/2026 00:00:00"});

    // Nothing is committed here.
    EXPECT_EQ(centralCommitted("select count(*) from cad_pessoa where id_pessoa = 1001"),
              std::vector<std::string>{"0"});
}

// tp_pessoa is J only for 14 characters; 11 and 13 give F. A second phone of blanks is treated as
// none, an empty e-mail stays empty rather than null, and only a non-empty e-mail sets
// st_email_nfe.
TEST_F(NewCustomerTest, PersonKindAndContactsFollowTheKitRow) {
    struct Case {
        const char* name;
        const char* cnpjCpf;
        db::Value fone2, email;
        const char* tipo;
        std::vector<std::string> contatos;
    } cases[] = {
        {"CNPJ of 14 characters, second phone",
         "12345678000190",
         "(32) 3333-2222",
         "a@b.com",
         "J",
         {"(32) 98888-1111|a@b.com|S", "(32) 3333-2222|<null>|N"}},
        {"CPF of 11 characters, no second phone",
         "12345678901",
         nullptr,
         "a@b.com",
         "F",
         {"(32) 98888-1111|a@b.com|S"}},
        {"13 characters, blank second phone, no e-mail",
         "1234567890123",
         "   ",
         nullptr,
         "F",
         {"(32) 98888-1111|<null>|N"}},
        {"empty e-mail address", "12345678901", nullptr, "", "F", {"(32) 98888-1111||N"}},
    };
    // One instance serves all four documents, so the check must work when repeated on the same
    // object.
    NewCustomers novos(links());
    int doc = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kitDoc(doc);
        // The row key equals the document key, so each case has its own row and its own document.
        kitNewCustomer(doc, doc, {{"NO_CNPJ_CPF", c.cnpjCpf}, {"NO_FONE2", c.fone2}, {"NM_E_MAIL", c.email}});
        ASSERT_TRUE(novos.FcVerificaClienteNovo(doc, base::empresa));
        EXPECT_EQ(customer(ctx.idNovoCodigoCliente, "no_cnpj_cpf, tp_pessoa"),
                  std::string(c.cnpjCpf) + "|" + c.tipo);
        EXPECT_EQ(rows(*central,
                       "select no_fone, nm_e_mail, st_email_nfe from cad_contato_pessoa where id_pessoa = " +
                           std::to_string(ctx.idNovoCodigoCliente) + " order by id_contato_pessoa"),
                  c.contatos);
        // Four cases, four documents, four customers: the count that follows expects four distinct
        // codes among customers of origin V.
        ++doc;
    }
    // Two documents, two customers, each with its own code.
    EXPECT_EQ(rows(*central, "select count(distinct cd_pessoa) from cad_pessoa where sg_origem_cad = 'V'"),
              std::vector<std::string>{"4"});
}

TEST_F(NewCustomerTest, CompanyRuleAndPriceTable) {
    // Company 100 is made to belong to company 101. A document of company 100 then puts the
    // customer under 101 and turns the order's company into base::empresaPedido.
    exec(*central, "update cad_pessoa set id_empresa = 101 where id_pessoa = 100");
    struct Case {
        const char* name;
        int empresaDoc;      // the kit document's company
        bool semTabela;      // no price table for new customers configured
        int empresaPedido;   // what the header import set before the check
        int empresaDepois;   // what the check leaves
        const char* colunas; // id_empresa, id_tabela_preco, id_tp_pagto of the customer
    } cases[] = {
        {"a company that belongs to another", base::empresa, false, base::empresa, base::empresaPedido,
         "101|3|-6"},
        {"a company that belongs to none", base::outraEmpresa, false, base::outraEmpresa, base::outraEmpresa,
         "102|3|-6"},
        {"no company at all, no price table", 0, true, 0, 0, "<null>|<null>|-6"},
    };
    int doc = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parameter change is not undone; only the last case uses it, so the earlier cases
        // still get table 3.
        if (c.semTabela) exec(*central, "update tab_parametro set id_tabela_preco_cliente_novo = null");
        kitDoc(doc, c.empresaDoc);
        kitNewCustomer(doc, doc);
        // Reset before each case, since the check may overwrite it.
        ctx.idEmpresaPedido = c.empresaPedido;
        // A fresh instance per case, so no state from the previous document carries over.
        NewCustomers novos(links());
        ASSERT_TRUE(novos.FcVerificaClienteNovo(doc, c.empresaDoc));
        EXPECT_EQ(ctx.idEmpresaPedido, c.empresaDepois);
        EXPECT_EQ(customer(ctx.idNovoCodigoCliente, "id_empresa, id_tabela_preco, id_tp_pagto"), c.colunas);
        ++doc;
    }
}

// A house number longer than the 10-character column is cut to "1234 fundo". An e-mail longer than
// 50 characters is dropped from the contacts. Both full values are appended to the customer note
// after the document's own note, each on a line opened by "\r".
TEST_F(NewCustomerTest, ValuesWiderThanTheCentralColumnsAreKeptInTheNote) {
    const std::string numero = "1234 fundos, casa amarela depois da ponte do córrego d'Anta";
    const std::string email = "atendimento.comercial.filial.estacao@mercadinho-exemplo.com.br";
    // Guards the premise: the address must not fit the 50-character e-mail column.
    ASSERT_GT(email.size(), 50u);
    kitDoc(7);
    kitNewCustomer(1, 7, {{"DS_NUMERO", numero}, {"NM_E_MAIL", email}});
    NewCustomers novos(links());
    ASSERT_TRUE(novos.FcVerificaClienteNovo(7, base::empresa));
    EXPECT_EQ(rows(*central, "select ds_numero from cad_end_pessoa where id_pessoa = 1001"),
              std::vector<std::string>{"1234 fundo"});
    // A cut e-mail address would reach somebody else: the contact has none.
    EXPECT_EQ(rows(*central, "select nm_e_mail, st_email_nfe from cad_contato_pessoa where id_pessoa = 1001"
                             " order by id_contato_pessoa"),
              (std::vector<std::string>{"<null>|N", "<null>|N"}));
    EXPECT_EQ(customer(kNovoId, "tx_obs_pessoa"),
              "Entregar após as 14h, portão d'água\rNúmero informado pelo vendedor: " + numero +
                  "\rE-mail informado pelo vendedor: " + email);
}

// Document 7 has no new-customer row; document 8 has one, used only after the table is dropped.
TEST_F(NewCustomerTest, NoNewCustomerRowOrNoTableRegistersNobody) {
    kitDoc(7);
    kitDoc(8);
    kitNewCustomer(1, 8);
    {
        NewCustomers novos(links());
        // The check must clear a flag left true, or the next document would be treated as a new
        // customer.
        ctx.FClienteNovo = true; // left over from the previous document
        ctx.idEmpresaPedido = base::empresa;
        EXPECT_FALSE(novos.FcVerificaClienteNovo(7, base::empresa));
        EXPECT_FALSE(ctx.FClienteNovo);
        EXPECT_EQ(ctx.idEmpresaPedido, base::empresa);
        // A lower-case name finds the table, so the lookup does not depend on the case of the
        // name.
        EXPECT_TRUE(novos.FcvericaCamposCriados("cad_cliente_novo"));
        EXPECT_FALSE(novos.FcvericaCamposCriados("CAD_CLIENTE_VELHO"));
    }
    // A kit of an older version: no table, documents keep their own customers.
    transfer->commit();
    transferDb.executeImmediate("drop table CAD_CLIENTE_NOVO");
    transfer->start();
    // A new instance after the drop, so nothing read before it is reused.
    NewCustomers novos(links());
    EXPECT_FALSE(novos.FcVerificaClienteNovo(8, base::empresa));
    EXPECT_FALSE(ctx.FClienteNovo);
    EXPECT_EQ(rows(*central, "select count(*) from cad_pessoa where sg_origem_cad = 'V'"),
              std::vector<std::string>{"0"});
    // Only the base customer's address remains; nothing was registered.
    EXPECT_EQ(rows(*central, "select count(*) from cad_end_pessoa"), std::vector<std::string>{"1"});
}

TEST_F(NewCustomerTest, TwoFollowUpTasksLinkedToTheDocument) {
    NewCustomers novos(links());
    // Needs no kit rows: document key 4000 and customer 1001 go straight into both tasks.
    novos.FcInsereTarefa(4000, kNovoId);
    // Opening shared by both task texts; the financial task's text ends with a period, the
    // commercial one's does not.
    const std::string primeira =
        "Este cliente foi incluído pelo vendedor para fazer a venda indicada acima.\r";
    EXPECT_EQ(rows(*central,
                   "select id_tarefa, id_usuario_criacao, id_pessoa, ds_tarefa, tx_detalhe, st_comercial,"
                   " st_operacional, st_administrativo, st_financeiro, st_compras, id_nf_comercio"
                   " from tab_tarefa order by id_tarefa"),
              (std::vector<std::string>{
                  "1|700|1001|CLIENTE NOVO - Completar Cadastro Comercial|" + primeira +
                      "Favor completar o cadastro do cliente com as informações necessárias para o depto "
                      "comercial|S|N|N|N|N|4000",
                  "2|700|1001|CLIENTE NOVO - Completar Cadastro Financeiro|" + primeira +
                      "Favor completar o cadastro do cliente com as informações necessárias para o depto "
                      "financeiro.|N|N|N|S|N|4000"}));
    // Both tasks carry a creation moment and an alert date of the current day.
    EXPECT_EQ(
        rows(*central,
             "select count(*) from tab_tarefa where dh_criacao is not null and dt_aviso = current_date"),
        std::vector<std::string>{"2"});
}

} // namespace
