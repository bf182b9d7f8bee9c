#pragma once
// "Configurações gerais": the settings of the parameter row that the exchange with the kits reads.
// Closing the window keeps what was typed; there is no separate save and no cancel.

#include "forms/dataset.h"
#include "ui/TfrmFormPadrao.h"
#include "ui/support/dataset_mapper.h"

#include <map>
#include <memory>
#include <string>

class QTabWidget;

namespace ui {

class TfConfigGerais : public TfrmFormPadrao {
    Q_OBJECT
public:
    // `parametro` is the parameter dataset ("select * from TAB_PARAMETRO") when a data module shares one;
    // without it the window keeps its own.
    explicit TfConfigGerais(TfrmClassePrincipal& principal, std::shared_ptr<forms::Dataset> parametro = {},
                            QWidget* parent = nullptr);
    ~TfConfigGerais() override;

    forms::Dataset& parametro() const { return *ds_; }
    QTabWidget* paginas() const { return paginas_; }
    // The control that edits a column of the parameter row.
    QWidget* controle(const std::string& column) const;
    // Shows the control's page and puts the focus in it.
    void focaCampo(const std::string& column);
    void fechar(); // "&Fechar"

protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    QWidget* linha(const std::string& column, QWidget* parent);
    QWidget* lista(const std::string& column, QWidget* parent, bool nenhum);
    ChoiceList carregaLista(const char* sql, const char* key, const char* text) const;

    std::shared_ptr<forms::Dataset> ds_;
    DatasetMapper* mapper_ = nullptr;
    QTabWidget* paginas_ = nullptr;
    std::map<std::string, QWidget*> controles_;
};

} // namespace ui
