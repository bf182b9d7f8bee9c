#pragma once
// "Sobre o Corvana Central": product, version, the executable's date and the maker's contacts.

#include "app/central.h"

#include <QWidget>

namespace ui {

class TfrmSobre : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSobre(app::Central& central, QWidget* parent = nullptr);
};

} // namespace ui
