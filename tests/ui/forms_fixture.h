/*
 * Sets up each register-window test by loading a six-row customer table into the demo database,
 * logging in an administrator session, and creating and showing the main window. The main window's
 * modal runner is replaced: error windows have their texts recorded and are closed, and any other
 * dialog goes to the test's own dialogo callback. A test opens TfrmCadastroTeste through abre and
 * drives it with the key and combo helpers below. processa must run after windows open or close,
 * so that queued closes and deletions have happened before windows are counted.
 */
#pragma once
// The main window on a fresh demo installation with a register window over a test table of customers.

#include "support/demo_env.h"
#include "ui/TfrmCadastroPadrao.h"
#include "ui/TfrmErroSistema.h"
#include "ui/TfrmMenuPrincipal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace formstest {

// The rows hold doubled quotes, accents, a percent sign, NULLs and a name that contains SQL text.
// Rows 3 and 5 use CURRENT_DATE, so their dates follow the day of the run. The unique index
// rejects a second customer with the same NM_CLIENTE.
inline const char* kSchema = R"(
CREATE TABLE TST_CLIENTE (
    ID_CLIENTE       INTEGER NOT NULL PRIMARY KEY,
    NM_CLIENTE       VARCHAR(60) NOT NULL,
    SG_ESTADO        VARCHAR(2),
    ID_REGIAO_VENDA  INTEGER,
    VL_LIMITE        NUMERIC(15,2),
    QT_VISITAS       INTEGER,
    DT_CADASTRO      DATE,
    DH_ULTIMA_VISITA TIMESTAMP,
    HR_VISITA        TIME,
    TX_OBS           BLOB SUB_TYPE TEXT,
    ST_ATIVO         VARCHAR(1));
CREATE UNIQUE INDEX NOME_DO_CLIENTE_UNQ1 ON TST_CLIENTE (NM_CLIENTE);
INSERT INTO TST_CLIENTE VALUES (1, 'Ana D''Ávila', 'MG', 1, 1500.50, 10, '2024-03-01', '2024-03-01 10:00', '10:00', 'cliente antigo', 'S');
INSERT INTO TST_CLIENTE VALUES (2, 'Bruno Sá', 'SP', 2, NULL, 0, NULL, NULL, NULL, NULL, 'N');
INSERT INTO TST_CLIENTE VALUES (3, 'O''Brien Célia', 'MG', 1, 20, 15, CURRENT_DATE, CURRENT_TIMESTAMP, '08:30', 'Obs da Célia', 'S');
INSERT INTO TST_CLIENTE VALUES (4, 'joão 50% off', 'RJ', 2, 99.90, 20, '2023-12-31', NULL, NULL, NULL, 'S');
INSERT INTO TST_CLIENTE VALUES (5, 'JOSÉ Souza', 'SP', 1, 10, NULL, CURRENT_DATE, '2023-01-01 23:59', NULL, NULL, 'S');
INSERT INTO TST_CLIENTE VALUES (6, 'Jorge''; delete from tst_cliente; --', 'RJ', NULL, 0, 12, NULL, NULL, NULL, NULL, 'S');
)";

// Ordering by ID_CLIENTE fixes the row order, so dataset row i is customer i+1.
inline constexpr const char* kSqlClientes = "select * from tst_cliente order by id_cliente";

// A register window over the test table, as a real register window would be written.
class TfrmCadastroTeste : public ui::TfrmCadastroPadrao {
public:
    TfrmCadastroTeste(ui::TfrmClassePrincipal& p, const std::string& sql) : TfrmCadastroPadrao(p) {
        setObjectName("frmCadastroTeste");
        setWindowTitle("Clientes de Teste");
        // The dataset is built over the central transaction of the main window's Central, with the
        // SQL that abre passes in.
        auto ds = std::make_shared<forms::Dataset>(p.central().centralTx(), sql);
        const std::pair<const char*, const char*> labels[] = {{"NM_CLIENTE", "Nome do Cliente"},
                                                              {"VL_LIMITE", "Limite de Crédito"},
                                                              {"QT_VISITAS", "Visitas"},
                                                              {"DT_CADASTRO", "Data de Cadastro"},
                                                              {"DH_ULTIMA_VISITA", "Última Visita"},
                                                              {"HR_VISITA", "Hora da Visita"},
                                                              {"TX_OBS", "Observações"},
                                                              {"ID_CLIENTE", "Código"}};
        for (const auto& [field, label] : labels)
            ds->setDisplayLabel(field, label);
        ds->setDisplayFormat("VL_LIMITE", "#,##0.00");
        // Region and state names come from tab_regiao_venda and tab_estado, matched on
        // ID_REGIAO_VENDA and SG_ESTADO of this table.
        ds->addLookup({"lkNomeRegiao", "Região", "ID_REGIAO_VENDA",
                       "select id_regiao_venda, nm_regiao_venda from tab_regiao_venda", "ID_REGIAO_VENDA",
                       "NM_REGIAO_VENDA", 50});
        ds->addLookup({"lkNomeEstado", "Estado", "SG_ESTADO", "select sg_estado, nm_estado from tab_estado",
                       "SG_ESTADO", "NM_ESTADO", 30});
        // The dataset is handed to the window only after its labels, format and lookups are set.
        setDataset(ds);

        // Every widget is parented to tsFicha, and the layout stacks them in the order of the list
        // below; btnExtra gets no binding.
        auto* lay = new QVBoxLayout(tsFicha);
        edNome = new QLineEdit(tsFicha);
        edNome->setObjectName("edNome");
        edLimite = new QLineEdit(tsFicha);
        edLimite->setObjectName("edLimite");
        edCadastro = new QLineEdit(tsFicha);
        edCadastro->setObjectName("edCadastro");
        cbRegiao = new QComboBox(tsFicha);
        cbRegiao->setObjectName("cbRegiao");
        mmObs = new QPlainTextEdit(tsFicha);
        mmObs->setObjectName("mmObs");
        ckAtivo = new QCheckBox("Ativo", tsFicha);
        ckAtivo->setObjectName("ckAtivo");
        btnExtra = new QPushButton("Recalcular", tsFicha);
        btnExtra->setObjectName("btnExtra");
        for (QWidget* w : std::initializer_list<QWidget*>{edNome, edLimite, edCadastro, cbRegiao, mmObs,
                                                          ckAtivo, btnExtra})
            lay->addWidget(w);
        // Widgets are bound by field name; cbRegiao is bound to the lookup field lkNomeRegiao, not
        // to ID_REGIAO_VENDA itself.
        mapper()->bind(edNome, "NM_CLIENTE");
        mapper()->bind(edLimite, "VL_LIMITE");
        mapper()->bind(edCadastro, "DT_CADASTRO");
        mapper()->bindLookup(cbRegiao, "lkNomeRegiao");
        mapper()->bind(mmObs, "TX_OBS");
        mapper()->bind(ckAtivo, "ST_ATIVO");
        setDesignGeometry(QPoint(10, 20), QSize(500, 400));
    }

    // Kept public so tests can type into and read the widgets directly; their Qt parent tsFicha
    // deletes them.
    QLineEdit *edNome, *edLimite, *edCadastro;
    QComboBox* cbRegiao;
    QPlainTextEdit* mmObs;
    QCheckBox* ckAtivo;
    QPushButton* btnExtra;
};

// Runs what was posted: queued closes and the deletion of closed windows.
inline void processa() {
    // Objects passed to deleteLater are not deleted by processEvents at the same loop level, hence
    // the explicit DeferredDelete pass; the last pass runs whatever those deletions posted.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Keys as the user presses and releases them.
inline void tecla(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Both events go straight to w, regardless of which widget has focus, and are handled before
    // sendEvent returns.
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &release);
}

// Each character is sent as a key press with key code 0 and the character as event text, with no
// release event; a line edit inserts that text at its cursor.
inline void digita(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Picks an item as the user does (the programmatic index change alone does not count as a choice).
inline void escolhe(QComboBox* box, int index) {
    // setCurrentIndex emits only currentIndexChanged, so activated is emitted by hand to reach
    // handlers that listen for a user's choice.
    box->setCurrentIndex(index);
    emit box->activated(index);
}
// When no item has this text, findText gives -1, and the combo is cleared and activated(-1) is
// emitted.
inline void escolhe(QComboBox* box, const QString& text) {
    escolhe(box, box->findText(text));
}

// Members are built in declaration order, so demo and rec exist before central, which uses both.
struct FormsFixture : ::testing::Test {
    testsupport::DemoEnv demo;
    testsupport::RecordingInteraction rec;
    app::Central central{rec, demo.settingsFile(), '/'};
    std::unique_ptr<ui::TfrmMenuPrincipal> main;
    std::vector<std::string> erros;   // what reached the error window
    std::vector<std::string> motivos; // and how it explained it
    std::vector<std::string> instrucoes;
    // When null, runModal returns without showing a dialog that is not an error window.
    std::function<void(QDialog&)> dialogo;

    // The schema goes in before any window opens, and the session is filled before the main window
    // is created, which reads it in FormCreate.
    void SetUp() override {
        demo.exec(kSchema);
        auto& s = central.session();
        s.grupousuario = 1;
        s.codusuario = 1;
        s.Nm_usuario = "Administrador";
        main = std::make_unique<ui::TfrmMenuPrincipal>(central, rec);
        ASSERT_TRUE(main->FormCreate()) << rec.texts();
        // Each error window adds exactly one entry to each of erros, motivos and instrucoes, so
        // the three vectors stay the same length.
        main->runModal = [this](QDialog& d) {
            if (auto* e = dynamic_cast<ui::TfrmErroSistema*>(&d)) {
                erros.push_back(e->untranslated());
                motivos.push_back(e->motivo());
                instrucoes.push_back(e->instrucoes());
                e->fechar();
            } else if (dialogo) {
                dialogo(d);
            }
        };
        main->resize(1200, 800);
        main->show();
    }

    // Destroys the main window and its children before the fixture's other members go.
    void TearDown() override { main.reset(); }

    // processa runs the child's queued work, so the window has settled before the test uses it.
    TfrmCadastroTeste* abre(const std::string& sql = kSqlClientes) {
        auto* w = new TfrmCadastroTeste(*main, sql);
        main->openChild(w);
        processa();
        return w;
    }
    forms::Dataset& ds(TfrmCadastroTeste* w) { return *w->dataset(); }
    QPushButton* botao(const char* name) { return main->recordButton(name); }
    std::string status() { return main->statusPanel(0)->text().toStdString(); }
    int abertas() { return static_cast<int>(main->mdiArea()->subWindowList().size()); }
    // Returns the text of NM_CLIENTE for each row, in dataset row order.
    std::vector<std::string> nomes(forms::Dataset& d) {
        std::vector<std::string> r;
        const int f = d.fieldIndex("NM_CLIENTE");
        for (int i = 0; i < d.rowCount(); ++i)
            r.push_back(d.text(i, f));
        return r;
    }
    // What another attachment sees in the central database.
    db::Value consulta(const std::string& sql) {
        db::Connection c = demo.connectCentral();
        db::Transaction t(c);
        return db::scalar(t, sql);
    }
};

} // namespace formstest
