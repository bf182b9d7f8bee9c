#pragma once
// A workstation for the update check: the program's folder with its executable, the demo's central
// database, an update folder beside the ERP installation and a desktop folder, all in temporary folders.

#include "maint/update_check.h"
#include "support/demo_env.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace maintest {

namespace fs = std::filesystem;

class UpdateCheckTest : public ::testing::Test {
public:
    testsupport::DemoEnv demo;
    testsupport::TempDir work;
    testsupport::RecordingInteraction rec;
    maint::UpdateParams params;
    maint::UpdateOptions options;
    std::vector<std::vector<std::string>> started; // every program the check started
    int connections = 0;                           // how often the start connection was opened

    void SetUp() override;

    std::string exeFile() const { return params.executableFolder + "/" + params.executableName; }
    std::string inExe(const std::string& name) const { return params.executableFolder + "/" + name; }
    std::string inUpdate(const std::string& name) const { return params.updateFolder + "/" + name; }
    std::string updater() const { return inUpdate(maint::kAtualizador); }

    // The update folder's copy of the program, its time the running one's shifted by `shift`.
    void serverCopy(std::chrono::milliseconds shift, const std::string& content = "versão do servidor");
    void putUpdater() { testsupport::writeFile(updater(), "#!/bin/sh\n"); }

    maint::UpdateOutcome run(int mode = 1);

    // Whether the parameter table carries VERSAO_ERP, and the two values of its row.
    bool hasVersionColumns() const;
    std::string versionValues() const;
};

} // namespace maintest
