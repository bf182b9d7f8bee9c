/*
 * Runs the corvana-kitsim command line. run reads the global options --settings, --kit and --dir
 * up to the first word that is not an option, which is taken as the command. It requires all three
 * options and a valid kit number, then hands the remaining words to runCommand. For each command,
 * runCommand builds a map from option name to a Handler that reads its value from the shared Args
 * cursor into that command's options struct. parseOptions drives that map; the command then builds
 * a Kit from the config, calls the matching receive, sell, send, close, corrupt or status routine
 * and prints its report. UsageError exits 2 with a short usage line, and every other exception
 * exits 1.
 */
#include "kitsim/command_line.h"

#include "kitsim/kit.h"
#include "kitsim/receive.h"
#include "kitsim/sell.h"
#include "kitsim/send.h"
#include "transport/ftp_client.h"
#include "transport/kit_folders.h"

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace kitsim {

namespace {

// A wrong command line: the message, then the usage, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Printed for --help anywhere on the line and returned by helpText. A usage error prints only a
// one-line usage instead.
constexpr const char* kHelp =
    R"(corvana-kitsim - the kit simulator: a travelling seller's kit on the road, for tests and demos.

usage: corvana-kitsim --settings FILE --kit N --dir WORKDIR COMMAND [options]
       corvana-kitsim --help

  --settings FILE   INI file whose section [Database] gives hostftp (host or host:port), usuarioftp,
                    senhaftp and pastaftp; the central's settings file serves as it is. The FTP password
                    is read there and never from the command line.
  --kit N           the kit number ("02" is kit 2); its FTP folder is pastaftp/KitN
  --dir WORKDIR     the kit's working folder: the working database DATATRANSFER.FDB, the state file
                    kitsim.ini, received packages (recebido/) and sent ones (enviados/)
  --help, -h        this text; COMMAND --help shows it too

Moments are written "dd/mm/yyyy hh:mm:ss" (or "dd/mm/yyyy hh:mm", "dd/mm/yyyy").

Commands:

receive [--package FILE] [--initial] [--start MOMENT] [departure readings]
    Without a working database, or once its trip is closed (or with --initial): takes
    KitN/RemessaCentral/DATATRANSFER.Zip from the FTP server (or FILE), unpacks it as the working
    database and records the kit's start of the trip (DH_ATUALIZACAO_INICIAL) and the departure readings.
    While the trip is open: takes KitN/AtualizacaoCentral/DATATRANSFER.Zip (or FILE) and merges what the
    central sent (customers, contacts, addresses, prices, accounts, reasons, payment types, open
    receivables, mail, parameter values) into the working database. No daily package waiting is no error.
      --package FILE              read a local package instead of the FTP server
      --initial                   take the initial package even while a trip is open (starts anew)
      --start MOMENT              the kit's start of the trip (default: now); the selling days count from it
      --km-inicial K              odometer at departure (default 48250)
      --peso-saida W              weight at departure (default 8240)
      --peso-pressao W            weight at the pressure check (default 8180)
      --peso-carregamento W       weight when loaded (default 7960)
      --qt-saida-nitro Q          nitrogen at departure (default 12.500)
      --liberacao-pressao TEXT    pressure release note

sell [--days D] [--docs-per-day N] [--seed S] [proportions]
    Sells D more days, dated from the start of the trip on (day 1 is the start's date), each committed on
    its own. Invoices (model 83) and orders (model 87) are numbered from the lent blocks of
    TAB_NUM_DOCUMENTO, moving on to the reserve block when the first runs out (NO_PROXIMO_RESERV then
    becomes empty). Each document has 1 to --max-items items from its customer's price table, its financial
    movements (receivables; none for cancelled or non-financial documents) and its event log rows. The
    same working database, options and seed give the same rows.
      --days D                    selling days (default 1)
      --docs-per-day N            documents per day (default 6)
      --seed S                    seed of every choice (default 1)
      --max-items N               items per document, 1 to N (default 5)
      --orders-percent P          share of orders after the first two documents, which are one invoice
                                  and one order (default 40)
      --boleto W, --cash W, --cheque W, --credit W, --debit W, --deposit W
                                  weights of the payment types -2, -11, -5 and -6 (each), -8, -9, -7
                                  (defaults 3, 3, 1, 2, 2, 1); the types are dealt from a deck holding
                                  each as often as its weight, so each appears once per round; every
                                  other boleto is the seller's own (collection type -1), the others the
                                  head office's (no collection type)
      --new-customer-every N      every N-th document goes to a customer registered on the spot, in
                                  CAD_CLIENTE_NOVO, on an order of the company for new customers
                                  (ID_EMPRESA_CLIENTE_NOVO) (default 5; 0 never)
      --cancel-every N            every N-th document is cancelled, situation 4 (default 7; 0 never)
      --bonus-every N             every N-th document is a bonus: an order of the bonus nature, without
                                  receivables (default 9; 0 never)
      --expenses-per-day N        the seller's expenses (default 1)
      --occurrences-per-day N     occurrences; alternately with one and with several reasons, mostly
                                  informative visits, every third a complaint (default 2)
      --messages-per-day N        messages written to the head office (default 1)
      --reads-per-day N           messages of the head office read (default 2)
      --collections-per-day N     open receivables of the central collected (default 1)

send-daily [--name NAME] [--output FILE]
    Packs the working database as a daily package and sends it to KitN/AtualizacaoVendedor (uploaded
    under a temporary name, renamed when complete).
      --name NAME                 the package's name, ending in ".Zip" (default Diaria_<trip>_<nnn>.Zip)
      --output FILE               write the package to FILE instead of sending it

close [--at MOMENT] [return readings]
    Closes the trip on the kit: records its closing moment (DH_ATUALIZACAO_FINAL) and the return readings.
    The central accepts a closing moment between the kit's start and its own clock: to close after the
    last selling day, let the trip start (see receive) at least that many days ago.
      --at MOMENT                 the closing moment (default: now)
      --km-final K                odometer at return (default: departure + 137 a day sold + 42)
      --peso-retorno W            weight at return (default 5310)
      --qt-carga-nitro Q          nitrogen loaded on the road (default 3.250)
      --qt-retorno-nitro Q        nitrogen at return (default 2.125)
      --peso-saida W, --peso-pressao W, --peso-carregamento W, --km-inicial K, --qt-saida-nitro Q,
      --liberacao-pressao TEXT    correct a departure reading

send-final [--output FILE]
    Packs the closed trip's database as the final remittance and sends it as
    KitN/RemessaVendedor/DATATRANSFER.Zip.
      --output FILE               write the package to FILE instead of sending it

corrupt truncated|empty|other-trip [--name NAME] [--final] [--trip T] [--output FILE]
    Sends a damaged package, for the tests of the central's intake:
      truncated                   a package of the working database cut in the middle of its stream
      empty                       a package file of 0 bytes
      other-trip                  a sound package whose parameter row names another trip
      --name NAME                 the daily package's name (default <Kind>_<trip>.Zip)
      --final                     send it as the final remittance, RemessaVendedor/DATATRANSFER.Zip
      --trip T                    other-trip: the trip to name (default: the kit's trip + 1000)
      --output FILE               write the package to FILE instead of sending it

status
    Shows the kit's trip, its start and end, the days sold and the document numbers in use.

Exit status: 0 done, 1 refused or failed (the reason on standard error), 2 wrong command line.
)";

// A cursor over the words: `i` is the next unread word. parseOptions and every handler move it
// forward, so each word is consumed once.
struct Args {
    std::vector<std::string> items;
    std::size_t i = 0;
    bool done() const { return i >= items.size(); }
    const std::string& peek() const { return items[i]; }
    // Takes the next word as the value of `option` whatever it looks like, so "--name --final"
    // sets the name to "--final".
    std::string value(const std::string& option) {
        if (i >= items.size()) throw UsageError(option + " needs a value");
        return items[i++];
    }
};

// stoi throws for text without a number or out of int range; both cases set used to 0 and so
// become a usage error. Trailing characters also fail: "12a" stops after 2 of its 3 characters.
// `min` defaults to the lowest int, so without it every int passes.
int toInt(const std::string& option, const std::string& text, int min = std::numeric_limits<int>::min()) {
    std::size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size()) throw UsageError(option + " takes a whole number: " + text);
    if (v < min) throw UsageError(option + " must be " + std::to_string(min) + " or more");
    return v;
}

// stoull accepts a leading minus and wraps it, so "-1" would become the largest 64-bit value; a
// first character '-' is therefore refused. text[0] is read only once used equals a non-zero size,
// so the text is never empty there.
std::uint64_t toSeed(const std::string& text) {
    std::size_t used = 0;
    std::uint64_t v = 0;
    try {
        v = std::stoull(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || text[0] == '-')
        throw UsageError("--seed takes a whole number: " + text);
    return v;
}

// Any exception from fromString becomes a usage error that names the option.
db::Decimal toDecimal(const std::string& option, const std::string& text) {
    try {
        return db::Decimal::fromString(text);
    } catch (const std::exception&) {
        throw UsageError(option + " takes a number: " + text);
    }
}

// Which forms are accepted is up to parseMoment; a refusal becomes a usage error naming the
// option.
db::Timestamp toMoment(const std::string& option, const std::string& text) {
    db::Timestamp t;
    if (!parseMoment(text, t)) throw UsageError(option + " takes a moment \"dd/mm/yyyy hh:mm:ss\": " + text);
    return t;
}

using Handler = std::function<void(Args&, const std::string&)>;

// Every remaining word must be an option in `handlers`, and a handler that needs a value takes it
// from `a` itself. A stray positional word is therefore reported as an unknown option: "sell 3"
// gives "unknown option: 3".
void parseOptions(Args& a, const std::map<std::string, Handler>& handlers) {
    while (!a.done()) {
        const std::string option = a.items[a.i++];
        const auto it = handlers.find(option);
        if (it == handlers.end()) throw UsageError("unknown option: " + option);
        it->second(a, option);
    }
}

// The handlers capture `r` by reference, so `r` must outlive every use of the map. Each count must
// be 0 or more, and the nitrogen quantities are decimals. The caller erases the readings its
// command must not take.
void readingOptions(std::map<std::string, Handler>& h, Readings& r) {
    h["--km-inicial"] = [&](Args& a, const std::string& o) { r.kmInicial = toInt(o, a.value(o), 0); };
    h["--km-final"] = [&](Args& a, const std::string& o) { r.kmFinal = toInt(o, a.value(o), 0); };
    h["--peso-saida"] = [&](Args& a, const std::string& o) { r.pesoSaida = toInt(o, a.value(o), 0); };
    h["--peso-pressao"] = [&](Args& a, const std::string& o) { r.pesoPressao = toInt(o, a.value(o), 0); };
    h["--peso-carregamento"] = [&](Args& a, const std::string& o) {
        r.pesoCarregamento = toInt(o, a.value(o), 0);
    };
    h["--peso-retorno"] = [&](Args& a, const std::string& o) { r.pesoRetorno = toInt(o, a.value(o), 0); };
    h["--qt-saida-nitro"] = [&](Args& a, const std::string& o) { r.saidaNitro = toDecimal(o, a.value(o)); };
    h["--qt-carga-nitro"] = [&](Args& a, const std::string& o) { r.cargaNitro = toDecimal(o, a.value(o)); };
    h["--qt-retorno-nitro"] = [&](Args& a, const std::string& o) {
        r.retornoNitro = toDecimal(o, a.value(o));
    };
    h["--liberacao-pressao"] = [&](Args& a, const std::string& o) {
        r.liberacaoPressao = a.value(o);
        // The length is checked after the assignment; the error aborts the command, so the stored
        // text is never used.
        if (r.liberacaoPressao->size() > 250) throw UsageError(o + " holds at most 250 characters");
    };
}

// A report without a remote name means the package went to a local file through --output instead
// of the FTP server.
void printSend(const SendReport& r, std::ostream& out) {
    if (r.remote.empty())
        out << "package written: " << r.package << '\n';
    else
        out << "sent: " << r.remote << " (" << r.package << ")\n";
}

int runCommand(const std::string& command, Args& a, const KitConfig& config, std::ostream& out) {
    // One client is passed to receive and to the send and corrupt commands; sell, close and status
    // do not use it.
    transport::FtpClient ftp;
    if (command == "receive") {
        ReceiveOptions o;
        std::map<std::string, Handler> h;
        h["--package"] = [&](Args& x, const std::string& n) { o.package = x.value(n); };
        h["--initial"] = [&](Args&, const std::string&) { o.initial = true; };
        h["--start"] = [&](Args& x, const std::string& n) { o.start = toMoment(n, x.value(n)); };
        // receive takes only departure readings: the return readings are erased again, so
        // "--km-final" there is an unknown option.
        readingOptions(h, o.departure);
        h.erase("--km-final");
        h.erase("--peso-retorno");
        h.erase("--qt-carga-nitro");
        h.erase("--qt-retorno-nitro");
        parseOptions(a, h);
        // The Kit is built only after parsing, so a wrong option fails before any kit work.
        const Kit kit(config);
        const ReceiveReport r = receive(kit, o, ftp);
        // Three outcomes: a new trip started from the initial package, no daily package found (not
        // an error), or a daily package merged, listed table by table.
        if (r.initial) {
            out << "trip " << r.trip << " started on kit " << kit.kit() << " at " << r.start.toDmyHms()
                << '\n';
        } else if (!r.received) {
            out << "no daily package waiting for kit " << kit.kit() << '\n';
        } else {
            out << "daily package merged into trip " << r.trip << ":\n";
            for (const TableMerge& m : r.merged)
                out << "  " << m.table << ": " << m.inserted << " new, " << m.updated << " updated\n";
        }
        return 0;
    }
    if (command == "sell") {
        SellOptions o;
        std::map<std::string, Handler> h;
        // Each handler keeps a reference to its field of `o`, which lives until the command
        // returns. It enforces only the minimum given here.
        const auto intOption = [&](const char* name, int& target, int min) {
            h[name] = [&target, min](Args& x, const std::string& n) { target = toInt(n, x.value(n), min); };
        };
        intOption("--days", o.days, 1);
        intOption("--docs-per-day", o.docsPerDay, 0);
        intOption("--max-items", o.maxItems, 1);
        intOption("--orders-percent", o.orderPercent, 0);
        intOption("--boleto", o.payments.boleto, 0);
        intOption("--cash", o.payments.cash, 0);
        intOption("--cheque", o.payments.cheque, 0);
        intOption("--credit", o.payments.credit, 0);
        intOption("--debit", o.payments.debit, 0);
        intOption("--deposit", o.payments.deposit, 0);
        intOption("--new-customer-every", o.newCustomerEvery, 0);
        intOption("--cancel-every", o.cancelEvery, 0);
        intOption("--bonus-every", o.bonusEvery, 0);
        intOption("--expenses-per-day", o.expensesPerDay, 0);
        intOption("--occurrences-per-day", o.occurrencesPerDay, 0);
        intOption("--messages-per-day", o.messagesPerDay, 0);
        intOption("--reads-per-day", o.readsPerDay, 0);
        intOption("--collections-per-day", o.collectionsPerDay, 0);
        h["--seed"] = [&](Args& x, const std::string& n) { o.seed = toSeed(x.value(n)); };
        parseOptions(a, h);
        // The upper bound is checked after parsing because intOption knows only minimums.
        if (o.orderPercent > 100) throw UsageError("--orders-percent must be 0 to 100");
        const Kit kit(config);
        const SellReport r = sell(kit, o);
        out << "trip " << r.trip << ", days " << r.firstDay << " to " << r.lastDay << " ("
            << r.firstDate.toDmy() << " to " << r.lastDate.toDmy() << "): " << r.documents << " documents ("
            << r.invoices << " invoices, " << r.orders << " orders, " << r.cancelled << " cancelled, "
            << r.bonus << " bonus, " << r.newCustomers << " new customers), " << r.items << " items, "
            << r.movements << " movements, " << r.expenses << " expenses, " << r.occurrences
            << " occurrences with " << r.occurrenceReasons << " reasons, " << r.messagesWritten
            << " messages written, " << r.messagesRead << " read, " << r.collections << " collections\n";
        // Documents that could not be numbered are reported as a count instead of failing the
        // command.
        if (r.skipped) out << r.skipped << " documents not issued: no document numbers left\n";
        return 0;
    }
    if (command == "send-daily" || command == "send-final") {
        SendOptions o;
        std::map<std::string, Handler> h;
        // --name belongs to send-daily only, so send-final refuses it as an unknown option.
        if (command == "send-daily")
            h["--name"] = [&](Args& x, const std::string& n) { o.name = x.value(n); };
        h["--output"] = [&](Args& x, const std::string& n) { o.output = x.value(n); };
        parseOptions(a, h);
        const Kit kit(config);
        printSend(command == "send-daily" ? sendDaily(kit, o, ftp) : sendFinal(kit, o, ftp), out);
        return 0;
    }
    if (command == "close") {
        CloseOptions o;
        std::map<std::string, Handler> h;
        h["--at"] = [&](Args& x, const std::string& n) { o.at = toMoment(n, x.value(n)); };
        readingOptions(h, o.readings);
        parseOptions(a, h);
        const Kit kit(config);
        // The moment printed is the one closeTrip returns, so the default moment is shown as well.
        const db::Timestamp at = closeTrip(kit, o);
        out << "trip closed on kit " << kit.kit() << " at " << at.toDmyHms() << '\n';
        return 0;
    }
    if (command == "corrupt") {
        // The kind is a positional word that must come right after "corrupt", before its options.
        if (a.done()) throw UsageError("corrupt needs a kind: truncated, empty or other-trip");
        CorruptOptions o;
        const std::string kind = a.items[a.i++];
        if (kind == "truncated")
            o.kind = Corruption::Truncated;
        else if (kind == "empty")
            o.kind = Corruption::Empty;
        else if (kind == "other-trip")
            o.kind = Corruption::OtherTrip;
        else
            throw UsageError("unknown kind of damage: " + kind);
        std::map<std::string, Handler> h;
        h["--name"] = [&](Args& x, const std::string& n) { o.send.name = x.value(n); };
        h["--output"] = [&](Args& x, const std::string& n) { o.send.output = x.value(n); };
        h["--final"] = [&](Args&, const std::string&) { o.final = true; };
        // The trip named must be 1 or more.
        h["--trip"] = [&](Args& x, const std::string& n) { o.otherTrip = toInt(n, x.value(n), 1); };
        parseOptions(a, h);
        const Kit kit(config);
        printSend(sendCorrupt(kit, o, ftp), out);
        return 0;
    }
    if (command == "status") {
        // status takes no options: the empty map rejects any word after the command.
        parseOptions(a, {});
        const Kit kit(config);
        db::Connection c = kit.open();
        // Only read through; the transaction is never committed.
        db::Transaction tx(c);
        const TripInfo t = readTrip(tx);
        out << "kit " << kit.kit() << ", trip " << t.trip << '\n'
            << "start: " << (t.start ? t.start->toDmyHms() : std::string("-")) << '\n'
            << "end: " << (t.end ? t.end->toDmyHms() : std::string("- (open)")) << '\n'
            << "days sold: " << kit.stateFor(t.trip).daysSold << '\n';
        // One row per numbering block, in id order, with the number of this trip's documents of
        // the same model. The count goes by model, not by series, so two blocks of one model show
        // the same count.
        db::Statement q(tx, "select n.ID_MODELO_DOC, n.DS_SERIE_NF, n.NO_PROXIMO_NUM, n.NO_PROXIMO_NUM_MAX,"
                            " n.NO_PROXIMO_RESERV, n.NO_PROXIMO_RESERV_MAX,"
                            " (select count(*) from MOV_NF_COMERCIO d where d.ID_MODELO_DOC = n.ID_MODELO_DOC"
                            " and d.ID_ATUALIZA_KIT = :trip) as DOCS"
                            " from TAB_NUM_DOCUMENTO n order by n.ID_NUM_DOCUMENTO");
        q.set("trip", t.trip);
        q.open();
        while (q.fetch()) {
            // A null column prints as "-", as NO_PROXIMO_RESERV does once the reserve block is in
            // use.
            const auto text = [&](const char* c) { return q.isNull(c) ? std::string("-") : q.asText(c); };
            out << "model " << text("ID_MODELO_DOC") << " series " << text("DS_SERIE_NF") << ": next "
                << text("NO_PROXIMO_NUM") << " of " << text("NO_PROXIMO_NUM_MAX") << ", reserve "
                << text("NO_PROXIMO_RESERV") << " to " << text("NO_PROXIMO_RESERV_MAX") << ", "
                << text("DOCS") << " documents\n";
        }
        return 0;
    }
    throw UsageError("unknown command: " + command);
}

} // namespace

std::string helpText() {
    return kHelp;
}

// `command` and `rest` are declared outside the try so the parse loop fills them before runCommand
// is called.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    KitConfig config;
    std::string command;
    Args rest;
    try {
        // Global options come before the command; --help anywhere shows the help.
        for (const std::string& a : args)
            if (a == "--help" || a == "-h") {
                out << kHelp;
                return 0;
            }
        Args a{args};
        // Stops at the first word not starting with "--". That word becomes the command, and `a.i`
        // is left on the first of its options.
        while (!a.done() && command.empty()) {
            const std::string item = a.items[a.i++];
            if (item == "--settings")
                config.settingsFile = a.value(item);
            else if (item == "--kit")
                config.kit = a.value(item);
            else if (item == "--dir")
                config.workdir = a.value(item);
            else if (item.rfind("--", 0) == 0)
                throw UsageError("unknown option before the command: " + item);
            else
                command = item;
        }
        // The checks run in this order, so a line with no command reports that before any missing
        // global option.
        if (command.empty()) throw UsageError("no command given");
        if (config.settingsFile.empty()) throw UsageError("--settings FILE is required");
        if (config.kit.empty()) throw UsageError("--kit N is required");
        if (config.workdir.empty()) throw UsageError("--dir WORKDIR is required");
        try {
            // A kit number that normalizeKitNumber refuses with invalid_argument becomes a usage
            // error; any other exception from it falls through to exit 1.
            transport::normalizeKitNumber(config.kit);
        } catch (const std::invalid_argument&) {
            throw UsageError("--kit takes a kit number: " + config.kit);
        }
        // The words after the cursor are copied into `rest` for runCommand.
        rest.items.assign(a.items.begin() + static_cast<long>(a.i), a.items.end());
        return runCommand(command, rest, config, out);
    } catch (const UsageError& e) {
        err << "corvana-kitsim: " << e.what() << "\n"
            << "usage: corvana-kitsim --settings FILE --kit N --dir WORKDIR COMMAND [options]"
               " (--help for the commands)\n";
        return 2;
    } catch (const std::exception& e) {
        // Any other failure, from a command's own refusal to a database or FTP error, exits 1 with
        // only its message.
        err << "corvana-kitsim: " << e.what() << '\n';
        return 1;
    }
}

} // namespace kitsim
