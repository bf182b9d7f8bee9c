// Sales documents of a received file: which ones to take, the duplicate check, the company's card
// settings, the price option copy, the items and the customer note merge. The header is in
// document_header.cpp.
#include "intake/documents.h"

#include "intake/documents_impl.h"

#include "db/inserter.h"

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

std::vector<std::string> colunasItem() {
    std::vector<std::string> c = {"ID_NF_COMERCIO_ITEM", "ID_NF_COMERCIO", "PO_COMISSAO",   "ST_MANTER_PRECO",
                                  "ST_MANTER_COMISSAO",  "NO_KIT",         "QT_PRODUTO_KIT"};
    c.insert(c.end(), kItemCopiado.begin(), kItemCopiado.end());
    return c;
}

// Leading and trailing blanks and control characters removed.
std::string apara(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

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

std::vector<KitRow> DocumentImport::documentos() {
    return KitRow::all(impl_->l.transfer,
                       "select * from mov_nf_comercio where  NR_NOTA_FISCAL is not null and "
                       "NR_NOTA_FISCAL > 0 order by ID_NF_COMERCIO");
}

std::optional<int> DocumentImport::documentoImportado(const KitRow& doc) {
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

    auto conta = d.contaEmpresa.find(idEmpresa);
    if (conta == d.contaEmpresa.end()) {
        db::Statement& c = d.leContaEmpresa;
        c.set("id", idEmpresa).open();
        conta =
            d.contaEmpresa.emplace(idEmpresa, c.fetch() ? static_cast<int>(c.asInt("ID_CONTA")) : 0).first;
        c.close();
    }
    ctx.it_ID_CONTA_CAR_DEBITO = ctx.it_ID_CONTA_CAR_CREDITO = conta->second;
}

void DocumentImport::copiaOpcaoPreco(int idCliente) {
    db::Statement& k = impl_->kitOpcaoPreco;
    k.set("id", idCliente).open();
    std::string opcao = k.fetch() ? k.asText("cd_op_preco_produto") : std::string();
    k.close();
    if (opcao.empty()) opcao = "N";
    impl_->opcaoPreco.set("opcao", opcao).set("id", idCliente);
    impl_->opcaoPreco.execute();
    // Every document imported before is committed at the latest here.
    impl_->l.central.commitRetaining();
}

void DocumentImport::Pc_InsertMovNfComercioItens(const KitRow& doc) {
    Impl& d = *impl_;
    ImportContext& ctx = d.l.ctx;
    try {
        db::Statement& q = d.kitItens;
        q.set("ID_NF_COMERCIO", doc["ID_NF_COMERCIO"]);
        std::vector<KitRow> itens;
        q.open();
        while (q.fetch())
            itens.push_back(KitRow::of(q));
        q.close();

        for (const KitRow& it : itens) {
            d.chaveItem.execute();
            const int chave = static_cast<int>(d.chaveItem.asInt("ID"));
            db::Statement& ins = d.item;
            ins.clearParams();
            ins.set("ID_NF_COMERCIO_ITEM", chave)
                .set("ID_NF_COMERCIO", ctx.itidNf)
                .set("PO_COMISSAO", 0)
                .set("ST_MANTER_PRECO", "N")
                .set("ST_MANTER_COMISSAO", "N");
            for (const std::string& c : kItemCopiado)
                ins.set(c, it[c]);
            ins.run();
        }

        if (!itens.empty() && doc.asInt("ID_ST_NF") != kSituacaoSemNota &&
            !itens.back().asText("DS_OBSERVACOES").empty()) {
            const int cliente = ctx.itClienteNovo ? ctx.idNovoCodigoCliente
                                                  : static_cast<int>(doc.asInt("ID_DESTINATARIO_REMETENTE"));
            d.mesclaNotaCliente(cliente, doc);
        }
    } catch (const std::exception&) {
        d.l.ui.message(app::MessageKind::Plain, "", "Erro na transferência da Tabela Mov_nf_comercio Itens");
        ctx.itKitFinalizado = false;
    }
}

void DocumentImport::Impl::mesclaNotaCliente(int idCliente, const KitRow& doc) {
    notaCliente.set("id", idCliente).open();
    const std::string atual = notaCliente.fetch() ? notaCliente.asText("tx_obs_pessoa") : std::string();
    notaCliente.close();
    gravaNota.set("Obs", FRetiraTexto(apara(atual), apara(doc.asText("TX_OBS_NF")))).set("id", idCliente);
    gravaNota.run();
}

std::string FRetiraTexto(const std::string& notaCliente, const std::string& notaDocumento) {
    const std::size_t primeiro = notaCliente.find('#');
    const std::size_t segundo =
        primeiro == std::string::npos ? primeiro : notaCliente.find('#', primeiro + 1);
    if (segundo == std::string::npos) return notaCliente + '\r' + notaDocumento;
    // The block between the two markers, with the markers, gives way to the document's note.
    return notaCliente.substr(0, primeiro) + '\r' + notaCliente.substr(segundo + 1) + '\r' + notaDocumento;
}

} // namespace intake
