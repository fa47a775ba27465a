// The entry point of every test suite: GoogleTest inside a Qt application object, so that tests
// can use Qt's event loop, timers and (in the UI suite) real widgets.
#include <gtest/gtest.h>

#ifdef SANDLARK_TEST_WITH_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
#ifdef SANDLARK_TEST_WITH_WIDGETS
    // Test discovery runs the suite outside CTest's environment: never ask for a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
