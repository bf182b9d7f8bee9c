#pragma once
// A printed report as bands of text, laid out in millimetres on an A4 landscape page: the title band of
// the first page, the page header of every page, the body bands and the page footer (company name,
// program name, date and time of printing and the page number). The report modules fill it with the
// texts already formatted; the windows only paint it (one painter for preview, printing and PDF).

#include "db/value.h"

#include <string>
#include <vector>

namespace reports {

// A4 landscape with its margins, in millimetres.
inline constexpr double kLarguraPagina = 297, kAlturaPagina = 210, kMargem = 10;
inline constexpr double kLarguraUtil = kLarguraPagina - 2 * kMargem; // 277

enum class Alinhamento { Esquerda, Direita, Centro };

struct Celula {
    std::string texto;
    double x = 0;       // from the left margin
    double largura = 0; // 0: to the right margin
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool negrito = false;
    double pontos = 8; // font size
};

enum class TipoFaixa {
    Titulo,          // the report's name and what it is about
    Cabecalho,       // bold heading of a section
    CabecalhoColuna, // the column titles of a section (shaded)
    Detalhe,         // one row of a section
    Rodape,          // the totals of a section (rule above)
    Texto,           // a line of plain text
    Assinatura,      // a signature line (a rule over the cells' width)
    Espaco           // empty room
};

struct Faixa {
    TipoFaixa tipo = TipoFaixa::Texto;
    std::vector<Celula> celulas;
    double altura = 4.5;
    bool logo = false; // the company logo at the right of this band
    // A detail row that starts a new page repeats its section's column header (index in the body).
    int cabecalhoSecao = -1;
};

struct Documento {
    std::string titulo;                 // the window's and the PDF's title
    std::vector<Faixa> faixaTitulo;     // first page only
    std::vector<Faixa> cabecalhoPagina; // every page
    std::vector<Faixa> corpo;
    db::Bytes logo;         // the company's logo as stored (JPEG), empty when there is none
    std::string empresa;    // page footer, left
    std::string impressoEm; // "dd/mm/yyyy hh:mm:ss", page footer
};

inline constexpr const char* kNomePrograma = "Corvana Central";

// What the page footer prints for page `pagina`.
inline std::string textoPagina(int pagina) {
    return "Página " + std::to_string(pagina);
}
inline std::string textoData(const Documento& d) {
    return "Data: " + d.impressoEm;
}

} // namespace reports
