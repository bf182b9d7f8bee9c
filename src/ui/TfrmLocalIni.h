#pragma once
// "Conexão com o Banco de Dados": asks for the database file when no database settings file is known.

#include "app/central.h"
#include "app/interaction.h"

#include <QDialog>

#include <functional>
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

// Before the main window connects: when the settings file names no database settings file, or one that
// does not exist, the locator window asks for the database, and the choice is used for this run (and
// written back). False when nothing was chosen: the program ends. `runModal` runs the window (tests);
// by default exec().
bool localizaArquivoBanco(app::Central& central, app::Interaction& ui, const std::string& startFolder,
                          const std::function<void(QDialog&)>& runModal = {});

} // namespace ui
