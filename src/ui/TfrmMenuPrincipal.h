#pragma once
// The main window: company name and logo, the control panel with the exchange commands, the menu, and
// what the exchange windows share.

#include "app/startup.h"
#include "ui/TfrmClassePrincipal.h"

#include <QStringList>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;

namespace ui {

class TfConfigGerais;

class TfrmMenuPrincipal : public TfrmClassePrincipal {
    Q_OBJECT
public:
    TfrmMenuPrincipal(app::Central& central, app::Interaction& ui, QWidget* parent = nullptr);

    // The creation sequence: connections, parameter row and caption. False when a connection failed and
    // the program must end (the message was shown).
    bool FormCreate();

    // True when an open child window has that name: it is brought to the front.
    bool VerificaFormAtivo(const QString& className, const QString& name);
    // Opens a child window in the frame (the permission check is the window's own).
    QWidget* openChild(QWidget* w);

    void Pc_LogdeErro(int idPessoa, const std::string& message);
    void hideControlPanel() override;
    void PainelControle() override;
    void PcNomeCaption();

    // Parameters loaded by the daily update command.
    app::ExchangeParameters parametros;
    void carregaParametrosAtualizacaoDiaria();

    // Hidden working lists of the exchange.
    QStringList memolog, memoerro, Memo1, ListBox1;

    QGroupBox* painelControle() const { return panel_; }
    QLabel* logo() const { return logo_; }
    QAction* action(const QString& objectName) const;
    QMenu* menuTabelas() const { return menuTabelas_; }
    QMenu* menuAtualizacao() const { return menuAtualizacao_; }
    QMenu* menuRelatorios() const { return menuRelatorios_; }
    QMenu* menuArquivo() const { return menuArquivo_; }

    // The windows of the two exchange commands, registered by the modules that provide them.
    std::function<void(TfrmMenuPrincipal&)> abreAtualizacaoInicial;
    // "Tabelas" > "Faixas de Numeração de Documentos" (also opened by the initial update when fewer than
    // two free blocks of a kind exist).
    std::function<void(TfrmMenuPrincipal&)> abreFaixasNumeracao;
    void comandoFaixasNumeracao();
    std::function<void(TfrmMenuPrincipal&)> abreAtualizacaoDiaria;
    void comandoAtualizacaoInicial();
    void comandoAtualizacaoDiaria();
    void refreshCommands();

    void abreSobre();
    // "Configurações Gerais": the general settings window (brought to the front when open).
    TfConfigGerais* abreConfigGerais();
    // True when the general settings the exchange needs are filled; otherwise "Configurações Gerais
    // Incompleta", and the settings window opens on the missing value.
    bool FcValidarConfGerais();

    // Opens maximised, also where no window manager answers the request.
    void abrirMaximizada();

signals:
    // An exchange command (initial update, daily update, reprocessing) has ended: what the kits' board
    // shows may have changed.
    void kitsAlterados();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void loadLogo();
    void centerPanel();

    QGroupBox* panel_ = nullptr;
    QLabel* logo_ = nullptr;
    QMenu* menuAtualizacao_ = nullptr;
    QMenu* menuRelatorios_ = nullptr;
    QAction* actInicial_ = nullptr;
    QAction* actDiaria_ = nullptr;
    QAction* actFaixas_ = nullptr;
    QAction* actConfig_ = nullptr;
    QPushButton* bttInicial_ = nullptr;
    QPushButton* bttDiaria_ = nullptr;
    bool panelHidden_ = false;
};

} // namespace ui
