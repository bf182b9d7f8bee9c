#pragma once
// The kits' status board: one row for every trip still open and every trip closed in the last days, with
// what the head office needs to see at a glance (the last daily import, what was imported, the numbers
// left in the lent blocks, files waiting or rejected in the kit's folders, numbering findings and, when
// asked, the packages waiting on the FTP server) and one state with its reasons.
//
// Everything is read in three statements, whatever the number of trips: the trips with their seller,
// region and documents (one index range of the documents per trip, nothing sorted), every block once (for
// the trips' numbers and for the consistency check; the few companies and models they name looked up once
// each), and the trips' times the check needs. The folders
// are looked at once per kit, the FTP server over one connection.

#include "db/db.h"
#include "kitstatus/limits.h"
#include "transport/ftp_exchange.h"
#include "transport/kit_folders.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {
class Central;
}

namespace kitstatus {

enum class Estado { OK = 0, Atencao = 1, Problema = 2 };

// "OK", "Atenção", "Problema".
const char* nomeEstado(Estado e);

// One lent numbering of the trip (invoices or orders).
struct Numeracao {
    int modelo = 0;   // 83 invoices, 87 orders
    std::string nome; // "NF", "Pedido"
    std::string serie;
    std::int64_t emprestados = 0;               // numbers in the trip's lent blocks
    std::int64_t restantes = 0;                 // of them, numbers above the highest number imported
    std::optional<std::int64_t> maiorImportado; // of the trip's documents of this model
};

// What the FTP server holds for the kit (only when asked).
struct Servidor {
    bool consultado = false;
    bool disponivel = false;
    std::string erro;          // why the server could not be asked
    int diarios = 0;           // daily packages waiting in AtualizacaoVendedor
    bool remessaFinal = false; // RemessaVendedor/DATATRANSFER.Zip waiting
};

struct Motivo {
    Estado estado;
    std::string texto;
};

struct LinhaKit {
    int noKit = 0;
    int idAtualizaKit = 0;
    int idVendedor = 0;
    std::string vendedor; // the seller's name; a seller deleted from the ERP reads "Vendedor N excluído"
    int idRegiao = 0;
    std::string regiao; // likewise "Região N excluída"
    int situacao = 0;
    std::string situacaoNome; // "1-Aberto", ...
    bool aberta = true;       // DH_ATUALIZA_FINAL is empty
    std::optional<db::Timestamp> inicio, ultimaDiaria, fim;
    int diasNaEstrada = 0;                        // from the start to now (to the end for a closed trip)
    std::optional<std::int64_t> horasDesdeDiaria; // since the last daily import; empty when none yet
    std::optional<std::int64_t> horasDesdeInicio; // since the start of the trip

    std::int64_t documentos = 0;
    db::Decimal valorTotal{0, 2};
    std::vector<Numeracao> numeracoes;

    int aguardando = 0;               // files in the kit's "AtualizacaoVendedor" folder
    int erros = 0;                    // files in its "erros" folders (daily and final)
    std::string erroPasta;            // a folder that could not be read, with the reason
    bool remessaFinalLocal = false;   // a final remittance waiting in the kit's "RemessaVendedor" folder
    std::vector<std::string> achados; // numbering findings on the trip's blocks
    std::vector<std::string> falhas;  // what the trip's last daily update did not take in (notes lines)
    Servidor servidor;

    Estado estado = Estado::OK;
    std::vector<Motivo> motivos;
    // The reasons joined with "; " ("OK" alone when there is none).
    std::string motivo() const;
};

struct EntradaStatus {
    transport::KitFolders pastas;
    Limites limites;
    db::Timestamp agora;
    // Set: the FTP server is asked for the packages waiting (one connection for all kits).
    std::optional<transport::FtpSettings> ftp;
    int ftpTimeoutMs = 15000;
};

// The input as the program runs it: the central's transfer area, the limits of its settings file, now,
// and (when `ftp`) its FTP settings.
EntradaStatus entradaDe(const app::Central& central, bool ftp);

// Reads the rows, kit order (then trip order), and gives each its state.
std::vector<LinhaKit> statusDosKits(db::Transaction& central, const EntradaStatus& entrada);

// Gives the row its state and reasons from what was read (used by statusDosKits; pure).
void avalia(LinhaKit& linha, const Limites& limites);
// The lines of a trip's closing notes, since its last daily update started, that name something the
// import did not take in (a refused record, a file that could not be imported).
std::vector<std::string> falhasDaUltimaAtualizacao(const std::string& notas);

// 0 when every row is "OK", 3 when any is "Atenção" and none "Problema", 4 when any is "Problema".
int codigoSaida(const std::vector<LinhaKit>& linhas);

// Seconds from a to b (b later gives a positive number).
std::int64_t segundosEntre(const db::Timestamp& a, const db::Timestamp& b);

} // namespace kitstatus
