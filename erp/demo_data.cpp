/*
 * Writes a complete, reproducible demo data set into an ERP database, with the number of products,
 * customers, financial items, messages and number blocks multiplied by a scale factor. fillDemo
 * checks the scale and runs a DemoWriter, whose run() calls one section writer per subject in a
 * fixed order; each section opens a transaction on the shared connection and commits it before the
 * next section starts. Rows written later refer to keys written earlier (regions, natures, price
 * tables, accounts, users), and people() leaves behind the list of clean-region customers and the
 * key counters that financial() and generators() read. The constant tables near the top supply
 * cities, catalogue products, NCM codes and name fragments, and small helpers turn them into
 * decimals, dates, zero-padded codes and CPF/CNPJ numbers with valid check digits.
 */
#include "erp/demo_data.h"

#include "db/inserter.h"
#include "erp/demo_logo.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace erp {

namespace {

using db::Date;
using db::Decimal;
using db::Time;
using db::Timestamp;
using db::Value;

// One prepared insert of a table, executed once per row; columns a row does not name are null.
using db::Inserter;

// Reproducible choices: the same scale always gives the same database.
class Rng {
public:
    // The seed is the whole state, so two generators built with the same seed return the same
    // sequence of values for the same sequence of calls.
    explicit Rng(std::uint32_t seed) : s_(seed) {}
    // Advances a linear congruential generator and maps its state to the range 0 to n-1; n must be
    // positive, because n == 0 would divide by zero.
    int below(int n) {
        // The multiply and add wrap modulo 2^32 because s_ is a 32-bit unsigned value, so the step
        // never overflows into undefined behaviour.
        s_ = s_ * 1664525u + 1013904223u;
        // The lowest 8 bits are dropped because the low bits of a power-of-two-modulus generator
        // repeat with short periods; the remaining 24 bits are reduced modulo n, e.g. n = 30
        // yields 0..29.
        return static_cast<int>((s_ >> 8) % static_cast<std::uint32_t>(n));
    }

private:
    // Current generator state; each call to below() replaces it, so the order of calls decides
    // every later value.
    std::uint32_t s_;
};

// Builds a decimal with two places from a whole number of cents, e.g. cents(2490) stands for
// 24.90; the same two-argument form with 4 places is used for product sale prices.
Decimal cents(long long c) {
    return Decimal{c, 2};
}
// Parses a literal such as "18.00" or "0.0330", so rates keep exactly the decimal digits written
// in the source instead of passing through binary floating point.
Decimal dec(const char* text) {
    return Decimal::fromString(text);
}
// Moves a date by n days through its day count, so month and year boundaries come out right;
// negative n goes back, e.g. daysFrom(due, -28) gives the issue date of a financial item.
Date daysFrom(const Date& d, long n) {
    return Date::fromDays(d.toDays() + n);
}

// Cuts a UTF-8 text after `n` characters (column sizes count characters, not bytes).
std::string cutChars(const std::string& s, std::size_t n) {
    // Number of characters started so far; a character is counted at its first byte only.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A byte whose two top bits are 10 is a UTF-8 continuation byte; every other byte starts a
        // character, so the cut always falls before a lead byte and never splits a multibyte
        // character. Example: "Pão" with n = 2 counts P and the lead byte of ã, then at the byte
        // of o chars equals 2 and "Pã" is returned.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) return s.substr(0, i);
            ++chars;
        }
    }
    // Texts of n characters or fewer come back whole, including the empty string.
    return s;
}

// Left-pads the decimal text of n with zeros up to width; longer numbers are returned uncut, e.g.
// padded(7, 3) is "007" while padded(12345, 3) stays "12345".
std::string padded(long long n, int width) {
    std::string s = std::to_string(n);
    return s.size() < static_cast<std::size_t>(width) ? std::string(width - s.size(), '0') + s : s;
}

// CPF and CNPJ numbers with valid check digits, from a base number.
std::string withCheckDigits(std::string base, const std::vector<int>& w1, const std::vector<int>& w2) {
    // Two passes over the same digits: the first weight list produces the first check digit and
    // appends it, then the second list, one weight longer, runs over the base plus that new digit
    // to produce the second one. The base must hold at least as many digits as the longer list
    // minus one.
    for (const auto* w : {&w1, &w2}) {
        int sum = 0;
        for (std::size_t i = 0; i < w->size(); ++i)
            sum += (base[i] - '0') * (*w)[i];
        // Modulo-11 rule: a remainder of 0 or 1 gives digit 0, any other remainder r gives 11 - r,
        // e.g. r = 3 gives 8.
        int r = sum % 11;
        base += static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
    }
    // The result is the base followed by its two check digits.
    return base;
}
// Takes the last nine digits of n, zero-padded, and appends two check digits, giving eleven
// digits. Worked example for 123456789: the first weighted sum is 210, remainder 1, digit 0; the
// second sum over 1234567890 is 255, remainder 2, digit 9; the result is 12345678909.
std::string cpf(long long n) {
    return withCheckDigits(padded(n % 1000000000LL, 9), {10, 9, 8, 7, 6, 5, 4, 3, 2},
                           {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
}
// Takes the last eight digits of n, zero-padded, adds the fixed four-digit suffix 0001 and then
// two check digits, giving fourteen digits; the twelve- and thirteen-weight lists match those
// lengths.
std::string cnpj(long long n) {
    return withCheckDigits(padded(n % 100000000LL, 8) + "0001", {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                           {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

// Maps a condition to the S/N text that the ST_ and CT_ flag columns of this schema hold.
const char* flag(bool b) {
    return b ? "S" : "N";
}

// ------------------------------------------------------------------------------------------------
// Fixed reference data

struct City {
    // Equals the array position plus one; writeAddresses looks cities up as kCities[city - 1], so
    // a new entry must keep ids consecutive from 1.
    int id;
    const char* name;
    const char* uf;
    // Written to CD_MUNICIPIO of TAB_CIDADE.
    int ibge;
    // Postal code shared by every address written in this city.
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

// One catalogue product; products() writes it once per scale unit, numbering the copies.
struct ProductBase {
    const char* name;
    const char* unit;
    // Every code used in kProducts has a matching row in kNcms, and the same code goes to
    // DS_CODIGO_IPI of the product.
    const char* ncm;
    // Goods origin id from FIX_ORIGEM_MERC, which taxes() fills with ids 0 to 8.
    int origin;
    // List price in cents; the sale price of each copy and the three regular price tables are
    // derived from it.
    long long priceCents;
};

// products() reads this array with p % size, so the scale only decides how many times the list is
// repeated, never which entries exist.
constexpr std::array<ProductBase, DemoShape::kProductsPerUnit> kProducts{{
    {"Pão Francês", "un", "19059090", 0, 80},
    {"Pão de Queijo Mineiro 1 kg", "pct", "19059090", 0, 2490},
    {"Biscoito de Polvilho D'Ouro", "pct", "19053100", 0, 650},
    {"Rosca de Coco Caseira", "un", "19059090", 0, 1200},
    {"Bolo de Fubá com Erva-Doce", "un", "19059090", 0, 1800},
    {"Queijo Minas Frescal", "kg", "04061010", 0, 3890},
    {"Queijo Canastra Curado", "kg", "04069090", 0, 7990},
    {"Requeijão Cremoso 200 g", "un", "04061090", 0, 990},
    {"Doce de Leite Viçosa 400 g", "un", "17049020", 0, 1450},
    {"Goiabada Cascão 600 g", "un", "20079990", 0, 1190},
    {"Café Torrado e Moído 500 g", "pct", "09012100", 0, 1790},
    {"Açúcar Cristal 5 kg", "pct", "17019900", 0, 2250},
    {"Farinha de Mandioca Torrada", "kg", "11062000", 0, 890},
    {"Fubá Mimoso 1 kg", "kg", "11022000", 0, 450},
    {"Feijão Carioca 1 kg", "kg", "07133319", 0, 840},
    {"Arroz Agulhinha Tipo 1 5 kg", "pct", "10063021", 0, 2790},
    {"Óleo de Soja 900 ml", "un", "15079011", 0, 790},
    {"Manteiga com Sal 200 g", "un", "04051000", 0, 1290},
    {"Linguiça Toscana", "kg", "16010000", 0, 2690},
    {"Salame Italiano Fatiado", "pct", "16010000", 1, 1590},
    {"Azeite de Oliva Português 500 ml", "un", "15091000", 1, 3990},
    {"Cachaça Artesanal Pé-de-Serra", "un", "22089000", 0, 4500},
    {"Licor de Jabuticaba", "un", "22087000", 0, 3200},
    {"Mel Silvestre 500 g", "un", "04090000", 0, 2800},
    {"Pé de Moleque", "un", "17049090", 0, 250},
    {"Paçoca de Amendoim", "un", "17049090", 0, 150},
    {"Geleia de Amora da Serra", "un", "20079990", 0, 1690},
    {"Torresmo Pururuca", "pct", "16025000", 0, 990},
    {"Cerveja Artesanal Pilsen 600 ml", "un", "22030000", 0, 1490},
    {"Água Mineral 1,5 l", "un", "22011000", 0, 350},
}};

// One TAB_NCM_NBS row; the two rates are kept as text and parsed by dec when written.
struct Ncm {
    const char* code;
    const char* description;
    const char* national;
    const char* imported;
};

// Holds every NCM code used by the catalogue plus the one of the packaging product written at the
// end of products().
constexpr std::array<Ncm, 25> kNcms{{
    {"19059090", "Outros produtos de padaria", "13.45", "19.80"},
    {"19053100", "Bolachas e biscoitos adicionados de edulcorante", "16.20", "22.10"},
    {"04061010", "Queijo minas frescal", "12.30", "18.70"},
    {"04069090", "Outros queijos", "12.30", "18.70"},
    {"04061090", "Requeijão e outros queijos frescos", "12.30", "18.70"},
    {"17049020", "Doce de leite", "15.10", "21.60"},
    {"17049090", "Outros produtos de confeitaria sem cacau", "15.10", "21.60"},
    {"20079990", "Doces e geleias de frutas", "14.80", "20.90"},
    {"09012100", "Café torrado, não descafeinado", "11.60", "17.20"},
    {"17019900", "Outros açúcares de cana", "13.90", "19.30"},
    {"11062000", "Farinha de mandioca", "7.60", "12.40"},
    {"11022000", "Farinha de milho (fubá)", "7.60", "12.40"},
    {"07133319", "Feijão comum, exceto para semeadura", "7.20", "11.90"},
    {"10063021", "Arroz semibranqueado ou branqueado, polido", "7.20", "11.90"},
    {"15079011", "Óleo de soja refinado", "12.10", "17.50"},
    {"04051000", "Manteiga", "13.40", "19.60"},
    {"16010000", "Enchidos e produtos semelhantes, de carne", "14.90", "21.30"},
    {"16025000", "Preparações e conservas de carne bovina", "14.90", "21.30"},
    {"15091000", "Azeite de oliva virgem", "12.80", "25.40"},
    {"22089000", "Aguardentes, licores e outras bebidas espirituosas", "38.20", "45.10"},
    {"22087000", "Licores", "38.20", "45.10"},
    {"22030000", "Cervejas de malte", "30.10", "36.40"},
    {"04090000", "Mel natural", "9.80", "15.60"},
    {"22011000", "Águas minerais e gaseificadas", "17.40", "23.90"},
    {"48191000", "Caixas de papel ou cartão ondulados", "15.30", "21.00"},
}};

// Combined with kOwners by customerName: 20 kinds times 20 owners give 400 distinct names before a
// numeric suffix is needed.
constexpr std::array<const char*, 20> kKinds{{
    "Padaria",      "Mercearia",     "Açougue",        "Bar",          "Lanchonete",
    "Supermercado", "Empório",       "Quitanda",       "Armazém",      "Mercadinho",
    "Confeitaria",  "Sorveteria",    "Cantina",        "Restaurante",  "Pizzaria",
    "Hortifrúti",   "Distribuidora", "Casa de Carnes", "Panificadora", "Doceria",
}};

// Second half of the customer names; the index is rotated per block of 20 customers by
// customerName.
constexpr std::array<const char*, 20> kOwners{{
    "D'Ávila",        "São João",      "Conceição",
    "do Zé",          "da Glória",     "Irmãos Araújo",
    "D'Oeste",        "Santa Luzia",   "Nossa Senhora Aparecida",
    "do Sebastião",   "Três Corações", "Pão d'Água",
    "Estrela D'Alva", "Bom Jesus",     "São Benedito",
    "da Praça",       "Caiçara",       "Sabiá",
    "Ipê Amarelo",    "Beija-Flor",
}};

// Chosen per address as (person id + address number) % 8, so a person's second address sits on
// another street.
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

// Chosen like the streets, modulo 6.
constexpr std::array<const char*, 6> kDistricts{{
    "Centro",
    "São Geraldo",
    "Bom Pastor",
    "Matozinhos",
    "Senhor dos Montes",
    "Fábricas",
}};

// Contact names chosen as (person id + contact number) % 8.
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

// ------------------------------------------------------------------------------------------------

class DemoWriter {
public:
    // The current date is read once, so every date of one run derives from the same day even if
    // writing crosses midnight; the connection is held by reference and must outlive the writer.
    DemoWriter(db::Connection& conn, int scale) : conn_(conn), scale_(scale), today_(Date::today()) {}

    // The order is required: users, places, taxes, documents and payments must exist before
    // products and people refer to them, people() must fill cleanCustomers_ before financial()
    // uses it, and generators() must run last to see the final key counters.
    void run() {
        usersAndPermissions();
        places();
        taxes();
        documentSetup();
        paymentSetup();
        products();
        // Also fills cleanCustomers_ and advances the address and contact key counters.
        people();
        // Writes open and paid items only for the customers people() recorded in cleanCustomers_.
        financial();
        mail();
        numberBlocks();
        parameters();
        // Restarts two sequences from values the earlier sections computed.
        generators();
    }

private:
    // Writes three user groups, four users with their area flags, and two forms whose components
    // and grants give the billing group partial access.
    void usersAndPermissions() {
        db::Transaction tx(conn_);
        // Group ids come from demo constants so the users below and the grants can refer to them.
        Inserter groups(tx, "SIS_GR_USUARIO", {"ID_GR_USUARIO", "NM_GR_USUARIO"});
        groups.row({{"ID_GR_USUARIO", demo::kAdminGroup}, {"NM_GR_USUARIO", "Administrador"}});
        groups.row({{"ID_GR_USUARIO", demo::kSellerGroup}, {"NM_GR_USUARIO", "Vendedores"}});
        groups.row({{"ID_GR_USUARIO", demo::kBillingGroup}, {"NM_GR_USUARIO", "Faturamento"}});

        // The ST_ columns are S/N area flags; ST_RESTRICAO_NF and ST_RESTRICAO_CLI limit what a
        // user sees.
        Inserter users(tx, "SIS_USUARIO",
                       {"ID_USUARIO", "NM_USUARIO", "ID_PESSOA", "ID_GR_USUARIO", "NM_ACESSO", "DS_SENHA",
                        "ST_RH", "ST_COMPRA", "ST_COMERCIAL", "ST_OPERACIONAL", "ST_FINANCEIRO",
                        "ST_RESTRICAO_NF", "ST_RESTRICAO_CLI"});
        // The administrator has every area open and no restriction, and names no ID_PESSOA, so
        // that column is null.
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
        // Same flags as the first seller; ID_PESSOA points at the seller person that people()
        // writes later in the run.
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
        // The billing user uses a literal id and login rather than demo constants, and is linked
        // to no person.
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
        // Form 1 receives four standard buttons plus a print button below.
        forms.row({{"ID_FORM", 1}, {"NM_FORM", "frmRelViagem"}, {"DS_CAPTION", "Relatórios de Viagem"}});
        forms.row({{"ID_FORM", 2},
                   {"NM_FORM", "frmInclusaoFaixaNf"},
                   {"DS_CAPTION", "Faixas de Numeração de Documentos"}});
        // Components are the buttons of a form; grants link a group to a component id.
        Inserter components(
            tx, "SIS_COMPONENTE",
            {"ID_COMPONENTE", "ID_FORM", "NM_COMPONENTE", "NM_CLASSE", "DS_CAPTION", "ST_ATIVO"});
        Inserter grants(tx, "SIS_EVENTO_AUTORIZADO",
                        {"ID_EVENTO_AUTORIZADO", "ID_GR_USUARIO", "ID_COMPONENTE"});
        // Running counters that give consecutive keys across both forms; after ++component the
        // variable holds the key of the row just written, which the grant then refers to.
        int component = 0, grant = 0;
        // Each form gets the same four buttons, so form 1 has components 1 to 4 and form 2 has
        // components 5 to 8.
        for (int form : {1, 2}) {
            for (const auto& [name, caption] :
                 std::initializer_list<std::pair<const char*, const char*>>{{"cpfIncluir", "Incluir"},
                                                                            {"cpfAlterar", "Alterar"},
                                                                            {"cpfExcluir", "Excluir"},
                                                                            {"cpfConsulta", "Consulta"}}) {
                components.row({{"ID_COMPONENTE", ++component},
                                {"ID_FORM", form},
                                {"NM_COMPONENTE", name},
                                {"NM_CLASSE", name},
                                {"DS_CAPTION", caption},
                                {"ST_ATIVO", "S"}});
                // Copied into a std::string so the comparisons below compare text rather than
                // pointers.
                const std::string n = name;
                // Grants Consulta on both forms and Alterar on form 1 only: components 2 and 4 of
                // form 1 and component 8 of form 2 become grants 1 to 3.
                if (n == "cpfConsulta" || (form == 1 && n == "cpfAlterar"))
                    grants.row({{"ID_EVENTO_AUTORIZADO", ++grant},
                                {"ID_GR_USUARIO", demo::kBillingGroup},
                                {"ID_COMPONENTE", component}});
            }
        }
        // The print button becomes component 9 on form 1 and is granted to the billing group as
        // grant 4.
        components.row({{"ID_COMPONENTE", ++component},
                        {"ID_FORM", 1},
                        {"NM_COMPONENTE", "bttImprimir"},
                        {"NM_CLASSE", "TBitBtn"},
                        {"DS_CAPTION", "Imprimir"},
                        {"ST_ATIVO", "S"}});
        grants.row({{"ID_EVENTO_AUTORIZADO", ++grant},
                    {"ID_GR_USUARIO", demo::kBillingGroup},
                    {"ID_COMPONENTE", component}});
        // Commits this section before the next one opens its own transaction.
        tx.commit();
    }

    // Writes one country, two state statuses, seven states, the fourteen cities and the two sales
    // regions customers are assigned to.
    void places() {
        db::Transaction tx(conn_);
        // A temporary inserter is enough for the single country row; states refer to its id 1.
        Inserter(tx, "TAB_PAIS", {"ID_PAIS", "NM_PAIS", "CD_PAIS"})
            .row({{"ID_PAIS", 1}, {"NM_PAIS", "Brasil"}, {"CD_PAIS", 1058}});
        Inserter st(tx, "FIX_ST_ESTADO", {"ID_ST_ESTADO", "DS_ST_ESTADO"});
        st.row({{"ID_ST_ESTADO", 1}, {"DS_ST_ESTADO", "Estado de origem da empresa"}});
        st.row({{"ID_ST_ESTADO", 2}, {"DS_ST_ESTADO", "Outros estados"}});

        Inserter states(tx, "TAB_ESTADO",
                        {"SG_ESTADO", "NM_ESTADO", "NO_IE_SUBST", "ID_ST_ESTADO", "PO_ALIQ_ICMS", "ID_PAIS",
                         "CD_ESTADO", "PO_ALIQ_ICMS_CT"});
        // Local description of a state row: abbreviation, name, ICMS rate as text and numeric
        // state code.
        struct State {
            const char *uf, *name, *rate;
            int code;
        };
        for (const State& s :
             {State{"MG", "Minas Gerais", "18.00", 31}, State{"SP", "São Paulo", "18.00", 35},
              State{"RJ", "Rio de Janeiro", "20.00", 33}, State{"ES", "Espírito Santo", "17.00", 32},
              State{"GO", "Goiás", "17.00", 52}, State{"BA", "Bahia", "20.50", 29},
              State{"PR", "Paraná", "19.50", 41}}) {
            // The home state gets status 1 and an 18.00 rate in PO_ALIQ_ICMS_CT; every other state
            // gets status 2 and 12.00.
            const bool home = std::string(s.uf) == "MG";
            states.row({{"SG_ESTADO", s.uf},
                        {"NM_ESTADO", s.name},
                        {"ID_ST_ESTADO", home ? 1 : 2},
                        {"PO_ALIQ_ICMS", dec(s.rate)},
                        {"ID_PAIS", 1},
                        {"CD_ESTADO", s.code},
                        {"PO_ALIQ_ICMS_CT", dec(home ? "18.00" : "12.00")}});
        }

        // One row per kCities entry, including the two that no address uses.
        Inserter cities(tx, "TAB_CIDADE", {"ID_CIDADE", "NM_CIDADE", "SG_ESTADO", "CD_MUNICIPIO"});
        for (const City& c : kCities)
            cities.row(
                {{"ID_CIDADE", c.id}, {"NM_CIDADE", c.name}, {"SG_ESTADO", c.uf}, {"CD_MUNICIPIO", c.ibge}});

        // The clean region is visited every 7 and the problem region every 15, per
        // QT_FREQUENCIA_VISITA.
        Inserter regions(tx, "TAB_REGIAO_VENDA",
                         {"ID_REGIAO_VENDA", "NM_REGIAO_VENDA", "QT_FREQUENCIA_VISITA"});
        regions.row({{"ID_REGIAO_VENDA", demo::kCleanRegion},
                     {"NM_REGIAO_VENDA", "Rota Norte - São João"},
                     {"QT_FREQUENCIA_VISITA", 7}});
        regions.row({{"ID_REGIAO_VENDA", demo::kProblemRegion},
                     {"NM_REGIAO_VENDA", "Rota Sul - Pau d'Alho"},
                     {"QT_FREQUENCIA_VISITA", 15}});
        tx.commit();
    }

    // Writes the goods origins, ICMS groups, taxation codes, ICMS rules and the rules linking
    // groups to them, the NCM rates and three product types.
    void taxes() {
        db::Transaction tx(conn_);
        Inserter origins(tx, "FIX_ORIGEM_MERC", {"ID_ORIGEM_MERC", "DS_ORIGEM_MERC"});
        // Nine descriptions indexed by origin id 0 to 8; products use ids 0 and 1 only.
        const char* originNames[] = {
            "Nacional",
            "Estrangeira - importação direta",
            "Estrangeira - adquirida no mercado interno",
            "Nacional com conteúdo de importação superior a 40%",
            "Nacional produzida conforme processos produtivos básicos",
            "Nacional com conteúdo de importação inferior ou igual a 40%",
            "Estrangeira - importação direta, sem similar nacional",
            "Estrangeira - mercado interno, sem similar nacional",
            "Nacional com conteúdo de importação superior a 70%",
        };
        // The bound 9 matches the nine names above, and the ids start at 0 rather than 1.
        for (int i = 0; i < 9; ++i)
            origins.row({{"ID_ORIGEM_MERC", i}, {"DS_ORIGEM_MERC", originNames[i]}});

        // The second description is longer than the 50 characters a kit shows.
        Inserter groups(tx, "TAB_GRUPO_ICMS", {"ID_GRUPO_ICMS", "DS_GRUPO_ICMS"});
        // Group ids 1 to 3; products() assigns them in turn as p % 3 + 1.
        groups.row({{"ID_GRUPO_ICMS", 1}, {"DS_GRUPO_ICMS", "Produtos tributados integralmente"}});
        groups.row({{"ID_GRUPO_ICMS", 2},
                    {"DS_GRUPO_ICMS", "Produtos sujeitos à substituição tributária no estado de MG"}});
        groups.row({{"ID_GRUPO_ICMS", 3}, {"DS_GRUPO_ICMS", "Produtos isentos (hortifrutigranjeiros)"}});

        Inserter tribut(
            tx, "FIX_TRIBUT_ICMS",
            {"ID_TRIBUT_ICMS", "DS_TRIBUT_ICMS", "TP_TRIBUT_SINTEGRA", "TP_TRIBUT_PDV", "ST_SUBST_TRIB"});
        // Codes 1 to 4 are the ICMS taxation types; the rules below refer to ids 1 to 3.
        tribut.row({{"ID_TRIBUT_ICMS", 1},
                    {"DS_TRIBUT_ICMS", "00 - Tributada integralmente"},
                    {"TP_TRIBUT_SINTEGRA", "T"},
                    {"TP_TRIBUT_PDV", "T"},
                    {"ST_SUBST_TRIB", "N"}});
        tribut.row({{"ID_TRIBUT_ICMS", 2},
                    {"DS_TRIBUT_ICMS", "10 - Tributada e com ICMS por substituição tributária"},
                    {"TP_TRIBUT_SINTEGRA", "T"},
                    {"TP_TRIBUT_PDV", "F"},
                    {"ST_SUBST_TRIB", "S"}});
        tribut.row({{"ID_TRIBUT_ICMS", 3},
                    {"DS_TRIBUT_ICMS", "40 - Isenta"},
                    {"TP_TRIBUT_SINTEGRA", "I"},
                    {"TP_TRIBUT_PDV", "I"},
                    {"ST_SUBST_TRIB", "N"}});
        tribut.row({{"ID_TRIBUT_ICMS", 4},
                    {"DS_TRIBUT_ICMS", "60 - ICMS cobrado anteriormente por substituição tributária"},
                    {"TP_TRIBUT_SINTEGRA", "F"},
                    {"TP_TRIBUT_PDV", "F"},
                    {"ST_SUBST_TRIB", "S"}});

        Inserter rules(tx, "TAB_REGRA_ICMS",
                       {"ID_REGRA_ICMS", "ID_TRIBUT_ICMS", "DS_REGRA_ICMS", "PO_ALIQ_ICMS", "PO_REDUCAO_ICMS",
                        "TX_MSG_FISCO", "DT_VALIDADE", "PO_VAL_AGREGADO", "PO_ALIQ_ICMS_ST",
                        "PO_REDUCAO_ICMS_ST", "PO_REDUCAO_BC_ICMS", "CD_CSOSN"});
        // Only this rule has a validity date, one year after today; the other rules leave
        // DT_VALIDADE null.
        rules.row({{"ID_REGRA_ICMS", 1},
                   {"ID_TRIBUT_ICMS", 1},
                   {"DS_REGRA_ICMS", "Tributação normal 18%"},
                   {"PO_ALIQ_ICMS", dec("18.00")},
                   {"PO_REDUCAO_ICMS", dec("0")},
                   {"DT_VALIDADE", daysFrom(today_, 365)},
                   {"PO_VAL_AGREGADO", dec("0")},
                   {"CD_CSOSN", "101"}});
        // Substitution rule: the 35.0000 in PO_VAL_AGREGADO is the added-value margin named in its
        // description.
        rules.row({{"ID_REGRA_ICMS", 2},
                   {"ID_TRIBUT_ICMS", 2},
                   {"DS_REGRA_ICMS", "Substituição tributária - MVA 35%"},
                   {"PO_ALIQ_ICMS", dec("18.00")},
                   {"PO_REDUCAO_ICMS", dec("0")},
                   {"TX_MSG_FISCO", "ICMS retido por substituição tributária conforme RICMS/MG."},
                   {"PO_VAL_AGREGADO", dec("35.0000")},
                   {"PO_ALIQ_ICMS_ST", dec("18.00")},
                   {"PO_REDUCAO_ICMS_ST", dec("0")},
                   {"PO_REDUCAO_BC_ICMS", dec("0")},
                   {"CD_CSOSN", "201"}});
        // Exemption rule with a zero rate and no reduction or validity columns.
        rules.row({{"ID_REGRA_ICMS", 3},
                   {"ID_TRIBUT_ICMS", 3},
                   {"DS_REGRA_ICMS", "Isenção - hortifrutigranjeiros"},
                   {"PO_ALIQ_ICMS", dec("0")},
                   {"TX_MSG_FISCO", "Isento do ICMS conforme Anexo I do RICMS/MG."},
                   {"CD_CSOSN", "300"}});

        // The last group rule names no nature: the kit receives null there.
        Inserter groupRules(tx, "TAB_REGRA_GRUPO",
                            {"ID_REGRA_GRUPO", "ID_GRUPO_ICMS", "ID_REGRA_ICMS", "CT_CONSUMIDOR_REVENDEDOR",
                             "NO_PRIORIDADE", "CD_SG_ESTADO", "CD_NAT_OPERACAO"});
        // Each group points at the rule with the same id; CD_SG_ESTADO and CD_NAT_OPERACAO hold
        // comma-separated lists of states and CFOP codes, matching the CD_CFOP values of the
        // natures written in documentSetup().
        groupRules.row({{"ID_REGRA_GRUPO", 1},
                        {"ID_GRUPO_ICMS", 1},
                        {"ID_REGRA_ICMS", 1},
                        {"CT_CONSUMIDOR_REVENDEDOR", "R"},
                        {"NO_PRIORIDADE", 1},
                        {"CD_SG_ESTADO", "MG,SP,RJ,ES"},
                        {"CD_NAT_OPERACAO", "5102,6102"}});
        groupRules.row({{"ID_REGRA_GRUPO", 2},
                        {"ID_GRUPO_ICMS", 2},
                        {"ID_REGRA_ICMS", 2},
                        {"CT_CONSUMIDOR_REVENDEDOR", "R"},
                        {"NO_PRIORIDADE", 1},
                        {"CD_SG_ESTADO", "MG"},
                        {"CD_NAT_OPERACAO", "5405"}});
        groupRules.row({{"ID_REGRA_GRUPO", 3},
                        {"ID_GRUPO_ICMS", 3},
                        {"ID_REGRA_ICMS", 3},
                        {"CT_CONSUMIDOR_REVENDEDOR", "C"},
                        {"NO_PRIORIDADE", 2},
                        {"CD_SG_ESTADO", "MG,SP"},
                        {"CD_NAT_OPERACAO", ""}});

        // One row per kNcms entry, with both rates parsed from text.
        Inserter ncm(tx, "TAB_NCM_NBS", {"CD_NCM_NBS", "DS_NCM_NBS", "PO_ALIQ_NAC", "PO_ALIQ_IMP"});
        for (const Ncm& n : kNcms) {
            ncm.row({{"CD_NCM_NBS", n.code},
                     {"DS_NCM_NBS", n.description},
                     {"PO_ALIQ_NAC", dec(n.national)},
                     {"PO_ALIQ_IMP", dec(n.imported)}});
        }

        // Product type 2 has the EFD item type 2 (packaging), whose products go to the kit even when not for
        // sale.
        Inserter types(tx, "TAB_TIPO_PRODUTO",
                       {"ID_TP_PRODUTO", "NM_TP_PRODUTO", "CT_MAT_PRIMA", "CT_MERCADORIA", "CT_EMBALAGEM",
                        "CT_ELABORACAO", "CT_ACABADO", "CT_EM_USO", "CT_CONSUMO", "CT_EQUIPAMENTO",
                        "CT_MAT_DIRETO", "CT_MAT_INDIRETO", "CT_MAT_SEGURANCA", "CT_FERRAMENTA",
                        "ID_TIPO_ITEM_EFD", "CT_AVALIACAO_META_VENDA", "ST_EXIGE_ESPECIFICACAO"});
        // efd is written to ID_TIPO_ITEM_EFD.
        struct Type {
            int id;
            const char* name;
            int efd;
        };
        // Three types; each sets exactly one of the merchandise, packaging and consumption flags
        // from its id, and only type 1 counts toward sales targets.
        for (const Type& t : {Type{1, "Mercadoria para revenda", 0}, Type{2, "Embalagem", 2},
                              Type{3, "Material de uso e consumo", 7}}) {
            types.row({{"ID_TP_PRODUTO", t.id},
                       {"NM_TP_PRODUTO", t.name},
                       {"CT_MAT_PRIMA", "N"},
                       {"CT_MERCADORIA", flag(t.id == 1)},
                       {"CT_EMBALAGEM", flag(t.id == 2)},
                       {"CT_ELABORACAO", "N"},
                       {"CT_ACABADO", "N"},
                       {"CT_EM_USO", "N"},
                       {"CT_CONSUMO", flag(t.id == 3)},
                       {"CT_EQUIPAMENTO", "N"},
                       {"CT_MAT_DIRETO", "N"},
                       {"CT_MAT_INDIRETO", "N"},
                       {"CT_MAT_SEGURANCA", "N"},
                       {"CT_FERRAMENTA", "N"},
                       {"ID_TIPO_ITEM_EFD", t.efd},
                       {"CT_AVALIACAO_META_VENDA", flag(t.id == 1)},
                       {"ST_EXIGE_ESPECIFICACAO", "N"}});
        }
        tx.commit();
    }

    // Writes printers, document types, document models, document situations, financial reasons,
    // operation natures and two option lists.
    void documentSetup() {
        db::Transaction tx(conn_);
        Inserter printers(tx, "FIX_IMPRESSORA",
                          {"ID_IMPRESSORA", "NM_IMPRESSORA", "CD_RESET", "CD_10CPI", "CD_12CPI", "CD_20CPI",
                           "CD_EXPANDIDO", "CD_DESEXPANDIDO", "CD_ENFANTIZADO", "CD_DESENFANTIZADO",
                           "CD_NEGRITO", "CD_DESNEGRITO", "CD_8LPI", "CD_6LPI", "CD_15CPI", "CD_17CPI"});
        // Printer control sequences are stored as comma-separated decimal byte codes; the second
        // printer defines only its reset sequence.
        printers.row({{"ID_IMPRESSORA", 1},
                      {"NM_IMPRESSORA", "Matricial 80 colunas"},
                      {"CD_RESET", "27,64"},
                      {"CD_10CPI", "27,80"},
                      {"CD_12CPI", "27,77"},
                      {"CD_20CPI", "27,15"},
                      {"CD_EXPANDIDO", "27,87,1"},
                      {"CD_DESEXPANDIDO", "27,87,0"},
                      {"CD_ENFANTIZADO", "27,69"},
                      {"CD_DESENFANTIZADO", "27,70"},
                      {"CD_NEGRITO", "27,71"},
                      {"CD_DESNEGRITO", "27,72"},
                      {"CD_8LPI", "27,48"},
                      {"CD_6LPI", "27,50"},
                      {"CD_15CPI", "27,103"},
                      {"CD_17CPI", "15"}});
        printers.row(
            {{"ID_IMPRESSORA", 2}, {"NM_IMPRESSORA", "Térmica portátil 80 mm"}, {"CD_RESET", "27,64"}});

        // Ids 1 to 3 are referenced by ID_TP_DOCUMENTO of the models below.
        Inserter docTypes(tx, "FIX_TP_DOCUMENTO", {"ID_TP_DOCUMENTO", "DS_TP_DOCUMENTO"});
        docTypes.row({{"ID_TP_DOCUMENTO", 1}, {"DS_TP_DOCUMENTO", "Nota Fiscal"}});
        docTypes.row({{"ID_TP_DOCUMENTO", 2}, {"DS_TP_DOCUMENTO", "Pedido de Venda"}});
        docTypes.row({{"ID_TP_DOCUMENTO", 3}, {"DS_TP_DOCUMENTO", "Nota Fiscal Eletrônica"}});

        Inserter models(tx, "FIX_MODELO_DOC",
                        {"ID_MODELO_DOC", "CD_MODELO_DOC", "DS_MODELO_DOC", "QT_MAX_ITEM", "QT_MAX_PARCELA",
                         "NM_IMPRESSORA", "QT_COPIAS", "ID_IMPRESSORA", "QT_MAX_SERVICO",
                         "QT_LINHAS_CABECALHO", "VL_MARGEM_SUPERIOR", "VL_MARGEM_ESQUERDA", "TP_IMPRESSORA",
                         "NM_CLIENTE", "ID_TP_DOCUMENTO"});
        // The invoice model prints on printer 1 with margins and 12 header lines.
        models.row({{"ID_MODELO_DOC", demo::kModelNf},
                    {"CD_MODELO_DOC", "01"},
                    {"DS_MODELO_DOC", "Nota Fiscal Modelo 1/1A"},
                    {"QT_MAX_ITEM", 30},
                    {"QT_MAX_PARCELA", 6},
                    {"NM_IMPRESSORA", "Matricial 80 colunas"},
                    {"QT_COPIAS", 1},
                    {"ID_IMPRESSORA", 1},
                    {"QT_MAX_SERVICO", 0},
                    {"QT_LINHAS_CABECALHO", 12},
                    {"VL_MARGEM_SUPERIOR", dec("0.50")},
                    {"VL_MARGEM_ESQUERDA", dec("0.30")},
                    {"TP_IMPRESSORA", "M"},
                    {"ID_TP_DOCUMENTO", 1}});
        // The order model prints two copies on printer 2 with no margins.
        models.row({{"ID_MODELO_DOC", demo::kModelPedido},
                    {"CD_MODELO_DOC", "PV"},
                    {"DS_MODELO_DOC", "Pedido de Venda"},
                    {"QT_MAX_ITEM", 60},
                    {"QT_MAX_PARCELA", 6},
                    {"NM_IMPRESSORA", "Térmica portátil 80 mm"},
                    {"QT_COPIAS", 2},
                    {"ID_IMPRESSORA", 2},
                    {"QT_MAX_SERVICO", 0},
                    {"QT_LINHAS_CABECALHO", 6},
                    {"VL_MARGEM_SUPERIOR", dec("0")},
                    {"VL_MARGEM_ESQUERDA", dec("0")},
                    {"TP_IMPRESSORA", "T"},
                    {"ID_TP_DOCUMENTO", 2}});
        // Model 55 has no printer, copies or margins; the shipment, return and consumer natures
        // refer to it by the literal 55.
        models.row({{"ID_MODELO_DOC", 55},
                    {"CD_MODELO_DOC", "55"},
                    {"DS_MODELO_DOC", "Nota Fiscal Eletrônica"},
                    {"QT_MAX_ITEM", 990},
                    {"QT_MAX_PARCELA", 12},
                    {"ID_TP_DOCUMENTO", 3}});

        // Situation ids are 1 to 6, one past the array index.
        Inserter situations(tx, "FIX_ST_NF", {"ID_ST_NF", "NM_ST_NF"});
        const char* situationNames[] = {"Aberto",    "Pendente", "Emitido",
                                        "Cancelado", "Faturado", "Em processamento"};
        for (int i = 0; i < 6; ++i)
            situations.row({{"ID_ST_NF", i + 1}, {"NM_ST_NF", situationNames[i]}});

        // Reasons the sellers may use (expenses and sales) and those of the natures below.
        Inserter reasons(
            tx, "TAB_MOTIVO_FINANC",
            {"ID_MOTIVO_FINANC", "DS_MOTIVO_FINANC", "DS_HISTORICO", "ID_TP_MOV_FINANC", "ST_USO_VENDEDOR"});
        // kind goes to ID_TP_MOV_FINANC; the sale reasons use 2, which is also the type
        // financial() writes, and seller sets ST_USO_VENDEDOR.
        struct Reason {
            int id;
            const char *name, *history;
            int kind;
            bool seller;
        };
        for (const Reason& r : {Reason{1, "Venda de mercadorias", "Venda conforme nota fiscal", 2, true},
                                Reason{2, "Venda por pedido", "Venda conforme pedido", 2, true},
                                Reason{3, "Bonificação a cliente", "Bonificação de mercadorias", 2, false},
                                Reason{4, "Combustível", "Abastecimento do veículo", 3, true},
                                Reason{5, "Alimentação na viagem", "Refeição do vendedor", 3, true},
                                Reason{6, "Hospedagem", "Pernoite em hotel", 3, true},
                                Reason{7, "Pedágio", "Pedágio na rodovia", 3, true},
                                Reason{8, "Aluguel do depósito", "Aluguel mensal", 1, false},
                                Reason{9, "Manutenção do veículo", "Borracharia e oficina", 3, true}}) {
            reasons.row({{"ID_MOTIVO_FINANC", r.id},
                         {"DS_MOTIVO_FINANC", r.name},
                         {"DS_HISTORICO", r.history},
                         {"ID_TP_MOV_FINANC", r.kind},
                         {"ST_USO_VENDEDOR", flag(r.seller)}});
        }

        // Operation natures pair a CFOP with a document model, series, financial reason and stock
        // movement.
        Inserter natures(tx, "TAB_NAT_OPERACAO",
                         {"ID_NAT_OPERACAO",
                          "NM_NATUREZA_INTERNO",
                          "CD_INTERNO",
                          "CD_CFOP",
                          "NM_CFOP",
                          "ST_FINANCEIRO",
                          "ST_TRIB_ICMS",
                          "ST_TRIB_IPI",
                          "ID_MOTIVO_FINANC",
                          "ID_TP_MOV_ESTOQUE",
                          "TX_MSG_FISCO",
                          "ID_MODELO_DOC",
                          "DS_SERIE_NF",
                          "TX_OBSERVACOES",
                          "ID_MODELO_DOC_FISCAL",
                          "DS_ESPECIE",
                          "DS_MARCA",
                          "ID_TP_FRETE",
                          "ID_CLASSE_OPERACAO",
                          "ST_CALCULAR_IMPOSTOS",
                          "ST_SOMAR_ICMS",
                          "TX_FINAL",
                          "ST_COMPRA",
                          "ST_COMERCIAL",
                          "ST_OPERACIONAL",
                          "ST_REMESSA",
                          "ST_RETORNO"});
        // fiscalModel is a Value so order natures can leave ID_MODELO_DOC_FISCAL null while
        // invoice natures carry a model id.
        struct Nature {
            int id;
            const char *name, *code, *cfop, *cfopName;
            int model;
            const char* series;
            Value fiscalModel;
            int reason;
            bool financial, shipment, giveBack;
        };
        // Invoice natures use reason 1, order natures reason 2 and the bonificação nature reason
        // 3; only the shipment and return natures have financial off.
        const Nature list[] = {
            {demo::kNatNf, "Venda dentro do estado", "VDE", "5102", "Venda de mercadoria", demo::kModelNf,
             demo::kSeriesNf, 1, 1, true, false, false},
            {demo::kNatNfFora, "Venda fora do estado", "VFE", "6102", "Venda de mercadoria", demo::kModelNf,
             demo::kSeriesNf, 1, 1, true, false, false},
            {demo::kNatPedido, "Pedido de venda", "PED", "5102", "Venda de mercadoria", demo::kModelPedido,
             demo::kSeriesPedido, nullptr, 2, true, false, false},
            {demo::kNatPedidoNfe, "Pedido para NF-e", "PNF", "5102", "Venda de mercadoria",
             demo::kModelPedido, demo::kSeriesPedido, nullptr, 2, true, false, false},
            {demo::kNatBonificacao, "Pedido de bonificação", "BON", "5910", "Remessa em bonificação",
             demo::kModelPedido, demo::kSeriesPedido, nullptr, 3, false, false, false},
            {demo::kNatRemessa, "Remessa para venda fora do estabelecimento", "REM", "5904",
             "Remessa p/ venda fora estab.", 55, "1", 55, 1, false, true, false},
            {demo::kNatRetorno, "Retorno de remessa para venda", "RET", "1904", "Retorno de remessa", 55, "1",
             55, 1, false, false, true},
            {demo::kNatConsumidor, "Venda a consumidor final (balcão)", "VCF", "5405", "Venda ao consumidor",
             55, "1", 55, 1, true, false, false},
        };
        // Stock movement 1 is used for the return nature and 2 for every other one; ST_OPERACIONAL
        // is set for shipment or return natures.
        for (const Nature& n : list) {
            natures.row(
                {{"ID_NAT_OPERACAO", n.id},
                 {"NM_NATUREZA_INTERNO", n.name},
                 {"CD_INTERNO", n.code},
                 {"CD_CFOP", n.cfop},
                 {"NM_CFOP", n.cfopName},
                 {"ST_FINANCEIRO", flag(n.financial)},
                 {"ST_TRIB_ICMS", "S"},
                 {"ST_TRIB_IPI", "N"},
                 {"ID_MOTIVO_FINANC", n.reason},
                 {"ID_TP_MOV_ESTOQUE", n.giveBack ? 1 : 2},
                 {"TX_MSG_FISCO", "Documento emitido por empresa optante pelo regime normal de apuração."},
                 {"ID_MODELO_DOC", n.model},
                 {"DS_SERIE_NF", n.series},
                 {"TX_OBSERVACOES", "Mercadoria entregue em veículo próprio da empresa."},
                 {"ID_MODELO_DOC_FISCAL", n.fiscalModel},
                 {"DS_ESPECIE", "Volumes"},
                 {"DS_MARCA", "Águia D'Oeste"},
                 {"ID_TP_FRETE", 0},
                 {"ID_CLASSE_OPERACAO", 1},
                 {"ST_CALCULAR_IMPOSTOS", "S"},
                 {"ST_SOMAR_ICMS", "N"},
                 {"TX_FINAL", "Obrigado pela preferência!"},
                 {"ST_COMPRA", "N"},
                 {"ST_COMERCIAL", "S"},
                 {"ST_OPERACIONAL", flag(n.shipment || n.giveBack)},
                 {"ST_REMESSA", flag(n.shipment)},
                 {"ST_RETORNO", flag(n.giveBack)}});
        }

        // List 64 holds the occurrence reasons; list 12 is another list the kits never receive.
        Inserter options(tx, "TAB_OPCAO_TABELA",
                         {"ID_OPCAO_TABELA", "DS_OPCAO_TABELA", "ID_TABELA", "CD_OPCAO_TABELA", "DS_OBS"});
        // Visit reasons get list 64 and two-digit codes 01 to 06 from their running id.
        const char* reasonsOfVisit[] = {
            "Cliente fechado",    "Sem estoque no cliente",  "Preço acima da concorrência",
            "Visita de cortesia", "Reclamação de qualidade", "Cliente pediu retorno na próxima semana"};
        // One counter for both lists, so the two entries of list 12 receive ids 7 and 8.
        int option = 0;
        for (const char* r : reasonsOfVisit)
            options.row({{"ID_OPCAO_TABELA", ++option},
                         {"DS_OPCAO_TABELA", r},
                         {"ID_TABELA", 64},
                         {"CD_OPCAO_TABELA", padded(option, 2)}});
        options.row({{"ID_OPCAO_TABELA", ++option},
                     {"DS_OPCAO_TABELA", "Pessoa física"},
                     {"ID_TABELA", 12},
                     {"CD_OPCAO_TABELA", "F"}});
        options.row({{"ID_OPCAO_TABELA", ++option},
                     {"DS_OPCAO_TABELA", "Pessoa jurídica"},
                     {"ID_TABELA", 12},
                     {"CD_OPCAO_TABELA", "J"},
                     {"DS_OBS", "Empresas com CNPJ"}});
        // Commits the document setup.
        tx.commit();
    }

    // Writes payment types, payment plans, collection instructions, bank collection models and
    // three bank accounts.
    void paymentSetup() {
        db::Transaction tx(conn_);
        // Types -4 and -1/-3 are not for sellers: -4 is accepted by the sale rules but not marked for
        // sellers.
        Inserter types(
            tx, "FIX_TP_PAGTO",
            {"ID_TP_PAGTO", "DS_TP_PAGTO", "ST_USO_VENDEDOR", "ST_USO_PDV", "ST_BLOQUEIO_COMERCIAL"});
        // seller goes to ST_USO_VENDEDOR.
        struct Type {
            int id;
            const char* name;
            bool seller;
        };
        // Ids are 0 and negative numbers, with no -10; only -3 is marked as commercially blocked,
        // and every type may be used at the point of sale.
        for (const Type& t :
             {Type{0, "Não Informado", true}, Type{-1, "Carteira", false}, Type{-2, "Boleto Bancário", true},
              Type{-3, "Duplicata", false}, Type{-4, "Crédito em Conta", false},
              Type{-5, "Cheque à Vista", true}, Type{-6, "Cheque Pré-datado", true},
              Type{-7, "Depósito Bancário", true}, Type{-8, "Cartão de Crédito", true},
              Type{-9, "Cartão de Débito", true}, Type{-11, "Dinheiro", true}}) {
            types.row({{"ID_TP_PAGTO", t.id},
                       {"DS_TP_PAGTO", t.name},
                       {"ST_USO_VENDEDOR", flag(t.seller)},
                       {"ST_USO_PDV", "S"},
                       {"ST_BLOQUEIO_COMERCIAL", flag(t.id == -3)}});
        }

        // Plans store the instalment count and the first term only; fees are collection expense
        // percentages.
        Inserter plans(tx, "TAB_PLANO_PAGTO",
                       {"ID_PLANO_PAGTO", "NM_PLANO_PAGTO", "QT_PARCELAS", "QT_PRAZO1", "PO_DESPESA_COBRANCA",
                        "ST_USO_VENDEDOR"});
        struct Plan {
            int id;
            const char* name;
            int parcels, term;
            const char* fee;
        };
        // The card plans use demo constants because parameters() and cleanRegion() refer to them;
        // debit has a 1-day term and credit a 30-day term.
        for (const Plan& p :
             {Plan{1, "À vista", 1, 0, "0"}, Plan{2, "28 dias", 1, 28, "0"},
              Plan{3, "28/56 dias", 2, 28, "0"}, Plan{demo::kPlanDebitCard, "Cartão de débito", 1, 1, "1.99"},
              Plan{demo::kPlanCreditCard, "Cartão de crédito", 1, 30, "2.5"}}) {
            plans.row({{"ID_PLANO_PAGTO", p.id},
                       {"NM_PLANO_PAGTO", p.name},
                       {"QT_PARCELAS", p.parcels},
                       {"QT_PRAZO1", p.term},
                       {"PO_DESPESA_COBRANCA", dec(p.fee)},
                       {"ST_USO_VENDEDOR", "S"}});
        }

        // Instruction ids 1 to 3 are referenced by the accounts; bank code 001 has two
        // instructions and 748 one.
        Inserter instructions(tx, "FIX_EDI_INSTRUCOES_COBRANCA",
                              {"ID_EDI_INSTRUCOES_COBRANCA", "CD_EDI_BANCO", "CD_EDI_INSTRUCOES_COBRANCA",
                               "DS_EDI_INSTRUCOES_COBRANCA"});
        instructions.row({{"ID_EDI_INSTRUCOES_COBRANCA", 1},
                          {"CD_EDI_BANCO", "001"},
                          {"CD_EDI_INSTRUCOES_COBRANCA", "06"},
                          {"DS_EDI_INSTRUCOES_COBRANCA", "Protestar após 5 dias úteis"}});
        instructions.row({{"ID_EDI_INSTRUCOES_COBRANCA", 2},
                          {"CD_EDI_BANCO", "001"},
                          {"CD_EDI_INSTRUCOES_COBRANCA", "07"},
                          {"DS_EDI_INSTRUCOES_COBRANCA", "Não protestar"}});
        instructions.row({{"ID_EDI_INSTRUCOES_COBRANCA", 3},
                          {"CD_EDI_BANCO", "748"},
                          {"CD_EDI_INSTRUCOES_COBRANCA", "01"},
                          {"DS_EDI_INSTRUCOES_COBRANCA", "Cobrar multa de 2% após o vencimento"}});

        // Model ids 1, 2 and 13 are not consecutive; each account below names its model by one of
        // them.
        Inserter models(tx, "FIX_MODELO_COB_BANCO",
                        {"ID_MODELO_COB_BANCO", "CD_BANCO", "DS_MODELO_COB_BANCO"});
        models.row({{"ID_MODELO_COB_BANCO", 1},
                    {"CD_BANCO", "001"},
                    {"DS_MODELO_COB_BANCO", "Banco Serrano - Carteira 17"}});
        models.row({{"ID_MODELO_COB_BANCO", 2},
                    {"CD_BANCO", "104"},
                    {"DS_MODELO_COB_BANCO", "Caixa Popular - Cobrança registrada"}});
        models.row({{"ID_MODELO_COB_BANCO", 13},
                    {"CD_BANCO", "748"},
                    {"DS_MODELO_COB_BANCO", "Cooperativa Sul Crédito - Cobrança simples"}});

        // Bank accounts used by customers and financial items; columns an account does not name
        // are left null.
        Inserter accounts(tx, "CAD_CONTA",
                          {"ID_CONTA",
                           "NM_CONTA",
                           "ID_EDI_INSTRUCOES_COBRANCA_1",
                           "ID_EDI_INSTRUCOES_COBRANCA_2",
                           "NO_EDI_DIAS_INSTRUCAO_1",
                           "NO_EDI_DIAS_INSTRUCAO_2",
                           "CD_EDI_ESPECIE_TITULO",
                           "CD_EDI_IDENTIFICACAO",
                           "ID_TITULAR",
                           "ID_BANCO",
                           "CD_BANCO",
                           "DV_BANCO",
                           "CD_AGENCIA",
                           "DV_AGENCIA",
                           "CD_CONTA",
                           "DV_CONTA",
                           "DS_INSTRUCAO_COB",
                           "CD_APLICACAO",
                           "CD_CARTEIRA",
                           "CD_CEDENTE",
                           "SG_CARTEIRA",
                           "SG_EDI_ESPECIE_TITULO",
                           "PO_JUROS",
                           "DS_LOCAL_PAGTO",
                           "ST_IMPRIME_BOLETO",
                           "ID_MODELO_COB_BANCO",
                           "NO_NOSSONUMERO_FIXO",
                           "NO_PROXIMO_NUM"});
        // The complete account carries two instructions, a fixed prefix and 1001 as next number;
        // its agency and account digits are reused as literal text in financial().
        accounts.row({{"ID_CONTA", demo::kAccountComplete},
                      {"NM_CONTA", "Banco Serrano - Ag. São João"},
                      {"ID_EDI_INSTRUCOES_COBRANCA_1", 1},
                      {"ID_EDI_INSTRUCOES_COBRANCA_2", 2},
                      {"NO_EDI_DIAS_INSTRUCAO_1", 5},
                      {"NO_EDI_DIAS_INSTRUCAO_2", 0},
                      {"CD_EDI_ESPECIE_TITULO", "01"},
                      {"CD_EDI_IDENTIFICACAO", "N"},
                      {"ID_TITULAR", demo::kCompany},
                      {"ID_BANCO", 1},
                      {"CD_BANCO", "001"},
                      {"DV_BANCO", "9"},
                      {"CD_AGENCIA", "0412"},
                      {"DV_AGENCIA", "7"},
                      {"CD_CONTA", "28190"},
                      {"DV_CONTA", "3"},
                      {"DS_INSTRUCAO_COB", "Após o vencimento cobrar multa de 2% e juros de 0,033% ao dia."},
                      {"CD_APLICACAO", "1"},
                      {"CD_CARTEIRA", "17"},
                      {"CD_CEDENTE", "2819003"},
                      {"SG_CARTEIRA", "SR"},
                      {"SG_EDI_ESPECIE_TITULO", "DM"},
                      {"PO_JUROS", dec("0.0330")},
                      {"DS_LOCAL_PAGTO", "Pagável em qualquer banco até o vencimento"},
                      {"ST_IMPRIME_BOLETO", "E"},
                      {"ID_MODELO_COB_BANCO", 1},
                      {"NO_NOSSONUMERO_FIXO", "0001"},
                      {"NO_PROXIMO_NUM", 1001}});
        // Missing agency digit and printed by the bank: customers paying by boleto cannot use it on the road.
        accounts.row({{"ID_CONTA", demo::kAccountIncomplete},
                      {"NM_CONTA", "Caixa Popular - Ag. D'Ávila"},
                      {"CD_EDI_ESPECIE_TITULO", "01"},
                      {"CD_EDI_IDENTIFICACAO", "A"},
                      {"ID_TITULAR", demo::kCompany},
                      {"ID_BANCO", 104},
                      {"CD_BANCO", "104"},
                      {"DV_BANCO", "0"},
                      {"CD_AGENCIA", "1587"},
                      {"CD_CONTA", "00412"},
                      {"DV_CONTA", "6"},
                      {"CD_CARTEIRA", "RG"},
                      {"PO_JUROS", dec("0.0300")},
                      {"DS_LOCAL_PAGTO", "Preferencialmente nas casas lotéricas"},
                      {"ST_IMPRIME_BOLETO", "B"},
                      {"ID_MODELO_COB_BANCO", 2},
                      {"NO_PROXIMO_NUM", 1}});
        // The third account belongs to the other company and uses collection model 13 with a
        // single instruction.
        accounts.row({{"ID_CONTA", demo::kAccountModel13},
                      {"NM_CONTA", "Coop. Sul Crédito - Ag. Três Corações"},
                      {"ID_EDI_INSTRUCOES_COBRANCA_1", 3},
                      {"NO_EDI_DIAS_INSTRUCAO_1", 1},
                      {"CD_EDI_ESPECIE_TITULO", "03"},
                      {"CD_EDI_IDENTIFICACAO", "S"},
                      {"ID_TITULAR", demo::kOtherCompany},
                      {"ID_BANCO", 748},
                      {"CD_BANCO", "748"},
                      {"DV_BANCO", "X"},
                      {"CD_AGENCIA", "0718"},
                      {"DV_AGENCIA", "0"},
                      {"CD_CONTA", "45621"},
                      {"DV_CONTA", "1"},
                      {"CD_CARTEIRA", "1"},
                      {"CD_CEDENTE", "45621"},
                      {"SG_CARTEIRA", "A"},
                      {"SG_EDI_ESPECIE_TITULO", "DMI"},
                      {"PO_JUROS", dec("0.0330")},
                      {"DS_LOCAL_PAGTO", "Pagável preferencialmente nas cooperativas"},
                      {"ST_IMPRIME_BOLETO", "E"},
                      {"ID_MODELO_COB_BANCO", 13},
                      {"NO_NOSSONUMERO_FIXO", "0001"},
                      {"NO_PROXIMO_NUM", 1}});
        // Commits the payment setup.
        tx.commit();
    }

    // Writes the sale products and one packaging product in one transaction, then the price tables
    // and their rows in a second one.
    void products() {
        db::Transaction tx(conn_);
        Inserter products(tx, "CAD_PRODUTO",
                          {"ID_PRODUTO",
                           "NM_PRODUTO",
                           "CD_PRODUTO",
                           "DS_UNIDADE",
                           "VL_VENDA",
                           "ID_ORIGEM_MERC",
                           "ID_GRUPO_ICMS",
                           "PO_ALIQUOTA_IPI",
                           "PESO_BRUTO",
                           "PESO_LIQUIDO",
                           "DS_CODIGO_IPI",
                           "DS_PRODUTO_NF",
                           "ID_TP_PRODUTO",
                           "CD_CST_IPI_SAI",
                           "CD_CST_IPI_ENT",
                           "CD_CST_PIS_SAI",
                           "PO_PIS_SAI",
                           "CD_CST_COFINS_SAI",
                           "PO_COFINS_SAI",
                           "CD_CST_PIS_ENT",
                           "CD_CST_COFINS_ENT",
                           "PO_COFINS_ENT",
                           "PO_PIS_ENT",
                           "ST_CONTROLAR_LOTE_VENDA",
                           "DT_CRIACAO_LOTE_VENDA",
                           "DT_VALIDADE_VENDA",
                           "NO_LOTE_VENDA",
                           "ST_VENDA"});
        // Number of sale products: one copy of the catalogue per scale unit.
        const int count = DemoShape::kProductsPerUnit * scale_;
        for (int p = 0; p < count; ++p) {
            // unit is the 0-based copy number; with the 30 entries listed, p = 31 is the second
            // entry in its second copy.
            const ProductBase& b = kProducts[p % kProducts.size()];
            const int unit = p / static_cast<int>(kProducts.size());
            std::string name = b.name;
            // Copies after the first get " (2)", " (3)" and so on, so names stay distinct.
            if (unit > 0) name += " (" + std::to_string(unit + 1) + ")";
            const int id = p + 1;
            // Every fifth product is sold by lot, with its lot dates; the others have none.
            const bool lot = p % 5 == 0;
            products.row({{"ID_PRODUTO", id},
                          {"NM_PRODUTO", name},
                          {"CD_PRODUTO", productCode(id)},
                          {"DS_UNIDADE", b.unit},
                          {"VL_VENDA", Decimal{b.priceCents * 100 + unit, 4}},
                          {"ID_ORIGEM_MERC", b.origin},
                          {"ID_GRUPO_ICMS", p % 3 + 1},
                          {"PO_ALIQUOTA_IPI", dec("0")},
                          {"PESO_BRUTO", dec("1.050")},
                          {"PESO_LIQUIDO", dec("1.000")},
                          {"DS_CODIGO_IPI", b.ncm},
                          {"DS_PRODUTO_NF", cutChars(name, 100)},
                          {"ID_TP_PRODUTO", 1},
                          {"CD_CST_IPI_SAI", "53"},
                          {"CD_CST_IPI_ENT", "03"},
                          {"CD_CST_PIS_SAI", "01"},
                          {"PO_PIS_SAI", dec("0.65")},
                          {"CD_CST_COFINS_SAI", "01"},
                          {"PO_COFINS_SAI", dec("3.00")},
                          {"CD_CST_PIS_ENT", "50"},
                          {"CD_CST_COFINS_ENT", "50"},
                          {"PO_COFINS_ENT", dec("3.00")},
                          {"PO_PIS_ENT", dec("0.65")},
                          {"ST_CONTROLAR_LOTE_VENDA", flag(lot)},
                          {"DT_CRIACAO_LOTE_VENDA", lot ? Value(daysFrom(today_, -20)) : Value()},
                          {"DT_VALIDADE_VENDA", lot ? Value(daysFrom(today_, 70)) : Value()},
                          {"NO_LOTE_VENDA", lot ? Value("L" + padded(id, 5)) : Value()},
                          {"ST_VENDA", "S"}});
        }
        // Packaging is not for sale but goes to the kits with its product type.
        packagingProduct_ = count + 1;
        // Packaging is product type 2, is not for sale and uses the packaging NCM; its id follows
        // the last sale product.
        products.row({{"ID_PRODUTO", packagingProduct_},
                      {"NM_PRODUTO", "Caixa de Papelão Reforçada"},
                      {"CD_PRODUTO", productCode(packagingProduct_)},
                      {"DS_UNIDADE", "un"},
                      {"VL_VENDA", dec("3.5000")},
                      {"ID_ORIGEM_MERC", 0},
                      {"ID_GRUPO_ICMS", 1},
                      {"PO_ALIQUOTA_IPI", dec("0")},
                      {"PESO_BRUTO", dec("0.400")},
                      {"PESO_LIQUIDO", dec("0.400")},
                      {"DS_CODIGO_IPI", "48191000"},
                      {"DS_PRODUTO_NF", "Caixa de Papelão Reforçada"},
                      {"ID_TP_PRODUTO", 2},
                      {"CD_CST_IPI_SAI", "53"},
                      {"CD_CST_PIS_SAI", "49"},
                      {"CD_CST_COFINS_SAI", "49"},
                      {"ST_CONTROLAR_LOTE_VENDA", "N"},
                      {"ST_VENDA", "N"}});
        // Products are committed before the price tables are written in a separate transaction.
        tx.commit();

        // Second transaction of this section, holding the price tables and their rows.
        db::Transaction prices(conn_);
        Inserter tables(prices, "TAB_TABELA_PRECO",
                        {"ID_TABELA_PRECO", "DS_TABELA_PRECO", "ST_TABELA_ATIVA"});
        struct Table {
            int id;
            const char* name;
            bool active;
        };
        // Six tables, one of them inactive.
        for (const Table& t : {Table{demo::kTablePadrao, "Tabela Padrão", true},
                               Table{demo::kTableClienteNovo, "Tabela Clientes Novos", true},
                               Table{demo::kTableAtacado, "Tabela Atacado D'Oeste", true},
                               Table{demo::kTableInativa, "Tabela Antiga (desativada)", false},
                               Table{demo::kTableVazia, "Tabela Festa Junina", true},
                               Table{demo::kTablePrecoZero, "Tabela Promoção de Inverno", true}}) {
            tables.row({{"ID_TABELA_PRECO", t.id},
                        {"DS_TABELA_PRECO", t.name},
                        {"ST_TABELA_ATIVA", flag(t.active)}});
        }
        Inserter rows(prices, "TAB_PRECO_TABELA",
                      {"ID_PRECO_TABELA", "ID_TABELA_PRECO", "ID_PRODUTO", "VL_PRECO", "ST_ATIVO"});
        // One key counter for every price row, across all tables.
        int key = 0;
        // Every sale product gets three rows priced from the catalogue price without the copy
        // offset: standard at base, new customers 5% above and wholesale 10% below, rounded to the
        // cent by adding 50 before dividing. Example: 2490 gives 2490, (261450 + 50) / 100 = 2615
        // and (224100 + 50) / 100 = 2241.
        for (int p = 0; p < count; ++p) {
            const long long base = kProducts[p % kProducts.size()].priceCents;
            rows.row({{"ID_PRECO_TABELA", ++key},
                      {"ID_TABELA_PRECO", demo::kTablePadrao},
                      {"ID_PRODUTO", p + 1},
                      {"VL_PRECO", cents(base)},
                      {"ST_ATIVO", "S"}});
            rows.row({{"ID_PRECO_TABELA", ++key},
                      {"ID_TABELA_PRECO", demo::kTableClienteNovo},
                      {"ID_PRODUTO", p + 1},
                      {"VL_PRECO", cents((base * 105 + 50) / 100)},
                      {"ST_ATIVO", "S"}});
            rows.row({{"ID_PRECO_TABELA", ++key},
                      {"ID_TABELA_PRECO", demo::kTableAtacado},
                      {"ID_PRODUTO", p + 1},
                      {"VL_PRECO", cents((base * 90 + 50) / 100)},
                      {"ST_ATIVO", "S"}});
        }
        // The inactive table holds prices only for products 1 to 5.
        for (int p = 0; p < 5; ++p)
            rows.row({{"ID_PRECO_TABELA", ++key},
                      {"ID_TABELA_PRECO", demo::kTableInativa},
                      {"ID_PRODUTO", p + 1},
                      {"VL_PRECO", cents(kProducts[p].priceCents)},
                      {"ST_ATIVO", "S"}});
        // The winter table holds products 1 to 3 at 80% of list price truncated to the cent,
        // except product 2 which is priced at zero; the empty-named table kTableVazia gets no rows
        // at all.
        for (int p = 0; p < 3; ++p)
            rows.row({{"ID_PRECO_TABELA", ++key},
                      {"ID_TABELA_PRECO", demo::kTablePrecoZero},
                      {"ID_PRODUTO", p + 1},
                      {"VL_PRECO", cents(p == 1 ? 0 : kProducts[p].priceCents * 80 / 100)},
                      {"ST_ATIVO", "S"}});
        prices.commit();
    }

    // "789" followed by the id padded to ten digits, giving thirteen digits, e.g. id 7 becomes
    // 7890000000007.
    static std::string productCode(int id) { return "789" + padded(id, 10); }

    // ------------------------------------------------------------------------------------------ people

    enum class Addresses { Normal, TwoBilling, None, BillingN, TwoCollection, CollectionN, WithDelivery };

    // The defaults describe an ordinary invoice customer of the main company paying by cash cheque
    // on the standard table; each writer overrides only what differs.
    struct Person {
        int id;
        std::string name;
        // Search name, cut to 40 characters when written.
        std::string search;
        bool juridica = true;
        std::string document;
        // Compared as text in writePerson to set the customer, company and representative flags.
        std::string role = "cliente"; // cliente, empresa, vendedor
        // Left unset, these keep an empty Value, the same form the writers use for a column with
        // no value.
        Value region, region2;
        Value nature = demo::kNatNf;
        Value company = demo::kCompany;
        // Payment type id from FIX_TP_PAGTO.
        Value payment = -5;
        Value account;
        Value table = demo::kTablePadrao;
        Value plan = 1;
        Value seller = demo::kSeller1;
        // Credit status 1 is normal; 3 also writes a blocked-credit text into TX_RESTRICAO.
        int credit = 1;
        bool active = true;
        // 1-based index into kCities.
        int city = 1;
        Addresses addresses = Addresses::Normal;
        // Number of contact rows writePerson writes.
        int contacts = 1;
        Value note;
    };

    // Opens one transaction for persons, addresses and contacts; the three inserters are members
    // so writePerson and its helpers can reach them, and they exist only while this method runs.
    void people() {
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
                                     "ST_COBRANCA", "ST_CORRESP", "ST_COMERCIAL", "ST_RESIDENCIAL",
                                     "ST_CONJUGE", "SG_ORIGEM_CAD"});
        contactRows_ = std::make_unique<Inserter>(
            tx, "CAD_CONTATO_PESSOA",
            std::vector<std::string>{"ID_CONTATO_PESSOA", "ID_PESSOA", "NO_FONE", "NM_CONTATO",
                                     "ST_FONE_PRINCIPAL", "ST_CONTATO_COBRANCA", "ST_CONTATO_COMERCIAL",
                                     "ST_FAX_PRINCIPAL", "NM_E_MAIL", "ST_EMAIL_PRINCIPAL",
                                     "ST_EMAIL_COMISSAO", "ST_EMAIL_NFE", "SG_ORIGEM_CAD"});

        // Companies and sellers come first because customers name them as company and seller.
        companiesAndSellers();
        cleanRegion();
        problemRegion();

        // The inserters are released before the transaction commits.
        persons_.reset();
        addressRows_.reset();
        contactRows_.reset();
        tx.commit();
    }

    // Writes the two main companies, the other company and the two sellers; one Person object is
    // reused, so fields not reassigned carry over from the previous write.
    void companiesAndSellers() {
        // A company is no customer, so the customer links are cleared and only an account and two
        // contacts remain.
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
        // Only the first company gets tax regime 3; the others pass null.
        writePerson(c, /*regime*/ 3);

        // Same CNPJ, no tax regime: the company that issues orders.
        c.id = demo::kCompanyOrders;
        // c.document is not reassigned, so this company keeps the first company's CNPJ.
        c.name = "Distribuidora Águia D'Oeste Ltda - Pedidos";
        c.search = "Águia D'Oeste Pedidos";
        writePerson(c, nullptr);

        // Gets its own CNPJ, city, account and a single contact.
        c.id = demo::kOtherCompany;
        c.name = "Comercial São Jorge Ltda";
        c.search = "São Jorge";
        c.document = cnpj(98765432);
        c.city = 3;
        c.account = demo::kAccountModel13;
        c.contacts = 1;
        writePerson(c, nullptr);

        // Sellers are natural persons with a CPF; company and account keep their defaults, and
        // each gets a vehicle plate and a commission rate.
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
        s.document = cpf(123456789);
        writePerson(s, nullptr, "HMG4521", "3.00");
        s.id = demo::kSeller2;
        s.name = "Ana Conceição Brandão";
        s.search = "Ana Conceição";
        s.document = cpf(987654321);
        // City 4 for the second seller; the first uses the default city 1.
        s.city = 4;
        writePerson(s, nullptr, "RTA2B34", "2.50");
    }

    // Writes the clean-region customers, active and inactive, varying their data by k so every
    // nature, payment type and address layout occurs, and records each one for financial().
    void cleanRegion() {
        // Each scale unit holds kCustomersPerUnit active customers followed by kInactivePerUnit
        // inactive ones.
        const int perUnit = DemoShape::kCustomersPerUnit + DemoShape::kInactivePerUnit;
        const int total = perUnit * scale_;
        for (int k = 0; k < total; ++k) {
            Person p;
            // Ids are consecutive from kFirstCleanCustomer.
            p.id = demo::kFirstCleanCustomer + k;
            p.name = customerName(k);
            p.search = p.name;
            // Every third customer (k % 3 == 0) is a natural person with a CPF; the others get a
            // CNPJ, both derived from k.
            p.juridica = k % 3 != 0;
            p.document = p.juridica ? cnpj(40000000 + k * 37) : cpf(300000000LL + k * 7919LL);
            p.region = demo::kCleanRegion;
            // Every thirteenth customer also belongs to the problem region as second region.
            if (k % 13 == 0) p.region2 = demo::kProblemRegion;
            // Inside each block of perUnit customers the first kCustomersPerUnit are active and
            // the rest inactive.
            p.active = k % perUnit < DemoShape::kCustomersPerUnit;
            // k % 10 picks the nature: 0 to 4 invoice, 5 out-of-state invoice, 6 and 7 order, 8
            // order for NF-e, 9 bonificação.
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
            // The nature is read back as a number to choose company and payment.
            const int nature = static_cast<int>(p.nature.asInt());
            // Invoices are issued by the company with a tax regime, orders by its twin.
            p.company = (nature == demo::kNatNf || nature == demo::kNatNfFora) ? demo::kCompany
                                                                               : demo::kCompanyOrders;
            // Payment cycles through seven seller payment types; bonificação forces type 0 and the
            // NF-e order nature alternates -2 and -7 by parity. Example: k = 8 gets -7, plan 1 and
            // the complete account; k = 9 gets 0 and plan 1.
            static constexpr int kSaleTypes[] = {-2, -5, -6, -7, -8, -9, -11};
            int payment = kSaleTypes[k % 7];
            if (nature == demo::kNatBonificacao) payment = 0;
            if (nature == demo::kNatPedidoNfe) payment = k % 2 ? -2 : -7;
            p.payment = payment;
            // Types -2 and -7 need a bank account; the others keep none.
            if (payment == -2 || payment == -7) p.account = demo::kAccountComplete;
            // -2 gets the 28-day plan, the card types their card plans, and every other type the
            // cash plan 1.
            p.plan = payment == -2   ? 2
                     : payment == -8 ? demo::kPlanCreditCard
                     : payment == -9 ? demo::kPlanDebitCard
                                     : 1;
            // Odd k gets the wholesale table and the second seller, even k the standard table and
            // the first seller.
            p.table = k % 2 ? demo::kTableAtacado : demo::kTablePadrao;
            p.seller = k % 2 ? demo::kSeller2 : demo::kSeller1;
            // k % 5 == 3 gets blocked credit.
            p.credit = k % 5 == 3 ? 3 : 1;
            // Cities 1 to 6, the clean region's share of kCities.
            p.city = 1 + k % 6;
            // Every third customer has a separate delivery address; every fourth has a second
            // contact.
            p.addresses = k % 3 == 0 ? Addresses::WithDelivery : Addresses::Normal;
            p.contacts = k % 4 == 0 ? 2 : 1;
            // The note holds CRLF line breaks and a part between # marks, kept as written.
            if (k % 6 == 0)
                p.note =
                    "Cliente desde 2015.\r\n#Visitar às terças-feiras, antes das 10h#\r\nReceber no caixa.";
            writePerson(p, nullptr);
            // Stores the final payment type, which may differ from the cycled one, for
            // financial().
            cleanCustomers_.push_back({p.id, static_cast<int>(p.company.asInt()), payment, p.name});
        }
    }

    // Kind comes from k % 20 and owner from (k + k / 20) % 20, so within 400 customers no pair
    // repeats; from k = 400 on a suffix k / 400 + 1 is added. Example: k = 21 pairs kKinds[1] with
    // kOwners[2].
    std::string customerName(int k) const {
        std::string name = std::string(kKinds[k % 20]) + " " + kOwners[(k + k / 20) % 20];
        if (k >= 400) name += " " + std::to_string(k / 400 + 1);
        return name;
    }

    // One customer per problem the pre-flight checks report for a region, plus a few correct ones.
    void problemRegion() {
        // Each case varies one item against a correct customer: missing, inactive, empty or
        // zero-priced table, address layouts, null company, nature and company mismatches, payment
        // types not for sellers, boleto without or with an incomplete account. The last three are
        // correct customers.
        struct Case {
            const char* name;
            Addresses addresses;
            Value nature, company, payment, account, table;
        };
        // name, addresses, nature, company, payment type, account, price table
        const Case cases[] = {
            {"Mercearia Sem Tabela Ltda", Addresses::Normal, demo::kNatNf, demo::kCompany, -5, nullptr,
             nullptr},
            {"Bar do Zé D'Ávila", Addresses::Normal, demo::kNatNf, demo::kCompany, -5, nullptr,
             demo::kTableInativa},
            {"Padaria Pão d'Ouro", Addresses::TwoBilling, demo::kNatNf, demo::kCompany, -5, nullptr,
             demo::kTablePadrao},
            {"Açougue Boi Gordo", Addresses::None, demo::kNatNf, demo::kCompany, -5, nullptr,
             demo::kTablePadrao},
            {"Quitanda Dona Conceição", Addresses::BillingN, demo::kNatNf, demo::kCompany, -5, nullptr,
             demo::kTablePadrao},
            {"Lanchonete Sabor D'Itália", Addresses::TwoCollection, demo::kNatNf, demo::kCompany, -5, nullptr,
             demo::kTablePadrao},
            {"Empório São Tomé", Addresses::CollectionN, demo::kNatNf, demo::kCompany, -5, nullptr,
             demo::kTablePadrao},
            {"Armazém Três Marias", Addresses::Normal, demo::kNatNf, nullptr, -5, nullptr,
             demo::kTablePadrao},
            {"Doceria Doce Sabor", Addresses::Normal, demo::kNatBonificacao, demo::kCompanyOrders, -2,
             demo::kAccountComplete, demo::kTablePadrao},
            {"Sorveteria Pinguim", Addresses::Normal, demo::kNatPedidoNfe, demo::kCompanyOrders, -5, nullptr,
             demo::kTablePadrao},
            {"Cantina da Nonna", Addresses::Normal, demo::kNatNf, demo::kCompany, 0, nullptr,
             demo::kTablePadrao},
            {"Boteco do Tião", Addresses::Normal, demo::kNatNf, demo::kCompany, -3, nullptr,
             demo::kTablePadrao},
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
            {"Panificadora Santa Bárbara", Addresses::WithDelivery, demo::kNatPedido, demo::kCompanyOrders,
             -6, nullptr, demo::kTablePadrao},
            {"Conveniência Olhos d'Água", Addresses::Normal, demo::kNatBonificacao, demo::kCompanyOrders, 0,
             nullptr, demo::kTablePadrao},
        };
        // Ids start at kFirstProblemCustomer and increase by one per case.
        int id = kFirstProblemCustomer;
        for (const Case& c : cases) {
            Person p;
            p.id = id++;
            p.name = c.name;
            p.search = c.name;
            // CNPJ derived from the id so each case gets a different number.
            p.document = cnpj(60000000 + p.id * 11);
            p.region = demo::kProblemRegion;
            p.nature = c.nature;
            p.company = c.company;
            p.payment = c.payment;
            p.account = c.account;
            p.table = c.table;
            // Every problem-region customer belongs to the second seller.
            p.seller = demo::kSeller2;
            // Cities 7 to 12, the problem region's share; e.g. id 500 gives 7 + 2 = city 9.
            p.city = 7 + p.id % 6;
            p.addresses = c.addresses;
            writePerson(p, nullptr);
        }
    }

    // First id of the problem-region customers.
    static constexpr int kFirstProblemCustomer = 500;

    // Writes one CAD_PESSOA row and then the person's addresses and contacts through the member
    // inserters, so it may only run inside people(). regime may be null; plate and commission are
    // optional and give null when absent.
    void writePerson(const Person& p, const Value& regime, const char* plate = nullptr,
                     const char* commission = nullptr) {
        // Only customers get freight, collection type, reason and credit status; other roles get
        // null there and category "O".
        const bool customer = p.role == "cliente";
        // Names are cut by characters to 50 and 40; the state registration is 13 digits from id *
        // 97 + 10000 for legal persons, or "MG-" plus eight digits for natural persons, e.g. id
        // 500 gives 0000000058500.
        persons_->row(
            {{"ID_PESSOA", p.id},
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
        // Addresses and contacts are written after the person row and take keys from counters
        // shared by all persons.
        writeAddresses(p);
        writeContacts(p);
    }

    // city must be 1 to 14 because it indexes kCities directly.
    void writeAddresses(const Person& p) {
        const City& city = kCities[static_cast<std::size_t>(p.city - 1)];
        // n is the address number of this person: 0 is the main one, with correspondence and no
        // complement; 1 gets "Galpão 1" and the next street and district. The house number is 10 +
        // (id * 37 + n * 11) % 990, so 10 to 999, e.g. id 500, n 0 gives 690.
        auto address = [&](int n, bool billing, bool delivery, bool collection) {
            // addressKey_ is shared by every person, so address keys are unique across the table.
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
        // Normal has one address for billing, delivery and collection; WithDelivery splits
        // delivery to a second address; TwoBilling has two billing addresses; None writes none;
        // BillingN lacks billing; TwoCollection has two collection addresses; CollectionN lacks
        // collection.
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

    // Writes p.contacts contacts; the first is the main phone, commercial and e-mail contact, and
    // collection goes to the others, or to the first when it is the only one.
    void writeContacts(const Person& p) {
        for (int n = 0; n < p.contacts; ++n) {
            const bool main = n == 0;
            // The second and later contacts share the "-financeiro" address, e.g.
            // contato500-financeiro for id 500.
            const std::string email =
                "contato" + std::to_string(p.id) + (main ? "" : "-financeiro") + "@exemplo.com.br";
            // The phone is "(32) 3" plus (id * 7 + n) % 1000 and id % 10000, padded; id 500, n 0
            // gives (32) 3500-0500.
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

    // ------------------------------------------------------------------------------------------ money

    void financial() {
        // Writes the receivables of the clean-region customers in one transaction; the random
        // values come from a generator seeded by the scale, so a scale always gives the same
        // amounts and dates.
        db::Transaction tx(conn_);
        Inserter items(tx, "MOV_FINANCEIRO",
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
                        "NO_DOC_COBRANCA",
                        "ID_EMPRESA",
                        "ID_TP_PAGTO",
                        "ID_CONTA",
                        "VL_DESCONTO",
                        "VL_MULTA",
                        "VL_JUROS",
                        "ID_EDI_INSTRUCOES_COBRANCA_1",
                        "NO_EDI_DIAS_INSTRUCAO_1",
                        "DS_EDI_INSTRUCOES_COBRANCA",
                        "CD_AGENCIA_CEDENTE",
                        "CD_BARRAS",
                        "DS_LINHA_DIGITAVEL",
                        "CD_EDI_ESPECIE_TITULO",
                        "CD_EDI_IDENTIFICACAO",
                        "ID_SITUACAO_COBRANCA",
                        "CD_EDI_BANCO",
                        "DH_LOG_INC"});
        // The seed depends on the scale; values depend on the exact order of below() calls below,
        // so adding a call changes every later amount.
        Rng rng(20260101u + static_cast<std::uint32_t>(scale_));
        // Document numbers start after 4000 and grow by one per item across all customers.
        int document = 4000;
        for (const auto& c : cleanCustomers_) {
            // Customers whose id is a multiple of 4 get one more item beyond the open ones.
            const int paid = c.id % 4 == 0 ? 1 : 0;
            for (int n = 0; n < DemoShape::kOpenItemsPerCustomer + paid; ++n) {
                ++document;
                // First item overdue, second not yet due, a third (every fourth customer) already paid.
                const long due = n == 0 ? -(5 + rng.below(30)) : n == 1 ? 10 + rng.below(20) : -60;
                const Date dueDate = daysFrom(today_, due);
                // Each item was issued 28 days before its due date.
                const Date issued = daysFrom(dueDate, -28);
                // Amount in cents from 5000 to 49999, i.e. 50.00 to 499.99.
                const long long value = 5000 + rng.below(45000);
                // Only boleto customers (-2) get the bank fields below; for every other customer
                // those columns are null.
                const bool boleto = c.payment == -2;
                // Fixed prefix equal to the complete account's CD_CEDENTE, followed by the
                // document number padded to ten digits.
                const std::string nossoNumero = "2819003" + padded(document, 10);
                // ID_FINANCEIRO comes from financialKey_, which generators() reads afterwards.
                items.row(
                    {{"ID_FINANCEIRO", ++financialKey_},
                     {"DT_EMISSAO", issued},
                     {"NO_DOCUMENTO", padded(document, 6) + "/" + std::to_string(n + 1)},
                     {"ID_PESSOA", c.id},
                     {"ID_TP_MOV_FINANC", 2},
                     {"DT_VENCTO", dueDate},
                     {"VL_DOCUMENTO", cents(value)},
                     {"ID_MOTIVO_FINANC", 1},
                     {"DS_HISTORICO", cutChars("Venda a prazo - " + c.name, 50)},
                     {"DT_BAIXA", n == 2 ? Value(daysFrom(dueDate, -1)) : Value()},
                     {"VL_BAIXA", n == 2 ? Value(cents(value)) : Value()},
                     {"ID_TP_COBRANCA", 1},
                     {"NO_DOC_COBRANCA", boleto ? Value(nossoNumero) : Value()},
                     {"ID_EMPRESA", c.company},
                     {"ID_TP_PAGTO", c.payment == 0 ? -2 : c.payment},
                     {"ID_CONTA", boleto ? Value(demo::kAccountComplete) : Value()},
                     {"VL_DESCONTO", cents(0)},
                     {"VL_MULTA", cents(0)},
                     {"VL_JUROS", cents(0)},
                     {"ID_EDI_INSTRUCOES_COBRANCA_1", boleto ? Value(1) : Value()},
                     {"NO_EDI_DIAS_INSTRUCAO_1", boleto ? Value(5) : Value()},
                     {"DS_EDI_INSTRUCOES_COBRANCA", boleto ? Value("Protestar após 5 dias úteis") : Value()},
                     {"CD_AGENCIA_CEDENTE", boleto ? Value("0412-7/28190-3") : Value()},
                     {"CD_BARRAS", boleto ? Value(barcode(document, value)) : Value()},
                     {"DS_LINHA_DIGITAVEL", boleto ? Value(digitableLine(document, value)) : Value()},
                     {"CD_EDI_ESPECIE_TITULO", boleto ? Value("01") : Value()},
                     {"CD_EDI_IDENTIFICACAO", boleto ? Value("N") : Value()},
                     {"ID_SITUACAO_COBRANCA", boleto ? Value(1) : Value()},
                     {"CD_EDI_BANCO", boleto ? Value("001") : Value()},
                     {"DH_LOG_INC", Timestamp{issued, Time{8, 15, 0, 0}}}});
            }
        }
        // Commits the financial items.
        tx.commit();
    }

    // Builds a 44-character bar code from fixed parts, the document number (last digit, a
    // four-digit field from document % 5000 and a ten-digit copy) and the amount in cents padded
    // to ten digits.
    static std::string barcode(int document, long long value) {
        return "0019" + padded(document % 10, 1) + padded(4000 + document % 5000, 4) + padded(value, 10) +
               "000000" + "2819003" + padded(document, 10) + "17";
    }
    // Builds the printed line from fixed text, the last two and the padded digits of the document
    // number and the amount in cents padded to fourteen digits.
    static std::string digitableLine(int document, long long value) {
        return "00190.00009 02819.003" + padded(document % 100, 2) + "2 " + padded(document, 5) +
               ".17000 1 " + padded(value, 14);
    }

    // Writes unread messages from the administrator to each seller user, one already read message
    // per seller and one message from the first seller to the administrator.
    void mail() {
        db::Transaction tx(conn_);
        Inserter messages(tx, "SIS_COMUNICACAO",
                          {"ID_COMUNICACAO", "DT_COMUNICACAO", "HO_COMUNICACAO", "ID_REMETENTE",
                           "ID_DESTINATARIO", "DS_ASSUNTO", "DS_COMUNICACAO", "DT_RECEB", "HO_RECEB",
                           "DH_TRANSMISSAO"});
        // Subject and body pairs; bodies hold CRLF line breaks.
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
        // One key counter across every message written here.
        int key = 0;
        // Loops over the seller user ids, not the seller person ids.
        for (int seller : {demo::kSeller1User, demo::kSeller2User}) {
            // kMessagesPerSellerUnit * scale messages per seller, cycling through the five
            // subjects, sent 0 to 9 days ago at 9:00 plus i % 60 minutes; receipt columns stay
            // null.
            for (int i = 0; i < DemoShape::kMessagesPerSellerUnit * scale_; ++i) {
                const auto& s = subjects[i % 5];
                const Date sent = daysFrom(today_, -(i % 10));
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
            // The read message has receipt date and time and a transmission stamp, unlike the
            // others.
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
        // Sent by the first seller two days ago, with no receipt columns.
        messages.row({{"ID_COMUNICACAO", ++key},
                      {"DT_COMUNICACAO", daysFrom(today_, -2)},
                      {"HO_COMUNICACAO", Time{17, 40, 0, 0}},
                      {"ID_REMETENTE", demo::kSeller1User},
                      {"ID_DESTINATARIO", demo::kAdminUser},
                      {"DS_ASSUNTO", "Pedido de material de divulgação"},
                      {"DS_COMUNICACAO", "Preciso de cartazes da campanha para a Padaria D'Ávila."}});
        // Commits the messages.
        tx.commit();
    }

    // Writes consecutive number blocks of the main company for the invoice and order models; each
    // model starts at 1 on its own.
    void numberBlocks() {
        db::Transaction tx(conn_);
        Inserter blocks(tx, "MOV_NUMERA_KIT",
                        {"ID_NUMERA_KIT", "ID_EMPRESA", "ID_MODELO_DOC", "DS_SERIE_NF", "NO_PRIMEIRO_NUM",
                         "NO_ULTIMO_NUM", "QT_NUMEROS", "ID_NAT_OPERACAO"});
        int key = 0;
        // Block size depends on the scale through DemoShape.
        const int size = DemoShape::numbersPerBlock(scale_);
        for (int model : {demo::kModelNf, demo::kModelPedido}) {
            // kBlocksPerModelUnit * scale blocks per model; block b covers first to first + size -
            // 1, e.g. with size 100 block 0 is 1 to 100 and block 1 is 101 to 200.
            for (int b = 0; b < DemoShape::kBlocksPerModelUnit * scale_; ++b) {
                const int first = 1 + b * size;
                // Series and nature follow the model: invoice series and nature for the invoice
                // model, order series and nature otherwise.
                blocks.row({{"ID_NUMERA_KIT", ++key},
                            {"ID_EMPRESA", demo::kCompany},
                            {"ID_MODELO_DOC", model},
                            {"DS_SERIE_NF", model == demo::kModelNf ? demo::kSeriesNf : demo::kSeriesPedido},
                            {"NO_PRIMEIRO_NUM", first},
                            {"NO_ULTIMO_NUM", first + size - 1},
                            {"QT_NUMEROS", size},
                            {"ID_NAT_OPERACAO", model == demo::kModelNf ? demo::kNatNf : demo::kNatPedido}});
            }
        }
        tx.commit();
    }

    // Writes the single parameter row, which ties together ids written by earlier sections, and
    // the update log rows.
    void parameters() {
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
        // The natures, price tables, card plans and accounts referred to here must already exist;
        // the logo is the JPEG returned by demoLogoJpeg(), and the boleto due date lies 14 days
        // from today.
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
        // kUpdateScripts rows, numbered from 1, ten days apart at 22:00, from 490 days ago for
        // script 1 to 80 days ago for script 42.
        for (int n = 1; n <= kUpdateScripts; ++n)
            log.row({{"NO_LOG_ATUALIZACAO", n},
                     {"DH_ATUALIZACAO", Timestamp{daysFrom(today_, -500 + n * 10), Time{22, 0, 0, 0}}},
                     {"DS_ATUALIZACAO", "Script de atualização nº " + std::to_string(n)}});
        // Commits the parameters.
        tx.commit();
    }

    // Runs after every insert so the counters hold their final values; each statement is executed
    // on the connection directly, outside the section transactions.
    void generators() {
        // New keys continue after the demo's own rows.
        conn_.executeImmediate("ALTER SEQUENCE GEN_MOV_FINANCEIRO_ID RESTART WITH " +
                               std::to_string(financialKey_));
        // Id of the last clean-region customer, derived from the first id and the number of
        // recorded customers.
        int lastPerson = demo::kFirstCleanCustomer + static_cast<int>(cleanCustomers_.size()) - 1;
        conn_.executeImmediate("ALTER SEQUENCE GEN_CAD_PESSOA_CD_PESSOA RESTART WITH " +
                               std::to_string(lastPerson));
    }

    // Number of update log rows parameters() writes.
    static constexpr int kUpdateScripts = 42;

    // What financial() needs of a clean-region customer: id, company id, the final payment type
    // and the name used in the item history.
    struct Customer {
        int id, company, payment;
        std::string name;
    };

    // Borrowed connection shared by every section's transaction.
    db::Connection& conn_;
    // At least 1, checked by fillDemo; multiplies every scaled count.
    int scale_;
    // Read once in the constructor; every relative date in the run derives from it.
    Date today_;
    // Id of the packaging product, set by products().
    int packagingProduct_ = 0;
    // Key counters that keep growing across persons and sections; financialKey_ ends as the number
    // of financial items.
    int addressKey_ = 0, contactKey_ = 0, financialKey_ = 0;
    // Filled by cleanRegion() in id order and read by financial() and generators().
    std::vector<Customer> cleanCustomers_;
    // Non-null only while people() runs.
    std::unique_ptr<Inserter> persons_, addressRows_, contactRows_;
};

} // namespace

// Rejects a scale below 1 before any database access, then runs a fresh writer once; a second call
// on the same database writes the same keys again.
void fillDemo(db::Connection& conn, int scale) {
    if (scale < 1) throw std::invalid_argument("demo scale must be 1 or more");
    DemoWriter(conn, scale).run();
}

} // namespace erp
