#pragma once
// "Painel dos Kits": the state of every kit on the road in one grid (the rows of the status board, see
// kitstatus/kit_status.h), refreshed on demand and every few minutes, with the reason of each state in a
// tooltip and in a detail pane, and the actions the head office takes on a kit: its daily update, its
// "erros" folder, the reprocessing of a rejected file and the trip report.

#include "kitstatus/kit_status.h"

#include <QDialog>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace ui {

class TfrmMenuPrincipal;

class TfrmPainelKits : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPainelKits(TfrmMenuPrincipal& main, QWidget* parent = nullptr);

    // Reads the board again (and the FTP server when "Consultar o FTP" is ticked).
    void atualizar();
    // The actions on the selected kit.
    void abreAtualizacaoDiaria();
    void abrePastaErros();
    void reprocessaErro();
    void abreRelatorioViagem();
    // "Descartar Arquivo de erros": a rejected file of the kit set aside into "erros/descartados" with
    // the reason the user gives, noted in the trip's notes.
    void descartaErro();

    // Keeps the board's frame wholly inside the main window's area (its buttons never under the status
    // bar), also when a toolbar takes room from the area.
    void cabeNaMoldura();

    // The row shown on a grid line (after sorting), or null.
    const kitstatus::LinhaKit* linhaSelecionada() const;
    const std::vector<kitstatus::LinhaKit>& linhas() const { return linhas_; }
    void selecionaKit(int noKit);

    QTableWidget* grid() const { return grid_; }
    QPlainTextEdit* mmDetalhe() const { return mmDetalhe_; }
    QCheckBox* ckFtp() const { return ckFtp_; }
    QLabel* lblAtualizado() const { return lblAtualizado_; }
    QTimer* timer() const { return timer_; }
    QPushButton* bttAtualizar() const { return bttAtualizar_; }
    QPushButton* bttAtualizacaoDiaria() const { return bttDiaria_; }
    QPushButton* bttPastaErros() const { return bttErros_; }
    QPushButton* bttReprocessar() const { return bttReprocessar_; }
    QPushButton* bttRelatorio() const { return bttRelatorio_; }
    QPushButton* bttDescartar() const { return bttDescartar_; }

    // The grid's columns.
    enum Coluna {
        cKit,
        cEstado,
        cVendedor,
        cRegiao,
        cViagem,
        cSituacao,
        cInicio,
        cDias,
        cUltimaDiaria,
        cHoras,
        cDocumentos,
        cValor,
        cNf,
        cPedido,
        cAguardando,
        cErros,
        cServidor,
        cColunas
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void preencheGrid();
    void mostraDetalhe();
    void habilitaAcoes();
    std::string pastaErros(const kitstatus::LinhaKit& l) const;
    std::vector<std::string> pastasErros(const kitstatus::LinhaKit& l) const;

    TfrmMenuPrincipal& main_;
    std::vector<kitstatus::LinhaKit> linhas_;
    QTableWidget* grid_ = nullptr;
    QPlainTextEdit* mmDetalhe_ = nullptr;
    QCheckBox* ckFtp_ = nullptr;
    QLabel* lblAtualizado_ = nullptr;
    QTimer* timer_ = nullptr;
    QPushButton *bttAtualizar_ = nullptr, *bttDiaria_ = nullptr, *bttErros_ = nullptr,
                *bttReprocessar_ = nullptr, *bttRelatorio_ = nullptr, *bttDescartar_ = nullptr;
};

// The choice of the file to set aside and the reason.
class TfrmDescartarErro : public QDialog {
    Q_OBJECT
public:
    TfrmDescartarErro(const std::vector<std::string>& arquivos, QWidget* parent = nullptr);
    QListWidget* lstArquivos() const { return lista_; }
    QLineEdit* edMotivo() const { return motivo_; }
    QPushButton* bttDescartar() const { return descartar_; }
    std::string arquivo() const;
    std::string motivo() const;

private:
    std::vector<std::string> arquivos_;
    QListWidget* lista_ = nullptr;
    QLineEdit* motivo_ = nullptr;
    QPushButton* descartar_ = nullptr;
};

// Puts "Painel dos Kits" in the "Atualização" menu and on the control panel (one window at a time).
void registerPainelKits(TfrmMenuPrincipal& main);

} // namespace ui
