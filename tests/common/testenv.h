#pragma once
// Gives a test process its own settings location, runtime directory and
// working-file directory, so tests never touch the user's files or each other.
#include "app/realdesktop.h"

#include <QString>
#include <QTemporaryDir>

class TestEnvironment
{
public:
    // Call before QCoreApplication is created (see ORLO_TEST_MAIN).
    static void isolate();
    // The directory everything of this process lives in.
    static QString root();
    // The organisation of the settings store in this process: the program's
    // title, on Windows a registry key of this process's own.
    static QString settingsOrganisation();
    // Removes every stored setting.
    static void clearSettings();
};

// Stand-ins for the fonts Windows has, where the tests run offscreen on it
// (tests/common/testfonts.cpp; the GUI tests link it).
void useOffscreenFontAliases();

// QTEST_MAIN / QTEST_GUILESS_MAIN with an isolated environment; windows see
// the real desktop unless a test puts in its own (common/fakedesktop.h).
#define ORLO_TEST_MAIN(TestClass)                                                                                      \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestEnvironment::isolate();                                                                                    \
        QApplication app(argc, argv);                                                                                  \
        useOffscreenFontAliases();                                                                                     \
        useRealDesktop();                                                                                              \
        TestClass tc;                                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#define ORLO_TEST_GUILESS_MAIN(TestClass)                                                                              \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestEnvironment::isolate();                                                                                    \
        QCoreApplication app(argc, argv);                                                                              \
        TestClass tc;                                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
