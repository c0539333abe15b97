#include "platform/characters/CharacterBalloon.h"

#include "platform/characters/Character.h"
#include "support/PaintedAreas.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>

#include <gtest/gtest.h>

namespace {

QImage shownWhole(CharacterBalloon &balloon)
{
    QImage window(balloon.size(), QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::transparent);
    balloon.render(&window);
    return window;
}

// While the words of a speech appear one by one, the balloon paints again only where its text goes, and what the
// window then shows is what drawing the balloon whole shows, pixel for pixel.
TEST(CharacterBalloon, AppearingWordsRepaintTheTextAloneAndShowWhatTheWholeBalloonShows)
{
    const QString text =
        QStringLiteral("Good morning, how are you today? I am fine, thank you, and you? 我很好，谢谢你。");
    for (const quint32 style : { CharacterBalloonProperties::ShownStyle, 0x0214000Du }) {
        CharacterBalloon balloon;
        balloon.setContent(CharacterBalloon::Speech, text, style);
        balloon.placeBeside(QRect(300, 300, 144, 180));
        balloon.show();
        QCoreApplication::processEvents();
        QImage accumulated = shownWhole(balloon);

        PaintedAreas painted;
        balloon.installEventFilter(&painted);
        for (qsizetype shown = 1; shown <= text.size(); shown += 4) {
            painted.areas = QRegion();
            balloon.setShownLength(shown);
            QCoreApplication::processEvents();
            ASSERT_FALSE(painted.areas.isEmpty()) << "at " << shown;
            const QRect area = painted.areas.boundingRect();
            EXPECT_LT(area.width() * area.height(), balloon.width() * balloon.height() * 3 / 4) << "at " << shown;
            // The window keeps what it showed outside the area painted again.
            balloon.render(&accumulated, area.topLeft(), painted.areas);
            ASSERT_EQ(accumulated, shownWhole(balloon)) << "at " << shown;
        }
        balloon.removeEventFilter(&painted);

        // Moving with its character, the balloon keeps what it shows.
        painted.areas = QRegion();
        balloon.installEventFilter(&painted);
        balloon.placeBeside(QRect(320, 300, 144, 180));
        QCoreApplication::processEvents();
        EXPECT_TRUE(painted.areas.isEmpty());
        balloon.removeEventFilter(&painted);
    }
}

} // namespace
