/*
 * Brings a kit's daily packages and its final remittance from the FTP server into local folders.
 * receivePackages opens the remote exchange folder through enterExchange, screens the listed names
 * with packageNameProblem, and takes the rest in sorted order. Each one goes through fetchVerified
 * and is deleted from the server only after it has landed locally. It then moves to the sibling
 * remittance folder for the final package. Each step is reported through the optional log as it
 * happens.
 */
#include "transport/receive.h"

#include "app/paths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace transport {

namespace {

// Downloads into a ".part" file that takes the target's name only when the bytes received and the
// server's size before and after agree. An empty text means the package arrived; otherwise it says why it
// was left on the server. Errors of the transfer reach the caller, with nothing partial left locally.
std::string fetchVerified(FtpClient& ftp, const std::string& remoteName, std::int64_t expected,
                          const std::string& target) {
    const std::string part = target + ".part";
    std::int64_t received = -1;
    try {
        received = ftp.download(remoteName, part);
    } catch (...) {
        std::error_code ec;
        fs::remove(part, ec);
        throw;
    }
    std::error_code ec;
    // Asking for the size again after the download shows whether the server file grew while it was
    // read. For example, with 1000 expected, 1000 received and 1200 after, the part file is
    // removed and the package stays on the server.
    const std::int64_t after = ftp.size(remoteName);
    if (received != expected || after != expected) {
        fs::remove(part, ec);
        return "o tamanho mudou durante a transferência (" + std::to_string(expected) + " bytes antes, " +
               std::to_string(received) + " recebidos, " + std::to_string(after) + " depois)";
    }
    fs::rename(part, target, ec);
    if (ec) {
        const std::string cause = ec.message(); // before the cleanup below reuses the error code
        fs::remove(part, ec);
        throw std::runtime_error("Não foi possível gravar " + target + ": " + cause);
    }
    return {};
}

// The changeDir calls are relative, so they must run in this order. The same call re-enters the
// same folder after a lost connection, so later bare names still resolve.
void enterExchange(FtpClient& ftp, const FtpSettings& settings, const std::string& kitName,
                   const std::string& exchange) {
    ConectaFtp(ftp, settings);
    ftp.setPassive(true);
    ftp.changeDir(settings.baseFolder);
    ftp.changeDir(kitName);
    ftp.changeDir(exchange);
}

} // namespace

std::string packageNameProblem(const std::string& name) {
    // The tab check comes before the general control check so a tab gets its own reason. Case is
    // ignored in the suffix, so "A.ZIP" passes, but ".zip" alone fails the length test.
    if (name.empty() || name == "." || name == "..") return "não é um nome de arquivo";
    for (unsigned char c : name) {
        if (c == '\t') return "nome com tabulação";
        if (c < 0x20 || c == 0x7f) return "nome com caractere de controle";
        if (c == '/' || c == '\\') return "nome com barra";
    }
    if (name.back() == ' ') return "nome termina com espaço";
    if (name.size() <= 4 || app::toLower(name.substr(name.size() - 4)) != ".zip")
        return "não é um pacote (.Zip)";
    return {};
}

// For example, a name with a tab between a and b becomes "a\tb" with a literal backslash, and byte
// 0x01 becomes \x01. Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable.
std::string printableName(const std::string& name) {
    std::string out = "\"";
    for (unsigned char c : name) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string kitFromArgument(const std::string& argument) {
    // The prefix is case-sensitive. Since at least one character must follow it, "Kit" alone is
    // refused.
    if (argument.size() < 4 || argument.compare(0, 3, "Kit") != 0)
        throw std::invalid_argument("Kit inválido: \"" + argument + "\"");
    return normalizeKitNumber(argument.substr(3));
}

ReceiveResult receivePackages(FtpClient& ftp, const FtpSettings& settings, const KitFolders& folders,
                              const std::string& kit, const std::string& exchange, const ReceiveLog& log) {
    if (!isPlainName(exchange)) throw std::invalid_argument("Pasta inválida: \"" + exchange + "\"");
    const std::string kitName = kitFolderName(kit);
    const std::string local = folders.exchangeFolder(kit, exchange);
    const std::string localFinal = folders.exchangeFolder(kit, kRemessaVendedor);
    createFolderWhereMissing(folders.kitFolder(kit));
    createFolderWhereMissing(local);
    createFolderWhereMissing(localFinal);
    const auto say = [&](const std::string& line) {
        if (log) log(line);
    };

    ReceiveResult result;
    try {
        enterExchange(ftp, settings, kitName, exchange);

        std::vector<std::string> names;
        for (auto& name : ftp.listNames()) {
            const std::string problem = packageNameProblem(name);
            if (problem.empty()) {
                names.push_back(std::move(name));
                continue;
            }
            say("ignorado " + printableName(name) + ": " + problem);
            result.skipped.push_back({std::move(name), problem});
        }
        // This is plain byte order, so "B.Zip" comes before "a.Zip".
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            const std::string target = folders.join(local, name);
            const auto leave = [&](const std::string& why) {
                result.left.push_back(name);
                say("deixado no servidor " + name + ": " + why);
            };
            std::error_code ec;
            // This is checked before any server call, so a waiting local copy costs no transfer.
            if (fs::exists(target, ec)) {
                leave("a cópia local ainda não foi importada"); // nothing is overwritten
                continue;
            }
            const std::int64_t size = ftp.size(name);
            // Zero and negative sizes are both left on the server, each with its own reason.
            if (size <= 0) {
                leave(size == 0 ? "arquivo vazio" : "o servidor não informa o tamanho");
                continue;
            }
            std::string problem;
            try {
                problem = fetchVerified(ftp, name, size, target);
            } catch (const FtpError& e) {
                // One package that could not be brought stays for the next run; the others still come.
                // A connection that did not survive is opened again (an unreachable server ends the run).
                if (!ftp.connected()) enterExchange(ftp, settings, kitName, exchange);
                problem = e.what();
            }
            if (!problem.empty()) {
                leave(problem);
                continue;
            }
            result.fetched.push_back(name);
            say("recebido " + name);
            try {
                ftp.deleteFile(name);
            } catch (const FtpError& e) {
                // A lost connection ends the run here instead of reconnecting. The fetched file is
                // already local, so on the next run it is left as a waiting copy.
                if (!ftp.connected()) throw;
                result.undeleted.push_back(name);
                say("não apagado do servidor " + name + ": " + e.what());
            }
        }

        // Going up from the exchange folder and into kRemessaVendedor reaches the sibling
        // remittance folder.
        ftp.changeDir("..");
        ftp.changeDir(kRemessaVendedor);
        const std::int64_t finalSize = ftp.size(kPackageName);
        // A size of zero or less brings nothing and logs nothing, and finalRemittance stays false.
        // An FtpError from this fetch is not caught and ends the run.
        if (finalSize > 0) {
            const std::string problem =
                fetchVerified(ftp, kPackageName, finalSize, folders.join(localFinal, kPackageName));
            result.finalRemittance = problem.empty();
            say(result.finalRemittance ? std::string("recebida a remessa final")
                                       : "remessa final deixada no servidor: " + problem);
        }
        ftp.disconnect();
    } catch (...) {
        // The connection is closed on the error path too, and the original exception is rethrown
        // unchanged.
        ftp.disconnect();
        throw;
    }
    return result;
}

} // namespace transport
