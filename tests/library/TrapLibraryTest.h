#pragma once

#include "library/LibraryFixtures.h"
#include "platform/database/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test over the trap libraries in a fresh folder, with the main, voice-and-text and learner's libraries open.
class TrapLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(LibraryFixtures::makeTrapLibraries(dir.path(), &paths));
        ASSERT_TRUE(cnMain.open(paths.main));
        ASSERT_TRUE(cnVoiceText.open(paths.voiceText));
        ASSERT_TRUE(cnMyText.open(paths.myText));
    }

    QTemporaryDir dir;
    LibraryFixtures::TrapLibraries paths;
    Connection cnMain;
    Connection cnVoiceText;
    Connection cnMyText;
};
