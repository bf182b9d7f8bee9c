#include "transport/unpack_folder.h"

#include "app/paths.h"
#include "app/settings.h"
#include "transport/package.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace transport {

namespace {

bool endsWithZip(const std::string& name) {
    return name.size() > 4 && app::toLower(name.substr(name.size() - 4)) == ".zip";
}

// The packages of a folder in name order, letter case ignored (the order the original system's file
// listing gave).
std::vector<std::string> listPackages(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        const std::string name = it->path().filename().string();
        if (endsWithZip(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = app::toLower(a), lb = app::toLower(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

} // namespace

std::string corruptedPackageMessage(const std::string& name) {
    return "O arquivo " + name +
           " está corrompido e não foi processado.Solicitar uma nova atualização para o Vendedor.";
}

UnpackReport PcDescompactaListaDeArquivo(const KitFolders& folders, app::Interaction& ui,
                                         const std::string& kit, const std::string& exchange) {
    const char sep = folders.separator();
    const std::string f = folders.exchangeFolder(kit, exchange);
    const std::string erros = folders.join(f, kErros);
    UnpackReport report;
    report.listed = listPackages(f);

    for (const auto& p : report.listed) {
        const std::string package = folders.join(f, p);
        // Damaged, truncated or held by another program: filed in erros, where it can be looked at. When
        // even that fails it stays where it is and is tried again next time; the warning still tells.
        // An older rejected file of the same name stays: a taken name gets a number.
        auto fileDamaged = [&](const std::string& aviso) {
            report.damaged.push_back(p);
            try {
                moveNoReplace(package, erros, p, sep);
            } catch (const std::exception&) {
            }
            ui.message(app::MessageKind::Warning, app::kTitleAviso, aviso);
        };
        std::int64_t size = 0;
        try {
            size = fileSizeExclusive(package);
        } catch (const std::exception&) {
            fileDamaged(corruptedPackageMessage(p));
            continue;
        }
        if (size < 1) {
            ++report.failed;
            try {
                moveNoReplace(package, erros, p, sep);
            } catch (const std::exception&) {
            }
            continue;
        }
        // The database takes the package's name, or DATATRANSFER.FDB when that one is taken; it never
        // replaces a database that is still waiting for its import.
        std::string target = folders.join(f, databaseNameFor(p));
        if (exists(target)) target = folders.join(f, kDatabaseName);
        if (exists(target)) {
            report.kept.push_back(p);
            continue;
        }
        try {
            extractPackage(package, target);
        } catch (const PackageLimitError& e) {
            // Nothing beyond the limit was written, and the partial database is gone.
            fileDamaged(std::string(e.what()) + " Solicitar uma nova atualização para o Vendedor.");
            continue;
        } catch (const std::exception&) {
            fileDamaged(corruptedPackageMessage(p));
            continue;
        }
        report.databases.push_back(fs::path(target).filename().string());
        std::error_code ec;
        fs::remove(package, ec);
    }

    if (report.failed > 0) {
        ui.message(app::MessageKind::Warning, app::kTitleAviso,
                   "Erro na descompactação de " + std::to_string(report.failed) + " arquivo(s).");
        ui.openFolder(erros);
    }
    return report;
}

} // namespace transport
