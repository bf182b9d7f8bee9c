/*
 * Implements app::Interaction with Qt widgets: modal message boxes with Portuguese button texts,
 * progress and status labels, a nested busy cursor, short pauses, and opening files or folders
 * through the desktop. When the desktop refuses a file, a window of the program shows it; for a
 * folder, a message gives its path. InteracaoJanela writes progress to its own label and bar
 * instead.
 */
#include "ui/support/gui_interaction.h"

#include "app/settings.h"
#include "platform/platform.h"
#include "ui/TfrmLogErros.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace ui {

namespace {

// A window manager fits the title bar to the box, which Qt sizes to its text: a short text cut the title
// ("Aviso...tema"). The box is made wide enough for its whole title and the title bar's buttons.
void cabeOTitulo(QMessageBox& box) {
    // Example: a title 200 pixels wide gives a spacer of 360. The spacer becomes a new last row
    // spanning every column, and the grid layout takes ownership of it.
    const int largura = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + 160;
    if (auto* grade = qobject_cast<QGridLayout*>(box.layout()))
        grade->addItem(new QSpacerItem(largura, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                       grade->rowCount(), 0, 1, grade->columnCount());
}

} // namespace

GuiInteraction::GuiInteraction(QWidget* parent) : parent_(parent) {
    // The path is made absolute before it becomes a file URL. These defaults can be replaced,
    // since openTextFile and openFolder call whatever the members hold.
    abreNoDesktop = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(qs(path)).absoluteFilePath()));
    };
    abrePastaNoDesktop = [](const std::string& path) { return platform::openFolderWithDesktop(path); };
}

void GuiInteraction::message(app::MessageKind kind, const std::string& title, const std::string& text) {
    QMessageBox box(parent_);
    box.setText(qs(text));
    switch (kind) {
    case app::MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case app::MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case app::MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case app::MessageKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // A plain message carries no title of its own.
    box.setWindowTitle(kind == app::MessageKind::Plain ? QString("Corvana Central") : qs(title));
    box.setStandardButtons(QMessageBox::Ok);
    cabeOTitulo(box);
    // Lifts one level of the override cursor before the box waits for the user.
    QApplication::restoreOverrideCursor();
    box.exec();
}

bool GuiInteraction::askYesNo(const std::string& title, const std::string& text, bool defaultYes) {
    QMessageBox box(QMessageBox::Question, qs(title), qs(text), QMessageBox::Yes | QMessageBox::No, parent_);
    box.button(QMessageBox::Yes)->setText("&Sim");
    box.button(QMessageBox::No)->setText("&Não");
    // The default button is the one Enter picks.
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    cabeOTitulo(box);
    return box.exec() == QMessageBox::Yes;
}

app::Answer GuiInteraction::askYesNoCancel(const std::string& title, const std::string& text,
                                           app::Answer def) {
    QMessageBox box(QMessageBox::Question, qs(title), qs(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
    box.button(QMessageBox::Yes)->setText("&Sim");
    box.button(QMessageBox::No)->setText("&Não");
    box.button(QMessageBox::Cancel)->setText("Cancelar");
    box.setDefaultButton(def == app::Answer::Yes  ? QMessageBox::Yes
                         : def == app::Answer::No ? QMessageBox::No
                                                  : QMessageBox::Cancel);
    cabeOTitulo(box);
    // Any result other than Yes or No maps to Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return app::Answer::Yes;
    case QMessageBox::No:
        return app::Answer::No;
    default:
        return app::Answer::Cancel;
    }
}

// Without a progress label the text goes to the status label. processEvents, with user input
// excluded, lets the repaint show during long work without letting clicks through.
void GuiInteraction::progressText(const std::string& text) {
    if (progressLabel_) {
        progressLabel_->setText(qs(text));
        progressLabel_->repaint();
    } else {
        status(text);
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void GuiInteraction::progressPosition(int position, int maximum) {
    // Ignored when no progress bar is set.
    if (!progressBar_) return;
    progressBar_->setMaximum(maximum);
    progressBar_->setValue(position);
    progressBar_->repaint();
}

void GuiInteraction::status(const std::string& text) {
    if (!status_) return;
    status_->setText(qs(text));
    status_->repaint();
}

// busy(true) nests, while busy(false) unwinds every level at once. Three busy(true) calls followed
// by one busy(false) restore the cursor three times.
void GuiInteraction::busy(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
    } else {
        while (busyDepth_ > 0) {
            QApplication::restoreOverrideCursor();
            --busyDepth_;
        }
    }
}

// A local event loop ends when the single-shot timer fires. User input is excluded while it waits,
// and zero or negative times return at once.
void GuiInteraction::pause(int milliseconds) {
    if (milliseconds <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void GuiInteraction::openTextFile(const std::string& path) {
    if (abreNoDesktop && abreNoDesktop(path)) return;
    // No program of the desktop took it: the program shows it (open beside the windows, not modal).
    auto* w = new TfrmLogErros(qs(path), parent_ ? parent_->window() : nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setModal(false);
    w->show();
    w->raise();
}

void GuiInteraction::openFolder(const std::string& path) {
    // When the open hook succeeds nothing more is done. Otherwise the warning gives the full path.
    if (abrePastaNoDesktop && abrePastaNoDesktop(path)) return;
    // No file manager took it: the user learns where the folder is.
    message(
        app::MessageKind::Warning, app::kTitleAviso,
        "Não foi possível abrir a pasta: nenhum gerenciador de arquivos respondeu.\nAbra-a pelo caminho:\n" +
            path);
}

void InteracaoJanela::progressText(const std::string& text) {
    if (!texto_) return;
    texto_->setText(QString::fromStdString(text));
    // The label is shown first, in case it was hidden, before it is repainted.
    texto_->show();
    texto_->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void InteracaoJanela::progressPosition(int position, int maximum) {
    // Ignored when no bar is set.
    if (!barra_) return;
    barra_->setMaximum(maximum);
    barra_->setValue(position);
    barra_->repaint();
}

} // namespace ui
