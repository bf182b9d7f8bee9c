// Where the programs look for their settings file: beside the executable, then the user's configuration
// folder, then the system's; and where they put one when none exists.

#include "app/settings.h"
#include "support/support.h"
#include "ui/read_only_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class SettingsPlaces : public ::testing::Test {
protected:
    // With XDG_CONFIG_HOME on a temp folder, the user's place becomes config/corvana; bin is
    // created so beside() has a real parent folder.
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        fs::create_directories(programa.file("bin"));
    }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // Three temp folders stand for the program's installation, the user's configuration home and
    // the system's folder.
    testsupport::TempDir programa, config, sistema;
    std::string beside() const { return programa.file("bin/corvana.INI"); }
    std::string user() const { return config.path() + "/corvana/CorvanaCentral.INI"; }
    std::string system() const { return sistema.path() + "/CorvanaCentral.INI"; }
};

TEST_F(SettingsPlaces, TheFirstThatExistsInOrder) {
    // Passing sistema overrides the system folder; without it the last place is the fixed /etc
    // path checked next.
    EXPECT_EQ(app::settingsFilePlaces(beside(), sistema.path()),
              (std::vector<std::string>{beside(), user(), system()}));
    EXPECT_EQ(app::settingsFilePlaces(beside()).back(), "/etc/corvana/CorvanaCentral.INI");

    struct Case {
        const char* name;
        std::vector<std::string> present;
        std::string found;
    } cases[] = {
        {"only the system's", {system()}, system()},
        {"the user's before the system's", {system(), user()}, user()},
        {"beside the executable before both", {system(), user(), beside()}, beside()},
        {"beside the executable alone", {beside()}, beside()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with no file present, otherwise a file left by the case before would
        // be found first.
        for (const auto& f : {beside(), user(), system()})
            fs::remove(f);
        for (const auto& f : c.present) {
            // The user's file lives in a corvana subfolder that does not exist until it is made
            // here.
            fs::create_directories(fs::path(f).parent_path());
            testsupport::writeFile(f, "[Database]\r\n");
        }
        EXPECT_EQ(app::findSettingsFile(beside(), sistema.path()), c.found);
    }
}

TEST_F(SettingsPlaces, NoneExistsBesideAWritableProgramOrInTheUsersFolderBesideAnInstalledOne) {
    // With nothing present and bin writable, the file goes beside the executable, and the user's
    // folder is left uncreated.
    EXPECT_EQ(app::findSettingsFile(beside(), sistema.path()), beside());
    EXPECT_FALSE(fs::exists(config.path() + "/corvana"));

    formstest::ReadOnlyFile instalado(programa.file("bin"));
    if (!instalado.locked()) GTEST_SKIP() << "this system cannot make a folder unwritable";
    // Once bin cannot be written, the user's place is chosen instead, and its folder is created on
    // the way.
    EXPECT_EQ(app::findSettingsFile(beside(), sistema.path()), user());
    EXPECT_TRUE(fs::is_directory(config.path() + "/corvana")) << "made, so that the settings can be written";
}

} // namespace
