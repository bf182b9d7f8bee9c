#pragma once
// "Cadastro Padrão", the register window: one dataset shown on a record page and a grid page, edited
// with the main window's toolbar and function keys.
//
// A derived window names its dataset (setDataset) in its constructor, together with what the dataset
// needs: display labels, lookup fields, the key or the window's own update statements. It puts its edit
// boxes on the record page (tsFicha) and binds them with mapper(); detail pages are added to PageControl
// after the grid page.

#include "forms/dataset.h"
#include "ui/support/child_window.h"
#include "ui/support/dataset_mapper.h"
#include "ui/support/dataset_model.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QTabWidget;
class QTableView;

namespace ui {

class TfrmCadastroPadrao : public ChildWindow, public forms::DatasetObserver {
    Q_OBJECT
public:
    explicit TfrmCadastroPadrao(TfrmClassePrincipal& principal, QWidget* parent = nullptr);
    ~TfrmCadastroPadrao() override;

    // The dataset the window opens (it may be shared with a data module and outlive the window).
    void setDataset(std::shared_ptr<forms::Dataset> ds);
    forms::Dataset* dataset() const { return ds_.get(); }
    // A further query data source of the window: its statement is put back when the window closes.
    void adicionaFonteDados(std::shared_ptr<forms::Dataset> ds);
    void setGridColumns(std::vector<GridColumn> columns) { model_->setColumns(std::move(columns)); }
    DatasetMapper* mapper() const { return mapper_; }
    DatasetModel* gridModel() const { return model_; }

    QTabWidget* PageControl = nullptr;
    QWidget* tsFicha = nullptr;  // page 0: the record page
    QWidget* tsTabela = nullptr; // page 1: the grid page
    QTableView* DBGrid1 = nullptr;

    // State of the window.
    std::string SQLOriginal;      // the dataset's statement as designed, kept at the first show
    std::string sWhere, sOrderBy; // its where part and order part
    bool primeiraVez = true;      // the statement is split once per window
    std::string sMostrarTodos;    // "S" once the show-all command was used here
    bool bIncluir = true, bAlterar = true, bExcluir = true;

    // The state rules of the record toolbar (on every state change and on activation).
    void AplicaRegrasEstado();
    // Before the main window's save posts the record (a window moves the focus off a box whose exit rule
    // must run first).
    virtual void PreparaSalvar() {}
    // The first control of the record page that can take the focus (check boxes left out when asked).
    virtual QWidget* primeiroComponente(bool semCheckBox) const;
    // Shows or hides the detail pages (from index 2 on).
    void mostraPaginasDetalhe(bool visible);

    int paginaAtiva() const override;
    void setPaginaAtiva(int page) override;

    void datasetStateChanged(forms::Dataset& ds) override;

protected:
    void FormShow() override;
    void FormActivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool teclaLiberada(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Windows that derive from this class directly also carry the four standard rights in the registry.
    bool registraDireitosPadrao = true;

private:
    bool publicada() const;
    // Columns as wide as their header and values, except those the user sized by hand (remembered in the
    // window's screen settings).
    void dimensionaColunas();
    void colunaRedimensionada(int column, int newSize);
    std::string campoDaColuna(int column) const;

    std::shared_ptr<forms::Dataset> ds_;
    std::vector<std::pair<std::shared_ptr<forms::Dataset>, std::string>> outras_;
    DatasetMapper* mapper_ = nullptr;
    DatasetModel* model_ = nullptr;
    forms::DataState ultimoEstado_ = forms::DataState::Inactive;
    bool restaurada_ = false;
    std::map<std::string, int> largurasColunas_; // field -> width set by the user
    bool dimensionando_ = false;
    bool maoNoCabecalho_ = false; // a mouse button is down on the grid's header (the user sizes a column)
    bool largurasAlteradas_ = false;
};

} // namespace ui
