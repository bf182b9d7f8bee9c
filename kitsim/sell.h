#pragma once
// A seller's days on the road, written into the kit's working database as the kit's software writes
// them: invoices (model 83) and orders (model 87) numbered from the lent blocks, their items, their
// financial movements, the event log, customers registered on the road, cancelled documents, the seller's
// expenses, occurrences with their reasons, mail written and read, and receivables collected.
//
// The same working database, options and seed always give the same rows: every date and time comes from
// the kit's start of the trip and the days already sold, every choice from the seed.

#include "kitsim/kit.h"

#include <cstdint>
#include <string>

namespace kitsim {

// Relative weights of the payment types of financial documents. Documents take them in turns from a
// shuffled deck holding each type as many times as its weight, so every type with a weight above 0 is
// used within one round of the deck.
struct PaymentWeights {
    int boleto = 3;  // -2, open until its due date (the trip's boleto due date)
    int cash = 3;    // -11 "Dinheiro", settled on the spot
    int cheque = 1;  // each of -5 (cheque à vista, settled) and -6 (pre-dated, open instalments)
    int credit = 2;  // -8, settled on the card
    int debit = 2;   // -9, settled on the card
    int deposit = 1; // -7, open until the bank confirms it
};

struct SellOptions {
    int days = 1;
    int docsPerDay = 6;
    std::uint64_t seed = 1;
    int orderPercent = 40; // share of orders among the documents after the first two
    PaymentWeights payments;
    int newCustomerEvery = 5; // every n-th document is sold to a customer registered on the spot (0: none)
    int cancelEvery = 7;      // every n-th document is cancelled, situation 4 (0: none)
    int bonusEvery = 9;       // every n-th document is a bonus, the bonus nature on an order (0: none)
    int maxItems = 5;         // items per document: 1 to this
    int expensesPerDay = 1;
    int occurrencesPerDay = 2; // the first with one reason, the second with several, ...
    int messagesPerDay = 1;    // messages the seller writes to the head office
    int readsPerDay = 2;       // messages of the head office the seller reads
    int collectionsPerDay = 1; // open receivables of the central that the seller collects
};

struct SellReport {
    int trip = 0;
    int firstDay = 0, lastDay = 0; // days of the trip, counted from 1
    db::Date firstDate, lastDate;
    int documents = 0, invoices = 0, orders = 0, cancelled = 0, newCustomers = 0, bonus = 0, items = 0;
    int movements = 0, expenses = 0, occurrences = 0, occurrenceReasons = 0;
    int messagesWritten = 0, messagesRead = 0, collections = 0, logRows = 0;
    int skipped = 0; // documents not issued because both models ran out of numbers
};

// Sells `options.days` more days. KitError when the kit has no working database, its trip is closed or
// it has nothing to sell. Each day is committed on its own.
SellReport sell(const Kit& kit, const SellOptions& options);

// Payment type codes.
inline constexpr int kBoleto = -2, kChequeVista = -5, kChequePre = -6, kDeposito = -7, kCredito = -8,
                     kDebito = -9, kDinheiro = -11, kNaoInformado = 0;

// Situation of a cancelled document.
inline constexpr int kSituacaoCancelado = 4;

} // namespace kitsim
