#pragma once
// The error window: the explanation of an error in Portuguese, its technical text and a support request.

#include "app/interaction.h"
#include "forms/error_translation.h"
#include "forms/support_report.h"

#include <QDialog>

#include <functional>
#include <optional>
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
    // `kept`: what the user typed in an attempt whose mail could not be started.
    TfrmComentarioUsuario(QWidget* parent, app::Interaction& ui, const std::string (&kept)[3]);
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
        // The screen picture; it stays until the program ends (the mail program reads it after the window
        // has closed).
        std::string picturePath;
        forms::IndexSegments segments;                         // index lookups on the central database
        std::function<void(forms::SupportReport&)> fillReport; // company, user and dates
        std::string supportAddress;
        std::string ftpHost; // the FTP server of the settings, for FTP failures that do not name it
        std::string arquivoConfiguracoes; // the settings file, named where an FTP failure points to its keys
        Mailer mailer;
        // Runs the main window's show-all command when a foreign key refused the operation.
        std::function<void()> showAll;
        // Runs a modal child window (the support request, the technical details); by default exec().
        std::function<void(QDialog&)> runModal;
        // The folder "Salvar relatório…" writes into; nothing when the user cancelled. By default the
        // desktop's folder dialog.
        std::function<std::optional<std::string>()> chooseFolder;
    };

    TfrmErroSistema(QWidget* parent, app::Interaction& ui, const std::string& message, Context ctx);

    std::string motivo() const;
    std::string instrucoes() const;
    const std::string& untranslated() const { return untranslated_; }

    void enviarEmail();
    void detalhesTecnicos();
    void fechar();
    // "Salvar relatório…", offered once the mail program could not be started: the request's text and
    // the screen picture into a folder the user picks.
    void salvarRelatorio();
    QPushButton* bttSalvarRelatorio() const { return salvar_; }
    // The three entries typed in the last support request.
    const std::string& comentario(int i) const { return comments_[i]; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void runModal(QDialog& dlg);

    app::Interaction& ui_;
    Context ctx_;
    std::string untranslated_;
    std::string comments_[3];
    bool cancelled_ = false;
    bool escPressionado_ = false;
    bool naoEnviado_ = false; // the last request could not be handed to the mail program
    std::string relatorio_;   // its text
    QPlainTextEdit* motivo_;
    QPlainTextEdit* instrucoes_;
    QPushButton* salvar_;
};

} // namespace ui
