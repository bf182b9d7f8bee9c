#pragma once
// "Form Padrão", the dialog window without its own dataset handling: it opens where it was last left,
// respects the user's button rights and hides the record toolbar while it is active.

#include "ui/support/child_window.h"

namespace ui {

class TfrmFormPadrao : public ChildWindow {
    Q_OBJECT
public:
    explicit TfrmFormPadrao(TfrmClassePrincipal& principal, QWidget* parent = nullptr);

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
};

} // namespace ui
