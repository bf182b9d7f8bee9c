#pragma once
// How the drivers talk to whoever runs them: the windows, the command line or a test script.

#include <string>

namespace app {

enum class MessageKind { Error, Warning, Information, Plain };
enum class Answer { Yes, No, Cancel };

class Interaction {
public:
    virtual ~Interaction() = default;

    virtual void message(MessageKind kind, const std::string& title, const std::string& text) = 0;
    // `defaultAnswer` is the preselected button (and the answer where nobody can be asked).
    virtual bool askYesNo(const std::string& title, const std::string& text, bool defaultYes) = 0;
    virtual Answer askYesNoCancel(const std::string& title, const std::string& text, Answer defaultAnswer) = 0;

    // Progress of long work: a text (a label of the window, or the status bar) and a position.
    virtual void progressText(const std::string& text) = 0;
    virtual void progressPosition(int position, int maximum) = 0;
    // Status bar panel 0 (an empty text clears it) and the hourglass cursor.
    virtual void status(const std::string& text) = 0;
    virtual void busy(bool on) = 0;
    virtual void pause(int milliseconds) = 0;

    virtual void openTextFile(const std::string& path) = 0;
    virtual void openFolder(const std::string& path) = 0;
};

// Nobody to ask: questions take their default, progress, status and pauses go nowhere, nothing is opened.
// Where the messages go is the one thing left to say.
class Unattended : public Interaction {
public:
    bool askYesNo(const std::string&, const std::string&, bool defaultYes) override { return defaultYes; }
    Answer askYesNoCancel(const std::string&, const std::string&, Answer defaultAnswer) override {
        return defaultAnswer;
    }
    void progressText(const std::string&) override {}
    void progressPosition(int, int) override {}
    void status(const std::string&) override {}
    void busy(bool) override {}
    void pause(int) override {}
    void openTextFile(const std::string&) override {}
    void openFolder(const std::string&) override {}
};

} // namespace app
