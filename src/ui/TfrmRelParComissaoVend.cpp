/*
 * Lays out the commission report's parameters (start date, end date and seller) in the base
 * window's panel and refills the seller list on each show. On print it checks the choices with
 * reports::verificaComissao, builds the document with TfrmRelComissaoVend::monta and shows it in a
 * local preview. abreComissaoVendedores opens the window as application-modal and deletes it when
 * it closes.
 */
#include "ui/TfrmRelParComissaoVend.h"

#include "app/settings.h"
#include "reports/commission_report.h"
#include "ui/TfrmMenuPrincipal.h"
#include "ui/TfrmRelComissaoVend.h"
#include "ui/TfrmRelatorioViagem.h"
#include "ui/support/gui_interaction.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace ui {

namespace {

// Converts a Qt date-time to db::Timestamp with the milliseconds set to 0.
db::Timestamp momento(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return {db::Date{d.year(), d.month(), d.day()}, db::Time{h.hour(), h.minute(), h.second(), 0}};
}

} // namespace

TfrmRelParComissaoVend::TfrmRelParComissaoVend(TfrmClassePrincipal& principal, QWidget* parent)
    : TfrmParametroRelatorio(principal, parent) {
    setObjectName("frmRelParComissaoVend");
    setWindowTitle("Comissão dos Vendedores");
    auto* g = new QGridLayout(pnParametros);
    g->addWidget(new QLabel("Período", pnParametros), 0, 0);
    // The moment the window opened, a month back and a day back.
    const QDateTime agora = QDateTime::currentDateTime();
    // Both ends keep the opening time of day, 31 days and 1 day back, but only the day is
    // displayed.
    dtInicial = new QDateTimeEdit(agora.addDays(-31), pnParametros);
    dtInicial->setObjectName("dtInicial");
    dtFinal = new QDateTimeEdit(agora.addDays(-1), pnParametros);
    dtFinal->setObjectName("dtFinal");
    for (QDateTimeEdit* d : {dtInicial, dtFinal}) {
        d->setDisplayFormat("dd/MM/yyyy");
        d->setCalendarPopup(true);
    }
    g->addWidget(dtInicial, 1, 0);
    g->addWidget(new QLabel("a", pnParametros), 1, 1);
    g->addWidget(dtFinal, 1, 2);
    g->addWidget(new QLabel("Vendedor", pnParametros), 2, 0, 1, 3);
    cbVendedor = new QComboBox(pnParametros);
    cbVendedor->setObjectName("cbVendedor");
    g->addWidget(cbVendedor, 3, 0, 1, 3);
    g->setRowStretch(4, 1);
    btnImprimir->setToolTip("Imprimir este documento (Alt + I)");
    setDesignGeometry(QPoint(0, 0), QSize(380, 190));
}

void TfrmRelParComissaoVend::FormShow() {
    TfrmParametroRelatorio::FormShow();
    if (!bAcesso) return;
    // Each item holds the seller's ID_PESSOA as qlonglong data. The list starts with nothing
    // selected, so a seller must be picked.
    cbVendedor->clear();
    db::Statement q(principal().central().centralTx(), reports::kSqlVendedores);
    q.open();
    while (q.fetch())
        cbVendedor->addItem(qs(q.asText("NM_PESQUISA")),
                            QVariant::fromValue(static_cast<qlonglong>(q.asInt("ID_PESSOA"))));
    cbVendedor->setCurrentIndex(-1);
}

void TfrmRelParComissaoVend::Imprimir() {
    db::Transaction& tx = principal().central().centralTx();
    std::optional<int> vendedor;
    // With no selection, vendedor stays empty and reaches verificaComissao as it is.
    if (cbVendedor->currentIndex() >= 0) vendedor = static_cast<int>(cbVendedor->currentData().toLongLong());
    const db::Timestamp de = momento(dtInicial->dateTime()), ate = momento(dtFinal->dateTime());
    // A returned message means refusal: it is shown, the focus goes to the seller list when none
    // was picked, and nothing is printed.
    if (auto recusa = reports::verificaComissao(tx, vendedor, de, ate)) {
        principal().interaction().message(app::MessageKind::Warning, app::kTitleAviso, *recusa);
        if (!vendedor) cbVendedor->setFocus();
        return;
    }
    // Only the dates reach monta; the times in de and ate are used only by the check above.
    auto doc = TfrmRelComissaoVend::monta(tx, *vendedor, de.date, ate.date);
    if (!doc) return;
    // The seller as the window shows it.
    for (auto& f : doc->cabecalhoPagina)
        if (f.celulas.size() == 2 && f.celulas[0].texto == "Vendedor:")
            f.celulas[1].texto = ss(cbVendedor->currentText());
    // The cell beside "Vendedor:" now holds the list's text. The preview is a local object,
    // destroyed when Imprimir returns.
    TfrmRelComissaoVend relatorio(std::move(*doc), this);
    mostraRelatorio(principal(), relatorio);
}

TfrmRelParComissaoVend* abreComissaoVendedores(TfrmMenuPrincipal& main) {
    auto* w = new TfrmRelParComissaoVend(main, &main);
    // Its own set of title bar buttons: a window of fixed size offers no maximise button.
    w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
    w->setWindowModality(Qt::ApplicationModal);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->ativar();
    return w;
}

} // namespace ui
