#include "intake/kit_lock.h"

namespace intake {

std::unique_ptr<TravaKit> TravaKit::adquire(const db::ConnectParams& central, const std::string& kit) {
    db::ConnectParams p = central;
    p.processName = "CorvanaCentral Atualizacao Diaria Kit" + kit;
    db::Connection c = db::Connection::attach(p);
    bool primeira = false;
    {
        // The monitoring snapshot lists the attachments of every process on the server; of two runs
        // that attach at the same moment, both see both, and only the older one goes on.
        db::Transaction t(c);
        db::Value menor = db::scalar(
            t, "select min(mon$attachment_id) from mon$attachments where mon$remote_process = :NOME",
            {{"NOME", p.processName}});
        db::Value propria = db::scalar(t, "select current_connection from rdb$database");
        primeira = !menor.isNull() && menor.asInt() == propria.asInt();
        t.commit();
    }
    if (!primeira) return nullptr;
    return std::make_unique<TravaKit>(std::move(c));
}

std::string TravaKit::mensagemEmUso(const std::string& kit) {
    return "Já existe uma Atualização Diária em andamento para o Kit" + kit +
           ". Aguarde o término antes de processar este kit novamente.";
}

} // namespace intake
