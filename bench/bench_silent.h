#pragma once
// The benchmarks' user: nobody to ask. Messages and progress go nowhere (the last message is kept, and how
// many were shown), questions take their default, pauses take no time.

#include "app/interaction.h"

#include <string>

namespace bench {

class Silent : public app::Unattended {
public:
    std::string last;
    int shown = 0;
    void message(app::MessageKind, const std::string&, const std::string& text) override {
        last = text;
        ++shown;
    }
    void openTextFile(const std::string& path) override { last = "log: " + path; }
};

} // namespace bench
