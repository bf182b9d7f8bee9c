// The seller's catalogue: the kit's parameters, customers, products, rules, plans and counters read once, and
// the lookups over them.
#include "kitsim/seller.h"

namespace kitsim::detail {

// Reads the single parameter row with ID 1 into p_, then the seller's own person row. It throws
// KitError when the parameter row is missing, the trip id is not positive, the trip has no start
// or the trip already has an end. Code that runs after it can therefore rely on an open trip with
// a start timestamp.
void Seller::loadParam() {
    db::Statement q(tx_, "select * from TAB_PARAMETRO where ID_PARAMETRO = 1");
    q.open();
    if (!q.fetch()) throw KitError("the kit's database has no parameter row");
    // i narrows each integer column to int, for the columns read as plain ints; nullable ids go
    // through optInt instead.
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
    // A company for new customers of 0 or less counts as unset. document() then takes the
    // numbering row's company, or the kit's when that is 0.
    if (p_.empresaClienteNovo && *p_.empresaClienteNovo <= 0) p_.empresaClienteNovo.reset();
    if (!q.isNull("DT_VENCTO_BOLETO")) p_.venctoBoleto = q.asDate("DT_VENCTO_BOLETO");
    // The tax-total tag is on only for the exact text "S"; any other text leaves it off.
    p_.tagTributos = q.asText("ST_TAG_VTOTTRIB") == "S";
    // The trip is checked only after every field is read, and the start timestamp is read only
    // after both date checks pass. So p_.start never comes from a null column.
    if (p_.trip <= 0) throw KitError("the kit's database belongs to no trip");
    if (q.isNull("DH_ATUALIZACAO_INICIAL"))
        throw KitError("the kit has not started its trip: run receive first");
    if (!q.isNull("DH_ATUALIZACAO_FINAL"))
        throw KitError("the kit closed its trip: nothing more can be sold");
    p_.start = q.asTimestamp("DH_ATUALIZACAO_INICIAL");
    // A central user of 0 or less is replaced by 1.
    if (p_.usuarioCentral <= 0) p_.usuarioCentral = 1;

    // The seller's person row supplies the vehicle plate, the plate's state and the commission
    // rate. When no row matches, these members keep whatever values they held before.
    db::Statement s(tx_,
                    "select DS_PLACA_VEICULO, DS_UF_PLACA, PO_COMISSAO from CAD_PESSOA where ID_PESSOA = :v");
    s.set("v", p_.vendedor);
    s.open();
    if (s.fetch()) {
        placa = s.asText("DS_PLACA_VEICULO");
        ufPlaca = s.asText("DS_UF_PLACA");
        // A null commission leaves comissao unchanged. document() multiplies each document total
        // by this rate to fill VL_COMISSAO.
        if (!s.isNull("PO_COMISSAO")) comissao = s.asDecimal("PO_COMISSAO");
    }
}

// Reads each lookup table once into member containers that later code only reads. These are
// natures, customers with their addresses, price lists, ICMS rules, payment plans, accounts,
// usable payment types, financial reasons, option ids, cities and document numbering. It throws
// when no price list holds a product or when no numbering row exists.
void Seller::loadCatalogue() {
    {
        db::Statement q(tx_, "select * from TAB_NAT_OPERACAO order by ID_NAT_OPERACAO");
        q.open();
        while (q.fetch()) {
            Nature n;
            n.id = static_cast<int>(q.asInt("ID_NAT_OPERACAO"));
            n.model = static_cast<int>(q.asInt("ID_MODELO_DOC"));
            // Any flag other than "N" makes the nature financial, so an empty flag also counts as
            // financial.
            n.financial = q.asText("ST_FINANCEIRO") != "N";
            n.cfop = q.asText("CD_CFOP");
            n.especie = q.asText("DS_ESPECIE");
            n.marca = q.asText("DS_MARCA");
            // These four are kept as raw field values, nulls included, and are copied unchanged
            // into each document the nature issues.
            n.motivo = q.field("ID_MOTIVO_FINANC");
            n.tpMovEstoque = q.field("ID_TP_MOV_ESTOQUE");
            n.modeloFiscal = q.field("ID_MODELO_DOC_FISCAL");
            n.msgFisco = q.field("TX_MSG_FISCO");
            // Natures are keyed by id; a repeated id keeps the row read last.
            natures_[n.id] = n;
        }
    }
    {
        std::map<int, Address> addresses;
        // For each person this holds the first billing address and the first delivery address in
        // address-id order. A slot is filled only while it is still empty.
        std::map<int, std::pair<std::optional<Address>, std::optional<Address>>> byPerson;
        db::Statement q(
            tx_, "select e.ID_END_PESSOA, e.ID_PESSOA, e.ID_CIDADE, c.SG_ESTADO, e.ST_FATURA, e.ST_ENTREGA"
                 " from CAD_END_PESSOA e left join TAB_CIDADE c on c.ID_CIDADE = e.ID_CIDADE"
                 " order by e.ID_END_PESSOA");
        q.open();
        while (q.fetch()) {
            Address a{static_cast<int>(q.asInt("ID_END_PESSOA")), static_cast<int>(q.asInt("ID_CIDADE")),
                      q.asText("SG_ESTADO")};
            // operator[] creates the pair the first time a person's id appears. A person whose
            // addresses carry neither flag still gets an entry, with both slots empty.
            auto& [billing, delivery] = byPerson[static_cast<int>(q.asInt("ID_PESSOA"))];
            if (!billing && q.asText("ST_FATURA") == "S") billing = a;
            if (!delivery && q.asText("ST_ENTREGA") == "S") delivery = a;
        }
        // Only rows flagged as clients and active are loaded, in id order; a null active flag
        // counts as active.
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
                // A customer with no delivery address delivers to its billing address, which may
                // itself be empty.
                k.delivery = it->second.second ? it->second.second : it->second.first;
            }
            customers_.push_back(k);
        }
    }
    {
        // Each active, positive price is joined to its product. So prices_ maps a table id to that
        // table's products in product-id order, and a product appears once per table that prices
        // it.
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
            // Decimal places as read: price and the PIS and COFINS rates at 4, the weights at 3,
            // and the tax-total rate at 2. document() rescales each again before its integer
            // arithmetic.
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
            // Rows arrive ordered by group, then NO_PRIORIDADE, then ID_REGRA_GRUPO. Only the
            // first row of each group is kept and later rows of that group are skipped.
            if (rules_.count(group)) continue;
            IcmsRule r;
            r.idRegra = static_cast<int>(q.asInt("ID_REGRA_ICMS"));
            r.tribut = static_cast<int>(q.asInt("ID_TRIBUT_ICMS"));
            r.aliq = q.field("PO_ALIQ_ICMS").asDecimal(2);
            r.csosn = q.asText("CD_CSOSN");
            const std::string ds = q.asText("DS_TRIBUT_ICMS");
            // The CST is the first two characters of the tribute description when both are digits.
            // For example, "20 reduced" gives "20". A description that is shorter or does not
            // start with two digits gives "00".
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
        // The instalment count is raised to at least 1, so split() in document() never divides by
        // zero. The first term is in days: document() adds it to the sale date, and planWith()
        // compares it with zero.
        while (q.fetch())
            plans_.push_back(Plan{static_cast<int>(q.asInt("ID_PLANO_PAGTO")),
                                  std::max(1, static_cast<int>(q.asInt("QT_PARCELAS"))),
                                  static_cast<int>(q.asInt("QT_PRAZO1"))});
    }
    {
        // The left join brings along the text of the account's first collection instruction. The
        // raw EDI fields are copied unchanged into boleto receivables.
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
        // occurrenceReasons_ lists the option ids of one option table, in id order.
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
            // A row with model 0 gets model 83 when its row id is 1, and 87 otherwise. Because
            // numbering_ is keyed by model, a later row with the same model replaces an earlier
            // one.
            if (!n.model) n.model = n.row == 1 ? 83 : 87;
            numbering_[n.model] = n;
        }
    }
    // At least one table must hold a product. pricesFor() depends on this for its last fallback.
    bool anyPrice = false;
    for (const auto& [table, list] : prices_)
        anyPrice = anyPrice || !list.empty();
    if (!anyPrice) throw KitError("the kit has no prices to sell from");
    if (numbering_.empty()) throw KitError("the kit has no document numbers (TAB_NUM_DOCUMENTO)");
}

// Counts what the trip already holds, so the rotations in document() and drawPayment() continue
// from earlier runs. It also sets each key counter to the value where new rows start. document()
// post-increments these counters, one step per row it inserts.
void Seller::loadCounters() {
    // Each count binds :trip, opens the query, and reads column 0 of its single aggregate row.
    const auto count = [&](const std::string& sql) {
        db::Statement q(tx_, sql);
        q.set("trip", p_.trip);
        q.open();
        q.fetch();
        return static_cast<int>(q.field(0).asInt());
    };
    docs_ = count("select count(*) from MOV_NF_COMERCIO where ID_ATUALIZA_KIT = :trip");
    // financialDocs_ counts the trip's financial documents other than those with status 4.
    // drawPayment() takes its place in the payment rotation from this count.
    financialDocs_ = count("select count(*) from MOV_NF_COMERCIO where ID_ATUALIZA_KIT = :trip"
                           " and ST_FINANCEIRO = 'S' and ID_ST_NF <> 4");
    // boletos_ sets where document() starts its alternation between boletos with collection type
    // -1 and boletos with no collection type.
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

// Maps a nature to the model it issues: natNf and natFora give 83, and the three order-side
// natures give 87. An empty nature, nature 0 or any other nature gives 0. No eligible customer can
// have such a nature, because document() compares the result with 83 or 87. If two parameters
// share an id, the 83 check wins.
int Seller::modelOf(const std::optional<int>& nature) const {
    if (!nature || *nature == 0) return 0;
    if (*nature == p_.natNf || *nature == p_.natFora) return 83;
    if (*nature == p_.natPedido || *nature == p_.natPedidoNfe || *nature == p_.natBonificacao) return 87;
    return 0; // a nature the seller may not use
}

// An unknown id returns a function-local static default Nature, so callers always receive a
// reference.
const Nature& Seller::natureOf(int id) const {
    static const Nature none;
    const auto it = natures_.find(id);
    return it == natures_.end() ? none : it->second;
}

// Tries the given table, then the kit's default table, and returns the first of these that holds
// products. Otherwise it returns the first non-empty table in id order, and nullptr only when
// every table is empty. For example, a customer table missing from prices_ with p_.tabela present
// returns the default table's list.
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

// Returns nullptr for an empty id or an id that matches no loaded plan.
const Plan* Seller::plan(const std::optional<int>& id) const {
    if (id)
        for (const Plan& p : plans_)
            if (p.id == *id) return &p;
    return nullptr;
}

// Returns the first plan in id order whose first term is positive when parcelled is true, or
// exactly zero when it is false. When no plan matches it falls back to the first plan, and returns
// nullptr only when there are no plans.
const Plan* Seller::planWith(bool parcelled) const {
    for (const Plan& p : plans_)
        if (parcelled ? p.prazo > 0 : p.prazo == 0) return &p;
    return plans_.empty() ? nullptr : &plans_.front();
}

// Returns the requested account when it exists, else the first account with a cedente code, else
// the first account. It returns nullptr only when there are no accounts.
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
    // The deck holds each usable type once per unit of its weight, and both cheque kinds use the
    // same cheque weight. When nothing remains, the deck is a single Cash card.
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
    // The shuffle is seeded only by the options seed and the round, so each round deals every card
    // exactly once in a repeatable order. For example, 5 cards and financialDocs_ 12 give round 2
    // and card 2 of that round's shuffle. The caller increments financialDocs_ after each draw.
    const int round = financialDocs_ / static_cast<int>(deck.size());
    Rng rng = Rng::derive(o_.seed, {0xdecc, static_cast<std::uint64_t>(round)});
    rng.shuffle(deck);
    return deck[static_cast<std::size_t>(financialDocs_ % static_cast<int>(deck.size()))];
}

// Writes the next number, its maximum and the reserve back only for a row marked dirty, then
// clears the mark so a repeated call writes nothing.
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

} // namespace kitsim::detail
