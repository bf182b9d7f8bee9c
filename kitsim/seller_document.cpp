// A sales document of the seller's day, with its customer registered on the road when it is new, its items
// and its money.
#include "kitsim/seller.h"

namespace kitsim::detail {

// Inserts one CAD_CLIENTE_NOVO row linked to docKey and returns its key, drawn from keyNew_.
// Through city it also returns the random city it chose, or an empty City when none are loaded.
// document() writes that city and its state on the document.
int Seller::newCustomer(Rng& rng, int docKey, const Timestamp& at, City& city) {
    const int key = keyNew_++;
    city = cities_.empty() ? City{} : rng.pick(cities_);
    const bool juridica = rng.chance(2, 3);
    // The name ends with the trip and the key, for example "12-5" for trip 12 and key 5, before it
    // is cut to 50 characters.
    const std::string name =
        cutChars(std::string(kNewKinds[rng.below(10)]) + " " + kNewOwners[rng.below(10)] + " " +
                     std::to_string(p_.trip) + "-" + std::to_string(key),
                 50);
    // base is trip*1000+key, for example 12005 for trip 12 and key 5. It feeds the tax number, the
    // person's CPF (offset by base*13) and the e-mail address.
    const long long base = static_cast<long long>(p_.trip) * 1000 + key;
    const bool twoPhones = rng.chance(1, 2);
    Inserter ins(tx_, "CAD_CLIENTE_NOVO",
                 {"ID_CLIENTE_NOVO", "ID_NF_COMERCIO", "NO_CNPJ_CPF", "NM_PESSOA", "NM_CONTATO", "NO_FONE1",
                  "NO_FONE2", "NM_BAIRRO", "NM_E_MAIL", "NM_LOGRADOURO", "DS_NUMERO", "DS_COMPLEMENTO",
                  "ID_CIDADE", "NO_CEP", "TX_OBS_PESSOA", "DT_NASCIMENTO"});
    // A braced list evaluates left to right, so for a given rng state the draws come in this fixed
    // order. Reordering the entries changes the generated customer. A person gets a birth date 20
    // to 70 years of 365 days before the sale; a company gets none.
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

// Issues one document at `at`. It chooses the model and customer, draws items, payment and
// instalments, then inserts the document, its items, its receivables and its log rows. Along the
// way it advances keys, counters and report. When neither model has numbers left, it only counts a
// skip.
void Seller::document(Rng& rng, const Timestamp& at, SellReport& report) {
    const int n = docs_;
    // docs_ before this document drives the rotations, and a setting of 0 turns its rotation off.
    // With cancelEvery 5, documents 3, 8 and 13 (counting from 0) are cancelled. With
    // newCustomerEvery 4, documents 3, 7 and 11 register a new customer.
    const bool cancelled = o_.cancelEvery > 0 && (n + 2) % o_.cancelEvery == 0;
    bool registered = o_.newCustomerEvery > 0 && (n + 1) % o_.newCustomerEvery == 0;
    // A trip's first document is model 83 and its second model 87. After that, orderPercent is the
    // percent chance of 87.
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
    // With bonusEvery 5, documents 2, 7 and 12 are bonus candidates. A candidate that is cancelled
    // or registers a customer is not a bonus, and the bonus nature must be both set and loaded.
    if (bonus) model = 87;
    // An exhausted model flips to the other. If that one is also exhausted, the second try flips
    // back, and the check below then skips the document. A bonus or registration can therefore end
    // on model 83.
    for (int tries = 0; tries < 2 && numbering_[model].exhausted(); ++tries)
        model = model == 83 ? 87 : 83;
    Numbering& numbering = numbering_[model];
    // A skip happens before any number, key or counter is consumed. The next call therefore sees
    // the same rotation positions.
    if (numbering.exhausted()) {
        ++report.skipped;
        return;
    }

    // The customer: one of the kit's whose nature issues this model, or one registered on the spot.
    const Customer* customer = nullptr;
    // A customer is eligible when its nature's model matches and it can find a price list. If none
    // is eligible, or a registration is due, customer stays null and a new customer is registered
    // below.
    if (!registered) {
        std::vector<const Customer*> eligible;
        for (const Customer& c : customers_)
            if (modelOf(c.nature) == model && pricesFor(c.tabela)) eligible.push_back(&c);
        if (!eligible.empty()) customer = rng.pick(eligible);
    }
    // A bonus on model 87 takes the bonus nature. A known customer takes its own nature, which is
    // set because modelOf matched. A new customer takes natNf or natPedido by model.
    const int natureId = bonus && model == 87 ? p_.natBonificacao
                         : customer           ? *customer->nature
                         : model == 83        ? p_.natNf
                                              : p_.natPedido;
    const Nature& nature = natureOf(natureId);
    // A nature with no id counts as financial.
    const bool financial = nature.id ? nature.financial : true;
    // New customers price from the new-customer table, with the same fallbacks as any other
    // caller.
    const std::vector<Product>* list = pricesFor(customer ? customer->tabela : p_.tabelaClienteNovo);
    if (!list) throw KitError("the kit has no prices to sell from");

    // The document number, key and docs_ are consumed only after the skip check.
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
    // A new customer is referenced by its negated key, for example -5 for key 5.
    const Value destinatario = customer ? Value(customer->id) : Value(-*newKey);

    // Items.
    struct Item {
        const Product* product;
        // One whole unit is 10000.
        long long qty;   // ten-thousandths
        long long total; // cents
        long long discount;
        long long icmsBase, icms, pis, cofins, tributos;
        const IcmsRule* rule;
    };
    std::vector<const Product*> pool;
    for (const Product& p : *list)
        pool.push_back(&p);
    // Shuffling the whole list and taking its front gives distinct products. The count lies
    // between 1 and maxItems (treated as at least 1), but never exceeds the list size.
    rng.shuffle(pool);
    const int itemCount =
        std::min<int>(static_cast<int>(pool.size()), rng.between(1, std::max(1, o_.maxItems)));
    std::vector<Item> items;
    long long produtos = 0, desconto = 0, baseIcms = 0, icms = 0, tributos = 0, pesoLiq = 0, pesoBruto = 0;
    long long volumes = 0;
    for (int i = 0; i < itemCount; ++i) {
        const Product* p = pool[static_cast<std::size_t>(i)];
        const bool weighed = p->unit == "kg";
        // Weighed products sell 0.25 to 10 kg in steps of 0.25; others sell 1 to 24 whole units.
        const long long qty = weighed ? rng.between(2, 40) * 2500LL : rng.between(1, 24) * 10000LL;
        // Quantity and price both have 4 places, so their product has 8; dividing by 10^6 gives
        // cents. For example, 2.5 kg (25000) at 3.1234 (31234) gives 780850000, which rounds to
        // 781 cents.
        const long long total = roundDiv(qty * p->price.rescaled(4).units, 1000000);
        // About one item in four gets a 5% discount. For example, 781 cents gives 3905/100, which
        // rounds to 39 cents.
        const long long discount = rng.chance(1, 4) ? roundDiv(total * 5, 100) : 0;
        const auto ruleIt = p->group ? rules_.find(*p->group) : rules_.end();
        const IcmsRule* rule = ruleIt == rules_.end() ? nullptr : &ruleIt->second;
        const long long base = total - discount;
        // ICMS applies only on model 83 with a rule, and the rate has 2 places. For example, a
        // base of 742 cents at 18.00 (1800) gives 1335600/10000, which rounds to 134 cents.
        const long long itemIcms =
            (model == 83 && rule) ? roundDiv(base * rule->aliq.rescaled(2).units, 10000) : 0;
        // PIS and COFINS rates have 4 places, so they divide by 10^6. For example, 742 cents at
        // 1.6500 (16500) gives 12 cents. The tax total is computed only when the tag is on.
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
        // Weights have 3 places, so quantity times weight has 7, and dividing by 10000 leaves
        // thousandths. For example, 3 units (30000) at 0.500 (500) give 1500, which is 1.500.
        pesoLiq += roundDiv(qty * p->pesoLiq.rescaled(3).units, 10000);
        pesoBruto += roundDiv(qty * p->pesoBruto.rescaled(3).units, 10000);
        // A weighed item counts as one volume; a counted item adds its whole units.
        volumes += weighed ? 1 : qty / 10000;
        items.push_back(it);
    }
    const long long totalNf = produtos - desconto;

    // Plan, due dates and account.
    const Plan* plano = nullptr;
    std::vector<std::pair<Date, long long>> parcels; // due date, cents
    const Account* account = nullptr;
    std::optional<int> conta;
    // Divides totalNf into count parcels in the order of dues. Every parcel but the last gets the
    // truncated share, and the last takes the rest. For example, 1001 cents over 3 gives 333, 333
    // and 335. dues must hold at least count dates.
    const auto split = [&](int count, const std::vector<Date>& dues) {
        const long long each = totalNf / count;
        for (int i = 0; i < count; ++i)
            parcels.emplace_back(dues[static_cast<std::size_t>(i)],
                                 i + 1 < count ? each : totalNf - each * (count - 1));
    };
    if (pay) {
        switch (*pay) {
        case Pay::Boleto: {
            // A boleto uses the customer's plan when that plan has a positive first term,
            // otherwise the first parcelled plan. It has at most 3 instalments, 28 days apart.
            plano = customer && plan(customer->plano) && plan(customer->plano)->prazo > 0
                        ? plan(customer->plano)
                        : planWith(true);
            const int count = plano ? std::min(3, plano->parcelas) : 1;
            const int prazo = plano && plano->prazo > 0 ? plano->prazo : 28;
            // The first due date is the parameter boleto date when that date falls after the sale
            // date. Otherwise it is the sale date plus the plan's first term, or 28 days without a
            // plan term.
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
            // Post-dated cheques come as two cheques, at 30 and 60 days, from 5000 cents up; below
            // that, a single cheque at 30 days.
            const int count = totalNf >= 5000 ? 2 : 1;
            split(count, count == 2 ? std::vector<Date>{plusDays(at.date, 30), plusDays(at.date, 60)}
                                    : std::vector<Date>{plusDays(at.date, 30)});
            break;
        }
        // The single-payment types fix one due date: deposit at 2 days, credit at 30, debit at 1,
        // and cash or cheque on the day. Only boleto and deposit pick an account.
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
        // Without a drawn payment, no parcels are made and only the customer's plan, if any, is
        // recorded.
        plano = plan(customer ? customer->plano : std::nullopt);
    }
    if (account) conta = account->id;

    // The document.
    const std::optional<Address> billing = customer ? customer->billing : std::nullopt;
    const std::optional<Address> delivery = customer ? customer->delivery : std::nullopt;
    // A known customer takes its city and state from its billing address, and none when it has no
    // such address. A new customer takes the city newCustomer drew.
    const int cidade = customer ? (billing ? billing->city : 0) : newCity.id;
    const std::string uf = customer ? (billing ? billing->uf : std::string()) : newCity.uf;
    // The same flag also marks the last item row below.
    const bool noteForCustomer = !cancelled && rng.chance(1, 4);
    std::string obs;
    if (cancelled)
        obs = "Documento cancelado: cliente desistiu da compra.";
    else if (noteForCustomer)
        obs = kNotes[rng.below(3)];
    const Numbering& num = numbering;
    // A new customer on model 87 belongs to the new-customer company when that is set. Otherwise
    // the document takes the numbering row's company, or p_.empresa when that company is 0.
    const int empresa = !customer && model == 87 && p_.empresaClienteNovo ? *p_.empresaClienteNovo
                        : num.empresa                                     ? num.empresa
                                                                          : p_.empresa;
    // Boletos: every other one the seller prints on the road (collection type -1); the others the head
    // office issues (no collection type).
    // As plain values: GCC's optimiser sees an optional here as maybe unset.
    int tpCobranca = customer && customer->tpCobranca ? *customer->tpCobranca : 1;
    bool semCobranca = false;
    if (pay && *pay == Pay::Boleto) {
        if (boletos_++ % 2 == 0)
            tpCobranca = -1;
        else
            semCobranca = true;
    }
    // The same value goes on the document and on each of its receivables, so the two always agree.
    const Value cobranca = semCobranca ? Value() : Value(tpCobranca);
    // Money goes through cents() and weights through thousandths(). Most empty texts and zero ids
    // become null, but ID_CONTA is written as 0 when there is no account.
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
    // The flags a kit writes as "N" (and the central sets so on import).
    for (const std::string& flag :
         data::layout::tabela("MOV_NF_COMERCIO").nomes(data::layout::Volta, data::layout::Forma::SempreN))
        doc.emplace_back(flag, "N");
    // The document row is inserted before its items, receivables and log rows, all of which refer
    // to docKey.
    Inserter(tx_, "MOV_NF_COMERCIO", namesOf(doc)).row(doc);

    // The inserter is built from the first row's column names. Every later item row must keep the
    // same columns in the same order.
    std::unique_ptr<Inserter> itemInsert;
    int itemNo = 0;
    for (const Item& it : items) {
        const Product& p = *it.product;
        const long long adjusted = it.total - it.discount;
        // An exempt item is a model 83 item whose rule has a zero rate, and its base moves to the
        // exempt base. On model 87 the whole adjusted value goes to the other-ICMS base.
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
        // The reason is the nature's own reason when it has kind 2, 4 or 6, with the last match
        // winning. Otherwise it is the first reason of those kinds in id order. With none, rows
        // are written with kind 2 and no reason.
        if (!nature.motivo.isNull())
            for (const Reason& r : reasons_)
                if (r.id == nature.motivo.asInt() && (r.kind == 2 || r.kind == 4 || r.kind == 6)) reason = &r;
        if (!reason)
            for (const Reason& r : reasons_)
                if (!reason && (r.kind == 2 || r.kind == 4 || r.kind == 6)) reason = &r;
        // Cash, spot cheque and card parcels are written as settled on the sale date for their
        // full value. Boleto, post-dated cheque and deposit parcels stay open.
        const bool settled =
            *pay == Pay::Cash || *pay == Pay::ChequeVista || *pay == Pay::Credit || *pay == Pay::Debit;
        const bool card = *pay == Pay::Credit || *pay == Pay::Debit;
        const bool cheque = *pay == Pay::ChequeVista || *pay == Pay::ChequePre;
        // Each document draws one cheque number and one card authorization. Cheque instalments
        // number upward from it, for example 345678 and then 345679.
        const int chequeNumber = rng.between(100000, 899999);
        const std::string authorization = padded(rng.below(1000000), 6);
        std::unique_ptr<Inserter> finInsert;
        int k = 0;
        for (const auto& [due, value] : parcels) {
            ++k;
            // Number and instalment, for example 1520/1 and 1520/2 for two parcels.
            const std::string noDocumento = std::to_string(number) + "/" + std::to_string(k);
            Value docCobranca, barras, linha, agenciaCedente;
            // The boleto's own number, bar code and typed line come from boletoFor only when an
            // account exists. Without one, the receivable carries none of them.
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
            // As with the items, the inserter takes its columns from the first receivable row.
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

    // The advanced numbering row is written back once, after every row of the document is in.
    saveNumbering(numbering);
    ++report.documents;
    if (model == 83)
        ++report.invoices;
    else
        ++report.orders;
    if (cancelled) ++report.cancelled;
    // A bonus counts only when the bonus nature was actually used, which a switch to model 83
    // prevents.
    if (bonus && natureId == p_.natBonificacao) ++report.bonus;
    if (newKey) ++report.newCustomers;
}

} // namespace kitsim::detail
