#include "intake/daily_package.h"

#include "app/paths.h"
#include "data/keys.h"
#include "intake/daily_package_copies.h"
#include "kitprep/checks.h"
#include "kitprep/parameters.h"
#include "kitprep/person_copy.h"
#include "kitprep/preflight.h"
#include "kitprep/price_table.h"
#include "transport/ftp_exchange.h"
#include "transport/kit_folders.h"
#include "transport/package.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace intake {

namespace {

constexpr const char* kMsgFalhaEnvio = "Erro na transferencia. Atualização Díaria não gerada.";
constexpr const char* kMsgSucesso = "Atualização feita com sucesso.";

// Runs `f` when the scope ends, however it ends.
template <class F> class AoSair {
public:
    explicit AoSair(F f) : f_(std::move(f)) {}
    ~AoSair() {
        try {
            f_();
        } catch (...) {
            // Cleanup never hides the reason the scope ended.
        }
    }
    AoSair(const AoSair&) = delete;
    AoSair& operator=(const AoSair&) = delete;

private:
    F f_;
};

// The kit's open trip: its region, company and the company's CNPJ.
struct ViagemAberta {
    int idRegiao = 0;
    int idEmpresa = 0;
    std::string cnpj;
};

ViagemAberta viagemAberta(db::Transaction& central, int noKit, const std::string& kit) {
    db::Statement q(central, "select k.*, a.no_cnpj_cpf from mov_atualiza_kit k"
                             " left join cad_pessoa a on a.id_pessoa = k.id_empresa"
                             " where no_kit = :kit and DH_ATUALIZA_FINAL is null");
    q.set("kit", noKit);
    q.open();
    // A kit without an open trip has nobody to send a package to: building one would send the customers
    // of no region under no company.
    if (!q.fetch()) throw std::runtime_error("Não existe viagem aberta para o Kit " + kit);
    ViagemAberta v;
    v.idRegiao = q.isNull("ID_REGIAO_VENDA") ? 0 : static_cast<int>(q.asInt("ID_REGIAO_VENDA"));
    v.idEmpresa = q.isNull("ID_EMPRESA") ? 0 : static_cast<int>(q.asInt("ID_EMPRESA"));
    v.cnpj = q.field("NO_CNPJ_CPF").asText();
    return v;
}

int vendedorDaViagem(db::Transaction& central, int noKit) {
    db::Statement q(central,
                    "select * from mov_atualiza_kit where no_kit = :kit and DH_ATUALIZA_FINAL is null");
    q.set("kit", noKit);
    q.open();
    if (!q.fetch() || q.isNull("ID_VENDEDOR")) return 0;
    return static_cast<int>(q.asInt("ID_VENDEDOR"));
}

int usuarioDoVendedor(db::Transaction& central, int idVendedor) {
    const db::Value u =
        db::scalar(central, "select id_usuario from sis_usuario a where a.id_pessoa = :id_pessoa",
                   {{"id_pessoa", idVendedor}});
    return u.isNull() ? 0 : static_cast<int>(u.asInt());
}

std::string comSeparador(std::string pasta, char sep) {
    if (!pasta.empty() && pasta.back() != sep) pasta += sep;
    return pasta;
}

} // namespace

long PcAtualizaDataTransmissao(db::Transaction& central, int idUsuarioVendedor) {
    db::Timestamp agora = db::Timestamp::now();
    db::Statement u(central, "UPDATE sis_comunicacao SET dh_transmissao = :data"
                             " WHERE id_destinatario = :Id AND dh_transmissao IS NULL");
    u.set("data", agora).set("Id", idUsuarioVendedor);
    const long n = u.execute();
    central.commit();
    return n;
}

DesfechoPacoteDiario PcGeraArquivoDiaria(app::Central& central, app::Interaction& ui,
                                         transport::FtpClient& ftp, const PacoteDiario& pacote) {
    const std::string kit = transport::normalizeKitNumber(pacote.kit);
    const int noKit = std::stoi(kit);
    db::Date vencimento;
    if (!db::Date::parseDmy(pacote.vencimento, vencimento))
        throw std::invalid_argument("Data de vencimento inválida: " + pacote.vencimento);

    const app::Session& ses = central.session();
    const char sep = central.separator();
    const transport::KitFolders area = transport::KitFolders::of(central);
    const std::string pasta = area.exchangeFolder(kit, transport::kAtualizacaoCentral);
    const std::string banco = area.join(pasta, transport::kDatabaseName);
    const std::string pacoteLocal = area.join(pasta, transport::kPackageName);

    // 1. A fresh database from the empty template (the template connection lets go of any file first).
    db::Connection& modelo = central.templateConnection();
    modelo.close();
    transport::createFolderWhereMissing(area.kitFolder(kit));
    transport::createFolderWhereMissing(pasta);
    fs::remove(banco);
    fs::copy_file(area.Fc_CaminhoTRansfer(std::string(transport::kTransfer) + sep + app::kTemplateRelative),
                  banco, fs::copy_options::none);

    // 2. The template connection on it; closed however the package ends.
    AoSair fechaModelo([&] { modelo.close(); });
    modelo.open(central.paramsFor(ses.itCaminhoBDTransfer + transport::kTransfer + sep +
                                  transport::kitFolderName(kit) + sep + transport::kAtualizacaoCentral + sep +
                                  transport::kDatabaseName));
    db::Transaction& transfer = central.templateTx();
    db::Transaction& tx = central.centralTx();

    // 3 to 6. The pre-flight of the daily package, with the copies that run among its checks.
    kitprep::Preflight pf;
    const ViagemAberta viagem = viagemAberta(tx, noKit, kit);
    const kitprep::Parametros par = kitprep::PcIdConfGerais(tx);
    kitprep::ClienteNovo clienteNovo;
    // (the parameter row is shared: another workstation's or another kit's run may hold it for a moment,
    // and the package carries the company found here, whatever another run writes after)
    int idEmpresaClienteNovo = 0;
    data::whileLocked([&] { idEmpresaClienteNovo = kitprep::PcDefineEmpresaClienteNovo(tx, viagem.cnpj); });
    pf.flag = kitprep::FcParametrosClienteNovo(tx, "ler", clienteNovo, ui) ? 1 : 0;
    const std::string origem = kitprep::kOrigemDiaria;
    kitprep::PcValidaContaBoleto(tx, viagem.idRegiao, origem, par, pf);
    kitprep::PcValidaEmpresaCliente(tx, viagem.idRegiao, origem, pf);
    kitprep::PcValidaNaturezaCliente(tx, viagem.idRegiao, origem, par, pf);
    kitprep::PcValidaContaClienteBoleto(tx, viagem.idRegiao, origem, pf);
    kitprep::PcValidaFormaPagamento(tx, viagem.idRegiao, origem, par, pf);
    kitprep::PcValidaTabelaPrecoEnderecos(tx, viagem.idRegiao, origem, pf);
    kitprep::PcInsertTabeladePrecoBancoVendedor(
        tx, clienteNovo.idTabelaPreco ? std::optional<int>(clienteNovo.idTabelaPreco) : std::nullopt,
        transfer);
    kitprep::PcCopiaFinanceiroPendente(tx, viagem.idRegiao, transfer);
    kitprep::PcValidaCfopNatureza(tx, origem, pf);

    // 7. Problems found: the log for the user, nothing sent.
    const std::string logErros = comSeparador(pacote.pastaLog, sep) + kitprep::kLogErrosFile;
    if (pf.flag == 0) {
        kitprep::concludePreflight(pf, origem, logErros, ui);
        return DesfechoPacoteDiario::ErrosPreFlight;
    }

    // 8 to 12. The package's rows.
    ui.progressText("Gerando Atualização para Vendedor");
    const int idVendedor = vendedorDaViagem(tx, noKit);
    writeTripSettings(tx, transfer, vencimento);
    kitprep::SelecaoPessoas clientes;
    clientes.modo = kitprep::kModoClientes;
    clientes.idRegiao = viagem.idRegiao;
    clientes.cnpjEmpresa = viagem.cnpj;
    clientes.idEmpresa = viagem.idEmpresa;
    kitprep::PcCopiaPessoas(tx, transfer, par, clientes);
    const int idUsuario = usuarioDoVendedor(tx, idVendedor);
    copyDailyMail(tx, transfer, idUsuario, pacote.itIDAtualizakitRota);
    copyDailyAccounts(tx, transfer);
    copyDailyFinancialReasons(tx, transfer);
    copyDailyPaymentTypes(tx, transfer);
    kitprep::PcAtualizaParametroKit(tx, transfer, 0, vencimento, 0, 0, idUsuario, idEmpresaClienteNovo);

    // 13. A transfer database that cannot be committed is not sent, and the user is told.
    try {
        transfer.commitRetaining();
    } catch (const db::Error& e) {
        std::string razao = e.what();
        for (char& c : razao)
            if (c == '\n') c = ' ';
        ui.message(app::MessageKind::Error, "", std::string(kMsgFalhaGravacao) + "\n" + razao);
        return DesfechoPacoteDiario::Parado;
    }

    // 14. The seller's unread mail belongs to the route trip.
    {
        db::Statement u(tx, "update sis_comunicacao set id_atualiza_kit = :id_atualiza_kit"
                            " where id_destinatario = :id_destinatario and dt_receb is null");
        u.set("id_atualiza_kit", pacote.itIDAtualizakitRota).set("id_destinatario", idUsuario);
        u.execute();
        tx.commitRetaining();
    }

    // 15 to 18. Sequence 3 of the exchange, the package written after the remote delete.
    modelo.close();
    ui.progressText("Transferido Arquivo para Ftp.Aguardem.....");
    AoSair desconecta([&] { ftp.disconnect(); });
    const transport::FtpSettings servidor = transport::FtpSettings::of(ses);
    bool pacoteEscrito = false;
    transport::UploadCheck envio;
    try {
        envio = transport::uploadDailyPackage(ftp, servidor, kit, pacoteLocal, [&] {
            pacoteEscrito = true;
            transport::Comprimir(pacoteLocal, {banco});
        });
    } catch (const transport::FtpError&) {
        // A transfer cut short may leave its temporary file behind; the kit never sees it under the package's
        // name, but it goes while the server still answers. The error itself reaches the caller.
        if (pacoteEscrito)
            transport::removeUploadLeftover(ftp, servidor, kit, transport::kAtualizacaoCentral);
        throw;
    }

    // 19 and 20. The local files go where the kit folder is the transfer area's; else they stay until the
    // next package replaces them.
    if (!app::trimmed(ses.CaminhoKit).empty()) {
        const transport::KitFolders base(comSeparador(ses.CaminhoKit, sep), sep);
        const std::string local = base.exchangeFolder(kit, transport::kAtualizacaoCentral);
        std::error_code ec;
        fs::remove(base.join(local, envio.ok ? transport::kDatabaseName : transport::kPackageName), ec);
        fs::remove(base.join(local, envio.ok ? transport::kPackageName : transport::kDatabaseName), ec);
    }
    DesfechoPacoteDiario desfecho;
    if (!envio.ok) {
        // Nothing of the new package stayed on the server, and the previous one is left for the kit as it was.
        ui.message(app::MessageKind::Plain, "", kMsgFalhaEnvio);
        desfecho = DesfechoPacoteDiario::FalhaEnvio;
    } else {
        PcAtualizaDataTransmissao(tx, idUsuario);
        ui.message(app::MessageKind::Plain, "", kMsgSucesso);
        desfecho = DesfechoPacoteDiario::Enviado;
    }

    // 21.
    ftp.disconnect();
    if (pacote.recarregarViagens) pacote.recarregarViagens();
    return desfecho;
}

} // namespace intake
