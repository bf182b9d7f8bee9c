#pragma once
// A report's bands as lines of text for assertions: the cells of a band joined by "|".

#include "reports/report_document.h"

#include <algorithm>
#include <string>
#include <vector>

namespace reports_test {

inline std::string linha(const reports::Faixa& f) {
    std::string r;
    for (std::size_t i = 0; i < f.celulas.size(); ++i)
        r += (i ? "|" : "") + f.celulas[i].texto;
    return r;
}

inline std::vector<std::string> linhas(const std::vector<reports::Faixa>& faixas) {
    std::vector<std::string> r;
    for (const auto& f : faixas)
        if (!f.celulas.empty()) r.push_back(linha(f));
    return r;
}

// The lines from the heading `titulo` up to (not including) the next heading.
inline std::vector<std::string> secao(const reports::Documento& d, const std::string& titulo) {
    std::vector<std::string> r;
    bool dentro = false;
    for (const auto& f : d.corpo) {
        if (f.tipo == reports::TipoFaixa::Cabecalho) {
            if (dentro) break;
            dentro = !f.celulas.empty() && f.celulas[0].texto == titulo;
            continue;
        }
        if (dentro && !f.celulas.empty()) r.push_back(linha(f));
    }
    return r;
}

} // namespace reports_test
