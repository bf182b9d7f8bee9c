#pragma once
// The benchmarks' user: nobody to ask. Messages and progress go nowhere (the last message is kept, and how
// many were shown), questions take their default, pauses take no time.

#include "app/interaction.h"

#include <string>

namespace bench {

class Silent : public app::Interaction {
public:
    std::string last;
    int shown = 0;
    void message(app::MessageKind, const std::string&, const std::string& text) override {
        last = text;
        ++shown;
    }
    bool askYesNo(const std::string&, const std::string&, bool d) override { return d; }
    app::Answer askYesNoCancel(const std::string&, const std::string&, app::Answer d) override { return d; }
    void progressText(const std::string&) override {}
    void progressPosition(int, int) override {}
    void status(const std::string&) override {}
    void busy(bool) override {}
    void pause(int) override {}
    void openTextFile(const std::string& path) override { last = "log: " + path; }
    void openFolder(const std::string&) override {}
};

} // namespace bench
