// The windows need an application object before any of them exists.
#include "ui/support/corvana_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object makes the program Brazilian whatever the workstation's locale.
    ui::CorvanaApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
