#pragma once

#include "platform/controls/Fonts.h"
#include "platform/controls/TApplication.h"

#include <QtTest>

// The entry of every test program: the player's own application object (hints, error boxes,
// title) in place of a plain QApplication, so that widgets behave as in the program.
#define PLAYER_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char** argv)                                                          \
    {                                                                                        \
        TApplication application(argc, argv);                                                \
        application.SetHintColor(QColor(0, 255, 0));                                         \
        application.SetHintHidePause(999999);                                                \
        application.SetTitle(QStringLiteral("Медиа плеер"));                                 \
        LoadInterfaceFonts();                                                                \
        TestClass test;                                                                      \
        return QTest::qExec(&test, argc, argv);                                              \
    }
