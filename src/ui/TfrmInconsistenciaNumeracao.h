#pragma once
// "Inconsistências de Numeração Encontradas": the findings of the numbering consistency check, one per
// line, in a child window of the main window.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace ui {

class TfrmInconsistenciaNumeracao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInconsistenciaNumeracao(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* bttFechar = nullptr; // "&Fechar"
};

} // namespace ui
