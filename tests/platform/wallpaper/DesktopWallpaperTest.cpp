/*
 * Checks how the desktop picture is read, replaced and restored through external commands, without
 * running any of them. A service gets a backend built on a fake runner, which logs each command
 * line and answers from a function the test supplies, and the tests compare the arguments exactly.
 * Where the desktop can be asked, the learner's own picture is read before ours is set, and
 * restoring puts it back, even from a second service object. The URI, quoting and script helpers
 * are also tested directly, and the last test covers the bitmap files.
 */
#include "platform/wallpaper/DesktopWallpaper.h"

#include "support/TempDataFolder.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// Readable strings in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Runs nothing: records each program and argument list, and answers from a table of replies.
class FakeRunner final : public ProcessRunner
{
public:
    // The programs has() reports as present. A test fills it to decide which tool a backend can
    // find, and an empty set means there is none.
    QSet<QString> installed;
    std::vector<QStringList> calls; // program, then its arguments
    // By default a command succeeds and prints nothing. In these tests the second field is the
    // exit code, 0 for success and 1 for a refusal, and the third is the printed text.
    std::function<ProcessResult(const QStringList &call)> reply = [](const QStringList &) {
        return ProcessResult { true, 0, {} };
    };

    ProcessResult run(const QString &program, const QStringList &arguments) override
    {
        const QStringList call = QStringList { program } + arguments;
        // Logged before the reply is asked for, so a refused command is in the list too.
        calls.push_back(call);
        return reply(call);
    }
    bool has(const QString &program) const override { return installed.contains(program); }

    // Picks out the commands that write: "set" for gsettings and "-s" for xfconf-query. contains()
    // on a list compares whole arguments, so a path that merely has "set" in it is not counted,
    // and queries drop out.
    std::vector<QStringList> changes() const
    {
        std::vector<QStringList> out;
        for (const QStringList &call : calls)
            if (call.contains(QStringLiteral("set")) || call.contains(QStringLiteral("-s")))
                out.push_back(call);
        return out;
    }
};

ProcessResult printed(const QString &text)
{
    // Command line tools end their output with a line break, so the code under test has to cope
    // with one.
    return { true, 0, text + QLatin1Char('\n') };
}

// A GNOME desktop held in a table of keys, changed by "gsettings set" as the real one is.
struct FakeGnome
{
    // Values are kept in the quoted form gsettings prints, so the backend has to take the quotes
    // off when reading and put them on when setting.
    QHash<QString, QString> keys { { QStringLiteral("picture-uri"),
                                       QStringLiteral("'file:///home/li/Pictures/lake.jpg'") },
        { QStringLiteral("picture-uri-dark"), QStringLiteral("'file:///home/li/Pictures/lake.jpg'") },
        { QStringLiteral("picture-options"), QStringLiteral("'zoom'") },
        { QStringLiteral("primary-color"), QStringLiteral("'#023c88'") } };

    // The reply holds a pointer to this object, so it must stay alive and in place as long as the
    // runner is used.
    void attach(FakeRunner &runner)
    {
        runner.installed.insert(QStringLiteral("gsettings"));
        // The arguments are program, verb, schema, key and value, so the key is at 3 and the value
        // at 4. value() gives an empty string past the end, so a shorter command does not fail
        // here. Reading an unknown key exits with 1.
        runner.reply = [this](const QStringList &call) {
            if (call.value(1) == QLatin1String("get"))
                return keys.contains(call.value(3)) ? printed(keys.value(call.value(3)))
                                                    : ProcessResult { true, 1, {} };
            if (call.value(1) == QLatin1String("set"))
                keys.insert(call.value(3), call.value(4));
            return ProcessResult { true, 0, {} };
        };
    }
};

// Builds the whole expected command line, so the tests list just the key and the value.
QStringList gset(const QString &key, const QString &value)
{
    return {
        QStringLiteral("gsettings"), QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"), key, value
    };
}

} // namespace

TEST(WallpaperBackends, TheDesktopComesFromXdgCurrentDesktop)
{
    struct Case
    {
        const char *xdg;
        bool x11;
        DesktopKind kind;
    };
    // The variable can be a list parted by colons, as in "ubuntu:GNOME", and "kde" counts like
    // "KDE". For GNOME and KDE the X11 flag makes no difference. It decides for an empty name or
    // one without a backend of its own: X-Cinnamon under X11 gets the plain X11 way, sway without
    // it gets none.
    const Case cases[] = {
        { "GNOME", false, DesktopKind::Gnome },
        { "ubuntu:GNOME", true, DesktopKind::Gnome },
        { "Unity", true, DesktopKind::Gnome },
        { "KDE", false, DesktopKind::Plasma },
        { "kde", true, DesktopKind::Plasma },
        { "XFCE", true, DesktopKind::Xfce },
        { "X-Cinnamon", true, DesktopKind::X11 },
        { "", true, DesktopKind::X11 },
        { "sway", false, DesktopKind::None },
        { "", false, DesktopKind::None },
    };
    for (const Case &c : cases)
        EXPECT_EQ(WallpaperBackends::kindFor(QString::fromUtf8(c.xdg), c.x11), c.kind) << c.xdg << " " << c.x11;
}

TEST(DesktopWallpaperService, GnomeShowsOurPictureStretchedAndRestoresTheLearnersOwn)
{
    TempDataFolder data;
    FakeRunner runner;
    FakeGnome gnome;
    gnome.attach(runner);
    DesktopWallpaperService service(WallpaperBackends::make(DesktopKind::Gnome, runner));
    // The three byte pairs of '#023c88', the fake's primary-color.
    EXPECT_EQ(service.backgroundColor(), QColor(0x02, 0x3c, 0x88));

    const QString ours = data.filePath(QStringLiteral("wallpaper-1.png"));
    // Our own bitmap shown: the learner's picture is still theirs, also for a new service (a later start).
    ASSERT_TRUE(service.setWallpaper(ours));
    EXPECT_EQ(service.wallpaperPath(), QStringLiteral("/home/li/Pictures/lake.jpg"));
    // A second object that never saw the first call. By now picture-uri names our file, so the
    // lake picture can only come from something remembered outside the first service.
    DesktopWallpaperService later(WallpaperBackends::make(DesktopKind::Gnome, runner));
    EXPECT_EQ(later.wallpaperPath(), QStringLiteral("/home/li/Pictures/lake.jpg"));

    // Emptied so that changes() below shows the restore alone.
    runner.calls.clear();
    ASSERT_TRUE(later.restoreWallpaper());
    const QString lake = QStringLiteral("'file:///home/li/Pictures/lake.jpg'");
    // Restoring writes the two pictures first and the options last, while setting ours writes the
    // options first. The lists are compared in order, so a changed sequence fails the test.
    const std::vector<QStringList> restored = { gset(QStringLiteral("picture-uri"), lake),
        gset(QStringLiteral("picture-uri-dark"), lake),
        gset(QStringLiteral("picture-options"), QStringLiteral("'zoom'")) };
    EXPECT_EQ(runner.changes(), restored);

    // The learner picks another picture in the desktop's settings: that is now theirs.
    gnome.keys.insert(QStringLiteral("picture-uri"), QStringLiteral("'file:///home/li/sea.png'"));
    EXPECT_EQ(later.wallpaperPath(), QStringLiteral("/home/li/sea.png"));

    // A path with blanks and both quotes: one argument each, GVariant-quoted, percent-encoded in the URI.
    const QString odd = QStringLiteral("/tmp/my pics/it's \"new\".png");
    runner.calls.clear();
    ASSERT_TRUE(later.setWallpaper(odd));
    // Two layers of quoting: the URI turns blanks into %20 and double quotes into %22 but leaves
    // the apostrophe, which the GVariant string then escapes with a backslash.
    const QString uri = QStringLiteral("'file:///tmp/my%20pics/it\\'s%20%22new%22.png'");
    const std::vector<QStringList> expected = { gset(QStringLiteral("picture-options"), QStringLiteral("'stretched'")),
        gset(QStringLiteral("picture-uri"), uri),
        gset(QStringLiteral("picture-uri-dark"), uri) };
    EXPECT_EQ(runner.changes(), expected);
    // What gsettings stored reads back as the same path.
    EXPECT_EQ(WallpaperBackends::pathFromUri(WallpaperBackends::parseGVariantString(uri)), odd);
}

TEST(DesktopWallpaperService, AQuietDesktopGivesTheFixedColourAndNoPicture)
{
    TempDataFolder data;
    FakeRunner runner;
    runner.installed.insert(QStringLiteral("gsettings"));
    // The tool is installed, but its commands exit with 1, so both reading and setting have to
    // cope with a refusal.
    runner.reply = [](const QStringList &) {
        return ProcessResult { true, 1, {} };
    };
    DesktopWallpaperService service(WallpaperBackends::make(DesktopKind::Gnome, runner));
    EXPECT_EQ(service.backgroundColor(), DesktopWallpaperService::FixedBackground);
    EXPECT_EQ(service.wallpaperPath(), QString());
    QString error;
    EXPECT_FALSE(service.setWallpaper(QStringLiteral("/tmp/a.png"), &error));
    // The message carries the name of the desktop in its placeholder.
    EXPECT_EQ(error, DesktopWallpaperService::FailedText.arg(QStringLiteral("GNOME")));
}

TEST(DesktopWallpaperService, PlasmaRunsItsScriptWithTheUriJsonQuoted)
{
    TempDataFolder data;
    FakeRunner runner;
    runner.installed.insert(QStringLiteral("dbus-send"));
    // The script is the last argument, and one that prints is taken for the reading script. Its
    // answer is two lines, the picture's URI and the fill mode 1. The blank in that URI is not
    // encoded, and it must still be read.
    runner.reply = [](const QStringList &call) {
        return call.last().contains(QLatin1String("print(")) ? printed(QStringLiteral("file:///home/li/a b.jpg\n1"))
                                                             : ProcessResult { true, 0, {} };
    };
    DesktopWallpaperService service(WallpaperBackends::make(DesktopKind::Plasma, runner));
    EXPECT_EQ(service.wallpaperPath(), QStringLiteral("/home/li/a b.jpg"));

    runner.calls.clear();
    // Blanks, both kinds of quotes and a backslash in one path. In the URI they become %20, %22
    // and %5C, while the apostrophes stay, which does no harm inside the script's double quotes.
    ASSERT_TRUE(service.setWallpaper(QStringLiteral("/tmp/x \"y\" 'z'\\.png")));
    const QStringList head = { QStringLiteral("dbus-send"),
        QStringLiteral("--session"),
        QStringLiteral("--dest=org.kde.plasmashell"),
        QStringLiteral("--type=method_call"),
        QStringLiteral("--print-reply=literal"),
        QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell.evaluateScript") };
    ASSERT_EQ(runner.calls.size(), 2u); // the learner's picture is read first, then ours is set
    const QStringList set = runner.calls.back();
    EXPECT_EQ(set.mid(0, 7), head);
    // Seven fixed arguments and the script as the eighth. dbus-send needs the "string:" in front
    // of it to know the argument's type.
    ASSERT_EQ(set.size(), 8);
    EXPECT_EQ(set.at(7),
        QStringLiteral("string:")
            + WallpaperBackends::plasmaSetScript(
                QStringLiteral("file:///tmp/x%20%22y%22%20'z'%5C.png"), QStringLiteral("0")));
    EXPECT_TRUE(
        set.at(7).contains(QStringLiteral("d.writeConfig('Image', \"file:///tmp/x%20%22y%22%20'z'%5C.png\");")));
    // The script quotes its text itself, without relying on a URI having been encoded: a"b\c is
    // written with a backslash before the quote and before the backslash.
    EXPECT_TRUE(WallpaperBackends::plasmaSetScript(QStringLiteral("a\"b\\c"), QStringLiteral("0"))
                    .contains(QStringLiteral("\"a\\\"b\\\\c\"")));

    runner.calls.clear();
    // Puts back both things read at the start: the picture, now with its blank encoded, and the
    // fill mode 1 in place of our 0.
    ASSERT_TRUE(service.restoreWallpaper());
    EXPECT_TRUE(runner.calls.back().last().contains(
        QStringLiteral("d.writeConfig('Image', \"file:///home/li/a%20b.jpg\"); d.writeConfig('FillMode', 1);")));
}

// A picture path holding a control character (percent-encoded "%01" in its URI) or "%1" and "%2" goes into the
// Plasma script as it stands, and the fill mode still takes its place.
TEST(DesktopWallpaperService, PlasmaScriptTakesAnyPicturePath)
{
    // The first literal is split after \x01 because a hex escape takes as many digits as follow,
    // and the "b" would become part of the number.
    for (const QString &path : { QStringLiteral("/tmp/a\x01"
                                                "b.png"),
             QStringLiteral("/tmp/%1 %2.png"),
             QStringLiteral("/tmp/\x1f%01\u2028.png") }) {
        const QString uri = WallpaperBackends::fileUri(path);
        SCOPED_TRACE(uri.toStdString());
        // QString::arg() would take a "%01" inside an inserted URI for a placeholder on a later
        // call, and the fill mode could land in the path. The checks below find the URI whole and
        // the mode at the end.
        const QString script = WallpaperBackends::plasmaSetScript(uri, QStringLiteral("0"));
        EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig('Image', \"") + uri + QStringLiteral("\");")));
        EXPECT_TRUE(script.endsWith(QStringLiteral(" d.writeConfig('FillMode', 0);}")));
        EXPECT_EQ(WallpaperBackends::pathFromUri(uri), path);
    }
    // A fill mode that is not a number is replaced by 2, so such text does not get into the
    // script.
    EXPECT_TRUE(WallpaperBackends::plasmaSetScript(QStringLiteral("x"), QStringLiteral("bad"))
                    .contains(QStringLiteral("d.writeConfig('FillMode', 2);")));

    // Nothing in a text can end the literal or the script's line.
    const struct
    {
        QString text;
        QString literal;
    } cases[] = {
        { QStringLiteral("a\"b\\c"), QStringLiteral("\"a\\\"b\\\\c\"") },
        { QStringLiteral("line\nbreak\r"), QStringLiteral("\"line\\u000abreak\\u000d\"") },
        { QStringLiteral("\x01\x7f"), QStringLiteral("\"\\u0001\\u007f\"") },
        { QStringLiteral("a\u2028b\u2029"), QStringLiteral("\"a\\u2028b\\u2029\"") },
        { QStringLiteral("'%1' 桌面"), QStringLiteral("\"'%1' 桌面\"") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(WallpaperBackends::javaScriptString(c.text), c.literal) << c.text.toStdString();
}

TEST(DesktopWallpaperService, XfceSetsEveryMonitorsLastImage)
{
    TempDataFolder data;
    FakeRunner runner;
    runner.installed.insert(QStringLiteral("xfconf-query"));
    // With -l the fake lists three properties on two monitors, one of them an image-style that
    // must not be set. Other calls get the same picture, whatever was set before.
    runner.reply = [](const QStringList &call) {
        if (call.contains(QStringLiteral("-l")))
            return printed(QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                                          "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
                                          "/backdrop/screen0/monitoreDP-1/workspace0/last-image"));
        return printed(QStringLiteral("/usr/share/backgrounds/xfce/blue.png"));
    };
    DesktopWallpaperService service(WallpaperBackends::make(DesktopKind::Xfce, runner));
    // Drops whatever the service asked while it was being built.
    runner.calls.clear();
    const QString path = QStringLiteral("/tmp/a 'b'.png");
    ASSERT_TRUE(service.setWallpaper(path));
    // The value goes in as one argument with its blank and quotes untouched. No shell is involved,
    // so quoting it would change the path.
    const auto setCall = [](const QString &monitor, const QString &value) {
        return QStringList { QStringLiteral("xfconf-query"),
            QStringLiteral("-c"),
            QStringLiteral("xfce4-desktop"),
            QStringLiteral("-p"),
            QStringLiteral("/backdrop/screen0/%1/workspace0/last-image").arg(monitor),
            QStringLiteral("-s"),
            value };
    };
    const std::vector<QStringList> expected = { setCall(QStringLiteral("monitorHDMI-1"), path),
        setCall(QStringLiteral("monitoreDP-1"), path) };
    EXPECT_EQ(runner.changes(), expected);
    EXPECT_EQ(service.wallpaperPath(), QStringLiteral("/usr/share/backgrounds/xfce/blue.png"));
}

TEST(DesktopWallpaperService, BareX11UsesAToolIfThereIsOneElseSaysItCannot)
{
    TempDataFolder data;
    struct Case
    {
        const char *tool;
        QStringList call;
    };
    const QString path = QStringLiteral("/tmp/a \"b\".png");
    // The three tools want different switches before the path. Just one is installed at a time, so
    // the order of preference between them is not tested.
    const Case cases[] = {
        { "feh", { QStringLiteral("feh"), QStringLiteral("--no-fehbg"), QStringLiteral("--bg-scale"), path } },
        { "xwallpaper", { QStringLiteral("xwallpaper"), QStringLiteral("--stretch"), path } },
        { "hsetroot", { QStringLiteral("hsetroot"), QStringLiteral("-fill"), path } },
    };
    for (const Case &c : cases) {
        FakeRunner runner;
        runner.installed.insert(QString::fromUtf8(c.tool));
        DesktopWallpaperService service(WallpaperBackends::make(DesktopKind::X11, runner));
        ASSERT_TRUE(service.setWallpaper(path)) << c.tool;
        // A single command: with these tools no question about the current picture comes before
        // the change.
        ASSERT_EQ(runner.calls.size(), 1u) << c.tool;
        EXPECT_EQ(runner.calls.front(), c.call) << c.tool;
    }

    // X11 without a tool must behave like no desktop at all: the same answer and the same message.
    for (const DesktopKind kind : { DesktopKind::X11, DesktopKind::None }) {
        FakeRunner runner;
        DesktopWallpaperService service(WallpaperBackends::make(kind, runner));
        QString error;
        EXPECT_FALSE(service.canSetPicture());
        EXPECT_FALSE(service.setWallpaper(path, &error));
        EXPECT_EQ(error, NoWallpaperService::CannotSetText);
        // Emptied so that restoreWallpaper() has to set the message itself.
        error.clear();
        EXPECT_FALSE(service.restoreWallpaper(&error));
        EXPECT_EQ(error, NoWallpaperService::CannotSetText);
        // Looking for a tool goes through has(), which is not logged, so an empty list means that
        // no command was tried.
        EXPECT_TRUE(runner.calls.empty());
    }
}

TEST(WallpaperBitmap, TwoNamesInTurnInTheDataFolderWrittenWhole)
{
    TempDataFolder data;
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The names alternate, so a picture just written never has the name of the one before it, and
    // the third call comes back to the first name and replaces that file.
    const QString first = WallpaperBitmap::write(image);
    const QString second = WallpaperBitmap::write(image);
    const QString third = WallpaperBitmap::write(image);
    EXPECT_EQ(first, data.filePath(WallpaperBitmap::FirstName));
    EXPECT_EQ(second, data.filePath(WallpaperBitmap::SecondName));
    EXPECT_EQ(third, first);
    // Column 3 in the last row of the 8 by 4 image: the colour is still right there, so the file
    // was written to its end.
    EXPECT_EQ(QImage(third).pixelColor(3, 3), QColor(Qt::darkCyan));
    EXPECT_TRUE(WallpaperBitmap::isOurs(first));
    EXPECT_TRUE(WallpaperBitmap::isOurs(second));
    // The folder counts as well as the name: a file called like ours elsewhere belongs to the
    // learner. An empty path is not ours either.
    EXPECT_FALSE(WallpaperBitmap::isOurs(QStringLiteral("/home/li/wallpaper-1.png")));
    EXPECT_FALSE(WallpaperBitmap::isOurs(QString()));
}
