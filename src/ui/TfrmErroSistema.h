#pragma once
// The error window: the explanation of an error in Portuguese, its technical text and a support request.

#include "app/interaction.h"
#include "forms/error_translation.h"
#include "forms/support_report.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace ui {

using Mailer = std::function<bool(const std::string& to, const std::string& subject, const std::string& body,
                                  const std::vector<std::string>& attachments)>;

class TfrmComentarioUsuario : public QDialog {
    Q_OBJECT
public:
    TfrmComentarioUsuario(QWidget* parent, app::Interaction& ui);
    QPlainTextEdit* comment(int i) const { return comments_[i]; }
    bool cancelled() const { return cancelled_; }
    void enviar();
    void fechar();
    std::string text(int i) const;

private:
    app::Interaction& ui_;
    QPlainTextEdit* comments_[3];
    bool cancelled_ = false;
};

class TfrmDetalhesTecnicos : public QDialog {
    Q_OBJECT
public:
    TfrmDetalhesTecnicos(QWidget* parent, const std::string& text);
};

class TfrmErroSistema : public QDialog {
    Q_OBJECT
public:
    struct Context {
        std::string picturePath;          // the screen picture, deleted when the window closes
        forms::IndexSegments segments;    // index lookups on the central database
        std::function<void(forms::SupportReport&)> fillReport; // company, user and dates
        std::string supportAddress;
        std::string ftpHost; // the FTP server of the settings, for FTP failures that do not name it
        Mailer mailer;
        // Runs the main window's show-all command when a foreign key refused the operation.
        std::function<void()> showAll;
        // Runs a modal child window (the support request, the technical details); by default exec().
        std::function<void(QDialog&)> runModal;
    };

    TfrmErroSistema(QWidget* parent, app::Interaction& ui, const std::string& message, Context ctx);
    ~TfrmErroSistema() override;

    std::string motivo() const;
    std::string instrucoes() const;
    const std::string& untranslated() const { return untranslated_; }

    void enviarEmail();
    void detalhesTecnicos();
    void fechar();

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void removePicture();
    void runModal(QDialog& dlg);

    app::Interaction& ui_;
    Context ctx_;
    std::string untranslated_;
    std::string comments_[3];
    bool cancelled_ = false;
    QPlainTextEdit* motivo_;
    QPlainTextEdit* instrucoes_;
};

} // namespace ui
