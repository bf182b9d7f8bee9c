#include "maint/central_indexes.h"

#include <map>

namespace maint {

std::string IndiceNecessario::comando() const {
    std::string lista;
    for (const auto& c : colunas)
        lista += (lista.empty() ? "" : ", ") + c;
    return std::string("create ") + (descendente ? "descending " : "") + "index " + nome + " on " + tabela +
           " (" + lista + ")";
}

const std::vector<IndiceNecessario>& indicesNecessarios() {
    static const std::vector<IndiceNecessario> lista = {
        {"CORVANA_OCORRENCIA_ID_DESC", "MOV_OCORRENCIA", {"ID_OCORRENCIA"}, true},
        {"CORVANA_OCORR_MOTIVO_ID_DESC", "MOV_OCORRENCIA_MOTIVO", {"ID_OCORRENCIA_MOTIVO"}, true},
        {"CORVANA_COMUNICACAO_ID_DESC", "SIS_COMUNICACAO", {"ID_COMUNICACAO"}, true},
        {"CORVANA_NUMERA_KIT_ID_DESC", "MOV_NUMERA_KIT", {"ID_NUMERA_KIT"}, true},
        {"CORVANA_OCORRENCIA_VIAGEM", "MOV_OCORRENCIA", {"ID_ATUALIZA_KIT"}, false},
        {"CORVANA_OCORR_MOTIVO_OCORR", "MOV_OCORRENCIA_MOTIVO", {"ID_OCORRENCIA"}, false},
        {"CORVANA_COMUNICACAO_VIAGEM", "SIS_COMUNICACAO", {"ID_ATUALIZA_KIT"}, false},
        {"CORVANA_FINANCEIRO_ABERTOS", "MOV_FINANCEIRO", {"ID_PESSOA", "DT_BAIXA"}, false},
        // The trips still open (the board, the daily update's trips, the closing notes), the seller's
        // unread and unsent mail (the packages), the free blocks of a model (prepare-kit) and the natures
        // some person has (prepare-kit): without them each reads every trip, message, block or person.
        {"CORVANA_VIAGEM_FINAL", "MOV_ATUALIZA_KIT", {"DH_ATUALIZA_FINAL"}, false},
        {"CORVANA_COMUNICACAO_NAO_LIDAS", "SIS_COMUNICACAO", {"ID_DESTINATARIO", "DT_RECEB"}, false},
        {"CORVANA_COMUNICACAO_A_ENVIAR", "SIS_COMUNICACAO", {"ID_DESTINATARIO", "DH_TRANSMISSAO"}, false},
        {"CORVANA_NUMERA_KIT_LIVRES", "MOV_NUMERA_KIT", {"ID_EMPRESA", "ID_MODELO_DOC", "NO_KIT"}, false},
        {"CORVANA_PESSOA_NATUREZA", "CAD_PESSOA", {"ID_NAT_OPERACAO"}, false},
        // The customers registered on the road during a trip (the trip report).
        {"CORVANA_PESSOA_VIAGEM", "CAD_PESSOA", {"ID_ATUALIZA_KIT"}, false},
        // The board's blocks: those of its trips, those not returned, the blocks of a numbering from a number
        // on (by last and by first number: the board, and prepare-kit's and "Alterar Número Final"'s check
        // that a block shares no number with another), and a kit's trip by its start.
        {"CORVANA_NUMERA_KIT_VIAGEM", "MOV_NUMERA_KIT", {"ID_ATUALIZA_KIT"}, false},
        {"CORVANA_NUMERA_KIT_FINAL", "MOV_NUMERA_KIT", {"DH_ATUALIZA_FINAL"}, false},
        {"CORVANA_NUMERA_KIT_FAIXA",
         "MOV_NUMERA_KIT",
         {"ID_EMPRESA", "ID_MODELO_DOC", "DS_SERIE_NF", "NO_ULTIMO_NUM"},
         false},
        {"CORVANA_NUMERA_KIT_INICIO",
         "MOV_NUMERA_KIT",
         {"ID_EMPRESA", "ID_MODELO_DOC", "DS_SERIE_NF", "NO_PRIMEIRO_NUM"},
         false},
        {"CORVANA_VIAGEM_KIT_INICIO", "MOV_ATUALIZA_KIT", {"NO_KIT", "DH_ATUALIZA_INICIAL"}, false},
    };
    return lista;
}

namespace {

std::string semBrancos(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

struct Existente {
    bool descendente = false;
    std::vector<std::string> colunas;
};

} // namespace

std::vector<IndiceNecessario> indicesFaltando(db::Connection& conexao) {
    db::Transaction tx(conexao);
    std::vector<IndiceNecessario> out;
    db::Statement tabela(tx, "select count(*) from rdb$relations where rdb$relation_name = :T");
    db::Statement indices(
        tx, "select i.rdb$index_name, coalesce(i.rdb$index_type, 0), s.rdb$field_name "
            "from rdb$indices i join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
            "where i.rdb$relation_name = :T and coalesce(i.rdb$index_inactive, 0) = 0 "
            "order by i.rdb$index_name, s.rdb$field_position");
    for (const IndiceNecessario& n : indicesNecessarios()) {
        tabela.set("T", n.tabela);
        tabela.open();
        const bool existe = tabela.fetch() && tabela.field(0).asInt() > 0;
        tabela.close();
        if (!existe) continue;
        std::map<std::string, Existente> daTabela;
        indices.set("T", n.tabela);
        indices.open();
        while (indices.fetch()) {
            Existente& e = daTabela[semBrancos(indices.field(0).asText())];
            e.descendente = indices.field(1).asInt() == 1;
            e.colunas.push_back(semBrancos(indices.field(2).asText()));
        }
        indices.close();
        bool serve = false;
        for (const auto& [nome, e] : daTabela)
            if (e.descendente == n.descendente && e.colunas.size() >= n.colunas.size() &&
                std::equal(n.colunas.begin(), n.colunas.end(), e.colunas.begin()))
                serve = true;
        if (!serve) out.push_back(n);
    }
    return out;
}

std::vector<CriacaoIndice> criaIndicesFaltando(db::Connection& conexao) {
    std::vector<CriacaoIndice> out;
    for (const IndiceNecessario& n : indicesFaltando(conexao)) {
        CriacaoIndice c{n, std::nullopt};
        try {
            conexao.executeImmediate(n.comando());
        } catch (const db::Error& e) {
            c.erro = e.what();
        }
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace maint
