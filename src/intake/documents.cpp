// Interim: replaced by the documents import.
#include "intake/documents.h"

namespace intake {
struct DocumentImport::Impl {
    ImportLinks l;
};
DocumentImport::DocumentImport(ImportLinks links) : impl_(new Impl{links}) {}
DocumentImport::~DocumentImport() = default;
std::vector<KitRow> DocumentImport::documentos() {
    return KitRow::all(impl_->l.transfer, "select * from mov_nf_comercio where  NR_NOTA_FISCAL is not null and "
                                          "NR_NOTA_FISCAL > 0 order by ID_NF_COMERCIO");
}
std::optional<int> DocumentImport::documentoImportado(const KitRow&) { return std::nullopt; }
void DocumentImport::carregaConfiguracaoCartao(int) {}
void DocumentImport::copiaOpcaoPreco(int) {}
void DocumentImport::Pc_InsertMovNfComercio(const KitRow&) {}
void DocumentImport::Pc_InsertMovNfComercioItens(const KitRow&) {}
std::string FRetiraTexto(const std::string& a, const std::string& b) { return a + "\r" + b; }
} // namespace intake
