#pragma once
// The command line's side of the conversation: messages and progress on stderr, default answers.

#include "app/interaction.h"

#include <iosfwd>
#include <string>

namespace cli {

class CliInteraction : public app::Interaction {
public:
    explicit CliInteraction(std::ostream& err, bool quiet = false) : err_(err), quiet_(quiet) {}

    void message(app::MessageKind kind, const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text, bool defaultYes) override;
    app::Answer askYesNoCancel(const std::string& title, const std::string& text, app::Answer def) override;
    void progressText(const std::string& text) override;
    void progressPosition(int position, int maximum) override;
    void status(const std::string& text) override;
    void busy(bool) override {}
    void pause(int) override {}
    void openTextFile(const std::string& path) override;
    void openFolder(const std::string& path) override;

    int errorCount() const { return errors_; }

private:
    std::ostream& err_;
    bool quiet_;
    int errors_ = 0;
};

// For the commands that show their progress: progress texts go to stdout.
class ProgressInteraction : public CliInteraction {
public:
    ProgressInteraction(std::ostream& out, std::ostream& err) : CliInteraction(err), out_(out) {}
    void progressText(const std::string& text) override;

private:
    std::ostream& out_;
};

} // namespace cli
