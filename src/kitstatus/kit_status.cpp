#include "kitstatus/kit_status.h"

#include "app/central.h"
#include "data/records.h"
#include "kitstatus/folder_status.h"
#include "kitstatus/server_status.h"
#include "numbering/consistency.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace kitstatus {

namespace {

constexpr std::int64_t kDia = 24 * 3600;

std::int64_t segundosDe(const db::Timestamp& t) {
    return static_cast<std::int64_t>(t.date.toDays()) * kDia + t.time.hour * 3600 + t.time.minute * 60 +
           t.time.second;
}

std::optional<db::Timestamp> momento(const db::Statement& q, const char* campo) {
    if (q.isNull(campo)) return std::nullopt;
    return q.asTimestamp(campo);
}

struct Documentos {
    std::int64_t quantidade = 0;
    db::Decimal valor{0, 2};
    std::map<int, std::int64_t> maior; // per model, the highest number imported
};

// The trips on the board, kit order, each with its documents imported so far: one statement, one pass
// over the trips and one index range of the documents per trip (no sort of the documents).
std::vector<LinhaKit> leViagens(db::Transaction& tx, const db::Timestamp& desde, const db::Timestamp& agora,
                                std::map<int, Documentos>& docs) {
    // Inside the block ": v_viagem" is the block's variable (the blank keeps it apart from the
    // statement's own parameter, ":desde").
    db::Statement q(tx,
                    "execute block (desde timestamp = :desde)"
                    " returns (viagem integer, no_kit integer, id_vendedor integer,"
                    " nm_pessoa type of column cad_pessoa.nm_pessoa, id_regiao_venda integer,"
                    " nm_regiao_venda type of column tab_regiao_venda.nm_regiao_venda, id_situacao integer,"
                    " dh_inicial timestamp, dh_diaria timestamp, dh_final timestamp, qt_docs bigint,"
                    " vl_docs numeric(18,2), maior_nf bigint, maior_pedido bigint)"
                    " as begin"
                    " for select a.id_atualiza_kit, a.no_kit, a.id_vendedor, v.nm_pessoa, a.id_regiao_venda,"
                    " r.nm_regiao_venda, a.id_situacao, a.dh_atualiza_inicial, a.dh_atualiza_diaria,"
                    " a.dh_atualiza_final"
                    " from mov_atualiza_kit a"
                    " left join cad_pessoa v on v.id_pessoa = a.id_vendedor"
                    " left join tab_regiao_venda r on r.id_regiao_venda = a.id_regiao_venda"
                    " where a.dh_atualiza_final is null or a.dh_atualiza_final >= : desde"
                    " order by a.no_kit, a.id_atualiza_kit"
                    " into : viagem, : no_kit, : id_vendedor, : nm_pessoa, : id_regiao_venda,"
                    " : nm_regiao_venda, : id_situacao, : dh_inicial, : dh_diaria, : dh_final"
                    " do begin"
                    " select count(*), sum(n.vl_total_nf),"
                    " max(case when n.id_modelo_doc = " +
                        std::to_string(data::kModeloNf) +
                        " then n.nr_nota_fiscal end),"
                        " max(case when n.id_modelo_doc = " +
                        std::to_string(data::kModeloPedido) +
                        " then n.nr_nota_fiscal end)"
                        " from mov_nf_comercio n where n.id_atualiza_kit = : viagem"
                        " into : qt_docs, : vl_docs, : maior_nf, : maior_pedido;"
                        " suspend;"
                        " end"
                        " end");
    q.set("desde", desde);
    q.open();
    std::vector<LinhaKit> out;
    while (q.fetch()) {
        LinhaKit l;
        l.idAtualizaKit = static_cast<int>(q.asInt("VIAGEM"));
        l.noKit = q.isNull("NO_KIT") ? 0 : static_cast<int>(q.asInt("NO_KIT"));
        l.idVendedor = q.isNull("ID_VENDEDOR") ? 0 : static_cast<int>(q.asInt("ID_VENDEDOR"));
        l.vendedor = q.isNull("NM_PESSOA") ? "Vendedor " + std::to_string(l.idVendedor) + " excluído"
                                           : q.asText("NM_PESSOA");
        l.idRegiao = q.isNull("ID_REGIAO_VENDA") ? 0 : static_cast<int>(q.asInt("ID_REGIAO_VENDA"));
        l.regiao = q.isNull("NM_REGIAO_VENDA") ? "Região " + std::to_string(l.idRegiao) + " excluída"
                                               : q.asText("NM_REGIAO_VENDA");
        l.situacao = q.isNull("ID_SITUACAO") ? 0 : static_cast<int>(q.asInt("ID_SITUACAO"));
        l.situacaoNome = data::situacaoNome(l.situacao);
        l.inicio = momento(q, "DH_INICIAL");
        l.ultimaDiaria = momento(q, "DH_DIARIA");
        l.fim = momento(q, "DH_FINAL");
        l.aberta = !l.fim.has_value();
        if (l.inicio) {
            const db::Date ate = l.fim ? l.fim->date : agora.date;
            l.diasNaEstrada = static_cast<int>(std::max(0L, ate.toDays() - l.inicio->date.toDays()));
        }
        if (l.ultimaDiaria) l.horasDesdeDiaria = segundosEntre(*l.ultimaDiaria, agora) / 3600;
        Documentos d;
        d.quantidade = q.asInt("QT_DOCS");
        if (!q.isNull("VL_DOCS")) d.valor = q.asDecimal("VL_DOCS");
        if (!q.isNull("MAIOR_NF")) d.maior[data::kModeloNf] = q.asInt("MAIOR_NF");
        if (!q.isNull("MAIOR_PEDIDO")) d.maior[data::kModeloPedido] = q.asInt("MAIOR_PEDIDO");
        docs[l.idAtualizaKit] = d;
        out.push_back(std::move(l));
    }
    return out;
}

struct BlocoViagem {
    int idNumeraKit = 0;
    std::optional<int> idAtualizaKit, noKit;
    int modelo = 0;
    std::string serie;
    std::int64_t primeiro = 0, ultimo = 0;
    bool devolvido = false; // DH_ATUALIZA_FINAL set
};

// The blocks the board checks, read once for both uses (the open trips' lent blocks and the consistency
// check): those of the trips on the board and those lent to a kit and not returned (a reserve left with a
// kit whose trip is closed, a block lent without its trip), with every block of the same numbering that
// shares numbers with them, so that a conflict with an old block is found. Findings on returned blocks of
// trips no longer on the board belong to the numbering check (the window's "Verificar Inconsistências de
// Numeração", `corvana check-numbering`): reading every block would make the board grow with the history.
// Like the check's own reading, a block takes the company's search name and the model's code where both
// exist; the few companies and models are looked up once each.
struct BlocosDoPainel {
    std::vector<BlocoViagem> doPainel;             // the blocks the board checks
    std::vector<numbering::Block> paraVerificacao; // those and the blocks sharing numbers with them
};

BlocosDoPainel leBlocos(db::Transaction& tx, const std::vector<LinhaKit>& viagens) {
    std::map<int, std::string> modelos; // the model's code, of the models that exist
    {
        db::Statement m(tx, "select id_modelo_doc, cd_modelo_doc from fix_modelo_doc");
        m.open();
        while (m.fetch())
            modelos[static_cast<int>(m.asInt("ID_MODELO_DOC"))] = m.asText("CD_MODELO_DOC");
    }
    db::Statement empresa(tx, "select nm_pesquisa from cad_pessoa where id_pessoa = :id");
    std::map<int, std::optional<std::string>> empresas; // the company's search name, of those that exist
    const auto nomeDaEmpresa = [&](int id) -> const std::optional<std::string>& {
        auto it = empresas.find(id);
        if (it == empresas.end()) {
            empresa.set("id", id);
            empresa.open();
            std::optional<std::string> nome;
            if (empresa.fetch()) nome = empresa.asText("NM_PESQUISA");
            empresa.close();
            it = empresas.emplace(id, std::move(nome)).first;
        }
        return it->second;
    };
    constexpr const char* kColunas = "select a.id_numera_kit, a.id_empresa, a.id_modelo_doc, a.ds_serie_nf,"
                                     " a.no_primeiro_num, a.no_ultimo_num, a.no_kit, a.id_atualiza_kit,"
                                     " a.dh_atualiza_inicial, a.dh_atualiza_final from mov_numera_kit a";
    std::map<int, numbering::Block> lidos; // by key
    std::map<int, BlocoViagem> doPainel;   // by key
    const auto le = [&](db::Statement& q, bool checado) {
        q.open();
        const auto inteiro = [&](const char* campo) -> std::optional<int> {
            if (q.isNull(campo)) return std::nullopt;
            return static_cast<int>(q.asInt(campo));
        };
        while (q.fetch()) {
            numbering::Block n;
            n.idNumeraKit = static_cast<int>(q.asInt("ID_NUMERA_KIT"));
            n.idEmpresa = inteiro("ID_EMPRESA");
            n.idModeloDoc = inteiro("ID_MODELO_DOC");
            if (!q.isNull("DS_SERIE_NF")) n.dsSerieNf = q.asText("DS_SERIE_NF");
            n.primeiro = q.asInt("NO_PRIMEIRO_NUM");
            n.ultimo = q.asInt("NO_ULTIMO_NUM");
            n.noKit = inteiro("NO_KIT");
            n.dhInicial = momento(q, "DH_ATUALIZA_INICIAL");
            n.dhFinal = momento(q, "DH_ATUALIZA_FINAL");
            const auto modelo = n.idModeloDoc ? modelos.find(*n.idModeloDoc) : modelos.end();
            if (n.idEmpresa && modelo != modelos.end()) {
                if (const auto& nome = nomeDaEmpresa(*n.idEmpresa)) {
                    n.nmPesquisa = *nome;
                    // The model code is a fixed five-character text: its blanks are part of the finding's
                    // line.
                    std::string cd = modelo->second;
                    if (cd.size() < 5) cd.append(5 - cd.size(), ' ');
                    n.cdModeloDoc = cd;
                }
            }
            if (checado) {
                BlocoViagem b;
                b.idNumeraKit = n.idNumeraKit;
                b.idAtualizaKit = inteiro("ID_ATUALIZA_KIT");
                b.noKit = n.noKit;
                b.modelo = n.idModeloDoc.value_or(0);
                b.serie = n.dsSerieNf.value_or("");
                b.primeiro = n.primeiro;
                b.ultimo = n.ultimo;
                b.devolvido = n.dhFinal.has_value();
                if (b.idAtualizaKit || b.noKit) doPainel.emplace(b.idNumeraKit, std::move(b));
            }
            lidos.emplace(n.idNumeraKit, std::move(n));
        }
        q.close();
    };
    {
        db::Statement q(tx, std::string(kColunas) +
                                " where a.dh_atualiza_final is null and a.no_kit is not null");
        le(q, true);
    }
    // The blocks of the trips on the board, a few hundred trips per statement (the keys are the board's own
    // integers).
    for (std::size_t de = 0; de < viagens.size(); de += 500) {
        std::string chaves;
        for (std::size_t i = de; i < std::min(viagens.size(), de + 500); ++i)
            chaves += (chaves.empty() ? "" : ",") + std::to_string(viagens[i].idAtualizaKit);
        db::Statement q(tx, std::string(kColunas) + " where a.id_atualiza_kit in (" + chaves + ")");
        le(q, true);
    }
    // The blocks of each numbering that share numbers with those: whatever lies between the lowest and the
    // highest number the board's blocks of that numbering cover, a block whose numbers run backwards too.
    std::map<std::tuple<int, int, std::string>, std::pair<std::int64_t, std::int64_t>> faixas;
    for (const auto& [chave, b] : lidos) {
        if (!b.idEmpresa || !b.idModeloDoc || !b.dsSerieNf) continue;
        const std::int64_t lo = std::min(b.primeiro, b.ultimo), hi = std::max(b.primeiro, b.ultimo);
        const auto [it, novo] = faixas.try_emplace({*b.idEmpresa, *b.idModeloDoc, *b.dsSerieNf}, lo, hi);
        if (!novo) it->second = {std::min(it->second.first, lo), std::max(it->second.second, hi)};
    }
    if (!faixas.empty()) {
        db::Statement q(
            tx, std::string(kColunas) +
                    " where a.id_empresa = :empresa and a.id_modelo_doc = :modelo"
                    " and a.ds_serie_nf = :serie and " + numbering::kMeetsRange);
        for (const auto& [numeracao, faixa] : faixas) {
            q.set("empresa", std::get<0>(numeracao))
                .set("modelo", std::get<1>(numeracao))
                .set("serie", std::get<2>(numeracao))
                .set("lo", faixa.first)
                .set("hi", faixa.second);
            le(q, false);
        }
    }
    BlocosDoPainel r;
    for (auto& [chave, b] : doPainel)
        r.doPainel.push_back(std::move(b));
    for (auto& [chave, b] : lidos)
        r.paraVerificacao.push_back(std::move(b));
    return r;
}

// The trips the check needs for those blocks: the board's own, and any other a block names by its kit and
// start (a reserve left with a kit whose trip has closed since).
std::vector<numbering::TripTimes> viagensDosBlocos(db::Transaction& tx, const std::vector<LinhaKit>& viagens,
                                                   const std::vector<numbering::Block>& blocos) {
    std::vector<numbering::TripTimes> r;
    std::set<std::pair<int, db::Timestamp>> conhecidas;
    for (const LinhaKit& l : viagens)
        if (l.inicio) {
            r.push_back({l.noKit, *l.inicio, l.fim, l.idAtualizaKit});
            conhecidas.insert({l.noKit, *l.inicio});
        }
    std::optional<db::Statement> q;
    for (const numbering::Block& b : blocos) {
        if (!b.noKit || !b.dhInicial || !conhecidas.insert({*b.noKit, *b.dhInicial}).second) continue;
        if (!q)
            q.emplace(tx, "select id_atualiza_kit, no_kit, dh_atualiza_inicial, dh_atualiza_final"
                          " from mov_atualiza_kit where no_kit = :kit and dh_atualiza_inicial = :inicio");
        q->set("kit", *b.noKit).set("inicio", *b.dhInicial);
        q->open();
        while (q->fetch())
            r.push_back({static_cast<int>(q->asInt("NO_KIT")), q->asTimestamp("DH_ATUALIZA_INICIAL"),
                         momento(*q, "DH_ATUALIZA_FINAL"), static_cast<int>(q->asInt("ID_ATUALIZA_KIT"))});
        q->close();
    }
    return r;
}

// The numbers left in the trip's lent blocks, per numbering, after the highest number imported of its model.
void numeracoes(LinhaKit& l, const std::vector<const BlocoViagem*>& blocos, const Documentos* docs) {
    for (int modelo : {data::kModeloNf, data::kModeloPedido}) {
        Numeracao n;
        n.modelo = modelo;
        n.nome = data::modeloNome(modelo);
        if (docs) {
            const auto m = docs->maior.find(modelo);
            if (m != docs->maior.end()) n.maiorImportado = m->second;
        }
        bool algum = false;
        for (const BlocoViagem* b : blocos) {
            if (b->modelo != modelo || b->devolvido || !b->noKit) continue;
            if (!algum) n.serie = b->serie;
            algum = true;
            n.emprestados += b->ultimo - b->primeiro + 1;
            const std::int64_t depois =
                n.maiorImportado ? std::max(*n.maiorImportado + 1, b->primeiro) : b->primeiro;
            if (depois <= b->ultimo) n.restantes += b->ultimo - depois + 1;
        }
        if (algum) l.numeracoes.push_back(n);
    }
}

std::string dias(std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " dia" : " dias");
}

} // namespace

const char* nomeEstado(Estado e) {
    switch (e) {
    case Estado::OK:
        return "OK";
    case Estado::Atencao:
        return "Atenção";
    case Estado::Problema:
        return "Problema";
    }
    return "";
}

std::string LinhaKit::motivo() const {
    if (motivos.empty()) return "OK";
    std::string s;
    for (const Motivo& m : motivos)
        s += (s.empty() ? "" : "; ") + m.texto;
    return s;
}

std::int64_t segundosEntre(const db::Timestamp& a, const db::Timestamp& b) {
    return segundosDe(b) - segundosDe(a);
}

std::vector<std::string> falhasDaUltimaAtualizacao(const std::string& notas) {
    std::vector<std::string> linhas;
    for (std::size_t i = 0; i <= notas.size();) {
        const std::size_t fim = std::min(notas.find('\r', i), notas.size());
        linhas.push_back(notas.substr(i, fim - i));
        i = fim + 1;
    }
    std::size_t desde = 0;
    for (std::size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].rfind("Atualização Diária iniciado em ", 0) == 0) desde = i;
    std::vector<std::string> falhas;
    for (std::size_t i = desde; i < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        if ((l.rfind("Erro: ", 0) == 0 && l.find(" não importad") != std::string::npos) ||
            l.rfind("Erro: Importação de dados Arquivo", 0) == 0 ||
            (l.rfind("O arquivo ", 0) == 0 && l.find(" está corrompido") != std::string::npos))
            falhas.push_back(l);
    }
    return falhas;
}

void avalia(LinhaKit& l, const Limites& lim) {
    l.motivos.clear();
    const auto add = [&](Estado e, std::string t) { l.motivos.push_back({e, std::move(t)}); };

    if (!l.erroPasta.empty()) add(Estado::Problema, l.erroPasta);
    if (l.erros > 0)
        add(Estado::Problema,
            std::to_string(l.erros) + (l.erros == 1 ? " arquivo" : " arquivos") + " em \"erros\"");
    if (!l.falhas.empty())
        add(Estado::Problema,
            std::to_string(l.falhas.size()) + " falha(s) na última atualização: " + l.falhas.front());
    if (!l.achados.empty())
        add(Estado::Problema, std::to_string(l.achados.size()) +
                                  (l.achados.size() == 1 ? " inconsistência" : " inconsistências") +
                                  " de numeração");
    if (l.aberta) {
        // Hours without a daily import: since the last one, or since the start when there was none yet.
        std::optional<std::int64_t> horas = l.horasDesdeDiaria;
        if (!horas && l.inicio && l.horasDesdeInicio) horas = *l.horasDesdeInicio;
        if (horas) {
            const std::string texto =
                l.ultimaDiaria ? "sem importação diária há " + dias(*horas / 24)
                               : "nenhuma importação diária em " + dias(*horas / 24) + " de viagem";
            if (*horas > static_cast<std::int64_t>(lim.diasProblema) * 24)
                add(Estado::Problema, texto);
            else if (*horas > static_cast<std::int64_t>(lim.diasAtencao) * 24)
                add(Estado::Atencao, texto);
        }
        for (const Numeracao& n : l.numeracoes)
            if (n.emprestados > 0 &&
                n.restantes * 100 < static_cast<std::int64_t>(lim.percentualNumeros) * n.emprestados)
                add(Estado::Atencao, "restam " + std::to_string(n.restantes) + " de " +
                                         std::to_string(n.emprestados) + " números de " + n.nome);
    }
    if (l.remessaFinalLocal || l.servidor.remessaFinal) add(Estado::Atencao, "remessa final aguardando");
    if (l.servidor.consultado && !l.servidor.disponivel) add(Estado::Atencao, "FTP indisponível");

    std::stable_sort(l.motivos.begin(), l.motivos.end(),
                     [](const Motivo& a, const Motivo& b) { return a.estado > b.estado; });
    l.estado = l.motivos.empty() ? Estado::OK : l.motivos.front().estado;
}

int codigoSaida(const std::vector<LinhaKit>& linhas) {
    Estado pior = Estado::OK;
    for (const LinhaKit& l : linhas)
        pior = std::max(pior, l.estado);
    return pior == Estado::Problema ? 4 : pior == Estado::Atencao ? 3 : 0;
}

EntradaStatus entradaDe(const app::Central& central, bool ftp) {
    EntradaStatus e{transport::KitFolders::of(central), Limites::ler(central.settingsFile()),
                    db::Timestamp::now(), std::nullopt};
    if (ftp) e.ftp = transport::FtpSettings::of(central.session());
    return e;
}

std::vector<LinhaKit> statusDosKits(db::Transaction& tx, const EntradaStatus& e) {
    const db::Timestamp desde{db::Date::fromDays(e.agora.date.toDays() - e.limites.diasFechadas),
                              e.agora.time};
    std::map<int, Documentos> docs;
    std::vector<LinhaKit> linhas = leViagens(tx, desde, e.agora, docs);
    const BlocosDoPainel lidos = leBlocos(tx, linhas);
    const std::vector<BlocoViagem>& blocos = lidos.doPainel;
    // Findings of the blocks that share numbers with the board's are not the board's (blocoPorChave below
    // knows only its own).
    const std::vector<numbering::Finding> achados = numbering::findInconsistencies(
        lidos.paraVerificacao, viagensDosBlocos(tx, linhas, lidos.paraVerificacao));

    {
        // What the last daily update of each open trip did not take in, from its closing notes.
        std::map<int, std::vector<std::string>> falhas;
        db::Statement n(tx, "select id_atualiza_kit, tx_fechamento from mov_atualiza_kit"
                            " where dh_atualiza_final is null and tx_fechamento is not null");
        n.open();
        while (n.fetch())
            falhas[static_cast<int>(n.asInt("ID_ATUALIZA_KIT"))] =
                falhasDaUltimaAtualizacao(n.asText("TX_FECHAMENTO"));
        n.close();
        for (LinhaKit& l : linhas)
            if (const auto f = falhas.find(l.idAtualizaKit); f != falhas.end()) l.falhas = f->second;
    }

    std::map<int, std::size_t> porViagem;
    // The kit's current row: its open trip, else its latest trip on the board. The kit's folders and its
    // server folders belong to it.
    std::map<int, std::size_t> atualDoKit;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        porViagem[linhas[i].idAtualizaKit] = i;
        auto it = atualDoKit.find(linhas[i].noKit);
        if (it == atualDoKit.end() || linhas[i].aberta || !linhas[it->second].aberta)
            atualDoKit[linhas[i].noKit] = i;
    }

    std::map<int, std::vector<const BlocoViagem*>> blocosDaViagem;
    std::map<int, const BlocoViagem*> blocoPorChave;
    for (const BlocoViagem& b : blocos) {
        blocoPorChave[b.idNumeraKit] = &b;
        if (b.idAtualizaKit) blocosDaViagem[*b.idAtualizaKit].push_back(&b);
    }
    for (LinhaKit& l : linhas) {
        if (l.inicio) l.horasDesdeInicio = segundosEntre(*l.inicio, e.agora) / 3600;
        const auto d = docs.find(l.idAtualizaKit);
        if (d != docs.end()) {
            l.documentos = d->second.quantidade;
            l.valorTotal = d->second.valor;
        }
        const auto b = blocosDaViagem.find(l.idAtualizaKit);
        if (l.aberta && b != blocosDaViagem.end())
            numeracoes(l, b->second, d != docs.end() ? &d->second : nullptr);
    }

    // Findings on the trip's blocks; a block lent to a kit without its trip goes to the kit's current row.
    for (const numbering::Finding& f : achados) {
        const auto b = blocoPorChave.find(f.idNumeraKit);
        if (b == blocoPorChave.end()) continue;
        std::optional<std::size_t> linha;
        if (b->second->idAtualizaKit) {
            const auto v = porViagem.find(*b->second->idAtualizaKit);
            if (v != porViagem.end()) linha = v->second;
        }
        if (!linha && b->second->noKit) {
            const auto k = atualDoKit.find(*b->second->noKit);
            if (k != atualDoKit.end()) linha = k->second;
        }
        if (linha) linhas[*linha].achados.push_back(f.line);
    }

    for (const auto& [kit, i] : atualDoKit) {
        const EstadoPastas p = pastasDoKit(e.pastas, std::to_string(kit));
        linhas[i].aguardando = p.aguardando;
        linhas[i].erros = p.erros;
        linhas[i].erroPasta = p.erroPasta;
        linhas[i].remessaFinalLocal = p.remessaFinal;
    }

    if (e.ftp) {
        std::vector<int> kits;
        for (const auto& [kit, i] : atualDoKit)
            kits.push_back(kit);
        const std::map<int, Servidor> servidor = pacotesNoServidor(*e.ftp, kits, e.ftpTimeoutMs);
        for (const auto& [kit, i] : atualDoKit) {
            const auto s = servidor.find(kit);
            if (s != servidor.end()) linhas[i].servidor = s->second;
        }
    }

    for (LinhaKit& l : linhas)
        avalia(l, e.limites);
    return linhas;
}

} // namespace kitstatus
