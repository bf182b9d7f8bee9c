/*
 * Parses numeric keys for the commands and implements the test barrier that lets several runs
 * begin together.
 */
#include "cli/options.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace cli {

bool parseKey(const std::string& text, int& out) {
    // Limiting the key to nine digits keeps std::stoi within int; signs and spaces are refused.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return true;
}

void waitForTestBarrier() {
    const char* barrier = std::getenv("CORVANA_TEST_BARRIER");
    if (!barrier || !*barrier) return;
    // The run announces itself under a random suffix, then polls every 5 ms and continues after a
    // minute even without the barrier.
    std::ofstream(std::string(barrier) + "." + std::to_string(std::random_device{}()));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::error_code ec;
    while (!std::filesystem::exists(barrier, ec) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace cli
