#include "intake/import_records.h"

#include "intake/documents.h"
#include "intake/financials.h"
#include "intake/occurrences.h"

namespace intake {

int importaDocumentos(ImportLinks l) {
    DocumentImport docs(l);
    FinancialImport financeiro(l);
    OccurrenceImport controle(l);
    int novos = 0;
    const std::vector<KitRow> documentos = docs.documentos();
    docs.carregaArquivo(documentos);
    for (const KitRow& doc : documentos) {
        bool comitado = false;
        if (const auto central = docs.documentoImportado(doc)) {
            financeiro.pc_VerificaMovimentosFinanceiros(static_cast<int>(doc.asInt("ID_NF_COMERCIO")), *central);
        } else {
            docs.carregaConfiguracaoCartao(static_cast<int>(doc.asInt("ID_EMPRESA")));
            if (docs.importaEmBloco(doc, financeiro, controle)) {
                comitado = true;
            } else {
                docs.copiaOpcaoPreco(static_cast<int>(doc.asInt("ID_DESTINATARIO_REMETENTE")));
                // A header that could not be written takes its items, movements and log with it: rows
                // without their document would stay behind and be written again, under another key, when
                // the next import of the file retries the header.
                const bool importando = l.ctx.itKitFinalizado;
                l.ctx.itKitFinalizado = true;
                docs.Pc_InsertMovNfComercio(doc);
                const bool cabecalho = l.ctx.itKitFinalizado;
                l.ctx.itKitFinalizado = importando && cabecalho;
                if (cabecalho) {
                    docs.Pc_InsertMovNfComercioItens(doc);
                    financeiro.Pc_InsertMovFinanceiro(doc);
                    controle.Pc_InsertMovControle(doc);
                    docs.registraImportado(doc, l.ctx.itidNf);
                }
                l.ctx.chavesSorteadas.clear();
            }
            ++novos;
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
