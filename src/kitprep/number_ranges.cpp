/*
 * Keeps the lists of free number ranges that the user ticks, checks that the company has enough
 * free ranges and that the ticked ones are unused and share a series, then writes the kit's
 * next-number rows and marks the ranges as lent. FaixaList holds its rows along with running
 * counters of the ticked rows. load resets both the ticks and the counters.
 * Pc_InsercaoFaixaNumeracao stores the chosen keys in FaixasEmprestadas: kind 1 fills the first
 * pair and other kinds the second. PcMarcaFaixasEmprestadas then marks all four keys in one
 * update.
 */
#include "kitprep/number_ranges.h"

#include "data/records.h"

#include <stdexcept>

namespace kitprep {

std::string FaixaList::columnTitle(int column) {
    switch (column) {
    case ColSerie:
        return "Serie";
    case ColInicial:
        return "Nº Inicial";
    case ColFinal:
        return "Nº Final";
    case ColQuantidade:
        return "Qtde de Nº";
    default:
        // ColSelecionado and any unknown column get an empty title.
        return "";
    }
}

// row uses at(), so a row index out of range throws std::out_of_range.
std::string FaixaList::cellText(int r, int column) const {
    const Faixa& f = row(r);
    switch (column) {
    case ColSerie:
        return f.serie;
    case ColInicial:
        return std::to_string(f.primeiro);
    case ColFinal:
        return std::to_string(f.ultimo);
    case ColQuantidade:
        return std::to_string(f.quantidade);
    case ColSelecionado:
        return f.selecionado ? "S" : "N";
    default:
        return "";
    }
}

void FaixaList::setSelecionado(int r, bool on) {
    Faixa& f = rows_.at(static_cast<std::size_t>(r));
    // Returning when nothing changes keeps the counters from drifting, since ticking an already
    // ticked row would otherwise count it twice.
    if (f.selecionado == on) return;
    f.selecionado = on;
    // Ticking ranges of 500 and 1000 numbers gives contagem 2 and total 1500. Unticking the first
    // then leaves 1 and 1000.
    contagem_ += on ? 1 : -1;
    total_ += on ? f.quantidade : -f.quantidade;
}

void FaixaList::zeroCounters() {
    contagem_ = 0;
    total_ = 0;
}

std::vector<Faixa> FaixaList::ticked() const {
    std::vector<Faixa> r;
    for (const auto& f : rows_)
        if (f.selecionado) r.push_back(f);
    return r;
}

void FaixaList::load(db::Transaction& central, int idEmpresa, bool limpar) {
    // Without limpar, the fetched rows are appended after the existing ones.
    if (limpar) rows_.clear();
    // Only ranges of this list's model and the company are loaded, lent to no kit and with no
    // initial update moment. They are sorted by descending first number, so the highest range
    // comes first.
    db::Statement q(central, "select a.no_primeiro_num,a.no_ultimo_num,a.qt_numeros, id_numera_kit,"
                             " no_kit, a.id_modelo_doc,a.ds_serie_nf"
                             "  from mov_numera_kit a"
                             " where"
                             " a.no_kit is null"
                             " and a.dh_atualiza_inicial is null"
                             " and a.ID_MODELO_DOC = :modelo"
                             " and a.id_empresa = :idEmpresa"
                             " order by no_primeiro_num desc");
    q.set("modelo", modelo_).set("idEmpresa", idEmpresa);
    q.open();
    while (q.fetch()) {
        Faixa f;
        f.primeiro = static_cast<int>(q.asInt("NO_PRIMEIRO_NUM"));
        f.ultimo = static_cast<int>(q.asInt("NO_ULTIMO_NUM"));
        f.quantidade = static_cast<int>(q.asInt("QT_NUMEROS"));
        f.id = static_cast<int>(q.asInt("ID_NUMERA_KIT"));
        f.serie = q.asText("DS_SERIE_NF");
        f.modelo = static_cast<int>(q.asInt("ID_MODELO_DOC"));
        rows_.push_back(std::move(f));
    }
    // The new rows start unticked, because Faixa defaults selecionado to false, and the counters
    // restart at 0.
    zeroCounters();
}

void PcCarregaFaixasPedido(db::Transaction& central, int idEmpresa, FaixaList& pedidos, bool limpar) {
    pedidos.load(central, idEmpresa, limpar);
}

void PcCarregaFaixasNF(db::Transaction& central, int idEmpresa, FaixaList& nfs, bool limpar) {
    nfs.load(central, idEmpresa, limpar);
}

namespace {

// Counts the free ranges by fetching each key. Unlike load, it does not require
// dh_atualiza_inicial to be null.
int freeBlocks(db::Transaction& central, int idEmpresa, int modelo) {
    db::Statement q(central, "select id_numera_kit from mov_numera_kit"
                             " where id_empresa = :idempresa"
                             " and id_modelo_doc =:idDoc"
                             " and no_kit is null"
                             " order by no_primeiro_num");
    q.set("idempresa", idEmpresa).set("idDoc", modelo);
    q.open();
    int n = 0;
    while (q.fetch())
        ++n;
    return n;
}

} // namespace

bool FcValidarFaixaNumeracao(db::Transaction& central, const std::string& origem, int idEmpresa,
                             Parametros& par, app::Interaction& ui,
                             const std::function<void()>& abrirJanelaFaixas) {
    // par is overwritten even when the check then fails.
    par = PcIdConfGerais(central);
    // Invoices are checked first, and a shortage there returns before orders are checked, so at
    // most one message is shown.
    if (freeBlocks(central, idEmpresa, data::kModeloNf) < 2) {
        ui.message(app::MessageKind::Plain, "", "Não existem duas faixas de numerações de NF disponível.");
        // For invoices the range window opens only when the origin is "M". For orders it opens on
        // any origin. In both cases it opens only when a callback was given.
        if (origem == "M" && abrirJanelaFaixas) abrirJanelaFaixas();
        return false;
    }
    if (freeBlocks(central, idEmpresa, data::kModeloPedido) < 2) {
        ui.message(app::MessageKind::Plain, "",
                   "Não existem duas faixas de numerações de Pedido disponível.");
        if (abrirJanelaFaixas) abrirJanelaFaixas();
        return false;
    }
    return true;
}

namespace {

// Logs the ticked ranges of one kind that already hold issued documents, and a series mismatch.
void checkKind(db::Statement& count, const std::vector<Faixa>& faixas, const std::string& serieDocs,
               const std::string& serieDiferente, Preflight& pf) {
    // serie1 takes the first range's series and serie2 the last one after it, so only the first
    // and last ranges are compared. With one ticked range serie2 stays empty, so a non-empty
    // series counts as a mismatch. With none ticked, nothing is logged.
    std::string serie1, serie2;
    bool first = true;
    for (const auto& f : faixas) {
        if (first)
            serie1 = f.serie;
        else
            serie2 = f.serie;
        first = false;
        // One prepared statement serves every range: the series and bounds are rebound each time,
        // while the company and natures were bound once by the caller.
        count.set("serie", serieDocs).set("primeiro", f.primeiro).set("ultimo", f.ultimo);
        count.open();
        // A range counts as used when the count is above 0. An empty result counts as unused.
        const bool usada = count.fetch() && count.field(0).asInt() > 0;
        // The statement is closed so it can be rebound and opened for the next range.
        count.close();
        if (usada) {
            pf.Pc_LogdeErro("", "Processo Cancelado. A faixa de numeração série " + serieDocs +
                                    " com os números de " + std::to_string(f.primeiro) + " a " +
                                    std::to_string(f.ultimo) + " já foi utilizada anteriormente");
            // Clearing the flag cancels the process, but the loop goes on so that every used range
            // gets logged.
            pf.flag = 0;
        }
    }
    if (serie1 != serie2) {
        pf.Pc_LogdeErro("", serieDiferente);
        pf.flag = 0;
    }
}

} // namespace

void PcVerificaFaixa(db::Transaction& central, int idEmpresa, const Parametros& par, FaixaList& nfs,
                     FaixaList& pedidos, Preflight& pf) {
    // Counts the documents of a series whose numbers lie between the range's bounds, inclusive,
    // for the company and the five seller natures.
    db::Statement count(central, " select count(*) from mov_nf_comercio a"
                                 " where"
                                 " a.ds_serie_nf = :serie"
                                 " and a.nr_nota_fiscal between :primeiro and :ultimo"
                                 " and a.id_empresa = :idEmpresa"
                                 " and a.id_nat_operacao in (:nf, :fora, :bonificacao, :pedidoNfe, :pedido)");
    count.set("idEmpresa", idEmpresa)
        .set("nf", par.natNfVendedor)
        .set("fora", par.natFora)
        .set("bonificacao", par.natBonificacao)
        .set("pedidoNfe", par.natPedidoNfe)
        .set("pedido", par.natPedidoVendedor);
    // Orders are checked against series "PV" and invoices against "1", whatever series the ticked
    // ranges carry.
    checkKind(count, pedidos.ticked(), "PV",
              "Processo Cancelado. As faixas de numeração dos Pedidos selecionados possui Séries diferentes",
              pf);
    checkKind(count, nfs.ticked(), "1",
              "Processo Cancelado. As faixas de numeração das NFs selecionadas possui Séries diferentes", pf);
    // The flag can also be 0 from an earlier check. Reloading both lists clears every tick and
    // counter.
    if (pf.flag == 0) {
        pedidos.load(central, idEmpresa);
        nfs.load(central, idEmpresa);
    }
}

// Returned prepared, so one statement can serve both the invoice and the order insert.
db::Statement Pc_InsercaoNumDoc(db::Transaction& transfer) {
    return db::Statement(transfer,
                         " INSERT INTO TAB_NUM_DOCUMENTO"
                         " (ID_NUM_DOCUMENTO, ID_EMPRESA, DS_SERIE_NF, NO_PROXIMO_NUM,"
                         " ID_MODELO_DOC,NO_PROXIMO_NUM_MAX, NO_PROXIMO_RESERV, NO_PROXIMO_RESERV_MAX,"
                         " ID_NUMERA_KIT_FAIXA1,ID_NUMERA_KIT_FAIXA2)"
                         " values"
                         " (:ID_NUM_DOCUMENTO, :ID_EMPRESA, :DS_SERIE_NF, :NO_PROXIMO_NUM,"
                         " :ID_MODELO_DOC,:NO_PROXIMO_NUM_MAX, :NO_PROXIMO_RESERV, :NO_PROXIMO_RESERV_MAX,"
                         " :ID_NUMERA_KIT_FAIXA1,:ID_NUMERA_KIT_FAIXA2)");
}

void Pc_InsercaoFaixaNumeracao(db::Statement& insert, db::Transaction& transfer, int tipo,
                               const FaixaList& lista, int idEmpresa, FaixasEmprestadas& faixas) {
    const std::vector<Faixa> t = lista.ticked();
    // Fewer than two ticked ranges throws. With more than two, only the first two in list order
    // are used.
    if (t.size() < 2) throw std::invalid_argument("Selecione 2 faixas de numeração");
    // Because the list loads by descending start, ticked starts of 2001 and 1001 arrive in that
    // order. segundaMenor is then true, making the 1001 range current and the 2001 range the
    // reserve. With equal starts, t[0] stays current.
    const bool segundaMenor = t[0].primeiro > t[1].primeiro;
    const Faixa& l = segundaMenor ? t[1] : t[0];
    const Faixa& u = segundaMenor ? t[0] : t[1];
    // Kind 1 fills itFaixas1 and 2, any other kind fills 3 and 4, and PcMarcaFaixasEmprestadas
    // reads all four.
    if (tipo == 1) {
        faixas.itFaixas1 = l.id;
        faixas.itFaixas2 = u.id;
    } else {
        faixas.itFaixas3 = l.id;
        faixas.itFaixas4 = u.id;
    }
    // The row key is the kind itself. The series and model come from the reserve range.
    insert.set("ID_NUM_DOCUMENTO", tipo)
        .set("ID_EMPRESA", idEmpresa)
        .set("DS_SERIE_NF", u.serie)
        .set("ID_MODELO_DOC", u.modelo)
        .set("NO_PROXIMO_NUM", l.primeiro)
        .set("NO_PROXIMO_NUM_MAX", l.ultimo)
        .set("NO_PROXIMO_RESERV", u.primeiro)
        .set("NO_PROXIMO_RESERV_MAX", u.ultimo)
        .set("ID_NUMERA_KIT_FAIXA1", l.id)
        .set("ID_NUMERA_KIT_FAIXA2", u.id);
    insert.execute();
    transfer.commitRetaining();
}

long PcMarcaFaixasEmprestadas(db::Transaction& central, const FaixasEmprestadas& faixas, int noKit,
                              const db::Timestamp& momento, int idAtualizaKit, bool commit) {
    // The guard on no_kit and dh_atualiza_inicial skips ranges that were taken in the meantime,
    // which shows up in the returned count.
    db::Statement u(central, " update mov_numera_kit set no_kit = :kit,  "
                             " dh_atualiza_inicial =:Data,               "
                             " id_atualiza_kit=:Viagem                "
                             " where                                     "
                             " id_numera_kit in (:f1, :f2, :f3, :f4)"
                             " and no_kit is null and dh_atualiza_inicial is null");
    u.set("kit", noKit)
        .set("Data", momento)
        .set("Viagem", idAtualizaKit)
        .set("f1", faixas.itFaixas1)
        .set("f2", faixas.itFaixas2)
        .set("f3", faixas.itFaixas3)
        .set("f4", faixas.itFaixas4);
    const long marcadas = u.execute();
    // Without commit, the marks stay uncommitted until the caller commits the central transaction.
    if (commit) central.commitRetaining();
    return marcadas;
}

} // namespace kitprep
