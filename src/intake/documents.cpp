// Sales documents of a received file: which ones to take, the duplicate check, the company's card
// settings, the price option copy, the items and the customer note merge. The header is in
// document_header.cpp.
#include "intake/documents.h"

#include "intake/documents_impl.h"
#include "intake/record_checks.h"

#include "db/inserter.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace intake {

namespace {

// Columns of an item copied unchanged from the kit.
const std::vector<std::string> kItemCopiado = {"ID_PRODUTO",
                                               "QT_PRODUTO",
                                               "VL_UNITARIO",
                                               "ID_ORIGEM_MERC",
                                               "ID_TRIBUT_ICMS",
                                               "PO_ALIQ_ICMS",
                                               "PO_REDUCAO_ICMS",
                                               "PO_ALIQ_IPI",
                                               "VL_IPI",
                                               "VL_ICMS",
                                               "VL_CUSTO_REAL",
                                               "CD_IPI",
                                               "CD_REGRA",
                                               "CD_SITUACAO_TRIBUTARIA",
                                               "NM_PRODUTO",
                                               "TX_ESPECIFICACOES",
                                               "NO_ITEM",
                                               "CT_REVENDEDOR",
                                               "VL_BASE_TOTAL_ICMS",
                                               "VL_DESCONTO",
                                               "VL_BASE_ICMS_SUBST",
                                               "VL_ICMS_SUBST",
                                               "VL_ICMS_SINTEGRA",
                                               "VL_BASE_IPI",
                                               "VL_BASE_PRODUTO",
                                               "VL_BASE_DESPESAS",
                                               "ST_FRETE_INCLUSO",
                                               "VL_TOTAL_AJUSTADO",
                                               "VL_TOTAL",
                                               "NO_CFOP",
                                               "VL_BASE_ISENTO_ICMS",
                                               "VL_BASE_OUTRAS_ICMS",
                                               "VL_BASE_ISENTO_IPI",
                                               "VL_BASE_OUTRAS_IPI",
                                               "PO_VAL_AGREGADO",
                                               "PO_ICMS_SUBST",
                                               "CD_CFOP",
                                               "VL_FRETE_AJUSTADO",
                                               "VL_SEGURO_AJUSTADO",
                                               "VL_OUTRAS_AJUSTADO",
                                               "VL_DESCONTO_AJUSTADO",
                                               "DS_OBSERVACOES",
                                               "QT_KIT",
                                               "ST_GERAR_SINTEGRA",
                                               "DT_SINTEGRA",
                                               "ID_REGRA_ICMS",
                                               "CD_CSOSN",
                                               "CD_CST_IPI",
                                               "CD_CST_PIS",
                                               "VL_BC_PIS",
                                               "PO_PIS",
                                               "VL_PIS",
                                               "CD_CST_COFINS",
                                               "VL_BC_COFINS",
                                               "PO_COFINS",
                                               "VL_COFINS",
                                               "NO_ITEM_PEDIDO_CLIENTE",
                                               "VL_UNIT_TABELA",
                                               "NO_LOTE_VENDA",
                                               "DT_CRIACAO_LOTE_VENDA",
                                               "DT_VALIDADE_VENDA"};

// The central item insert's column list: the seven columns the central fills itself, then the
// columns copied from the kit. The same list builds both the insert statement and the ColumnSet of
// `valoresItem`, so the two always agree on the columns and their order.
std::vector<std::string> colunasItem() {
    std::vector<std::string> c = {"ID_NF_COMERCIO_ITEM", "ID_NF_COMERCIO", "PO_COMISSAO",   "ST_MANTER_PRECO",
                                  "ST_MANTER_COMISSAO",  "NO_KIT",         "QT_PRODUTO_KIT"};
    c.insert(c.end(), kItemCopiado.begin(), kItemCopiado.end());
    return c;
}

// Leading and trailing blanks and control characters removed.
std::string apara(const std::string& s) {
    // Both ends close in while the byte is at or below a space, so tabs, CR and LF go as well. The
    // cast keeps bytes above 127 from reading as negative and being cut. Example: "\r\n ab \t"
    // gives "ab", and an all-blank text gives "".
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

// `flag` is spliced into the join as a column name; the constructor passes only "st_fatura" and
// "st_entrega". A customer without an address carrying that flag returns no row.
std::string selectEndereco(const char* flag) {
    // The lowest address key among the flagged ones, so that the choice does not depend on the engine.
    return std::string("select pe.id_pessoa, pe.cd_pessoa, cep.id_end_pessoa, tc.id_cidade, tc.sg_estado"
                       " from cad_pessoa pe"
                       " inner join cad_end_pessoa cep on (cep.id_pessoa = pe.id_pessoa and cep.") +
           flag +
           " = 'S')"
           " inner join tab_cidade tc on (tc.id_cidade = cep.id_cidade)"
           " where pe.id_pessoa = :id"
           " order by cep.id_end_pessoa";
}

} // namespace

// Statements are prepared once for the whole import: item reads and price options on the transfer
// database, everything else on the central one. In `duplicado`, the "+ 0" on the trip column keeps
// its index out of the search, so the number's index drives it. The parameter name "vALOR" must
// match the name bound in `documentoImportado`.
DocumentImport::Impl::Impl(ImportLinks links)
    : l(links), novos(links),
      kitItens(l.transfer, "select * from mov_nf_comercio_item where ID_NF_COMERCIO =:ID_NF_COMERCIO"),
      kitOpcaoPreco(l.transfer, "select cd_op_preco_produto from cad_pessoa where id_pessoa = :id"),
      // The total compares exactly, as a decimal; a series or total the kit left empty matches an
      // empty one, so that such a document is not imported again on every run.
      duplicado(l.central, "select NR_NOTA_FISCAL, id_nf_comercio from mov_nf_comercio"
                           " where NR_NOTA_FISCAL = :numero"
                           " and DS_SERIE_NF is not distinct from :serie"
                           " and VL_TOTAL_NF is not distinct from :vALOR"
                           " and id_atualiza_kit + 0 = :kit"),
      parametroCartao(l.central, "select ID_PLANO_PAGTO_CAR_CREDITO, ID_PLANO_PAGTO_CAR_DEBITO,"
                                 " ID_CONTA_CAR_DEBITO, ID_CONTA_CAR_CREDITO from tab_parametro"),
      leContaEmpresa(l.central, "select ID_CONTA from cad_pessoa where id_pessoa = :id"),
      opcaoPreco(l.central, "update cad_pessoa set cd_op_preco_produto = :opcao where id_pessoa = :id"),
      chaveNf(l.central, "execute procedure SP_GEN_MOV_NF_COMERCIO_ID"),
      chaveItem(l.central, "execute procedure SP_GEN_MOV_NF_COMERCIO_ITEM_ID"),
      enderecoFatura(l.central, selectEndereco("st_fatura")),
      enderecoEntrega(l.central, selectEndereco("st_entrega")),
      prazo(l.central, " select qt_prazo1 from tab_plano_pagto where id_plano_pagto = :id"),
      cabecalho(l.central, db::insertSql("mov_nf_comercio", colunasCabecalho())),
      item(l.central, db::insertSql("mov_nf_comercio_item", colunasItem())),
      notaCliente(l.central, "select a.tx_obs_pessoa  from cad_pessoa a where a.id_pessoa =:id"),
      gravaNota(l.central, "update cad_pessoa set TX_OBS_PESSOA = :Obs where id_pessoa = :id") {}

DocumentImport::DocumentImport(ImportLinks links) : impl_(std::make_unique<Impl>(links)) {}
DocumentImport::~DocumentImport() = default;

// Documents with no number, or a number of zero or below, are never taken. Ordering by the kit's
// key makes the documents import in the order the kit created them.
std::vector<KitRow> DocumentImport::documentos() {
    return KitRow::all(impl_->l.transfer,
                       "select * from mov_nf_comercio where  NR_NOTA_FISCAL is not null and "
                       "NR_NOTA_FISCAL > 0 order by ID_NF_COMERCIO");
}

namespace {

// Texts compare as in SQL: trailing blanks do not count.
std::string semBrancosFinais(const std::string& s) {
    // Only spaces count as trailing, not tabs. "A  " gives "A", and a text of spaces only gives
    // "".
    const auto fim = s.find_last_not_of(' ');
    return fim == std::string::npos ? std::string() : s.substr(0, fim + 1);
}

// "is not distinct from" of a series.
bool mesmaSerie(const db::Value& a, const db::Value& b) {
    // A null matches only a null: a null series and an empty one are different.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return semBrancosFinais(a.asText()) == semBrancosFinais(b.asText());
}

// "is not distinct from" of a total, compared as an exact decimal.
bool mesmoTotal(const db::Value& a, const db::Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    // Same null rule as the series. Otherwise the totals are compared as decimals rather than as
    // text.
    return a.asDecimal() == b.asDecimal();
}

// Numbers per query of the set reads.
constexpr std::size_t kPorConsulta = 100;

// Gives n comma-separated placeholders. Example: lista(3) is "?, ?, ?", and lista(0) is "".
std::string lista(std::size_t n) {
    std::string r;
    for (std::size_t i = 0; i < n; ++i)
        r += i ? ", ?" : "?";
    return r;
}

} // namespace

// Reads in a few queries what the per-document checks would otherwise ask once per document. Once
// the fields at the end are set, `documentoImportado`, `viagemDoMesmoDocumento`, `endereco`,
// `opcaoPrecoKit` and `itensDe` answer from memory. It must run before the file's documents are
// checked. Without block imports it returns at once and the per-document queries stay in use.
void DocumentImport::carregaArquivo(const std::vector<KitRow>& docs) {
    Impl& d = *impl_;
    if (!documentsInBlocks()) return;
    // Sets, so that a number or customer repeated in the file is asked for only once.
    std::set<std::int64_t> numeros;
    std::set<int> clientes;
    for (const KitRow& doc : docs) {
        numeros.insert(doc.asInt("NR_NOTA_FISCAL"));
        clientes.insert(static_cast<int>(doc.asInt("ID_DESTINATARIO_REMETENTE")));
    }

    // The central documents with the file's numbers (through the number's index), a hundred numbers per
    // query, of the trip (`daViagem`) or of the other trips.
    const auto porNumeros = [&](const std::string& colunas, bool daViagem,
                                const std::function<void(db::Statement&)>& linha) {
        // Placeholder 0 holds the trip, and 1 to 100 hold the document numbers.
        db::Statement q(d.l.central,
                        "select " + colunas + " from mov_nf_comercio where " +
                            (daViagem ? "id_atualiza_kit + 0 = ?"
                                      : "id_atualiza_kit is not null and id_atualiza_kit + 0 <> ?") +
                            " and NR_NOTA_FISCAL in (" + lista(kPorConsulta) + ")",
                        db::Statement::Positional{});
        // Each pass binds up to a hundred numbers and pads the unused slots with nulls, which
        // match nothing inside "in". Example: 250 numbers make three queries, the last with 50
        // numbers and 50 nulls. An empty file runs no query.
        auto n = numeros.begin();
        while (n != numeros.end()) {
            q.setAt(0, d.l.ctx.itIdAtualizaKit);
            for (std::size_t i = 1; i <= kPorConsulta; ++i)
                q.setAt(i, n != numeros.end() ? db::Value(*n++) : db::Value());
            q.open();
            while (q.fetch())
                linha(q);
            q.close();
        }
    };
    // A multimap, because one number can come back several times with different series or totals.
    std::multimap<std::int64_t, Impl::Importado> importados;
    porNumeros("NR_NOTA_FISCAL, DS_SERIE_NF, VL_TOTAL_NF, ID_NF_COMERCIO", true, [&](db::Statement& q) {
        importados.emplace(q.asInt("NR_NOTA_FISCAL"),
                           Impl::Importado{q.field("DS_SERIE_NF"), q.field("VL_TOTAL_NF"),
                                           static_cast<int>(q.asInt("ID_NF_COMERCIO"))});
    });
    // The documents of other trips with the file's numbers: none of them is imported a second time.
    std::multimap<std::int64_t, Impl::DeOutraViagem> deOutras;
    // Only documents stamped with some other trip; documents with no trip are left out.
    porNumeros("NR_NOTA_FISCAL, DS_SERIE_NF, DS_MODELO_NF, ID_EMPRESA, ID_ATUALIZA_KIT, ID_MODELO_DOC", false,
               [&](db::Statement& q) {
                   deOutras.emplace(q.asInt("NR_NOTA_FISCAL"),
                                    Impl::DeOutraViagem{q.field("DS_SERIE_NF"), q.field("DS_MODELO_NF"),
                                                        q.field("ID_EMPRESA"), q.field("ID_MODELO_DOC"),
                                                        static_cast<int>(q.asInt("ID_ATUALIZA_KIT"))});
               });

    // The billing and delivery addresses of the customers: the lowest address key of each kind.
    std::map<int, Impl::EnderecosCliente> enderecos;
    {
        // Both kinds of address come in one query. Ordering by address key means the first row of
        // each kind is the lowest key, the same choice `selectEndereco` makes.
        db::Statement q(d.l.central,
                        "select pe.id_pessoa, cep.id_end_pessoa, tc.id_cidade, tc.sg_estado, cep.st_fatura,"
                        " cep.st_entrega from cad_pessoa pe"
                        " inner join cad_end_pessoa cep on (cep.id_pessoa = pe.id_pessoa"
                        " and (cep.st_fatura = 'S' or cep.st_entrega = 'S'))"
                        " inner join tab_cidade tc on (tc.id_cidade = cep.id_cidade)"
                        " where pe.id_pessoa in (" +
                            lista(kPorConsulta) + ") order by cep.id_end_pessoa",
                        db::Statement::Positional{});
        auto c = clientes.begin();
        while (c != clientes.end()) {
            // The customer's entry is created before `c` moves on in the next line, so the order
            // of the two lines matters. A customer with no flagged address still gets an empty
            // entry, so `endereco` finds it in memory and reports no address without querying.
            for (std::size_t i = 0; i < kPorConsulta; ++i) {
                if (c != clientes.end()) enderecos[*c];
                q.setAt(i, c != clientes.end() ? db::Value(*c++) : db::Value());
            }
            q.open();
            while (q.fetch()) {
                Impl::EnderecosCliente& e = enderecos[static_cast<int>(q.asInt("id_pessoa"))];
                const Impl::Endereco achado{q.field("id_end_pessoa"), q.field("id_cidade"),
                                            q.field("sg_estado")};
                // Only the first row of each kind is kept, so a later, higher key never replaces
                // it. One address flagged for both kinds fills both.
                if (!e.fatura && q.asText("st_fatura") == "S") e.fatura = achado;
                if (!e.entrega && q.asText("st_entrega") == "S") e.entrega = achado;
            }
            q.close();
        }
    }

    // The kit's side: price options, items.
    std::map<std::int64_t, std::string> opcoes;
    {
        // The price option of every customer in the kit is read once; customers the file does not
        // use cost nothing later.
        db::Statement q(d.l.transfer, "select id_pessoa, cd_op_preco_produto from cad_pessoa");
        q.open();
        while (q.fetch())
            opcoes.emplace(q.asInt("id_pessoa"), q.asText("cd_op_preco_produto"));
    }
    // All items of the file come in one read, grouped by their document key.
    d.itensPorDocumento =
        KitRow::grouped(d.l.transfer, "select * from mov_nf_comercio_item", "ID_NF_COMERCIO");
    // The maps are put in place only after every read has succeeded. A read that throws leaves
    // these fields as they were.
    d.importados = std::move(importados);
    d.deOutrasViagens = std::move(deOutras);
    d.enderecos = std::move(enderecos);
    d.opcoesKit = std::move(opcoes);
}

// Keeps the in-memory set current, so a second copy of the same document later in the same file is
// found as already imported. Nothing is recorded when the set was not preloaded.
void DocumentImport::registraImportado(const KitRow& doc, int idCentral) {
    if (impl_->importados)
        impl_->importados->emplace(doc.asInt("NR_NOTA_FISCAL"),
                                   Impl::Importado{doc["DS_SERIE_NF"], doc["VL_TOTAL_NF"], idCentral});
}

// Answers with the central key of this trip's document that has the same number, series and total,
// or nothing.
std::optional<int> DocumentImport::documentoImportado(const KitRow& doc) {
    if (const auto& importados = impl_->importados) {
        // The lowest key among the matching ones, so that the choice does not depend on the engine.
        std::optional<int> central;
        // Example: number 45 with two central rows, keys 900 and 870, both matching in series and
        // total, gives 870.
        const auto [de, ate] = importados->equal_range(doc.asInt("NR_NOTA_FISCAL"));
        for (auto i = de; i != ate; ++i)
            if (mesmaSerie(i->second.serie, doc["DS_SERIE_NF"]) &&
                mesmoTotal(i->second.total, doc["VL_TOTAL_NF"]) && (!central || i->second.id < *central))
                central = i->second.id;
        return central;
    }
    // Without the preload, `duplicado` asks the central database for this trip only, and takes the
    // first row returned.
    db::Statement& q = impl_->duplicado;
    q.set("numero", doc["NR_NOTA_FISCAL"])
        .set("serie", doc["DS_SERIE_NF"])
        .set("vALOR", doc["VL_TOTAL_NF"])
        .set("kit", impl_->l.ctx.itIdAtualizaKit);
    q.open();
    std::optional<int> central;
    if (q.fetch()) central = static_cast<int>(q.asInt("id_nf_comercio"));
    q.close();
    return central;
}

// A document whose customer is new always belongs to the trip. Otherwise the customer must be one
// of the trip's region customers. That set is read on the first call and kept for every later
// call.
bool DocumentImport::clienteDaViagem(const KitRow& doc) {
    Impl& d = *impl_;
    if (d.novos.documentosComClienteNovo().count(doc.asInt("ID_NF_COMERCIO"))) return true;
    if (!d.clientesDaRegiao) {
        // The customers the kit is given: the region's customers (of its first or second region), active
        // or not by now.
        std::set<std::int64_t> clientes;
        // Any customer of the kit's region, whether as first or second region, is accepted; there
        // is no filter on the customer being active.
        db::Statement q(d.l.central,
                        "select p.id_pessoa from cad_pessoa p inner join mov_atualiza_kit k on"
                        " (p.id_regiao_venda = k.id_regiao_venda or p.id_regiao_venda2 ="
                        " k.id_regiao_venda) where k.id_atualiza_kit = :kit and p.ct_cliente = 'S'");
        q.set("kit", d.l.ctx.itIdAtualizaKit).open();
        while (q.fetch())
            clientes.insert(q.asInt("id_pessoa"));
        q.close();
        d.clientesDaRegiao = std::move(clientes);
    }
    return d.clientesDaRegiao->count(doc.asInt("ID_DESTINATARIO_REMETENTE")) > 0;
}

// Gives the trip of another trip's document that has the same number, series and model, a
// compatible document model, and the same company or its parent company. Returns nothing when
// there is no such document.
std::optional<int> DocumentImport::viagemDoMesmoDocumento(const KitRow& doc) {
    Impl& d = *impl_;
    if (d.deOutrasViagens) {
        const auto [de, ate] = d.deOutrasViagens->equal_range(doc.asInt("NR_NOTA_FISCAL"));
        for (auto i = de; i != ate; ++i) {
            const Impl::DeOutraViagem& o = i->second;
            // Series and model use the null-matching comparison, so two nulls are equal.
            if (!mesmaSerie(o.serie, doc["DS_SERIE_NF"]) || !mesmaSerie(o.modelo, doc["DS_MODELO_NF"]))
                continue;
            // The document's model (invoice, order, a shipment note of the office): another model is
            // another numbering.
            if (!o.modeloDoc.isNull() && !doc.isNull("ID_MODELO_DOC") &&
                o.modeloDoc.asInt() != doc.asInt("ID_MODELO_DOC"))
                continue;
            // An unknown company on either side never matches, in memory just as in the query
            // below, where a null company compares false.
            if (o.empresa.isNull() || doc.isNull("ID_EMPRESA")) continue;
            const std::int64_t empresa = doc.asInt("ID_EMPRESA");
            bool mesma = o.empresa.asInt() == empresa;
            // The document's company is looked up as a person row whose `id_empresa` names its
            // parent, and the answer is cached. Example: the document has company 12 and person 12
            // has `id_empresa` 3, so a stored document of company 3 matches. A missing parent is
            // stored as 0 and matches nothing.
            if (!mesma) {
                auto e = d.empresaDaEmpresa.find(empresa);
                if (e == d.empresaDaEmpresa.end()) {
                    const db::Value v =
                        db::scalar(d.l.central, "select id_empresa from cad_pessoa where id_pessoa = :id",
                                   {{"id", empresa}});
                    e = d.empresaDaEmpresa.emplace(empresa, v.isNull() ? 0 : v.asInt()).first;
                }
                mesma = e->second != 0 && o.empresa.asInt() == e->second;
            }
            // The first matching row is returned; several trips with the same document are not
            // compared with one another.
            if (mesma) return o.viagem;
        }
        return std::nullopt;
    }
    // The company as the document was recorded (a new customer's document goes under the company the
    // selling company belongs to).
    db::Statement q(d.l.central, "select first 1 n.id_atualiza_kit from mov_nf_comercio n"
                                 " where n.NR_NOTA_FISCAL = :numero"
                                 " and n.DS_SERIE_NF is not distinct from :serie"
                                 " and n.DS_MODELO_NF is not distinct from :modelo"
                                 " and (n.ID_MODELO_DOC is null or cast(:modelodoc as integer) is null"
                                 " or n.ID_MODELO_DOC = :modelodoc)"
                                 " and n.id_atualiza_kit is not null and n.id_atualiza_kit <> :kit"
                                 " and (n.ID_EMPRESA = :empresa or n.ID_EMPRESA ="
                                 " (select p.id_empresa from cad_pessoa p where p.id_pessoa = :empresa))");
    // A null document model passes the "cast(:modelodoc as integer) is null" test, so either
    // side's null model skips that condition.
    q.set("numero", doc["NR_NOTA_FISCAL"])
        .set("serie", doc["DS_SERIE_NF"])
        .set("modelo", doc["DS_MODELO_NF"])
        .set("modelodoc", doc["ID_MODELO_DOC"])
        .set("kit", d.l.ctx.itIdAtualizaKit)
        .set("empresa", doc["ID_EMPRESA"]);
    q.open();
    std::optional<int> viagem;
    if (q.fetch()) viagem = static_cast<int>(q.asInt("id_atualiza_kit"));
    q.close();
    return viagem;
}

// Sets the context's card plans and accounts for the document's company before the header is
// built, because `valoresCabecalho` reads them. A missing parameter row gives plans of 0. With a
// plan of 0 the header keeps the document's own plan and due date.
void DocumentImport::carregaConfiguracaoCartao(int idEmpresa) {
    Impl& d = *impl_;
    ImportContext& ctx = d.l.ctx;
    // The parameter row and the companies' accounts stay as they are while one file is imported: each is
    // read once per file.
    if (!d.planosCartao) {
        db::Statement& p = d.parametroCartao;
        p.open();
        const bool linha = p.fetch();
        // The parameter row's accounts are read but not used: card sales go to the company's own account.
        d.planosCartao = {linha ? static_cast<int>(p.asInt("ID_PLANO_PAGTO_CAR_CREDITO")) : 0,
                          linha ? static_cast<int>(p.asInt("ID_PLANO_PAGTO_CAR_DEBITO")) : 0};
        p.close();
    }
    ctx.it_ID_PLANO_PAGTO_CAR_CREDITO = d.planosCartao->first;
    ctx.it_ID_PLANO_PAGTO_CAR_DEBITO = d.planosCartao->second;

    // Accounts are cached per company. A company without a row gets 0, and the header then keeps
    // the document's own account.
    auto conta = d.contaEmpresa.find(idEmpresa);
    if (conta == d.contaEmpresa.end()) {
        db::Statement& c = d.leContaEmpresa;
        c.set("id", idEmpresa).open();
        conta =
            d.contaEmpresa.emplace(idEmpresa, c.fetch() ? static_cast<int>(c.asInt("ID_CONTA")) : 0).first;
        c.close();
    }
    // Debit and credit sales both go to the company's one account.
    ctx.it_ID_CONTA_CAR_DEBITO = ctx.it_ID_CONTA_CAR_CREDITO = conta->second;
}

// Empty or missing options become "N". Example: a customer absent from the kit's register gets
// "N". Without the preload, the option is read from the kit one customer at a time.
std::string DocumentImport::Impl::opcaoPrecoKit(int idCliente) {
    std::string opcao;
    if (opcoesKit) {
        if (const auto o = opcoesKit->find(idCliente); o != opcoesKit->end()) opcao = o->second;
    } else {
        kitOpcaoPreco.set("id", idCliente).open();
        opcao = kitOpcaoPreco.fetch() ? kitOpcaoPreco.asText("cd_op_preco_produto") : std::string();
        kitOpcaoPreco.close();
    }
    return opcao.empty() ? "N" : opcao;
}

// The option is written to the central customer. `comita` decides whether the commit happens here
// or is left to the caller.
void DocumentImport::copiaOpcaoPreco(int idCliente, bool comita) {
    const std::string opcao = impl_->opcaoPrecoKit(idCliente);
    impl_->opcaoPreco.set("opcao", opcao).set("id", idCliente);
    impl_->opcaoPreco.execute();
    // Every document imported before is committed at the latest here.
    if (comita) impl_->l.central.commitRetaining();
}

std::vector<KitRow> DocumentImport::itens(const KitRow& doc) {
    return impl_->itensDe(doc);
}

// With the preload, the result is a copy of the document's group, or an empty list; without it,
// the kit is queried.
std::vector<KitRow> DocumentImport::Impl::itensDe(const KitRow& doc) {
    if (itensPorDocumento) {
        const auto g = itensPorDocumento->find(doc.asInt("ID_NF_COMERCIO"));
        return g == itensPorDocumento->end() ? std::vector<KitRow>{} : g->second;
    }
    kitItens.set("ID_NF_COMERCIO", doc["ID_NF_COMERCIO"]);
    std::vector<KitRow> itens;
    kitItens.open();
    while (kitItens.fetch())
        itens.push_back(KitRow::of(kitItens));
    kitItens.close();
    return itens;
}

// `idNf` may be a null value: `importaEmBloco` passes one and supplies the key as a block operand
// instead. The item's own key is never set here.
ColumnValues DocumentImport::Impl::valoresItem(const KitRow& it, const db::Value& idNf) {
    static const ColumnSet colunas(colunasItem());
    ColumnValues v(colunas);
    v.set("ID_NF_COMERCIO", idNf)
        .set("PO_COMISSAO", 0)
        .set("ST_MANTER_PRECO", "N")
        .set("ST_MANTER_COMISSAO", "N");
    for (const std::string& c : kItemCopiado)
        v.set(c, it[c]);
    return v;
}

// Needs `ctx.itidNf` already set by the header step. A failure is not rethrown: it is noted and
// shown, and the run learns of it through `itKitFinalizado`. Items written before the failure stay
// in the open transaction.
void DocumentImport::Pc_InsertMovNfComercioItens(const KitRow& doc) {
    Impl& d = *impl_;
    ImportContext& ctx = d.l.ctx;
    const char* tabela = "MOV_NF_COMERCIO_ITEM";
    try {
        const std::vector<KitRow> itens = d.itensDe(doc);
        for (const KitRow& it : itens) {
            ColumnValues v = d.valoresItem(it, ctx.itidNf);
            // A key a failed block already drew for this procedure is taken when there is one;
            // otherwise a new key is generated. This way the step-by-step write uses the keys the
            // block had.
            if (const auto k = ctx.chaveSorteada("SP_GEN_MOV_NF_COMERCIO_ITEM_ID")) {
                v.set("ID_NF_COMERCIO_ITEM", *k);
            } else {
                d.chaveItem.execute();
                v.set("ID_NF_COMERCIO_ITEM", d.chaveItem.field("ID"));
            }
            v.bind(d.item);
            d.item.run();
        }
        // From here on, a failure is reported against the customer table, where the note is read
        // and written.
        tabela = "CAD_PESSOA";
        if (const auto nota = d.notaMesclada(doc, itens)) {
            d.gravaNota.set("Obs", nota->second).set("id", nota->first);
            d.gravaNota.run();
        }
    } catch (const std::exception& e) {
        ctx.anotaFalha(falhaDe(tabela, e));
        d.l.ui.message(app::MessageKind::Plain, "", "Erro na transferência da Tabela Mov_nf_comercio Itens");
        ctx.itKitFinalizado = false;
    }
}

// Returns nothing when there are no items, when the document is in the `kSituacaoSemNota`
// situation, or when the last item has no observation; only the last item is checked. The note
// merged in is the document's `TX_OBS_NF`, written to the new customer's key when the customer is
// new.
std::optional<std::pair<int, std::string>>
DocumentImport::Impl::notaMesclada(const KitRow& doc, const std::vector<KitRow>& itens) {
    if (itens.empty() || doc.asInt("ID_ST_NF") == kSituacaoSemNota ||
        itens.back().asText("DS_OBSERVACOES").empty())
        return std::nullopt;
    const int cliente = l.ctx.itClienteNovo ? l.ctx.idNovoCodigoCliente
                                            : static_cast<int>(doc.asInt("ID_DESTINATARIO_REMETENTE"));
    notaCliente.set("id", cliente).open();
    const std::string atual = notaCliente.fetch() ? notaCliente.asText("tx_obs_pessoa") : std::string();
    notaCliente.close();
    return std::make_pair(cliente, FRetiraTexto(apara(atual), apara(doc.asText("TX_OBS_NF"))));
}

// With "a#old#b" and "new", primeiro is 1 and segundo is 5, giving "a\rb\rnew". With fewer than
// two markers, as in "x", the note is appended: "x\rnew". Only the first pair of markers is
// replaced.
std::string FRetiraTexto(const std::string& notaCliente, const std::string& notaDocumento) {
    const std::size_t primeiro = notaCliente.find('#');
    const std::size_t segundo =
        primeiro == std::string::npos ? primeiro : notaCliente.find('#', primeiro + 1);
    if (segundo == std::string::npos) return notaCliente + '\r' + notaDocumento;
    // The block between the two markers, with the markers, gives way to the document's note.
    return notaCliente.substr(0, primeiro) + '\r' + notaCliente.substr(segundo + 1) + '\r' + notaDocumento;
}

} // namespace intake
