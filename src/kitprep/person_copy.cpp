#include "kitprep/person_copy.h"

#include "db/batch_writer.h"

#include "kitprep/value_forms.h"

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace kitprep {

namespace {

const char* const kPessoaInteger[] = {
    "ID_PESSOA",        "ID_TP_FRETE",       "ID_VENDEDOR",     "ID_PLANO_PAGTO",   "ID_TP_COBRANCA",
    "ID_MOTIVO_FINANC", "ID_TRANSPORTADORA", "ID_ST_CREDITO",   "ID_CONTA",         "ID_TP_PAGTO",
    "ID_NAT_OPERACAO",  "ID_EMPRESA",        "ID_REGIAO_VENDA", "ID_REGIAO_VENDA2", "ID_TABELA_PRECO"};
const char* const kPessoaText[] = {
    "NM_PESSOA",           "NM_PESQUISA",        "NO_CNPJ_CPF",  "NO_IE_RG",
    "CT_TRIBUTACAO_IPI",   "CT_TRIBUTACAO_ICMS", "CT_CATEGORIA", "CD_PESSOA",
    "TP_PESSOA",           "NO_INSC_MUNICIPAL",  "CD_PRODUTOR",  "DS_INSCRICAO_MUNICIPAL",
    "DS_PLACA_VEICULO",    "DS_UF_PLACA",        "NM_WEB_SITE",  "CD_OP_PRECO_PRODUTO",
    "CT_CONTRIBUINTE_ICMS"};
// The text blobs, read from their inline columns (db::inlineText) where the text fits one.
const char* const kPessoaTextBlob[][2] = {{"TX_RESTRICAO", "TX_RESTRICAO_TEXTO"},
                                          {"TX_OBS_PESSOA", "TX_OBS_PESSOA_TEXTO"}};
const char* const kPessoaNumber[] = {"PO_ALIQUOTA_IR", "PO_ALIQUOTA_CSLL", "PO_ALIQUOTA_SIMPLES"};

// The columns the kit's person rows are written with.
const std::vector<std::string> kPessoaColumns{"ID_PESSOA",
                                              "NM_PESSOA",
                                              "NM_PESQUISA",
                                              "NO_CNPJ_CPF",
                                              "NO_IE_RG",
                                              "CT_CLIENTE",
                                              "NM_WEB_SITE",
                                              "CT_TRIBUTACAO_IPI",
                                              "CT_TRIBUTACAO_ICMS",
                                              "CT_CATEGORIA",
                                              "ID_REGIAO_VENDA",
                                              "CD_PESSOA",
                                              "DS_PLACA_VEICULO",
                                              "DS_UF_PLACA",
                                              "ID_NAT_OPERACAO",
                                              "ID_TRANSPORTADORA",
                                              "ID_TP_FRETE",
                                              "ID_VENDEDOR",
                                              "ID_PLANO_PAGTO",
                                              "ID_TP_COBRANCA",
                                              "ID_MOTIVO_FINANC",
                                              "TP_PESSOA",
                                              "TX_OBS_PESSOA",
                                              "TX_RESTRICAO",
                                              "ID_ST_CREDITO",
                                              "PO_ALIQUOTA_IR",
                                              "PO_ALIQUOTA_CSLL",
                                              "ID_TABELA_PRECO",
                                              "ID_TP_PAGTO",
                                              "ID_CONTA",
                                              "NO_INSC_MUNICIPAL",
                                              "CD_PRODUTOR",
                                              "CT_CONTRIBUINTE_ICMS",
                                              "DS_INSCRICAO_MUNICIPAL",
                                              "PO_ALIQUOTA_SIMPLES",
                                              "ID_REGIAO_VENDA2",
                                              "ID_EMPRESA",
                                              "CD_OP_PRECO_PRODUTO"};

const char* const kContatoInteger[] = {"ID_CONTATO_PESSOA", "ID_PESSOA"};
const char* const kContatoText[] = {
    "NO_FONE",          "NM_CONTATO", "ST_FONE_PRINCIPAL", "ST_CONTATO_COBRANCA", "ST_CONTATO_COMERCIAL",
    "ST_FAX_PRINCIPAL", "NM_E_MAIL"};
const char* const kEnderecoInteger[] = {"ID_END_PESSOA", "ID_PESSOA", "ID_CIDADE"};
const char* const kEnderecoText[] = {"NO_CEP",    "NM_LOGRADOURO", "DS_NUMERO",  "DS_COMPLEMENTO",
                                     "NM_BAIRRO", "ST_FATURA",     "ST_ENTREGA", "ST_COBRANCA"};

template <std::size_t N>
void setAll(db::BatchWriter& target, const db::Statement& source, const char* const (&columns)[N],
            db::Value (*form)(const db::Value&)) {
    for (const char* c : columns)
        target.set(c, form(source.field(c)));
}

// The contact or address rows of many persons, read with one query joining them to their persons: each
// person's rows in their values for the insert (integer columns, then text columns). The join reaches
// each person's rows as the per-person query does, through the index on ID_PESSOA, so they come in the
// same order (the order of the records).
class RowsByPerson {
public:
    RowsByPerson(std::span<const char* const> integers, std::span<const char* const> texts)
        : integers_(integers), texts_(texts) {}

    void load(db::Statement& q) {
        q.open();
        while (q.fetch()) {
            std::vector<db::Value> row;
            row.reserve(integers_.size() + texts_.size());
            for (const char* c : integers_)
                row.push_back(asInteger(q.field(c)));
            for (const char* c : texts_)
                row.push_back(asText(q.field(c)));
            rows_[static_cast<int>(q.asInt("ID_PESSOA"))].push_back(std::move(row));
        }
        q.close();
    }

    // Queues the person's rows on the writer and forgets them.
    void insert(int idPessoa, db::BatchWriter& insert) {
        const auto it = rows_.find(idPessoa);
        if (it == rows_.end()) return;
        for (const auto& row : it->second) {
            std::size_t i = 0;
            for (const char* c : integers_)
                insert.set(c, row[i++]);
            for (const char* c : texts_)
                insert.set(c, row[i++]);
            insert.add();
        }
        rows_.erase(it);
    }

private:
    std::span<const char*const> integers_, texts_;
    std::unordered_map<int, std::vector<std::vector<db::Value>>> rows_;
};

std::string textosEmLinha() {
    std::string items;
    for (const auto& [blob, inline_] : kPessoaTextBlob)
        items += (items.empty() ? "" : ", ") + db::inlineText(std::string("cp.") + blob, inline_);
    return items;
}

// The region's active customers, the persons of mode "S".
constexpr const char* kClientesDaRegiao =
    " cp.ct_cliente = 'S' and cp.st_ativo_inativo = 'S'"
    " and ((cp.id_regiao_venda = :id_regiao_venda) or (cp.id_regiao_venda2 = :id_regiao_venda))";

} // namespace

struct PersonCopier::Impl {
    db::Transaction& central;
    db::Transaction& transfer;
    Parametros par;
    PriceTableCopier prices;
    // The rows are queued and sent many at a time; `flush` sends them before each public call returns.
    db::BatchWriter insertPessoa;
    db::Statement contatos;
    db::BatchWriter insertContato;
    db::Statement enderecos;
    db::BatchWriter insertEndereco;
    std::optional<db::Statement> pessoaNoTransfer; // prepared on first use
    // While mode "S" runs: the contacts and addresses of all its persons, read beforehand with one
    // query each instead of two queries per person, which through a server cost round trips each.
    std::optional<RowsByPerson> contatosLidos;
    std::optional<RowsByPerson> enderecosLidos;

    Impl(db::Transaction& c, db::Transaction& t, const Parametros& p)
        : central(c), transfer(t), par(p), prices(c, t), insertPessoa(t, "CAD_PESSOA", kPessoaColumns),
          contatos(c, " select ID_CONTATO_PESSOA,ID_PESSOA,NO_FONE,NM_CONTATO,ST_FONE_PRINCIPAL"
                      "   ,ST_CONTATO_COBRANCA,ST_CONTATO_COMERCIAL,ST_FAX_PRINCIPAL,NM_E_MAIL"
                      "       from CAD_CONTATO_PESSOA where id_pessoa = :id"),
          insertContato(t, "CAD_CONTATO_PESSOA",
                        {"ID_CONTATO_PESSOA", "ID_PESSOA", "NO_FONE", "NM_CONTATO", "ST_FONE_PRINCIPAL",
                         "ST_CONTATO_COBRANCA", "ST_CONTATO_COMERCIAL", "ST_FAX_PRINCIPAL", "NM_E_MAIL"}),
          enderecos(c, " select ID_END_PESSOA,ID_PESSOA,ID_CIDADE,NO_CEP,NM_LOGRADOURO,DS_NUMERO"
                       "   ,DS_COMPLEMENTO,NM_BAIRRO,ST_FATURA,ST_ENTREGA,ST_COBRANCA"
                       "       from CAD_END_PESSOA where id_pessoa = :id"),
          insertEndereco(t, "CAD_END_PESSOA",
                         {"ID_END_PESSOA", "ID_PESSOA", "ID_CIDADE", "NO_CEP", "NM_LOGRADOURO", "DS_NUMERO",
                          "DS_COMPLEMENTO", "NM_BAIRRO", "ST_FATURA", "ST_ENTREGA", "ST_COBRANCA"}) {}

    // Sends every queued row of the persons, their price tables, contacts and addresses.
    void flush() {
        insertPessoa.flush();
        prices.flush();
        insertContato.flush();
        insertEndereco.flush();
    }

    void insertPerson(const db::Statement& src, const SelecaoPessoas& sel, bool regras,
                      const std::string& ctCliente) {
        setAll(insertPessoa, src, kPessoaInteger, asInteger);
        setAll(insertPessoa, src, kPessoaText, asText);
        for (const auto& [blob, inline_] : kPessoaTextBlob)
            insertPessoa.set(blob, asText(db::inlinedText(src, blob, inline_)));
        setAll(insertPessoa, src, kPessoaNumber, asNumber);
        if (regras) {
            // A customer registered under another company (C differs from A) that buys on invoice
            // becomes an order-for-NF-e customer of the trip's company; a bonus customer of the trip's
            // company likewise.
            const std::string c = src.asText("CNPJ_EMPRESA_CLIENTE");
            const std::int64_t n = src.asInt("ID_NAT_OPERACAO");
            if (c != sel.cnpjEmpresa) {
                if (n == par.natNfVendedor || n == par.natFora) {
                    insertPessoa.set("ID_NAT_OPERACAO", par.natPedidoNfe);
                    insertPessoa.set("ID_EMPRESA", sel.idEmpresa);
                } else if (n == par.natPedidoNfe) {
                    insertPessoa.set("ID_EMPRESA", sel.idEmpresa);
                }
            } else if (n == par.natBonificacao) {
                insertPessoa.set("ID_NAT_OPERACAO", par.natPedidoNfe);
                insertPessoa.set("ID_EMPRESA", sel.idEmpresa);
            }
        }
        insertPessoa.set("CT_CLIENTE", ctCliente);
        insertPessoa.add();

        const db::Value tabela = src.field("ID_TABELA_PRECO");
        prices.copy(tabela.isNull() ? std::nullopt : std::optional<int>(static_cast<int>(tabela.asInt())));
        const int id = static_cast<int>(src.asInt("ID_PESSOA"));
        copyContacts(id);
        copyAddresses(id);
    }

    void copy(const SelecaoPessoas& sel) {
        std::optional<db::Statement> q;
        // The contacts and addresses read beforehand serve this copy only.
        struct Forget {
            Impl& i;
            ~Forget() {
                i.contatosLidos.reset();
                i.enderecosLidos.reset();
            }
        } forget{*this};
        if (sel.modo == kModoVendedor) {
            // The three persons in key order, each once.
            q.emplace(central,
                      "select cp.*, " + textosEmLinha() +
                          " from CAD_PESSOA cp where cp.id_pessoa in (:vendedor, :empresa, :clienteNovo)"
                          " order by cp.id_pessoa");
            q->set("vendedor", sel.idVendedor)
                .set("empresa", sel.idEmpresa)
                .set("clienteNovo", sel.idEmpresaClienteNovo);
        } else if (sel.modo == kModoTitular) {
            q.emplace(central,
                      "select cp.*, " + textosEmLinha() + " from CAD_PESSOA cp  where id_pessoa = :id");
            q->set("id", sel.idPessoa);
        } else {
            // The CNPJ of each customer's company comes with the customer instead of one lookup each.
            q.emplace(central, " select cp.*, emp.NO_CNPJ_CPF as CNPJ_EMPRESA_CLIENTE, " + textosEmLinha() +
                                   " from CAD_PESSOA cp"
                                   " left join CAD_PESSOA emp on emp.id_pessoa = coalesce(cp.id_empresa, 0)"
                                   " where" +
                                   kClientesDaRegiao);
            q->set("id_regiao_venda", sel.idRegiao);
            readContactsAndAddresses(sel.idRegiao);
        }
        const bool clientes = sel.modo == kModoClientes;
        q->open();
        while (q->fetch())
            insertPerson(*q, sel, clientes, clientes ? "S" : "N");
        flush();
    }

    void readContactsAndAddresses(int idRegiao) {
        db::Statement c(central,
                        std::string(" select ct.ID_CONTATO_PESSOA,ct.ID_PESSOA,ct.NO_FONE,ct.NM_CONTATO,"
                                    "ct.ST_FONE_PRINCIPAL,ct.ST_CONTATO_COBRANCA,ct.ST_CONTATO_COMERCIAL,"
                                    "ct.ST_FAX_PRINCIPAL,ct.NM_E_MAIL"
                                    " from CAD_PESSOA cp"
                                    " inner join CAD_CONTATO_PESSOA ct on ct.id_pessoa = cp.id_pessoa"
                                    " where") +
                            kClientesDaRegiao);
        c.set("id_regiao_venda", idRegiao);
        contatosLidos.emplace(kContatoInteger, kContatoText);
        contatosLidos->load(c);
        db::Statement e(central, std::string(" select en.ID_END_PESSOA,en.ID_PESSOA,en.ID_CIDADE,en.NO_CEP,"
                                             "en.NM_LOGRADOURO,en.DS_NUMERO,en.DS_COMPLEMENTO,en.NM_BAIRRO,"
                                             "en.ST_FATURA,en.ST_ENTREGA,en.ST_COBRANCA"
                                             " from CAD_PESSOA cp"
                                             " inner join CAD_END_PESSOA en on en.id_pessoa = cp.id_pessoa"
                                             " where") +
                                     kClientesDaRegiao);
        e.set("id_regiao_venda", idRegiao);
        enderecosLidos.emplace(kEnderecoInteger, kEnderecoText);
        enderecosLidos->load(e);
    }

    // Queue a person's contacts or addresses.
    void copyContacts(int idPessoa) {
        if (contatosLidos) return contatosLidos->insert(idPessoa, insertContato);
        contatos.set("id", idPessoa);
        contatos.open();
        while (contatos.fetch()) {
            setAll(insertContato, contatos, kContatoInteger, asInteger);
            setAll(insertContato, contatos, kContatoText, asText);
            insertContato.add();
        }
        contatos.close();
    }

    void copyAddresses(int idPessoa) {
        if (enderecosLidos) return enderecosLidos->insert(idPessoa, insertEndereco);
        enderecos.set("id", idPessoa);
        enderecos.open();
        while (enderecos.fetch()) {
            setAll(insertEndereco, enderecos, kEnderecoInteger, asInteger);
            setAll(insertEndereco, enderecos, kEnderecoText, asText);
            insertEndereco.add();
        }
        enderecos.close();
    }

    bool copyHolder(int idPessoa) {
        // The question goes to the transfer database: what is queued must be there first.
        flush();
        if (!pessoaNoTransfer)
            pessoaNoTransfer.emplace(transfer,
                                     "select cp.id_pessoa from CAD_PESSOA cp where id_pessoa = :id");
        pessoaNoTransfer->set("id", idPessoa);
        pessoaNoTransfer->open();
        const bool there = pessoaNoTransfer->fetch();
        pessoaNoTransfer->close();
        if (there) return false;
        SelecaoPessoas sel;
        sel.modo = kModoTitular;
        sel.idPessoa = idPessoa;
        copy(sel);
        return true;
    }
};

PersonCopier::PersonCopier(db::Transaction& central, db::Transaction& transfer, const Parametros& par)
    : impl_(std::make_unique<Impl>(central, transfer, par)) {}
PersonCopier::~PersonCopier() = default;
void PersonCopier::copy(const SelecaoPessoas& sel) {
    impl_->copy(sel);
}
bool PersonCopier::copyHolder(int idPessoa) {
    return impl_->copyHolder(idPessoa);
}
void PersonCopier::copyContacts(int idPessoa) {
    impl_->copyContacts(idPessoa);
    impl_->flush();
}
void PersonCopier::copyAddresses(int idPessoa) {
    impl_->copyAddresses(idPessoa);
    impl_->flush();
}

void PcCopiaPessoas(db::Transaction& central, db::Transaction& transfer, const Parametros& par,
                    const SelecaoPessoas& sel) {
    PersonCopier copier(central, transfer, par);
    copier.copy(sel);
    transfer.commitRetaining();
}

void PcCopiaTitularConta(db::Transaction& central, int idPessoa, db::Transaction& transfer) {
    PersonCopier copier(central, transfer, Parametros{});
    if (copier.copyHolder(idPessoa)) transfer.commitRetaining();
}

void PcCopiaContatos(db::Transaction& central, int idPessoa, db::Transaction& transfer) {
    PersonCopier(central, transfer, Parametros{}).copyContacts(idPessoa);
    transfer.commitRetaining();
}

void PcCopiaEnderecos(db::Transaction& central, int idPessoa, db::Transaction& transfer) {
    PersonCopier(central, transfer, Parametros{}).copyAddresses(idPessoa);
    transfer.commitRetaining();
}

namespace {

const char* const kFinanceiroKey[] = {"ID_FINANCEIRO",
                                      "ID_PESSOA",
                                      "ID_TP_MOV_FINANC",
                                      "ID_MOTIVO_FINANC",
                                      "ID_TP_COBRANCA",
                                      "ID_EMPRESA",
                                      "ID_TP_PAGTO",
                                      "ID_NF_COMERCIO",
                                      "ID_CONTA",
                                      "ID_EDI_INSTRUCOES_COBRANCA_1",
                                      "ID_EDI_INSTRUCOES_COBRANCA_2",
                                      "NO_EDI_DIAS_INSTRUCAO_1",
                                      "NO_EDI_DIAS_INSTRUCAO_2",
                                      "ID_SITUACAO_COBRANCA",
                                      "ID_ATUALIZA_KIT"};
const char* const kFinanceiroText[] = {"NO_DOCUMENTO",          "DS_HISTORICO",        "NO_DOC_COBRANCA",
                                       "CD_AGENCIA_CEDENTE",    "CD_BARRAS",           "DS_LINHA_DIGITAVEL",
                                       "CD_EDI_ESPECIE_TITULO", "CD_EDI_IDENTIFICACAO"};
// A text blob, read from its inline column where the text fits one.
constexpr const char* kFinanceiroTextBlob = "DS_EDI_INSTRUCOES_COBRANCA";
constexpr const char* kFinanceiroTextBlobInline = "DS_EDI_INSTRUCOES_COB_TEXTO";
const char* const kFinanceiroDate[] = {"DT_EMISSAO", "DT_VENCTO", "DT_BAIXA"};
const char* const kFinanceiroAmount[] = {"VL_DOCUMENTO",
                                         "VL_BAIXA",
                                         "VL_IRRF",
                                         "VL_DESCONTO",
                                         "VL_MULTA",
                                         "VL_JUROS",
                                         "VL_OUTROS",
                                         "VL_ABATIMENTO",
                                         "VL_OUTRAS_REDUCOES",
                                         "VL_MONETARIA",
                                         "VL_OUTROS_ACRESCIMOS",
                                         "VL_PIS_RETIDO",
                                         "VL_COFINS_RETIDO",
                                         "VL_CS_RETIDO",
                                         "VL_VARIACAO_CAMBIAL",
                                         "VL_ISS_RETIDO"};

// The columns of the kit's financial rows.
const std::vector<std::string> kFinanceiroColumns{"ID_FINANCEIRO",
                                                  "DT_EMISSAO",
                                                  "NO_DOCUMENTO",
                                                  "ID_PESSOA",
                                                  "ID_TP_MOV_FINANC",
                                                  "DT_VENCTO",
                                                  "VL_DOCUMENTO",
                                                  "ID_MOTIVO_FINANC",
                                                  "DS_HISTORICO",
                                                  "DT_BAIXA",
                                                  "VL_BAIXA",
                                                  "ID_TP_COBRANCA",
                                                  "NO_DOC_COBRANCA",
                                                  "ID_EMPRESA",
                                                  "ID_TP_PAGTO",
                                                  "ID_NF_COMERCIO",
                                                  "VL_IRRF",
                                                  "VL_DESCONTO",
                                                  "VL_MULTA",
                                                  "VL_JUROS",
                                                  "ID_CONTA",
                                                  "VL_OUTROS",
                                                  "VL_ABATIMENTO",
                                                  "VL_OUTRAS_REDUCOES",
                                                  "VL_MONETARIA",
                                                  "VL_OUTROS_ACRESCIMOS",
                                                  "ID_EDI_INSTRUCOES_COBRANCA_1",
                                                  "ID_EDI_INSTRUCOES_COBRANCA_2",
                                                  "NO_EDI_DIAS_INSTRUCAO_1",
                                                  "NO_EDI_DIAS_INSTRUCAO_2",
                                                  "DS_EDI_INSTRUCOES_COBRANCA",
                                                  "CD_AGENCIA_CEDENTE",
                                                  "CD_BARRAS",
                                                  "DS_LINHA_DIGITAVEL",
                                                  "CD_EDI_ESPECIE_TITULO",
                                                  "CD_EDI_IDENTIFICACAO",
                                                  "ID_SITUACAO_COBRANCA",
                                                  "VL_PIS_RETIDO",
                                                  "VL_COFINS_RETIDO",
                                                  "VL_CS_RETIDO",
                                                  "ID_ATUALIZA_KIT",
                                                  "ID_FINANCEIRO_CENTRAL",
                                                  "VL_VARIACAO_CAMBIAL",
                                                  "VL_ISS_RETIDO"};

// The forms of the literal insert the kits have always received: keys and dates as they are (empty
// ones null), texts with empty as '', amounts with two decimals and empty as 0.00.
db::Value asIs(const db::Value& v) {
    return v;
}
db::Value asAmount(const db::Value& v) {
    return db::Value(v.asDecimal(2));
}

} // namespace

int PcCopiaFinanceiroPendente(db::Transaction& central, int idRegiao, db::Transaction& transfer) {
    db::Statement q(
        central, " select f.*, " +
                     db::inlineText(std::string("f.") + kFinanceiroTextBlob, kFinanceiroTextBlobInline) +
                     " from mov_financeiro f"
                     " inner join cad_pessoa c on c.id_pessoa = f.id_pessoa"
                     " where f.dt_baixa is null"
                     " and f.dt_vencto < (current_date + (select coalesce(p.qt_dias_atraso_bloq_cred,0) from "
                     "tab_parametro p))"
                     " and f.id_tp_mov_financ in (2,4,6)"
                     " and c.id_st_credito = 3"
                     " and ((c.id_regiao_venda = :idRegiao) or (c.id_regiao_venda2=:idRegiao))");
    q.set("idRegiao", idRegiao);
    db::BatchWriter ins(transfer, "MOV_FINANCEIRO", kFinanceiroColumns);
    int rows = 0;
    q.open();
    while (q.fetch()) {
        setAll(ins, q, kFinanceiroKey, asIs);
        setAll(ins, q, kFinanceiroText, asText);
        ins.set(kFinanceiroTextBlob,
                asText(db::inlinedText(q, kFinanceiroTextBlob, kFinanceiroTextBlobInline)));
        setAll(ins, q, kFinanceiroDate, asIs);
        setAll(ins, q, kFinanceiroAmount, asAmount);
        ins.set("ID_FINANCEIRO_CENTRAL", q.field("ID_FINANCEIRO"));
        ins.add();
        ++rows;
    }
    ins.flush();
    if (rows > 0) transfer.commitRetaining();
    return rows;
}

void PcAtualizaParametroKit(db::Transaction& central, db::Transaction& transfer, int idEmpresa,
                            const db::Date& dtVenctoBoleto, int idAtualizaKit, int idVendedor,
                            int idUsuarioVendedor) {
    db::Statement u(
        transfer,
        " update tab_parametro set"
        " ID_PARAMETRO=:ID_PARAMETRO,FM_MASCARA_QUANTIDADE=:FM_MASCARA_QUANTIDADE,"
        " FM_MASCARA_VALOR=:FM_MASCARA_VALOR,ID_EMPRESA=:ID_EMPRESA,"
        " NM_ESPECIFICACAO_TECNICA=:NM_ESPECIFICACAO_TECNICA,ID_USUARIO_CENTRAL=:ID_USUARIO_CENTRAL,"
        " NM_PASTA_FTP_VENDEDOR=:NM_PASTA_FTP_VENDEDOR,ID_VENDEDOR_LOJA=:ID_VENDEDOR_LOJA,"
        " ID_USUARIO_WSSIM=:ID_USUARIO_WSSIM,ID_NAT_OPERACAO_NF_VENDEDOR=:ID_NAT_OPERACAO_NF_VENDEDOR,"
        " ID_NAT_OPERACAO_PEDIDO_VENDEDOR=:ID_NAT_OPERACAO_PEDIDO_VENDEDOR,ID_TABELA_PRECO=:ID_TABELA_PRECO,"
        " ID_NAT_OPERACAO_FORA=:ID_NAT_OPERACAO_FORA,ID_NAT_OPERACAO_PEDIDO_NFE=:ID_NAT_OPERACAO_PEDIDO_NFE,"
        " ID_NAT_OPERACAO_BONIFICACAO=:ID_NAT_OPERACAO_BONIFICACAO,ID_ATUALIZA_KIT=:ID_ATUALIZA_KIT,"
        " id_empresa_cliente_novo "
        "=:id_empresa_cliente_novo,id_tabela_preco_cliente_novo=:id_tabela_preco_cliente_novo,"
        " dt_vencto_boleto =:dt_vencto_boleto,hr_inicial_trabalho =:hr_inicial_trabalho,hr_final_trabalho "
        "=:hr_final_trabalho,"
        " PO_MULTA = :PO_MULTA, PO_JUROS=:PO_JUROS,qt_dias_atraso_bloq_cred =:qt_dias_atraso_bloq_cred,"
        " id_produto_principal = :id_produto_principal, vl_produto_promo1=:vl_produto_promo1, "
        "vl_produto_promo2 "
        "=:vl_produto_promo2"
        "  where"
        " ID_PARAMETRO = 1");
    db::Statement q(central, "select * from tab_parametro");
    q.open();
    while (q.fetch()) {
        for (const std::string& name : u.paramNames())
            u.set(name, q.field(name));
        // The kit's row is row 1 whatever the key of the central row it is written from.
        u.set("ID_PARAMETRO", 1);
        u.set("ID_EMPRESA", idEmpresa);
        u.set("ID_VENDEDOR_LOJA", idVendedor);
        u.set("ID_ATUALIZA_KIT", idAtualizaKit);
        u.set("ID_USUARIO_WSSIM", idUsuarioVendedor);
        u.set("dt_vencto_boleto", dtVenctoBoleto);
        u.execute();
    }
    transfer.commitRetaining();
}

} // namespace kitprep
