#include "kitprep/initial_update.h"

#include "app/paths.h"
#include "data/attachment_claim.h"
#include "data/keys.h"
#include "data/records.h"
#include "kitprep/checks.h"
#include "kitprep/person_copy.h"
#include "kitprep/preflight.h"
#include "kitprep/price_table.h"
#include "kitprep/reference_copy.h"
#include "numbering/consistency.h"
#include "transport/ftp_exchange.h"
#include "transport/kit_folders.h"
#include "transport/package.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kitprep {

namespace {

using Foco = FocoAtualizacaoInicial;
using Desfecho = DesfechoAtualizacaoInicial;

// The title of the connection and mail failures, spelled as those boxes always were.
constexpr const char* kTituloAvisoSistema = "Aviso do sistema";

// The out tables emptied before the copies, in this order: first those emptied by their own
// statement, then those emptied through `Pc_ApagaRegistro`.
constexpr const char* kTabelasEsvaziadas[] = {
    "CAD_PESSOA",       "CAD_CONTATO_PESSOA",
    "CAD_END_PESSOA",   "TAB_CIDADE",
    "TAB_NAT_OPERACAO", "TAB_REGRA_ICMS",
    "CAD_PRODUTO",      "TAB_REGRA_GRUPO",
    "MOV_FINANCEIRO",   "SIS_COMUNICACAO",
    "SIS_USUARIO",      "tab_plano_pagto",
    "TAB_REGIAO_VENDA", "FIX_MODELO_COB_BANCO",
    "CAD_CONTA",        "FIX_EDI_INSTRUCOES_COBRANCA",
    "fix_modelo_doc",   "tab_tipo_produto",
    "tab_opcao_tabela", "fix_impressora",
    "fix_tp_documento", "TAB_ESTADO",
    "tab_pais",         "FIX_TRIBUT_ICMS",
    "FIX_ST_ESTADO",    "MOV_OCORRENCIA_MOTIVO",
    "MOV_OCORRENCIA",   "tAB_MOTIVO_FINANC",
};

// The kit number as names and NO_KIT use it, or "" when it cannot be one: blank, not only digits,
// beyond a 32-bit integer, or 0 (a range with NO_KIT 0 reads as free in the range register).
std::string numeroDoKit(const std::string& typed) {
    const std::string t = app::trimmed(typed);
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return "";
    const std::string n = transport::normalizeKitNumber(t);
    if (n.size() > 10 || std::stoll(n) > INT_MAX || n == "0") return "";
    return n;
}

std::string maiusculas(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::optional<int> tabela(int id) {
    return id ? std::optional<int>(id) : std::nullopt;
}

} // namespace

bool placaValida(const std::string& placa) {
    if (placa.size() != 7) return false;
    const auto letra = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto digito = [](char c) { return c >= '0' && c <= '9'; };
    return letra(placa[0]) && letra(placa[1]) && letra(placa[2]) && digito(placa[3]) &&
           (letra(placa[4]) || digito(placa[4])) && digito(placa[5]) && digito(placa[6]);
}

std::string mensagemPacoteNaoPublicado(const std::string& kit, const std::string& erro) {
    return "A viagem do Kit" + kit + " foi gravada, mas a remessa inicial não pôde ser publicada no FTP (" +
           erro + "). Ela aguarda no servidor: publique-a com \"corvana publish-kit --kit " + kit + "\".";
}

std::string mensagemKitEmPreparo(const std::string& kit) {
    return "Já existe uma Atualização Inicial em andamento para o Kit" + kit +
           ". Aguarde o término antes de preparar este kit novamente.";
}

std::string notasInicioViagem(const db::Timestamp& momento) {
    return "Atualização Inicial iniciado em " + momento.toDmyHms();
}

std::optional<std::string> AtualizacaoInicial::kitEmUso(db::Transaction& central, int noKit) {
    db::Statement q(central, "SELECT CP.nm_pessoa, TRV.nm_regiao_venda,"
                             "               MAK.dh_atualiza_inicial"
                             " FROM CAD_PESSOA CP"
                             " INNER JOIN MOV_ATUALIZA_KIT MAK "
                             " ON(MAK.id_vendedor = CP.id_pessoa)"
                             " INNER JOIN TAB_REGIAO_VENDA TRV "
                             " ON(TRV.id_regiao_venda = MAK.id_regiao_venda)"
                             " WHERE MAK.no_kit = :no_kit"
                             " AND MAK.dh_atualiza_final is null");
    q.set("no_kit", noKit);
    q.open();
    if (!q.fetch()) return std::nullopt;
    const db::Value desde = q.field("DH_ATUALIZA_INICIAL");
    return "Este kit está sendo usado pelo vendedor: " + q.asText("NM_PESSOA") +
           " na região: " + q.asText("NM_REGIAO_VENDA") + " desde o dia " +
           (desde.isNull() ? "" : desde.asTimestamp().toDmyHms());
}

// One run of the command: the window's values taken once, and what the steps hand to each other.
struct AtualizacaoInicial::Execucao {
    AtualizacaoInicial& d;
    const EntradaAtualizacaoInicial& e;
    app::Interaction& ui;
    db::Transaction& central;
    const transport::KitFolders pastas;
    ResultadoAtualizacaoInicial r;

    std::string cnpj; // itCnpJNossaEmpresa
    int idEmpresa = 0, idVendedor = 0, idRegiao = 0;
    int idEmpresaClienteNovo = 0; // found for this kit's company, whatever another run wrote since
    std::string kit; // without leading zeros
    std::string placa;
    db::Date vencimento;
    Parametros par;
    ClienteNovo clienteNovo;
    Preflight pf;
    int idUsuarioVendedor = 0; // pcIDUsuario
    transport::FtpSettings ftp;
    FaixasEmprestadas faixas;
    int progresso = 0;
    bool aguarde = false;

    db::Connection transferDb;                 // IBDBGen2
    std::unique_ptr<db::Transaction> transfer; // IBTranGen2

    // What the run holds against other workstations, released in this order at its end: the claims on
    // the four ranges and on the trip key (row locks of a transaction of its own on the central
    // connection, committed with the trip) and the claim on the kit (an attachment named after it).
    std::unique_ptr<data::AttachmentClaim> travaKit;
    std::unique_ptr<db::Transaction> reserva;
    std::vector<int> correioCopiado; // the central keys of the mail written into the package
    bool pacoteEnviado = false;      // the package waits under its temporary name on the server

    Execucao(AtualizacaoInicial& driver, const EntradaAtualizacaoInicial& entrada)
        : d(driver), e(entrada), ui(driver.ui_), central(driver.central_.centralTx()),
          pastas(transport::KitFolders::of(driver.central_)) {}

    // A refusal: the box titled "Aviso do Sistema" with the error icon, then the control's focus.
    bool recusa(const std::string& texto, Foco foco = Foco::Nenhum) {
        ui.message(app::MessageKind::Error, app::kTitleAviso, texto);
        r.foco = foco;
        return false;
    }
    bool mensagemSimples(const std::string& texto) {
        ui.message(app::MessageKind::Plain, "", texto);
        return false;
    }
    void texto(const std::string& t, bool pausa = true) {
        ui.progressText(t);
        if (pausa) ui.pause(d.amb_.pausaMs);
    }
    void avanca() {
        ++progresso;
        ui.progressPosition(std::min(progresso, kProgressoMaximo), kProgressoMaximo);
    }
    void mostraAguarde(bool on) {
        aguarde = on;
        if (d.amb_.aguardeProcessando) d.amb_.aguardeProcessando(on);
    }
    // The window reset, remembered for the window unless the run ends with the next kit's reset.
    void reinicia() {
        d.idEmpresaFaixas_ = e.idEmpresa;
        d.reiniciarJanela();
        if (r.reinicio == ReinicioJanela::Nenhum) r.reinicio = ReinicioJanela::Faixas;
    }

    std::string pastaRemessaCentral() const { return pastas.exchangeFolder(kit, transport::kRemessaCentral); }
    std::string bancoLocal() const { return pastas.join(pastaRemessaCentral(), transport::kDatabaseName); }
    std::string pacoteLocal() const { return pastas.join(pastaRemessaCentral(), transport::kPackageName); }

    // Phase 1, steps 1 to 11.
    bool camposConferidos() {
        cnpj = e.cnpjEmpresa;
        if (!e.idEmpresa) return recusa("Informe a Empresa", Foco::Empresa);
        idEmpresa = *e.idEmpresa;
        if (e.idAjudante && e.idVendedor && *e.idAjudante == *e.idVendedor)
            return recusa("O ajudante não pode ser também o vendedor", Foco::Ajudante);
        kit = numeroDoKit(e.noKit);
        r.noKit = kit;
        if (d.pedidos_.contagem() != 2) return mensagemSimples("Selecione 2 faixas de numeração de Pedidos");
        if (d.nfs_.contagem() != 2) return mensagemSimples("Selecione 2 faixas de numeração de NFs");
        if (!e.vencimento) return recusa("Informe a data de vencto dos boletos", Foco::Vencimento);
        vencimento = *e.vencimento;
        const db::Date hoje = d.amb_.hoje ? d.amb_.hoje() : db::Date::today();
        const long prazo = vencimento.toDays() - hoje.toDays();
        if (prazo < 7 || prazo > 28) return recusa("O prazo deve ser entre 7 e 28 dias", Foco::Vencimento);

        // Every run writes the parameter row: another workstation's run may hold it for a moment.
        data::whileLocked([&] { idEmpresaClienteNovo = PcDefineEmpresaClienteNovo(central, cnpj); });
        if (!FcParametrosClienteNovo(central, std::to_string(idEmpresa), clienteNovo, ui)) return false;
        if (!d.amb_.validarConfGerais()) return false;
        if (!FcValidarFaixaNumeracao(central, kOrigemInicial, idEmpresa, par, ui, d.amb_.abrirJanelaFaixas))
            return false;

        if (d.nfs_.total() < e.clientes.nf)
            return recusa("Quantidade de Faixa NF, inferior a Quantidade de Cliente NF.");
        if (d.pedidos_.total() < e.clientes.pedido)
            return recusa("Quantidade de Faixa de Pedido, inferior a Quantidade de Cliente de Pedido.");

        beginPreflight(pf, logErros());
        ftp = transport::FtpSettings::of(d.central_.session());
        ui.progressPosition(0, kProgressoMaximo);

        if (!e.idVendedor) return recusa("Informe o Vendedor", Foco::Vendedor);
        idVendedor = *e.idVendedor;
        if (!e.idRegiao) return recusa("Informe a Região", Foco::Regiao);
        idRegiao = *e.idRegiao;
        if (kit.empty()) return recusa("Informe o número do kit", Foco::NoKit);
        if (app::trimmed(e.ufPlaca).empty()) return recusa("Informe a UF da placa do veículo", Foco::UfPlaca);
        placa = maiusculas(app::trimmed(e.placa));
        // The two forms vehicles carry: three letters and four digits, or the national form with a
        // letter in fifth place.
        if (!placaValida(placa)) return recusa("Placa do veículo inválida", Foco::Placa);
        return true;
    }

    std::string logErros() const {
        std::string pasta = d.amb_.pastaLog;
        if (!pasta.empty() && pasta.back() != pastas.separator()) pasta += pastas.separator();
        return pasta + kLogErrosFile;
    }

    // Phase 2, steps 12 to 18.
    bool preFlight() {
        {
            db::Statement q(central, "select id_usuario from sis_usuario where id_pessoa =:id");
            q.set("id", idVendedor);
            q.open();
            idUsuarioVendedor = q.fetch() ? static_cast<int>(q.asInt("ID_USUARIO")) : 0;
        }
        {
            db::Statement q(central, "SELECT CP.ID_PESSOA, CP.NM_PESSOA "
                                     " FROM CAD_PESSOA CP"
                                     " WHERE st_ativo_inativo = 'S'"
                                     " AND ct_cliente = 'S'"
                                     " AND ((CP.id_regiao_venda = :id_regiao_venda) or "
                                     "(CP.id_regiao_venda2 = :id_regiao_venda))");
            q.set("id_regiao_venda", idRegiao);
            q.open();
            if (!q.fetch()) return recusa("Não foi encontrado nenhum cliente nesta região");
        }
        PcValidaTabelasPreco(central, idRegiao, kOrigemInicial, pf);
        PcValidaTabelaPrecoEnderecos(central, idRegiao, kOrigemInicial, pf);
        PcValidaEmpresaCliente(central, idRegiao, kOrigemInicial, pf);
        PcValidaFormaPagamento(central, idRegiao, kOrigemInicial, par, pf);
        PcValidaContaBoleto(central, idRegiao, kOrigemInicial, par, pf);
        PcValidaRegimeNf(central, idRegiao, kOrigemInicial, par, pf);
        PcValidaRegimePedido(central, idRegiao, kOrigemInicial, par, pf);
        PcValidaPedidoOutraEmpresa(central, idRegiao, kOrigemInicial, par, cnpj, pf);
        PcValidaContaClienteBoleto(central, idRegiao, kOrigemInicial, pf);

        // One run per kit at a time, from any workstation: the second is refused here, before it
        // touches the kit's folders.
        travaKit = data::AttachmentClaim::take(d.central_.paramsFor(d.central_.session().centralDatabase),
                                               "CorvanaCentral Atualizacao Inicial Kit" + kit);
        if (!travaKit) {
            ui.message(app::MessageKind::Warning, app::kTitleAviso, mensagemKitEmPreparo(kit));
            return false;
        }
        if (auto emUso = kitEmUso(central, std::stoi(kit))) {
            ui.message(app::MessageKind::Warning, app::kTitleAviso, *emUso);
            return false;
        }

        PcValidaNaturezaCliente(central, idRegiao, kOrigemInicial, par, pf);
        validateProducts(central, par, pf);
        PcValidaCfopNatureza(central, kOrigemInicial, pf);
        ui.pause(d.amb_.pausaMs * 2 / 3);
        PcVerificaFaixa(central, idEmpresa, par, d.nfs_, d.pedidos_, pf);
        if (pf.flag == 0) {
            // The range check has reloaded both lists with nothing ticked.
            d.idEmpresaFaixas_ = idEmpresa;
            r.reinicio = ReinicioJanela::Faixas;
        }
        if (!concludePreflight(pf, kOrigemInicial, logErros(), ui)) {
            r.desfecho = Desfecho::ErrosPreFlight;
            r.logErros = logErros();
            return false;
        }
        return true;
    }

    // Phase 3, steps 19 to 21.
    bool kitDisponivel() {
        std::error_code ec;
        fs::remove(pacoteLocal(), ec);
        fs::remove(bancoLocal(), ec);

        int usuarios = 0;
        {
            db::Statement q(central, "SELECT SU.ID_PESSOA FROM SIS_USUARIO SU"
                                     " WHERE SU.id_pessoa = :id_vendedor");
            q.set("id_vendedor", idVendedor);
            q.open();
            while (q.fetch())
                ++usuarios;
        }
        if (usuarios == 0) return recusa("Não existe nenhum usuário vinculado a este vendedor.");
        if (usuarios > 1) return recusa("Não pode haver mais de um usuário vinculado a este vendedor.");

        if (transport::FValidaArquivoFtp(d.ftp_, ftp, kit) == transport::KitFtpState::FinalRemittancePending)
            return mensagemSimples("Remessa Final desse Kit encontrado no Ftp.Contate o suporte do Sistema");
        return true;
    }

    // Phase 4, steps 22 to 26: up to an open transfer database.
    bool bancoCriado() {
        data::whileLocked([&] { gravarVeiculoVendedor(central, idVendedor, Veiculo{placa, e.ufPlaca}); });
        ui.busy(true);
        pastas.PCriarPastaPadraos(kit);

        const char sep = pastas.separator();
        const std::string modelo =
            pastas.Fc_CaminhoTRansfer(std::string(transport::kTransfer) + sep + app::kTemplateRelative);
        if (!fs::is_regular_file(modelo)) {
            ui.busy(false);
            mensagemSimples("Não encontrado DATATRANSFERVAZIO na pasta Transfer");
            return mensagemSimples(modelo);
        }
        std::error_code ec;
        fs::copy_file(modelo, bancoLocal(), fs::copy_options::skip_existing, ec);
        if (ec) mensagemSimples("Error executing copyFile " + ec.message());
        ui.busy(false);
        return true;
    }

    bool bancoAberto() {
        const char sep = pastas.separator();
        const std::string nome = d.central_.session().itCaminhoBDTransfer + transport::kTransfer + sep +
                                 transport::kitFolderName(kit) + sep + transport::kRemessaCentral + sep +
                                 transport::kDatabaseName;
        try {
            // In the transfer database's own character set: its texts travel a byte a character instead
            // of the four a UTF8 connection reserves for each, byte for byte the same once stored.
            db::ConnectParams p = d.central_.paramsFor(nome);
            p.charset = "WIN1252";
            transferDb = db::Connection::attach(p);
            transfer = std::make_unique<db::Transaction>(transferDb);
        } catch (const std::exception&) {
            ui.message(app::MessageKind::Warning, kTituloAvisoSistema,
                       "Erro na conexão com o banco de dados DATATRANSFER!");
            return false;
        }
        return true;
    }

    // Phase 4, steps 27 to 31.
    bool bancoPreenchido() {
        mostraAguarde(true);
        for (const char* t : kTabelasEsvaziadas) {
            db::Statement(*transfer, std::string("delete from ") + t).run();
            transfer->commitRetaining();
        }
        ui.progressPosition(0, kProgressoMaximo);
        PcInsertTabeladePrecoBancoVendedor(central, tabela(par.tabelaPrecoPadrao), *transfer);
        // The trip key was claimed with the ranges (faixasReservadas).

        auto& t = *transfer;
        const int pausa = d.amb_.pausaMs;
        const auto copia = [&](Tabela tab) {
            copyTable(central, t, tab, par, ui, pausa);
            avanca();
        };

        SelecaoPessoas clientes;
        clientes.modo = kModoClientes;
        clientes.idRegiao = idRegiao;
        clientes.cnpjEmpresa = cnpj;
        clientes.idEmpresa = idEmpresa;
        PcCopiaPessoas(central, t, par, clientes);
        SelecaoPessoas outros;
        outros.modo = kModoVendedor;
        outros.idVendedor = idVendedor;
        outros.idEmpresa = idEmpresa;
        outros.idEmpresaClienteNovo = clienteNovo.idEmpresa;
        PcCopiaPessoas(central, t, par, outros);
        texto("Clientes OK");
        avanca();
        copyCities(central, t, ui, pausa);
        avanca();
        PcCopiaFinanceiroPendente(central, idRegiao, t);
        texto("Movimento Financeiro Pendente OK");
        avanca();
        copia(Tabela::Impressora);
        copia(Tabela::TpDocumento);
        copia(Tabela::ModeloDoc);
        copia(Tabela::TpPagto);
        copyNatures(central, t, ui, pausa);
        avanca();
        PcAtualizaParametroKit(central, t, idEmpresa, vencimento, r.idAtualizaKit, idVendedor,
                               idUsuarioVendedor, idEmpresaClienteNovo);
        avanca();
        for (Tabela tab : {Tabela::Pais, Tabela::StEstado, Tabela::Estado, Tabela::TipoProduto,
                           Tabela::OpcaoTabela, Tabela::OrigemMerc, Tabela::GrupoIcms, Tabela::TributIcms,
                           Tabela::MotivoFinanc, Tabela::EdiInstrucoesCobranca, Tabela::Conta,
                           Tabela::ModeloCobBanco, Tabela::RegiaoVenda, Tabela::PlanoPagto})
            copia(tab);
        PcInsertTabeladePrecoBancoVendedor(central, tabela(clienteNovo.idTabelaPreco), t);
        avanca();
        copyIcmsRules(central, t, ui, pausa);
        avanca();
        copyProducts(central, t, ui, pausa);
        avanca();
        copyGroupRules(central, t, ui, pausa);
        avanca();
        copySellerMail(central, t, idUsuarioVendedor, r.idAtualizaKit, ui, pausa);
        {
            // The mail stamped at the end is exactly this: a message written meanwhile waits for the
            // next daily package.
            db::Statement q(t, "select id_central from sis_comunicacao where id_central is not null");
            q.open();
            while (q.fetch())
                correioCopiado.push_back(static_cast<int>(q.asInt("ID_CENTRAL")));
        }
        avanca();
        db::Statement numeracao = Pc_InsercaoNumDoc(t);
        Pc_InsercaoFaixaNumeracao(numeracao, t, 1, d.nfs_, idEmpresa, faixas);
        Pc_InsercaoFaixaNumeracao(numeracao, t, 2, d.pedidos_, idEmpresa, faixas);
        texto("Inserindo Numeração de Faixas");
        avanca();
        if (!copyUserGroupsAndSellerUser(central, t, idVendedor, ui, pausa)) {
            recusa("Não foi encontrado o usuário vinculado ao vendedor informado");
            reinicia();
            return false;
        }
        avanca();
        PcCopiaUsuarioCentral(central, t, par.usuarioCentral);
        avanca();
        return true;
    }

    // Phase 5, steps 32 to 37.
    bool pacoteNoServidor() {
        ui.progressPosition(0, kProgressoMaximo);
        transport::ConectaFtp(d.ftp_, ftp);
        const db::Value pasta =
            db::scalar(central, "SELECT nm_pasta_ftp_vendedor, dh_atualizacao_inicial, dh_atualizacao_final "
                                "FROM TAB_PARAMETRO PAR");
        if (app::trimmed(pasta.asText()).empty()) {
            d.ftp_.disconnect();
            mensagemSimples("Erro(1): pasta ftp vendedor inválida nos Parametros!");
            reinicia();
            return false;
        }

        transfer.reset();
        transferDb.close();
        try {
            transport::Comprimir(pacoteLocal(), {bancoLocal()});
        } catch (const transport::PackageError&) {
            // Reported below as the missing package: the writer leaves none behind when it fails.
        }
        if (!fs::is_regular_file(pacoteLocal())) {
            d.ftp_.disconnect();
            mensagemSimples("Erro: Arquivo de dados não está na pasta Transfer\\Kit" + kit);
            mostraAguarde(false);
            reinicia();
            return false;
        }
        ui.busy(true);

        transport::UploadCheck envio;
        try {
            envio = transport::uploadInitialPackageUnpublished(d.ftp_, ftp, kit, pacoteLocal());
        } catch (const transport::FtpError& erro) {
            // A transfer cut short may leave its temporary file on the server. When the server still
            // answers, that file is removed and the run ends as a failed transfer with the server's
            // answer; otherwise the error itself is reported.
            if (!transport::removeUploadLeftover(d.ftp_, ftp, kit, transport::kRemessaCentral)) throw;
            return transferenciaFalhou(erro.answer());
        }
        // A package that did not arrive whole never took its name on the server; nothing is left there.
        if (!envio.ok) return transferenciaFalhou({});
        // It waits under its temporary name, where no kit takes it, until the trip is committed.
        pacoteEnviado = true;

        ui.busy(false);
        texto("Transferência de dados para o servidor OK");
        std::error_code ec;
        fs::remove(bancoLocal(), ec);
        return true;
    }

    // `respostaServidor`: the server's reply that refused the transfer, when there was one.
    bool transferenciaFalhou(const std::string& respostaServidor) {
        std::string texto =
            "ATENÇÃO: os dados de Atualização Inicial não foram transferidos corretamente, Refaça a "
            "Atualização Inicial!";
        if (!respostaServidor.empty()) texto += "\nResposta do servidor FTP: " + respostaServidor;
        mensagemSimples(texto);
        ui.busy(false);
        mostraAguarde(false);
        ui.progressText("");
        reinicia();
        return false;
    }

    // Between the pre-flight checks and the kit's folders: the numbers and the trip key are claimed, so
    // that no other workstation can lend the same ranges or take the same key while this run builds and
    // uploads. The claims are row locks of a transaction of its own (no wait): the four ranges, locked by
    // an update that changes nothing and touches only ranges still free, and the trip row, inserted now
    // under the next key by maximum (the next key again when another run holds that one). A run that ends
    // in any other way than a recorded trip, a killed one included, leaves them as they were.
    bool faixasReservadas() {
        const std::vector<Faixa> nfs = d.nfs_.ticked(), pedidos = d.pedidos_.ticked();
        std::vector<Faixa> marcadas = nfs;
        marcadas.insert(marcadas.end(), pedidos.begin(), pedidos.end());

        // A range that shares numbers with another range of its numbering is never lent, whatever the
        // state of the other one ("Alterar Número Final" may have lengthened one over the next).
        for (const Faixa& f : marcadas)
            if (const auto outra =
                    numbering::overlappingBlock(numbering::readBlocksNear(central, f.id), f.id)) {
                recusa("A faixa de numeração " + std::to_string(f.primeiro) + " a " +
                       std::to_string(f.ultimo) + " (série " + f.serie +
                       ") tem números em comum com a faixa " + std::to_string(outra->primeiro) + " a " +
                       std::to_string(outra->ultimo) +
                       " da mesma numeração. Corrija as faixas e selecione outras.");
                reinicia();
                return false;
            }

        reserva = std::make_unique<db::Transaction>(d.central_.central());
        long livres = 0;
        try {
            db::Statement u(*reserva, "update mov_numera_kit set no_kit = no_kit"
                                      " where id_numera_kit in (:f1, :f2, :f3, :f4)"
                                      " and no_kit is null and dh_atualiza_inicial is null");
            u.set("f1", marcadas.at(0).id)
                .set("f2", marcadas.at(1).id)
                .set("f3", marcadas.at(2).id)
                .set("f4", marcadas.at(3).id);
            livres = u.execute();
        } catch (const db::Error& erro) {
            if (!erro.isLockConflict()) throw;
        }
        if (livres != 4) {
            reserva.reset();
            recusa(kMsgFaixaJaEmprestada);
            reinicia();
            return false;
        }

        db::Timestamp agora = db::Timestamp::now();
        agora.time.fraction = 0;
        db::Statement ins(*reserva, "insert into MOV_ATUALIZA_KIT"
                                    "  (ID_ATUALIZA_KIT, NO_KIT, ID_VENDEDOR, ID_REGIAO_VENDA, "
                                    " DH_ATUALIZA_INICIAL, "
                                    "   DH_ATUALIZA_DIARIA, DH_ATUALIZA_FINAL, ID_EMPRESA, DS_UF_PLACA, "
                                    " DS_PLACA_VEICULO, "
                                    "   ID_AJUDANTE, VL_KM_INICIAL, VL_KM_FINAL, TX_FECHAMENTO)"
                                    " values"
                                    "  (:ID_ATUALIZA_KIT, :NO_KIT, :ID_VENDEDOR, :ID_REGIAO_VENDA, "
                                    " :DH_ATUALIZA_INICIAL, "
                                    "   :DH_ATUALIZA_DIARIA, :DH_ATUALIZA_FINAL, :ID_EMPRESA, :DS_UF_PLACA, "
                                    " :DS_PLACA_VEICULO, "
                                    "   :ID_AJUDANTE, :VL_KM_INICIAL, :VL_KM_FINAL, :TX_FECHAMENTO)");
        ins.set("NO_KIT", std::stoi(kit))
            .set("ID_VENDEDOR", idVendedor)
            .set("ID_REGIAO_VENDA", idRegiao)
            .set("DH_ATUALIZA_INICIAL", agora)
            .set("ID_EMPRESA", idEmpresa)
            .set("DS_UF_PLACA", e.ufPlaca)
            .set("DS_PLACA_VEICULO", placa)
            .set("ID_AJUDANTE", e.idAjudante ? db::Value(*e.idAjudante) : db::Value())
            .set("TX_FECHAMENTO", notasInicioViagem(agora));
        r.idAtualizaKit = data::insertWithNextKey(*reserva, data::nextTripKey(*reserva), [&](int chave) {
            ins.set("ID_ATUALIZA_KIT", chave);
            ins.execute();
        });
        return true;
    }

    // Phase 6, steps 38 to 43. Everything is written in the claims' transaction and becomes permanent
    // at once; only then does the package take its final name on the server.
    void viagemGravada() {
        db::Transaction& tx = *reserva;
        try {
            db::Statement u(tx, "UPDATE sis_comunicacao "
                                " SET dh_transmissao = CURRENT_DATE + CURRENT_TIME,"
                                " id_atualiza_kit = :idKit"
                                " WHERE id_destinatario in(SELECT SU.id_usuario FROM SIS_USUARIO SU"
                                "                                          WHERE SU.id_pessoa = :id_pessoa)"
                                " AND dh_transmissao IS NULL"
                                " AND id_comunicacao = :id");
            u.set("idKit", r.idAtualizaKit).set("id_pessoa", idVendedor);
            for (int id : correioCopiado)
                u.set("id", id).execute();
        } catch (const std::exception&) {
            // The failed statement left nothing behind; the stamps already made stay with the trip.
            ui.message(app::MessageKind::Warning, kTituloAvisoSistema,
                       "Erro na gravação de dados de Comunicação!");
        }
        ui.busy(false);
        texto("Atualização de dados de transmissão OK");

        db::Timestamp momento = db::Timestamp::now();
        momento.time.fraction = 0;
        r.momento = momento;
        db::Statement viagem(tx, "update MOV_ATUALIZA_KIT set DH_ATUALIZA_INICIAL = :DH_ATUALIZA_INICIAL,"
                                 " TX_FECHAMENTO = :TX_FECHAMENTO where ID_ATUALIZA_KIT = :ID_ATUALIZA_KIT");
        viagem.set("DH_ATUALIZA_INICIAL", momento)
            .set("TX_FECHAMENTO", notasInicioViagem(momento))
            .set("ID_ATUALIZA_KIT", r.idAtualizaKit);
        viagem.execute();
        texto("Atualização de Numeração de Kit OK", false);
        if (PcMarcaFaixasEmprestadas(tx, faixas, std::stoi(kit), momento, r.idAtualizaKit, false) != 4)
            throw std::logic_error("faixas reservadas perdidas"); // the locks make this impossible
        data::pc_Situacao(tx, data::Aberto, r.idAtualizaKit, false);
        tx.commit();
        reserva.reset();
        pacoteEnviado = false;

        try {
            transport::publishInitialPackage(d.ftp_, ftp, kit);
        } catch (const transport::FtpError& erro) {
            // The trip is recorded; the package waits on the server under its temporary name until
            // "corvana publish-kit" gives it its final name.
            ui.message(app::MessageKind::Error, app::kTitleAviso,
                       mensagemPacoteNaoPublicado(kit, erro.what()));
        }

        mensagemSimples("Atualização Inicial concluída com sucesso!");
        r.desfecho = Desfecho::Concluida;
        r.foco = Foco::Vendedor;
        r.reinicio = ReinicioJanela::ProximoKit;
        mostraAguarde(false);
        ui.progressText("");
        reinicia();
    }

    // Steps 25 to 43, where any exception resets the window before it is reported.
    void construcao() {
        try {
            if (!bancoAberto()) return desfazReservas();
            if (!bancoPreenchido()) return desfazReservas();
            if (!pacoteNoServidor()) return desfazReservas();
            viagemGravada();
        } catch (...) {
            transfer.reset();
            transferDb = db::Connection();
            d.ftp_.disconnect();
            try {
                desfazReservas();
            } catch (const std::exception&) {
                // The reason of the stop matters more than the cleanup.
            }
            try {
                reinicia();
            } catch (const std::exception&) {
                // The reason of the stop matters more than a failed reload of the lists.
            }
            throw;
        }
    }

    // A run that stops before its trip is committed gives back what it claimed, and removes the package it
    // left under the temporary name (a killed run leaves that file, which no kit takes, for the next run
    // of the kit to replace).
    void desfazReservas() {
        reserva.reset();
        if (pacoteEnviado) {
            pacoteEnviado = false;
            transport::removeUploadLeftover(d.ftp_, ftp, kit, transport::kRemessaCentral);
        }
    }

    void executa() {
        try {
            if (!camposConferidos()) return;
            if (!preFlight()) return;
            if (!faixasReservadas()) return;
            if (!kitDisponivel() || !bancoCriado()) return desfazReservas();
            construcao();
        } catch (...) {
            reserva.reset();
            ui.busy(false);
            if (aguarde) mostraAguarde(false);
            throw;
        }
        if (aguarde) mostraAguarde(false);
    }
};

AtualizacaoInicial::AtualizacaoInicial(app::Central& central, app::Interaction& ui,
                                       AmbienteAtualizacaoInicial ambiente)
    : central_(central), ui_(ui), amb_(std::move(ambiente)) {
    if (!amb_.validarConfGerais)
        throw std::invalid_argument("A verificação das Configurações Gerais é obrigatória");
}

AtualizacaoInicial::~AtualizacaoInicial() = default;

void AtualizacaoInicial::carregarFaixas(std::optional<int> idEmpresa) {
    idEmpresaFaixas_ = idEmpresa;
    reiniciarJanela();
}

void AtualizacaoInicial::reiniciarJanela() {
    if (idEmpresaFaixas_) {
        db::Transaction& tx = central_.centralTx();
        PcCarregaFaixasNF(tx, *idEmpresaFaixas_, nfs_);
        PcCarregaFaixasPedido(tx, *idEmpresaFaixas_, pedidos_);
    } else {
        nfs_ = FaixaList(nfs_.modelo());
        pedidos_ = FaixaList(pedidos_.modelo());
    }
    ui_.busy(false);
}

ResultadoAtualizacaoInicial AtualizacaoInicial::gerar(const EntradaAtualizacaoInicial& entrada) {
    Execucao x(*this, entrada);
    x.executa();
    return x.r;
}

} // namespace kitprep
