#include "intake/reprocess.h"

#include "app/paths.h"
#include "intake/daily_update.h"
#include "platform/platform.h"

namespace intake {

ResultadoReprocessamento reprocessaArquivo(app::Central& central, app::Interaction& ui, const std::string& caminho) {
    constexpr const char* titulo = "Aviso do Sistema";
    ResultadoReprocessamento r;
    // 1.
    if (!platform::fileExists(caminho)) {
        ui.message(app::MessageKind::Warning, titulo, "Arquivo não encontrado");
        r.desfecho = DesfechoReprocessamento::NaoEncontrado;
        return r;
    }
    // 2.
    if (caminho.size() < 4 || app::toUpper(caminho.substr(caminho.size() - 4)) != ".FDB") {
        ui.message(app::MessageKind::Warning, titulo, "Arquivo incompatível para Reprocessamento");
        r.desfecho = DesfechoReprocessamento::Incompativel;
        return r;
    }
    // 3.
    const std::string servidor = app::trimmed(central.settings().servidor);
    central.templateConnection().close();
    try {
        central.templateConnection().open(central.paramsFor(servidor.empty() ? caminho : servidor + ":" + caminho));
    } catch (const std::exception& e) {
        ui.message(app::MessageKind::Warning, titulo, "Não foi possível conectar com o Banco");
        r.desfecho = DesfechoReprocessamento::SemConexao;
        r.motivo = e.what();
        return r;
    }
    // 4.
    const auto corte = caminho.find_last_of(central.separator());
    AtualizacaoDiaria diaria(central, ui, {});
    diaria.itCaminhoReprocessar = corte == std::string::npos ? std::string() : caminho.substr(0, corte + 1);
    diaria.contexto().itNomeArquivo = corte == std::string::npos ? caminho : caminho.substr(corte + 1);
    try {
        diaria.Pc_AtualizaBancoComDados(kModoReprocessar, "0");
    } catch (const Parada& p) {
        r.motivo = p.motivo;
    } catch (const std::exception& e) {
        r.motivo = e.what();
    }
    central.templateConnection().close();
    if (!r.motivo.empty()) {
        ui.message(app::MessageKind::Warning, titulo, "Erro no reprocessamento do Arquivo");
        r.desfecho = DesfechoReprocessamento::Erro;
        return r;
    }
    // 5.
    ui.message(app::MessageKind::Warning, "Aviiso do Sistema", "Reprocessamento realizado com Sucesso");
    r.desfecho = DesfechoReprocessamento::Sucesso;
    return r;
}

} // namespace intake
