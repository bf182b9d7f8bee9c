#pragma once
// The base of the main window: the multiple-document frame, its status bar, the record toolbar, the
// session copy, the permission registry and the application's error hook.

#include "app/central.h"
#include "app/interaction.h"
#include "forms/dataset.h"
#include "ui/TfrmErroSistema.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QMdiArea;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace ui {

class TfrmCadastroPadrao;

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
    std::string jpggerado; // the last error screenshot; every screenshot is deleted when the program ends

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
    // Called by child windows when they close; the control panel stays hidden once hidden.
    virtual void PainelControle() {}

    // ---- the record toolbar: operations on the data of the active register window ----

    // The current data, published by the register window activated last; every record operation does
    // nothing while it is unset.
    forms::Dataset* dsAtual = nullptr;
    QPointer<TfrmCadastroPadrao> cadastroAtual;
    QTabWidget* PageControl = nullptr;
    std::string mywhere;        // empty, "BUSCARAPIDA" or "where ..."
    std::string myorderby;      // empty or "order by ..."
    std::string ProcGen;        // procedure returning new keys in "id", or empty
    bool AbortarProcesso = false;
    std::string sFichaTabela = "F"; // "F" record page, "T" grid page
    std::string ProcuraRegistro;
    void publicaDadosAtuais(TfrmCadastroPadrao* janela, forms::Dataset* ds, const std::string& where,
                            const std::string& orderBy, QTabWidget* pages);
    void limpaDadosAtuais();

    void bttIncluirClick();
    void bttSalvarClick();
    void bttAtualizaClick();
    void bttExcluirClick();
    void bttCancelarClick();
    void bttMostrarTodosClick();
    void bttPesquisaClick();
    void bttOrdenaClick();
    void bttFichaClick();
    void bttPrimeiroClick();
    void bttAnteriorClick();
    void bttSeguinteClick();
    void bttUltimoClick();
    void bttFecharClick();
    // "Registros: 000.012 de 001.234" in the first panel of the status bar.
    void TotalRegistros();

    // Save: new keys by maximum (or by the procedure ProcGen when the data names a generator), post,
    // apply, commit retaining. A failure leaves the record in edit and is raised.
    void salvar(forms::Dataset& ds, TfrmCadastroPadrao* janela);
    // Before leaving an edited record: ask "Salvar alterações ?" when the parameter row wants it (or save
    // without asking). False when the user cancelled.
    bool ofereceSalvar();
    // The parameter ST_CONFIRMA_SAIR is "S".
    bool confirmaSair();
    // Shows or hides the fourteen record commands.
    void mostraComandos(bool visible);
    // Runs a command: a refusal (forms::Abort) ends it silently, any other error reaches the error window.
    void executa(const std::function<void()>& command);

    // How the error window sends mail and runs its modal children (tests replace these).
    Mailer mailer;
    std::function<void(QDialog&)> runModal;
    // Where the error window's "Salvar relatório…" writes (tests); by default the folder dialog.
    std::function<std::optional<std::string>()> escolhePasta;
    // Set when the user confirmed leaving the program.
    bool closing() const { return closing_; }
    // Ends the program after a failed connect on the first show (the message was shown); tests replace it.
    std::function<void()> encerrar;
    void encerraPrograma();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    QMenu* menuArquivo_ = nullptr;
    QMenu* menuTabelas_ = nullptr;
    QMenu* menuAjuda_ = nullptr;
    QAction* actSair_ = nullptr;
    QAction* actSobre_ = nullptr;
    QWidget* centralArea_ = nullptr;

private:
    void atualizaNavegacao();
    app::Central& central_;
    app::Interaction& ui_;
    QMdiArea* mdi_ = nullptr;
    QLabel* panels_[3] = {};
    QToolBar* toolbar_ = nullptr;
    std::map<std::string, QPushButton*> buttons_;
    bool closing_ = false;
    bool mostrada_ = false;
    // The error screenshots of this run: a mail program started from the error window may read its
    // attachment after the window has closed.
    std::vector<std::string> capturas_;
};

} // namespace ui
