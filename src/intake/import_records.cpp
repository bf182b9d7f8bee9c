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
    for (const KitRow& doc : docs.documentos()) {
        if (const auto central = docs.documentoImportado(doc)) {
            financeiro.pc_VerificaMovimentosFinanceiros(static_cast<int>(doc.asInt("ID_NF_COMERCIO")), *central);
        } else {
            docs.carregaConfiguracaoCartao(static_cast<int>(doc.asInt("ID_EMPRESA")));
            docs.copiaOpcaoPreco(static_cast<int>(doc.asInt("ID_DESTINATARIO_REMETENTE")));
            // A header that could not be written takes its items, movements and log with it: rows without
            // their document would stay behind and be written again, under another key, when the next
            // import of the file retries the header.
            const bool importando = l.ctx.itKitFinalizado;
            l.ctx.itKitFinalizado = true;
            docs.Pc_InsertMovNfComercio(doc);
            const bool cabecalho = l.ctx.itKitFinalizado;
            l.ctx.itKitFinalizado = importando && cabecalho;
            if (cabecalho) {
                docs.Pc_InsertMovNfComercioItens(doc);
                financeiro.Pc_InsertMovFinanceiro(doc);
                controle.Pc_InsertMovControle(doc);
            }
            ++novos;
        }
        if (l.ctx.modo != kModoFinal) l.ctx.itKitFinalizado = true;
        if (novos > 0 && l.ctx.itKitFinalizado) l.central.commitRetaining();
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
