#pragma once
// The base of the main window: the multiple-document frame, its status bar, the record toolbar, the
// session copy, the permission registry and the application's error hook.

#include "app/central.h"
#include "app/interaction.h"
#include "ui/TfrmErroSistema.h"

#include <QMainWindow>

#include <map>
#include <string>

class QLabel;
class QMdiArea;
class QMenu;
class QPushButton;
class QToolBar;

namespace ui {

class TfrmClassePrincipal : public QMainWindow {
    Q_OBJECT
public:
    TfrmClassePrincipal(app::Central& central, app::Interaction& ui, QWidget* parent = nullptr);
    ~TfrmClassePrincipal() override;

    app::Central& central() const { return central_; }
    app::Interaction& interaction() const { return ui_; }
    QMdiArea* mdiArea() const { return mdi_; }
    QLabel* statusPanel(int i) const { return panels_[i]; }
    QPushButton* recordButton(const std::string& name) const;

    // Session copy, taken each time the window is shown.
    int grupousuario = 0, codusuario = 0, erroconexao = 0;
    std::string loginusuario;
    std::string jpggerado; // the last error screenshot

    bool ConectaBanco();
    int AdicionaID(const std::string& table, const std::string& field);
    bool VerificaPermissoes(const std::string& windowName, const std::string& windowTitle);
    // Registers the child window and its buttons; register windows also get the four standard rights.
    void IncluiObjetos(QWidget* child, bool isRegisterWindow);
    static std::string RetiraCaracteresEspeciais(const std::string& text);

    void ErroSistema(const std::string& message);
    std::string CapturaTela();

    // Hidden from the first child window on (the main window's control panel).
    virtual void hideControlPanel() {}

    // How the error window sends mail and runs its modal children (tests replace these).
    Mailer mailer;
    std::function<void(QDialog&)> runModal;
    // Set when the user confirmed leaving the program.
    bool closing() const { return closing_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    QMenu* menuArquivo_ = nullptr;
    QMenu* menuTabelas_ = nullptr;
    QMenu* menuAjuda_ = nullptr;
    QAction* actSair_ = nullptr;
    QAction* actSobre_ = nullptr;
    QWidget* centralArea_ = nullptr;

private:
    app::Central& central_;
    app::Interaction& ui_;
    QMdiArea* mdi_ = nullptr;
    QLabel* panels_[3] = {};
    QToolBar* toolbar_ = nullptr;
    std::map<std::string, QPushButton*> buttons_;
    bool closing_ = false;
};

} // namespace ui
