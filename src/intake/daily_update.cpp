#include "intake/daily_update.h"

#include "app/paths.h"
#include "data/transfer_db.h"
#include "intake/closing_notes.h"
#include "intake/daily_package.h"
#include "intake/final_remittance.h"
#include "intake/import_records.h"
#include "intake/kit_lock.h"
#include "kitprep/checks.h"
#include "kitprep/parameters.h"
#include "kitprep/preflight.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "transport/kit_folders.h"
#include "transport/package.h"
#include "transport/unpack_folder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace intake {

namespace {

constexpr const char* kTitulo = "Aviso do Sistema";

std::string corrompidoNaoProcessado(const std::string& nome) {
    return "O arquivo " + nome +
           " está corrompido e não foi processado.Solicitar uma nova atualização para o Vendedor.";
}

bool terminaEmFdb(const std::string& nome) {
    if (nome.size() < 4) return false;
    return app::toUpper(nome.substr(nome.size() - 4)) == ".FDB";
}

// The lines of a text file (CR LF or LF), without their line ends.
std::vector<std::string> leLinhas(const std::string& arquivo) {
    std::vector<std::string> linhas;
    std::ifstream in(arquivo, std::ios::binary);
    std::string linha;
    while (std::getline(in, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas.push_back(linha);
    }
    return linhas;
}

// Written beside its final name and renamed, so that nobody reads half a list.
void gravaLinhas(const std::string& arquivo, const std::vector<std::string>& linhas) {
    const std::string temp = arquivo + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const auto& l : linhas)
            out << l << "\r\n";
        out.close();
        if (!out) throw std::runtime_error("Não foi possível gravar " + arquivo);
    }
    fs::rename(temp, arquivo);
}

void apaga(const std::string& arquivo) {
    std::error_code ec;
    fs::remove(arquivo, ec);
}

// A name under which `name` can be filed in `folder` without replacing an older file there: the name
// itself, or the name with the import's stamp before its extension.
std::string nomeLivre(const std::string& folder, const std::string& name, const std::string& stamp,
                      char sep) {
    if (!platform::fileExists(folder + sep + name)) return name;
    const std::string base = transport::RemoveExtensao(name);
    const std::string ext = name.size() > base.size() ? name.substr(base.size()) : std::string();
    for (int i = 0;; ++i) {
        const std::string candidate = base + "_" + stamp + (i ? "_" + std::to_string(i) : "") + ext;
        if (!platform::fileExists(folder + sep + candidate)) return candidate;
    }
}

// Files `file` in `folder` under `name`, or under a free name beside it: nothing there is ever replaced.
void arquivaSemSubstituir(const std::string& file, const std::string& folder, const std::string& name,
                          const std::string& stamp, char sep) {
    transport::createFolderWhereMissing(folder);
    transport::copyNoReplace(file, folder, nomeLivre(folder, name, stamp, sep), sep);
    apaga(file);
}

// An engine's or a file's reason on one line.
std::string razao(const std::exception& e) {
    std::string s = e.what();
    for (char& ch : s)
        if (ch == '\n' || ch == '\r') ch = ' ';
    return s;
}

} // namespace

std::string agora() {
    return db::Timestamp::now().toDmyHms();
}

std::vector<ViagemAberta> viagensAbertas(db::Transaction& central) {
    db::Statement q(
        central,
        "select a.no_kit, ' Kit' || a.no_kit || ' - ' || c.nm_pessoa as nm_pessoa, a.id_atualiza_kit, "
        "a.id_vendedor, a.id_empresa, a.id_regiao_venda from mov_atualiza_kit a inner join cad_pessoa c "
        "on c.id_pessoa = a.id_vendedor where a.dh_atualiza_final is null order by c.nm_pessoa");
    std::vector<ViagemAberta> out;
    q.open();
    while (q.fetch()) {
        ViagemAberta v;
        v.noKit = static_cast<int>(q.asInt("NO_KIT"));
        v.nmPessoa = q.asText("NM_PESSOA");
        v.idAtualizaKit = static_cast<int>(q.asInt("ID_ATUALIZA_KIT"));
        v.idVendedor = static_cast<int>(q.asInt("ID_VENDEDOR"));
        v.idEmpresa = q.isNull("ID_EMPRESA") ? 0 : static_cast<int>(q.asInt("ID_EMPRESA"));
        v.idRegiaoVenda = static_cast<int>(q.asInt("ID_REGIAO_VENDA"));
        out.push_back(std::move(v));
    }
    return out;
}

AtualizacaoDiaria::AtualizacaoDiaria(app::Central& central, app::Interaction& ui,
                                     AmbienteAtualizacaoDiaria ambiente)
    : central_(central), ui_(ui), amb_(std::move(ambiente)) {}

AtualizacaoDiaria::~AtualizacaoDiaria() = default;

void AtualizacaoDiaria::progresso(const std::string& texto) {
    if (amb_.painel) amb_.painel(texto);
    ui_.progressText(texto);
}

void AtualizacaoDiaria::notas(const std::string& texto, int idAtualizaKit) {
    PcAtualizaTxFechamento(central_.centralTx(), texto, idAtualizaKit);
}

void AtualizacaoDiaria::anotaRecusas(int idAtualizaKit) {
    for (; ctx_.recusasAnotadas < ctx_.recusas.size(); ++ctx_.recusasAnotadas)
        notas(ctx_.recusas[ctx_.recusasAnotadas], idAtualizaKit);
}

void AtualizacaoDiaria::fechaTransferencia() {
    central_.templateConnection().close();
}

ResultadoAtualizacaoDiaria AtualizacaoDiaria::processar(const EntradaAtualizacaoDiaria& entrada) {
    // However the run ends, the workstation's turn goes to the next kit.
    struct DevolveVez {
        std::unique_lock<std::mutex>& vez;
        ~DevolveVez() {
            if (vez.owns_lock()) vez.unlock();
        }
    } devolve{vez_};
    try {
        return executa(entrada);
    } catch (const Parada& p) {
        fechaTransferencia();
        if (amb_.painel) amb_.painel("");
        ResultadoAtualizacaoDiaria r;
        r.desfecho = DesfechoAtualizacaoDiaria::Parada;
        r.limparEscolha = true;
        r.motivo = p.motivo;
        return r;
    } catch (...) {
        fechaTransferencia();
        if (amb_.painel) amb_.painel("");
        throw;
    }
}

ResultadoAtualizacaoDiaria AtualizacaoDiaria::executa(const EntradaAtualizacaoDiaria& e) {
    ResultadoAtualizacaoDiaria r;
    auto recusa = [&](app::MessageKind kind, const std::string& texto, FocoAtualizacaoDiaria foco) {
        ui_.message(kind, kTitulo, texto);
        r.desfecho = DesfechoAtualizacaoDiaria::Recusada;
        r.foco = foco;
        r.motivo = texto;
        return r;
    };

    // 1. The due date of the bank slips, for the types that send the daily package.
    if (e.tipo == RecebeEEnvia || e.tipo == ApenasEnvia) {
        db::Date vencto;
        if (app::trimmed(e.vencimento).empty() || !db::Date::parseDmy(app::trimmed(e.vencimento), vencto))
            return recusa(app::MessageKind::Error, "Informe a data de vencto dos boletos",
                          FocoAtualizacaoDiaria::Vencimento);
        const db::Date hoje = amb_.hoje ? amb_.hoje() : db::Date::today();
        const long dias = vencto.toDays() - hoje.toDays();
        if (dias < 7 || dias > 28)
            return recusa(app::MessageKind::Error, "O prazo deve ser entre 7 e 28 dias",
                          FocoAtualizacaoDiaria::Vencimento);
    }
    // 2.
    ctx_ = ImportContext{};
    const app::Session& s = central_.session();
    // 3.
    if (!e.viagem) return recusa(app::MessageKind::Error, "Escolha um Vendedor", FocoAtualizacaoDiaria::Kit);
    const ViagemAberta viagem = *e.viagem;
    const std::string kit = std::to_string(viagem.noKit);

    // 4. The price tables of the trip's region.
    {
        kitprep::Preflight pf;
        const std::string problema = kitprep::PcValidaTabelasPreco(central_.centralTx(), viagem.idRegiaoVenda,
                                                                   kitprep::kOrigemDiaria, pf);
        if (!problema.empty())
            return recusa(app::MessageKind::Warning, problema, FocoAtualizacaoDiaria::Nenhum);
    }

    // One daily update per kit, from any workstation: refused before anything is received.
    const std::unique_ptr<TravaKit> trava = TravaKit::adquire(central_.paramsFor(s.centralDatabase), kit);
    if (!trava)
        return recusa(app::MessageKind::Warning, TravaKit::mensagemEmUso(kit), FocoAtualizacaoDiaria::Nenhum);

    // 5. From here to the daily package, the workstation's "bancos.txt" and receive program are this run's.
    if (amb_.vez) vez_ = std::unique_lock<std::mutex>(*amb_.vez);
    const char sep = central_.separator();
    const std::string bancos = app::withTrailingSeparator(s.itPastaBancotxt, sep) + transport::kBancosTxt;
    apaga(bancos);

    // 6. The receive program, brought up to date from the update folder.
    pc_VerificaUpdateServidor(amb_.programaRecepcao);
    if (!platform::fileExists(amb_.pastaPrograma + amb_.programaRecepcao))
        return recusa(app::MessageKind::Plain,
                      amb_.programaRecepcao + " não encontrado na pasta: " + amb_.pastaPrograma,
                      FocoAtualizacaoDiaria::Nenhum);

    // 7.
    r.limparEscolha = true;
    ctx_.itIDAtualizakitRota = viagem.idAtualizaKit;
    if (e.tipo == RecebeEEnvia || e.tipo == ApenasRecebe) {
        progresso("Recebendo Dados do Vendedor");
        notas("Atualização Diária iniciado em " + agora(), viagem.idAtualizaKit);
        recebe(kit, r);
    }
    // 8.
    PcTransmissaoFtp(e.vencimento, e.tipo, kit, r);
    r.desfecho = DesfechoAtualizacaoDiaria::Concluida;
    return r;
}

// Starts the receive program and waits while it runs. It ends by itself (its FTP time-outs bound it);
// only one that runs past the limit is ended.
void AtualizacaoDiaria::recebe(const std::string& kit, ResultadoAtualizacaoDiaria&) {
    const app::Session& s = central_.session();
    const char sep = central_.separator();
    const std::string bancos = app::withTrailingSeparator(s.itPastaBancotxt, sep) + transport::kBancosTxt;
    const transport::KitFolders pastas = transport::KitFolders::of(central_);
    const std::string pastaRecebidos = pastas.exchangeFolder(kit, kExchange);
    const std::string semBancos =
        "Não foi possível verificar o Banco no ftp. Verifique onde esta sendo salvo o arquivo bancos.txt";

    // The password stays off the command line: "-" has the program read it from the settings file.
    platform::Process recepcao;
    const bool iniciado = recepcao.start({amb_.pastaPrograma + amb_.programaRecepcao, s.sHostFtp,
                                          s.sUsuarioFtp, "-", transport::kitFolderName(kit), kExchange},
                                         amb_.pastaPrograma, {"CORVANA_INI=" + central_.settingsFile()});
    if (!iniciado) {
        ui_.message(app::MessageKind::Plain, "", semBancos);
        throw Parada{semBancos};
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(amb_.esperaMaximaMs);
    for (;;) {
        if (platform::fileExists(bancos)) break;
        const bool rodando = recepcao.running();
        if (!rodando && platform::fileExists(bancos)) break;
        if (!rodando || std::chrono::steady_clock::now() > limite) {
            recepcao.terminate();
            ui_.message(app::MessageKind::Plain, "", semBancos);
            throw Parada{semBancos};
        }
        int pacotes = 0;
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(pastaRecebidos, ec))
            if (app::toUpper(f.path().extension().string()) == ".ZIP") ++pacotes;
        progresso(pacotes ? "Fazendo Upload do(s) arquivo(s) - " + std::to_string(pacotes) + " recebido(s)"
                          : "Fazendo Upload do(s) arquivo(s)");
        // Until the next progress text, in short steps that end as soon as the program has done.
        const auto proximo = std::chrono::steady_clock::now() + std::chrono::milliseconds(amb_.intervaloMs);
        do {
            const int passo = std::min(amb_.intervaloMs, 10);
            if (amb_.esperar)
                amb_.esperar(passo);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(passo));
        } while (std::chrono::steady_clock::now() < proximo && !platform::fileExists(bancos) &&
                 recepcao.running());
    }
}

void AtualizacaoDiaria::PcTransmissaoFtp(const std::string& vencimento, int tipo, const std::string& kit,
                                         ResultadoAtualizacaoDiaria& r) {
    const app::Session& s = central_.session();
    const char sep = central_.separator();
    const transport::KitFolders pastas = transport::KitFolders::of(central_);
    const std::string F = pastas.exchangeFolder(kit, kExchange);
    const std::string bancos = app::withTrailingSeparator(s.itPastaBancotxt, sep) + transport::kBancosTxt;

    // 1.
    pastas.PCriarPastaPadraos(kit);
    transport::createFolderWhereMissing(pastas.join(F, transport::kErros));
    std::vector<std::string> pendentes;
    // 2. Packages inflate only as far as the settings allow.
    {
        const app::Settings s = central_.settings();
        transport::ExtractionLimits limites;
        limites.maxBytes = static_cast<std::uint64_t>(s.maxpacotemib) << 20;
        limites.maxRatio = static_cast<std::uint64_t>(s.razaopacote);
        transport::setExtractionLimits(limites);
    }
    transport::PcDescompactaListaDeArquivo(pastas, ui_, kit, kExchange);
    // 3.
    progresso("Verificando banco(s) do vendedor");
    {
        kitprep::ClienteNovo clienteNovo;
        kitprep::FcParametrosClienteNovo(central_.centralTx(), tipo == ApenasRecebe ? "ler" : "gerar",
                                         clienteNovo, ui_);
    }
    // 4.
    if (tipo == RecebeEEnvia || tipo == ApenasRecebe) {
        std::vector<std::string> nomes;
        for (const auto& f : fs::directory_iterator(F))
            if (f.is_regular_file() && terminaEmFdb(f.path().filename().string()))
                nomes.push_back(f.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        gravaLinhas(bancos, nomes);
        const std::vector<std::string> lista = leLinhas(bancos);
        pendentes = lista;

        for (const std::string& X : lista) {
            // 4.2.1
            r.encontrado = true;
            progresso("Atualizando Dados da Central.");
            ui_.pause(0);
            // 4.2.2
            fechaTransferencia();
            const std::string arquivo = pastas.join(F, X);
            ctx_.lc_existe = transport::isPlainName(X) && platform::fileExists(arquivo);
            if (ctx_.lc_existe) {
                try {
                    const std::string relativo = std::string(transport::kTransfer) + sep +
                                                 transport::kitFolderName(kit) + sep + kExchange + sep + X;
                    central_.templateConnection().open(
                        central_.paramsFor(central_.FcCaminhoBancoDados(relativo)));
                } catch (const db::Error& ex) {
                    // 4.2.3: a database that cannot be opened is rejected, under the route (its own trip
                    // cannot be read), without replacing an older rejected file; the run goes on with
                    // the next file and ends as a failure.
                    const int viagem = ctx_.itIDAtualizakitRota;
                    const std::string linha = "O arquivo " + X + " está corrompido e não será processado";
                    notas(linha, viagem);
                    ctx_.recusas.push_back(linha + ": " + razao(ex));
                    ++ctx_.recusasAnotadas;
                    fechaTransferencia();
                    arquivaSemSubstituir(arquivo, pastas.join(F, transport::kErros),
                                         transport::FcNovoNomeArquivo(viagem, X),
                                         transport::dataHoraStamp(db::Timestamp::now()), sep);
                    pendentes.erase(pendentes.begin());
                    gravaLinhas(bancos, pendentes);
                    ui_.message(app::MessageKind::Warning, kTitulo, corrompidoNaoProcessado(X));
                    continue;
                }
            }
            // 4.2.4
            ResultadoImportacao res = ResultadoImportacao::Ilegivel;
            if (ctx_.lc_existe) {
                ctx_.itNomeArquivo = X;
                res = Pc_AtualizaBancoComDados(kModoDiario, kit);
            }
            fechaTransferencia();
            // 4.2.5: filed in lidos; an archive of the same name stays as it is, and the received file
            // goes all the same. Only a copy that fails for another reason keeps the received file.
            if (ctx_.lc_existe && res == ResultadoImportacao::Importado) {
                try {
                    transport::copyNoReplace(arquivo, pastas.join(F, transport::kLidos),
                                             transport::FcNovoNomeArquivo(ctx_.itIdAtualizaKit, X), sep);
                } catch (const std::exception& ex) {
                    const std::string aviso = "Erro ao tenta Copia Arquivo para pasta Lidos";
                    ui_.message(app::MessageKind::Plain, "", aviso);
                    throw Parada{aviso + ": " + ex.what()};
                }
                apaga(arquivo);
            }
            pendentes.erase(pendentes.begin());
            gravaLinhas(bancos, pendentes);
            // 4.2.6
            if (ctx_.lc_existe && res == ResultadoImportacao::Importado) {
                carimbaViagem("dh_atualiza_diaria", kit);
                r.recebido = true;
            }
        }
        // 4.3
        if (pendentes.empty() || app::trimmed(pendentes.front()).empty())
            apaga(bancos);
        else
            gravaLinhas(bancos, pendentes);
    }

    // 5.
    ctx_.itKitFinalizado = false;
    if (tipo == RecebeEEnvia || tipo == ApenasRecebe) {
        progresso("Verificando se Kit foi finalizado pelo Vendedor.");
        PcVerificaAtualizacaoFinal(*this, kit);
    }
    // 6. The daily package uses nothing of the workstation's: the next kit may receive meanwhile.
    if (vez_.owns_lock()) vez_.unlock();
    if (!ctx_.itKitFinalizado && tipo != ApenasRecebe) {
        progresso("Gerando Arquivo para Vendedor.");
        PacoteDiario pacote;
        pacote.kit = kit;
        pacote.vencimento = vencimento;
        pacote.itIDAtualizakitRota = ctx_.itIDAtualizakitRota;
        pacote.pastaLog = amb_.pastaLog;
        pacote.recarregarViagens = amb_.recarregarViagens;
        switch (PcGeraArquivoDiaria(central_, ui_, ftp_, pacote)) {
        case DesfechoPacoteDiario::Enviado:
            break;
        case DesfechoPacoteDiario::ErrosPreFlight:
            r.logErros =
                app::withTrailingSeparator(amb_.pastaLog, central_.separator()) + kitprep::kLogErrosFile;
            r.falhaPacote =
                "Remessa diária não gerada. Verifique os erros encontrados no arquivo: " + r.logErros;
            break;
        case DesfechoPacoteDiario::Parado:
            r.falhaPacote = kMsgFalhaGravacao;
            break;
        case DesfechoPacoteDiario::FalhaEnvio:
            r.falhaPacote = "Erro na transferencia. Atualização Díaria não gerada.";
            break;
        }
    }
    // 7.
    if (amb_.painel) amb_.painel("");
    r.recusas = ctx_.recusas;
    if (!r.recusas.empty()) {
        // Some of what the kit sent was not taken in: never reported as a success.
        const std::string n = std::to_string(r.recusas.size());
        r.motivo = "Dados do Vendedor recebidos com " + n + " falha(s): " + r.recusas.front();
        ui_.message(app::MessageKind::Warning, kTitulo,
                    "Dados do Vendedor recebidos com " + n + " falha(s). Veja as notas da viagem:\n" +
                        r.recusas.front());
    } else if (!r.encontrado && !ctx_.itKitFinalizado) {
        ui_.message(app::MessageKind::Information, kTitulo,
                    "Não foi encontrada nenhuma atualização do Vendedor");
        r.fecharJanela = true;
    } else if (r.recebido) {
        ui_.message(app::MessageKind::Information, kTitulo, "Dados do Vendedor recebido com sucesso.");
        r.fecharJanela = true;
    }
}

ResultadoImportacao AtualizacaoDiaria::Pc_AtualizaBancoComDados(char modo, const std::string& kit) {
    ImportContext& c = ctx_;
    c.modo = modo;
    const char sep = central_.separator();
    const transport::KitFolders pastas = transport::KitFolders::of(central_);
    const std::string E = modo == kModoFinal ? transport::kRemessaVendedor : kExchange;
    const std::string pastaE = pastas.exchangeFolder(kit, E);
    const std::string pastaErros = pastas.join(pastaE, transport::kErros);

    // 1.
    const db::Timestamp momento = db::Timestamp::now();
    c.Data_hora = transport::dataHoraStamp(momento);
    if (modo == kModoFinal) c.itNomeArquivo = transport::finalRemittanceName(momento);
    // The file as it lies in its folder: the final remittance keeps its received name while imported.
    const std::string arquivo = modo == kModoFinal         ? pastas.join(pastaE, transport::kDatabaseName)
                                : modo == kModoReprocessar ? itCaminhoReprocessar + c.itNomeArquivo
                                                           : pastas.join(pastaE, c.itNomeArquivo);
    // 2.
    c.inicioArquivo();
    db::Transaction& transfer = central_.templateTx();
    db::Transaction& central = central_.centralTx();
    ImportLinks links{central, transfer, ui_, c, &central_.blocosCentral()};

    // 3.
    if (modo == kModoFinal) {
        for (const KitRow& row :
             KitRow::all(transfer, "select a.id_numera_kit_faixa1, a.id_numera_kit_faixa2, "
                                   "a.ds_serie_nf from tab_num_documento a")) {
            const int f1 = static_cast<int>(row.asInt("ID_NUMERA_KIT_FAIXA1"));
            const int f2 = static_cast<int>(row.asInt("ID_NUMERA_KIT_FAIXA2"));
            if (app::trimmed(row.asText("DS_SERIE_NF")) == "PV") {
                c.itFaixa1Ped = f1;
                c.itFaixa2Ped = f2;
            } else {
                c.itFaixa1NF = f1;
                c.itFaixa2NF = f2;
            }
        }
    }

    // 4. The parameter row: a file without a readable one is rejected and the run goes on.
    std::optional<KitRow> parametro;
    try {
        auto rows =
            KitRow::all(transfer, "select id_atualiza_kit,dh_atualizacao_final,DH_ATUALIZACAO_INICIAL from "
                                  "tab_parametro");
        if (!rows.empty() && !rows.front().isNull("ID_ATUALIZA_KIT")) parametro = rows.front();
    } catch (const db::Error&) {
    }
    if (!parametro) {
        fechaTransferencia();
        // The file names no trip: it is filed and noted under the route, the trip it was read for (never
        // under the trip of the file read before it). A reprocessed file has no route: it stays where it
        // is.
        ui_.message(app::MessageKind::Warning, kTitulo, corrompidoNaoProcessado(c.itNomeArquivo));
        if (modo == kModoReprocessar) return ResultadoImportacao::Ilegivel;
        const std::string nome = transport::FcNovoNomeArquivo(c.itIDAtualizakitRota, c.itNomeArquivo);
        if (platform::fileExists(arquivo)) arquivaSemSubstituir(arquivo, pastaErros, nome, c.Data_hora, sep);
        notas("O arquivo " + nome + " está corrompido e não foi processado", c.itIDAtualizakitRota);
        c.recusas.push_back("O arquivo " + nome + " está corrompido e não foi processado");
        ++c.recusasAnotadas;
        return ResultadoImportacao::Ilegivel;
    }

    // 5.
    auto momentoDe = [&](const char* coluna) -> std::optional<db::Timestamp> {
        const db::Value& v = (*parametro)[coluna];
        if (v.isNull()) return std::nullopt;
        return v.asTimestamp();
    };
    c.Dh_Final = momentoDe("DH_ATUALIZACAO_FINAL");
    c.Dh_inicial = momentoDe("DH_ATUALIZACAO_INICIAL");
    c.itIdAtualizaKit = static_cast<int>(parametro->asInt("ID_ATUALIZA_KIT"));
    if (modo == kModoReprocessar) c.itIDAtualizakitRota = c.itIdAtualizaKit;
    const int rota = c.itIDAtualizakitRota;
    const std::string arquivoLido = transport::FcNovoNomeArquivo(c.itIdAtualizaKit, c.itNomeArquivo);

    // 6.
    notas("Início do Processamento: " + agora() + " Arquivo: " + arquivoLido, rota);

    // 7. A file of another trip is filed as rejected.
    if (c.itIdAtualizaKit != rota && modo != kModoReprocessar) {
        c.itKitFinalizado = false;
        c.itErroFechamento = "ID da rota difere do ID desse kit";
        notas("Erro: ID da rota difere do ID desse kit", rota);
        notas("Fim do Processamento: " + agora(), rota);
        notas("", rota);
        if (modo == kModoFinal)
            ui_.message(app::MessageKind::Warning, kTitulo,
                        "ID da rota difere do ID desse kit.Kit não finalizado");
        fechaTransferencia();
        // Never replaces an older rejected file, and never loses the received one: a taken name gets the
        // import's stamp.
        transport::copyNoReplace(arquivo, pastaErros, nomeLivre(pastaErros, arquivoLido, c.Data_hora, sep),
                                 sep);
        apaga(arquivo);
        c.lc_existe = false;
        return ResultadoImportacao::OutraViagem;
    }

    // 8. The documents, and 9. occurrences, mail and expenses. A record the central database refuses is
    // left out and noted by the import itself; an error outside the records (a file the import cannot
    // read) leaves the file's uncommitted work undone and, for a daily file, files it in "erros" with its
    // reason, and the run goes on with the next file.
    try {
        if (modo != kModoReprocessar) progresso("Atualizando Nf Comercio");
        importaDocumentos(links);
        if (modo != kModoFinal) anotaRecusas(rota);
        importaOcorrenciasComunicacaoDespesas(links);
        if (modo != kModoFinal) anotaRecusas(rota);
    } catch (const std::exception& ex) {
        try {
            central.rollbackRetaining();
        } catch (const std::exception&) {
        }
        if (modo != kModoDiario) {
            anotaRecusas(rota);
            notas("Erro: Importação de dados Arquivo", rota);
            notas("Fim do Processamento: " + agora(), rota);
            throw Parada{"Erro: Importação de dados Arquivo: " + razao(ex)};
        }
        c.recusas.push_back("Erro: Importação de dados Arquivo " + arquivoLido + ": " + razao(ex));
        anotaRecusas(rota);
        notas("Fim do Processamento: " + agora(), rota);
        notas("", rota);
        fechaTransferencia();
        arquivaSemSubstituir(arquivo, pastaErros, arquivoLido, c.Data_hora, sep);
        c.lc_existe = false;
        return ResultadoImportacao::NaoImportado;
    }

    // 10. Reprocessing ends here, with the file renamed under its trip.
    if (modo == kModoReprocessar) {
        notas("Fim do Processamento: " + agora(), rota);
        fechaTransferencia();
        // A file taken from a kit's "erros" goes into "lidos" beside it, and the board no longer counts it
        // as rejected; elsewhere it stays in its folder. A name already taken gets the import's stamp.
        std::string destino = itCaminhoReprocessar;
        if (!destino.empty() && destino.back() == sep) destino.pop_back();
        if (fs::path(destino).filename() == transport::kErros)
            destino = fs::path(destino).parent_path().string() + sep + transport::kLidos;
        transport::createFolderWhereMissing(destino);
        fs::rename(itCaminhoReprocessar + c.itNomeArquivo,
                   destino + sep + nomeLivre(destino, arquivoLido, c.Data_hora, sep));
        return ResultadoImportacao::Reprocessado;
    }

    // 11. A final remittance that did not import completely is undone to the last commit.
    if (modo == kModoFinal && !c.itKitFinalizado) {
        central.rollbackRetaining();
        fechaTransferencia();
        ui_.message(app::MessageKind::Plain, "", "Kit não finalizado.Erro na  migração.");
        transport::copyNoReplace(arquivo, pastaErros, c.itNomeArquivo, sep);
        anotaRecusas(rota);
        notas("Erro: Importação de dados Arquivo", rota);
        notas("Fim do Processamento: " + agora(), rota);
        apaga(arquivo);
        throw Parada{"Kit não finalizado.Erro na  migração."};
    }

    // 12.
    anotaRecusas(rota);
    PcVerificaRegistro(central, transfer, rota, modo, arquivoLido);
    // 13.
    if (modo == kModoFinal) fechamentoKit(*this, kit);
    // 14.
    notas("Fim do Processamento: " + agora(), rota);
    return ResultadoImportacao::Importado;
}

void AtualizacaoDiaria::pc_VerificaUpdateServidor(const std::string& programa) {
    if (amb_.pastaUpdate.empty()) return;
    const char sep = central_.separator();
    const std::string origem = app::withTrailingSeparator(amb_.pastaUpdate, sep) + programa;
    if (!platform::fileExists(origem)) return;
    std::error_code ec;
    fs::copy_file(origem, amb_.pastaPrograma + programa, fs::copy_options::overwrite_existing, ec);
    if (ec)
        ui_.message(app::MessageKind::Error, kTitulo,
                    "Não foi possível copiar o sistema" + programa + " para sua máquina");
    ui_.pause(0);
}

bool AtualizacaoDiaria::encerramentoValido() {
    const db::Timestamp agoraMesmo = db::Timestamp::now();
    if (!ctx_.Dh_Final || *ctx_.Dh_Final > agoraMesmo ||
        (ctx_.Dh_inicial && *ctx_.Dh_Final < *ctx_.Dh_inicial)) {
        ui_.message(app::MessageKind::Plain, "",
                    " Data de encerramento do kit inválida. Este kit não será finalizado.");
        return false;
    }
    return true;
}

bool AtualizacaoDiaria::carimbaViagem(const std::string& coluna, const std::string& kit, bool commit) {
    const bool final = coluna == "dh_atualiza_final";
    if (amb_.teste) {
        auto data = [](const std::optional<db::Timestamp>& t) {
            return t ? t->date.toDmy() : std::string("30/12/1899");
        };
        ui_.message(app::MessageKind::Plain, "", "Data Final:" + data(ctx_.Dh_Final));
        ui_.message(app::MessageKind::Plain, "", "Data Agora:" + db::Date::today().toDmy());
        ui_.message(app::MessageKind::Plain, "", "Data Inicial:" + data(ctx_.Dh_inicial));
    }
    db::Transaction& central = central_.centralTx();
    if (!final) {
        db::Statement up(central,
                         " update mov_atualiza_kit set dh_atualiza_diaria  =:data where  no_kit =:kit and  "
                         "dh_atualiza_final is null");
        up.set("data", db::Timestamp::now());
        up.set("kit", std::stoll(kit));
        up.execute();
        if (commit) central.commitRetaining();
        return true;
    }
    // The kit's own closing moment: known, not in the future and not before the trip started.
    if (!encerramentoValido()) return false;
    const KitRow leituras =
        KitRow::all(
            central_.templateTx(),
            " select vl_km_inicial,vl_km_final,vl_peso_saida,vl_peso_pressao,vl_peso_carregamento,"
            "vl_peso_retorno,  qt_saida_nitro,qt_carga_nitro,qt_retorno_nitro,ds_liberacao_pressao from "
            "tab_parametro")
            .at(0);
    db::Statement up(
        central,
        " update mov_atualiza_kit set dh_atualiza_final  =:data, vl_km_inicial = :km_inicial, "
        "vl_km_final = :km_final, vl_peso_saida = :peso_saida, vl_peso_pressao = :peso_pressao, "
        "vl_peso_carregamento = :peso_carregamento, vl_peso_retorno = :peso_retorno, "
        "ds_liberacao_pressao = :liberacao, qt_saida_nitro = :qtd_saida, qt_carga_nitro = :qtd_carga, "
        "qt_retorno_nitro = :qtd_retorno where  no_kit =:kit and  dh_atualiza_final is null");
    up.set("data", *ctx_.Dh_Final);
    for (const char* c :
         {"km_inicial", "km_final", "peso_saida", "peso_pressao", "peso_carregamento", "peso_retorno"})
        up.set(c, leituras.asInt(std::string("VL_") + app::toUpper(c)));
    up.set("liberacao", leituras.asText("DS_LIBERACAO_PRESSAO"));
    // The nitrogen quantities as numbers; an empty reading is 0, like the others.
    for (const auto& [param, coluna] :
         {std::pair{"qtd_saida", "QT_SAIDA_NITRO"}, std::pair{"qtd_carga", "QT_CARGA_NITRO"},
          std::pair{"qtd_retorno", "QT_RETORNO_NITRO"}}) {
        const db::Value& v = leituras[coluna];
        if (v.isNull())
            up.set(param, 0);
        else
            up.set(param, v);
    }
    up.set("kit", std::stoll(kit));
    up.execute();
    if (commit) central.commitRetaining();
    return true;
}

} // namespace intake
