#pragma once
// The initial update: one run of "Gerar Banco de Dados". It checks the window's fields and the region's
// data, builds the kit's transfer database from the empty template, packs it, uploads it to the kit's
// FTP folder under a temporary name and, only once the server holds the package with the right size,
// records the trip, lends the four number ranges and stamps the mail it copied, in one commit; then the
// package takes its final name, so that a kit only ever takes a package whose trip is recorded.
//
// Several workstations may run it at once against one database server. Before anything of the kit is
// touched, a run claims the kit (an attachment named after it: a second run for the kit is refused), and
// after the pre-flight checks it claims the four ranges and the trip key (row locks of a transaction of
// its own, held until the trip is committed): a range another kit holds or another run is lending is
// refused with `kMsgFaixaJaEmprestada`, a range that shares numbers with another block is refused naming
// it, and the trip key another run holds is skipped. A run that stops, is refused or is killed before its
// commit leaves the claims as they were; one cut off between the commit and the publication is completed
// by `completarRemessaInicial` ("corvana publish-kit").
//
// The driver is what the window `TfrmAtualizacaoInicial` and the command line run. It talks to the
// user only through `app::Interaction` (messages, progress texts, the progress bar of maximum 30,
// pauses, the hourglass, the error log) and returns what the window has to do next: which control gets
// the focus after a refusal, and whether the window is reset (range lists reloaded, counters zeroed)
// or, after a recorded trip, also made ready for the next kit.
//
// Errors that no step handles (database, FTP, file system) leave `gerar` as exceptions for the
// program's error window. From the template copy on, the window reset is done before such an exception
// leaves; the range lists are then already reloaded.

#include "app/central.h"
#include "db/db.h"
#include "kitprep/initial_update_lists.h"
#include "kitprep/number_ranges.h"
#include "transport/ftp_client.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kitprep {

// The window's controls as they stand when the command runs. An empty optional is a chooser that
// shows nothing ("<NENHUM>" for the assistant).
struct EntradaAtualizacaoInicial {
    std::optional<int> idEmpresa;
    std::string cnpjEmpresa; // NO_CNPJ_CPF of the company list's current row
    std::optional<int> idVendedor;
    std::optional<int> idAjudante;
    std::optional<int> idRegiao;
    std::string noKit;                  // "Nº do Kit" as typed
    std::string placa;                  // the plate as typed
    std::string ufPlaca;                // the plate state shown
    std::optional<db::Date> vencimento; // "Vencto dos Boleto"
    ContagemClientes clientes;          // the three counts shown for the region (zeros when cleared)
};

// What the window has around the driver.
struct AmbienteAtualizacaoInicial {
    // The main window's general settings check (`FcValidarConfGerais`): false stops the run silently
    // (the check has told the user). Required.
    std::function<bool()> validarConfGerais;
    // Opens the number range window when a company has fewer than two free ranges of a kind.
    std::function<void()> abrirJanelaFaixas;
    // Folder of the error log "LogErros.txt" (the executable's folder in the program).
    std::string pastaLog;
    // Pause after most progress texts, in milliseconds (the setting `pausams`); the wait before the
    // range check is two thirds of it.
    int pausaMs = 0;
    // Shows or hides the "Aguarde...Processando" label.
    std::function<void(bool)> aguardeProcessando;
    // Today's date for the due date rule; the system's date when empty.
    std::function<db::Date()> hoje;
};

// The control that receives the focus after a refusal.
enum class FocoAtualizacaoInicial {
    Nenhum,
    Empresa,
    Vendedor,
    Ajudante,
    Regiao,
    NoKit,
    UfPlaca,
    Placa,
    Vencimento
};

enum class DesfechoAtualizacaoInicial {
    Concluida,      // the trip is recorded: the window is ready for the next kit
    Recusada,       // a refusal or a stop with its message (or a silent stop)
    ErrosPreFlight, // the pre-flight checks found problems: see `logErros`
};

// What the window does after the run.
enum class ReinicioJanela {
    Nenhum,     // nothing
    Faixas,     // window reset: range grids redrawn from the reloaded lists, totals "0", normal cursor
    ProximoKit, // as Faixas, and also: kit number, plate and the seller, assistant, region and plate-state
                // choosers cleared, lists reopened, progress text and the three counts cleared, focus on
                // the seller chooser
};

struct ResultadoAtualizacaoInicial {
    DesfechoAtualizacaoInicial desfecho = DesfechoAtualizacaoInicial::Recusada;
    FocoAtualizacaoInicial foco = FocoAtualizacaoInicial::Nenhum;
    ReinicioJanela reinicio = ReinicioJanela::Nenhum;
    std::string logErros;  // path of "LogErros.txt" when the pre-flight stopped the run
    std::string noKit;     // the kit number without leading zeros, once the field checks reached it
    int idAtualizaKit = 0; // the trip key, once allocated
    std::optional<db::Timestamp> momento; // start of the recorded trip
};

// The window's driver; it lives as long as the window and owns the two range lists it shows.
class AtualizacaoInicial {
public:
    // `ui` is the window's own conversation (its progress label and bar), or the command line's.
    AtualizacaoInicial(app::Central& central, app::Interaction& ui, AmbienteAtualizacaoInicial ambiente);
    ~AtualizacaoInicial();
    AtualizacaoInicial(const AtualizacaoInicial&) = delete;
    AtualizacaoInicial& operator=(const AtualizacaoInicial&) = delete;

    // `NFDisponivel` and `PedidoDisponivel`: the free ranges of the chosen company, ticked in the grids.
    FaixaList& nfs() { return nfs_; }
    FaixaList& pedidos() { return pedidos_; }
    // Company changed: both lists reloaded for it (emptied when no company is shown), nothing ticked.
    void carregarFaixas(std::optional<int> idEmpresa);

    // "Gerar Banco de Dados".
    ResultadoAtualizacaoInicial gerar(const EntradaAtualizacaoInicial& entrada);

    // The kit-in-use text for an open trip of the kit, or nothing when the kit is free.
    static std::optional<std::string> kitEmUso(db::Transaction& central, int noKit);

    static constexpr int kProgressoMaximo = 30;

private:
    struct Execucao;
    void reiniciarJanela();

    app::Central& central_;
    app::Interaction& ui_;
    AmbienteAtualizacaoInicial amb_;
    FaixaList nfs_{83};
    FaixaList pedidos_{87};
    std::optional<int> idEmpresaFaixas_;
    transport::FtpClient ftp_;
};

// A range ticked in the window that another kit holds by now (the list went stale, or another workstation
// lent it meanwhile): the run is refused and the lists are reloaded.
inline constexpr const char* kMsgFaixaJaEmprestada =
    "Faixa de numeração já emprestada a outro kit. Selecione outras faixas.";

// A plate as vehicles carry it, in upper case: three letters and four digits ("ABC1234"), or the national
// form with a letter in fifth place ("ABC1D23").
bool placaValida(const std::string& placa);

// Another run of the initial update for the same kit holds it (any workstation).
std::string mensagemKitEmPreparo(const std::string& kit);
// The trip is recorded but its package could not take its final name on the server.
std::string mensagemPacoteNaoPublicado(const std::string& kit, const std::string& erro);

// The notes a new trip starts with: "Atualização Inicial iniciado em " + the moment.
std::string notasInicioViagem(const db::Timestamp& momento);

} // namespace kitprep
