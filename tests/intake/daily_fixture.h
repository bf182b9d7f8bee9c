/*
 * Runs the daily-update driver against a kit on the demo installation. SetUp first has the
 * simulator receive a prepared kit three days back, then writes the FTP server into the settings
 * file before the central is built from it, connects both databases and sets the kit path.
 * sellAndSend drives the simulator to sell and send a daily package. run builds an entry for the
 * kit's open trip and hands it to a fresh driver. The remaining helpers read folders, the central
 * database on new connections, and the recorded messages.
 */
#pragma once
// A kit prepared on the demo installation and selling through the kit simulator, its packages on a real
// FTP server, and the central connected as the program connects it: what the daily update and the final
// remittance run on.

#include "../kitsim/fixture.h"

#include "app/central.h"
#include "intake/daily_update.h"
#include "support/process.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

namespace intake_test {

using namespace kitsim_test;
namespace fs = std::filesystem;

class DailyUpdate : public KitFixture {
protected:
    // The environment allows up to 120000 ms of waiting, checked every 20 ms, and points at the
    // receive program's folder with a trailing slash.
    void SetUp() override {
        uploadPrepared();
        ftp->configure(demo.settingsFile());
        central = std::make_unique<app::Central>(ui, demo.settingsFile(), '/');
        ASSERT_TRUE(central->ConectaBanco());
        ASSERT_TRUE(central->Pc_ConectaBanco());
        central->defineCaminhoKit();
        amb.pastaPrograma = std::string(RECEIVE_PROGRAM_DIR) + "/";
        amb.esperaMaximaMs = 120000;
        amb.intervaloMs = 20;
    }
    void uploadPrepared() {
        const std::string package = prepareKit();
        startFtp();
        uploadInitial(package);
        // The start is three days in the past, so sales spread over several days stay before
        // today.
        ASSERT_EQ(kitsim({"receive", "--start", inDays(-3) + " 07:00:00"}), 0) << err;
    }
    // Sells for the given number of days with a fixed seed, then sends a daily package, under a
    // chosen name when one is given.
    void sellAndSend(int days, int seed, const std::string& name = "") {
        ASSERT_EQ(kitsim({"sell", "--days", std::to_string(days), "--seed", std::to_string(seed)}), 0) << err;
        std::vector<std::string> send = {"send-daily"};
        if (!name.empty()) send.insert(send.end(), {"--name", name});
        ASSERT_EQ(kitsim(send), 0) << err;
    }

    // Picks the open trip of kKit. When none is found it records a failure and returns a default
    // trip, so the caller still runs.
    intake::ViagemAberta viagem() {
        for (const auto& v : intake::viagensAbertas(central->centralTx()))
            if (v.noKit == kKit) return v;
        ADD_FAILURE() << "no open trip for the kit";
        return {};
    }
    // Each call builds a new driver on the shared central connection, interaction and environment.
    intake::ResultadoAtualizacaoDiaria run(int tipo, const std::string& vencto = "") {
        intake::EntradaAtualizacaoDiaria e;
        e.viagem = viagem();
        e.tipo = tipo;
        e.vencimento = vencto;
        intake::AtualizacaoDiaria driver(*central, ui, amb);
        return driver.processar(e);
    }

    std::string kitFolder() const { return demo.erpDir() + "Transfer/Kit" + std::to_string(kKit) + "/"; }
    std::string received() const { return kitFolder() + "AtualizacaoVendedor/"; }
    std::string bancos() const { return demo.erpDir() + "Transfer/bancos.txt"; }
    // Returns sorted names of the regular files only; a missing folder gives an empty list instead
    // of an error.
    std::vector<std::string> files(const std::string& folder) const {
        std::vector<std::string> out;
        if (!fs::exists(folder)) return out;
        for (const auto& f : fs::directory_iterator(folder))
            if (f.is_regular_file()) out.push_back(f.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A new connection and transaction per query, so only committed central data is seen.
    std::vector<std::string> central_(const std::string& sql) {
        db::Connection c = demo.connectCentral();
        db::Transaction tx(c);
        return rows(tx, sql);
    }
    std::string notes() {
        auto r = central_("select tx_fechamento from mov_atualiza_kit where id_atualiza_kit = " + std::to_string(trip));
        return r.empty() ? "" : r[0];
    }
    // Indexes the first row without a check, so the trip row must exist.
    std::string dailyStamp() {
        return central_("select dh_atualiza_diaria from mov_atualiza_kit where id_atualiza_kit = " +
                        std::to_string(trip))[0];
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : ui.messages) out.push_back(m.text);
        return out;
    }

    testsupport::RecordingInteraction ui;
    std::unique_ptr<app::Central> central;
    intake::AmbienteAtualizacaoDiaria amb;
};

} // namespace intake_test
