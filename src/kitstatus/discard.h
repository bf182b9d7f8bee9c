#pragma once
// Setting aside a rejected file of a kit's "erros" folder: the head office has dealt with it (asked the
// seller for a new package, or judged it useless) and says why. The file goes into "erros/descartados",
// where the board no longer counts it, and the reason is kept beside it.

#include <string>
#include <vector>

namespace kitstatus {

inline constexpr const char* kDescartados = "descartados";
inline constexpr const char* kRegistroDescartes = "descartados.txt";

// The files of the kit's two "erros" folders (AtualizacaoVendedor and RemessaVendedor), full paths,
// sorted by name.
std::vector<std::string> arquivosEmErros(const std::vector<std::string>& pastasErros);

struct Descarte {
    std::string destino; // where the file went
    std::string linha;   // the line written to "descartados.txt"
};

// Moves `arquivo` into the "descartados" folder beside it, never replacing a file there (a name taken
// gets "_1", "_2"... before its extension), and appends "dd/mm/yyyy hh:mm:ss;user;file;reason" to
// "descartados.txt" there. Throws std::runtime_error with the reason in Portuguese when the reason is
// blank, the file is not in an "erros" folder, or the move fails (nothing is moved then).
Descarte descartaArquivoErro(const std::string& arquivo, const std::string& motivo,
                             const std::string& usuario, const std::string& momento);

} // namespace kitstatus
