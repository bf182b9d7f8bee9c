#pragma once
// Fixtures shared by the tests: temporary folders, a scripted Interaction and real Firebird databases.

#include "app/interaction.h"
#include "db/db.h"

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);

struct Shown {
    app::MessageKind kind;
    std::string title, text;
};

// Records everything shown and answers questions from a script (then with the default answer).
class RecordingInteraction : public app::Interaction {
public:
    std::vector<Shown> messages;
    std::vector<std::string> questions, progress, statuses, openedFiles, openedFolders;
    std::deque<app::Answer> answers;
    std::vector<int> pauses;

    void message(app::MessageKind kind, const std::string& title, const std::string& text) override {
        messages.push_back({kind, title, text});
    }
    bool askYesNo(const std::string&, const std::string& text, bool defaultYes) override {
        questions.push_back(text);
        if (answers.empty()) return defaultYes;
        auto a = answers.front();
        answers.pop_front();
        return a == app::Answer::Yes;
    }
    app::Answer askYesNoCancel(const std::string&, const std::string& text, app::Answer def) override {
        questions.push_back(text);
        if (answers.empty()) return def;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void progressText(const std::string& t) override { progress.push_back(t); }
    void progressPosition(int, int) override {}
    void status(const std::string& t) override { statuses.push_back(t); }
    void busy(bool) override {}
    void pause(int ms) override { pauses.push_back(ms); }
    void openTextFile(const std::string& p) override { openedFiles.push_back(p); }
    void openFolder(const std::string& p) override { openedFolders.push_back(p); }

    // All message texts, one per line, for assertions.
    std::string texts() const;
};

// Connection parameters for a local (embedded) database file.
db::ConnectParams localParams(const std::string& file);

// Creates an empty database (WIN1252) and runs `script` on it.
db::Connection createDatabase(const std::string& file, const std::string& script = "");

#ifdef CORVANA_HAVE_ERP
// A central database with the ERP schema (and the demo data when asked).
db::Connection createCentral(const std::string& file, bool demo = false);
// The empty transfer template.
void createTemplate(const std::string& file);
#endif

// The local Firebird server for "localhost:" tests: whether it answers, and a folder it can write.
bool serverAvailable();
std::string serverFolder();

} // namespace testsupport
