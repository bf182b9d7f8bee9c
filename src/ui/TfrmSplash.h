#pragma once
// The start window: backup reminder, start connection and the login with its password change.

#include "app/central.h"
#include "app/interaction.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace ui {

class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    TfrmSplash(app::Central& central, app::Interaction& ui, QWidget* parent = nullptr);
    ~TfrmSplash() override;

    // The locator window, asked when "nomearquivo" is empty; nothing when no file was chosen.
    std::function<std::optional<std::string>()> locate;
    // The program update check, run on the start connection at the end of the show sequence; false when
    // the program must end (it handed over to the updater, or refused to start). An error it raises
    // reaches the application's error hook and the start goes on.
    std::function<bool(app::Central&)> updateCheck;
    // Where the backup tool's file lies (beside the executable by default).
    std::string utilIniFile;

    // The show sequence. False when the program must end.
    bool showSequence();

    void entrar();
    void alterarSenha();
    void cancelar();
    void sair();

    // The program must end (fourth failure, "Sair", or a failed start).
    bool terminated() const { return terminated_; }
    bool loggedIn() const { return loggedIn_; }
    int tentativa() const { return tentativa_; }
    bool alterarSenhaMode() const { return alterarSenha_; }

    QLineEdit* usuario() const { return usuario_; }
    QLineEdit* senha() const { return senha_; }
    QLineEdit* novaSenha() const { return novaSenha_; }
    QLineEdit* repetirSenha() const { return repetirSenha_; }
    QPushButton* bttEntrar() const { return entrar_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* dateLabel() const { return date_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Transaction& startTx();
    void prepareLogin();
    // Login steps 2 to 5 with the counting; false after a refusal.
    bool checkUser(bool clearPasswordOnFailure);
    void endProgram();
    void setChangeMode(bool on);

    app::Central& central_;
    app::Interaction& ui_;
    db::Connection start_;
    std::unique_ptr<db::Transaction> startTx_;
    int tentativa_ = 0;
    bool alterarSenha_ = false;
    bool terminated_ = false;
    bool loggedIn_ = false;
    bool allowClose_ = false;
    bool shownOnce_ = false;

    QLabel* lblUsuario_;
    QLabel* lblSenha_;
    QLineEdit* usuario_;
    QLineEdit* senha_;
    QLabel* lblNova_;
    QLabel* lblRepetir_;
    QLineEdit* novaSenha_;
    QLineEdit* repetirSenha_;
    QFrame* bevel_;
    QPushButton* entrar_;
    QPushButton* sair_;
    QPushButton* alterar_;
    QPushButton* cancelar_;
    QLabel* status_;
    QLabel* date_;
};

} // namespace ui
