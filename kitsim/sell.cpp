#include "kitsim/sell.h"

#include "db/inserter.h"
#include "kitsim/rng.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kitsim {

namespace {

using db::Date;
using db::Decimal;
using db::Time;
using db::Timestamp;
using db::Value;

// ------------------------------------------------------------------------------------------ small helpers

Value cents(long long c) {
    return Value(Decimal{c, 2});
}
Value thousandths(long long t) {
    return Value(Decimal{t, 3});
}
Date plusDays(const Date& d, long n) {
    return Date::fromDays(d.toDays() + n);
}
template <typename T> Value opt(const std::optional<T>& v) {
    return v ? Value(*v) : Value();
}
std::optional<int> optInt(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return static_cast<int>(v.asInt());
}
long long roundDiv(long long num, long long den) {
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}
std::string padded(long long n, int width) {
    std::string s = std::to_string(n < 0 ? -n : n);
    return s.size() < static_cast<std::size_t>(width) ? std::string(width - s.size(), '0') + s : s;
}
// The first n characters (not bytes) of a UTF-8 text: the central's columns count characters.
std::string cutChars(const std::string& s, std::size_t n) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) return s.substr(0, i);
            ++chars;
        }
    return s;
}
std::string withCheckDigits(std::string base, const std::vector<int>& w1, const std::vector<int>& w2) {
    for (const auto* w : {&w1, &w2}) {
        int sum = 0;
        for (std::size_t i = 0; i < w->size(); ++i)
            sum += (base[i] - '0') * (*w)[i];
        const int r = sum % 11;
        base += static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
    }
    return base;
}
std::string cpf(long long n) {
    return withCheckDigits(padded(n % 1000000000LL, 9), {10, 9, 8, 7, 6, 5, 4, 3, 2},
                           {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
}
std::string cnpj(long long n) {
    return withCheckDigits(padded(n % 100000000LL, 8) + "0001", {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                           {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

// Only the digits of a text, fitted to a width: padded with zeros on the left, or its last digits.
std::string digitsFitted(const std::string& s, std::size_t width) {
    std::string d;
    for (unsigned char c : s)
        if (std::isdigit(c)) d += static_cast<char>(c);
    if (d.size() >= width) return d.substr(d.size() - width);
    return std::string(width - d.size(), '0') + d;
}

// One prepared insert of a table; columns a row does not name are null.
using db::Inserter;

using Row = std::vector<std::pair<std::string, Value>>;
std::vector<std::string> namesOf(const Row& r) {
    std::vector<std::string> n;
    for (const auto& [name, v] : r)
        n.push_back(name);
    return n;
}

// ------------------------------------------------------------------------------------------ texts

constexpr const char* kNewKinds[] = {"Mercearia", "Padaria",    "Bar",        "Armazém", "Empório",
                                     "Quitanda",  "Lanchonete", "Mercadinho", "Cantina", "Doceria"};
constexpr const char* kNewOwners[] = {"D'Ávila",      "São Sebastião", "da Conceição",   "Pôr-do-Sol",
                                      "D'Angelo",     "Três Irmãos",   "Santa Efigênia", "do Açude",
                                      "Café com Pão", "Olho d'Água"};
constexpr const char* kNewContacts[] = {"Sebastiana Gonçalves", "José D'Amico",  "Maria das Graças",
                                        "Antônio Conceição",    "Luíza D'Ávila", "João Peçanha"};
constexpr const char* kNewStreets[] = {"Rua Sete de Setembro", "Avenida Getúlio Vargas",
                                       "Rua D'Ávila Lins",     "Travessa São Benedito",
                                       "Rua Padre Toledo",     "Estrada da Cachoeira"};
constexpr const char* kNewDistricts[] = {"Centro", "Vila Nova", "São Geraldo", "Alto da Boa Vista",
                                         "Jardim Primavera"};
constexpr const char* kVisitTexts[] = {
    "Visita realizada; cliente com estoque suficiente até a próxima semana.",
    "Cliente pediu retorno na sexta-feira para novo pedido.",
    "Loja fechada no horário da visita; deixado recado com o vizinho.",
    "Concorrente ofereceu preço menor no queijo; cliente vai avaliar.",
    "Visita de cortesia ao Sr. D'Ávila; elogiou a entrega da semana passada.",
};
constexpr const char* kComplaintTexts[] = {
    "Produto chegou com a embalagem amassada.",
    "Cliente reclamou da validade curta do lote entregue.",
    "Sugestão: oferecer embalagem menor para o balcão.",
};
constexpr const char* kMessageSubjects[] = {
    "Pedido de material de divulgação", "Cliente pediu segunda via do boleto",
    "Estoque baixo de pão de queijo", "Rota interditada perto de Tiradentes", "Troca de mercadoria avariada"};
constexpr const char* kMessageBodies[] = {
    "Preciso de cartazes da campanha para a Padaria D'Ávila.",
    "O cliente perdeu o boleto; favor enviar a segunda via por e-mail.",
    "Restam poucas caixas no veículo; considerar reposição na próxima remessa.",
    "A estrada está em obras; vou atrasar as visitas de amanhã.",
    "Um cliente devolveu duas caixas com avaria; trago na volta."};
constexpr const char* kPlaces[] = {"Posto Águia D'Oeste", "Restaurante Fogão Mineiro", "Hotel São João",
                                   "Pedágio BR-265", "Borracharia do Tião"};
constexpr const char* kNotes[] = {"Próxima visita: quinta-feira, antes das 10h.",
                                  "Cliente prefere entrega pela manhã.",
                                  "Receber com o Sr. D'Ávila no caixa."};

// ------------------------------------------------------------------------------------------ catalogue

struct Product {
    int id = 0;
    std::string name, unit, ncm, cstIpi, cstPis, cstCofins, lote;
    int origin = 0;
    std::optional<int> group;
    Decimal price, pesoLiq, pesoBruto, poPis, poCofins, aliqImpostos;
    bool lotControlled = false;
    Value loteCriacao, loteValidade;
};

struct IcmsRule {
    int idRegra = 0, tribut = 0;
    Decimal aliq;
    std::string csosn, cst; // cst: the two digits of the taxation
};

struct Address {
    int id = 0, city = 0;
    std::string uf;
};

struct Customer {
    int id = 0;
    std::string name;
    std::optional<int> nature, tpPagto, plano, conta, tabela, tpCobranca;
    std::optional<Address> billing, delivery;
};

struct Nature {
    int id = 0, model = 0;
    bool financial = true;
    std::string cfop, especie, marca;
    Value motivo, tpMovEstoque, modeloFiscal, msgFisco;
};

struct Plan {
    int id = 0, parcelas = 1, prazo = 0;
};

struct Account {
    int id = 0;
    std::string banco, agencia, dvAgencia, conta, dvConta, cedente, especie, identificacao, instrucao;
    Value edi1, edi2, dias1, dias2;
};

struct Reason {
    int id = 0, kind = 0;
    std::string historico;
};

struct City {
    int id = 0;
    std::string uf;
};

struct Numbering {
    int row = 0, empresa = 0, model = 0;
    std::string serie;
    std::optional<int> next, max, reserve, reserveMax;
    bool dirty = false;

    // The next number, moving on to the reserve block once the first is used up: the kit then numbers
    // from the reserve and keeps no reserve any more.
    std::optional<int> take() {
        if (!next || !max || *next > *max) return std::nullopt;
        const int n = (*next)++;
        if (*next > *max && reserve) {
            next = reserve;
            max = reserveMax;
            reserve.reset();
        }
        dirty = true;
        return n;
    }
    bool exhausted() const { return !next || !max || *next > *max; }
};

// The bank slip of one instalment: our number (the account's assignor code and the instalment), the
// 44-digit bar code and its 54-character typeable line.
struct Boleto {
    std::string nossoNumero, barras, linha;
};
Boleto boletoFor(const Account& a, int docKey, int parcel, const Date& due, long long value) {
    Boleto b;
    b.nossoNumero = digitsFitted(a.cedente.empty() ? std::to_string(a.id) : a.cedente, 7) +
                    digitsFitted(std::to_string(static_cast<long long>(docKey) * 10 + parcel), 10);
    b.barras = digitsFitted(a.banco, 3) + "91" + digitsFitted(std::to_string(due.toDays()), 4) +
               digitsFitted(std::to_string(value), 10) + b.nossoNumero +
               digitsFitted(std::to_string(docKey), 8);
    const std::string& c = b.barras;
    b.linha = c.substr(0, 5) + "." + c.substr(5, 5) + " " + c.substr(10, 5) + "." + c.substr(15, 6) + " " +
              c.substr(21, 5) + "." + c.substr(26, 6) + " 1 " + digitsFitted(std::to_string(value), 14);
    return b;
}

enum class Pay { Boleto, Cash, ChequeVista, ChequePre, Credit, Debit, Deposit };

int payCode(Pay p) {
    switch (p) {
    case Pay::Boleto:
        return kBoleto;
    case Pay::Cash:
        return kDinheiro;
    case Pay::ChequeVista:
        return kChequeVista;
    case Pay::ChequePre:
        return kChequePre;
    case Pay::Credit:
        return kCredito;
    case Pay::Debit:
        return kDebito;
    case Pay::Deposit:
        return kDeposito;
    }
    return kNaoInformado;
}

struct Param {
    int trip = 0, empresa = 0, vendedor = 0, usuario = 0, usuarioCentral = 0;
    int natNf = 0, natFora = 0, natPedido = 0, natPedidoNfe = 0, natBonificacao = 0;
    std::optional<int> tabela, tabelaClienteNovo;
    std::optional<int> empresaClienteNovo; // the company for new customers, without a tax regime
    std::optional<Date> venctoBoleto;
    Timestamp start;
    bool tagTributos = false;
};

// ------------------------------------------------------------------------------------------ the seller

class Seller {
public:
    Seller(db::Transaction& tx, const Kit& kit, const SellOptions& o) : tx_(tx), kit_(kit), o_(o) {
        loadParam();
        loadCatalogue();
        loadCounters();
    }

    const Param& param() const { return p_; }

    void day(int dayIndex, SellReport& report);

private:
    // ---- loading
    void loadParam();
    void loadCatalogue();
    void loadCounters();
    int next(const char* table, const char* key) {
        return static_cast<int>(
            db::scalar(tx_, std::string("select coalesce(max(") + key + "), 0) + 1 from " + table).asInt());
    }

    // ---- one day's events
    void document(Rng& rng, const Timestamp& at, SellReport& report);
    void expense(Rng& rng, const Timestamp& at, SellReport& report);
    void occurrence(Rng& rng, const Timestamp& at, SellReport& report);
    void writeMessage(Rng& rng, const Timestamp& at, SellReport& report);
    void readMessage(const Timestamp& at, SellReport& report);
    void collect(const Timestamp& at, SellReport& report);

    int modelOf(const std::optional<int>& nature) const;
    const Nature& natureOf(int id) const;
    const std::vector<Product>* pricesFor(const std::optional<int>& tabela) const;
    const Plan* plan(const std::optional<int>& id) const;
    const Plan* planWith(bool parcelled) const;
    const Account* accountFor(const std::optional<int>& id) const;
    Pay drawPayment();
    int newCustomer(Rng& rng, int docKey, const Timestamp& at, City& city);
    void saveNumbering(Numbering& n);

    db::Transaction& tx_;
    const Kit& kit_;
    const SellOptions& o_;
    Param p_;
    std::string placa, ufPlaca;
    Decimal comissao{0, 2};
    std::vector<Customer> customers_;
    std::map<int, Nature> natures_;
    std::map<int, std::vector<Product>> prices_;
    std::map<int, IcmsRule> rules_;
    std::vector<Plan> plans_;
    std::vector<Account> accounts_;
    std::set<int> payTypes_;
    std::vector<Reason> reasons_;
    std::vector<int> occurrenceReasons_;
    std::vector<City> cities_;
    std::map<int, Numbering> numbering_; // by model

    // trip-wide ordinals, so that the rotations go on across runs
    int docs_ = 0, financialDocs_ = 0, occurrences_ = 0, messages_ = 0, expenses_ = 0, boletos_ = 0;
    int keyDoc_ = 0, keyItem_ = 0, keyFin_ = 0, keyOcc_ = 0, keyOccReason_ = 0, keyLog_ = 0, keyNew_ = 0,
        keyMsg_ = 0;
    Date date_;
};

void Seller::loadParam() {
    db::Statement q(tx_, "select * from TAB_PARAMETRO where ID_PARAMETRO = 1");
    q.open();
    if (!q.fetch()) throw KitError("the kit's database has no parameter row");
    const auto i = [&](const char* c) { return static_cast<int>(q.asInt(c)); };
    p_.trip = i("ID_ATUALIZA_KIT");
    p_.empresa = i("ID_EMPRESA");
    p_.vendedor = i("ID_VENDEDOR_LOJA");
    p_.usuario = i("ID_USUARIO_WSSIM");
    p_.usuarioCentral = i("ID_USUARIO_CENTRAL");
    p_.natNf = i("ID_NAT_OPERACAO_NF_VENDEDOR");
    p_.natFora = i("ID_NAT_OPERACAO_FORA");
    p_.natPedido = i("ID_NAT_OPERACAO_PEDIDO_VENDEDOR");
    p_.natPedidoNfe = i("ID_NAT_OPERACAO_PEDIDO_NFE");
    p_.natBonificacao = i("ID_NAT_OPERACAO_BONIFICACAO");
    p_.tabela = optInt(q.field("ID_TABELA_PRECO"));
    p_.tabelaClienteNovo = optInt(q.field("ID_TABELA_PRECO_CLIENTE_NOVO"));
    p_.empresaClienteNovo = optInt(q.field("ID_EMPRESA_CLIENTE_NOVO"));
    if (p_.empresaClienteNovo && *p_.empresaClienteNovo <= 0) p_.empresaClienteNovo.reset();
    if (!q.isNull("DT_VENCTO_BOLETO")) p_.venctoBoleto = q.asDate("DT_VENCTO_BOLETO");
    p_.tagTributos = q.asText("ST_TAG_VTOTTRIB") == "S";
    if (p_.trip <= 0) throw KitError("the kit's database belongs to no trip");
    if (q.isNull("DH_ATUALIZACAO_INICIAL"))
        throw KitError("the kit has not started its trip: run receive first");
    if (!q.isNull("DH_ATUALIZACAO_FINAL"))
        throw KitError("the kit closed its trip: nothing more can be sold");
    p_.start = q.asTimestamp("DH_ATUALIZACAO_INICIAL");
    if (p_.usuarioCentral <= 0) p_.usuarioCentral = 1;

    db::Statement s(tx_,
                    "select DS_PLACA_VEICULO, DS_UF_PLACA, PO_COMISSAO from CAD_PESSOA where ID_PESSOA = :v");
    s.set("v", p_.vendedor);
    s.open();
    if (s.fetch()) {
        placa = s.asText("DS_PLACA_VEICULO");
        ufPlaca = s.asText("DS_UF_PLACA");
        if (!s.isNull("PO_COMISSAO")) comissao = s.asDecimal("PO_COMISSAO");
    }
}

void Seller::loadCatalogue() {
    {
        db::Statement q(tx_, "select * from TAB_NAT_OPERACAO order by ID_NAT_OPERACAO");
        q.open();
        while (q.fetch()) {
            Nature n;
            n.id = static_cast<int>(q.asInt("ID_NAT_OPERACAO"));
            n.model = static_cast<int>(q.asInt("ID_MODELO_DOC"));
            n.financial = q.asText("ST_FINANCEIRO") != "N";
            n.cfop = q.asText("CD_CFOP");
            n.especie = q.asText("DS_ESPECIE");
            n.marca = q.asText("DS_MARCA");
            n.motivo = q.field("ID_MOTIVO_FINANC");
            n.tpMovEstoque = q.field("ID_TP_MOV_ESTOQUE");
            n.modeloFiscal = q.field("ID_MODELO_DOC_FISCAL");
            n.msgFisco = q.field("TX_MSG_FISCO");
            natures_[n.id] = n;
        }
    }
    {
        std::map<int, Address> addresses;
        std::map<int, std::pair<std::optional<Address>, std::optional<Address>>> byPerson;
        db::Statement q(
            tx_, "select e.ID_END_PESSOA, e.ID_PESSOA, e.ID_CIDADE, c.SG_ESTADO, e.ST_FATURA, e.ST_ENTREGA"
                 " from CAD_END_PESSOA e left join TAB_CIDADE c on c.ID_CIDADE = e.ID_CIDADE"
                 " order by e.ID_END_PESSOA");
        q.open();
        while (q.fetch()) {
            Address a{static_cast<int>(q.asInt("ID_END_PESSOA")), static_cast<int>(q.asInt("ID_CIDADE")),
                      q.asText("SG_ESTADO")};
            auto& [billing, delivery] = byPerson[static_cast<int>(q.asInt("ID_PESSOA"))];
            if (!billing && q.asText("ST_FATURA") == "S") billing = a;
            if (!delivery && q.asText("ST_ENTREGA") == "S") delivery = a;
        }
        db::Statement c(tx_,
                        "select ID_PESSOA, NM_PESSOA, ID_NAT_OPERACAO, ID_TP_PAGTO, ID_PLANO_PAGTO, ID_CONTA,"
                        " ID_TABELA_PRECO, ID_TP_COBRANCA from CAD_PESSOA"
                        " where CT_CLIENTE = 'S' and coalesce(ST_ATIVO_INATIVO, 'S') = 'S'"
                        " order by ID_PESSOA");
        c.open();
        while (c.fetch()) {
            Customer k;
            k.id = static_cast<int>(c.asInt("ID_PESSOA"));
            k.name = c.asText("NM_PESSOA");
            k.nature = optInt(c.field("ID_NAT_OPERACAO"));
            k.tpPagto = optInt(c.field("ID_TP_PAGTO"));
            k.plano = optInt(c.field("ID_PLANO_PAGTO"));
            k.conta = optInt(c.field("ID_CONTA"));
            k.tabela = optInt(c.field("ID_TABELA_PRECO"));
            k.tpCobranca = optInt(c.field("ID_TP_COBRANCA"));
            const auto it = byPerson.find(k.id);
            if (it != byPerson.end()) {
                k.billing = it->second.first;
                k.delivery = it->second.second ? it->second.second : it->second.first;
            }
            customers_.push_back(k);
        }
    }
    {
        db::Statement q(tx_, "select t.ID_TABELA_PRECO, t.VL_PRECO, p.* from TAB_PRECO_TABELA t"
                             " inner join CAD_PRODUTO p on p.ID_PRODUTO = t.ID_PRODUTO"
                             " where coalesce(t.ST_ATIVO, 'S') = 'S' and t.VL_PRECO > 0"
                             " order by t.ID_TABELA_PRECO, p.ID_PRODUTO");
        q.open();
        while (q.fetch()) {
            Product p;
            p.id = static_cast<int>(q.asInt("ID_PRODUTO"));
            p.name = q.asText("NM_PRODUTO");
            p.unit = q.asText("DS_UNIDADE");
            p.ncm = q.asText("DS_CODIGO_IPI");
            p.cstIpi = q.asText("CD_CST_IPI_SAI");
            p.cstPis = q.asText("CD_CST_PIS_SAI");
            p.cstCofins = q.asText("CD_CST_COFINS_SAI");
            p.origin = static_cast<int>(q.asInt("ID_ORIGEM_MERC"));
            p.group = optInt(q.field("ID_GRUPO_ICMS"));
            p.price = q.field("VL_PRECO").asDecimal(4);
            p.pesoLiq = q.field("PESO_LIQUIDO").asDecimal(3);
            p.pesoBruto = q.field("PESO_BRUTO").asDecimal(3);
            p.poPis = q.field("PO_PIS_SAI").asDecimal(4);
            p.poCofins = q.field("PO_COFINS_SAI").asDecimal(4);
            p.aliqImpostos = q.field("PO_ALIQUOTA_IMPOSTOS").asDecimal(2);
            p.lotControlled = q.asText("ST_CONTROLAR_LOTE_VENDA") == "S";
            p.lote = q.asText("NO_LOTE_VENDA");
            p.loteCriacao = q.field("DT_CRIACAO_LOTE_VENDA");
            p.loteValidade = q.field("DT_VALIDADE_VENDA");
            prices_[static_cast<int>(q.asInt("ID_TABELA_PRECO"))].push_back(p);
        }
    }
    {
        db::Statement q(
            tx_, "select g.ID_GRUPO_ICMS, r.ID_REGRA_ICMS, r.ID_TRIBUT_ICMS, r.PO_ALIQ_ICMS, r.CD_CSOSN,"
                 " t.DS_TRIBUT_ICMS from TAB_REGRA_GRUPO g"
                 " inner join TAB_REGRA_ICMS r on r.ID_REGRA_ICMS = g.ID_REGRA_ICMS"
                 " left join FIX_TRIBUT_ICMS t on t.ID_TRIBUT_ICMS = r.ID_TRIBUT_ICMS"
                 " order by g.ID_GRUPO_ICMS, g.NO_PRIORIDADE, g.ID_REGRA_GRUPO");
        q.open();
        while (q.fetch()) {
            const int group = static_cast<int>(q.asInt("ID_GRUPO_ICMS"));
            if (rules_.count(group)) continue;
            IcmsRule r;
            r.idRegra = static_cast<int>(q.asInt("ID_REGRA_ICMS"));
            r.tribut = static_cast<int>(q.asInt("ID_TRIBUT_ICMS"));
            r.aliq = q.field("PO_ALIQ_ICMS").asDecimal(2);
            r.csosn = q.asText("CD_CSOSN");
            const std::string ds = q.asText("DS_TRIBUT_ICMS");
            r.cst = ds.size() >= 2 && std::isdigit(static_cast<unsigned char>(ds[0])) &&
                            std::isdigit(static_cast<unsigned char>(ds[1]))
                        ? ds.substr(0, 2)
                        : "00";
            rules_[group] = r;
        }
    }
    {
        db::Statement q(tx_, "select ID_PLANO_PAGTO, QT_PARCELAS, QT_PRAZO1 from TAB_PLANO_PAGTO order by 1");
        q.open();
        while (q.fetch())
            plans_.push_back(Plan{static_cast<int>(q.asInt("ID_PLANO_PAGTO")),
                                  std::max(1, static_cast<int>(q.asInt("QT_PARCELAS"))),
                                  static_cast<int>(q.asInt("QT_PRAZO1"))});
    }
    {
        db::Statement q(tx_, "select c.*, i.DS_EDI_INSTRUCOES_COBRANCA as INSTRUCAO from CAD_CONTA c"
                             " left join FIX_EDI_INSTRUCOES_COBRANCA i"
                             " on i.ID_EDI_INSTRUCOES_COBRANCA = c.ID_EDI_INSTRUCOES_COBRANCA_1"
                             " order by c.ID_CONTA");
        q.open();
        while (q.fetch()) {
            Account a;
            a.id = static_cast<int>(q.asInt("ID_CONTA"));
            a.banco = q.asText("CD_BANCO");
            a.agencia = q.asText("CD_AGENCIA");
            a.dvAgencia = q.asText("DV_AGENCIA");
            a.conta = q.asText("CD_CONTA");
            a.dvConta = q.asText("DV_CONTA");
            a.cedente = q.asText("CD_CEDENTE");
            a.especie = q.asText("CD_EDI_ESPECIE_TITULO");
            a.identificacao = q.asText("CD_EDI_IDENTIFICACAO");
            a.instrucao = q.asText("INSTRUCAO");
            a.edi1 = q.field("ID_EDI_INSTRUCOES_COBRANCA_1");
            a.edi2 = q.field("ID_EDI_INSTRUCOES_COBRANCA_2");
            a.dias1 = q.field("NO_EDI_DIAS_INSTRUCAO_1");
            a.dias2 = q.field("NO_EDI_DIAS_INSTRUCAO_2");
            accounts_.push_back(a);
        }
    }
    {
        db::Statement q(tx_,
                        "select ID_TP_PAGTO from FIX_TP_PAGTO where coalesce(ST_USO_VENDEDOR, 'S') = 'S'");
        q.open();
        while (q.fetch())
            payTypes_.insert(static_cast<int>(q.asInt("ID_TP_PAGTO")));
    }
    {
        db::Statement q(
            tx_, "select ID_MOTIVO_FINANC, DS_HISTORICO, ID_TP_MOV_FINANC from TAB_MOTIVO_FINANC order by 1");
        q.open();
        while (q.fetch())
            reasons_.push_back(Reason{static_cast<int>(q.asInt("ID_MOTIVO_FINANC")),
                                      static_cast<int>(q.asInt("ID_TP_MOV_FINANC")),
                                      q.asText("DS_HISTORICO")});
    }
    {
        db::Statement q(tx_, "select ID_OPCAO_TABELA from TAB_OPCAO_TABELA where ID_TABELA = 64 order by 1");
        q.open();
        while (q.fetch())
            occurrenceReasons_.push_back(static_cast<int>(q.asInt("ID_OPCAO_TABELA")));
    }
    {
        db::Statement q(tx_, "select ID_CIDADE, SG_ESTADO from TAB_CIDADE order by 1");
        q.open();
        while (q.fetch())
            cities_.push_back(City{static_cast<int>(q.asInt("ID_CIDADE")), q.asText("SG_ESTADO")});
    }
    {
        db::Statement q(tx_, "select * from TAB_NUM_DOCUMENTO order by ID_NUM_DOCUMENTO");
        q.open();
        while (q.fetch()) {
            Numbering n;
            n.row = static_cast<int>(q.asInt("ID_NUM_DOCUMENTO"));
            n.empresa = static_cast<int>(q.asInt("ID_EMPRESA"));
            n.model = static_cast<int>(q.asInt("ID_MODELO_DOC"));
            n.serie = q.asText("DS_SERIE_NF");
            n.next = optInt(q.field("NO_PROXIMO_NUM"));
            n.max = optInt(q.field("NO_PROXIMO_NUM_MAX"));
            n.reserve = optInt(q.field("NO_PROXIMO_RESERV"));
            n.reserveMax = optInt(q.field("NO_PROXIMO_RESERV_MAX"));
            if (!n.model) n.model = n.row == 1 ? 83 : 87;
            numbering_[n.model] = n;
        }
    }
    bool anyPrice = false;
    for (const auto& [table, list] : prices_)
        anyPrice = anyPrice || !list.empty();
    if (!anyPrice) throw KitError("the kit has no prices to sell from");
    if (numbering_.empty()) throw KitError("the kit has no document numbers (TAB_NUM_DOCUMENTO)");
}

void Seller::loadCounters() {
    const auto count = [&](const std::string& sql) {
        db::Statement q(tx_, sql);
        q.set("trip", p_.trip);
        q.open();
        q.fetch();
        return static_cast<int>(q.field(0).asInt());
    };
    docs_ = count("select count(*) from MOV_NF_COMERCIO where ID_ATUALIZA_KIT = :trip");
    financialDocs_ = count("select count(*) from MOV_NF_COMERCIO where ID_ATUALIZA_KIT = :trip"
                           " and ST_FINANCEIRO = 'S' and ID_ST_NF <> 4");
    boletos_ = count("select count(*) from MOV_NF_COMERCIO where ID_ATUALIZA_KIT = :trip and ID_TP_PAGTO = -2"
                     " and ID_ST_NF <> 4");
    occurrences_ = count("select count(*) from MOV_OCORRENCIA where ID_ATUALIZA_KIT = :trip");
    messages_ =
        count("select count(*) from SIS_COMUNICACAO where ID_ATUALIZA_KIT = :trip and ID_CENTRAL is null");
    expenses_ =
        count("select count(*) from MOV_FINANCEIRO where ID_ATUALIZA_KIT = :trip and ID_NF_COMERCIO is null"
              " and ID_FINANCEIRO_CENTRAL is null");
    // The central's open receivables name the central's documents; the kit's own documents take keys none
    // of them names, so that no receivable of the central is read as a movement of a sale of the kit.
    keyDoc_ = std::max(next("MOV_NF_COMERCIO", "ID_NF_COMERCIO"), next("MOV_FINANCEIRO", "ID_NF_COMERCIO"));
    keyItem_ = next("MOV_NF_COMERCIO_ITEM", "ID_NF_COMERCIO_ITEM");
    keyFin_ = next("MOV_FINANCEIRO", "ID_FINANCEIRO");
    keyOcc_ = next("MOV_OCORRENCIA", "ID_OCORRENCIA");
    keyOccReason_ = next("MOV_OCORRENCIA_MOTIVO", "ID_OCORRENCIA_MOTIVO");
    keyLog_ = next("MOV_LOG_CONTROLE", "ID_LOG_CONTROLE");
    keyNew_ = next("CAD_CLIENTE_NOVO", "ID_CLIENTE_NOVO");
    keyMsg_ = next("SIS_COMUNICACAO", "ID_COMUNICACAO");
}

int Seller::modelOf(const std::optional<int>& nature) const {
    if (!nature || *nature == 0) return 0;
    if (*nature == p_.natNf || *nature == p_.natFora) return 83;
    if (*nature == p_.natPedido || *nature == p_.natPedidoNfe || *nature == p_.natBonificacao) return 87;
    return 0; // a nature the seller may not use
}

const Nature& Seller::natureOf(int id) const {
    static const Nature none;
    const auto it = natures_.find(id);
    return it == natures_.end() ? none : it->second;
}

const std::vector<Product>* Seller::pricesFor(const std::optional<int>& tabela) const {
    for (const auto& t : {tabela, p_.tabela}) {
        if (!t) continue;
        const auto it = prices_.find(*t);
        if (it != prices_.end() && !it->second.empty()) return &it->second;
    }
    for (const auto& [table, list] : prices_)
        if (!list.empty()) return &list;
    return nullptr;
}

const Plan* Seller::plan(const std::optional<int>& id) const {
    if (id)
        for (const Plan& p : plans_)
            if (p.id == *id) return &p;
    return nullptr;
}

const Plan* Seller::planWith(bool parcelled) const {
    for (const Plan& p : plans_)
        if (parcelled ? p.prazo > 0 : p.prazo == 0) return &p;
    return plans_.empty() ? nullptr : &plans_.front();
}

const Account* Seller::accountFor(const std::optional<int>& id) const {
    if (id)
        for (const Account& a : accounts_)
            if (a.id == *id) return &a;
    for (const Account& a : accounts_)
        if (!a.cedente.empty()) return &a;
    return accounts_.empty() ? nullptr : &accounts_.front();
}

// The financial documents of the trip take the payment types in turns from a deck shuffled per round.
Pay Seller::drawPayment() {
    std::vector<Pay> deck;
    const auto add = [&](Pay p, int weight) {
        if (payTypes_.count(payCode(p)))
            for (int i = 0; i < weight; ++i)
                deck.push_back(p);
    };
    add(Pay::Boleto, o_.payments.boleto);
    add(Pay::Cash, o_.payments.cash);
    add(Pay::ChequeVista, o_.payments.cheque);
    add(Pay::ChequePre, o_.payments.cheque);
    add(Pay::Credit, o_.payments.credit);
    add(Pay::Debit, o_.payments.debit);
    add(Pay::Deposit, o_.payments.deposit);
    if (deck.empty()) deck.push_back(Pay::Cash);
    const int round = financialDocs_ / static_cast<int>(deck.size());
    Rng rng = Rng::derive(o_.seed, {0xdecc, static_cast<std::uint64_t>(round)});
    rng.shuffle(deck);
    return deck[static_cast<std::size_t>(financialDocs_ % static_cast<int>(deck.size()))];
}

void Seller::saveNumbering(Numbering& n) {
    if (!n.dirty) return;
    db::Statement u(tx_, "update TAB_NUM_DOCUMENTO set NO_PROXIMO_NUM = :n, NO_PROXIMO_NUM_MAX = :m,"
                         " NO_PROXIMO_RESERV = :r where ID_NUM_DOCUMENTO = :id");
    u.set("n", opt(n.next));
    u.set("m", opt(n.max));
    u.set("r", opt(n.reserve));
    u.set("id", n.row);
    u.execute();
    n.dirty = false;
}

int Seller::newCustomer(Rng& rng, int docKey, const Timestamp& at, City& city) {
    const int key = keyNew_++;
    city = cities_.empty() ? City{} : rng.pick(cities_);
    const bool juridica = rng.chance(2, 3);
    const std::string name =
        cutChars(std::string(kNewKinds[rng.below(10)]) + " " + kNewOwners[rng.below(10)] + " " +
                     std::to_string(p_.trip) + "-" + std::to_string(key),
                 50);
    const long long base = static_cast<long long>(p_.trip) * 1000 + key;
    const bool twoPhones = rng.chance(1, 2);
    Inserter ins(tx_, "CAD_CLIENTE_NOVO",
                 {"ID_CLIENTE_NOVO", "ID_NF_COMERCIO", "NO_CNPJ_CPF", "NM_PESSOA", "NM_CONTATO", "NO_FONE1",
                  "NO_FONE2", "NM_BAIRRO", "NM_E_MAIL", "NM_LOGRADOURO", "DS_NUMERO", "DS_COMPLEMENTO",
                  "ID_CIDADE", "NO_CEP", "TX_OBS_PESSOA", "DT_NASCIMENTO"});
    ins.row(
        {{"ID_CLIENTE_NOVO", key},
         {"ID_NF_COMERCIO", docKey},
         {"NO_CNPJ_CPF", juridica ? cnpj(70000000 + base) : cpf(500000000LL + base * 13)},
         {"NM_PESSOA", name},
         {"NM_CONTATO", cutChars(kNewContacts[rng.below(6)], 40)},
         {"NO_FONE1", "(32) 9" + padded(8000 + rng.below(2000), 4) + "-" + padded(rng.below(10000), 4)},
         {"NO_FONE2",
          twoPhones ? Value("(32) 3" + padded(300 + rng.below(700), 3) + "-" + padded(rng.below(10000), 4))
                    : Value()},
         {"NM_BAIRRO", cutChars(kNewDistricts[rng.below(5)], 30)},
         {"NM_E_MAIL",
          rng.chance(3, 4) ? Value("cliente" + std::to_string(base) + "@exemplo.com.br") : Value()},
         {"NM_LOGRADOURO", cutChars(kNewStreets[rng.below(6)], 50)},
         {"DS_NUMERO", rng.chance(1, 6) ? std::string("S/N") : std::to_string(rng.between(1, 2999))},
         {"DS_COMPLEMENTO", rng.chance(1, 3) ? Value("Loja " + std::to_string(rng.between(1, 9))) : Value()},
         {"ID_CIDADE", city.id ? Value(city.id) : Value()},
         {"NO_CEP", "36" + padded(rng.below(1000000), 6)},
         {"TX_OBS_PESSOA", "Cadastrado na rota em " + at.date.toDmy() + " pelo vendedor."},
         {"DT_NASCIMENTO", juridica ? Value() : Value(plusDays(at.date, -365L * rng.between(20, 70)))}});
    return key;
}

void Seller::document(Rng& rng, const Timestamp& at, SellReport& report) {
    const int n = docs_;
    const bool cancelled = o_.cancelEvery > 0 && (n + 2) % o_.cancelEvery == 0;
    bool registered = o_.newCustomerEvery > 0 && (n + 1) % o_.newCustomerEvery == 0;
    int model = n == 0 ? 83 : n == 1 ? 87 : (rng.below(100) < o_.orderPercent ? 87 : 83);
    // A customer registered on the road belongs to the company for new customers, which has no tax
    // regime: the kit sells to it on an order. Without order numbers left it sells to a known customer.
    if (registered) {
        if (numbering_[87].exhausted())
            registered = false;
        else
            model = 87;
    }
    // Every n-th of the other documents is a bonus: an order of the bonus nature, with no financial part.
    const bool bonus = !registered && !cancelled && o_.bonusEvery > 0 && (n + 3) % o_.bonusEvery == 0 &&
                       p_.natBonificacao > 0 && natures_.count(p_.natBonificacao) > 0;
    if (bonus) model = 87;
    for (int tries = 0; tries < 2 && numbering_[model].exhausted(); ++tries)
        model = model == 83 ? 87 : 83;
    Numbering& numbering = numbering_[model];
    if (numbering.exhausted()) {
        ++report.skipped;
        return;
    }

    // The customer: one of the kit's whose nature issues this model, or one registered on the spot.
    const Customer* customer = nullptr;
    if (!registered) {
        std::vector<const Customer*> eligible;
        for (const Customer& c : customers_)
            if (modelOf(c.nature) == model && pricesFor(c.tabela)) eligible.push_back(&c);
        if (!eligible.empty()) customer = rng.pick(eligible);
    }
    const int natureId = bonus && model == 87 ? p_.natBonificacao
                         : customer           ? *customer->nature
                         : model == 83        ? p_.natNf
                                              : p_.natPedido;
    const Nature& nature = natureOf(natureId);
    const bool financial = nature.id ? nature.financial : true;
    const std::vector<Product>* list = pricesFor(customer ? customer->tabela : p_.tabelaClienteNovo);
    if (!list) throw KitError("the kit has no prices to sell from");

    const int number = *numbering.take();
    const int docKey = keyDoc_++;
    ++docs_;

    // Payment: financial documents take the next type of the rotation; a cancelled one keeps the customer's.
    int tpPagto = kNaoInformado;
    std::optional<Pay> pay;
    if (financial && !cancelled) {
        pay = drawPayment();
        tpPagto = payCode(*pay);
        ++financialDocs_;
    } else if (financial && customer && customer->tpPagto) {
        tpPagto = *customer->tpPagto;
    }

    City newCity;
    std::optional<int> newKey;
    if (!customer) newKey = newCustomer(rng, docKey, at, newCity);
    const Value destinatario = customer ? Value(customer->id) : Value(-*newKey);

    // Items.
    struct Item {
        const Product* product;
        long long qty;   // ten-thousandths
        long long total; // cents
        long long discount;
        long long icmsBase, icms, pis, cofins, tributos;
        const IcmsRule* rule;
    };
    std::vector<const Product*> pool;
    for (const Product& p : *list)
        pool.push_back(&p);
    rng.shuffle(pool);
    const int itemCount =
        std::min<int>(static_cast<int>(pool.size()), rng.between(1, std::max(1, o_.maxItems)));
    std::vector<Item> items;
    long long produtos = 0, desconto = 0, baseIcms = 0, icms = 0, tributos = 0, pesoLiq = 0, pesoBruto = 0;
    long long volumes = 0;
    for (int i = 0; i < itemCount; ++i) {
        const Product* p = pool[static_cast<std::size_t>(i)];
        const bool weighed = p->unit == "kg";
        const long long qty = weighed ? rng.between(2, 40) * 2500LL : rng.between(1, 24) * 10000LL;
        const long long total = roundDiv(qty * p->price.rescaled(4).units, 1000000);
        const long long discount = rng.chance(1, 4) ? roundDiv(total * 5, 100) : 0;
        const auto ruleIt = p->group ? rules_.find(*p->group) : rules_.end();
        const IcmsRule* rule = ruleIt == rules_.end() ? nullptr : &ruleIt->second;
        const long long base = total - discount;
        const long long itemIcms =
            (model == 83 && rule) ? roundDiv(base * rule->aliq.rescaled(2).units, 10000) : 0;
        Item it{p,
                qty,
                total,
                discount,
                model == 83 ? base : 0,
                itemIcms,
                roundDiv(base * p->poPis.rescaled(4).units, 1000000),
                roundDiv(base * p->poCofins.rescaled(4).units, 1000000),
                p_.tagTributos ? roundDiv(base * p->aliqImpostos.rescaled(2).units, 10000) : 0,
                rule};
        produtos += total;
        desconto += discount;
        baseIcms += it.icmsBase;
        icms += itemIcms;
        tributos += it.tributos;
        pesoLiq += roundDiv(qty * p->pesoLiq.rescaled(3).units, 10000);
        pesoBruto += roundDiv(qty * p->pesoBruto.rescaled(3).units, 10000);
        volumes += weighed ? 1 : qty / 10000;
        items.push_back(it);
    }
    const long long totalNf = produtos - desconto;

    // Plan, due dates and account.
    const Plan* plano = nullptr;
    std::vector<std::pair<Date, long long>> parcels; // due date, cents
    const Account* account = nullptr;
    std::optional<int> conta;
    const auto split = [&](int count, const std::vector<Date>& dues) {
        const long long each = totalNf / count;
        for (int i = 0; i < count; ++i)
            parcels.emplace_back(dues[static_cast<std::size_t>(i)],
                                 i + 1 < count ? each : totalNf - each * (count - 1));
    };
    if (pay) {
        switch (*pay) {
        case Pay::Boleto: {
            plano = customer && plan(customer->plano) && plan(customer->plano)->prazo > 0
                        ? plan(customer->plano)
                        : planWith(true);
            const int count = plano ? std::min(3, plano->parcelas) : 1;
            const int prazo = plano && plano->prazo > 0 ? plano->prazo : 28;
            Date first =
                p_.venctoBoleto && *p_.venctoBoleto > at.date ? *p_.venctoBoleto : plusDays(at.date, prazo);
            std::vector<Date> dues;
            for (int i = 0; i < count; ++i)
                dues.push_back(plusDays(first, 28L * i));
            split(count, dues);
            account = accountFor(customer ? customer->conta : std::nullopt);
            break;
        }
        case Pay::ChequePre: {
            plano = planWith(true);
            const int count = totalNf >= 5000 ? 2 : 1;
            split(count, count == 2 ? std::vector<Date>{plusDays(at.date, 30), plusDays(at.date, 60)}
                                    : std::vector<Date>{plusDays(at.date, 30)});
            break;
        }
        case Pay::Deposit:
            plano = planWith(false);
            split(1, {plusDays(at.date, 2)});
            account = accountFor(customer ? customer->conta : std::nullopt);
            break;
        case Pay::Credit:
            plano = planWith(false);
            split(1, {plusDays(at.date, 30)});
            break;
        case Pay::Debit:
            plano = planWith(false);
            split(1, {plusDays(at.date, 1)});
            break;
        case Pay::Cash:
        case Pay::ChequeVista:
            plano = planWith(false);
            split(1, {at.date});
            break;
        }
    } else {
        plano = plan(customer ? customer->plano : std::nullopt);
    }
    if (account) conta = account->id;

    // The document.
    const std::optional<Address> billing = customer ? customer->billing : std::nullopt;
    const std::optional<Address> delivery = customer ? customer->delivery : std::nullopt;
    const int cidade = customer ? (billing ? billing->city : 0) : newCity.id;
    const std::string uf = customer ? (billing ? billing->uf : std::string()) : newCity.uf;
    const bool noteForCustomer = !cancelled && rng.chance(1, 4);
    std::string obs;
    if (cancelled)
        obs = "Documento cancelado: cliente desistiu da compra.";
    else if (noteForCustomer)
        obs = kNotes[rng.below(3)];
    const Numbering& num = numbering;
    const int empresa = !customer && model == 87 && p_.empresaClienteNovo ? *p_.empresaClienteNovo
                        : num.empresa                                     ? num.empresa
                                                                          : p_.empresa;
    // Boletos: every other one the seller prints on the road (collection type -1); the others the head
    // office issues (no collection type).
    // As plain values: GCC's optimiser sees an optional here as maybe unset.
    int tpCobranca = customer && customer->tpCobranca ? *customer->tpCobranca : 1;
    bool semCobranca = false;
    if (pay && *pay == Pay::Boleto) {
        if (boletos_++ % 2 == 0) tpCobranca = -1;
        else semCobranca = true;
    }
    const Value cobranca = semCobranca ? Value() : Value(tpCobranca);
    Row doc{{"ID_NF_COMERCIO", docKey},
            {"ID_EMPRESA", empresa},
            {"NR_NOTA_FISCAL", number},
            {"DS_SERIE_NF", num.serie},
            {"ID_ST_NF", cancelled     ? kSituacaoCancelado
                         : model == 83 ? 3
                                       : 1},
            {"ID_DESTINATARIO_REMETENTE", destinatario},
            {"ID_CIDADE", cidade ? Value(cidade) : Value()},
            {"DT_EMISSAO", at.date},
            {"DT_SAIDA_ENTRADA", at.date},
            {"ID_TP_COBRANCA", cobranca},
            {"VL_PRODUTOS", cents(produtos)},
            {"VL_FRETE", cents(0)},
            {"VL_SEGURO", cents(0)},
            {"VL_OUT_DESPESAS", cents(0)},
            {"VL_IPI", cents(0)},
            {"VL_DESCONTO", cents(desconto)},
            {"VL_TOTAL_NF", cents(totalNf)},
            {"VL_BASE_ICMS", cents(baseIcms)},
            {"VL_ICMS", cents(icms)},
            {"VL_BASE_ICMS_SUBST", cents(0)},
            {"VL_ICMS_SUBST", cents(0)},
            {"ID_TP_FRETE", 0},
            {"DS_PLACA_VEICULO", placa.empty() ? Value() : Value(placa)},
            {"DS_UF_PLACA", ufPlaca.empty() ? Value() : Value(ufPlaca)},
            {"DS_NOSSO_PEDIDO", "KIT" + kit_.kit() + "-" + num.serie + "-" + std::to_string(number)},
            {"ID_NAT_OPERACAO", natureId},
            {"ID_TP_MOV_ESTOQUE", nature.tpMovEstoque},
            {"ST_FINANCEIRO", financial ? "S" : "N"},
            {"TX_OBS_NF", obs.empty() ? Value() : Value(obs)},
            {"NO_VOLUMES", static_cast<long long>(volumes)},
            {"DS_ESPECIE", nature.especie.empty() ? Value("Volumes") : Value(cutChars(nature.especie, 21))},
            {"DS_MARCA", nature.marca.empty() ? Value() : Value(cutChars(nature.marca, 10))},
            {"VL_COMISSAO", cents(roundDiv(totalNf * comissao.rescaled(2).units, 10000))},
            {"ID_VENDEDOR", p_.vendedor ? Value(p_.vendedor) : Value()},
            {"ID_PLANO_PAGTO", plano ? Value(plano->id) : Value()},
            {"ID_CONTA", conta ? *conta : 0},
            {"VL_TOTAL_PESO_LIQ", thousandths(pesoLiq)},
            {"VL_TOTAL_PESO_BRUT", thousandths(pesoBruto)},
            {"ID_END_FATURAMENTO", billing ? Value(billing->id) : Value()},
            {"HR_IMPRESSAO", Timestamp{at.date, Time{at.time.hour, at.time.minute, at.time.second, 0}}},
            {"SG_ESTADO", uf.empty() ? Value() : Value(uf)},
            {"ID_END_ENTREGA", delivery ? Value(delivery->id) : Value()},
            {"ID_CIDADE_ENTREGA", delivery ? Value(delivery->city) : Value()},
            {"SG_ESTADO_ENTREGA", delivery && !delivery->uf.empty() ? Value(delivery->uf) : Value()},
            {"DT_VENCTO1", parcels.empty() ? Value() : Value(parcels.front().first)},
            {"ID_MODELO_DOC", model},
            {"ID_TP_PAGTO", tpPagto},
            {"ID_MODELO_DOC_FISCAL", nature.modeloFiscal},
            {"VL_DESPESA_IMPOSTO", cents(tributos)},
            {"ST_GERAR_SINTEGRA", model == 83 ? "S" : "N"},
            {"NO_MES_APURACAO_ICMS", at.date.month},
            {"NO_ANO_APURACAO_ICMS", at.date.year},
            {"HR_SOLICITACAO", at.time},
            {"TX_MSG_FISCO", nature.msgFisco},
            {"ID_ATUALIZA_KIT", p_.trip}};
    for (const char* flag : {"CT_CALCULAR_PESO",
                             "ST_USAR_SALDO",
                             "ST_IMPOSTO_ANTEC",
                             "ST_INCLUIR_FRETE_PARC",
                             "CT_GARANTIA",
                             "CT_INTERNET",
                             "CT_ESPECIFICACOES_TECNICAS",
                             "CT_MOSTRAR_FOTO",
                             "CT_MOSTRAR_COMISSAO",
                             "CT_CUSTO_MARGEM",
                             "CT_FRETE",
                             "ST_OMITIR_VL_PRODUTO",
                             "ST_OMITIR_VL_SERVICO",
                             "ST_OMITIR_COD_FAB",
                             "ST_EMERGENCIA",
                             "ST_INDICACAO",
                             "ST_VERIFICACAO",
                             "ST_AGENDAMENTO",
                             "ST_MANTER_FRETE",
                             "ST_DEVOLVIDO"})
        doc.emplace_back(flag, "N");
    Inserter(tx_, "MOV_NF_COMERCIO", namesOf(doc)).row(doc);

    std::unique_ptr<Inserter> itemInsert;
    int itemNo = 0;
    for (const Item& it : items) {
        const Product& p = *it.product;
        const long long adjusted = it.total - it.discount;
        const bool isento = model == 83 && it.rule && it.rule->aliq.units == 0;
        const std::string cfop = nature.cfop;
        ++itemNo;
        Row r{{"ID_NF_COMERCIO_ITEM", keyItem_++},
              {"ID_NF_COMERCIO", docKey},
              {"ID_PRODUTO", p.id},
              {"QT_PRODUTO", Decimal{it.qty, 4}},
              {"VL_UNITARIO", p.price.rescaled(4)},
              {"ID_ORIGEM_MERC", p.origin},
              {"ID_TRIBUT_ICMS", it.rule ? Value(it.rule->tribut) : Value()},
              {"PO_ALIQ_ICMS",
               model == 83 && it.rule ? Value(it.rule->aliq.rescaled(4)) : Value(Decimal{0, 4})},
              {"PO_REDUCAO_ICMS", Decimal{0, 4}},
              {"PO_ALIQ_IPI", Decimal{0, 4}},
              {"VL_IPI", Decimal{0, 4}},
              {"VL_ICMS", cents(it.icms)},
              {"CD_IPI", p.ncm.empty() ? Value() : Value(cutChars(p.ncm, 10))},
              {"CD_REGRA", it.rule ? Value(std::to_string(it.rule->idRegra)) : Value()},
              {"CD_SITUACAO_TRIBUTARIA", std::to_string(p.origin % 10) + (it.rule ? it.rule->cst : "00")},
              {"NM_PRODUTO", cutChars(p.name, 100)},
              {"NO_ITEM", itemNo},
              {"CT_REVENDEDOR", "N"},
              {"VL_BASE_TOTAL_ICMS", cents(isento ? 0 : it.icmsBase)},
              {"VL_DESCONTO", cents(it.discount)},
              {"VL_BASE_ICMS_SUBST", Decimal{0, 4}},
              {"VL_ICMS_SUBST", Decimal{0, 4}},
              {"VL_ICMS_SINTEGRA", cents(it.icms)},
              {"VL_BASE_IPI", Decimal{0, 4}},
              {"VL_BASE_PRODUTO", cents(it.total)},
              {"VL_BASE_DESPESAS", Decimal{0, 4}},
              {"ST_FRETE_INCLUSO", "N"},
              {"VL_TOTAL_AJUSTADO", cents(adjusted)},
              {"VL_TOTAL", cents(it.total)},
              {"NO_CFOP", cfop.empty() ? Value() : Value(cfop)},
              {"VL_BASE_ISENTO_ICMS", cents(isento ? adjusted : 0)},
              {"VL_BASE_OUTRAS_ICMS", cents(model == 83 ? 0 : adjusted)},
              {"VL_BASE_ISENTO_IPI", Decimal{0, 4}},
              {"VL_BASE_OUTRAS_IPI", cents(adjusted)},
              {"PO_VAL_AGREGADO", Decimal{0, 4}},
              {"PO_ICMS_SUBST", Decimal{0, 4}},
              {"CD_CFOP", cfop.empty() ? Value() : Value(cfop)},
              {"VL_FRETE_AJUSTADO", Decimal{0, 4}},
              {"VL_SEGURO_AJUSTADO", Decimal{0, 4}},
              {"VL_OUTRAS_AJUSTADO", Decimal{0, 4}},
              {"VL_DESCONTO_AJUSTADO", cents(it.discount)},
              // The last item carries the seller's remark when the document has a note for the customer.
              {"DS_OBSERVACOES", noteForCustomer && itemNo == static_cast<int>(items.size())
                                     ? Value("Conferido com o cliente")
                                     : Value()},
              {"NO_KIT", std::stoi(kit_.kit())},
              {"QT_KIT", Decimal{it.qty, 4}},
              {"QT_PRODUTO_KIT", Decimal{it.qty, 4}},
              {"ST_GERAR_SINTEGRA", model == 83 ? "S" : "N"},
              {"ID_REGRA_ICMS", it.rule ? Value(it.rule->idRegra) : Value()},
              {"CD_CSOSN", it.rule && !it.rule->csosn.empty() ? Value(it.rule->csosn) : Value()},
              {"CD_CST_IPI", p.cstIpi.empty() ? Value() : Value(p.cstIpi)},
              {"CD_CST_PIS", p.cstPis.empty() ? Value() : Value(p.cstPis)},
              {"VL_BC_PIS", cents(adjusted)},
              {"PO_PIS", p.poPis},
              {"VL_PIS", cents(it.pis)},
              {"CD_CST_COFINS", p.cstCofins.empty() ? Value() : Value(p.cstCofins)},
              {"VL_BC_COFINS", cents(adjusted)},
              {"PO_COFINS", p.poCofins},
              {"VL_COFINS", cents(it.cofins)},
              {"VL_UNIT_TABELA", p.price.rescaled(4)},
              {"ST_MANTER_PRECO", "N"},
              {"ST_MANTER_COMISSAO", "N"},
              {"NO_LOTE_VENDA", p.lotControlled && !p.lote.empty() ? Value(p.lote) : Value()},
              {"DT_CRIACAO_LOTE_VENDA", p.lotControlled ? p.loteCriacao : Value()},
              {"DT_VALIDADE_VENDA", p.lotControlled ? p.loteValidade : Value()}};
        if (!itemInsert) itemInsert = std::make_unique<Inserter>(tx_, "MOV_NF_COMERCIO_ITEM", namesOf(r));
        itemInsert->row(r);
        ++report.items;
    }

    // Financial movements: receivables of the sale's reason, one per instalment.
    if (pay) {
        const Reason* reason = nullptr;
        if (!nature.motivo.isNull())
            for (const Reason& r : reasons_)
                if (r.id == nature.motivo.asInt() && (r.kind == 2 || r.kind == 4 || r.kind == 6)) reason = &r;
        if (!reason)
            for (const Reason& r : reasons_)
                if (!reason && (r.kind == 2 || r.kind == 4 || r.kind == 6)) reason = &r;
        const bool settled =
            *pay == Pay::Cash || *pay == Pay::ChequeVista || *pay == Pay::Credit || *pay == Pay::Debit;
        const bool card = *pay == Pay::Credit || *pay == Pay::Debit;
        const bool cheque = *pay == Pay::ChequeVista || *pay == Pay::ChequePre;
        const int chequeNumber = rng.between(100000, 899999);
        const std::string authorization = padded(rng.below(1000000), 6);
        std::unique_ptr<Inserter> finInsert;
        int k = 0;
        for (const auto& [due, value] : parcels) {
            ++k;
            const std::string noDocumento = std::to_string(number) + "/" + std::to_string(k);
            Value docCobranca, barras, linha, agenciaCedente;
            if (*pay == Pay::Boleto && account) {
                const Boleto b = boletoFor(*account, docKey, k, due, value);
                docCobranca = b.nossoNumero;
                barras = b.barras;
                linha = b.linha;
                agenciaCedente = cutChars(account->agencia + "-" + account->dvAgencia + "/" + account->conta +
                                              "-" + account->dvConta,
                                          40);
            } else if (cheque) {
                docCobranca = std::to_string(chequeNumber + k - 1);
            }
            const bool boleto = *pay == Pay::Boleto && account;
            Row f{{"ID_FINANCEIRO", keyFin_++},
                  {"DT_EMISSAO", at.date},
                  {"NO_DOCUMENTO", noDocumento},
                  {"ID_PESSOA", destinatario},
                  {"ID_TP_MOV_FINANC", reason ? reason->kind : 2},
                  {"DT_VENCTO", due},
                  {"VL_DOCUMENTO", cents(value)},
                  {"ID_MOTIVO_FINANC", reason ? Value(reason->id) : Value()},
                  {"DS_HISTORICO", cutChars((reason ? reason->historico : std::string("Venda")) + " " +
                                                num.serie + " " + std::to_string(number),
                                            50)},
                  {"DT_BAIXA", settled ? Value(at.date) : Value()},
                  {"VL_BAIXA", cents(settled ? value : 0)},
                  {"ID_TP_COBRANCA", cobranca},
                  {"NO_DOC_COBRANCA", docCobranca},
                  {"ID_EMPRESA", empresa},
                  {"ID_TP_PAGTO", tpPagto},
                  {"ID_NF_COMERCIO", docKey},
                  {"VL_IRRF", cents(0)},
                  {"VL_DESCONTO", cents(0)},
                  {"VL_MULTA", cents(0)},
                  {"VL_JUROS", cents(0)},
                  {"ID_CONTA", conta ? *conta : 0},
                  {"VL_OUTROS", cents(0)},
                  {"VL_ABATIMENTO", cents(0)},
                  {"VL_OUTRAS_REDUCOES", cents(0)},
                  {"VL_MONETARIA", cents(0)},
                  {"VL_OUTROS_ACRESCIMOS", cents(0)},
                  {"ID_EDI_INSTRUCOES_COBRANCA_1", boleto ? account->edi1 : Value()},
                  {"ID_EDI_INSTRUCOES_COBRANCA_2", boleto ? account->edi2 : Value()},
                  {"NO_EDI_DIAS_INSTRUCAO_1", boleto ? account->dias1 : Value()},
                  {"NO_EDI_DIAS_INSTRUCAO_2", boleto ? account->dias2 : Value()},
                  {"DS_EDI_INSTRUCOES_COBRANCA",
                   boleto && !account->instrucao.empty() ? Value(account->instrucao) : Value()},
                  {"CD_AGENCIA_CEDENTE", agenciaCedente},
                  {"CD_BARRAS", barras},
                  {"DS_LINHA_DIGITAVEL", linha},
                  {"CD_EDI_ESPECIE_TITULO",
                   boleto && !account->especie.empty() ? Value(account->especie) : Value()},
                  {"CD_EDI_IDENTIFICACAO",
                   boleto && !account->identificacao.empty() ? Value(account->identificacao) : Value()},
                  {"ID_SITUACAO_COBRANCA", boleto ? Value(1) : Value()},
                  {"VL_PIS_RETIDO", cents(0)},
                  {"VL_COFINS_RETIDO", cents(0)},
                  {"VL_CS_RETIDO", cents(0)},
                  {"CD_EDI_BANCO", boleto && !account->banco.empty() ? Value(account->banco) : Value()},
                  {"ID_ATUALIZA_KIT", p_.trip},
                  {"DH_LOG_INC", at},
                  {"VL_VARIACAO_CAMBIAL", cents(0)},
                  {"NO_CHEQUE", card ? Value(authorization) : Value()},
                  {"VL_ISS_RETIDO", cents(0)}};
            if (!finInsert) finInsert = std::make_unique<Inserter>(tx_, "MOV_FINANCEIRO", namesOf(f));
            finInsert->row(f);
            ++report.movements;
        }
    }

    // The kit's event log of the document: issued, printed and, for a cancelled one, cancelled.
    Inserter log(tx_, "MOV_LOG_CONTROLE",
                 {"ID_LOG_CONTROLE", "ID_LOG_EVENTO", "DH_LOG_EVENTO", "ID_LOG_USUARIO", "ID_LOG_REGISTRO",
                  "DS_LOG_OBSERVACAO"});
    const std::string what =
        (model == 83 ? "NF série " : "Pedido série ") + num.serie + " nº " + std::to_string(number);
    std::vector<std::pair<int, std::string>> events{{1, "Inclusão: " + what}, {2, "Impressão: " + what}};
    if (cancelled) events.emplace_back(3, "Cancelamento: " + what + " - cliente desistiu da compra");
    int offset = 0;
    for (const auto& [event, text] : events) {
        const int secs = std::min(86399, at.time.hour * 3600 + at.time.minute * 60 + at.time.second + offset);
        const Timestamp when{at.date, Time{secs / 3600, (secs / 60) % 60, secs % 60, 0}};
        log.row({{"ID_LOG_CONTROLE", keyLog_++},
                 {"ID_LOG_EVENTO", event},
                 {"DH_LOG_EVENTO", when},
                 {"ID_LOG_USUARIO", p_.usuario ? Value(p_.usuario) : Value()},
                 {"ID_LOG_REGISTRO", docKey},
                 {"DS_LOG_OBSERVACAO", cutChars(text, 250)}});
        offset += 60;
        ++report.logRows;
    }

    saveNumbering(numbering);
    ++report.documents;
    if (model == 83)
        ++report.invoices;
    else
        ++report.orders;
    if (cancelled) ++report.cancelled;
    if (bonus && natureId == p_.natBonificacao) ++report.bonus;
    if (newKey) ++report.newCustomers;
}

void Seller::expense(Rng& rng, const Timestamp& at, SellReport& report) {
    std::vector<const Reason*> payable;
    for (const Reason& r : reasons_)
        if (r.kind == 1 || r.kind == 3 || r.kind == 5) payable.push_back(&r);
    if (payable.empty()) return;
    const Reason& reason = *rng.pick(payable);
    const long long value = rng.between(1500, 25000);
    const int n = ++expenses_;
    const std::string place = kPlaces[rng.below(5)];
    Inserter ins(tx_, "MOV_FINANCEIRO",
                 {"ID_FINANCEIRO",
                  "DT_EMISSAO",
                  "NO_DOCUMENTO",
                  "ID_PESSOA",
                  "ID_TP_MOV_FINANC",
                  "DT_VENCTO",
                  "VL_DOCUMENTO",
                  "ID_MOTIVO_FINANC",
                  "DS_HISTORICO",
                  "DT_BAIXA",
                  "VL_BAIXA",
                  "ID_TP_COBRANCA",
                  "ID_EMPRESA",
                  "ID_TP_PAGTO",
                  "VL_IRRF",
                  "VL_DESCONTO",
                  "VL_MULTA",
                  "VL_JUROS",
                  "VL_OUTROS",
                  "VL_ABATIMENTO",
                  "VL_OUTRAS_REDUCOES",
                  "VL_MONETARIA",
                  "VL_OUTROS_ACRESCIMOS",
                  "VL_PIS_RETIDO",
                  "VL_COFINS_RETIDO",
                  "VL_CS_RETIDO",
                  "ID_ATUALIZA_KIT",
                  "DH_LOG_INC"});
    ins.row({{"ID_FINANCEIRO", keyFin_++},
             {"DT_EMISSAO", at.date},
             {"NO_DOCUMENTO", "D" + padded(p_.trip % 1000, 3) + padded(n, 5)},
             {"ID_PESSOA", p_.vendedor ? Value(p_.vendedor) : Value()},
             {"ID_TP_MOV_FINANC", reason.kind},
             {"DT_VENCTO", at.date},
             {"VL_DOCUMENTO", cents(value)},
             {"ID_MOTIVO_FINANC", reason.id},
             {"DS_HISTORICO", cutChars(reason.historico + " - " + place, 50)},
             {"DT_BAIXA", at.date},
             {"VL_BAIXA", cents(value)},
             {"ID_TP_COBRANCA", 1},
             {"ID_EMPRESA", p_.empresa ? Value(p_.empresa) : Value()},
             {"ID_TP_PAGTO", payTypes_.count(kDinheiro) ? kDinheiro : kNaoInformado},
             {"VL_IRRF", cents(0)},
             {"VL_DESCONTO", cents(0)},
             {"VL_MULTA", cents(0)},
             {"VL_JUROS", cents(0)},
             {"VL_OUTROS", cents(0)},
             {"VL_ABATIMENTO", cents(0)},
             {"VL_OUTRAS_REDUCOES", cents(0)},
             {"VL_MONETARIA", cents(0)},
             {"VL_OUTROS_ACRESCIMOS", cents(0)},
             {"VL_PIS_RETIDO", cents(0)},
             {"VL_COFINS_RETIDO", cents(0)},
             {"VL_CS_RETIDO", cents(0)},
             {"ID_ATUALIZA_KIT", p_.trip},
             {"DH_LOG_INC", at}});
    ++report.expenses;
}

void Seller::occurrence(Rng& rng, const Timestamp& at, SellReport& report) {
    if (customers_.empty() || occurrenceReasons_.empty()) return;
    const int n = occurrences_++;
    const Customer& c = rng.pick(customers_);
    // Most are informative visits; every third is a complaint, every sixth a suggestion.
    const bool complaint = n % 3 == 2;
    const bool suggestion = n % 6 == 5;
    const bool visit = !complaint;
    // The first carries one reason, the second several, and so on alternately.
    const int reasonCount =
        n % 2 == 0 ? 1 : std::min<int>(static_cast<int>(occurrenceReasons_.size()), rng.between(2, 3));
    std::vector<int> reasons = occurrenceReasons_;
    rng.shuffle(reasons);
    reasons.resize(static_cast<std::size_t>(std::max(1, reasonCount)));
    std::optional<int> product;
    if (complaint) {
        const auto* list = pricesFor(c.tabela);
        if (list && !list->empty()) product = rng.pick(*list).id;
    }
    const std::string text = complaint ? (suggestion ? kComplaintTexts[2] : kComplaintTexts[rng.below(2)])
                                       : kVisitTexts[rng.below(5)];
    const int key = keyOcc_++;
    Inserter(tx_, "MOV_OCORRENCIA",
             {"ID_OCORRENCIA", "ID_PRODUTO", "ID_PESSOA", "ID_USUARIO", "CT_RECLAMACAO", "CT_SUGESTAO",
              "CT_SOLITACAO", "CT_INFORMATIVO", "CT_CONTATO", "CT_VISITA", "DT_REGISTRO", "TX_OCORRENCIA",
              "CT_ALERTA", "ID_SITUACAO", "ID_MOTIVO", "HO_REGISTRO", "ID_ATUALIZA_KIT"})
        .row({{"ID_OCORRENCIA", key},
              {"ID_PRODUTO", opt(product)},
              {"ID_PESSOA", c.id},
              {"ID_USUARIO", p_.usuario ? Value(p_.usuario) : Value()},
              {"CT_RECLAMACAO", complaint && !suggestion ? "S" : "N"},
              {"CT_SUGESTAO", suggestion ? "S" : "N"},
              {"CT_SOLITACAO", "N"},
              {"CT_INFORMATIVO", visit ? "S" : "N"},
              {"CT_CONTATO", "N"},
              {"CT_VISITA", visit ? "S" : "N"},
              {"DT_REGISTRO", at.date},
              {"TX_OCORRENCIA", text},
              {"CT_ALERTA", complaint ? "S" : "N"},
              {"ID_SITUACAO", 1},
              {"ID_MOTIVO", reasons.front()},
              {"HO_REGISTRO", at.time},
              {"ID_ATUALIZA_KIT", p_.trip}});
    Inserter reasonInsert(tx_, "MOV_OCORRENCIA_MOTIVO",
                          {"ID_OCORRENCIA_MOTIVO", "ID_OCORRENCIA", "ID_MOTIVO"});
    for (int r : reasons) {
        reasonInsert.row(
            {{"ID_OCORRENCIA_MOTIVO", keyOccReason_++}, {"ID_OCORRENCIA", key}, {"ID_MOTIVO", r}});
        ++report.occurrenceReasons;
    }
    ++report.occurrences;
}

void Seller::writeMessage(Rng& rng, const Timestamp& at, SellReport& report) {
    const int n = messages_++;
    const int which = rng.below(5);
    Inserter(tx_, "SIS_COMUNICACAO",
             {"ID_COMUNICACAO", "DT_COMUNICACAO", "HO_COMUNICACAO", "ID_REMETENTE", "ID_DESTINATARIO",
              "DS_ASSUNTO", "DS_COMUNICACAO", "ID_ATUALIZA_KIT"})
        .row({{"ID_COMUNICACAO", keyMsg_++},
              {"DT_COMUNICACAO", at.date},
              {"HO_COMUNICACAO", at.time},
              {"ID_REMETENTE", p_.usuario ? Value(p_.usuario) : Value()},
              {"ID_DESTINATARIO", p_.usuarioCentral},
              {"DS_ASSUNTO",
               cutChars(std::string(kMessageSubjects[which]) + " (" + std::to_string(n + 1) + ")", 50)},
              {"DS_COMUNICACAO",
               std::string(kMessageBodies[which]) + "\r\nEnviado do kit " + kit_.kit() + "."},
              {"ID_ATUALIZA_KIT", p_.trip}});
    ++report.messagesWritten;
}

void Seller::readMessage(const Timestamp& at, SellReport& report) {
    const db::Value id = db::scalar(tx_, "select min(ID_COMUNICACAO) from SIS_COMUNICACAO"
                                         " where ID_CENTRAL is not null and DT_RECEB is null");
    if (id.isNull()) return;
    db::Statement u(tx_,
                    "update SIS_COMUNICACAO set DT_RECEB = :d, HO_RECEB = :h where ID_COMUNICACAO = :id");
    u.set("d", at.date);
    u.set("h", at.time);
    u.set("id", id);
    u.execute();
    ++report.messagesRead;
}

void Seller::collect(const Timestamp& at, SellReport& report) {
    db::Statement q(tx_, "select first 1 ID_FINANCEIRO, VL_DOCUMENTO from MOV_FINANCEIRO"
                         " where ID_FINANCEIRO_CENTRAL is not null and DT_BAIXA is null"
                         " order by DT_VENCTO, ID_FINANCEIRO");
    q.open();
    if (!q.fetch()) return;
    const Value id = q.field("ID_FINANCEIRO");
    const Value value = q.field("VL_DOCUMENTO");
    q.close();
    db::Statement u(tx_, "update MOV_FINANCEIRO set DT_BAIXA = :d, VL_BAIXA = :v where ID_FINANCEIRO = :id");
    u.set("d", at.date);
    u.set("v", value);
    u.set("id", id);
    u.execute();
    ++report.collections;
}

void Seller::day(int dayIndex, SellReport& report) {
    date_ = plusDays(p_.start.date, dayIndex);
    enum Kind { Doc, Expense, Occurrence, Message, Read, Collection };
    std::vector<Kind> events;
    const auto add = [&](Kind k, int n) {
        for (int i = 0; i < n; ++i)
            events.push_back(k);
    };
    add(Doc, o_.docsPerDay);
    add(Expense, o_.expensesPerDay);
    add(Occurrence, o_.occurrencesPerDay);
    add(Message, o_.messagesPerDay);
    add(Read, o_.readsPerDay);
    add(Collection, o_.collectionsPerDay);
    Rng dayRng = Rng::derive(o_.seed, {static_cast<std::uint64_t>(dayIndex)});
    dayRng.shuffle(events);
    // The working day runs from 07:30 to 19:30; each event gets its own slice of it, so times grow.
    const int from = 7 * 3600 + 1800, span = 12 * 3600;
    const int slot = events.empty() ? span : std::max(1, span / static_cast<int>(events.size()));
    std::map<Kind, int> seen;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const int secs = from + static_cast<int>(i) * slot + dayRng.below(std::max(1, slot / 2));
        const Timestamp at{date_, Time{secs / 3600, (secs / 60) % 60, secs % 60, 0}};
        const Kind k = events[i];
        Rng rng =
            Rng::derive(o_.seed, {static_cast<std::uint64_t>(dayIndex), static_cast<std::uint64_t>(k) + 1,
                                  static_cast<std::uint64_t>(seen[k]++)});
        switch (k) {
        case Doc:
            document(rng, at, report);
            break;
        case Expense:
            expense(rng, at, report);
            break;
        case Occurrence:
            occurrence(rng, at, report);
            break;
        case Message:
            writeMessage(rng, at, report);
            break;
        case Read:
            readMessage(at, report);
            break;
        case Collection:
            collect(at, report);
            break;
        }
    }
}

} // namespace

SellReport sell(const Kit& kit, const SellOptions& options) {
    if (options.days < 1) throw KitError("--days must be 1 or more");
    if (options.docsPerDay < 0 || options.docsPerDay > 1000)
        throw KitError("--docs-per-day must be 0 to 1000");
    db::Connection c = kit.open();
    SellReport report;
    int trip = 0;
    {
        db::Transaction tx(c);
        trip = readTrip(tx).trip;
    }
    KitState state = kit.stateFor(trip);
    report.trip = trip;
    report.firstDay = state.daysSold + 1;
    for (int d = 0; d < options.days; ++d) {
        db::Transaction tx(c);
        Seller seller(tx, kit, options);
        const int dayIndex = state.daysSold;
        seller.day(dayIndex, report);
        tx.commit();
        ++state.daysSold;
        kit.saveState(state);
        const Date date = Date::fromDays(seller.param().start.date.toDays() + dayIndex);
        if (d == 0) report.firstDate = date;
        report.lastDate = date;
    }
    report.lastDay = state.daysSold;
    return report;
}

} // namespace kitsim
