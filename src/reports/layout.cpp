/*
 * Appends bands to a vector owned by the caller, which must outlive the Montador. colunas records
 * where its column-title band sits, and each later detalhe stores that index so a page break can
 * repeat the titles. rodape or espaco clears the index to -1.
 */
#include "reports/layout.h"

namespace reports {

void Montador::cabecalho(const std::string& texto) {
    Faixa f;
    f.tipo = TipoFaixa::Cabecalho;
    f.altura = 7;
    // A width of 0 runs the bold 10-point heading to the right margin.
    f.celulas.push_back({texto, 0, 0, Alinhamento::Esquerda, true, 10});
    faixas_.push_back(std::move(f));
}

void Montador::colunas(std::vector<Coluna> colunas) {
    colunas_ = std::move(colunas);
    Faixa f;
    f.tipo = TipoFaixa::CabecalhoColuna;
    f.altura = 5;
    double x = 0;
    for (const Coluna& c : colunas_) {
        f.celulas.push_back({c.titulo, x, c.largura, c.alinhamento, true, 8});
        x += c.largura;
    }
    // The index is taken before the push, so it is this band's position in the vector.
    cabecalhoColunas_ = static_cast<int>(faixas_.size());
    faixas_.push_back(std::move(f));
}

void Montador::detalhe(const std::vector<std::string>& textos) {
    Faixa f;
    f.tipo = TipoFaixa::Detalhe;
    f.cabecalhoSecao = cabecalhoColunas_;
    double x = 0;
    // The cells follow the columns of the last colunas call, each starting where the previous one
    // ended. Missing texts print empty, and texts beyond the last column are dropped.
    for (std::size_t i = 0; i < colunas_.size(); ++i) {
        f.celulas.push_back({i < textos.size() ? textos[i] : std::string(), x, colunas_[i].largura,
                             colunas_[i].alinhamento, false, 8});
        x += colunas_[i].largura;
    }
    faixas_.push_back(std::move(f));
}

void Montador::rodape(std::vector<Celula> celulas) {
    Faixa f;
    f.tipo = TipoFaixa::Rodape;
    f.altura = 5;
    f.celulas = std::move(celulas);
    faixas_.push_back(std::move(f));
    // Detail rows after a footer belong to no header until colunas is called again.
    cabecalhoColunas_ = -1;
}

void Montador::linha(std::vector<Celula> celulas, TipoFaixa tipo, double altura) {
    Faixa f;
    f.tipo = tipo;
    f.altura = altura;
    f.celulas = std::move(celulas);
    faixas_.push_back(std::move(f));
}

void Montador::espaco(double altura) {
    Faixa f;
    f.tipo = TipoFaixa::Espaco;
    f.altura = altura;
    faixas_.push_back(std::move(f));
    cabecalhoColunas_ = -1;
}

std::vector<Celula> Montador::rotulo(double x, const std::string& r, double larguraRotulo,
                                     const std::string& valor, double larguraValor,
                                     Alinhamento alinhamentoValor) {
    // The value cell starts right where the label's width ends.
    return {Celula{r, x, larguraRotulo, Alinhamento::Esquerda, true, 8},
            Celula{valor, x + larguraRotulo, larguraValor, alinhamentoValor, false, 8}};
}

} // namespace reports
