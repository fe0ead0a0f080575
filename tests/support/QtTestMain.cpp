// The main() of every test program that needs a QApplication: widgets are built and painted on
// the offscreen platform, and numbers follow the C locale unless a test sets another.
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // CTest sets the platform for each test; listing the tests, or running the program by hand,
    // gets the same one here.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
