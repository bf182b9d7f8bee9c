/*
 * Reprocesses one received transfer database by hand. It checks the path and extension, points the
 * template connection at the file, and refuses the file unless all of these hold: its trip exists
 * centrally, it matches any KIT folder on the path and the seller who wrote it, and every document
 * written on the road carries that trip. After the user confirms, it takes the kit's claim and
 * runs AtualizacaoDiaria in its reprocessing kind over the file's folder. Each return after the
 * connection was opened closes it first, and each outcome sets desfecho and is told to the user.
 */
#include "intake/reprocess.h"

#include "app/paths.h"
#include "intake/daily_update.h"
#include "intake/kit_lock.h"
#include "platform/platform.h"

#include <cctype>
#include <memory>
#include <optional>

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
        // With a server configured the file is reached as "server:path". With none, the bare path
        // is used.
        central.templateConnection().open(central.paramsFor(servidor.empty() ? caminho : servidor + ":" + caminho));
    } catch (const std::exception& e) {
        ui.message(app::MessageKind::Warning, titulo, "Não foi possível conectar com o Banco");
        r.desfecho = DesfechoReprocessamento::SemConexao;
        r.motivo = e.what();
        return r;
    }
    // corte is the last separator. With none, the whole path is the name and the folder handed to
    // the import is empty.
    const auto corte = caminho.find_last_of(central.separator());
    const std::string nome = corte == std::string::npos ? caminho : caminho.substr(corte + 1);

    // The file's trip, before anything is imported: it must be a trip of the central database, of the kit
    // whose folder holds the file and whose seller wrote it, and every document in it must be of that
    // trip. The user is told which trip it is and confirms.
    const auto recusa = [&](const std::string& texto, DesfechoReprocessamento d) {
        central.templateConnection().close();
        ui.message(app::MessageKind::Warning, titulo, texto);
        r.desfecho = d;
        r.motivo = texto;
        return r;
    };
    std::optional<int> viagem, usuario;
    // A tab_parametro that cannot be read, has no row or has no trip key marks the file as
    // corrupt. A null seller user only skips the seller check further down.
    try {
        db::Statement q(central.templateTx(), "select id_atualiza_kit, id_usuario_wssim from tab_parametro");
        q.open();
        if (q.fetch() && !q.isNull("ID_ATUALIZA_KIT")) {
            viagem = static_cast<int>(q.asInt("ID_ATUALIZA_KIT"));
            if (!q.isNull("ID_USUARIO_WSSIM")) usuario = static_cast<int>(q.asInt("ID_USUARIO_WSSIM"));
        }
        q.close();
    } catch (const db::Error&) {
    }
    if (!viagem)
        return recusa(
            "O arquivo " + nome +
                " está corrompido e não foi processado.Solicitar uma nova atualização para o Vendedor.",
            DesfechoReprocessamento::Recusado);
    const std::string v = std::to_string(*viagem);
    db::Statement t(central.centralTx(), "select a.no_kit, a.id_vendedor, c.nm_pessoa from mov_atualiza_kit a"
                                         " left join cad_pessoa c on c.id_pessoa = a.id_vendedor"
                                         " where a.id_atualiza_kit = :id");
    t.set("id", *viagem).open();
    if (!t.fetch())
        return recusa("O arquivo " + nome + " é da viagem " + v +
                          ", que não existe na central. Reprocessamento não realizado.",
                      DesfechoReprocessamento::Recusado);
    const std::string kit = t.asText("NO_KIT");
    const int vendedor = static_cast<int>(t.asInt("ID_VENDEDOR"));
    const std::string nomeVendedor = t.asText("NM_PESSOA");
    t.close();
    const std::string daViagem = "O arquivo " + nome + " é da viagem " + v + " do Kit" + kit;
    // A kit folder on the way to the file names the kit it came from.
    const std::string pastas = app::toUpper(caminho.substr(0, corte == std::string::npos ? 0 : corte + 1));
    // Any "KIT" in the folder part counts only when it is a whole path component of digits, such
    // as "\KIT012\". Its number is compared with the trip's kit as integers, so KIT012 matches kit
    // "12". Components like "KITS" or "KIT12A" are ignored.
    for (std::size_t i = pastas.find("KIT"); i != std::string::npos; i = pastas.find("KIT", i + 3)) {
        std::size_t fim = i + 3;
        while (fim < pastas.size() && std::isdigit(static_cast<unsigned char>(pastas[fim])))
            ++fim;
        const bool componente = (i == 0 || pastas[i - 1] == central.separator()) && fim > i + 3 &&
                                fim < pastas.size() && pastas[fim] == central.separator();
        if (componente && std::stoll(pastas.substr(i + 3, fim - i - 3)) != std::stoll(kit))
            return recusa(daViagem + ", mas está na pasta do Kit" +
                              std::to_string(std::stoll(pastas.substr(i + 3, fim - i - 3))) +
                              ". Reprocessamento não realizado.",
                          DesfechoReprocessamento::Recusado);
    }
    if (usuario) {
        const db::Value pessoa =
            db::scalar(central.centralTx(), "select id_pessoa from sis_usuario where id_usuario = :id",
                       {{"id", *usuario}});
        // A null person passes. Only a person that differs from the trip's seller refuses the
        // file.
        if (!pessoa.isNull() && pessoa.asInt() != vendedor)
            return recusa(daViagem +
                              ", mas foi gerado pelo vendedor de outro kit. Reprocessamento não realizado.",
                          DesfechoReprocessamento::Recusado);
    }
    // What the kit wrote on the road carries the trip it was written in.
    for (const char* sql : {"select count(*) from mov_nf_comercio where NR_NOTA_FISCAL > 0"
                            " and id_atualiza_kit is distinct from :id",
                            "select count(*) from mov_ocorrencia where id_atualiza_kit is distinct from :id",
                            "select count(*) from sis_comunicacao where id_central is null"
                            " and id_atualiza_kit is distinct from :id",
                            "select count(*) from mov_financeiro where id_nf_comercio is null"
                            " and ID_TP_MOV_FINANC in (1, 3, 5) and id_atualiza_kit is distinct from :id"}) {
        if (db::scalar(central.templateTx(), sql, {{"id", *viagem}}).asInt() > 0)
            return recusa(daViagem +
                              ", mas contém documentos de outra viagem. Reprocessamento não realizado.",
                          DesfechoReprocessamento::Recusado);
    }
    if (!ui.askYesNo(titulo,
                     daViagem + (nomeVendedor.empty() ? "" : " - " + nomeVendedor) +
                         ". Confirma o reprocessamento?",
                     true)) {
        central.templateConnection().close();
        r.desfecho = DesfechoReprocessamento::Cancelado;
        return r;
    }
    // The same claim as the daily update of the kit: the two never import the kit's files at once.
    const std::unique_ptr<TravaKit> trava =
        TravaKit::adquire(central.paramsFor(central.session().centralDatabase), kit);
    if (!trava) return recusa(TravaKit::mensagemEmUso(kit), DesfechoReprocessamento::Recusado);

    // 4.
    AtualizacaoDiaria diaria(central, ui, {});
    // The import reads from the file's folder, given with its trailing separator, and the file
    // name goes into the shared context.
    diaria.itCaminhoReprocessar = corte == std::string::npos ? std::string() : caminho.substr(0, corte + 1);
    diaria.contexto().itNomeArquivo = nome;
    // Parada brings its own motivo, and any other std::exception brings its what(). Either way the
    // connection is closed next, and a non-empty motivo makes the outcome Erro.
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
    // Records of the file the central database refused: named in the trip's notes, not a success.
    if (const auto& recusas = diaria.contexto().recusas; !recusas.empty()) {
        r.motivo = recusas.front();
        ui.message(app::MessageKind::Warning, titulo,
                   "Reprocessamento realizado com " + std::to_string(recusas.size()) +
                       " falha(s). Veja as notas da viagem:\n" + recusas.front());
        r.desfecho = DesfechoReprocessamento::Erro;
        return r;
    }
    // 5.
    ui.message(app::MessageKind::Warning, "Aviiso do Sistema", "Reprocessamento realizado com Sucesso");
    r.desfecho = DesfechoReprocessamento::Sucesso;
    return r;
}

} // namespace intake
