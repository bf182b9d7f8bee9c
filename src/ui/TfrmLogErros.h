#pragma once
// A text file shown inside the program (the error log of the kit preparation, when the desktop has no
// program to open it): read-only, with "Salvar como…" and "Imprimir".

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ui {

class TfrmLogErros : public QDialog {
    Q_OBJECT
public:
    TfrmLogErros(const QString& path, QWidget* parent = nullptr);

    QPlainTextEdit* texto() const { return texto_; }
    QLabel* caminho() const { return caminho_; }
    QPushButton* bttSalvarComo() const { return salvar_; }
    QPushButton* bttImprimir() const { return imprimir_; }

    // Copies the file to `destino`; false (and a message) when it cannot.
    bool salvarComo(const QString& destino);
    void imprimir();

private:
    QString path_;
    QPlainTextEdit* texto_;
    QLabel* caminho_;
    QPushButton* salvar_;
    QPushButton* imprimir_;
};

} // namespace ui
