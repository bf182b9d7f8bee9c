/*
 * Implements the program's interaction interface with Qt widgets: modal message and question boxes
 * with Portuguese button texts, progress and status output into optional labels and a bar, a
 * nestable wait cursor, a pause that keeps painting, and opening files and folders through the
 * desktop. InteracaoJanela offers the same progress calls for a window's own label and bar.
 * Progress calls repaint at once and process pending non-input events, so long work shows its
 * state while user input stays queued.
 */
#include "ui/gui_interaction.h"

#include "ui/TfrmLogErros.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace ui {

GuiInteraction::GuiInteraction(QWidget* parent) : parent_(parent) {
    // abreNoDesktop is a replaceable member. By default it asks the desktop to open the absolute
    // path, and a false return sends openTextFile to its own viewer.
    abreNoDesktop = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(qs(path)).absoluteFilePath()));
    };
}

void GuiInteraction::message(app::MessageKind kind, const std::string& title, const std::string& text) {
    QMessageBox box(parent_);
    box.setText(qs(text));
    switch (kind) {
    case app::MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case app::MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case app::MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case app::MessageKind::Plain: box.setIcon(QMessageBox::NoIcon); break;
    }
    // A plain message carries no title of its own.
    box.setWindowTitle(kind == app::MessageKind::Plain ? QString("Corvana Central") : qs(title));
    box.setStandardButtons(QMessageBox::Ok);
    // Pops one level of the override cursor so the box is not shown under a wait cursor.
    // busyDepth_ is left as it is.
    QApplication::restoreOverrideCursor();
    box.exec();
}

bool GuiInteraction::askYesNo(const std::string& title, const std::string& text, bool defaultYes) {
    QMessageBox box(QMessageBox::Question, qs(title), qs(text), QMessageBox::Yes | QMessageBox::No, parent_);
    box.button(QMessageBox::Yes)->setText("&Sim");
    box.button(QMessageBox::No)->setText("&Não");
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Any result other than Yes counts as No.
    return box.exec() == QMessageBox::Yes;
}

app::Answer GuiInteraction::askYesNoCancel(const std::string& title, const std::string& text, app::Answer def) {
    QMessageBox box(QMessageBox::Question, qs(title), qs(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
    box.button(QMessageBox::Yes)->setText("&Sim");
    box.button(QMessageBox::No)->setText("&Não");
    box.button(QMessageBox::Cancel)->setText("Cancelar");
    box.setDefaultButton(def == app::Answer::Yes  ? QMessageBox::Yes
                         : def == app::Answer::No ? QMessageBox::No
                                                  : QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return app::Answer::Yes;
    case QMessageBox::No: return app::Answer::No;
    // Anything other than Yes or No, including a box closed without choosing a button, maps to
    // Cancel.
    default: return app::Answer::Cancel;
    }
}

void GuiInteraction::progressText(const std::string& text) {
    // Without a progress label the text goes to the status line instead, and status itself does
    // nothing when no status label is set.
    if (progressLabel_) {
        progressLabel_->setText(qs(text));
        progressLabel_->repaint();
    } else {
        status(text);
    }
    // Processes pending events except user input, so the new text paints while clicks and keys
    // wait in the queue.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void GuiInteraction::progressPosition(int position, int maximum) {
    // Without a bar the position is dropped. The maximum is set before the value, so a position
    // outside the old range is still accepted, e.g. 150 of 200 after a range of 100.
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

void GuiInteraction::busy(bool on) {
    // Each busy(true) pushes one wait cursor and counts it. A single busy(false) pops them all,
    // e.g. depth 3 goes to 0 with three restores.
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

void GuiInteraction::pause(int milliseconds) {
    // Zero or negative waits return at once.
    if (milliseconds <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // A local loop runs until the single-shot timer quits it, so painting and timers go on while
    // input events stay queued.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void GuiInteraction::openTextFile(const std::string& path) {
    if (abreNoDesktop && abreNoDesktop(path)) return;
    // No program of the desktop took it: the program shows it (open beside the windows, not modal).
    auto* w = new TfrmLogErros(qs(path), parent_ ? parent_->window() : nullptr);
    // The viewer deletes itself when closed, so nothing else has to free it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setModal(false);
    w->show();
    w->raise();
}

void GuiInteraction::openFolder(const std::string& path) {
    // The desktop call's result is not checked, and folders have no fallback viewer.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(qs(path)).absoluteFilePath()));
}

void InteracaoJanela::progressText(const std::string& text) {
    // Does nothing without a text label. Otherwise the label is shown as well, in case it was
    // hidden.
    if (!texto_) return;
    texto_->setText(QString::fromStdString(text));
    texto_->show();
    texto_->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void InteracaoJanela::progressPosition(int position, int maximum) {
    // Same order as GuiInteraction: the maximum first, so the new position falls inside the range.
    if (!barra_) return;
    barra_->setMaximum(maximum);
    barra_->setValue(position);
    barra_->repaint();
}

} // namespace ui
