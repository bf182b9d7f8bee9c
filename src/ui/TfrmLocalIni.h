#pragma once
// "Conexão com o Banco de Dados": asks for the database file when no database settings file is known.

#include "app/interaction.h"

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

namespace ui {

class TfrmLocalIni : public QDialog {
    Q_OBJECT
public:
    TfrmLocalIni(app::Interaction& ui, const std::string& startFolder, QWidget* parent = nullptr);

    void setChosenFile(const std::string& file); // what the browse dialog would give
    void browse();
    void confirmar();
    void cancelar();

    // The database settings file chosen, or nothing when the window was cancelled.
    const std::optional<std::string>& result() const { return result_; }

private:
    app::Interaction& ui_;
    std::string startFolder_;
    QLineEdit* file_;
    std::optional<std::string> result_;
};

} // namespace ui
