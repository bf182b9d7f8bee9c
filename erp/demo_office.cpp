// The demo's entry point and its office: users and rights, messages to the sellers, parameters, generators.
#include "erp/demo_data.h"

#include "erp/demo_logo.h"
#include "erp/demo_writer.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace erp {

namespace demo_fill {

namespace {

// How many of the ERP's update scripts the demo's log shows as run.
constexpr int kUpdateScripts = 42;

} // namespace

// Runs the steps in a fixed order, and each step opens and commits its own transaction before the
// next one starts. The order matters where a step reuses what an earlier one wrote or counted. For
// example, people() writes addresses that point at the city ids places() inserted. generators()
// comes last because it restarts sequences from members that earlier steps leave behind, such as
// cleanCustomers_, which people() fills.
void DemoWriter::run() {
    usersAndPermissions();
    places();
    taxes();
    documentSetup();
    paymentSetup();
    products();
    people();
    financial();
    mail();
    numberBlocks();
    parameters();
    generators();
}

// Writes three groups, four users, two forms with their components, and the billing group's
// grants. All of it goes into one transaction that commits only at the end.
void DemoWriter::usersAndPermissions() {
    db::Transaction tx(conn_);
    // Groups come first because every user row below names one of these group ids in
    // ID_GR_USUARIO.
    Inserter groups(tx, "SIS_GR_USUARIO", {"ID_GR_USUARIO", "NM_GR_USUARIO"});
    groups.row({{"ID_GR_USUARIO", demo::kAdminGroup}, {"NM_GR_USUARIO", "Administrador"}});
    groups.row({{"ID_GR_USUARIO", demo::kSellerGroup}, {"NM_GR_USUARIO", "Vendedores"}});
    groups.row({{"ID_GR_USUARIO", demo::kBillingGroup}, {"NM_GR_USUARIO", "Faturamento"}});

    // Each row passes only the columns it needs from this list. The admin and billing rows give no
    // ID_PESSOA, while the two sellers are linked to the person rows kSeller1 and kSeller2 that
    // people() writes later.
    Inserter users(tx, "SIS_USUARIO",
                   {"ID_USUARIO", "NM_USUARIO", "ID_PESSOA", "ID_GR_USUARIO", "NM_ACESSO", "DS_SENHA",
                    "ST_RH", "ST_COMPRA", "ST_COMERCIAL", "ST_OPERACIONAL", "ST_FINANCEIRO",
                    "ST_RESTRICAO_NF", "ST_RESTRICAO_CLI"});
    // The administrator has every area flag set to S and neither restriction flag, so nothing
    // narrows what this login sees.
    users.row({{"ID_USUARIO", demo::kAdminUser},
               {"NM_USUARIO", "Administrador do Sistema"},
               {"ID_GR_USUARIO", demo::kAdminGroup},
               {"NM_ACESSO", demo::kAdminLogin},
               {"DS_SENHA", demo::kAdminPassword},
               {"ST_RH", "S"},
               {"ST_COMPRA", "S"},
               {"ST_COMERCIAL", "S"},
               {"ST_OPERACIONAL", "S"},
               {"ST_FINANCEIRO", "S"},
               {"ST_RESTRICAO_NF", "N"},
               {"ST_RESTRICAO_CLI", "N"}});
    // Sellers see only their own documents and customers.
    users.row({{"ID_USUARIO", demo::kSeller1User},
               {"NM_USUARIO", "João D'Ávila Ramos"},
               {"ID_PESSOA", demo::kSeller1},
               {"ID_GR_USUARIO", demo::kSellerGroup},
               {"NM_ACESSO", demo::kSeller1Login},
               {"DS_SENHA", demo::kSellerPassword},
               {"ST_RH", "N"},
               {"ST_COMPRA", "N"},
               {"ST_COMERCIAL", "S"},
               {"ST_OPERACIONAL", "N"},
               {"ST_FINANCEIRO", "N"},
               {"ST_RESTRICAO_NF", "S"},
               {"ST_RESTRICAO_CLI", "S"}});
    users.row({{"ID_USUARIO", demo::kSeller2User},
               {"NM_USUARIO", "Ana Conceição Brandão"},
               {"ID_PESSOA", demo::kSeller2},
               {"ID_GR_USUARIO", demo::kSellerGroup},
               {"NM_ACESSO", demo::kSeller2Login},
               {"DS_SENHA", demo::kSellerPassword},
               {"ST_RH", "N"},
               {"ST_COMPRA", "N"},
               {"ST_COMERCIAL", "S"},
               {"ST_OPERACIONAL", "N"},
               {"ST_FINANCEIRO", "N"},
               {"ST_RESTRICAO_NF", "S"},
               {"ST_RESTRICAO_CLI", "S"}});
    // The billing user has a literal key and literal login and password, unlike the others, which
    // come from demo constants. It has commercial, operational and financial rights without the
    // seller restrictions, and no person link.
    users.row({{"ID_USUARIO", 4},
               {"NM_USUARIO", "Maria da Glória Faria"},
               {"ID_GR_USUARIO", demo::kBillingGroup},
               {"NM_ACESSO", "gloria"},
               {"DS_SENHA", "faturamento"},
               {"ST_RH", "N"},
               {"ST_COMPRA", "N"},
               {"ST_COMERCIAL", "S"},
               {"ST_OPERACIONAL", "S"},
               {"ST_FINANCEIRO", "S"},
               {"ST_RESTRICAO_NF", "N"},
               {"ST_RESTRICAO_CLI", "N"}});

    // The billing group may open the trip register and print from it; group 1 needs no grants.
    Inserter forms(tx, "SIS_FORMULARIO", {"ID_FORM", "NM_FORM", "DS_CAPTION"});
    // These two form keys are the ones the component loop below iterates over.
    forms.row({{"ID_FORM", 1}, {"NM_FORM", "frmRelViagem"}, {"DS_CAPTION", "Relatórios de Viagem"}});
    forms.row({{"ID_FORM", 2},
               {"NM_FORM", "frmInclusaoFaixaNf"},
               {"DS_CAPTION", "Faixas de Numeração de Documentos"}});
    // Component keys form one sequence across both forms, and grant keys form another. The two
    // sequences advance independently.
    Inserter components(tx, "SIS_COMPONENTE",
                        {"ID_COMPONENTE", "ID_FORM", "NM_COMPONENTE", "NM_CLASSE", "DS_CAPTION", "ST_ATIVO"});
    Inserter grants(tx, "SIS_EVENTO_AUTORIZADO", {"ID_EVENTO_AUTORIZADO", "ID_GR_USUARIO", "ID_COMPONENTE"});
    // The counters are shared by both loops and by the print button after them. Form 1 yields
    // components 1 to 4, with grants for 2 (Alterar) and 4 (Consulta). Form 2 yields components 5
    // to 8, with a grant for 8. The button is component 9. So grants 1 to 4 point at components 2,
    // 4, 8 and 9.
    int component = 0, grant = 0;
    for (int form : {1, 2}) {
        for (const auto& [name, caption] :
             std::initializer_list<std::pair<const char*, const char*>>{{"cpfIncluir", "Incluir"},
                                                                        {"cpfAlterar", "Alterar"},
                                                                        {"cpfExcluir", "Excluir"},
                                                                        {"cpfConsulta", "Consulta"}}) {
            // Pre-increment makes the first component key 1, and each grant written afterwards can
            // refer to the current value of component.
            components.row({{"ID_COMPONENTE", ++component},
                            {"ID_FORM", form},
                            {"NM_COMPONENTE", name},
                            {"NM_CLASSE", name},
                            {"DS_CAPTION", caption},
                            {"ST_ATIVO", "S"}});
            // The name is copied into a std::string so that == compares text. On two const char*
            // values, == would compare pointers.
            const std::string n = name;
            // The billing group gets Consulta on both forms but Alterar only on form 1. Incluir
            // and Excluir are never granted.
            if (n == "cpfConsulta" || (form == 1 && n == "cpfAlterar"))
                grants.row({{"ID_EVENTO_AUTORIZADO", ++grant},
                            {"ID_GR_USUARIO", demo::kBillingGroup},
                            {"ID_COMPONENTE", component}});
        }
    }
    // The print button is added only to form 1, after the loop, so it takes the next key, 9.
    components.row({{"ID_COMPONENTE", ++component},
                    {"ID_FORM", 1},
                    {"NM_COMPONENTE", "bttImprimir"},
                    {"NM_CLASSE", "TBitBtn"},
                    {"DS_CAPTION", "Imprimir"},
                    {"ST_ATIVO", "S"}});
    // The grant uses component right after the increment above, so it points at the print button.
    grants.row({{"ID_EVENTO_AUTORIZADO", ++grant},
                {"ID_GR_USUARIO", demo::kBillingGroup},
                {"ID_COMPONENTE", component}});
    tx.commit();
}

// Gives each seller a run of messages from the admin, then one message that already has receipt
// data. It ends with one message from seller 1 to the admin. One key counter runs through all of
// them.
void DemoWriter::mail() {
    db::Transaction tx(conn_);
    Inserter messages(tx, "SIS_COMUNICACAO",
                      {"ID_COMUNICACAO", "DT_COMUNICACAO", "HO_COMUNICACAO", "ID_REMETENTE",
                       "ID_DESTINATARIO", "DS_ASSUNTO", "DS_COMUNICACAO", "DT_RECEB", "HO_RECEB",
                       "DH_TRANSMISSAO"});
    // Five subject and body pairs, chosen by i % 5. Bodies use \r\n as the line break.
    static const char* const subjects[][2] = {
        {"Reunião de vendas em São João",
         "Bom dia!\r\nA reunião mensal será na sexta-feira às 8h, na sala do "
         "Sr. D'Ávila.\r\nTraga o relatório da rota."},
        {"Nova tabela: pão d'água e roscas",
         "A tabela de preços foi atualizada.\r\nConfira os novos preços antes "
         "de visitar os clientes."},
        {"Cliente Açougue D'Oeste pediu visita",
         "O cliente ligou pedindo uma visita ainda esta semana.\r\nFalar "
         "com a Sra. Conceição."},
        {"Atenção às cobranças em atraso",
         "Há títulos vencidos na sua rota.\r\nVerifique antes de vender a prazo."},
        {"Campanha de inverno", "Cachaça e licor com 10% de desconto até o fim do mês.\r\nAproveite!"},
    };
    // Keys continue across both sellers and the closing message. With 3 messages per seller, for
    // example, seller 1 gets keys 1 to 4, seller 2 gets 5 to 8, and the last message is 9.
    int key = 0;
    for (int seller : {demo::kSeller1User, demo::kSeller2User}) {
        // The count grows with scale_, which fillDemo guarantees is at least 1, so each seller
        // gets at least kMessagesPerSellerUnit rows.
        for (int i = 0; i < DemoShape::kMessagesPerSellerUnit * scale_; ++i) {
            const auto& s = subjects[i % 5];
            // Dates cycle back over the last ten days, and minutes cycle through the hour. For i =
            // 13, the subject is pair 3, the date is three days before today_, and the time is
            // 9:13.
            const Date sent = daysFrom(today_, -(i % 10));
            // These rows leave DT_RECEB, HO_RECEB and DH_TRANSMISSAO unset, which is what sets
            // them apart from the read message below.
            messages.row({{"ID_COMUNICACAO", ++key},
                          {"DT_COMUNICACAO", sent},
                          {"HO_COMUNICACAO", Time{9, i % 60, 0, 0}},
                          {"ID_REMETENTE", demo::kAdminUser},
                          {"ID_DESTINATARIO", seller},
                          {"DS_ASSUNTO", s[0]},
                          {"DS_COMUNICACAO", s[1]}});
        }
        // One message the seller has already read: it is never sent to the kit again.
        const Date sent = daysFrom(today_, -20);
        // Sent 20 days ago and transmitted at 18:00 that same day. Its receipt date is the
        // following day at 7:45, so the receipt fields are filled in.
        messages.row({{"ID_COMUNICACAO", ++key},
                      {"DT_COMUNICACAO", sent},
                      {"HO_COMUNICACAO", Time{14, 5, 9, 0}},
                      {"ID_REMETENTE", demo::kAdminUser},
                      {"ID_DESTINATARIO", seller},
                      {"DS_ASSUNTO", "Bem-vindo à nova rota"},
                      {"DS_COMUNICACAO", "Boas vendas!"},
                      {"DT_RECEB", daysFrom(sent, 1)},
                      {"HO_RECEB", Time{7, 45, 0, 0}},
                      {"DH_TRANSMISSAO", Timestamp{sent, Time{18, 0, 0, 0}}}});
    }
    // The only message in the other direction. Sender and recipient are swapped, and it has no
    // receipt fields.
    messages.row({{"ID_COMUNICACAO", ++key},
                  {"DT_COMUNICACAO", daysFrom(today_, -2)},
                  {"HO_COMUNICACAO", Time{17, 40, 0, 0}},
                  {"ID_REMETENTE", demo::kSeller1User},
                  {"ID_DESTINATARIO", demo::kAdminUser},
                  {"DS_ASSUNTO", "Pedido de material de divulgação"},
                  {"DS_COMUNICACAO", "Preciso de cartazes da campanha para a Padaria D'Ávila."}});
    tx.commit();
}

// Writes the single TAB_PARAMETRO row and the update log, in one transaction.
void DemoWriter::parameters() {
    db::Transaction tx(conn_);
    Inserter parameter(tx, "TAB_PARAMETRO",
                       {"ID_PARAMETRO",
                        "NM_EMPRESA",
                        "NO_CNPJCPF",
                        "NM_CONTATO",
                        "NO_FONE",
                        "DS_E_MAIL",
                        "LOGO_EMPRESA",
                        "FM_MASCARA_QUANTIDADE",
                        "FM_MASCARA_VALOR",
                        "ST_CONFIRMA_SAIR",
                        "TX_BLOQUEIO",
                        "ID_EMPRESA",
                        "NM_ESPECIFICACAO_TECNICA",
                        "ID_USUARIO_CENTRAL",
                        "NM_PASTA_FTP_VENDEDOR",
                        "ID_NAT_OPERACAO_NF_VENDEDOR",
                        "ID_NAT_OPERACAO_PEDIDO_VENDEDOR",
                        "ID_NAT_OPERACAO_FORA",
                        "ID_NAT_OPERACAO_PEDIDO_NFE",
                        "ID_NAT_OPERACAO_BONIFICACAO",
                        "ID_TABELA_PRECO",
                        "ID_EMPRESA_CLIENTE_NOVO",
                        "ID_TABELA_PRECO_CLIENTE_NOVO",
                        "ST_TAG_VTOTTRIB",
                        "DT_VENCTO_BOLETO",
                        "HR_INICIAL_TRABALHO",
                        "HR_FINAL_TRABALHO",
                        "PO_MULTA",
                        "PO_JUROS",
                        "QT_DIAS_ATRASO_BLOQ_CRED",
                        "ID_PRODUTO_PRINCIPAL",
                        "VL_PRODUTO_PROMO1",
                        "VL_PRODUTO_PROMO2",
                        "ID_PLANO_PAGTO_CAR_CREDITO",
                        "ID_PLANO_PAGTO_CAR_DEBITO",
                        "ID_CONTA_CAR_CREDITO",
                        "ID_CONTA_CAR_DEBITO"});
    // Percentages and prices go through dec() from decimal strings. The logo bytes come from
    // demoLogoJpeg(). The bank slip due date is 14 days after today_. Both card plans book to
    // kAccountComplete, and new customers are assigned to kCompanyOrders with the new-customer
    // price table.
    parameter.row({{"ID_PARAMETRO", 1},
                   {"NM_EMPRESA", demo::kCompanyName},
                   {"NO_CNPJCPF", demo::kCompanyCnpj},
                   {"NM_CONTATO", "Sebastião D'Ávila"},
                   {"NO_FONE", "(32) 3371-4400"},
                   {"DS_E_MAIL", "contato@aguiadoeste.exemplo.com.br"},
                   {"LOGO_EMPRESA", demoLogoJpeg()},
                   {"FM_MASCARA_QUANTIDADE", "#,##0.000"},
                   {"FM_MASCARA_VALOR", "#,##0.00"},
                   {"ST_CONFIRMA_SAIR", "S"},
                   {"TX_BLOQUEIO", "Cliente com crédito bloqueado. Procure o departamento financeiro."},
                   {"ID_EMPRESA", demo::kCompany},
                   {"NM_ESPECIFICACAO_TECNICA", "Informações do Produto"},
                   {"ID_USUARIO_CENTRAL", demo::kAdminUser},
                   {"NM_PASTA_FTP_VENDEDOR", "Vendedores"},
                   {"ID_NAT_OPERACAO_NF_VENDEDOR", demo::kNatNf},
                   {"ID_NAT_OPERACAO_PEDIDO_VENDEDOR", demo::kNatPedido},
                   {"ID_NAT_OPERACAO_FORA", demo::kNatNfFora},
                   {"ID_NAT_OPERACAO_PEDIDO_NFE", demo::kNatPedidoNfe},
                   {"ID_NAT_OPERACAO_BONIFICACAO", demo::kNatBonificacao},
                   {"ID_TABELA_PRECO", demo::kTablePadrao},
                   {"ID_EMPRESA_CLIENTE_NOVO", demo::kCompanyOrders},
                   {"ID_TABELA_PRECO_CLIENTE_NOVO", demo::kTableClienteNovo},
                   {"ST_TAG_VTOTTRIB", "S"},
                   {"DT_VENCTO_BOLETO", daysFrom(today_, 14)},
                   {"HR_INICIAL_TRABALHO", Time{7, 30, 0, 0}},
                   {"HR_FINAL_TRABALHO", Time{18, 0, 0, 0}},
                   {"PO_MULTA", dec("2.0000")},
                   {"PO_JUROS", dec("0.0330")},
                   {"QT_DIAS_ATRASO_BLOQ_CRED", 5},
                   {"ID_PRODUTO_PRINCIPAL", 2},
                   {"VL_PRODUTO_PROMO1", dec("22.90")},
                   {"VL_PRODUTO_PROMO2", dec("21.50")},
                   {"ID_PLANO_PAGTO_CAR_CREDITO", demo::kPlanCreditCard},
                   {"ID_PLANO_PAGTO_CAR_DEBITO", demo::kPlanDebitCard},
                   {"ID_CONTA_CAR_CREDITO", demo::kAccountComplete},
                   {"ID_CONTA_CAR_DEBITO", demo::kAccountComplete}});

    // The ERP's update scripts already run on this database.
    Inserter log(tx, "MOV_LOG_ATUALIZACAO", {"NO_LOG_ATUALIZACAO", "DH_ATUALIZACAO", "DS_ATUALIZACAO"});
    // Script n is dated -500 + 10n days from today_, at 22:00. Script 1 falls 490 days back and
    // script 42 falls 80 days back, so the entries are ten days apart and in increasing order.
    for (int n = 1; n <= kUpdateScripts; ++n)
        log.row({{"NO_LOG_ATUALIZACAO", n},
                 {"DH_ATUALIZACAO", Timestamp{daysFrom(today_, -500 + n * 10), Time{22, 0, 0, 0}}},
                 {"DS_ATUALIZACAO", "Script de atualização nº " + std::to_string(n)}});
    tx.commit();
}

// Runs the sequence changes directly on conn_, outside any db::Transaction, so they are not tied
// to the commits of the earlier steps.
void DemoWriter::generators() {
    // New keys continue after the demo's own rows.
    conn_.executeImmediate("ALTER SEQUENCE GEN_MOV_FINANCEIRO_ID RESTART WITH " +
                           std::to_string(financialKey_));
    // Clean customers have ids kFirstCleanCustomer + k for k from 0 to size - 1, so this is the id
    // of the last one. With 10 clean customers, it is kFirstCleanCustomer + 9.
    int lastPerson = demo::kFirstCleanCustomer + static_cast<int>(cleanCustomers_.size()) - 1;
    conn_.executeImmediate("ALTER SEQUENCE GEN_CAD_PESSOA_CD_PESSOA RESTART WITH " +
                           std::to_string(lastPerson));
}

} // namespace demo_fill

// scale multiplies the per-unit counts of customers and messages.
void fillDemo(db::Connection& conn, int scale) {
    // The check comes before a DemoWriter is built, so a scale of zero or below throws without
    // writing anything.
    if (scale < 1) throw std::invalid_argument("demo scale must be 1 or more");
    demo_fill::DemoWriter(conn, scale).run();
}

} // namespace erp
