// corvana-erp: builds the ERP stand-in's databases and the demo environment.

#include "erp/tool.h"
#include "platform/signals.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    platform::endOnTerminationSignals("corvana-erp");
    std::vector<std::string> args(argv + 1, argv + argc);
    return erp::runTool(args, std::cout, std::cerr);
}
