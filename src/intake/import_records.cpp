#include "intake/import_records.h"

#include "intake/documents.h"
#include "intake/financials.h"
#include "intake/occurrences.h"
#include "intake/record_checks.h"

namespace intake {

namespace {

// What of a document the central database would not take as it is, before anything of it is written:
// its texts (header, items, movements, event log) against the central columns.
std::optional<FalhaGravacao> conferencia(ConferenciaTextos& textos, DocumentImport& docs,
                                         FinancialImport& financeiro, OccurrenceImport& controle,
                                         const KitRow& doc) {
    // The header's state and its addresses come from the central customer register, not from the kit.
    if (auto f = textos.confere("MOV_NF_COMERCIO", doc, {"SG_ESTADO", "SG_ESTADO_ENTREGA"})) return f;
    for (const KitRow& item : docs.itens(doc))
        if (auto f = textos.confere("MOV_NF_COMERCIO_ITEM", item)) return f;
    for (const KitRow& mov : financeiro.movimentos(doc))
        if (auto f = textos.confere("MOV_FINANCEIRO", mov)) return f;
    for (const KitRow& log : controle.log(doc))
        if (auto f = textos.confere("MOV_LOG_CONTROLE", log)) return f;
    return std::nullopt;
}

} // namespace

int importaDocumentos(ImportLinks l) {
    DocumentImport docs(l);
    FinancialImport financeiro(l);
    OccurrenceImport controle(l);
    ConferenciaTextos textos(l.central);
    int novos = 0;
    const std::vector<KitRow> documentos = docs.documentos();
    docs.carregaArquivo(documentos);
    // A document not taken in: nothing of it was written; it is named in the notes and the kit sends it
    // again with its next file. A final remittance with such a document does not close the trip.
    const auto recusa = [&](const KitRow& doc, const FalhaGravacao& f) {
        l.ctx.recusas.push_back(linhaDocumentoRecusado(doc, f));
        if (l.ctx.modo == kModoFinal) l.ctx.itKitFinalizado = false;
    };
    for (const KitRow& doc : documentos) {
        bool comitado = false;
        if (const auto central = docs.documentoImportado(doc)) {
            financeiro.pc_VerificaMovimentosFinanceiros(static_cast<int>(doc.asInt("ID_NF_COMERCIO")),
                                                        *central);
        } else if (!docs.clienteDaViagem(doc)) {
            recusa(doc, FalhaGravacao{"MOV_NF_COMERCIO", "ID_DESTINATARIO_REMETENTE",
                                      "o cliente " + doc.asText("ID_DESTINATARIO_REMETENTE") +
                                          " não é um cliente da região da viagem"});
        } else if (const auto outra = docs.viagemDoMesmoDocumento(doc)) {
            recusa(doc, FalhaGravacao{"MOV_NF_COMERCIO", "",
                                      "já importado na viagem " + std::to_string(*outra) +
                                          "; não é importado outra vez"});
        } else if (const auto f = conferencia(textos, docs, financeiro, controle, doc)) {
            recusa(doc, *f);
        } else {
            docs.carregaConfiguracaoCartao(static_cast<int>(doc.asInt("ID_EMPRESA")));
            if (docs.importaEmBloco(doc, financeiro, controle)) {
                comitado = true;
                ++novos;
            } else {
                // Step by step, as one unit: the price option, the header (with a customer registered on
                // the road), the items and the customer note, the movements and the event log are kept
                // together or not at all.
                const bool importando = l.ctx.itKitFinalizado;
                l.ctx.itKitFinalizado = true;
                l.ctx.falha.reset();
                db::Savepoint unidade(l.central, "CORVANA_DOCUMENTO");
                try {
                    docs.copiaOpcaoPreco(static_cast<int>(doc.asInt("ID_DESTINATARIO_REMETENTE")), false);
                } catch (const std::exception& e) {
                    l.ctx.anotaFalha(falhaDe("CAD_PESSOA", e));
                    l.ctx.itKitFinalizado = false;
                }
                if (l.ctx.itKitFinalizado) docs.Pc_InsertMovNfComercio(doc);
                if (l.ctx.itKitFinalizado) docs.Pc_InsertMovNfComercioItens(doc);
                if (l.ctx.itKitFinalizado) financeiro.Pc_InsertMovFinanceiro(doc);
                if (l.ctx.itKitFinalizado) controle.Pc_InsertMovControle(doc);
                const bool inteiro = l.ctx.itKitFinalizado;
                l.ctx.itKitFinalizado = importando && inteiro;
                l.ctx.chavesSorteadas.clear();
                if (inteiro) {
                    unidade.release();
                    docs.registraImportado(doc, l.ctx.itidNf);
                    ++novos;
                } else {
                    unidade.undo();
                    recusa(doc,
                           l.ctx.falha.value_or(FalhaGravacao{"MOV_NF_COMERCIO", "", "erro na gravação"}));
                }
                l.ctx.falha.reset();
            }
        }
        if (l.ctx.modo != kModoFinal) l.ctx.itKitFinalizado = true;
        if (novos > 0 && l.ctx.itKitFinalizado && !comitado) l.central.commitRetaining();
    }
    return novos;
}

void importaOcorrenciasComunicacaoDespesas(ImportLinks l) {
    OccurrenceImport ocorrencias(l);
    ocorrencias.Pc_InsertOcorrencia(l.ctx.modo);
    ocorrencias.Pc_InsertComunicacao(l.ctx.modo);
    FinancialImport financeiro(l);
    financeiro.Pc_InsertDepesas();
}

} // namespace intake
