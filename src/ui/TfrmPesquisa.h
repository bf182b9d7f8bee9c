#pragma once
// "Pesquisar os Registros da Tabela": filters the current register window's dataset by up to three
// fields, each with an editor made for the field's kind.

#include "forms/dataset.h"

#include <QDialog>

#include <string>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace ui {

class TfrmClassePrincipal;

class TfrmPesquisa : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLinhas = 3;

    // `wherePart` is the register window's where part ("where ...", "BUSCARAPIDA" or empty).
    TfrmPesquisa(TfrmClassePrincipal& principal, forms::Dataset& ds, std::string wherePart);

    QComboBox* campo(int row) const { return campos_[row]; }
    // Chooses a field by its display label, as picking it from the list does ("" clears the row).
    void escolheCampo(int row, const QString& label);
    // The editor boxes of a row: the text, or "from"/"to" of a range, or the lookup list.
    QLineEdit* texto(int row) const;
    QLineEdit* de(int row) const;
    QLineEdit* ate(int row) const;
    QComboBox* lista(int row) const;

    void pesquisar();    // "&Pesquisar": apply and close
    void aplicar();      // "&Aplicar": apply and stay
    void mostrarTodos(); // "&Mostrar Todos"
    void fechar();       // "&Fechar"

private:
    enum class Editor { None, Text, Memo, Numbers, Dates, Lookup };
    struct Linha {
        Editor editor = Editor::None;
        QWidget* painel = nullptr;
        QWidget* conteudo = nullptr;
        std::string field;
    };

    void preencheListas();
    void campoEscolhido(int row);
    void montaEditor(int row);
    void removeEditor(int row);
    bool aplica();

    TfrmClassePrincipal& principal_;
    forms::Dataset& ds_;
    std::string where_;
    QComboBox* campos_[kLinhas] = {};
    Linha linhas_[kLinhas];
};

} // namespace ui
