#include "intake/final_remittance.h"

#include "app/paths.h"
#include "data/keys.h"
#include "data/records.h"
#include "intake/closing_notes.h"
#include "intake/daily_update.h"
#include "numbering/kit_closing.h"
#include "platform/platform.h"
#include "transport/ftp_exchange.h"
#include "transport/kit_folders.h"
#include "transport/package.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace intake {

namespace {

constexpr const char* kTitulo = "Aviso do Sistema";

void apaga(const std::string& arquivo) {
    std::error_code ec;
    fs::remove(arquivo, ec);
}

} // namespace

void PcVerificaAtualizacaoFinal(AtualizacaoDiaria& d, const std::string& kit) {
    app::Central& central = d.central();
    app::Interaction& ui = d.ui();
    ImportContext& ctx = d.contexto();
    const char sep = central.separator();
    const transport::KitFolders pastas = transport::KitFolders::of(central);
    const std::string pasta = pastas.exchangeFolder(kit, transport::kRemessaVendedor);
    const std::string pacote = pastas.join(pasta, transport::kPackageName);
    const std::string banco = pastas.join(pasta, transport::kDatabaseName);
    const int pausa = d.ambiente().pausaMs;

    // 1.
    ui.progressText("Verificando se existe Remessa Final");
    // 2.
    if (platform::fileExists(pacote)) {
        std::error_code ec;
        if (fs::file_size(pacote, ec) > 0 && !ec) apaga(banco);
        else apaga(pacote);
        ui.pause(pausa);
        try {
            transport::extractPackage(pacote, banco);
        } catch (const std::exception&) {
            ui.message(app::MessageKind::Warning, kTitulo, "Erro na descompactação do Arquivo Final");
            return;
        }
    } else if (!platform::fileExists(banco)) {
        // 3. Nothing to do.
        return;
    }
    // 4.
    {
        std::error_code ec;
        fs::create_directories(pastas.join(pasta, transport::kLidos), ec);
        fs::create_directories(pastas.join(pasta, transport::kErros), ec);
        apaga(pacote);
    }
    // 5.
    ui.progressText("Transferido Dados da Remessa Final");
    ui.pause(2 * pausa);
    central.templateConnection().close();
    try {
        const std::string relativo = std::string(transport::kTransfer) + sep + transport::kitFolderName(kit) + sep +
                                     transport::kRemessaVendedor + sep + transport::kDatabaseName;
        central.templateConnection().open(central.paramsFor(central.FcCaminhoBancoDados(relativo)));
    } catch (const db::Error&) {
        ui.message(app::MessageKind::Plain, "", "Não foi possível fazer conexão com o banco");
        return;
    }
    ctx.itKitFinalizado = true;
    // 6.
    ui.progressText("Fazendo Atualização da Remessa Final");
    ui.pause(2 * pausa);
    const ResultadoImportacao r = d.Pc_AtualizaBancoComDados(kModoFinal, kit);
    // A remittance without a readable parameter row was filed in "erros": nothing was closed.
    if (r == ResultadoImportacao::Ilegivel) ctx.itKitFinalizado = false;

    // 7.
    if (ctx.itKitFinalizado) {
        central.templateConnection().close();
        const std::string renomeado = pastas.join(pasta, ctx.itNomeArquivo);
        fs::rename(banco, renomeado);
        transport::copyNoReplace(renomeado, pastas.join(pasta, transport::kLidos),
                                 transport::FcNovoNomeArquivo(ctx.itIdAtualizaKit, ctx.itNomeArquivo), sep);
        apaga(renomeado);
        try {
            transport::FtpClient ftp;
            transport::removeFinalRemittance(ftp, transport::FtpSettings::of(central.session()), kit);
        } catch (const std::exception&) {
            // The package stays on the server; the trip is closed all the same.
        }
        data::pc_Situacao(central.centralTx(), data::Finalizado, ctx.itIDAtualizakitRota);
        ui.message(app::MessageKind::Plain, "", "Este Kit foi finalizado pelo vendedor e está liberado para uma nova remessa.");
    }
    // 8.
    if (d.ambiente().recarregarViagens) d.ambiente().recarregarViagens();
}

void fechamentoKit(AtualizacaoDiaria& d, const std::string& kit) {
    app::Central& central = d.central();
    app::Interaction& ui = d.ui();
    ImportContext& ctx = d.contexto();
    db::Transaction& tx = central.centralTx();
    const int rota = ctx.itIDAtualizakitRota;
    const int noKit = std::stoi(kit);
    const numbering::FaixasKit faixas{ctx.itFaixa1NF, ctx.itFaixa2NF, ctx.itFaixa1Ped, ctx.itFaixa2Ped};

    // 1.
    PcAtualizaTxFechamento(tx, "Iniciando verificação da numeração de documentos deste kit", rota);
    numbering::PcVerificaInconsistenciaNotas(tx, ui, "I", rota);
    // 2.
    const int abertas = numbering::Fc_QtdNumeracaoAberto(tx, noKit, faixas);
    if (abertas == 4) {
        try {
            numbering::PcInsercaoFaixaNaousada(tx, central.templateTx(), noKit, faixas, rota);
        } catch (const std::exception&) {
            ui.message(app::MessageKind::Error, kTitulo, "Erro na Liberação do Kit.");
            // The closing moment is refused below: the trip stays open.
            ctx.Dh_Final.reset();
        }
        PcAtualizaTxFechamento(tx, "A numeração de documentos deste kit está válida", rota);
    } else {
        PcAtualizaTxFechamento(tx, "Kit Finalizado com numeração inconsistente de documentos", rota);
    }
    // 3.
    if (!d.carimbaViagem("dh_atualiza_final", kit))
        throw Parada{"Data de encerramento do kit inválida. Este kit não será finalizado."};
    // 4.
    if (abertas != 4)
        ui.message(app::MessageKind::Warning, kTitulo, "Kit Finalizado com numeração inconsistente de documentos");
    // 5.
    numbering::PcVerificaInconsistenciaNotas(tx, ui, "F", rota);
}

} // namespace intake
