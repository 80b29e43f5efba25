// Test entry point: the QGuiApplication pixmaps need, made before the tests run; a Qt warning fails its test.
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

QtMessageHandler passOn = nullptr;

// A warning or critical message from Qt, or from the program through Qt's logging, is a failure of
// the test that was running (outside every test, of the run); the message is still printed.
void failOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        ADD_FAILURE() << "unexpected Qt warning: " << text.toStdString();
    }
    passOn(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as ctest's discovery does at build time) needs no display at all.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // What the platform says while it opens concerns the machine the tests run on, not the program.
    QGuiApplication app(argc, argv);
    passOn = qInstallMessageHandler(failOnWarning);
    return RUN_ALL_TESTS();
}
