#pragma once
// Financial movements of the kit's documents and the kit's expenses.

#include "intake/import_context.h"

#include <memory>

namespace intake {

class FinancialImport {
public:
    explicit FinancialImport(ImportLinks links);
    ~FinancialImport();
    FinancialImport(const FinancialImport&) = delete;
    FinancialImport& operator=(const FinancialImport&) = delete;

    // The movements of the current kit document under the new central document ctx.itidNf. Failures
    // are shown ("Erro na transferência de Financeiros") and clear ctx.itKitFinalizado.
    void Pc_InsertMovFinanceiro(const KitRow& doc);
    // The same movements as inserts of a block, under the document key `nf` drawn in it; messages go
    // to `ui`. Errors reach the caller.
    void blocoMovimentos(const KitRow& doc, db::WorkBlock& bloco, db::WorkBlock::Key nf, app::Interaction& ui);
    // The kit's movements of a document.
    std::vector<KitRow> movimentos(const KitRow& doc);
    // Missing-movement repair of a document already imported (errors reach the caller).
    void pc_VerificaMovimentosFinanceiros(int idKitDocumento, int idCentralDocumento);
    // The kit's expenses (errors reach the caller).
    void Pc_InsertDepesas();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace intake
