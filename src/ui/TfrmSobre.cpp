/*
 * An about box with a large bold product name, a fixed version label, the running executable's
 * date label, and three contact links. The link addresses come from the Suporte section of the
 * central's settings file, each with a built-in default. The links open in the system browser or
 * mail program, and Fechar accepts the dialog.
 */
#include "ui/TfrmSobre.h"

#include "app/ini_file.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "ui/support/gui_interaction.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

namespace {
// Makes a label holding a single HTML anchor. Both address and visible text are HTML-escaped, so
// characters such as & or quotes taken from the settings file cannot break the markup.
QLabel* link(const QString& url, const QString& text, QWidget* parent) {
    auto* l =
        new QLabel(QString("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()), parent);
    l->setOpenExternalLinks(true);
    l->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return l;
}
} // namespace

TfrmSobre::TfrmSobre(app::Central& central, QWidget* parent) : QDialog(parent) {
    setObjectName("frmSobre");
    setWindowTitle("Sobre o Corvana Central");
    // The settings are read once, when the dialog is built. A later edit of the file shows only in
    // a newly opened dialog.
    const app::IniFile ini(central.settingsFile());
    const QString site = qs(ini.read("Suporte", "site", "https://www.corvana.com.br"));
    const QString info = qs(ini.read("Suporte", "emailinfo", "contato@corvana.com.br"));
    const QString suporte = qs(ini.read("Suporte", "emailsuporte", "suporte@corvana.com.br"));

    auto* lay = new QVBoxLayout(this);
    auto* product = new QLabel("Corvana Central", this);
    QFont f = product->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    product->setFont(f);
    lay->addWidget(product);
    lay->addWidget(new QLabel("Versão 1.1", this));
    auto* date = new QLabel(qs(app::executableDateLabel(platform::executablePath())), this);
    date->setObjectName("lblAtualizacao");
    lay->addWidget(date);
    lay->addWidget(new QLabel("Entre em Contato Conosco", this));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Visite nosso site:", this), 0, 0);
    grid->addWidget(link(site, site, this), 0, 1);
    grid->addWidget(new QLabel("Mais informações:", this), 1, 0);
    grid->addWidget(
        link("mailto:" + info + "?subject=" + QUrl::toPercentEncoding("Corvana Empresa"), info, this), 1, 1);
    grid->addWidget(new QLabel("Em caso de dúvidas:", this), 2, 0);
    grid->addWidget(
        link("mailto:" + suporte + "?subject=" + QUrl::toPercentEncoding("Dúvidas Corvana Empresa"), suporte,
             this),
        2, 1);
    lay->addLayout(grid);
    lay->addStretch();
    auto* fechar = new QPushButton("&Fechar", this);
    fechar->setObjectName("bttFechar");
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(fechar, 0, Qt::AlignRight);
    // A fixed dialog with its close box; Esc closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is at least 420 by 260, larger when the laid-out content needs more, and then
    // fixed.
    setFixedSize(sizeHint().expandedTo(QSize(420, 260)));
}

} // namespace ui
