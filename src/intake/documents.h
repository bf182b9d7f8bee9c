#pragma once
// Sales documents of a received transfer database: the duplicate check, the company's card settings,
// the price option copy, the header and the items, the customer note merge.

#include "intake/import_context.h"

#include <memory>
#include <optional>
#include <string>

namespace intake {

class FinancialImport;
class OccurrenceImport;

class DocumentImport {
public:
    // Prepares its statements on both databases once per file.
    explicit DocumentImport(ImportLinks links);
    ~DocumentImport();
    DocumentImport(const DocumentImport&) = delete;
    DocumentImport& operator=(const DocumentImport&) = delete;

    // The kit's documents to import: numbered and above 0, in the order of their kit keys.
    std::vector<KitRow> documentos();

    // Reads in sets what the documents of the file need: the central documents with their numbers
    // (one query per hundred numbers, not one per document), their customers' addresses, the kit's
    // price options, items, movements and event log. Without it every document reads its own.
    void carregaArquivo(const std::vector<KitRow>& docs);
    // The duplicate check: the central key of the same document (number, series, total, trip of the file)
    // when it is already imported.
    std::optional<int> documentoImportado(const KitRow& doc);
    // The trip of a kit under which the central database already holds a document of the same company,
    // model, series and number, when it is another trip than the file's: such a document is never
    // imported a second time.
    std::optional<int> viagemDoMesmoDocumento(const KitRow& doc);
    // Whether the document's customer is one the trip could sell to: a customer of the trip's region (as
    // the kit was given them) or one registered on the road with this document. Any other person of the
    // central register (the company itself, a supplier, another region's customer) is never written to.
    bool clienteDaViagem(const KitRow& doc);
    // The company card settings of the document's company (errors reach the caller).
    void carregaConfiguracaoCartao(int idEmpresa);
    // The price option copy for the document's customer; commits the central transaction, retaining,
    // unless `comita` is false (the document's own commit then covers it). Errors reach the caller.
    void copiaOpcaoPreco(int idCliente, bool comita = true);
    // The kit's items of a document.
    std::vector<KitRow> itens(const KitRow& doc);
    // Header import: sets ctx.itidNf. Failures are shown and clear ctx.itKitFinalizado.
    void Pc_InsertMovNfComercio(const KitRow& doc);
    // Items import and the customer note merge. Failures are shown and clear ctx.itKitFinalizado.
    void Pc_InsertMovNfComercioItens(const KitRow& doc);
    // After a document is written: a later one of the file with the same number, series and total is
    // a duplicate.
    void registraImportado(const KitRow& doc, int idCentral);

    // A new document written whole as one block, committed (retaining): the price option, the header,
    // the items, the customer note, the movements and the event log, in the order and with the values
    // of the steps above, and their messages shown afterwards. False when the document must go step by
    // step instead, with nothing written or shown: it names a customer registered on the road, does not
    // fit a block, or its block failed (the steps then show which part failed and how).
    bool importaEmBloco(const KitRow& doc, FinancialImport& financeiro, OccurrenceImport& controle);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The customer note merged with a document's note around the "#" block.
std::string FRetiraTexto(const std::string& notaCliente, const std::string& notaDocumento);

} // namespace intake
