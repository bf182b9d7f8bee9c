/*
 * Registers a customer that a seller created on the road, from the kit's CAD_CLIENTE_NOVO row
 * joined to its document. FcVerificaClienteNovo looks up that row and moves the document's company
 * to the company its selling company belongs to. It then has Impl::registra write the person, one
 * or two contacts and one address to the central database, leaving the new keys and the city in
 * the import context and in Impl. Impl keeps the prepared statements and inserters, and it caches
 * the table's existence, the set of documents with new customers, and the kit and trip parameters,
 * each read once. FcInsereTarefa later adds the two follow-up tasks for completing the record.
 */
#include "intake/new_customers.h"

#include "data/keys.h"
#include "db/inserter.h"
#include "kitprep/value_forms.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace intake {

namespace {

// Widths of the central columns that take kit values from wider kit columns.
constexpr std::size_t kPesquisa = 40; // CAD_PESSOA.NM_PESQUISA
// Widths here are counted in characters by charCount, not in bytes.
constexpr std::size_t kNumero = 10;   // CAD_END_PESSOA.DS_NUMERO (60 on the kit)
constexpr std::size_t kEmail = 50;    // CAD_CONTATO_PESSOA.NM_E_MAIL (250 on the kit)

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "ção" is 5 bytes but counts
// 3.
std::size_t charCount(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Null and blank text both count as empty. This decides whether a second contact is written and
// whether the contact's NF-e e-mail flag is "S".
bool empty(const db::Value& v) {
    return v.isNull() || kitprep::isBlank(v.asText());
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

const char* const kTarefaDetalhe =
    "Este cliente foi incluído pelo vendedor para fazer a venda indicada acima.";

// Flags written "N" on every customer registered on the road.
const char* const kFlagsN[] = {"CT_FORNECEDOR",
                               "CT_FABRICA",
                               "CT_TRANSPORT",
                               "CT_EMPRESA",
                               "CT_FUNCIONARIO",
                               "CT_REPRESENT",
                               "ST_TRIB_PIS",
                               "ST_TRIB_COFINS",
                               "ST_TRIB_CSLL",
                               "ST_TRIB_IRPJ",
                               "ST_SELECIONADO",
                               "ST_CONTRATO",
                               "ST_RENOVACAO_AUTOMATICA",
                               "CT_OUTROS",
                               "CT_OUTROS_2",
                               "CT_OUTROS_3",
                               "CT_OUTROS_4",
                               "CT_OUTROS_5",
                               "CT_OUTROS_6",
                               "CT_OUTROS_7",
                               "CT_OUTROS_8",
                               "CT_OUTROS_9",
                               "CT_CONTRIBUINTE_ICMS",
                               "ST_ATUALIZAR_POTENCIAL",
                               "ST_TRIB_ISS",
                               "CT_MENSALISTA",
                               "ST_COMIISAO_AD2",
                               "ST_COMIISAO_AD3",
                               "ST_COMIISAO_AD4",
                               "ST_COMIISAO_AD5",
                               "ST_CREDITO_FAT",
                               "ST_CREDITO_FAT2",
                               "ST_CREDITO_FAT3",
                               "ST_CREDITO_FAT4",
                               "ST_CREDITO_FAT5",
                               "CT_AVALIACAO_META_VENDA"};

std::vector<std::string> pessoaColumns() {
    std::vector<std::string> c{"ID_PESSOA",      "NM_PESSOA",     "NM_PESQUISA",     "DT_CADASTRO",
                               "NO_CNPJ_CPF",    "TP_PESSOA",     "CT_CLIENTE",      "ST_ATIVO_INATIVO",
                               "CT_CATEGORIA",   "SG_ORIGEM_CAD", "ID_REGIAO_VENDA", "ID_VENDEDOR",
                               "CD_PESSOA",      "ID_EMPRESA",    "ID_NAT_OPERACAO", "ID_PLANO_PAGTO",
                               "ID_TP_COBRANCA", "ID_TP_PAGTO",   "ID_TABELA_PRECO", "TX_OBS_PESSOA",
                               "ID_LOG_INC",     "DH_LOG_INC",    "ID_ATUALIZA_KIT", "DT_NASCIMENTO"};
    // The flag columns follow the fixed ones. registra writes each of them as "N", so each must
    // also appear in this column list.
    c.insert(c.end(), std::begin(kFlagsN), std::end(kFlagsN));
    return c;
}

} // namespace

struct NewCustomers::Impl {
    ImportLinks l;

    // Prepared once and reused by every FcvericaCamposCriados call.
    db::Statement tabela; // transfer: rdb$relations
    // Transfer: the new-customer row with its document; prepared once the table is known to exist.
    std::optional<db::Statement> kitCliente;
    db::Statement empresaDe; // central: the company a company person belongs to
    db::Inserter pessoa, contato, endereco, tarefa;

    // Unset until first asked, then holds whether CAD_CLIENTE_NOVO exists for the rest of this
    // object's life.
    std::optional<bool> temTabela;
    std::optional<std::set<std::int64_t>> comClienteNovo;
    // The kit's parameter row, the trip's region and seller and the new-customer price table, read once.
    bool lidos = false;
    db::Value usuarioKit, regiao, vendedor;
    // 0 when the central parameter is null. registra then writes a null price table.
    int tabelaPreco = 0;
    // The city of the customer registered last, cleared at the start of each
    // FcVerificaClienteNovo.
    db::Value cidade;

    explicit Impl(ImportLinks links)
        : l(links), tabela(l.transfer, " select * from rdb$relations a  where a.rdb$relation_name = :nome"),
          empresaDe(l.central, " select id_empresa from cad_pessoa where id_pessoa = :id"),
          pessoa(l.central, "CAD_PESSOA", pessoaColumns()),
          contato(l.central, "CAD_CONTATO_PESSOA",
                  {"ID_CONTATO_PESSOA", "ID_PESSOA", "NM_CONTATO", "SG_ORIGEM_CAD", "ST_FAX_PRINCIPAL",
                   "CT_CONTROLADOR", "CT_ADMINISTRADOR", "CT_PROCURADOR", "CT_CONTROLADORA", "CT_CONTROLADA",
                   "CT_COLIGADA", "NO_FONE", "ST_FONE_PRINCIPAL", "ST_CONTATO_COBRANCA",
                   "ST_CONTATO_COMERCIAL", "ST_EMAIL_PRINCIPAL", "ST_EMAIL_COMISSAO", "NM_E_MAIL",
                   "ST_EMAIL_NFE"}),
          endereco(l.central, "CAD_END_PESSOA",
                   {"ID_END_PESSOA", "ID_PESSOA", "ID_CIDADE", "NO_CEP", "NM_LOGRADOURO", "DS_NUMERO",
                    "DS_COMPLEMENTO", "NM_BAIRRO", "ST_FATURA", "ST_ENTREGA", "ST_COBRANCA", "ST_CORRESP",
                    "ST_COMERCIAL", "ST_RESIDENCIAL", "ST_CONJUGE", "SG_ORIGEM_CAD", "ID_LOG_INC",
                    "DH_LOG_INC"}),
          tarefa(l.central, "TAB_TAREFA",
                 {"ID_TAREFA", "ID_USUARIO_CRIACAO", "ID_PESSOA", "DS_TAREFA", "TX_DETALHE", "ST_COMERCIAL",
                  "ST_OPERACIONAL", "ST_ADMINISTRATIVO", "ST_FINANCEIRO", "ST_COMPRAS", "DH_CRIACAO",
                  "DT_AVISO", "ID_NF_COMERCIO"}) {}

    void leParametros() {
        if (lidos) return;
        // With an empty tab_parametro the user and trip stay null. The trip query then binds a
        // null id, and region and seller stay null unless it still finds a row.
        const std::vector<KitRow> kit = KitRow::all(l.transfer, "select * from tab_parametro");
        db::Value viagem;
        if (!kit.empty()) {
            usuarioKit = kit.front()["ID_USUARIO_WSSIM"];
            viagem = kit.front()["ID_ATUALIZA_KIT"];
        }
        db::Statement trip(
            l.central,
            "select id_regiao_venda, id_vendedor from mov_Atualiza_kit where id_atualiza_kit = :id");
        trip.set("id", viagem);
        trip.open();
        if (trip.fetch()) {
            regiao = trip.field("ID_REGIAO_VENDA");
            vendedor = trip.field("ID_VENDEDOR");
        }
        trip.close();
        // The price table for new customers, as the daily update loads it from the central parameters.
        const db::Value t = db::scalar(l.central, "select id_tabela_preco_cliente_novo from tab_parametro");
        tabelaPreco = t.isNull() ? 0 : static_cast<int>(t.asInt());
        lidos = true;
    }

    void registra(const KitRow& r) {
        ImportContext& ctx = l.ctx;
        leParametros();
        const db::Value emissao = r["DT_EMISSAO"];
        // The emission date at midnight, used as the inclusion timestamp of the person and the
        // address.
        const db::Value emissaoHora =
            emissao.isNull() ? db::Value() : db::Value(db::Timestamp{emissao.asDate(), {}});

        // Values wider than their central columns: the house number keeps its first characters, an
        // e-mail address is never cut (a cut address reaches somebody else) and stays out of the contact;
        // both are kept whole in the customer's note for the office that completes the record.
        std::string nota = r.asText("TX_OBS_NF");
        // Lines are joined with "\r", with no separator before the first one.
        const auto guarda = [&](const std::string& linha) { nota += (nota.empty() ? "" : "\r") + linha; };
        db::Value numero = r["DS_NUMERO"];
        // A 12-character number, for example, is kept whole in the note and cut to its first 10
        // characters for DS_NUMERO.
        if (!numero.isNull() && charCount(numero.asText()) > kNumero) {
            guarda("Número informado pelo vendedor: " + numero.asText());
            numero = kitprep::cutChars(numero, kNumero);
        }
        db::Value email = r["NM_E_MAIL"];
        if (!email.isNull() && charCount(email.asText()) > kEmail) {
            guarda("E-mail informado pelo vendedor: " + email.asText());
            // An address longer than 50 characters is dropped: the contact gets a null e-mail and
            // ST_EMAIL_NFE "N".
            email = db::Value();
        }
        // Null only when the kit had no note and nothing was added. Otherwise the merged note is
        // written, even when it is empty.
        const db::Value obs = r.isNull("TX_OBS_NF") && nota.empty() ? db::Value() : db::Value(nota);

        // The customer.
        ctx.idNovoCodigoCliente = data::Fc_ultimoCodigo(l.central, "CAD_PESSOA", "ID_PESSOA");
        const std::string cnpjCpf = r.asText("NO_CNPJ_CPF");
        // Drawn once, before any insert attempt, so every attempt writes the same code.
        const std::string codigo = novoCodigo();
        std::vector<std::pair<std::string, db::Value>> p{
            {"ID_PESSOA", ctx.idNovoCodigoCliente},
            {"NM_PESSOA", r["NM_PESSOA"]},
            {"NM_PESQUISA", kitprep::cutChars(r["NM_PESSOA"], kPesquisa)},
            {"DT_CADASTRO", emissao},
            {"NO_CNPJ_CPF", r["NO_CNPJ_CPF"]},
            {"TP_PESSOA", charCount(cnpjCpf) == 14 ? "J" : "F"},
            {"CT_CLIENTE", "S"},
            {"ST_ATIVO_INATIVO", "S"},
            {"CT_CATEGORIA", "C"},
            {"SG_ORIGEM_CAD", "V"},
            {"ID_REGIAO_VENDA", regiao},
            {"ID_VENDEDOR", vendedor},
            {"CD_PESSOA", codigo},
            {"ID_EMPRESA", ctx.idEmpresaPedido >= 1 ? db::Value(ctx.idEmpresaPedido) : db::Value()},
            {"ID_NAT_OPERACAO", r["ID_NAT_OPERACAO"]},
            {"ID_PLANO_PAGTO", r["ID_PLANO_PAGTO"]},
            {"ID_TP_COBRANCA", r["ID_TP_COBRANCA"]},
            {"ID_TP_PAGTO", -6},
            {"ID_TABELA_PRECO", tabelaPreco >= 1 ? db::Value(tabelaPreco) : db::Value()},
            {"TX_OBS_PESSOA", obs},
            {"ID_LOG_INC", usuarioKit},
            {"DH_LOG_INC", emissaoHora},
            {"ID_ATUALIZA_KIT", ctx.itIdAtualizaKit},
            {"DT_NASCIMENTO", r["DT_NASCIMENTO"]}};
        for (const char* flag : kFlagsN)
            p.emplace_back(flag, "N");
        // The lambda overwrites p.front(), which relies on ID_PESSOA being the first pair of p.
        ctx.idNovoCodigoCliente = data::insertWithNextKey(l.central, ctx.idNovoCodigoCliente, [&](int k) {
            p.front().second = k;
            pessoa.row(p);
        });

        // One contact, or two when there is a second phone; only the first carries the e-mail address
        // and the principal flags.
        const int contatos = empty(r["NO_FONE2"]) ? 1 : 2;
        // The first contact takes NO_FONE1, the e-mail and the "S" flags. The second takes
        // NO_FONE2 with "N" flags and no e-mail.
        for (int i = 1; i <= contatos; ++i) {
            const bool primeiro = i == 1;
            const char* flag = primeiro ? "S" : "N";
            data::insertWithNextKey(l.central, "cad_contato_pessoa", "ID_CONTATO_PESSOA", [&](int k) {
                contato.row({{"ID_CONTATO_PESSOA", k},
                             {"ID_PESSOA", ctx.idNovoCodigoCliente},
                             {"NM_CONTATO", r["NM_CONTATO"]},
                             {"SG_ORIGEM_CAD", "V"},
                             {"ST_FAX_PRINCIPAL", "N"},
                             {"CT_CONTROLADOR", "N"},
                             {"CT_ADMINISTRADOR", "N"},
                             {"CT_PROCURADOR", "N"},
                             {"CT_CONTROLADORA", "N"},
                             {"CT_CONTROLADA", "N"},
                             {"CT_COLIGADA", "N"},
                             {"NO_FONE", primeiro ? r["NO_FONE1"] : r["NO_FONE2"]},
                             {"ST_FONE_PRINCIPAL", flag},
                             {"ST_CONTATO_COBRANCA", flag},
                             {"ST_CONTATO_COMERCIAL", flag},
                             {"ST_EMAIL_PRINCIPAL", flag},
                             {"ST_EMAIL_COMISSAO", flag},
                             {"NM_E_MAIL", primeiro ? email : db::Value()},
                             {"ST_EMAIL_NFE", primeiro && !empty(email) ? "S" : "N"}});
            });
        }

        // Its one address: billing, delivery and collection.
        cidade = r["ID_CIDADE"];
        // The address key ends up in the context so that later steps can refer to the new
        // customer's address.
        ctx.idNovoCodigoEndereco =
            data::insertWithNextKey(l.central, "cad_end_pessoa", "ID_END_PESSOA", [&](int k) {
                endereco.row({{"ID_END_PESSOA", k},
                              {"ID_PESSOA", ctx.idNovoCodigoCliente},
                              {"ID_CIDADE", cidade},
                              {"NO_CEP", r["NO_CEP"]},
                              {"NM_LOGRADOURO", r["NM_LOGRADOURO"]},
                              {"DS_NUMERO", numero},
                              {"DS_COMPLEMENTO", r["DS_COMPLEMENTO"]},
                              {"NM_BAIRRO", r["NM_BAIRRO"]},
                              {"ST_FATURA", "S"},
                              {"ST_ENTREGA", "S"},
                              {"ST_COBRANCA", "S"},
                              {"ST_CORRESP", "S"},
                              {"ST_COMERCIAL", "S"},
                              {"ST_RESIDENCIAL", "N"},
                              {"ST_CONJUGE", "N"},
                              {"SG_ORIGEM_CAD", "V"},
                              {"ID_LOG_INC", usuarioKit},
                              {"DH_LOG_INC", emissaoHora}});
            });
    }

    std::string novoCodigo() {
        return std::to_string(data::FProcedureIDGEnerator(l.central, "SP_GEN_CAD_PESSOA_CD_PESSOA"));
    }
};

NewCustomers::NewCustomers(ImportLinks links) : impl_(std::make_unique<Impl>(links)) {}
NewCustomers::~NewCustomers() = default;

bool NewCustomers::FcvericaCamposCriados(const std::string& tabela) {
    Impl& d = *impl_;
    // Relation names are looked up upper-cased. The table exists when any row comes back.
    d.tabela.set("nome", upper(tabela));
    d.tabela.open();
    const bool existe = d.tabela.fetch();
    d.tabela.close();
    return existe;
}

int NewCustomers::FcIdEmpresaPedido(int idEmpresa) {
    Impl& d = *impl_;
    d.empresaDe.set("id", idEmpresa);
    d.empresaDe.open();
    const db::Value v = d.empresaDe.fetch() ? d.empresaDe.field("ID_EMPRESA") : db::Value();
    d.empresaDe.close();
    // 0 both when the person is not found and when its company is null.
    return v.isNull() ? 0 : static_cast<int>(v.asInt());
}

std::string NewCustomers::FcNovoCdPEssoa() {
    return impl_->novoCodigo();
}

bool NewCustomers::FcVerificaClienteNovo(int idKitDocumento, int idEmpresa) {
    Impl& d = *impl_;
    ImportContext& ctx = d.l.ctx;
    // Reset first, so a document with no new customer carries nothing of the previous one.
    ctx.FClienteNovo = false;
    ctx.idNovoCodigoCliente = ctx.idNovoCodigoEndereco = 0;
    d.cidade = db::Value();
    // The table is looked up once per file: a kit of an older version has none and no new customers.
    if (!d.temTabela) d.temTabela = FcvericaCamposCriados("CAD_CLIENTE_NOVO");
    // The join query is prepared only when the table exists, and only once.
    if (*d.temTabela && !d.kitCliente)
        d.kitCliente.emplace(d.l.transfer,
                                 "select * from cad_cliente_novo c\n"
                                 "inner join mov_nf_comercio m on m.id_nf_comercio = c.id_nf_comercio\n"
                                 "--inner join tab_cidade cid on cid.id_cidade = c.id_cidade\n"
                                 " where c.id_nf_comercio=:idNf");
    if (!*d.temTabela) return false;

    db::Statement& q = *d.kitCliente;
    q.set("idNf", idKitDocumento);
    q.open();
    const bool achou = q.fetch();
    // The row is copied out before close.
    const KitRow row = achou ? KitRow::of(q) : KitRow();
    q.close();
    if (!achou) return false;

    ctx.FClienteNovo = true;
    // The document, its movements and the customer go to the company the selling company belongs to.
    const int empresa = FcIdEmpresaPedido(idEmpresa);
    // When no parent company is found, idEmpresaPedido keeps the value it already had.
    if (empresa > 0) ctx.idEmpresaPedido = empresa;
    d.registra(row);
    return true;
}

const std::set<std::int64_t>& NewCustomers::documentosComClienteNovo() {
    Impl& d = *impl_;
    // Read once for this object. The join keeps only new-customer rows whose document is in the
    // file.
    if (!d.comClienteNovo) {
        if (!d.temTabela) d.temTabela = FcvericaCamposCriados("CAD_CLIENTE_NOVO");
        std::set<std::int64_t> docs;
        if (*d.temTabela) {
            db::Statement q(d.l.transfer, "select c.id_nf_comercio from cad_cliente_novo c"
                                          " inner join mov_nf_comercio m on m.id_nf_comercio = c.id_nf_comercio");
            q.open();
            while (q.fetch())
                docs.insert(q.field(0).asInt());
        }
        d.comClienteNovo = std::move(docs);
    }
    return *d.comClienteNovo;
}

db::Value NewCustomers::cidadeClienteNovo() const {
    // Null until a customer is registered, and again after the next FcVerificaClienteNovo starts.
    return impl_->cidade;
}

void NewCustomers::FcInsereTarefa(int idNfComercio, int idCliente) {
    Impl& d = *impl_;
    // The creating user comes from the kit parameters, so they are loaded here if registra has not
    // loaded them yet.
    d.leParametros();
    struct Tarefa {
        const char* titulo;
        const char* pedido;
        const char* comercial;
        const char* financeiro;
    };
    // The commercial request ends without a full stop, the financial one with it.
    static const Tarefa tarefas[] = {
        {"CLIENTE NOVO - Completar Cadastro Comercial",
         "Favor completar o cadastro do cliente com as informações necessárias para o depto comercial", "S",
         "N"},
        {"CLIENTE NOVO - Completar Cadastro Financeiro",
         "Favor completar o cadastro do cliente com as informações necessárias para o depto financeiro.", "N",
         "S"},
    };
    // One timestamp for both tasks: they share the creation time, and the reminder date is that
    // timestamp's date.
    const db::Timestamp agora = db::Timestamp::now();
    for (const Tarefa& t : tarefas)
        data::insertWithNextKey(d.l.central, "tab_tarefa", "ID_TAREFA", [&](int k) {
            // The detail is the fixed sentence and the task's request, joined by "\r".
            d.tarefa.row({{"ID_TAREFA", k},
                          {"ID_USUARIO_CRIACAO", d.usuarioKit},
                          {"ID_PESSOA", idCliente},
                          {"DS_TAREFA", t.titulo},
                          {"TX_DETALHE", std::string(kTarefaDetalhe) + "\r" + t.pedido},
                          {"ST_COMERCIAL", t.comercial},
                          {"ST_OPERACIONAL", "N"},
                          {"ST_ADMINISTRATIVO", "N"},
                          {"ST_FINANCEIRO", t.financeiro},
                          {"ST_COMPRAS", "N"},
                          {"DH_CRIACAO", agora},
                          {"DT_AVISO", agora.date},
                          {"ID_NF_COMERCIO", idNfComercio}});
        });
}

} // namespace intake
