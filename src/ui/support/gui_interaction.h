#pragma once
// The windows' side of the conversation: message boxes, the status bar, progress labels.

#include "app/interaction.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <functional>
#include <string>

namespace ui {

class GuiInteraction : public app::Interaction {
public:
    explicit GuiInteraction(QWidget* parent = nullptr);

    void setParent(QWidget* w) { parent_ = w; }
    void setStatusLabel(QLabel* l) { status_ = l; }
    void setProgressLabel(QLabel* l) { progressLabel_ = l; }
    void setProgressBar(QProgressBar* b) { progressBar_ = b; }

    void message(app::MessageKind kind, const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text, bool defaultYes) override;
    app::Answer askYesNoCancel(const std::string& title, const std::string& text, app::Answer def) override;
    void progressText(const std::string& text) override;
    void progressPosition(int position, int maximum) override;
    void status(const std::string& text) override;
    void busy(bool on) override;
    void pause(int milliseconds) override;
    void openTextFile(const std::string& path) override;
    void openFolder(const std::string& path) override;

    // Opens a file with the desktop's program; false when none could be started (tests replace it). A
    // text file the desktop cannot open is shown in a window of the program.
    std::function<bool(const std::string&)> abreNoDesktop;
    // Opens a folder with the desktop's file manager; false when none took it (replaceable in tests).
    std::function<bool(const std::string&)> abrePastaNoDesktop;

private:
    QPointer<QWidget> parent_;
    QPointer<QLabel> status_, progressLabel_;
    QPointer<QProgressBar> progressBar_;
    int busyDepth_ = 0;
};

// A window's side of a run: progress on its own label (and bar, when it has one), repainted as the run
// goes; messages, questions, pauses and the cursor as the rest of the program shows them.
class InteracaoJanela : public app::Interaction {
public:
    InteracaoJanela(app::Interaction& base, QLabel* texto, QProgressBar* barra)
        : base_(base), texto_(texto), barra_(barra) {}

    void message(app::MessageKind kind, const std::string& title, const std::string& text) override {
        base_.message(kind, title, text);
    }
    bool askYesNo(const std::string& title, const std::string& text, bool defaultYes) override {
        return base_.askYesNo(title, text, defaultYes);
    }
    app::Answer askYesNoCancel(const std::string& title, const std::string& text, app::Answer def) override {
        return base_.askYesNoCancel(title, text, def);
    }
    void progressText(const std::string& text) override;
    void progressPosition(int position, int maximum) override;
    void status(const std::string& text) override { base_.status(text); }
    void busy(bool on) override { base_.busy(on); }
    void pause(int milliseconds) override { base_.pause(milliseconds); }
    void openTextFile(const std::string& path) override { base_.openTextFile(path); }
    void openFolder(const std::string& path) override { base_.openFolder(path); }

private:
    app::Interaction& base_;
    QPointer<QLabel> texto_;
    QPointer<QProgressBar> barra_;
};

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string ss(const QString& s) {
    return s.toStdString();
}

} // namespace ui
