// The "Atualização Diária" window on a copy of the demo installation with open trips, a real FTP server
// and the real receive program, used as the head-office user uses it.

#include "ui/TfrmAtualizacaoDiaria.h"

#include "forms_fixture.h"
#include "support/ftp_server.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#ifdef CORVANA_HAVE_ERP
#include "erp/erp.h"

using formstest::digita;
using formstest::escolhe;
using formstest::processa;
using formstest::tecla;
using ui::TfrmAtualizacaoDiaria;
namespace demo = erp::demo;

namespace {

class AtualizacaoDiariaTela : public formstest::FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        for (const char* f :
             {"RemessaCentral", "AtualizacaoCentral", "RemessaVendedor", "AtualizacaoVendedor"})
            std::filesystem::create_directories(ftp.path(std::string("Vendedores/Kit3/") + f));
        ftp.configure(demo.settingsFile());
        // Two open trips and a closed one.
        this->demo.exec(
            "insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, "
            "id_empresa, id_situacao, dh_atualiza_inicial) values (1, 4, " +
            std::to_string(demo::kSeller2) + ", " + std::to_string(demo::kCleanRegion) +
            ", 1, 1, current_timestamp);"
            "insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, "
            "id_empresa, id_situacao, dh_atualiza_inicial) values (2, 3, " +
            std::to_string(demo::kSeller1) + ", " + std::to_string(demo::kCleanRegion) +
            ", 1, 1, current_timestamp);"
            "insert into mov_atualiza_kit (id_atualiza_kit, no_kit, id_vendedor, id_regiao_venda, "
            "id_empresa, id_situacao, dh_atualiza_inicial, dh_atualiza_final) values (3, 9, " +
            std::to_string(demo::kSeller1) + ", " + std::to_string(demo::kCleanRegion) +
            ", 1, 2, current_timestamp, current_timestamp);");
        ASSERT_TRUE(central.Pc_ConectaBanco());
        ui::registerAtualizacaoDiaria(*main);
    }

    std::unique_ptr<TfrmAtualizacaoDiaria> abre() {
        auto w = std::make_unique<TfrmAtualizacaoDiaria>(*main, main.get());
        w->ambiente().pastaPrograma = std::string(RECEIVE_PROGRAM_DIR) + "/";
        w->ambiente().intervaloMs = 20;
        w->show();
        w->activateWindow();
        processa();
        return w;
    }

    testsupport::FtpServer ftp;
};

TEST_F(AtualizacaoDiariaTela, OpensFromTheMenuWithTheOpenTrips) {
    QString caption;
    QStringList itens;
    bool primeiroTipo = false, padrao = false;
    int visiveis = 0;
    dialogo = [&](QDialog& d) {
        auto& w = dynamic_cast<TfrmAtualizacaoDiaria&>(d);
        caption = w.windowTitle();
        for (int i = 0; i < w.cbKit()->count(); ++i)
            itens << w.cbKit()->itemText(i);
        visiveis = w.cbKit()->maxVisibleItems();
        primeiroTipo = w.tipo(0)->isChecked();
        padrao = w.bttProcessar()->isDefault();
    };
    main->comandoAtualizacaoDiaria();
    EXPECT_EQ(caption, "Atualização Diária");
    // Ordered by the seller's name; the closed trip is not offered.
    EXPECT_EQ(itens, (QStringList{" Kit4 - Ana Conceição Brandão", " Kit3 - João D'Ávila Ramos"}));
    EXPECT_EQ(visiveis, 30);
    EXPECT_TRUE(primeiroTipo);
    EXPECT_TRUE(padrao);
}

TEST_F(AtualizacaoDiariaTela, RefusalsPutTheFocusWhereTheUserMustAct) {
    auto w = abre();
    escolhe(w->cbKit(), 1);
    w->bttProcessar()->click();
    processa();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "Informe a data de vencto dos boletos");
    EXPECT_TRUE(w->edVencto()->hasFocus());
    EXPECT_TRUE(w->isVisible());

    rec.messages.clear();
    w->edVencto()->setCursorPosition(0);
    digita(w->edVencto(), QDate::currentDate().addDays(29).toString("ddMMyyyy"));
    w->bttProcessar()->click();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "O prazo deve ser entre 7 e 28 dias");

    // "Apenas recebe" asks no date, but a trip.
    rec.messages.clear();
    w->tipo(1)->click();
    w->cbKit()->setCurrentIndex(-1);
    w->bttProcessar()->click();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "Escolha um Vendedor");

    tecla(w.get(), Qt::Key_Escape);
    processa();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(AtualizacaoDiariaTela, ARunWithNothingReceivedSaysSoAndCloses) {
    auto w = abre();
    escolhe(w->cbKit(), 1);
    w->tipo(1)->click();
    w->bttProcessar()->click();
    processa();
    ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
    EXPECT_EQ(rec.messages[0].text, "Não foi encontrada nenhuma atualização do Vendedor");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->cbKit()->currentIndex(), -1); // the choice is cleared after a run
    EXPECT_EQ(w->lblStatus()->text(), "Verificando se existe Remessa Final");
    EXPECT_FALSE(w->lblPainel()->isVisible());
}

// The information panel appears during a run without squeezing the three "Tipo" options together.
TEST_F(AtualizacaoDiariaTela, ThePanelOfARunLeavesTheTypeOptionsApart) {
    auto w = abre();
    const auto separadas = [&] {
        processa();
        for (int i = 0; i < 3; ++i) {
            if (w->tipo(i)->height() < w->tipo(i)->sizeHint().height()) return false;
            if (i > 0 && w->tipo(i)->geometry().intersects(w->tipo(i - 1)->geometry())) return false;
        }
        return true;
    };
    EXPECT_TRUE(separadas());
    const QSize tamanho = w->size();
    w->ambiente().painel("Recebendo Dados do Vendedor");
    EXPECT_TRUE(w->lblPainel()->isVisible());
    EXPECT_TRUE(separadas());
    EXPECT_EQ(w->size(), tamanho);
    w->ambiente().painel("");
    EXPECT_TRUE(separadas());
}

// A due date that does not exist is said as such, not as a date not typed.
TEST_F(AtualizacaoDiariaTela, AnImpossibleDueDateIsSaidAsSuch) {
    auto w = abre();
    escolhe(w->cbKit(), 1);
    w->edVencto()->setCursorPosition(0);
    digita(w->edVencto(), QString("3102%1").arg(QDate::currentDate().year() + 1));
    w->bttProcessar()->click();
    processa();
    ASSERT_EQ(rec.messages.size(), 1u) << rec.texts();
    EXPECT_EQ(rec.messages[0].text,
              QString("'31/02/%1' não é uma data válida").arg(QDate::currentDate().year() + 1).toStdString());
    EXPECT_EQ(rec.messages[0].title, "Aviso do Sistema");
    EXPECT_TRUE(w->edVencto()->hasFocus());
    EXPECT_TRUE(w->isVisible());
}

// A run after which its trip is no longer open (closed meanwhile) leaves nothing to do in the window: it
// closes, and its list no longer offers the trip.
TEST_F(AtualizacaoDiariaTela, TheWindowClosesWhenItsTripIsNoLongerOpen) {
    const std::string pasta = demo.erpDir() + "Transfer/Kit3/AtualizacaoVendedor";
    std::filesystem::create_directories(pasta);
    testsupport::writeFile(pasta + "/DATATRANSFER_1.FDB", "não é um banco");
    auto w = abre();
    escolhe(w->cbKit(), 1);
    ASSERT_EQ(w->cbKit()->currentText().toStdString(), " Kit3 - João D'Ávila Ramos");
    w->tipo(1)->click();
    // The trip is closed while the run reads the kit's files (as its final remittance does).
    auto painel = w->ambiente().painel;
    w->ambiente().painel = [&](const std::string& texto) {
        if (texto == "Atualizando Dados da Central.")
            this->demo.exec(
                "update mov_atualiza_kit set dh_atualiza_final = current_timestamp, id_situacao = 2 "
                "where id_atualiza_kit = 2;");
        if (painel) painel(texto);
    };
    w->bttProcessar()->click();
    processa();
    EXPECT_FALSE(w->isVisible()) << rec.texts();
    QStringList itens;
    for (int i = 0; i < w->cbKit()->count(); ++i)
        itens << w->cbKit()->itemText(i);
    EXPECT_EQ(itens, QStringList{" Kit4 - Ana Conceição Brandão"});
}

} // namespace
#endif
