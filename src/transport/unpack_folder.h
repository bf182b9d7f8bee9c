#pragma once
// Unpacking every package received in one exchange folder of a kit.

#include "app/interaction.h"
#include "transport/kit_folders.h"

#include <string>
#include <vector>

namespace transport {

struct UnpackReport {
    std::vector<std::string> listed;    // the packages found, in the order they were handled
    std::vector<std::string> databases; // the databases written, by their final names
    std::vector<std::string> damaged;   // packages filed in "erros" with the corruption warning
    std::vector<std::string> kept;      // good packages left in place because both names were taken
    int failed = 0;                     // empty packages filed in "erros" (the count of the closing warning)
};

// Unpacks all packages (names ending in ".Zip", in any letter case) of kit folder + exchange folder, in
// name order:
//  - an empty package is counted and moved to "erros" (replacing);
//  - a package that cannot be read (damaged, or held by another program) is moved to "erros" with the
//    corruption warning and is not counted;
//  - a good package becomes the database named after it (P1.Zip gives P1.FDB) and is deleted; when that
//    name is taken it becomes DATATRANSFER.FDB.
// Databases already in the folder are never overwritten: a good package whose two possible names are
// both taken stays in place for the next run. When any package was counted, the closing warning is shown
// and the "erros" folder is opened.
UnpackReport PcDescompactaListaDeArquivo(const KitFolders& folders, app::Interaction& ui,
                                         const std::string& kit, const std::string& exchange);

// "O arquivo P está corrompido e não foi processado.Solicitar uma nova atualização para o Vendedor."
std::string corruptedPackageMessage(const std::string& name);

} // namespace transport
