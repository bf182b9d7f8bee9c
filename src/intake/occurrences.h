#pragma once
// Occurrences with their reasons, internal mail and the event log of the kit's documents.

#include "intake/import_context.h"

#include <memory>

namespace intake {

class OccurrenceImport {
public:
    explicit OccurrenceImport(ImportLinks links);
    ~OccurrenceImport();
    OccurrenceImport(const OccurrenceImport&) = delete;
    OccurrenceImport& operator=(const OccurrenceImport&) = delete;

    // The event log rows of the current kit document under ctx.itidNf. Failures are shown ("Erro na
    // transferência da Log Controle") and clear ctx.itKitFinalizado.
    void Pc_InsertMovControle(const KitRow& doc);
    // The same rows as inserts of a block, under the document key `nf` drawn in it (errors reach the
    // caller).
    void blocoLog(const KitRow& doc, db::WorkBlock& bloco, db::WorkBlock::Key nf);
    // The kit's event log rows of a document.
    std::vector<KitRow> log(const KitRow& doc);
    // Occurrences of the whole file (errors reach the caller).
    void Pc_InsertOcorrencia(char modo);
    // Mail of the whole file (errors reach the caller).
    void Pc_InsertComunicacao(char modo);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace intake
