/*
 * Runs the corvana-erp command line. runTool picks the command from the first argument, and each
 * handler reads the words after the target through Options, rejecting any option it does not list,
 * then creates or opens a database. Commands that create a database resolve the target with
 * targetParams and wrap the build in removeOnFailure. The office commands attach with openCentral,
 * run one transaction and commit before printing. UsageError is caught apart from other
 * exceptions: wrong usage exits 2 with the usage text, any other failure exits 1.
 */
#include "erp/tool.h"

#include "erp/demo_data.h"
#include "erp/demo_environment.h"
#include "erp/office.h"
#include "erp/schema.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace erp {

namespace {

// Printed for help on the output stream, and after any usage error on the error stream.
constexpr const char* kUsage =
    "Uso:\n"
    "  corvana-erp create-central DESTINO [--demo] [--scale N] [--password SENHA]\n"
    "      Cria o banco de dados central (WIN1252) com o esquema do ERP; com --demo, também os dados de\n"
    "      demonstração, multiplicados por N (padrão 1). DESTINO é um arquivo ou servidor:caminho.\n"
    "  corvana-erp create-template DESTINO [--password SENHA]\n"
    "      Cria o banco de transferência vazio (por exemplo Transfer/DATATRANSFERVAZIO.FDB).\n"
    "  corvana-erp demo PASTA [--ini ARQUIVO] [--ftp-port PORTA] [--scale N]\n"
    "      Cria um ambiente de demonstração completo em PASTA (veja PASTA/LEIAME.txt).\n"
    "  corvana-erp approve-orders BANCO --ate dd/mm/aaaa [--vendedor ID] [--password SENHA]\n"
    "      Fatura (situação 5) as vendas pendentes (situações 1, 2 e 6) emitidas até a data, como o\n"
    "      faturamento faz entre as viagens; lista os documentos faturados.\n"
    "  corvana-erp ship-trip BANCO --viagem ID [--quantidade Q] [--password SENHA]\n"
    "      Emite a nota de remessa da carga da viagem: Q unidades (padrão 500) de cada produto à venda.\n"
    "  corvana-erp return-trip BANCO --viagem ID [--password SENHA]\n"
    "      Emite a nota de retorno da viagem fechada: o que foi remetido menos o que os documentos levaram.\n"
    "  BANCO é um arquivo ou servidor:caminho do banco central.\n";

// Beyond this the demo's document numbers would leave the integer range.
constexpr int kMaxScale = 1000;

// Told apart from other failures in runTool: exit 2 with the usage text instead of 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Command-line options after the command and its one positional argument.
class Options {
public:
    // Every word from `from` on must start with "--". "--demo" is the only option without a value;
    // any other option takes the next word even when it starts with "--", so "--password --demo"
    // sets the password to "--demo".
    Options(const std::vector<std::string>& args, std::size_t from) {
        for (std::size_t i = from; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a.rfind("--", 0) != 0) throw UsageError("argumento inesperado: " + a);
            if (a == "--demo") {
                flags_.push_back(a);
                continue;
            }
            if (i + 1 >= args.size()) throw UsageError("falta o valor de " + a);
            values_.emplace_back(a, args[++i]);
        }
    }

    // Each command calls this right after parsing, so an unknown option fails before any value is
    // read.
    void allow(std::initializer_list<const char*> known) const {
        auto isKnown = [&](const std::string& name) {
            for (const char* k : known)
                if (name == k) return true;
            return false;
        };
        for (const auto& f : flags_)
            if (!isKnown(f)) throw UsageError("opção desconhecida: " + f);
        for (const auto& [name, value] : values_)
            if (!isKnown(name)) throw UsageError("opção desconhecida: " + name);
    }

    bool flag(const std::string& name) const {
        for (const auto& f : flags_)
            if (f == name) return true;
        return false;
    }

    // A repeated option keeps its last value: "--scale 2 --scale 3" gives "3".
    std::optional<std::string> value(const std::string& name) const {
        std::optional<std::string> found;
        for (const auto& [n, v] : values_)
            if (n == name) found = v;
        return found;
    }

    // Returns `fallback` only when the option is absent. A given value must be wholly a number
    // within [min, max]: "12x" fails because the parse stops at "x", and "0" fails against a
    // minimum of 1.
    int number(const std::string& name, int fallback, int min, int max) const {
        auto v = value(name);
        if (!v) return fallback;
        int n = 0;
        auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
        if (ec != std::errc() || end != v->data() + v->size() || n < min || n > max)
            throw UsageError("valor inválido para " + name + ": " + *v);
        return n;
    }

private:
    std::vector<std::string> flags_;
    std::vector<std::pair<std::string, std::string>> values_;
};

// "server:path" and "server/port:path" go to a server; a Windows drive ("C:\...") is a local path.
bool isRemote(const std::string& target) {
    const auto colon = target.find(':');
    // The colon must come after the second character. In "C:\dados\x.fdb" the colon is at index 1,
    // so it stays local; in "srv:/dados/x.fdb" it is at 3, so it goes to a server.
    return colon != std::string::npos && colon > 1;
}

// Local files get an absolute path (the embedded engine and the messages both want one), their folder
// is created, and an existing file is never overwritten.
db::ConnectParams targetParams(const std::string& target, const Options& opts) {
    db::ConnectParams p;
    p.password = opts.value("--password").value_or("plumbtide");
    if (isRemote(target)) {
        p.database = target;
        return p;
    }
    const fs::path file = fs::absolute(target).lexically_normal();
    // This is a runtime_error rather than a usage error, so it exits 1 without the usage text.
    if (fs::exists(file)) throw std::runtime_error("O arquivo " + file.generic_string() + " já existe");
    // Folders made here remain if the build fails later; removeOnFailure deletes only the database
    // file.
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    p.database = file.generic_string();
    return p;
}

// A local database left half-built by a failure is removed, so that the command can simply be run again.
template <typename F> void removeOnFailure(const db::ConnectParams& p, F&& build) {
    // After a failure, a remote database is left as it is. Only a local file is removed, and any
    // error of that removal is swallowed through `ec`.
    try {
        build();
    } catch (...) {
        if (!isRemote(p.database)) {
            std::error_code ec;
            fs::remove(p.database, ec);
        }
        // Rethrows the original exception, so runTool still reports it with its own exit code.
        throw;
    }
}

int createCentralCommand(const std::vector<std::string>& args, std::ostream& out) {
    Options opts(args, 2);
    opts.allow({"--demo", "--scale", "--password"});
    // The scale is parsed, and a bad value is reported, before the --demo check.
    const int scale = opts.number("--scale", 1, 1, kMaxScale);
    // Refused before targetParams runs, so a wrong command line creates no folder.
    if (opts.value("--scale") && !opts.flag("--demo")) throw UsageError("--scale só vale com --demo");
    const db::ConnectParams p = targetParams(args[1], opts);
    removeOnFailure(p, [&] { createCentral(p, opts.flag("--demo"), scale); });
    out << "Banco central criado: " << p.database
        << (opts.flag("--demo") ? " (com dados de demonstração)" : "") << "\n";
    return 0;
}

int createTemplateCommand(const std::vector<std::string>& args, std::ostream& out) {
    Options opts(args, 2);
    opts.allow({"--password"});
    const db::ConnectParams p = targetParams(args[1], opts);
    removeOnFailure(p, [&] { createTemplate(p); });
    out << "Banco de transferência vazio criado: " << p.database << "\n";
    return 0;
}

int demoCommand(const std::vector<std::string>& args, std::ostream& out) {
    Options opts(args, 2);
    opts.allow({"--ini", "--ftp-port", "--scale"});
    DemoEnvironmentOptions o;
    o.dir = args[1];
    o.settingsFile = opts.value("--ini").value_or("");
    o.ftpPort = opts.number("--ftp-port", kDemoFtpPort, 1, 65535);
    o.scale = opts.number("--scale", 1, 1, kMaxScale);
    const DemoEnvironment env = createDemoEnvironment(o);
    out << "Ambiente de demonstração criado em " << env.root << "\n"
        << "  Configuração: " << env.settingsFile << "\n"
        << "  Banco central: " << env.centralDatabase << "\n"
        << "  Usuário " << demo::kAdminLogin << ", senha " << demo::kAdminPassword << " (veja " << env.readme
        << ")\n";
    return 0;
}

// An existing central database: a local file given by any path, or server:path.
db::Connection openCentral(const std::string& target, const Options& opts) {
    db::ConnectParams p;
    p.password = opts.value("--password").value_or("plumbtide");
    if (isRemote(target)) {
        p.database = target;
    } else {
        const fs::path file = fs::absolute(target).lexically_normal();
        if (!fs::exists(file)) throw std::runtime_error("O arquivo " + file.generic_string() + " não existe");
        p.database = file.generic_string();
    }
    // Unlike targetParams, nothing is created here: a missing local file is an error before any
    // attach.
    return db::Connection::attach(p);
}

int approveOrdersCommand(const std::vector<std::string>& args, std::ostream& out) {
    Options opts(args, 2);
    opts.allow({"--ate", "--vendedor", "--password"});
    db::Date ate;
    const auto texto = opts.value("--ate");
    if (!texto) throw UsageError("informe --ate dd/mm/aaaa");
    // The date must be present and parse as dd/mm/aaaa. Both failures are usage errors raised
    // before the database is opened.
    if (!db::Date::parseDmy(*texto, ate)) throw UsageError("data inválida para --ate: " + *texto);
    std::optional<int> vendedor;
    // When --vendedor is absent, `vendedor` stays empty and approveOrders covers every seller;
    // when given, it must be 1 or more.
    if (opts.value("--vendedor")) vendedor = opts.number("--vendedor", 0, 1, 2147483647);
    db::Connection c = openCentral(args[1], opts);
    db::Transaction tx(c);
    const std::vector<ApprovedDocument> docs = approveOrders(tx, ate, vendedor);
    // The commit comes before the listing, so a failing commit prints no document and exits 1.
    tx.commit();
    for (const ApprovedDocument& d : docs)
        out << "faturado: série " << d.serie << " nº " << d.numero << " de " << d.emissao.toDmy() << "\n";
    out << docs.size() << " documento(s) faturado(s) até " << ate.toDmy() << "\n";
    return 0;
}

int stockCommand(const std::vector<std::string>& args, std::ostream& out, bool remessa) {
    Options opts(args, 2);
    if (remessa)
        opts.allow({"--viagem", "--quantidade", "--password"});
    else
        opts.allow({"--viagem", "--password"});
    // number() would quietly return the fallback 0 for an absent --viagem, so presence is checked
    // first.
    if (!opts.value("--viagem")) throw UsageError("informe --viagem ID");
    const int viagem = opts.number("--viagem", 0, 1, 2147483647);
    // For return-trip, allow() has already refused --quantidade, so this yields 500 and returnTrip
    // never receives it.
    const int quantidade = opts.number("--quantidade", 500, 1, 1000000);
    db::Connection c = openCentral(args[1], opts);
    db::Transaction tx(c);
    const StockDocument d = remessa ? shipTrip(tx, viagem, quantidade) : returnTrip(tx, viagem);
    tx.commit();
    // An id of 0 is how shipTrip and returnTrip report that no document was written.
    if (!d.idNfComercio)
        out << "Nada a " << (remessa ? "remeter" : "retornar") << " na viagem " << viagem << "\n";
    else
        out << (remessa ? "Nota de remessa" : "Nota de retorno") << " nº " << d.numero << " da viagem "
            << viagem << ": " << d.itens << " produto(s), quantidade " << d.quantidade.toString() << "\n";
    return 0;
}

} // namespace

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Help is looked for only in the first argument and before the try, so it never goes to the
    // error stream.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        out << kUsage;
        return 0;
    }
    try {
        // Fewer than two words, or an option as the second word, means no target; this branch only
        // picks the clearer message. ["demo", "--scale", "2"] gives "falta o destino de demo",
        // while ["x", "--scale"] gives "comando desconhecido: x".
        if (args.size() < 2 || args[1].rfind("--", 0) == 0) {
            if (args.empty()) throw UsageError("informe um comando");
            if (args[0] != "create-central" && args[0] != "create-template" && args[0] != "demo" &&
                args[0] != "approve-orders" && args[0] != "ship-trip" && args[0] != "return-trip")
                throw UsageError("comando desconhecido: " + args[0]);
            throw UsageError("falta o destino de " + args[0]);
        }
        if (args[0] == "create-central") return createCentralCommand(args, out);
        if (args[0] == "create-template") return createTemplateCommand(args, out);
        if (args[0] == "demo") return demoCommand(args, out);
        if (args[0] == "approve-orders") return approveOrdersCommand(args, out);
        if (args[0] == "ship-trip") return stockCommand(args, out, true);
        if (args[0] == "return-trip") return stockCommand(args, out, false);
        // Reached by an unknown command that has a target, e.g. ["foo", "bar"].
        throw UsageError("comando desconhecido: " + args[0]);
    } catch (const UsageError& e) {
        err << "corvana-erp: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        err << "corvana-erp: " << e.what() << "\n";
        return 1;
    }
}

} // namespace erp
