#pragma once
// Paints a report (reports::Documento) on A4 landscape pages: the title band on the first page, the page
// header and footer with the page number on every page, a section's column titles again where its rows
// go on over a page break. The same painting serves the preview, the printer and the PDF file.

#include "reports/report_document.h"

#include <QPrintPreviewDialog>

#include <memory>
#include <string>

class QPagedPaintDevice;
class QPrinter;

namespace ui {

// Paints the whole document on the device; returns the number of pages.
int renderReport(const reports::Documento& d, QPagedPaintDevice& device);

// Writes the document as a PDF file; false when the file cannot be written.
bool salvaPdf(const reports::Documento& d, const std::string& path);

// The report's preview, from which the user prints it or saves it as a PDF ("Salvar PDF").
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreview(reports::Documento d, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const reports::Documento& documento() const { return doc_; }
    int paginas() const { return paginas_; }
    // Saves the PDF after asking for the file name.
    void salvarPdf();

private:
    reports::Documento doc_;
    int paginas_ = 0;
};

} // namespace ui
