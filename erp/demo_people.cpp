// The demo's places and people: regions, cities, companies, sellers and customers with their addresses.
#include "erp/demo_writer.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace erp::demo_fill {

namespace {

// CPF and CNPJ numbers with valid check digits, from a base number.
std::string withCheckDigits(std::string base, const std::vector<int>& w1, const std::vector<int>& w2) {
    // Runs two passes. Each pass sums digit times weight over the first w->size() characters of
    // base. With r = sum % 11, it appends 0 if r < 2, otherwise 11 - r. The second weight list is
    // one longer, so the second pass also covers the digit the first pass appended. base must hold
    // at least as many digit characters as the first list has weights.
    for (const auto* w : {&w1, &w2}) {
        int sum = 0;
        // For a CPF, the passes read 9 and then 10 digits. For a CNPJ, they read 12 and then 13.
        for (std::size_t i = 0; i < w->size(); ++i)
            sum += (base[i] - '0') * (*w)[i];
        int r = sum % 11;
        base += static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
    }
    return base;
}
// Keeps the last nine decimal digits of n and pads them to nine characters. The two check digits
// then make eleven.
std::string cpf(long long n) {
    return withCheckDigits(padded(n % 1000000000LL, 9), {10, 9, 8, 7, 6, 5, 4, 3, 2},
                           {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
}
// Eight digits of n plus 0001 give the twelve characters the first CNPJ pass weighs. Two check
// digits make fourteen.
std::string cnpj(long long n) {
    return withCheckDigits(padded(n % 100000000LL, 8) + "0001", {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                           {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

// id is the ID_CIDADE key, ibge goes to CD_MUNICIPIO, and cep is the postal code stored as text.
// writeAddresses looks a city up by id - 1, so ids must stay equal to position + 1.
struct City {
    int id;
    const char* name;
    const char* uf;
    int ibge;
    const char* cep;
};

// The clean region's customers live in the first six cities, the problem region's in the next six;
// the last two are used by no address (the kit copy leaves them out).
constexpr std::array<City, 14> kCities{{
    {1, "São João del-Rei", "MG", 3162500, "36300000"},
    {2, "Conceição da Aparecida", "MG", 3117009, "37148000"},
    {3, "Três Corações", "MG", 3169406, "37410000"},
    {4, "Tiradentes", "MG", 3168804, "36325000"},
    {5, "Barbacena", "MG", 3105608, "36200000"},
    {6, "São Tomé das Letras", "MG", 3165206, "37418000"},
    {7, "Santa Bárbara d'Oeste", "SP", 3545803, "13450000"},
    {8, "Piracicaba", "SP", 3538709, "13400000"},
    {9, "Americana", "SP", 3501608, "13465000"},
    {10, "Olhos-d'Água", "MG", 3145455, "39398000"},
    {11, "Lavras", "MG", 3138203, "37200000"},
    {12, "Varginha", "MG", 3170701, "37010000"},
    {13, "Itaúna", "MG", 3133808, "35680000"},
    {14, "Espírito Santo do Pinhal", "SP", 3515186, "13990000"},
}};

// Indexed by k % 20 in customerName.
constexpr std::array<const char*, 20> kKinds{{
    "Padaria",      "Mercearia",     "Açougue",        "Bar",          "Lanchonete",
    "Supermercado", "Empório",       "Quitanda",       "Armazém",      "Mercadinho",
    "Confeitaria",  "Sorveteria",    "Cantina",        "Restaurante",  "Pizzaria",
    "Hortifrúti",   "Distribuidora", "Casa de Carnes", "Panificadora", "Doceria",
}};

// Indexed by (k + k / 20) % 20 in customerName. The owner shifts by one every 20 customers, so the
// first 400 customers all get different kind and owner pairs.
constexpr std::array<const char*, 20> kOwners{{
    "D'Ávila",        "São João",      "Conceição",
    "do Zé",          "da Glória",     "Irmãos Araújo",
    "D'Oeste",        "Santa Luzia",   "Nossa Senhora Aparecida",
    "do Sebastião",   "Três Corações", "Pão d'Água",
    "Estrela D'Alva", "Bom Jesus",     "São Benedito",
    "da Praça",       "Caiçara",       "Sabiá",
    "Ipê Amarelo",    "Beija-Flor",
}};

// Indexed by (person id + address number) % 8, so a person's second address gets the next street.
constexpr std::array<const char*, 8> kStreets{{
    "Rua Padre José Maria Xavier",
    "Avenida Tiradentes",
    "Rua D'Ávila Lins",
    "Travessa São Benedito",
    "Rua Conceição do Mato Dentro",
    "Avenida Leite de Castro",
    "Rua Santo Antônio",
    "Praça Doutor Antônio Viegas",
}};

// Indexed the same way as kStreets, modulo six.
constexpr std::array<const char*, 6> kDistricts{{
    "Centro",
    "São Geraldo",
    "Bom Pastor",
    "Matozinhos",
    "Senhor dos Montes",
    "Fábricas",
}};

// Indexed by (person id + contact number) % 8.
constexpr std::array<const char*, 8> kContacts{{
    "Maria José da Silva",
    "José D'Alessandro",
    "Sebastião Araújo",
    "Conceição Lima",
    "Luíza Gonçalves",
    "João Batista Peçanha",
    "Antônia D'Almeida",
    "Raimundo Nonato",
}};

// Problem customers take consecutive ids from here, in the order the cases are listed.
constexpr int kFirstProblemCustomer = 500;

// For k = 21, the kind is index 1 and the owner is (21 + 1) % 20 = 2, giving "Mercearia
// Conceição". For k = 421, the pair repeats, so the suffix makes it "Mercearia Conceição 2".
std::string customerName(int k) {
    std::string name = std::string(kKinds[k % 20]) + " " + kOwners[(k + k / 20) % 20];
    // Names repeat every 400 customers, so k / 400 + 1 tells the repeats apart. k = 400 to 799 get
    // " 2", k = 800 to 1199 get " 3", and so on.
    if (k >= 400) name += " " + std::to_string(k / 400 + 1);
    return name;
}

} // namespace

// Writes the country, the two state statuses, seven states, all cities and the two sales regions,
// in one transaction.
void DemoWriter::places() {
    db::Transaction tx(conn_);
    Inserter(tx, "TAB_PAIS", {"ID_PAIS", "NM_PAIS", "CD_PAIS"})
        .row({{"ID_PAIS", 1}, {"NM_PAIS", "Brasil"}, {"CD_PAIS", 1058}});
    // Status 1 marks the company's home state and status 2 every other state. The state rows below
    // pick one of these two.
    Inserter st(tx, "FIX_ST_ESTADO", {"ID_ST_ESTADO", "DS_ST_ESTADO"});
    st.row({{"ID_ST_ESTADO", 1}, {"DS_ST_ESTADO", "Estado de origem da empresa"}});
    st.row({{"ID_ST_ESTADO", 2}, {"DS_ST_ESTADO", "Outros estados"}});

    Inserter states(tx, "TAB_ESTADO",
                    {"SG_ESTADO", "NM_ESTADO", "NO_IE_SUBST", "ID_ST_ESTADO", "PO_ALIQ_ICMS", "ID_PAIS",
                     "CD_ESTADO", "PO_ALIQ_ICMS_CT"});
    // The rate is kept as a string because it goes straight to dec().
    struct State {
        const char *uf, *name, *rate;
        int code;
    };
    for (const State& s : {State{"MG", "Minas Gerais", "18.00", 31}, State{"SP", "São Paulo", "18.00", 35},
                           State{"RJ", "Rio de Janeiro", "20.00", 33},
                           State{"ES", "Espírito Santo", "17.00", 32}, State{"GO", "Goiás", "17.00", 52},
                           State{"BA", "Bahia", "20.50", 29}, State{"PR", "Paraná", "19.50", 41}}) {
        // Only MG counts as home. It gets status 1 and 18.00 in PO_ALIQ_ICMS_CT. Every other state
        // gets status 2 and 12.00, while PO_ALIQ_ICMS takes each state's own rate.
        const bool home = std::string(s.uf) == "MG";
        states.row({{"SG_ESTADO", s.uf},
                    {"NM_ESTADO", s.name},
                    {"ID_ST_ESTADO", home ? 1 : 2},
                    {"PO_ALIQ_ICMS", dec(s.rate)},
                    {"ID_PAIS", 1},
                    {"CD_ESTADO", s.code},
                    {"PO_ALIQ_ICMS_CT", dec(home ? "18.00" : "12.00")}});
    }

    Inserter cities(tx, "TAB_CIDADE", {"ID_CIDADE", "NM_CIDADE", "SG_ESTADO", "CD_MUNICIPIO"});
    for (const City& c : kCities)
        cities.row(
            {{"ID_CIDADE", c.id}, {"NM_CIDADE", c.name}, {"SG_ESTADO", c.uf}, {"CD_MUNICIPIO", c.ibge}});

    // The clean route is visited every 7 days and the problem route every 15.
    Inserter regions(tx, "TAB_REGIAO_VENDA", {"ID_REGIAO_VENDA", "NM_REGIAO_VENDA", "QT_FREQUENCIA_VISITA"});
    regions.row({{"ID_REGIAO_VENDA", demo::kCleanRegion},
                 {"NM_REGIAO_VENDA", "Rota Norte - São João"},
                 {"QT_FREQUENCIA_VISITA", 7}});
    regions.row({{"ID_REGIAO_VENDA", demo::kProblemRegion},
                 {"NM_REGIAO_VENDA", "Rota Sul - Pau d'Alho"},
                 {"QT_FREQUENCIA_VISITA", 15}});
    tx.commit();
}

// The three Inserters are members so that writePerson, writeAddresses and writeContacts can reach
// them. They are all built on this tx, so those methods only work while people() is running. They
// are released before tx.commit(), so none outlives the transaction it was built on.
void DemoWriter::people() {
    db::Transaction tx(conn_);
    persons_ = std::make_unique<Inserter>(
        tx, "CAD_PESSOA",
        std::vector<std::string>{"ID_PESSOA",           "NM_PESSOA",         "NM_PESQUISA",
                                 "NO_CNPJ_CPF",         "NO_IE_RG",          "CT_CLIENTE",
                                 "NM_WEB_SITE",         "CT_TRIBUTACAO_IPI", "CT_TRIBUTACAO_ICMS",
                                 "CT_CATEGORIA",        "ID_REGIAO_VENDA",   "CD_PESSOA",
                                 "DS_PLACA_VEICULO",    "DS_UF_PLACA",       "ID_NAT_OPERACAO",
                                 "ID_TP_FRETE",         "ID_VENDEDOR",       "ID_PLANO_PAGTO",
                                 "ID_TP_COBRANCA",      "ID_MOTIVO_FINANC",  "TP_PESSOA",
                                 "TX_OBS_PESSOA",       "TX_RESTRICAO",      "ID_ST_CREDITO",
                                 "PO_ALIQUOTA_IR",      "PO_ALIQUOTA_CSLL",  "ID_TABELA_PRECO",
                                 "ID_TP_PAGTO",         "ID_CONTA",          "CT_CONTRIBUINTE_ICMS",
                                 "PO_ALIQUOTA_SIMPLES", "ID_REGIAO_VENDA2",  "ID_EMPRESA",
                                 "CD_OP_PRECO_PRODUTO", "ST_ATIVO_INATIVO",  "CT_EMPRESA",
                                 "CT_REPRESENT",        "CT_FORNECEDOR",     "CT_FABRICA",
                                 "CT_TRANSPORT",        "CT_FUNCIONARIO",    "ID_REGIME_TRIBUTARIO",
                                 "PO_COMISSAO",         "DT_CADASTRO",       "SG_ORIGEM_CAD",
                                 "ID_LOG_INC",          "DH_LOG_INC"});
    addressRows_ = std::make_unique<Inserter>(
        tx, "CAD_END_PESSOA",
        std::vector<std::string>{"ID_END_PESSOA", "ID_PESSOA", "ID_CIDADE", "NO_CEP", "NM_LOGRADOURO",
                                 "DS_NUMERO", "DS_COMPLEMENTO", "NM_BAIRRO", "ST_FATURA", "ST_ENTREGA",
                                 "ST_COBRANCA", "ST_CORRESP", "ST_COMERCIAL", "ST_RESIDENCIAL", "ST_CONJUGE",
                                 "SG_ORIGEM_CAD"});
    contactRows_ = std::make_unique<Inserter>(
        tx, "CAD_CONTATO_PESSOA",
        std::vector<std::string>{"ID_CONTATO_PESSOA", "ID_PESSOA", "NO_FONE", "NM_CONTATO",
                                 "ST_FONE_PRINCIPAL", "ST_CONTATO_COBRANCA", "ST_CONTATO_COMERCIAL",
                                 "ST_FAX_PRINCIPAL", "NM_E_MAIL", "ST_EMAIL_PRINCIPAL", "ST_EMAIL_COMISSAO",
                                 "ST_EMAIL_NFE", "SG_ORIGEM_CAD"});

    // Companies and sellers go first because the customers written next name kCompany,
    // kCompanyOrders, kSeller1 and kSeller2 in their rows.
    companiesAndSellers();
    cleanRegion();
    problemRegion();

    persons_.reset();
    addressRows_.reset();
    contactRows_.reset();
    tx.commit();
}

// One Person is reused for the three companies, and only differing fields are reassigned. The
// orders company therefore keeps the first company's CNPJ, account and two contacts. The third
// company switches to city 3, kAccountModel13 and one contact. The nullptr assignments clear the
// foreign keys a company does not use.
void DemoWriter::companiesAndSellers() {
    Person c;
    c.role = "empresa";
    c.region = nullptr;
    c.nature = nullptr;
    c.company = nullptr;
    c.payment = nullptr;
    c.table = nullptr;
    c.plan = nullptr;
    c.seller = nullptr;
    c.account = demo::kAccountComplete;
    c.contacts = 2;

    c.id = demo::kCompany;
    c.name = demo::kCompanyName;
    c.search = "Águia D'Oeste";
    c.document = demo::kCompanyCnpj;
    // Only the main company gets a tax regime, here 3. The twin and the other company pass
    // nullptr.
    writePerson(c, /*regime*/ 3);

    // Same CNPJ, no tax regime: the company that issues orders.
    c.id = demo::kCompanyOrders;
    c.name = "Distribuidora Águia D'Oeste Ltda - Pedidos";
    c.search = "Águia D'Oeste Pedidos";
    writePerson(c, nullptr);

    c.id = demo::kOtherCompany;
    c.name = "Comercial São Jorge Ltda";
    c.search = "São Jorge";
    c.document = cnpj(98765432);
    c.city = 3;
    c.account = demo::kAccountModel13;
    c.contacts = 1;
    writePerson(c, nullptr);

    // With the vendedor role, writePerson sets CT_REPRESENT and CT_FUNCIONARIO. With juridica
    // false, it writes TP_PESSOA F, an MG- style RG instead of a state registration, and N for
    // ICMS contributor.
    Person s;
    s.role = "vendedor";
    s.juridica = false;
    s.region = nullptr;
    s.nature = nullptr;
    s.payment = nullptr;
    s.table = nullptr;
    s.plan = nullptr;
    s.seller = nullptr;
    s.id = demo::kSeller1;
    s.name = "João D'Ávila Ramos";
    s.search = "João D'Ávila";
    // cpf(123456789): the first pass sums to 210, remainder 1, giving digit 0. The second pass
    // sums to 255, remainder 2, giving digit 9. The result is "12345678909".
    s.document = cpf(123456789);
    // The plate also makes DS_UF_PLACA MG, and the commission is stored through dec(). Seller 2
    // below reuses s, changing only id, names, document and city.
    writePerson(s, nullptr, "HMG4521", "3.00");
    s.id = demo::kSeller2;
    s.name = "Ana Conceição Brandão";
    s.search = "Ana Conceição";
    s.document = cpf(987654321);
    s.city = 4;
    writePerson(s, nullptr, "RTA2B34", "2.50");
}

// Writes (kCustomersPerUnit + kInactivePerUnit) * scale_ customers. Every attribute comes from k
// by modular rules, so the same scale always gives the same rows. Each one is also recorded in
// cleanCustomers_.
void DemoWriter::cleanRegion() {
    const int perUnit = DemoShape::kCustomersPerUnit + DemoShape::kInactivePerUnit;
    const int total = perUnit * scale_;
    // Example, k = 12: a natural person with a CPF and the kNatNf nature, so the invoicing
    // company. Payment type kSaleTypes[5] = -9 gives the debit card plan. It gets the standard
    // table, seller 1, credit 1, city 1, two addresses, two contacts and the note.
    for (int k = 0; k < total; ++k) {
        Person p;
        p.id = demo::kFirstCleanCustomer + k;
        p.name = customerName(k);
        p.search = p.name;
        // Every third customer, k % 3 == 0, is a natural person with a CPF. The rest are companies
        // with a CNPJ built from a different base.
        p.juridica = k % 3 != 0;
        p.document = p.juridica ? cnpj(40000000 + k * 37) : cpf(300000000LL + k * 7919LL);
        p.region = demo::kCleanRegion;
        // Every 13th customer, starting with k = 0, is also assigned the problem region as its
        // second region.
        if (k % 13 == 0) p.region2 = demo::kProblemRegion;
        // Within each block of perUnit customers, the first kCustomersPerUnit are active and the
        // rest inactive. So every unit of scale adds both kinds.
        p.active = k % perUnit < DemoShape::kCustomersPerUnit;
        // Over each ten customers, five get kNatNf and one each gets kNatNfFora, kNatPedidoNfe and
        // kNatBonificacao. Two get kNatPedido.
        switch (k % 10) {
        case 5:
            p.nature = demo::kNatNfFora;
            break;
        case 6:
        case 7:
            p.nature = demo::kNatPedido;
            break;
        case 8:
            p.nature = demo::kNatPedidoNfe;
            break;
        case 9:
            p.nature = demo::kNatBonificacao;
            break;
        default:
            p.nature = demo::kNatNf;
            break;
        }
        // The nature is read back as an integer so it can be compared with the demo constants.
        const int nature = static_cast<int>(p.nature.asInt());
        // Invoices are issued by the company with a tax regime, orders by its twin.
        p.company =
            (nature == demo::kNatNf || nature == demo::kNatNfFora) ? demo::kCompany : demo::kCompanyOrders;
        // The payment type cycles through seven codes by k % 7. Bonificacao customers get 0
        // instead. For k = 9, the nature is kNatBonificacao, so the cycled -6 becomes 0 and the
        // plan falls back to 1.
        static constexpr int kSaleTypes[] = {-2, -5, -6, -7, -8, -9, -11};
        int payment = kSaleTypes[k % 7];
        if (nature == demo::kNatBonificacao) payment = 0;
        if (nature == demo::kNatPedidoNfe) payment = k % 2 ? -2 : -7;
        p.payment = payment;
        // Only payment types -2 and -7 get an account. Every other customer keeps whatever account
        // the Person starts with.
        if (payment == -2 || payment == -7) p.account = demo::kAccountComplete;
        // -2 maps to plan 2, -8 to the credit card plan and -9 to the debit card plan. Every other
        // code, including 0, maps to plan 1.
        p.plan = payment == -2   ? 2
                 : payment == -8 ? demo::kPlanCreditCard
                 : payment == -9 ? demo::kPlanDebitCard
                                 : 1;
        p.table = k % 2 ? demo::kTableAtacado : demo::kTablePadrao;
        p.seller = k % 2 ? demo::kSeller2 : demo::kSeller1;
        // k % 5 == 3 gives credit status 3, which writePerson turns into the blocked-credit
        // TX_RESTRICAO text. Everyone else has status 1.
        p.credit = k % 5 == 3 ? 3 : 1;
        // Cities 1 to 6, in turn, keep clean customers in the first six entries of kCities.
        p.city = 1 + k % 6;
        p.addresses = k % 3 == 0 ? Addresses::WithDelivery : Addresses::Normal;
        p.contacts = k % 4 == 0 ? 2 : 1;
        if (k % 6 == 0)
            p.note = "Cliente desde 2015.\r\n#Visitar às terças-feiras, antes das 10h#\r\nReceber no caixa.";
        writePerson(p, nullptr);
        // Records key, company, payment type and name of each clean customer. generators() relies
        // on the count of these entries matching the ids written above.
        cleanCustomers_.push_back({p.id, static_cast<int>(p.company.asInt()), payment, p.name});
    }
}

// One customer per problem the pre-flight checks report for a region, plus a few correct ones.
void DemoWriter::problemRegion() {
    // The fields are Values so that a case can pass nullptr for a missing company, account or
    // table.
    struct Case {
        const char* name;
        Addresses addresses;
        Value nature, company, payment, account, table;
    };
    // name, addresses, nature, company, payment type, account, price table
    const Case cases[] = {
        {"Mercearia Sem Tabela Ltda", Addresses::Normal, demo::kNatNf, demo::kCompany, -5, nullptr, nullptr},
        {"Bar do Zé D'Ávila", Addresses::Normal, demo::kNatNf, demo::kCompany, -5, nullptr,
         demo::kTableInativa},
        {"Padaria Pão d'Ouro", Addresses::TwoBilling, demo::kNatNf, demo::kCompany, -5, nullptr,
         demo::kTablePadrao},
        {"Açougue Boi Gordo", Addresses::None, demo::kNatNf, demo::kCompany, -5, nullptr, demo::kTablePadrao},
        {"Quitanda Dona Conceição", Addresses::BillingN, demo::kNatNf, demo::kCompany, -5, nullptr,
         demo::kTablePadrao},
        {"Lanchonete Sabor D'Itália", Addresses::TwoCollection, demo::kNatNf, demo::kCompany, -5, nullptr,
         demo::kTablePadrao},
        {"Empório São Tomé", Addresses::CollectionN, demo::kNatNf, demo::kCompany, -5, nullptr,
         demo::kTablePadrao},
        {"Armazém Três Marias", Addresses::Normal, demo::kNatNf, nullptr, -5, nullptr, demo::kTablePadrao},
        {"Doceria Doce Sabor", Addresses::Normal, demo::kNatBonificacao, demo::kCompanyOrders, -2,
         demo::kAccountComplete, demo::kTablePadrao},
        {"Sorveteria Pinguim", Addresses::Normal, demo::kNatPedidoNfe, demo::kCompanyOrders, -5, nullptr,
         demo::kTablePadrao},
        {"Cantina da Nonna", Addresses::Normal, demo::kNatNf, demo::kCompany, 0, nullptr, demo::kTablePadrao},
        {"Boteco do Tião", Addresses::Normal, demo::kNatNf, demo::kCompany, -3, nullptr, demo::kTablePadrao},
        {"Mercadinho Santa Rita", Addresses::Normal, demo::kNatNf, demo::kCompany, -4, nullptr,
         demo::kTablePadrao},
        {"Restaurante Fogão de Lenha", Addresses::Normal, demo::kNatNf, demo::kCompany, -2,
         demo::kAccountIncomplete, demo::kTablePadrao},
        {"Pastelaria do Japonês", Addresses::Normal, demo::kNatNf, demo::kCompanyOrders, -5, nullptr,
         demo::kTablePadrao},
        {"Cafeteria Grão de Ouro", Addresses::Normal, demo::kNatPedido, demo::kCompany, -5, nullptr,
         demo::kTablePadrao},
        {"Hortifrúti Verde Vale", Addresses::Normal, demo::kNatPedido, demo::kOtherCompany, -5, nullptr,
         demo::kTablePadrao},
        {"Peixaria Mar Azul", Addresses::Normal, demo::kNatNf, demo::kCompany, -2, nullptr,
         demo::kTablePadrao},
        {"Drogaria Saúde & Vida", Addresses::Normal, demo::kNatConsumidor, demo::kCompany, -5, nullptr,
         demo::kTablePadrao},
        {"Minimercado São Judas Tadeu", Addresses::Normal, demo::kNatNf, demo::kCompany, -5, nullptr,
         demo::kTableVazia},
        {"Adega Vinho & Cia", Addresses::Normal, demo::kNatNf, demo::kCompany, -5, nullptr,
         demo::kTablePrecoZero},
        // correct customers of the same region
        {"Supermercado Bom Preço", Addresses::Normal, demo::kNatNf, demo::kCompany, -5, nullptr,
         demo::kTablePadrao},
        {"Panificadora Santa Bárbara", Addresses::WithDelivery, demo::kNatPedido, demo::kCompanyOrders, -6,
         nullptr, demo::kTablePadrao},
        {"Conveniência Olhos d'Água", Addresses::Normal, demo::kNatBonificacao, demo::kCompanyOrders, 0,
         nullptr, demo::kTablePadrao},
    };
    // The 24 cases take ids 500 to 523, in array order.
    int id = kFirstProblemCustomer;
    for (const Case& c : cases) {
        Person p;
        p.id = id++;
        p.name = c.name;
        p.search = c.name;
        // For id 500, the CNPJ base is 60005500.
        p.document = cnpj(60000000 + p.id * 11);
        p.region = demo::kProblemRegion;
        p.nature = c.nature;
        p.company = c.company;
        p.payment = c.payment;
        p.account = c.account;
        p.table = c.table;
        // Every problem customer belongs to seller 2.
        p.seller = demo::kSeller2;
        // Cities 7 to 12. For id 500, 500 % 6 = 2 gives city 9.
        p.city = 7 + p.id % 6;
        p.addresses = c.addresses;
        writePerson(p, nullptr);
    }
}

// Writes one CAD_PESSOA row and then that person's addresses and contacts. Freight, collection
// type, financing reason and credit status are filled only when the role is cliente, and null
// otherwise. Both regime and plate may be null.
void DemoWriter::writePerson(const Person& p, const Value& regime, const char* plate,
                             const char* commission) {
    const bool customer = p.role == "cliente";
    // Names are cut to 50 characters and search names to 40. The state registration is id * 97 +
    // 10000 padded to 13 for companies, or MG- plus id * 31 padded to 8 for people. The
    // registration date is 400 - id % 300 days before today_; for id 500, that is 200 days back,
    // and DH_LOG_INC uses the same day.
    persons_->row({{"ID_PESSOA", p.id},
                   {"NM_PESSOA", cutChars(p.name, 50)},
                   {"NM_PESQUISA", cutChars(p.search, 40)},
                   {"NO_CNPJ_CPF", p.document},
                   {"NO_IE_RG",
                    p.juridica ? Value(padded(p.id * 97 + 10000, 13)) : Value("MG-" + padded(p.id * 31, 8))},
                   {"CT_CLIENTE", flag(customer)},
                   {"NM_WEB_SITE", p.role == "empresa" ? Value("www.aguiadoeste.exemplo.com.br") : Value()},
                   {"CT_TRIBUTACAO_IPI", "N"},
                   {"CT_TRIBUTACAO_ICMS", "S"},
                   {"CT_CATEGORIA", customer ? "C" : "O"},
                   {"ID_REGIAO_VENDA", p.region},
                   {"CD_PESSOA", padded(p.id, 6)},
                   {"DS_PLACA_VEICULO", plate ? Value(plate) : Value()},
                   {"DS_UF_PLACA", plate ? Value("MG") : Value()},
                   {"ID_NAT_OPERACAO", p.nature},
                   {"ID_TP_FRETE", customer ? Value(0) : Value()},
                   {"ID_VENDEDOR", p.seller},
                   {"ID_PLANO_PAGTO", p.plan},
                   {"ID_TP_COBRANCA", customer ? Value(1) : Value()},
                   {"ID_MOTIVO_FINANC", customer ? Value(1) : Value()},
                   {"TP_PESSOA", p.juridica ? "J" : "F"},
                   {"TX_OBS_PESSOA", p.note},
                   {"TX_RESTRICAO", p.credit == 3 ? Value("Crédito bloqueado: títulos em atraso.") : Value()},
                   {"ID_ST_CREDITO", customer ? Value(p.credit) : Value()},
                   {"PO_ALIQUOTA_IR", dec("0")},
                   {"PO_ALIQUOTA_CSLL", dec("0")},
                   {"ID_TABELA_PRECO", p.table},
                   {"ID_TP_PAGTO", p.payment},
                   {"ID_CONTA", p.account},
                   {"CT_CONTRIBUINTE_ICMS", flag(p.juridica)},
                   {"PO_ALIQUOTA_SIMPLES", dec("0")},
                   {"ID_REGIAO_VENDA2", p.region2},
                   {"ID_EMPRESA", p.company},
                   {"CD_OP_PRECO_PRODUTO", "N"},
                   {"ST_ATIVO_INATIVO", flag(p.active)},
                   {"CT_EMPRESA", flag(p.role == "empresa")},
                   {"CT_REPRESENT", flag(p.role == "vendedor")},
                   {"CT_FORNECEDOR", "N"},
                   {"CT_FABRICA", "N"},
                   {"CT_TRANSPORT", "N"},
                   {"CT_FUNCIONARIO", flag(p.role == "vendedor")},
                   {"ID_REGIME_TRIBUTARIO", regime},
                   {"PO_COMISSAO", commission ? Value(dec(commission)) : Value()},
                   {"DT_CADASTRO", daysFrom(today_, -400 + p.id % 300)},
                   {"SG_ORIGEM_CAD", "C"},
                   {"ID_LOG_INC", demo::kAdminUser},
                   {"DH_LOG_INC", Timestamp{daysFrom(today_, -400 + p.id % 300), Time{9, 30, 0, 0}}}});
    // Addresses and contacts are written right after their person, through the same transaction's
    // Inserters.
    writeAddresses(p);
    writeContacts(p);
}

// p.city must lie between 1 and 14, because it indexes kCities at p.city - 1. Address keys come
// from addressKey_, which keeps counting across all persons.
void DemoWriter::writeAddresses(const Person& p) {
    const City& city = kCities[static_cast<std::size_t>(p.city - 1)];
    // Address n = 0 is the correspondence address and has no complement. Address 1 gets "Galpão
    // 1". For id 500 and n = 0, the street is index 4 and the district index 2. The number is 10 +
    // 18500 % 990 = 690.
    auto address = [&](int n, bool billing, bool delivery, bool collection) {
        addressRows_->row({{"ID_END_PESSOA", ++addressKey_},
                           {"ID_PESSOA", p.id},
                           {"ID_CIDADE", city.id},
                           {"NO_CEP", city.cep},
                           {"NM_LOGRADOURO", kStreets[(p.id + n) % kStreets.size()]},
                           {"DS_NUMERO", std::to_string(10 + (p.id * 37 + n * 11) % 990)},
                           {"DS_COMPLEMENTO", n ? Value("Galpão " + std::to_string(n)) : Value()},
                           {"NM_BAIRRO", kDistricts[(p.id + n) % kDistricts.size()]},
                           {"ST_FATURA", flag(billing)},
                           {"ST_ENTREGA", flag(delivery)},
                           {"ST_COBRANCA", flag(collection)},
                           {"ST_CORRESP", flag(n == 0)},
                           {"ST_COMERCIAL", "S"},
                           {"ST_RESIDENCIAL", "N"},
                           {"ST_CONJUGE", "N"},
                           {"SG_ORIGEM_CAD", "C"}});
    };
    // Each case sets the billing, delivery and collection flags. Normal is one address with all
    // three. WithDelivery moves delivery to a second address. TwoBilling and TwoCollection add a
    // second billing or collection address. BillingN and CollectionN leave one flag off on the
    // single address.
    switch (p.addresses) {
    case Addresses::Normal:
        address(0, true, true, true);
        break;
    case Addresses::WithDelivery:
        address(0, true, false, true);
        address(1, false, true, false);
        break;
    case Addresses::TwoBilling:
        address(0, true, true, true);
        address(1, true, false, false);
        break;
    // No address row is written, and addressKey_ does not advance.
    case Addresses::None:
        break;
    case Addresses::BillingN:
        address(0, false, true, true);
        break;
    case Addresses::TwoCollection:
        address(0, true, true, true);
        address(1, false, false, true);
        break;
    case Addresses::CollectionN:
        address(0, true, true, false);
        break;
    }
}

// Writes p.contacts rows, so zero or a negative count writes none. Contact 0 carries the main
// phone, commercial, main e-mail and NFe flags. The collection flag goes to the other contacts, or
// to contact 0 when it is the only one. The second contact's e-mail carries the -financeiro
// suffix, and the contact name comes from kContacts[(id + n) % 8].
void DemoWriter::writeContacts(const Person& p) {
    for (int n = 0; n < p.contacts; ++n) {
        const bool main = n == 0;
        const std::string email =
            "contato" + std::to_string(p.id) + (main ? "" : "-financeiro") + "@exemplo.com.br";
        contactRows_->row(
            {{"ID_CONTATO_PESSOA", ++contactKey_},
             {"ID_PESSOA", p.id},
             {"NO_FONE", "(32) 3" + padded((p.id * 7 + n) % 1000, 3) + "-" + padded(p.id % 10000, 4)},
             {"NM_CONTATO", kContacts[(p.id + n) % kContacts.size()]},
             {"ST_FONE_PRINCIPAL", flag(main)},
             {"ST_CONTATO_COBRANCA", flag(!main || p.contacts == 1)},
             {"ST_CONTATO_COMERCIAL", flag(main)},
             {"ST_FAX_PRINCIPAL", "N"},
             {"NM_E_MAIL", email},
             {"ST_EMAIL_PRINCIPAL", flag(main)},
             {"ST_EMAIL_COMISSAO", "N"},
             {"ST_EMAIL_NFE", flag(main)},
             {"SG_ORIGEM_CAD", "C"}});
    }
}

} // namespace erp::demo_fill
