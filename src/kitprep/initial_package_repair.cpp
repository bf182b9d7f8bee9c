/*
 * Completes or undoes an initial package left waiting on the FTP server. It first takes the kit's
 * claim and returns EmAndamento while another run holds it, then reads the kit's open trip and the
 * package's state on the server. A waiting package is published when an open trip exists and no
 * published package does; in every other case it is removed, and a failed removal throws FtpError.
 * With nothing waiting, the result stays NadaAFazer.
 */
#include "kitprep/initial_package_repair.h"

#include "data/attachment_claim.h"
#include "data/records.h"
#include "kitprep/initial_update.h"
#include "transport/ftp_exchange.h"
#include "transport/kit_folders.h"

namespace kitprep {

ResultadoReparoRemessa completarRemessaInicial(app::Central& central, transport::FtpClient& ftp,
                                               const std::string& kitDigitado) {
    // Normalized so the claim name below matches the one the initial update takes for the same
    // kit.
    const std::string kit = transport::normalizeKitNumber(kitDigitado);
    ResultadoReparoRemessa r;
    const auto trava = data::AttachmentClaim::take(central.paramsFor(central.session().centralDatabase),
                                                   "CorvanaCentral Atualizacao Inicial Kit" + kit);
    if (!trava) {
        r.desfecho = ReparoRemessa::EmAndamento;
        r.texto = mensagemKitEmPreparo(kit);
        return r;
    }
    db::Transaction& tx = central.centralTx();
    // std::stoi throws on text that does not start with a number.
    const auto viagem = data::openTripOfKit(tx, std::stoi(kit));
    if (viagem) r.idAtualizaKit = viagem->idAtualizaKit;

    const transport::FtpSettings ftpSettings = transport::FtpSettings::of(central.session());
    const transport::InitialPackageState estado = transport::initialPackageState(ftp, ftpSettings, kit);
    if (!estado.unpublished) {
        r.texto = estado.published ? "A remessa inicial do Kit" + kit + " já está publicada."
                                   : "Não há remessa inicial do Kit" + kit + " aguardando publicação.";
        return r;
    }
    // An open trip whose kit already has a published package falls through to removal.
    if (viagem && !estado.published) {
        transport::publishInitialPackage(ftp, ftpSettings, kit);
        r.desfecho = ReparoRemessa::Publicada;
        r.texto = "Remessa inicial da viagem " + std::to_string(viagem->idAtualizaKit) +
                  " publicada para o Kit" + kit + ".";
        return r;
    }
    // No trip recorded it, or the kit already has its published package: the waiting one is a leftover.
    if (!transport::removeUploadLeftover(ftp, ftpSettings, kit, transport::kRemessaCentral))
        throw transport::FtpError("O servidor FTP não respondeu ao remover a remessa não publicada do Kit" +
                                  kit);
    r.desfecho = ReparoRemessa::Removida;
    r.texto = "Removida a remessa inicial não publicada do Kit" + kit + ", que nenhuma viagem gravou.";
    return r;
}

} // namespace kitprep
