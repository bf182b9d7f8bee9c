// The seller's day (expenses, occurrences, messages, collections between the documents) and the days of sales
// run on a kit.
#include "kitsim/seller.h"

namespace kitsim {

namespace detail {

// Writes one expense already settled on the spot: issue, due and settlement dates are the event's
// date, and the settled value equals the document value, 1500 to 25000 cents. The number is D, the
// trip modulo 1000 in three digits and the five-digit expense ordinal: trip 1042's seventh expense
// is D04200007.
void Seller::expense(Rng& rng, const Timestamp& at, SellReport& report) {
    std::vector<const Reason*> payable;
    for (const Reason& r : reasons_)
        if (r.kind == 1 || r.kind == 3 || r.kind == 5) payable.push_back(&r);
    // With no reason of kind 1, 3 or 5 nothing is written, and the expense ordinal is not
    // advanced.
    if (payable.empty()) return;
    const Reason& reason = *rng.pick(payable);
    const long long value = rng.between(1500, 25000);
    const int n = ++expenses_;
    const std::string place = kPlaces[rng.below(5)];
    // The payment type is cash only when the kit's payment types include it, otherwise not
    // informed; a zero seller or company is written as null.
    const Row expense{{"ID_FINANCEIRO", keyFin_++},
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
                      {"DH_LOG_INC", at}};
    Inserter(tx_, "MOV_FINANCEIRO", namesOf(expense)).row(expense);
    ++report.expenses;
}

void Seller::occurrence(Rng& rng, const Timestamp& at, SellReport& report) {
    if (customers_.empty() || occurrenceReasons_.empty()) return;
    // The zero-based trip-wide ordinal drives the rotation: n = 0 and 1 are visits, n = 2 is a
    // complaint and n = 5 a suggestion. Every n with n % 6 == 5 also has n % 3 == 2, so each
    // suggestion is also a complaint.
    const int n = occurrences_++;
    const Customer& c = rng.pick(customers_);
    // Most are informative visits; every third is a complaint, every sixth a suggestion.
    const bool complaint = n % 3 == 2;
    const bool suggestion = n % 6 == 5;
    const bool visit = !complaint;
    // The first carries one reason, the second several, and so on alternately.
    const int reasonCount =
        n % 2 == 0 ? 1 : std::min<int>(static_cast<int>(occurrenceReasons_.size()), rng.between(2, 3));
    // Even n takes one reason, and odd n takes two or three, capped at the reasons the kit has.
    // The list is copied so that the shuffle leaves the member's order as it was for later
    // occurrences.
    std::vector<int> reasons = occurrenceReasons_;
    rng.shuffle(reasons);
    // This only shortens the list, since reasonCount lies between 1 and its size.
    reasons.resize(static_cast<std::size_t>(std::max(1, reasonCount)));
    std::optional<int> product;
    // Only a complaint names a product, drawn from the customer's price table; with no table or an
    // empty one, ID_PRODUTO stays null.
    if (complaint) {
        const auto* list = pricesFor(c.tabela);
        if (list && !list->empty()) product = rng.pick(*list).id;
    }
    const std::string text = complaint ? (suggestion ? kComplaintTexts[2] : kComplaintTexts[rng.below(2)])
                                       : kVisitTexts[rng.below(5)];
    const int key = keyOcc_++;
    // CT_RECLAMACAO is set only for complaints that are not suggestions, while CT_ALERTA marks
    // both. ID_MOTIVO is the first drawn reason, which also gets a row of its own below.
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
    // The subject carries the 1-based ordinal, so the fourth message's subject ends in (4); the
    // ordinal is added before the cut to 50 characters.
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
    // Each read event marks one message received: the lowest-keyed one that has a central key and
    // no receipt date. When none is waiting, nothing happens.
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
    // Settles in full, on the event's date, the open receivable from the central that is due
    // first, with ties broken by the lower key; documents without a central key are never
    // collected here.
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

// The counts of each kind of event come from the options and are shuffled by a generator derived
// from the seed and the day index, so a day's order and times repeat across runs.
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
    // Each event owns one slot of the 12 hours and starts within the first half of it, so times
    // strictly grow. With the default 13 events the slot is 43200 / 13 = 3323 s, and the third
    // event falls between 09:20:46 and 09:43:26.
    const int slot = events.empty() ? span : std::max(1, span / static_cast<int>(events.size()));
    std::map<Kind, int> seen;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const int secs = from + static_cast<int>(i) * slot + dayRng.below(std::max(1, slot / 2));
        const Timestamp at{date_, Time{secs / 3600, (secs / 60) % 60, secs % 60, 0}};
        const Kind k = events[i];
        // An event's choices come from the seed, the day, its kind and its ordinal within that
        // kind on that day. Adding events of one kind therefore leaves the generators of the other
        // kinds unchanged.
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

} // namespace detail

using detail::Seller;
using db::Date;

// Each day gets its own transaction and a fresh Seller, whose constructor reloads the catalogue
// and counters, so every day builds on the rows the previous one committed.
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
    // Days count from 1 across runs: a kit that has already sold three days starts this report at
    // day 4, which is day index 3.
    report.firstDay = state.daysSold + 1;
    for (int d = 0; d < options.days; ++d) {
        db::Transaction tx(c);
        Seller seller(tx, kit, options);
        const int dayIndex = state.daysSold;
        seller.day(dayIndex, report);
        // The state is saved only after the commit, so a day whose commit throws is not counted,
        // and the next run sells the same day index again.
        tx.commit();
        ++state.daysSold;
        kit.saveState(state);
        // This is the same date day() used: the trip's start plus the day index.
        const Date date = Date::fromDays(seller.param().start.date.toDays() + dayIndex);
        if (d == 0) report.firstDate = date;
        report.lastDate = date;
    }
    report.lastDay = state.daysSold;
    return report;
}

} // namespace kitsim
