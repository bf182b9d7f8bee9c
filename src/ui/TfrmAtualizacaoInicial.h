#pragma once
// "Atualização Inicial": the window in which the head office picks the company, seller, assistant,
// region, kit, vehicle, due date and the four number ranges of a kit, and prepares it with "Gerar Banco
// de Dados". The run itself is `kitprep::AtualizacaoInicial`; the window shows what the driver needs
// and acts on what it answers (focus after a refusal, lists reloaded, cleared for the next kit).

#include "kitprep/initial_update.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace ui {

class TfrmMenuPrincipal;
class FaixasModel;
class InteracaoJanela;

class TfrmAtualizacaoInicial : public QDialog {
    Q_OBJECT
public:
    // `pastaLog` is where "LogErros.txt" goes: the executable's folder when empty.
    explicit TfrmAtualizacaoInicial(TfrmMenuPrincipal& main, const std::string& pastaLog = {},
                                    QWidget* parent = nullptr);
    ~TfrmAtualizacaoInicial() override;

    kitprep::AtualizacaoInicial& driver() { return *driver_; }

    // "Gerar Banco de Dados" (also F1).
    void gerar();

    QComboBox* cbEmpresa() const { return cbEmpresa_; }
    QComboBox* cbVendedor() const { return cbVendedor_; }
    QComboBox* cbAjudante() const { return cbAjudante_; }
    QComboBox* cbRegiao() const { return cbRegiao_; }
    QComboBox* cbUfPlaca() const { return cbUfPlaca_; }
    QLineEdit* edNoKit() const { return edNoKit_; }
    QLineEdit* edPlaca() const { return edPlaca_; }
    QLineEdit* edVencto() const { return edVencto_; }
    QTableView* grdPedido() const { return grdPedido_; }
    QTableView* grdNF() const { return grdNF_; }
    QLineEdit* edTotalPedido() const { return edTotalPedido_; }
    QLineEdit* edTotalNF() const { return edTotalNF_; }
    QLineEdit* edClientesNF() const { return edClientesNF_; }
    QLineEdit* edClientesPedido() const { return edClientesPedido_; }
    QLineEdit* edClientesTotal() const { return edClientesTotal_; }
    QProgressBar* pbProgresso() const { return pbProgresso_; }
    QLabel* lblAguarde() const { return lblAguarde_; }
    QLabel* lblProgresso() const { return lblProgresso_; }
    QPushButton* bttGerar() const { return bttGerar_; }
    QPushButton* bttSair() const { return bttSair_; }

    // The selection column of both grids.
    static constexpr int kColunaSelecao = kitprep::FaixaList::ColSelecionado;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaTela();
    void abreListas();
    void abreEmpresas();
    void empresaAlterada();
    void vendedorEscolhido();
    void carregaVeiculo();
    void regiaoEscolhida();
    void celulaClicada(kitprep::FaixaList& lista, FaixasModel* model, const QModelIndex& index);
    void marcaLinha(kitprep::FaixaList& lista, FaixasModel* model, int row);
    void atualizaGrades();
    void preparaProximoKit();
    void focaControle(kitprep::FocoAtualizacaoInicial foco);
    void abreCalendario();
    kitprep::EntradaAtualizacaoInicial entrada() const;

    TfrmMenuPrincipal& main_;
    std::unique_ptr<InteracaoJanela> interacao_;
    std::unique_ptr<kitprep::AtualizacaoInicial> driver_;
    std::vector<kitprep::EmpresaEscolha> empresas_;
    bool executando_ = false;
    bool mostrada_ = false;

    QComboBox *cbEmpresa_ = nullptr, *cbVendedor_ = nullptr, *cbAjudante_ = nullptr, *cbRegiao_ = nullptr,
              *cbUfPlaca_ = nullptr;
    QLineEdit *edNoKit_ = nullptr, *edPlaca_ = nullptr, *edVencto_ = nullptr;
    QToolButton* bttCalendario_ = nullptr;
    QTableView *grdPedido_ = nullptr, *grdNF_ = nullptr;
    FaixasModel *mdPedido_ = nullptr, *mdNF_ = nullptr;
    QLineEdit *edTotalPedido_ = nullptr, *edTotalNF_ = nullptr;
    QLineEdit *edClientesNF_ = nullptr, *edClientesPedido_ = nullptr, *edClientesTotal_ = nullptr;
    QProgressBar* pbProgresso_ = nullptr;
    QLabel *lblAguarde_ = nullptr, *lblProgresso_ = nullptr;
    QPushButton *bttGerar_ = nullptr, *bttSair_ = nullptr, *bttCalcular_ = nullptr;
};

// Makes the "Atualização Inicial" command of the main window open this window modally.
void registerAtualizacaoInicial(TfrmMenuPrincipal& main);

} // namespace ui
