#pragma once
// "Relatórios de Viagem": the trip register. Lists the trips with their kit, seller, assistant, region,
// times, situation and vehicle readings; lets a user correct the vehicle readings; shows the trip's
// closing notes; prints the trip report for a period of the trip. Trips are neither created nor deleted
// here.

#include "ui/TfrmCadastroPadrao.h"

#include <memory>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {

class TfrmMenuPrincipal;

// The trip dataset `QrViagem` with its lookups, formats and the window's own update statement (vehicle
// readings and the change stamp only).
std::shared_ptr<forms::Dataset> criaQrViagem(db::Transaction& tx);

class TfrmRelViagem : public TfrmCadastroPadrao {
    Q_OBJECT
public:
    explicit TfrmRelViagem(TfrmClassePrincipal& principal, QWidget* parent = nullptr);
    ~TfrmRelViagem() override;

    QWidget* tsVeiculo = nullptr;  // "2. Informações do Veículo"
    QWidget* tsLog = nullptr;      // "3. Log de Processamento"
    QWidget* tsImprimir = nullptr; // "4. Imprimir"
    QWidget* tsControle = nullptr; // "5. Controle"

    // "Pesquisa Rápida"
    QLineEdit* edPesqViagem = nullptr;
    QLineEdit* edPesqKit = nullptr;
    QPushButton* btnPesquisar = nullptr;
    // Vehicle readings
    QLineEdit* edUfVeiculo = nullptr;
    QLineEdit* edPlaca = nullptr;
    QLineEdit *edKmInicial = nullptr, *edKmFinal = nullptr;
    QLineEdit *edPesoSaida = nullptr, *edPesoPressao = nullptr, *edPesoCarregamento = nullptr,
              *edPesoRetorno = nullptr;
    QLineEdit *edSaidaNitro = nullptr, *edCargaNitro = nullptr, *edRetornoNitro = nullptr;
    QPlainTextEdit* mmLiberacao = nullptr;
    QPushButton* btnAlterarVeiculo = nullptr;
    QPushButton* btnSalvarVeiculo = nullptr;
    QPlainTextEdit* mmLog = nullptr;
    // Printing
    QDateEdit* dtInicial = nullptr;
    QDateEdit* dtFinal = nullptr;
    QPushButton* btnImprimir = nullptr;

    void Pesquisar();
    void AlterarVeiculo();
    void SalvarVeiculo();
    void Imprimir();

    // Before the post: the plate as typed, the user and the moment of the change.
    void PreparaSalvar() override;

    void datasetStateChanged(forms::Dataset& ds) override;
    void datasetReset(forms::Dataset& ds) override;
    void datasetCurrentChanged(forms::Dataset& ds) override;

protected:
    void FormShow() override;
    void FormActivate() override;
    bool teclaLiberada(QKeyEvent* e) override;
    void FormClose() override;

private:
    void comandosOcultos(bool ocultos);
    void viagemAtual();
    void estadoVeiculo();
    void aviso(const std::string& texto);
    int paginaAnterior_ = 0;
};

// Puts the register behind "Relatórios" > "Relatórios de Viagem" (one window at a time) and the commission
// report's parameter window behind "Relatórios" > "Comissão dos Vendedores" (modal).
void registerRelatorios(TfrmMenuPrincipal& main);

} // namespace ui
