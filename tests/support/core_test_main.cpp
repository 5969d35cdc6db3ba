#include <QCoreApplication>
#include <gtest/gtest.h>

// The test programs of the core and of sonvale-cli need no widget: a
// QCoreApplication gives them the event loop that queued engine events use.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
