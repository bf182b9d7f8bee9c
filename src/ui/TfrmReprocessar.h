#pragma once
// "Reprocessar Arquivo": picks a received transfer database (one left in a kit's "erros" folder, say) and
// imports it again, with the trip taken from the file itself.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace ui {

class TfrmMenuPrincipal;

class TfrmReprocessar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReprocessar(TfrmMenuPrincipal& main, QWidget* parent = nullptr);

    // "Reprocessar".
    void reprocessar();

    QLineEdit* edArquivo() const { return edArquivo_; }
    QToolButton* bttSelecionar() const { return bttSelecionar_; }
    QPushButton* bttReprocessar() const { return bttReprocessar_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void seleciona();

    TfrmMenuPrincipal& main_;
    QLineEdit* edArquivo_ = nullptr;
    QToolButton* bttSelecionar_ = nullptr;
    QPushButton* bttReprocessar_ = nullptr;
};

// Adds "Reprocessar Arquivo" to the main window's "Atualização" menu.
void registerReprocessar(TfrmMenuPrincipal& main);

} // namespace ui
