#pragma once
// "Atualização Diária": the window in which the head office picks an open trip, the due date of the bank
// slips and a processing type, and runs the daily update with "Processar". The run itself is
// `intake::AtualizacaoDiaria`; the window shows what the driver needs and acts on what it answers.

#include "intake/daily_update.h"

#include <QDialog>

#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {

class TfrmMenuPrincipal;
class InteracaoJanela;

class TfrmAtualizacaoDiaria : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAtualizacaoDiaria(TfrmMenuPrincipal& main, QWidget* parent = nullptr);
    ~TfrmAtualizacaoDiaria() override;

    // "Processar".
    void processar();
    // The open trips, loaded again.
    void carregaViagens();

    intake::AmbienteAtualizacaoDiaria& ambiente() { return ambiente_; }
    QComboBox* cbKit() const { return cbKit_; }
    QLineEdit* edVencto() const { return edVencto_; }
    QRadioButton* tipo(int i) const { return tipos_.at(i); }
    QPushButton* bttProcessar() const { return bttProcessar_; }
    QPushButton* bttSair() const { return bttSair_; }
    QLabel* lblStatus() const { return lblStatus_; }
    QLabel* lblPainel() const { return lblPainel_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TfrmMenuPrincipal& main_;
    intake::AmbienteAtualizacaoDiaria ambiente_;
    std::unique_ptr<InteracaoJanela> interacao_;
    std::vector<intake::ViagemAberta> viagens_;
    QComboBox* cbKit_ = nullptr;
    QLineEdit* edVencto_ = nullptr;
    std::vector<QRadioButton*> tipos_;
    QButtonGroup* grupoTipo_ = nullptr;
    QPushButton* bttProcessar_ = nullptr;
    QPushButton* bttSair_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QFrame* painel_ = nullptr;
    QLabel* lblPainel_ = nullptr;
    bool executando_ = false;
};

// Registers the window as the main window's daily update command.
void registerAtualizacaoDiaria(TfrmMenuPrincipal& main);

} // namespace ui
