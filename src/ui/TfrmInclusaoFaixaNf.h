#pragma once
// "Faixas de Numeração de Documentos": the register of the document number blocks lent to the kits,
// with the repairs made by hand (next block, blocks of a trip, release of unused numbers, change of the
// last used number, tie to a finished trip) and the numbering consistency check.

#include "data/records.h"
#include "ui/TfrmCadastroPadrao.h"

#include <map>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ui {

class TfrmMenuPrincipal;

class TfrmInclusaoFaixaNf : public TfrmCadastroPadrao {
    Q_OBJECT
public:
    explicit TfrmInclusaoFaixaNf(TfrmClassePrincipal& principal, QWidget* parent = nullptr);
    ~TfrmInclusaoFaixaNf() override;

    // Record page.
    QComboBox* cbEmpresa = nullptr;     // "Nossa Empresa"
    QComboBox* cbModeloDoc = nullptr;   // "Modelo do Documento"
    QLineEdit* edSerie = nullptr;       // "Série do Documento"
    QLineEdit* edPrimeiroNum = nullptr; // "Número Inicial"
    QLineEdit* edQtdeNumeros = nullptr; // "Qtde de Números"
    QLineEdit* edUltimoNum = nullptr;   // "Número Final"
    QLineEdit* edNoKit = nullptr;       // "Nº do Kit"
    QLineEdit* edRemessaInicial = nullptr;
    QLineEdit* edAtualizacaoFinal = nullptr;
    QLineEdit* edViagem = nullptr;
    QComboBox* cbNatOperacao = nullptr; // "Natureza de Operação" (hidden)
    QPushButton* bttNovaFaixa = nullptr;
    QPushButton* bttVerificaInconsistencia = nullptr;
    // "Busca Rápida"
    QLineEdit* edBuscaViagem = nullptr;
    QPushButton* bttPesquisarViagem = nullptr;
    // "Alteração de Numeração"
    QLineEdit* edUltimaNumeracao = nullptr;
    QCheckBox* ckNenhumUtilizado = nullptr;
    QPushButton* bttLiberarNumeracao = nullptr;
    QPushButton* bttAlterarNumeroFinal = nullptr;
    // "Vínculo com Viagem"
    QLineEdit* edViagemVinculo = nullptr;
    QPushButton* bttVincularViagem = nullptr;

    // The operations of the buttons.
    void CriarNovaFaixa();
    void VerificaInconsistencias();
    void PesquisarViagem();
    void LiberarNumeracao();
    void AlterarNumeroFinal();
    void VincularViagem();

    // The save command leaves the box being typed into, so that its exit rule runs before the post.
    void PreparaSalvar() override;

    void datasetStateChanged(forms::Dataset& ds) override;
    void datasetReset(forms::Dataset& ds) override;
    void datasetRowInserted(forms::Dataset& ds, int row) override;
    void datasetRowRemoved(forms::Dataset& ds, int row) override;

protected:
    void FormShow() override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Exit rules of the number boxes: first number and quantity give the last number; the last number
    // gives the quantity.
    void saidaNumero(QWidget* box);
    void modeloEscolhido();
    void naturezaEscolhida();
    void atualizaVinculo();
    std::optional<data::NumberBlock> faixaAtual() const;
    void aviso(const std::string& texto);

    struct Natureza {
        db::Value modelo, serie;
    };
    std::map<std::string, Natureza> naturezas_; // by key text
    bool mostrando_ = false;
    bool direitoVinculo_ = true;
};

// Puts the window behind "Tabelas" > "Faixas de Numeração de Documentos" (one window at a time).
void registerFaixasNumeracao(TfrmMenuPrincipal& main);

} // namespace ui
