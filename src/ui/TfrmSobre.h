#pragma once
// "Sobre o Corvana Central": product, version, the executable's date and the maker's contacts.

#include "app/central.h"

#include <QDialog>

namespace ui {

class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSobre(app::Central& central, QWidget* parent = nullptr);
};

} // namespace ui
