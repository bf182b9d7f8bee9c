/*
 * Shared parts of the simulated seller: helpers for money, dates, zero-padding, UTF-8 cutting,
 * check digits and bank-slip codes; the fixed texts its events write; plain structs for what is
 * read from the kit's database; and the Seller class. A Seller works inside one caller's
 * transaction. Its constructor loads the parameters, the catalogue and the counters, in that
 * order. day() then runs one day's events, and each event inserts rows whose keys come from the
 * seller's per-table counters. Document numbers come from the per-model Numbering blocks.
 */
#pragma once
// The kit stand-in's seller: what it reads of its kit's database and the helpers its days of sales share.

#include "kitsim/sell.h"

#include "data/transfer_layout.h"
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

namespace detail {

using db::Date;
using db::Decimal;
using db::Time;
using db::Timestamp;
using db::Value;

// ------------------------------------------------------------------------------------------ small helpers

inline Value cents(long long c) {
    return Value(Decimal{c, 2});
}
inline Value thousandths(long long t) {
    return Value(Decimal{t, 3});
}
// Goes through the day count, so Date::fromDays handles month and year boundaries; n may be
// negative.
inline Date plusDays(const Date& d, long n) {
    return Date::fromDays(d.toDays() + n);
}
template <typename T> Value opt(const std::optional<T>& v) {
    return v ? Value(*v) : Value();
}
inline std::optional<int> optInt(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return static_cast<int>(v.asInt());
}
// Rounds half away from zero for a positive den: roundDiv(5, 2) = (5 + 1) / 2 = 3 and roundDiv(-5,
// 2) = -3, where plain integer division would give 2 and -2.
inline long long roundDiv(long long num, long long den) {
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}
// Drops the sign and never truncates: padded(-42, 5) is "00042" and padded(123456, 3) stays
// "123456".
inline std::string padded(long long n, int width) {
    std::string s = std::to_string(n < 0 ? -n : n);
    return s.size() < static_cast<std::size_t>(width) ? std::string(width - s.size(), '0') + s : s;
}
// The first n characters (not bytes) of a UTF-8 text: the central's columns count characters.
inline std::string cutChars(const std::string& s, std::size_t n) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) return s.substr(0, i);
            ++chars;
        }
    return s;
}
// Appends two mod-11 digits. Each pass weighs the digits so far by w, and a remainder r gives 0
// when r < 2, else 11 - r. The second pass also weighs the first check digit, which is why w2 is
// one longer. For "111444777" the sum is 162, r = 8, so the digit is 3; then 204, r = 6, so 5,
// giving "11144477735". base needs at least w2.size() - 1 digits.
inline std::string withCheckDigits(std::string base, const std::vector<int>& w1, const std::vector<int>& w2) {
    for (const auto* w : {&w1, &w2}) {
        int sum = 0;
        for (std::size_t i = 0; i < w->size(); ++i)
            sum += (base[i] - '0') * (*w)[i];
        const int r = sum % 11;
        base += static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
    }
    return base;
}
// Keeps the last nine digits of n, zero-padded, and adds two check digits: eleven digits in all.
inline std::string cpf(long long n) {
    return withCheckDigits(padded(n % 1000000000LL, 9), {10, 9, 8, 7, 6, 5, 4, 3, 2},
                           {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
}
inline std::string cnpj(long long n) {
    // The last eight digits of n, then the fixed digits 0001, then two check digits: fourteen
    // digits.
    return withCheckDigits(padded(n % 100000000LL, 8) + "0001", {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                           {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

// Only the digits of a text, fitted to a width: padded with zeros on the left, or its last digits.
inline std::string digitsFitted(const std::string& s, std::size_t width) {
    std::string d;
    for (unsigned char c : s)
        if (std::isdigit(c)) d += static_cast<char>(c);
    // For example, "12-3" at width 5 gives "00123" and "987654" at width 4 gives "7654"; a text
    // without digits gives all zeros.
    if (d.size() >= width) return d.substr(d.size() - width);
    return std::string(width - d.size(), '0') + d;
}

// One prepared insert of a table; columns a row does not name are null.
using db::Inserter;

using Row = std::vector<std::pair<std::string, Value>>;
// Keeps the row's order, so an Inserter built from these names matches the row it is given.
inline std::vector<std::string> namesOf(const Row& r) {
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
// Events index these arrays with fixed bounds: kVisitTexts, kPlaces and the message subjects use
// rng.below(5), and complaints use the first two kComplaintTexts while suggestions use the third.
// kMessageSubjects and kMessageBodies share one index, so each array needs at least the entries
// drawn, and the two message arrays must stay paired.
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

// A model's number block plus an optional reserve block; dirty marks that saveNumbering has
// something to write back.
struct Numbering {
    int row = 0, empresa = 0, model = 0;
    std::string serie;
    std::optional<int> next, max, reserve, reserveMax;
    bool dirty = false;

    // The next number, moving on to the reserve block once the first is used up: the kit then numbers
    // from the reserve and keeps no reserve any more.
    std::optional<int> take() {
        // With next = 99, max = 100, reserve = 200 and reserveMax = 250, take() returns 99 and
        // then 100, and moves to 200..250 with no reserve left. After 250 it returns nullopt.
        if (!next || !max || *next > *max) return std::nullopt;
        const int n = (*next)++;
        // The switch happens as soon as the last number of the first block is taken, so
        // exhausted() already sees the reserve.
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
// nossoNumero is seven digits of the assignor code (the account id when that is empty) and ten of
// docKey * 10 + parcel; docKey 345, parcel 2 gives 0000003452. barras joins 3 + 2 + 4 + 10 + 17 +
// 8 = 44 digits. linha splits the first 32 into groups of 5.5 5.6 5.6, then adds " 1 " and the
// value in 14 digits: 54 characters.
inline Boleto boletoFor(const Account& a, int docKey, int parcel, const Date& due, long long value) {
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

// Maps each Pay to the payment-type codes declared with the sell options.
inline int payCode(Pay p) {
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
    // tx_, kit_ and o_ are references, so the transaction, kit and options must outlive the
    // Seller.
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
    // The key following the table's largest, or 1 for an empty table. The names are spliced into
    // the SQL text, so callers pass literal table and column names.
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
    // The number blocks keyed by fiscal model, for invoices (83) and orders (87).
    std::map<int, Numbering> numbering_; // by model

    // trip-wide ordinals, so that the rotations go on across runs
    int docs_ = 0, financialDocs_ = 0, occurrences_ = 0, messages_ = 0, expenses_ = 0, boletos_ = 0;
    // Each holds the next free key of its table and is taken with a post-increment as each row is
    // inserted.
    int keyDoc_ = 0, keyItem_ = 0, keyFin_ = 0, keyOcc_ = 0, keyOccReason_ = 0, keyLog_ = 0, keyNew_ = 0,
        keyMsg_ = 0;
    // Set by day() to the trip's start date plus the day index before any event runs.
    Date date_;
};

} // namespace detail
} // namespace kitsim
