#include "kitprep/person_copy.h"

#include "db/batch_writer.h"

#include "kitprep/value_forms.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kitprep {

namespace {

namespace layout = data::layout;

const layout::Tabela& pessoa() {
    return layout::tabela("CAD_PESSOA");
}
const layout::Tabela& contato() {
    return layout::tabela("CAD_CONTATO_PESSOA");
}
const layout::Tabela& endereco() {
    return layout::tabela("CAD_END_PESSOA");
}
const layout::Tabela& financeiro() {
    return layout::tabela("MOV_FINANCEIRO");
}

// Every column the copy reads from the central's row of the same table, each in its form; a long text
// from its inline column where the text fits one. The columns the copy works out itself it sets after.
void setAll(db::BatchWriter& target, const db::Statement& source, const layout::Tabela& t) {
    for (const layout::Coluna& c : t.colunas) {
        if (!(c.papel & layout::Ida) || c.forma == layout::Forma::Propria) continue;
        target.set(c.nome, c.forma == layout::Forma::TextoLongo
                               ? asText(db::inlinedText(source, c.nome, c.emLinha))
                               : inForm(c.forma, source.field(c.nome)));
    }
}

// The select-list items of a table's long texts in their inline copies (db::inlineText).
std::string textosEmLinha(const layout::Tabela& t, const std::string& alias) {
    std::string items;
    for (const layout::Coluna& c : t.colunas)
        if ((c.papel & layout::Ida) && c.forma == layout::Forma::TextoLongo)
            items += (items.empty() ? "" : ", ") + db::inlineText(alias + c.nome, c.emLinha);
    return items;
}

// The columns a copy reads of that table, for a select list ("alias.A,alias.B").
std::string lidas(const layout::Tabela& t, const std::string& alias) {
    std::string list;
    for (const std::string& c : t.nomes(layout::Ida))
        list += (list.empty() ? "" : ",") + alias + c;
    return list;
}

// The contact or address rows of many persons, read with one query joining them to their persons: each
// person's rows in their values for the insert (integer columns, then text columns). The join reaches
// each person's rows as the per-person query does, through the index on ID_PESSOA, so they come in the
// same order (the order of the records).
class RowsByPerson {
public:
    explicit RowsByPerson(const layout::Tabela& t) {
        for (const layout::Coluna& c : t.colunas)
            if (c.papel & layout::Ida) columns_.emplace_back(c.nome, c.forma);
    }

    void load(db::Statement& q) {
        q.open();
        while (q.fetch()) {
            std::vector<db::Value> row;
            row.reserve(columns_.size());
            for (const auto& [c, forma] : columns_)
                row.push_back(inForm(forma, q.field(c)));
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
            for (const auto& column : columns_)
                insert.set(column.first, row[i++]);
            insert.add();
        }
        rows_.erase(it);
    }

private:
    std::vector<std::pair<std::string, layout::Forma>> columns_; // the columns sent to the kit, in order
    std::unordered_map<int, std::vector<std::vector<db::Value>>> rows_;
};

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
        : central(c), transfer(t), par(p), prices(c, t),
          insertPessoa(t, "CAD_PESSOA", pessoa().nomes(layout::Ida)),
          contatos(c, " select " + lidas(contato(), "") + " from CAD_CONTATO_PESSOA where id_pessoa = :id"),
          insertContato(t, "CAD_CONTATO_PESSOA", contato().nomes(layout::Ida)),
          enderecos(c, " select " + lidas(endereco(), "") + " from CAD_END_PESSOA where id_pessoa = :id"),
          insertEndereco(t, "CAD_END_PESSOA", endereco().nomes(layout::Ida)) {}

    // Sends every queued row of the persons, their price tables, contacts and addresses.
    void flush() {
        insertPessoa.flush();
        prices.flush();
        insertContato.flush();
        insertEndereco.flush();
    }

    void insertPerson(const db::Statement& src, const SelecaoPessoas& sel, bool regras,
                      const std::string& ctCliente) {
        setAll(insertPessoa, src, pessoa());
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
                      "select cp.*, " + textosEmLinha(pessoa(), "cp.") +
                          " from CAD_PESSOA cp where cp.id_pessoa in (:vendedor, :empresa, :clienteNovo)"
                          " order by cp.id_pessoa");
            q->set("vendedor", sel.idVendedor)
                .set("empresa", sel.idEmpresa)
                .set("clienteNovo", sel.idEmpresaClienteNovo);
        } else if (sel.modo == kModoTitular) {
            q.emplace(central, "select cp.*, " + textosEmLinha(pessoa(), "cp.") +
                                   " from CAD_PESSOA cp  where id_pessoa = :id");
            q->set("id", sel.idPessoa);
        } else {
            // The CNPJ of each customer's company comes with the customer instead of one lookup each.
            q.emplace(central, " select cp.*, emp.NO_CNPJ_CPF as CNPJ_EMPRESA_CLIENTE, " +
                                   textosEmLinha(pessoa(), "cp.") +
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
        db::Statement c(central, " select " + lidas(contato(), "ct.") +
                                     " from CAD_PESSOA cp"
                                     " inner join CAD_CONTATO_PESSOA ct on ct.id_pessoa = cp.id_pessoa"
                                     " where" +
                                     kClientesDaRegiao);
        c.set("id_regiao_venda", idRegiao);
        contatosLidos.emplace(contato());
        contatosLidos->load(c);
        db::Statement e(central, " select " + lidas(endereco(), "en.") +
                                     " from CAD_PESSOA cp"
                                     " inner join CAD_END_PESSOA en on en.id_pessoa = cp.id_pessoa"
                                     " where" +
                                     kClientesDaRegiao);
        e.set("id_regiao_venda", idRegiao);
        enderecosLidos.emplace(endereco());
        enderecosLidos->load(e);
    }

    // Queue a person's contacts or addresses.
    void copyContacts(int idPessoa) {
        if (contatosLidos) return contatosLidos->insert(idPessoa, insertContato);
        contatos.set("id", idPessoa);
        contatos.open();
        while (contatos.fetch()) {
            setAll(insertContato, contatos, contato());
            insertContato.add();
        }
        contatos.close();
    }

    void copyAddresses(int idPessoa) {
        if (enderecosLidos) return enderecosLidos->insert(idPessoa, insertEndereco);
        enderecos.set("id", idPessoa);
        enderecos.open();
        while (enderecos.fetch()) {
            setAll(insertEndereco, enderecos, endereco());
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

int PcCopiaFinanceiroPendente(db::Transaction& central, int idRegiao, db::Transaction& transfer) {
    db::Statement q(
        central, " select f.*, " + textosEmLinha(financeiro(), "f.") +
                     " from mov_financeiro f"
                     " inner join cad_pessoa c on c.id_pessoa = f.id_pessoa"
                     " where f.dt_baixa is null"
                     " and f.dt_vencto < (current_date + (select coalesce(p.qt_dias_atraso_bloq_cred,0) from "
                     "tab_parametro p))"
                     " and f.id_tp_mov_financ in (2,4,6)"
                     " and c.id_st_credito = 3"
                     " and ((c.id_regiao_venda = :idRegiao) or (c.id_regiao_venda2=:idRegiao))");
    q.set("idRegiao", idRegiao);
    db::BatchWriter ins(transfer, "MOV_FINANCEIRO", financeiro().nomes(layout::Ida));
    int rows = 0;
    q.open();
    while (q.fetch()) {
        setAll(ins, q, financeiro());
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
                            int idUsuarioVendedor, std::optional<int> idEmpresaClienteNovo) {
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
        if (idEmpresaClienteNovo) u.set("id_empresa_cliente_novo", *idEmpresaClienteNovo);
        u.execute();
    }
    transfer.commitRetaining();
}

} // namespace kitprep
