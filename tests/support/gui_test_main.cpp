#include <QApplication>
#include <gtest/gtest.h>

// The test programs of windows and panels run with a QApplication on the
// offscreen platform, so widgets and queued engine events work as in the
// program.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
