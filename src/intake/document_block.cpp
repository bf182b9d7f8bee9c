// A new sales document of a received file written whole as one block: through a server every statement
// is a round trip, and a document with its items, movements and event log is some twenty of them step by
// step. The block runs the same statements in the same order with the same values; when it cannot be
// used, or fails, the document goes step by step, which shows what failed exactly as before.
#include "intake/documents.h"

#include "intake/documents_impl.h"
#include "intake/financials.h"
#include "intake/occurrences.h"

#include <exception>

namespace intake {

bool DocumentImport::importaEmBloco(const KitRow& doc, FinancialImport& financeiro,
                                    OccurrenceImport& controle) {
    Impl& d = *impl_;
    ImportContext& ctx = d.l.ctx;
    if (!d.importados || !documentsInBlocks()) return false;
    if (d.novos.documentosComClienteNovo().count(doc.asInt("ID_NF_COMERCIO"))) return false;
    db::WorkBlockSender& blocos = remetente(d.l, d.blocos);

    const ImportContext antes = ctx;
    HeldMessages avisos(d.l.ui);
    try {
        db::WorkBlock b;
        const int cliente = static_cast<int>(doc.asInt("ID_DESTINATARIO_REMETENTE"));
        b.update("cad_pessoa", {{"cd_op_preco_produto", db::Value(d.opcaoPrecoKit(cliente))}}, "id_pessoa",
                 db::Value(cliente));

        // The header, as the header step sets the context up for a customer of the register.
        ctx.it_DT_VENCTO1.reset();
        ctx.it_ID_CONTA_COMERCIO = 0;
        ctx.itClienteNovo = ctx.FClienteNovo = false;
        ctx.idNovoCodigoCliente = ctx.idNovoCodigoEndereco = 0;
        ctx.idEmpresaPedido = static_cast<int>(doc.asInt("ID_EMPRESA"));
        const db::WorkBlock::Key nf = b.generate("SP_GEN_MOV_NF_COMERCIO_ID");
        const ColumnValues cabecalho = d.valoresCabecalho(doc, avisos);
        b.insert("mov_nf_comercio", cabecalho.columns(), cabecalho.operands({{"ID_NF_COMERCIO", nf}}));

        const std::vector<KitRow> itens = d.itensDe(doc);
        for (const KitRow& it : itens) {
            const db::WorkBlock::Key chave = b.generate("SP_GEN_MOV_NF_COMERCIO_ITEM_ID");
            const ColumnValues v = d.valoresItem(it, db::Value());
            b.insert("mov_nf_comercio_item", v.columns(),
                     v.operands({{"ID_NF_COMERCIO_ITEM", chave}, {"ID_NF_COMERCIO", nf}}));
        }
        if (const auto nota = d.notaMesclada(doc, itens))
            b.update("cad_pessoa", {{"TX_OBS_PESSOA", db::Value(nota->second)}}, "id_pessoa",
                     db::Value(nota->first));

        financeiro.blocoMovimentos(doc, b, nf, avisos);
        controle.blocoLog(doc, b, nf);

        if (!blocos.fits(b)) {
            ctx = antes;
            return false;
        }
        const db::WorkBlockSender::Outcome r = blocos.attempt(b);
        if (r.failed) {
            ctx = antes;
            for (std::size_t k = 0; k < r.keys.size() && r.keys[k]; ++k)
                ctx.chavesSorteadas.emplace_back(b.procedure(db::WorkBlock::Key{k}), *r.keys[k]);
            return false;
        }
        ctx.itidNf = static_cast<int>(*r.keys.front());
    } catch (const std::exception&) {
        // Nothing of the block stays; the steps write the document again and tell which part failed.
        ctx = antes;
        return false;
    }
    // The document is committed with its price option (the step by step import commits the option
    // before the header and the document after it).
    d.l.central.commitRetaining();
    avisos.show();
    registraImportado(doc, ctx.itidNf);
    return true;
}

} // namespace intake
