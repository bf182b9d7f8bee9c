#pragma once
// The document number ranges lent to a kit: the lists of free ranges the user ticks, the checks on the
// choice, the kit's next-number rows and the marking of the lent ranges.

#include "app/interaction.h"
#include "db/db.h"
#include "kitprep/parameters.h"
#include "kitprep/preflight.h"

#include <functional>
#include <string>
#include <vector>

namespace kitprep {

// One row of a range list.
struct Faixa {
    std::string serie;        // "Serie"
    int primeiro = 0;         // "Nº Inicial"
    int ultimo = 0;           // "Nº FInal"
    int quantidade = 0;       // "Qtde de Nº"
    bool selecionado = false; // ticked ("S") or not ("N")
    int id = 0;               // ID_NUMERA_KIT
    int modelo = 0;           // 83 or 87
};

// The free ranges of one document model for a company, as the window shows them, with the count of
// ticked ranges and the numbers they hold together.
class FaixaList {
public:
    enum Column { ColSerie, ColInicial, ColFinal, ColQuantidade, ColSelecionado, ColumnCount };

    explicit FaixaList(int modelo) : modelo_(modelo) {}

    int modelo() const { return modelo_; }
    const std::vector<Faixa>& rows() const { return rows_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const Faixa& row(int i) const { return rows_.at(static_cast<std::size_t>(i)); }
    static std::string columnTitle(int column);      // "Serie", "Nº Inicial", "Nº Final", "Qtde de Nº", ""
    std::string cellText(int row, int column) const; // the selection column reads "S" or "N"

    // Ticks or unticks a row, keeping the counters.
    void setSelecionado(int row, bool on);
    void toggle(int row) { setSelecionado(row, !this->row(row).selecionado); }

    int contagem() const { return contagem_; }                       // ContNFDisp / ContPedidoDisp
    int total() const { return total_; }                             // QtNFFDis / qtPEDDIsp
    std::string totalText() const { return std::to_string(total_); } // the total under the grid
    void zeroCounters();

    // The ticked rows in list order (the list filtered to "Selecionado = 'S'").
    std::vector<Faixa> ticked() const;

    // Fills the list with the company's ranges of this model that are lent to no kit and were never
    // lent, by descending first number, unticked; zeroes the counters. `limpar` empties it first.
    void load(db::Transaction& central, int idEmpresa, bool limpar = true);

private:
    int modelo_;
    std::vector<Faixa> rows_;
    int contagem_ = 0;
    int total_ = 0;
};

// `PcCarregaFaixasPedido`, `PcCarregaFaixasNF`: fill the order (87) or invoice (83) list.
void PcCarregaFaixasPedido(db::Transaction& central, int idEmpresa, FaixaList& pedidos, bool limpar = true);
void PcCarregaFaixasNF(db::Transaction& central, int idEmpresa, FaixaList& nfs, bool limpar = true);

// `FcValidarFaixaNumeracao`: reloads the parameters into `par`, then makes sure the company has at
// least two free invoice and two free order ranges (ranges never lent but with a start moment
// count). Otherwise shows the plain message, asks for the range window through `abrirJanelaFaixas`
// (for invoices only from the menu, origin "M"; for orders always) and answers false.
bool FcValidarFaixaNumeracao(db::Transaction& central, const std::string& origem, int idEmpresa,
                             Parametros& par, app::Interaction& ui,
                             const std::function<void()>& abrirJanelaFaixas = {});

// `PcVerificaFaixa`: the ticked ranges must hold no document already issued (series "PV" for orders,
// "1" for invoices, of the company and the five seller natures) and each kind must share one series.
// Findings go to the initial update window's log and clear the flag; when the flag ends at 0 (from
// this or an earlier check) both lists are reloaded with nothing ticked.
void PcVerificaFaixa(db::Transaction& central, int idEmpresa, const Parametros& par, FaixaList& nfs,
                     FaixaList& pedidos, Preflight& pf);

// The keys of the lent ranges: lower and upper invoice range, lower and upper order range.
struct FaixasEmprestadas {
    int itFaixas1 = 0, itFaixas2 = 0, itFaixas3 = 0, itFaixas4 = 0;
};

// `Pc_InsercaoNumDoc`: the next-number insert prepared on the transfer database.
db::Statement Pc_InsercaoNumDoc(db::Transaction& transfer);

// `Pc_InsercaoFaixaNumeracao`: writes the next-number row of kind 1 (invoices, from `lista` = the
// invoice list) or 2 (orders) from the list's two ticked ranges: the one that starts lower is the
// current range, the other the reserve (equal starts: the first in list order is current). Remembers
// their keys in `faixas` and commits the transfer transaction.
void Pc_InsercaoFaixaNumeracao(db::Statement& insert, db::Transaction& transfer, int tipo,
                               const FaixaList& lista, int idEmpresa, FaixasEmprestadas& faixas);

// `PcMarcaFaixasEmprestadas`: marks the four ranges as lent to the kit for the trip from `momento`,
// in one statement, and commits the central transaction keeping it open. Without `commit` the caller
// commits, so that the marks can become permanent together with the trip they belong to. Only ranges
// still free (no kit, never lent) are marked: the number marked is returned, and anything but 4 means
// that another kit holds one of them.
long PcMarcaFaixasEmprestadas(db::Transaction& central, const FaixasEmprestadas& faixas, int noKit,
                              const db::Timestamp& momento, int idAtualizaKit, bool commit = true);

} // namespace kitprep
