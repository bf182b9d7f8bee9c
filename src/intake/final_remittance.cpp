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

#include "platform/signals.h"

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace intake {

namespace {

constexpr const char* kTitulo = "Aviso do Sistema";

void apaga(const std::string& arquivo) {
    std::error_code ec;
    fs::remove(arquivo, ec);
}

// Copies the received remittance into "lidos" under `nome`, or under that name with a number when it is
// taken: an archived file is never replaced. Returns the name used.
std::string arquiva(const std::string& arquivo, const std::string& pastaLidos, const std::string& nome,
                    char sep) {
    if (transport::copyNoReplace(arquivo, pastaLidos, nome, sep)) return nome;
    const std::string base = transport::RemoveExtensao(nome);
    const std::string ext = nome.substr(base.size());
    for (int i = 1;; ++i) {
        const std::string outro = base + "_" + std::to_string(i) + ext;
        if (transport::copyNoReplace(arquivo, pastaLidos, outro, sep)) return outro;
    }
}

void removeDoServidor(app::Central& central, const std::string& kit) {
    try {
        transport::FtpClient ftp;
        transport::removeFinalRemittance(ftp, transport::FtpSettings::of(central.session()), kit);
    } catch (const std::exception&) {
        // The package stays on the server; the trip is closed all the same.
    }
}

// A remittance left in the folder by a closing that was committed but stopped before the file was put
// away (a power cut), or sent again by the kit: its trip is already closed. It is archived, not imported.
// True when the file was such a remittance.
bool remessaDeViagemFinalizada(AtualizacaoDiaria& d, const std::string& kit, const std::string& banco) {
    app::Central& central = d.central();
    std::optional<int> viagem;
    try {
        db::Statement q(central.templateTx(), "select id_atualiza_kit from tab_parametro");
        q.open();
        if (q.fetch() && !q.isNull("ID_ATUALIZA_KIT")) viagem = static_cast<int>(q.asInt("ID_ATUALIZA_KIT"));
    } catch (const db::Error&) {
        return false; // the import files an unreadable remittance as it always has
    }
    if (!viagem || *viagem == d.contexto().itIDAtualizakitRota) return false;
    const db::Value fechada = db::scalar(
        central.centralTx(),
        "select dh_atualiza_final from mov_atualiza_kit where id_atualiza_kit = :ID and no_kit = :KIT",
        {{"ID", *viagem}, {"KIT", std::stoll(kit)}});
    if (fechada.isNull()) return false;

    central.templateConnection().close();
    const transport::KitFolders pastas = transport::KitFolders::of(central);
    const std::string pasta = pastas.exchangeFolder(kit, transport::kRemessaVendedor);
    const std::string nome =
        arquiva(banco, pastas.join(pasta, transport::kLidos),
                transport::FcNovoNomeArquivo(*viagem, transport::finalRemittanceName(db::Timestamp::now())),
                central.separator());
    apaga(banco);
    removeDoServidor(central, kit);
    PcAtualizaTxFechamento(central.centralTx(),
                           "Remessa Final da viagem " + std::to_string(*viagem) +
                               ", já finalizada, arquivada em lidos: " + nome,
                           d.contexto().itIDAtualizakitRota);
    return true;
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
        if (fs::file_size(pacote, ec) > 0 && !ec)
            apaga(banco);
        else
            apaga(pacote);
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
        const std::string relativo = std::string(transport::kTransfer) + sep + transport::kitFolderName(kit) +
                                     sep + transport::kRemessaVendedor + sep + transport::kDatabaseName;
        central.templateConnection().open(central.paramsFor(central.FcCaminhoBancoDados(relativo)));
    } catch (const db::Error&) {
        ui.message(app::MessageKind::Plain, "", "Não foi possível fazer conexão com o banco");
        return;
    }
    if (remessaDeViagemFinalizada(d, kit, banco)) {
        ctx.itKitFinalizado = false;
        if (d.ambiente().recarregarViagens) d.ambiente().recarregarViagens();
        return;
    }
    ctx.itKitFinalizado = true;
    // 6.
    ui.progressText("Fazendo Atualização da Remessa Final");
    ui.pause(2 * pausa);
    const ResultadoImportacao r = d.Pc_AtualizaBancoComDados(kModoFinal, kit);
    // A remittance without a readable parameter row was filed in "erros": nothing was closed.
    if (r == ResultadoImportacao::Ilegivel) ctx.itKitFinalizado = false;

    // 7. The closing committed the trip with its archive copy in "lidos" and the package gone from the
    // server; the received file leaves the folder last.
    if (ctx.itKitFinalizado) {
        central.templateConnection().close();
        apaga(banco);
        platform::testStopPoint("fechamento");
        ui.message(app::MessageKind::Plain, "",
                   "Este Kit foi finalizado pelo vendedor e está liberado para uma nova remessa.");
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
    auto passo = [] { platform::testStopPoint("fechamento"); };
    auto notas = [&](const std::string& texto) {
        PcAtualizaTxFechamento(tx, texto, rota, false);
        passo();
    };
    // What the import committed stays; the closing starts from here and is committed whole or not at all.
    tx.commitRetaining();

    // The closing moment is looked at before anything changes: a refused closing leaves every block as it
    // was.
    if (!d.encerramentoValido()) {
        PcAtualizaTxFechamento(tx, "Data de encerramento do kit inválida. Este kit não será finalizado.",
                               rota);
        throw Parada{"Data de encerramento do kit inválida. Este kit não será finalizado."};
    }
    try {
        // 1.
        notas("Iniciando verificação da numeração de documentos deste kit");
        numbering::PcVerificaInconsistenciaNotas(tx, ui, "I", rota, false);
        // 2.
        const int abertas = numbering::Fc_QtdNumeracaoAberto(tx, noKit, faixas);
        if (abertas == 4) {
            try {
                numbering::PcInsercaoFaixaNaousada(tx, central.templateTx(), noKit, faixas, rota);
            } catch (const std::exception& ex) {
                // Nothing of the closing stays: the trip is open and its blocks lent, as before it.
                tx.rollbackRetaining();
                ui.message(app::MessageKind::Error, kTitulo, "Erro na Liberação do Kit.");
                PcAtualizaTxFechamento(tx, std::string("Erro na Liberação do Kit. ") + ex.what(), rota);
                throw Parada{"Erro na Liberação do Kit."};
            }
            notas("A numeração de documentos deste kit está válida");
        } else {
            notas("Kit Finalizado com numeração inconsistente de documentos");
        }
        // 3. The closing moment, the vehicle readings and the situation.
        if (!d.carimbaViagem("dh_atualiza_final", kit, false))
            throw Parada{"Data de encerramento do kit inválida. Este kit não será finalizado."};
        passo();
        data::pc_Situacao(tx, data::Finalizado, rota, false);
        passo();
        // 4.
        if (abertas != 4)
            ui.message(app::MessageKind::Warning, kTitulo,
                       "Kit Finalizado com numeração inconsistente de documentos");
        // 5.
        numbering::PcVerificaInconsistenciaNotas(tx, ui, "F", rota, false);

        // The remittance is archived and leaves the server before the commit: until then the received file
        // stays in its folder, so that a closing interrupted anywhere is run again from it.
        central.templateConnection().close();
        const transport::KitFolders pastas = transport::KitFolders::of(central);
        const std::string pasta = pastas.exchangeFolder(kit, transport::kRemessaVendedor);
        arquiva(pastas.join(pasta, transport::kDatabaseName), pastas.join(pasta, transport::kLidos),
                transport::FcNovoNomeArquivo(ctx.itIdAtualizaKit, ctx.itNomeArquivo), central.separator());
        passo();
        removeDoServidor(central, kit);
        passo();
        tx.commitRetaining();
        passo();
    } catch (...) {
        tx.rollbackRetaining();
        throw;
    }
}

} // namespace intake
