/*
 * Paints a reports::Documento on any paged Qt device through one painter class. The painter walks
 * the body bands from top to bottom and keeps a vertical cursor in millimetres. Before a band
 * would run into the footer strip, it closes the page and starts a new one. Each page opens with
 * the page-header bands, plus the title bands on page one, and closes with a footer line of
 * company, program name, date and page number. renderReport fixes the A4 landscape layout before
 * painting, and both salvaPdf and the preview dialog go through it, so preview, printout and PDF
 * get the same pages.
 */
#include "ui/support/report_renderer.h"

#include "ui/support/gui_interaction.h"

#include <QAction>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QToolBar>

namespace ui {

namespace {

using reports::Alinhamento;
using reports::Celula;
using reports::Documento;
using reports::Faixa;
using reports::TipoFaixa;

// Millimetres kept free above the first band, below the footer, and for the footer itself;
// limite() takes the last two off the page height.
constexpr double kTopo = 8, kBase = 8, kRodapePagina = 7;

// Zero margins, so coordinates are measured from the paper's edge; the side margin is added by
// hand through reports::kMargem.
QPageLayout layoutA4() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// The constructor starts painting on the device and pinta() ends it, so one Pintor paints one
// document, once.
class Pintor {
public:
    Pintor(const Documento& d, QPagedPaintDevice& dev) : d_(d), dev_(dev), p_(&dev) {
        // Turns millimetres into device pixels: at 300 dpi mm_ is 300 / 25.4 ≈ 11.81, so a 5 mm
        // band is about 59 pixels tall.
        mm_ = dev.logicalDpiX() / 25.4;
        p_.setRenderHint(QPainter::Antialiasing);
        p_.setRenderHint(QPainter::SmoothPixmapTransform);
        // The logo bytes are decoded as JPEG; if decoding fails, logo_ stays null and faixa()
        // leaves the logo out.
        if (!d.logo.empty()) logo_.loadFromData(d.logo.data(), static_cast<int>(d.logo.size()), "JPEG");
    }

    // Returns the page count, or 0 when the painter never became active; salvaPdf treats 0 as
    // failure.
    int pinta() {
        if (!p_.isActive()) return 0; // the device cannot be painted on (a file that cannot be written)
        iniciaPagina();
        const auto& corpo = d_.corpo;
        for (std::size_t i = 0; i < corpo.size(); ++i) {
            const Faixa& f = corpo[i];
            // precisa is the height that must fit below the cursor, grown by the bands that must
            // stay on the same page; a 6 mm heading followed by 5 mm column titles and a 4 mm row
            // needs 15 mm.
            double precisa = f.altura;
            // A heading stays with its column titles and first row; a section's last row stays with its
            // footer, so that no footer opens a page alone.
            if (f.tipo == TipoFaixa::Cabecalho)
                for (std::size_t k = i + 1; k < corpo.size() && k <= i + 2; ++k)
                    precisa += corpo[k].altura;
            if (f.tipo == TipoFaixa::Detalhe && i + 1 < corpo.size() &&
                corpo[i + 1].tipo == TipoFaixa::Rodape)
                precisa += corpo[i + 1].altura;
            // Spacer bands never force a break; any other band that would pass limite() closes the
            // page first.
            if (f.tipo != TipoFaixa::Espaco && y_ + precisa > limite()) {
                novaPagina();
                // A detail row carried to a new page is preceded by the band at its cabecalhoSecao
                // index again; a negative index means nothing is repeated.
                if (f.tipo == TipoFaixa::Detalhe && f.cabecalhoSecao >= 0)
                    faixa(corpo[static_cast<std::size_t>(f.cabecalhoSecao)]);
            }
            // A spacer that does not fit is dropped instead of being carried to the next page.
            if (f.tipo == TipoFaixa::Espaco && y_ + f.altura > limite()) continue;
            faixa(f);
        }
        // The last page gets its footer here; every earlier page got its footer in novaPagina().
        rodapePagina();
        p_.end();
        return pagina_;
    }

private:
    // Lowest y a band may reach: the page height minus the bottom margin and the footer strip.
    double limite() const { return reports::kAlturaPagina - kBase - kRodapePagina; }
    double px(double mm) const { return mm * mm_; }

    // Puts the cursor back at the top margin; the title bands follow the page header only on page
    // one.
    void iniciaPagina() {
        y_ = kTopo;
        for (const Faixa& f : d_.cabecalhoPagina)
            faixa(f);
        if (pagina_ == 1)
            for (const Faixa& f : d_.faixaTitulo)
                faixa(f);
    }

    // The footer belongs to the page being closed, so it is painted before newPage() and before
    // pagina_ is incremented, and it shows the old page number.
    void novaPagina() {
        rodapePagina();
        dev_.newPage();
        ++pagina_;
        iniciaPagina();
    }

    QFont fonte(double pontos, bool negrito) const {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(pontos);
        f.setBold(negrito);
        // No ligatures: the printed words stay searchable letter by letter ("confirmar", not a glyph "fi").
        f.setStyleStrategy(QFont::PreferNoShaping);
        return f;
    }

    void texto(const Celula& c, double y, double altura) {
        const double x = reports::kMargem + c.x;
        // A width of 0 or less runs the cell to the right end of the usable width, so a cell at x
        // = 200 with no width gets kLarguraUtil − 200.
        const double largura = c.largura > 0 ? c.largura : reports::kLarguraUtil - c.x;
        const QFont f = fonte(c.pontos, c.negrito);
        p_.setFont(f);
        // The metrics are taken on the device, so elision measures in the same pixels the drawing
        // uses.
        QFontMetricsF fm(f, &dev_);
        // Figures keep a gap from the column at their right.
        const double folga = c.alinhamento == Alinhamento::Direita ? 2.5 : 0.8;
        const QRectF r(px(x), px(y), px(largura) - px(folga), px(altura));
        // Text wider than the cell is cut short with an ellipsis instead of running into the next
        // column.
        const QString t = fm.elidedText(qs(c.texto), Qt::ElideRight, r.width());
        Qt::Alignment a = Qt::AlignVCenter;
        a |= c.alinhamento == Alinhamento::Direita  ? Qt::AlignRight
             : c.alinhamento == Alinhamento::Centro ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
        p_.drawText(r, static_cast<int>(a), t);
    }

    void linhaHorizontal(double x1, double x2, double y, double espessura = 0.25) {
        p_.setPen(QPen(Qt::black, px(espessura)));
        p_.drawLine(QPointF(px(reports::kMargem + x1), px(y)), QPointF(px(reports::kMargem + x2), px(y)));
    }

    // y is captured once, so the decoration, the cells and the logo all share the band's top
    // before the cursor moves on.
    void faixa(const Faixa& f) {
        const double y = y_;
        switch (f.tipo) {
        case TipoFaixa::CabecalhoColuna:
            p_.fillRect(QRectF(px(reports::kMargem), px(y), px(reports::kLarguraUtil), px(f.altura)),
                        QColor(225, 225, 225));
            linhaHorizontal(0, reports::kLarguraUtil, y + f.altura, 0.2);
            break;
        case TipoFaixa::Rodape:
            linhaHorizontal(0, reports::kLarguraUtil, y + 0.3, 0.2);
            break;
        case TipoFaixa::Cabecalho:
            linhaHorizontal(0, reports::kLarguraUtil, y + f.altura - 0.6, 0.35);
            break;
        // Signature bands draw one line per cell at mid-height and no text, then return after
        // moving the cursor.
        case TipoFaixa::Assinatura:
            for (const Celula& c : f.celulas)
                linhaHorizontal(c.x, c.x + c.largura, y + f.altura / 2, 0.3);
            y_ += f.altura;
            return;
        default:
            break;
        }
        p_.setPen(Qt::black);
        for (const Celula& c : f.celulas)
            texto(c, y, f.altura);
        if (f.logo && !logo_.isNull()) {
            // At the right of the band, at most 45 x 18 mm, keeping its proportions.
            const QSizeF caixa(45, 18);
            // A 400 × 100 image becomes 45 × 11.25 mm; a 100 × 100 image becomes 18 × 18 mm.
            QSizeF s = QSizeF(logo_.size()).scaled(caixa, Qt::KeepAspectRatio);
            const QRectF r(px(reports::kLarguraPagina - reports::kMargem - s.width()), px(y), px(s.width()),
                           px(s.height()));
            p_.drawImage(r, logo_);
        }
        y_ += f.altura;
    }

    void rodapePagina() {
        // The footer line sits 1.5 mm below limite(), inside the strip the body never reaches.
        const double y = reports::kAlturaPagina - kBase - kRodapePagina + 1.5;
        linhaHorizontal(0, reports::kLarguraUtil, y, 0.3);
        const double h = 5;
        // Four cells share one line, with x offsets in millimetres from the margin: company at
        // 0–110, program name centred at 110–167, date at 177–237, page number at 240–277.
        texto({d_.empresa, 0, 110, Alinhamento::Esquerda, false, 7}, y + 0.5, h);
        texto({reports::kNomePrograma, 110, 57, Alinhamento::Centro, true, 7}, y + 0.5, h);
        texto({reports::textoData(d_), 177, 60, Alinhamento::Direita, false, 7}, y + 0.5, h);
        texto({reports::textoPagina(pagina_), 240, 37, Alinhamento::Direita, false, 7}, y + 0.5, h);
    }

    const Documento& d_;
    QPagedPaintDevice& dev_;
    QPainter p_;
    QImage logo_;
    double mm_ = 1;
    double y_ = 0;
    int pagina_ = 1;
};

} // namespace

// A QPrinter is also put in full-page mode, so its own margins do not shift the millimetre
// coordinates.
int renderReport(const reports::Documento& d, QPagedPaintDevice& device) {
    device.setPageLayout(layoutA4());
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    Pintor pintor(d, device);
    return pintor.pinta();
}

bool salvaPdf(const reports::Documento& d, const std::string& path) {
    QPdfWriter pdf(qs(path));
    pdf.setTitle(qs(d.titulo));
    pdf.setCreator(qs(reports::kNomePrograma));
    // The resolution is set before renderReport builds its painter, which reads the DPI when it is
    // constructed.
    pdf.setResolution(300);
    pdf.setPageLayout(layoutA4());
    return renderReport(d, pdf) > 0;
}

ReportPreview::ReportPreview(reports::Documento d, QWidget* parent)
    : QPrintPreviewDialog(parent), doc_(std::move(d)) {
    setWindowTitle(qs(doc_.titulo));
    printer()->setPageLayout(layoutA4());
    printer()->setFullPage(true);
    printer()->setDocName(qs(doc_.titulo));
    // Each paint request repaints the whole document and records the page count that paginas()
    // returns.
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { paginas_ = renderReport(doc_, *p); });
    // The Salvar PDF action is added only when the dialog has a toolbar child to hold it.
    if (auto* barra = findChild<QToolBar*>()) {
        QAction* pdf = barra->addAction("Salvar PDF");
        pdf->setObjectName("actSalvarPdf");
        connect(pdf, &QAction::triggered, this, &ReportPreview::salvarPdf);
    }
    resize(1100, 760);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::salvarPdf() {
    const QString nome =
        QFileDialog::getSaveFileName(this, "Salvar PDF", qs(doc_.titulo) + ".pdf", "PDF (*.pdf)");
    // Cancelling the dialog gives an empty name, and nothing is written.
    if (!nome.isEmpty()) salvaPdf(doc_, ss(nome));
}

} // namespace ui
