/*
 * Builds a dialog of three rows, each a combo box listing the dataset's fields by display label
 * plus an "Ordem inversa" check box, and reorders the dataset from the rows the user fills.
 * Choosing a field in one row clears that same field from the other rows and refills any empty
 * lists, so a field is picked at most once. Applying closes the dataset, replaces its statement
 * with the one forms::orderStatement builds from the chosen (field, inverse) pairs in row order,
 * and reopens it. Each user action runs through principal_.executa.
 */
#include "ui/TfrmOrdena.h"

#include "forms/statement_text.h"
#include "ui/TfrmClassePrincipal.h"
#include "ui/support/gui_interaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

TfrmOrdena::TfrmOrdena(TfrmClassePrincipal& principal, forms::Dataset& ds)
    : QDialog(&principal), principal_(principal), ds_(ds) {
    setObjectName("frmOrdena");
    setWindowTitle("Ordenar os Registros da Tabela");
    auto* lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    auto* heading = new QLabel("Ordenar os Registros da Tabela", this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    lay->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Campos Para Ordenar", this), 0, 1);
    // Grid row 0 holds the header, so the i-th row of controls sits in grid row i + 1 beside its
    // ordinal label.
    for (int i = 0; i < kLinhas; ++i) {
        grid->addWidget(new QLabel(QString::number(i + 1) + QString::fromUtf8("º"), this), i + 1, 0);
        campos_[i] = new QComboBox(this);
        campos_[i]->setObjectName(QString("cbCampo%1").arg(i + 1));
        campos_[i]->setToolTip("Selecione o Campo para Ordenar");
        campos_[i]->setMinimumWidth(220);
        grid->addWidget(campos_[i], i + 1, 1);
        inversas_[i] = new QCheckBox("Ordem inversa", this);
        inversas_[i]->setObjectName(QString("cbInversa%1").arg(i + 1));
        grid->addWidget(inversas_[i], i + 1, 2);
        // activated is emitted only on a user's choice, not on setCurrentIndex, so clearing
        // duplicates in campoEscolhido does not call it again.
        connect(campos_[i], &QComboBox::activated, this,
                [this, i] { principal_.executa([this, i] { campoEscolhido(i); }); });
    }
    lay->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Each caption is paired with its member function so one loop creates and wires all three
    // buttons; autoDefault is off so Enter does not press any of them.
    const std::pair<const char*, void (TfrmOrdena::*)()> bs[] = {{"&Ordenar", &TfrmOrdena::ordenar},
                                                                 {"&Aplicar", &TfrmOrdena::aplicar},
                                                                 {"&Fechar", &TfrmOrdena::fechar}};
    for (const auto& [caption, action] : bs) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
    }
    lay->addLayout(buttons);
    preencheListas();
    // With fewer fields than rows the extra rows stay disabled, e.g. 2 fields leaves only rows 1
    // and 2 usable.
    const int n = ds_.fieldCount();
    for (int i = 0; i < kLinhas; ++i)
        campos_[i]->setEnabled(n > i);
}

void TfrmOrdena::preencheListas() {
    for (auto* box : campos_) {
        // A box that already holds a choice is skipped, so refilling never drops the user's
        // selection; only blank boxes are rebuilt.
        if (!box->currentText().isEmpty()) continue;
        box->clear();
        box->addItem(QString());
        for (int f = 0; f < ds_.fieldCount(); ++f)
            if (ds_.field(f).displayLabel != ds_.field(f).name) box->addItem(qs(ds_.field(f).displayLabel));
        box->setCurrentIndex(0);
    }
}

void TfrmOrdena::escolheCampo(int row, const QString& label) {
    // A label not in the list falls back to index 0, the blank entry, which counts as no field.
    const int index = campos_[row]->findText(label);
    campos_[row]->setCurrentIndex(index < 0 ? 0 : index);
    principal_.executa([this, row] { campoEscolhido(row); });
}

void TfrmOrdena::campoEscolhido(int row) {
    const QString label = campos_[row]->currentText();
    // The blank entry is not checked against other rows, so many rows may stay empty at once.
    if (!label.isEmpty())
        for (int j = 0; j < kLinhas; ++j)
            if (j != row && campos_[j]->currentText() == label) campos_[j]->setCurrentIndex(0);
    preencheListas();
}

void TfrmOrdena::aplica() {
    std::vector<std::pair<std::string, bool>> order;
    for (int i = 0; i < kLinhas; ++i) {
        const std::string label = ss(campos_[i]->currentText());
        // Blank rows are skipped, so choosing rows 1 and 3 gives a two-key order, row 1's field
        // first.
        if (label.empty()) continue;
        for (int f = 0; f < ds_.fieldCount(); ++f) {
            const forms::Field& field = ds_.field(f);
            // The first field with a matching label wins, under the same label rule as
            // preencheListas.
            if (field.displayLabel != label || field.displayLabel == field.name) continue;
            // A name shown from another table is ordered by its key.
            order.emplace_back(field.isLookup() ? field.keyField : field.name, inversas_[i]->isChecked());
            break;
        }
    }
    // The statement is replaced only while the dataset is closed; reopening runs it with the new
    // order.
    ds_.close();
    ds_.setSql(forms::orderStatement(ds_.sql(), order));
    ds_.open();
}

void TfrmOrdena::ordenar() {
    // accept runs after aplica inside the same wrapped call, so the dialog closes only after the
    // dataset has been reopened.
    principal_.executa([this] {
        aplica();
        accept();
    });
}

void TfrmOrdena::aplicar() {
    principal_.executa([this] { aplica(); });
}

void TfrmOrdena::fechar() {
    reject();
}

} // namespace ui
