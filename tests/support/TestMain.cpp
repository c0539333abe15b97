/*
 * Runs the tests under one QApplication, by default without a display or sound device.
 */
#include <QApplication>
#include <QStandardPaths>

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Must come before QApplication, which loads its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
