#pragma once
// "Ordenar os Registros da Tabela": orders the current register window's dataset by up to three fields.

#include "forms/dataset.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace ui {

class TfrmClassePrincipal;

class TfrmOrdena : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLinhas = 3;

    TfrmOrdena(TfrmClassePrincipal& principal, forms::Dataset& ds);

    QComboBox* campo(int row) const { return campos_[row]; }
    QCheckBox* inversa(int row) const { return inversas_[row]; }
    void escolheCampo(int row, const QString& label);

    void ordenar(); // "&Ordenar": apply and close
    void aplicar(); // "&Aplicar": apply and stay
    void fechar();  // "&Fechar"

private:
    void preencheListas();
    void campoEscolhido(int row);
    void aplica();

    TfrmClassePrincipal& principal_;
    forms::Dataset& ds_;
    QComboBox* campos_[kLinhas] = {};
    QCheckBox* inversas_[kLinhas] = {};
};

} // namespace ui
