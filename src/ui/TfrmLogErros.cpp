/*
 * Dialog that reads a text file once, at construction, and shows it read-only without wrapping,
 * with its native path in a selectable label. Saving copies the file on disk rather than the text
 * shown, and printing sends the contents of the text box to the printer chosen in the print
 * dialog.
 */
#include "ui/TfrmLogErros.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace ui {

namespace {
// The log is written in the system's code page: UTF-8 here, Windows-1252 where the ERP's data is.
QString leTexto(const QString& path) {
    // A file that cannot be opened gives empty text, so the dialog still opens but is blank.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are read again as Latin-1, one character per byte; a lone
    // 0xE9 byte, for example, becomes é.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    return text;
}
} // namespace

TfrmLogErros::TfrmLogErros(const QString& path, QWidget* parent) : QDialog(parent), path_(path) {
    setObjectName("frmLogErros");
    setWindowTitle("Erros Encontrados - " + QFileInfo(path).fileName());
    auto* lay = new QVBoxLayout(this);
    caminho_ = new QLabel("Arquivo: " + QDir::toNativeSeparators(path), this);
    caminho_->setObjectName("lblArquivo");
    caminho_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(caminho_);
    texto_ = new QPlainTextEdit(this);
    texto_->setObjectName("mmLog");
    texto_->setReadOnly(true);
    texto_->setLineWrapMode(QPlainTextEdit::NoWrap);
    texto_->setPlainText(leTexto(path));
    lay->addWidget(texto_, 1);
    auto* botoes = new QHBoxLayout;
    salvar_ = new QPushButton("Salvar como…", this);
    salvar_->setObjectName("bttSalvarComo");
    imprimir_ = new QPushButton("Imprimir", this);
    imprimir_->setObjectName("bttImprimir");
    auto* fechar = new QPushButton("Fechar", this);
    fechar->setObjectName("bttFechar");
    botoes->addWidget(salvar_);
    botoes->addWidget(imprimir_);
    botoes->addStretch();
    botoes->addWidget(fechar);
    lay->addLayout(botoes);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(imprimir_, &QPushButton::clicked, this, &TfrmLogErros::imprimir);
    connect(salvar_, &QPushButton::clicked, this, [this] {
        const QString destino = QFileDialog::getSaveFileName(this, "Salvar como", QFileInfo(path_).fileName(),
                                                             "Texto (*.txt)");
        if (!destino.isEmpty()) salvarComo(destino);
    });
    // Wide enough for the lines of the log.
    const int largura = qBound(560, texto_->fontMetrics().horizontalAdvance(QString(100, 'M')) + 60, 1100);
    resize(largura, 480);
}

bool TfrmLogErros::salvarComo(const QString& destino) {
    // QFile::copy does not overwrite, so any existing target is removed first; if the copy still
    // fails, the user is warned and false is returned.
    QFile::remove(destino);
    if (QFile::copy(path_, destino)) return true;
    QMessageBox::warning(this, "Aviso do Sistema", "Não foi possível gravar o arquivo " + destino);
    return false;
}

void TfrmLogErros::imprimir() {
    QPrinter printer;
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() == QDialog::Accepted) texto_->print(&printer);
}

} // namespace ui
