#pragma once
// The daily update: one run of "Processar" in the daily update window (or of `corvana daily-update`).
// It has the receive program fetch the kit's packages, unpacks them, imports each received transfer
// database into the central database, files it in "lidos" or "erros", stamps the trip, has the final
// remittance looked for and answers the kit with the daily package.
//
// The driver talks to the user only through `app::Interaction`. A run that the program stops (a
// refusal, a file that cannot be opened, a failed import step) ends with its message and returns
// `Parada`; errors that no step handles (database, FTP, file system) leave `processar` as exceptions for
// the program's error window. Either way every received file stays where the next run finds it, unless
// it was filed in "lidos" or "erros".

#include "app/central.h"
#include "db/db.h"
#include "intake/import_context.h"
#include "transport/ftp_client.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace intake {

// One row of the window's list of open trips.
struct ViagemAberta {
    int noKit = 0;
    std::string nmPessoa; // " Kit" + kit + " - " + the seller's name
    int idAtualizaKit = 0;
    int idVendedor = 0, idEmpresa = 0, idRegiaoVenda = 0;
};

// The open trips, ordered by the seller's name.
std::vector<ViagemAberta> viagensAbertas(db::Transaction& central);

enum TipoProcessamento {
    RecebeEEnvia = 0, // "Recebe e envia dados para o vendedor"
    ApenasRecebe = 1, // "Apenas recebe dados do vendedor"
    ApenasEnvia = 2,  // "Apenas envia dados para o vendedor"
};

struct EntradaAtualizacaoDiaria {
    std::optional<ViagemAberta> viagem; // the chosen trip
    std::string vencimento;             // "Vencto dos Boleto" as shown (dd/mm/yyyy), "" when empty
    int tipo = RecebeEEnvia;
};

class AtualizacaoDiaria;

struct AmbienteAtualizacaoDiaria {
    // Folder of the receive program (the executable's folder), ending with the separator.
    std::string pastaPrograma;
    std::string programaRecepcao = "AtualizacaoDiaria";
    // The update folder from which the receive program is refreshed; "" for none.
    std::string pastaUpdate;
    // Folder of "LogErros.txt" of the daily package (the executable's folder).
    std::string pastaLog;
    // How long the receive program may run before it is ended, and how often its progress is looked at.
    int esperaMaximaMs = 15 * 60 * 1000;
    int intervaloMs = 250;
    // Pause after progress texts (the setting `pausams`).
    int pausaMs = 0;
    // Waits while the receive program runs (the window lets its messages run meanwhile); a plain sleep
    // when not set.
    std::function<void(int)> esperar;
    // The program was started with "teste": the trip stamping shows its dates first.
    bool teste = false;
    std::function<db::Date()> hoje;
    // The window's information panel: a text, or "" to hide it.
    std::function<void(const std::string&)> painel;
    // Reloads the window's list of open trips (after a daily package or a closed trip).
    std::function<void()> recarregarViagens;
    // What the runs of one workstation share, "bancos.txt" and the receive program, taken in turns by the
    // runs of several kits at once: when set, a run holds it from the receiving until its daily package,
    // which is built and sent beside the next kit's receiving. Not set: a run alone.
    std::mutex* vez = nullptr;
};

enum class FocoAtualizacaoDiaria { Nenhum, Vencimento, Kit };

enum class DesfechoAtualizacaoDiaria {
    Concluida,    // the run ended normally (with or without data received)
    Recusada,     // a field check or a refusal before anything was received
    Parada,       // the run was stopped by one of its steps, after its message
};

struct ResultadoAtualizacaoDiaria {
    DesfechoAtualizacaoDiaria desfecho = DesfechoAtualizacaoDiaria::Recusada;
    FocoAtualizacaoDiaria foco = FocoAtualizacaoDiaria::Nenhum;
    bool fecharJanela = false;  // "Dados do Vendedor recebido com sucesso." or nothing found
    bool limparEscolha = false; // the trip choice and kit number are cleared after the transmission
    bool recebido = false;      // at least one database was imported and filed in "lidos"
    bool encontrado = false;    // at least one received database was found
    std::string motivo;         // why the run was refused or stopped (for the command line)
    // Notes lines of the kit records not taken in by this run (nothing of each was written; the kit
    // sends them again): the run is a failure even though it went on.
    std::vector<std::string> recusas;
    // Why the daily package was not generated or not sent ("" when it was sent or not asked for).
    std::string falhaPacote;
    std::string logErros; // the error log of a daily package refused by its pre-flight checks
};

// What became of one received database.
enum class ResultadoImportacao {
    Importado,    // imported; the caller files it in "lidos" (daily) and stamps the trip
    Ilegivel,     // no readable parameter row: moved to "erros"
    OutraViagem,  // the file's trip is not the route: filed in "erros"
    Reprocessado, // reprocessing: renamed in its folder
    NaoImportado, // the import failed outside its records: filed in "erros", the run goes on
};

// A stop of the run after its message (the message, if any, has been shown).
struct Parada {
    std::string motivo;
};

class AtualizacaoDiaria {
public:
    AtualizacaoDiaria(app::Central& central, app::Interaction& ui, AmbienteAtualizacaoDiaria ambiente);
    ~AtualizacaoDiaria();
    AtualizacaoDiaria(const AtualizacaoDiaria&) = delete;
    AtualizacaoDiaria& operator=(const AtualizacaoDiaria&) = delete;

    // "Processar".
    ResultadoAtualizacaoDiaria processar(const EntradaAtualizacaoDiaria& entrada);

    // Imports the transfer database on the template connection, which the caller has pointed at the file
    // (and, for the daily and reprocessing kinds, set itNomeArquivo). Throws `Parada` when the run must
    // stop.
    ResultadoImportacao Pc_AtualizaBancoComDados(char modo, const std::string& kit);

    // Brings a companion program up to date from the update folder.
    void pc_VerificaUpdateServidor(const std::string& programa);

    // Sets the kit's open trip's daily stamp (now) or closing stamp (the kit's own closing moment, with
    // its vehicle readings; an empty reading is stored as 0). False when the closing moment was refused.
    // Without `commit` the stamp stays in the open transaction (the closing commits it with the rest).
    bool carimbaViagem(const std::string& coluna, const std::string& kit, bool commit = true);

    // The kit's closing moment is known, not in the future and not before the trip started; otherwise the
    // refusal is shown and false returned.
    bool encerramentoValido();

    ImportContext& contexto() { return ctx_; }
    app::Central& central() { return central_; }
    app::Interaction& ui() { return ui_; }
    const AmbienteAtualizacaoDiaria& ambiente() const { return amb_; }
    // Folder of the file being reprocessed, ending with the separator.
    std::string itCaminhoReprocessar;

    static constexpr const char* kExchange = "AtualizacaoVendedor";

private:
    struct Transmissao;
    ResultadoAtualizacaoDiaria executa(const EntradaAtualizacaoDiaria& entrada);
    void recebe(const std::string& kit, ResultadoAtualizacaoDiaria& r);
    void PcTransmissaoFtp(const std::string& vencimento, int tipo, const std::string& kit,
                          ResultadoAtualizacaoDiaria& r);
    void notas(const std::string& texto, int idAtualizaKit);
    // The lines of the records not taken in that are not in the notes yet.
    void anotaRecusas(int idAtualizaKit);
    void fechaTransferencia();
    void progresso(const std::string& texto);

    app::Central& central_;
    app::Interaction& ui_;
    AmbienteAtualizacaoDiaria amb_;
    ImportContext ctx_;
    transport::FtpClient ftp_;
    std::unique_lock<std::mutex> vez_; // the workstation's turn, while this run holds it
};

// "dd/mm/yyyy hh:mm:ss" of now: the moments written into the closing notes.
std::string agora();

} // namespace intake
