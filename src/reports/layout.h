#pragma once
// Building the bands of a report section by section: a bold heading, the column titles, one detail band
// per row in the same columns, and the section's footer.

#include "reports/report_document.h"

#include <string>
#include <vector>

namespace reports {

struct Coluna {
    std::string titulo;
    double largura;
    Alinhamento alinhamento = Alinhamento::Esquerda;
};

class Montador {
public:
    explicit Montador(std::vector<Faixa>& faixas) : faixas_(faixas) {}

    void cabecalho(const std::string& texto);
    // The column titles of a section; the detail bands that follow use the same columns.
    void colunas(std::vector<Coluna> colunas);
    void detalhe(const std::vector<std::string>& textos);
    // A footer band: label and value pairs from the left.
    void rodape(std::vector<Celula> celulas);
    void linha(std::vector<Celula> celulas, TipoFaixa tipo = TipoFaixa::Texto, double altura = 4.5);
    void espaco(double altura);

    // A bold label followed by its value, starting at x; returns the cells.
    static std::vector<Celula> rotulo(double x, const std::string& rotulo, double larguraRotulo,
                                      const std::string& valor, double larguraValor,
                                      Alinhamento alinhamentoValor = Alinhamento::Esquerda);

private:
    std::vector<Faixa>& faixas_;
    std::vector<Coluna> colunas_;
    int cabecalhoColunas_ = -1;
};

} // namespace reports
