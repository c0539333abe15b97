// Shows both shipped characters beside a sketch of the floating window, one speaking and one thinking.
//   character_preview [--folder <dir>] [--screenshot <png>] [--gallery <png> [--cell <px>]]
// --screenshot composes what a compositing desktop shows and quits; --gallery draws every animation of both
// characters half way through into one sheet and quits.

#include "platform/characters/CharacterBalloon.h"
#include "platform/characters/CharacterFigure.h"
#include "platform/characters/CharacterService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Draws the backdrop that the screenshot is composed on. The gradient is opaque and covers all of
// area, so the caller need not clear its image first. The painter's pen, brush and font are left
// changed.
void paintDesktop(QPainter &p, const QRect &area)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    sky.setColorAt(1, QColor(0x8e, 0xc5, 0xfc));
    p.fillRect(area, sky);
    // The floating sentence window near the top, as the learner sees it.
    const QRect window(area.width() / 5, 0, 620, 70);
    p.setPen(QColor(0x1d, 0x4e, 0x89));
    p.setBrush(QColor(0xff, 0xff, 0xe1));
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle it is
    // given, so both are pulled in by one to keep the outline within 620 by 70.
    p.drawRect(window.adjusted(0, 0, -1, -1));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(QColor(0x00, 0x00, 0x80));
    // The margins split the window into two lines: this one spans y 6 to 34, the Chinese one below
    // it 36 to 64.
    p.drawText(
        window.adjusted(14, 6, -10, -36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Hello! Nice to meet you."));
    QFont cn(QStringLiteral("WenQuanYi Micro Hei"));
    cn.setPixelSize(16);
    p.setFont(cn);
    p.setPen(QColor(0x80, 0x00, 0x00));
    p.drawText(
        window.adjusted(14, 36, -10, -6), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("你好！很高兴认识你。"));
}

// Both characters are loaded before anything is drawn, because the sheet's height depends on how
// many animations each has. An empty only means every animation. Returns false when a character
// fails to load, after printing the reason, or when the image can't be saved.
bool writeGallery(const QString &folder, const QString &path, int cellWidth, const QStringList &only)
{
    const QStringList files { QStringLiteral("Benoit.acs"), QStringLiteral("Birdie.acs") };
    QList<CharacterDefinition> definitions;
    for (const QString &file : files) {
        QString error;
        auto definition = CharacterDefinition::load(QDir(folder).filePath(file), &error);
        if (!definition) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        definitions.append(*definition);
    }
    // Cells are 3:4 and fill a sheet at most 1200 pixels wide: a width of 150 gives cells 200 high
    // in 8 columns. cellWidth must not be zero, which main ensures by clamping it to 60 to 1200.
    const int cellW = cellWidth, cellH = cellWidth * 4 / 3, columns = std::max(1, 1200 / cellWidth);
    int rows = 0;
    for (const CharacterDefinition &d : definitions)
        rows += static_cast<int>(((only.isEmpty() ? d.animations.size() : only.size()) + 1 + columns - 1) / columns);
    QImage image(columns * cellW, rows * cellH, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xee, 0xf3, 0xf8));
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    int index = 0;
    for (const CharacterDefinition &d : definitions) {
        QList<QPair<QString, CharacterPose>> poses { { QStringLiteral("(rest)"), d.rest } };
        // Each animation is sampled at 55 percent of its length, so one of 2000 ms is shown as it
        // stands at 1100 ms.
        for (const CharacterAnimation &a : d.animations) {
            if (only.isEmpty() || only.contains(a.name, Qt::CaseInsensitive))
                poses.append({ a.name, a.poseAt(d.rest, a.durationMs() * 55 / 100) });
        }
        for (const auto &[name, pose] : poses) {
            // Cells fill row by row: with 8 columns of 150 by 200, index 10 lands in column 2 of
            // row 1, at 300, 200.
            const QRect cell((index % columns) * cellW, (index / columns) * cellH, cellW, cellH);
            // The 20 pixels kept free at the top hold the name.
            CharacterFigure::paint(p, QRectF(cell.adjusted(10, 20, -10, -4)), d, pose);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(cell.adjusted(4, 2, -4, 0), Qt::AlignTop | Qt::AlignHCenter, name);
            ++index;
        }
        // Rounds up to the start of a row, so the next character begins on a fresh one: with 8
        // columns, 21 becomes 24 and 24 stays 24. The row count above is rounded per character in
        // the same way and must stay in step with this.
        index = (index + columns - 1) / columns * columns;
    }
    p.end();
    return image.save(path);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption folderOption(QStringLiteral("folder"),
        QStringLiteral("character folder"),
        QStringLiteral("dir"),
        QStringLiteral(MARVOLEN_BUILD_SHARE_DIR "/characters"));
    QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"), QStringLiteral("write a screenshot and quit"), QStringLiteral("png"));
    QCommandLineOption galleryOption(
        QStringLiteral("gallery"), QStringLiteral("draw every animation and quit"), QStringLiteral("png"));
    QCommandLineOption cellOption(
        QStringLiteral("cell"), QStringLiteral("gallery cell width"), QStringLiteral("px"), QStringLiteral("150"));
    QCommandLineOption onlyOption(
        QStringLiteral("only"), QStringLiteral("animations to draw, by comma"), QStringLiteral("names"));
    parser.addOptions({ folderOption, screenshotOption, galleryOption, cellOption, onlyOption });
    parser.process(app);
    const QString folder = parser.value(folderOption);

    // The gallery paints straight from the definitions, so it returns before any character window
    // is made and without running the event loop. A cell width that isn't a number reads as 0 and
    // is clamped to 60.
    if (parser.isSet(galleryOption))
        return writeGallery(folder,
                   parser.value(galleryOption),
                   std::clamp(parser.value(cellOption).toInt(), 60, 1200),
                   parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts))
            ? 0
            : 1;

    CharacterService service(folder);
    QString error;
    // If the first load fails the second isn't tried, so error holds the message of the one that
    // failed.
    if (!service.Load(CharacterIds::First, QStringLiteral("Benoit.acs"), &error)
        || !service.Load(CharacterIds::Second, QStringLiteral("Birdie.acs"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Character *benoit = service.character(CharacterIds::First);
    Character *birdie = service.character(CharacterIds::Second);
    const QRect screen = app.primaryScreen()->geometry();
    // The standard places: right and left of the screen's middle, a little below it.
    benoit->move(screen.width() / 2 + 133, screen.height() / 2 + 100);
    // On a 1920 by 1080 screen Birdie goes to 693, 640 and Benoit to 1093, 640.
    birdie->move(screen.width() / 2 - 267, screen.height() / 2 + 100);
    benoit->Show();
    birdie->Show();
    benoit->setLanguageID(0x409);
    benoit->Play(QStringLiteral("Greet"));
    benoit->Speak(QStringLiteral("\\Spd=180\\Hello! I'm Benoit. Let's learn English together."));
    birdie->setLanguageID(0x804);
    birdie->Play(QStringLiteral("Wave"));
    birdie->Think(QStringLiteral("我是Birdie.\r\n鼠标点我一下，我会做很多动作哦"));
    birdie->Play(QStringLiteral("Pleased"));

    if (parser.isSet(screenshotOption)) {
        const QString path = parser.value(screenshotOption);
        // The timer can fire only once app.exec() below is running, which gives the characters 5.2
        // seconds to act before they are captured.
        QTimer::singleShot(5200, &app, [&] {
            QImage shot(screen.size(), QImage::Format_ARGB32_Premultiplied);
            QPainter p(&shot);
            paintDesktop(p, QRect(QPoint(0, 0), screen.size()));
            // The order is the stacking order: both figures first, then the balloons, so a balloon
            // covers any figure it overlaps.
            for (QWidget *w : { static_cast<QWidget *>(birdie),
                     static_cast<QWidget *>(benoit),
                     static_cast<QWidget *>(birdie->balloonWindow()),
                     static_cast<QWidget *>(benoit->balloonWindow()) }) {
                // A hidden window, such as a balloon that isn't up at that moment, is left out.
                // grab() renders the widget itself instead of copying the screen.
                if (w->isVisible())
                    p.drawPixmap(w->pos(), w->grab());
            }
            p.end();
            // The file's suffix picks the image format. The result becomes the program's exit code
            // through app.exit().
            const bool ok = shot.save(path);
            std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
            app.exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
