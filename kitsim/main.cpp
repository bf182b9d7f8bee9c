/*
 * Installs termination-signal handling, then hands every argument after the program name to
 * `kitsim::run`, whose status becomes the exit status.
 */
#include "kitsim/command_line.h"
#include "platform/signals.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    platform::endOnTerminationSignals("corvana-kitsim");
    const std::vector<std::string> args(argv + 1, argv + argc);
    return kitsim::run(args, std::cout, std::cerr);
}
