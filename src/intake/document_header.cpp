// The header of a kit's sales document under a new central key: the customer's billing and delivery
// addresses from the central register (or the new customer's), the fixed flags, and the head office's
// due date, plan and account for card sales.
#include "intake/documents.h"

#include "intake/documents_impl.h"

#include "data/transfer_layout.h"
#include "intake/record_checks.h"

namespace intake {

namespace {

// Columns copied unchanged from the kit's document.
namespace layout = data::layout;

// The header columns copied as the kit wrote them.
const std::vector<std::string> kCabecalhoCopiado =
    layout::tabela("MOV_NF_COMERCIO").nomes(layout::Volta, layout::Forma::Copiada);

// Flags the central document always gets as "N".
const std::vector<std::string> kFlagsN =
    layout::tabela("MOV_NF_COMERCIO").nomes(layout::Volta, layout::Forma::SempreN);

struct ColunasEndereco {
    const char *endereco, *cidade, *estado, *aviso;
};
const ColunasEndereco kEnderecos[] = {
    {"ID_END_FATURAMENTO", "ID_CIDADE", "SG_ESTADO",
     "Não foi informado o Endereço de Faturamento do cliente. O documento "},
    {"ID_END_ENTREGA", "ID_CIDADE_ENTREGA", "SG_ESTADO_ENTREGA",
     "Não foi informado o Endereço de Entrega do cliente. O documento "}};

// A document without a billing or a delivery address is stored in this situation.
constexpr int kSituacaoAberto = 1;

} // namespace

std::vector<std::string> colunasCabecalho() {
    return layout::tabela("MOV_NF_COMERCIO").nomes(layout::Volta);
}

void DocumentImport::Pc_InsertMovNfComercio(const KitRow& doc) {
    try {
        impl_->insereCabecalho(doc);
    } catch (const std::exception& e) {
        // The caller undoes the document's work; the next import of the file retries it.
        impl_->l.ctx.anotaFalha(falhaDe("MOV_NF_COMERCIO", e));
        impl_->l.ui.message(app::MessageKind::Plain, "", "Erro na transferência da Tabela Mov_nf_comercio");
        impl_->l.ctx.itKitFinalizado = false;
    }
}

void DocumentImport::Impl::insereCabecalho(const KitRow& doc) {
    ImportContext& ctx = l.ctx;
    // The card due date and account apply to this document's card movements only, never to those of a
    // later document paid otherwise.
    ctx.it_DT_VENCTO1.reset();
    ctx.it_ID_CONTA_COMERCIO = 0;
    ctx.itClienteNovo = ctx.FClienteNovo = false;

    if (const auto k = ctx.chaveSorteada("SP_GEN_MOV_NF_COMERCIO_ID")) {
        ctx.itidNf = static_cast<int>(*k);
    } else {
        chaveNf.execute();
        ctx.itidNf = static_cast<int>(chaveNf.asInt("ID"));
    }
    ctx.idEmpresaPedido = static_cast<int>(doc.asInt("ID_EMPRESA"));
    ctx.itClienteNovo =
        novos.FcVerificaClienteNovo(static_cast<int>(doc.asInt("ID_NF_COMERCIO")), ctx.idEmpresaPedido);

    ColumnValues v = valoresCabecalho(doc, l.ui);
    v.set("ID_NF_COMERCIO", ctx.itidNf);
    v.bind(cabecalho);
    cabecalho.run();

    if (ctx.FClienteNovo) novos.FcInsereTarefa(ctx.itidNf, ctx.idNovoCodigoCliente);
}

ColumnValues DocumentImport::Impl::valoresCabecalho(const KitRow& doc, app::Interaction& ui) {
    static const ColumnSet colunas(colunasCabecalho());
    ImportContext& ctx = l.ctx;
    ColumnValues ins(colunas);
    for (const std::string& c : kCabecalhoCopiado)
        ins.set(c, doc[c]);
    for (const std::string& f : kFlagsN)
        ins.set(f, "N");
    ins.set("ID_EMPRESA", ctx.idEmpresaPedido).set("ID_ATUALIZA_KIT", ctx.itIdAtualizaKit);

    db::Value situacao = doc["ID_ST_NF"];
    if (ctx.itClienteNovo) {
        ins.set("ID_DESTINATARIO_REMETENTE", ctx.idNovoCodigoCliente);
        const db::Value cidade = novos.cidadeClienteNovo();
        for (const ColunasEndereco& e : kEnderecos)
            ins.set(e.endereco, ctx.idNovoCodigoEndereco)
                .set(e.cidade, cidade)
                .set(e.estado, doc["SG_ESTADO"]);
    } else {
        const int cliente = static_cast<int>(doc.asInt("ID_DESTINATARIO_REMETENTE"));
        ins.set("ID_DESTINATARIO_REMETENTE", doc["ID_DESTINATARIO_REMETENTE"]);
        for (int tipo = 1; tipo <= 2; ++tipo) {
            const ColunasEndereco& e = kEnderecos[tipo - 1];
            if (const auto achado = endereco(cliente, tipo)) {
                ins.set(e.endereco, achado->idEndereco)
                    .set(e.cidade, achado->idCidade)
                    .set(e.estado, achado->sgEstado);
            } else {
                ui.message(app::MessageKind::Warning, kAvisoSistema,
                           e.aviso + doc.asText("DS_SERIE_NF") + " " + doc.asText("NR_NOTA_FISCAL") +
                               " ficará Aberto.");
                situacao = kSituacaoAberto;
            }
        }
    }
    ins.set("ID_ST_NF", situacao);

    ins.set("ID_PLANO_PAGTO", doc["ID_PLANO_PAGTO"]).set("DT_VENCTO1", doc["DT_VENCTO1"]);
    ins.set("ID_CONTA", doc.asInt("ID_CONTA") != 0 ? doc["ID_CONTA"] : db::Value());
    const std::int64_t tipoPagto = doc.asInt("ID_TP_PAGTO");
    if (tipoPagto == kCartaoDebito || tipoPagto == kCartaoCredito) {
        const bool debito = tipoPagto == kCartaoDebito;
        const int plano = debito ? ctx.it_ID_PLANO_PAGTO_CAR_DEBITO : ctx.it_ID_PLANO_PAGTO_CAR_CREDITO;
        // Without an issue date there is no date to count the plan's term from: the document keeps its own.
        if (plano != 0 && !doc.isNull("DT_EMISSAO")) {
            const db::Date vencto =
                db::Date::fromDays(doc["DT_EMISSAO"].asDate().toDays() + prazoPlano(plano));
            ctx.it_DT_VENCTO1 = vencto;
            ins.set("DT_VENCTO1", vencto).set("ID_PLANO_PAGTO", plano);
        }
        const int conta = debito ? ctx.it_ID_CONTA_CAR_DEBITO : ctx.it_ID_CONTA_CAR_CREDITO;
        if (conta != 0) {
            ctx.it_ID_CONTA_COMERCIO = conta;
            ins.set("ID_CONTA", conta);
        }
    }
    return ins;
}

std::optional<DocumentImport::Impl::Endereco> DocumentImport::Impl::endereco(int idCliente, int tipo) {
    if (const auto lido = enderecos.find(idCliente); lido != enderecos.end())
        return tipo == 1 ? lido->second.fatura : lido->second.entrega;
    db::Statement& q = tipo == 1 ? enderecoFatura : enderecoEntrega;
    q.set("id", idCliente).open();
    std::optional<Endereco> r;
    if (q.fetch()) r = Endereco{q.field("id_end_pessoa"), q.field("id_cidade"), q.field("sg_estado")};
    q.close();
    return r;
}

int DocumentImport::Impl::prazoPlano(int idPlano) {
    if (const auto p = prazos.find(idPlano); p != prazos.end()) return p->second;
    prazo.set("id", idPlano).open();
    const int dias = prazo.fetch() ? static_cast<int>(prazo.asInt("qt_prazo1")) : 0;
    prazo.close();
    prazos.emplace(idPlano, dias);
    return dias;
}

} // namespace intake
