#pragma once
// A fresh copy of the demo installation for one test: the ERP folder with the central database and its
// settings file, the transfer template, the program's settings file and an FTP root.

#include "support/support.h"

#include <string>

namespace testsupport {

class DemoEnv {
public:
    DemoEnv(); // copies a demo built once per test program
    const std::string& root() const { return dir_.path(); }
    std::string settingsFile() const { return root() + "/CorvanaCentral.INI"; }
    std::string erpDir() const { return root() + "/ERP/"; }
    std::string dadosDir() const { return root() + "/ERP/DADOS/"; }
    std::string databaseSettingsFile() const { return dadosDir() + "VELMORA.INI"; }
    std::string centralDatabase() const { return dadosDir() + "CORVANA.FDB"; }
    std::string templateDatabase() const { return erpDir() + "Transfer/DATATRANSFERVAZIO.FDB"; }
    std::string ftpRoot() const { return root() + "/ftp/"; }

    // An attachment of its own to the central database.
    db::Connection connectCentral() const;
    // Runs statements on the central database and commits.
    void exec(const std::string& script) const;

private:
    TempDir dir_;
};

// Points a copy of the demo installation at `root` at the local database server, as a workstation reaches
// it: both settings files name "localhost", the copy's data folder and its transfer area. Ownership is the
// caller's (the server's user must own what the server opens).
void pointAtLocalServer(const std::string& root);

} // namespace testsupport
