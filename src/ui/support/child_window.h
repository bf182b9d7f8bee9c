#pragma once
// What the register, dialog and report-parameter windows share: their place in the main window's frame,
// the access check, the button rights, the screen settings kept in the settings file, and the keyboard
// (seen before the window's controls).

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <string>

class QKeyEvent;

namespace ui {

class TfrmClassePrincipal;

class ChildWindow : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Register, Dialog, Report };

    ChildWindow(TfrmClassePrincipal& principal, Kind kind, QWidget* parent = nullptr);
    ~ChildWindow() override;

    TfrmClassePrincipal& principal() const { return principal_; }
    Kind kind() const { return kind_; }
    // The frame the window lives in: its sub-window of the main window, or itself.
    QWidget* frame() const;

    bool bAcesso = false; // the user may open the window (known after the first show)
    int Tag = 0;          // drives ConfigTela (see there)

    // Where and how large the window opens when the settings file says nothing usable.
    void setDesignGeometry(const QPoint& position, const QSize& size);
    QPoint designPosition() const { return designPos_; }
    QSize designSize() const { return designSize_; }

    // Screen settings of page P (0 record page or dialog, 1 grid page) in the window's section of the
    // settings file.
    void LerConfigTela(int page);
    void GravarConfigTela(int page);
    // Tag >= 0 reads the settings of page Tag; -1 writes page 0's and sets Tag 0; -2 writes page 1's and
    // sets Tag 1.
    void ConfigTela();
    // The page shown (register windows: 0 record, 1 grid, 2 on details).
    virtual int paginaAtiva() const { return 0; }
    virtual void setPaginaAtiva(int) {}

    // Disables every push button the user's group holds no grant for.
    void aplicaDireitosBotoes();

    // The main window tells the window it became the active child.
    void ativar();
    bool mostrada() const { return shown_; }

    // Sizeable border with a maximise box (grid page) or fixed single border (record page, dialogs).
    void setBordaRedimensionavel(bool sizeable);

protected:
    // Run on the first show, on each activation once access was granted, and when the window closes
    // (FormCloseQuery may keep it open).
    virtual void FormShow();
    virtual void FormActivate() {}
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}
    // Keys released in the window or any of its controls; true when handled.
    virtual bool teclaLiberada(QKeyEvent* e);

    // Whether another register or report window (with `contarTodas`, any child window) is still showing.
    bool outraJanelaAberta(bool contarTodas) const;
    bool restauraTamanhoFicha = false; // report dialogs restore their size from "Ficha" too

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void gravaAmbas();
    void aplicaGeometria(const QRect& r);

    TfrmClassePrincipal& principal_;
    Kind kind_;
    QPoint designPos_{0, 0};
    QSize designSize_{640, 480};
    bool shown_ = false;
    bool activationPending_ = false;
    bool closed_ = false;
    bool sizeable_ = false;
    bool escPressionado_ = false;
};

} // namespace ui
