#pragma once
// What a kit's local folders hold for the status board: received files waiting in "AtualizacaoVendedor",
// files rejected into its "erros" folders, a final remittance waiting in "RemessaVendedor".

#include "transport/kit_folders.h"

#include <string>

namespace kitstatus {

struct EstadoPastas {
    int aguardando = 0;        // packages (.Zip) and databases (.FDB) in AtualizacaoVendedor
    int erros = 0;             // files in AtualizacaoVendedor/erros and RemessaVendedor/erros
    bool remessaFinal = false; // RemessaVendedor/DATATRANSFER.Zip or DATATRANSFER.FDB
    std::string
        erroPasta; // "pasta ilegível: <folder> (<reason>)" for a folder that exists but cannot be read
};

// A kit folder that does not exist yet holds nothing; it is not an error.
EstadoPastas pastasDoKit(const transport::KitFolders& pastas, const std::string& kit);

} // namespace kitstatus
