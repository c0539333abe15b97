/*
 * Shows a picture as the desktop's wallpaper and later gives the earlier one back, by running the
 * desktop's own command-line tools. Environment variables decide the kind of desktop, and that
 * decides which backend is made. The service asks the backend what is shown, remembers the answer
 * as the learner's picture unless it is one of the program's own bitmaps, and must do so before a
 * new picture is shown. That memory is also kept in a JSON file, so it outlasts a run. Painted
 * bitmaps are written under two alternating names, and those names in the data folder are how the
 * service recognises them.
 */
#include "platform/wallpaper/DesktopWallpaper.h"

#include "platform/DataFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QUrl>

namespace {

const QString Gsettings = QStringLiteral("gsettings");
const QString GnomeSchema = QStringLiteral("org.gnome.desktop.background");
const QString DbusSend = QStringLiteral("dbus-send");
const QString Xfconf = QStringLiteral("xfconf-query");
const QString XfceChannel = QStringLiteral("xfce4-desktop");

// ---- GNOME: gsettings on org.gnome.desktop.background ----
class GnomeBackend final : public WallpaperBackend
{
public:
    explicit GnomeBackend(ProcessRunner &runner)
        : m_runner(runner)
    { }
    QString name() const override { return QStringLiteral("GNOME"); }
    bool canSetPicture() const override { return m_runner.has(Gsettings); }

    std::optional<DesktopPicture> currentPicture() override
    {
        // The light picture decides: when it cannot be read, the desktop counts as unable to say.
        // The other two keys are optional.
        const auto uri = get(QStringLiteral("picture-uri"));
        if (!uri)
            return std::nullopt;
        DesktopPicture picture;
        picture.path = WallpaperBackends::pathFromUri(*uri);
        // When the dark key cannot be read, the light URI stands in, so darkPath equals path and
        // restoring still has a value for it.
        picture.darkPath = WallpaperBackends::pathFromUri(get(QStringLiteral("picture-uri-dark")).value_or(*uri));
        picture.options = get(QStringLiteral("picture-options")).value_or(QString());
        return picture;
    }

    std::optional<QColor> backgroundColor() override
    {
        const auto text = get(QStringLiteral("primary-color"));
        if (!text)
            return std::nullopt;
        // Text that Qt cannot read as a colour gives an invalid QColor. It is reported as no
        // colour, so the service uses its fixed one.
        const QColor color = QColor::fromString(*text);
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    }

    bool showPicture(const QString &path) override
    {
        const QString uri = WallpaperBackends::fileUri(path);
        // The display option first, so the new picture is never shown zoomed or tiled for a moment.
        if (!set(QStringLiteral("picture-options"), QStringLiteral("stretched"))
            || !set(QStringLiteral("picture-uri"), uri))
            return false;
        // Older GNOME has no dark-style picture; the light one is then all there is.
        set(QStringLiteral("picture-uri-dark"), uri);
        return true;
    }

    bool restorePicture(const DesktopPicture &picture) override
    {
        // Without a saved option the path decides: "" gives "none", a plain background, and a real
        // path gives "zoom".
        const QString options = !picture.options.isEmpty() ? picture.options
            : picture.path.isEmpty()                       ? QStringLiteral("none")
                                                           : QStringLiteral("zoom");
        const QString uri = picture.path.isEmpty() ? QString() : WallpaperBackends::fileUri(picture.path);
        // A picture saved without a dark path gets the light URI for both styles, which also
        // replaces our bitmap in the dark one.
        const QString dark = picture.darkPath.isEmpty() ? uri : WallpaperBackends::fileUri(picture.darkPath);
        if (!set(QStringLiteral("picture-uri"), uri))
            return false;
        set(QStringLiteral("picture-uri-dark"), dark);
        // The option goes back last, the reverse of showPicture(), so our stretched bitmap is
        // already gone when the display option changes.
        return set(QStringLiteral("picture-options"), options);
    }

private:
    std::optional<QString> get(const QString &key)
    {
        // gsettings prints the value as quoted GVariant text with a line end. The trim is needed
        // because the parser compares the first and last characters. A failed call gives nullopt,
        // while a value that is no string gives "".
        const ProcessResult result = m_runner.run(Gsettings, { QStringLiteral("get"), GnomeSchema, key });
        if (!result.ok())
            return std::nullopt;
        return WallpaperBackends::parseGVariantString(result.output.trimmed());
    }
    bool set(const QString &key, const QString &value)
    {
        return m_runner
            .run(Gsettings, { QStringLiteral("set"), GnomeSchema, key, WallpaperBackends::gvariantString(value) })
            .ok();
    }

    // Not owned: the runner must outlive the backend. The same holds for the other backends that
    // keep one.
    ProcessRunner &m_runner;
};

// ---- KDE Plasma: its shell's scripting interface over D-Bus ----
class PlasmaBackend final : public WallpaperBackend
{
public:
    explicit PlasmaBackend(ProcessRunner &runner)
        : m_runner(runner)
    { }
    QString name() const override { return QStringLiteral("KDE Plasma"); }
    bool canSetPicture() const override { return m_runner.has(DbusSend); }

    std::optional<DesktopPicture> currentPicture() override
    {
        // Asks the first desktop only, whose picture stands for all of them. The config group has
        // to be chosen before readConfig(), which reads from the current group. The doubled
        // backslash leaves \n for the script, so the two values are printed on separate lines.
        const auto printed =
            evaluate(QStringLiteral("var d = desktops()[0];"
                                    "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
                                    "print(d.readConfig('Image') + '\\n' + d.readConfig('FillMode'));"));
        if (!printed)
            return std::nullopt;
        const QStringList lines = printed->split(QLatin1Char('\n'));
        DesktopPicture picture;
        picture.path = WallpaperBackends::pathFromUri(lines.value(0).trimmed());
        // value() gives an empty string when there is no second line; restorePicture() then falls
        // back to mode 2.
        picture.options = lines.value(1).trimmed();
        return picture;
    }

    bool showPicture(const QString &path) override
    {
        return evaluate(WallpaperBackends::plasmaSetScript(WallpaperBackends::fileUri(path), QStringLiteral("0")))
            .has_value();
    }

    bool restorePicture(const DesktopPicture &picture) override
    {
        const QString uri = picture.path.isEmpty() ? QString() : WallpaperBackends::fileUri(picture.path);
        // Plasma's own default is "scaled and cropped" (2).
        const QString mode = picture.options.isEmpty() ? QStringLiteral("2") : picture.options;
        return evaluate(WallpaperBackends::plasmaSetScript(uri, mode)).has_value();
    }

private:
    // Runs a script in the Plasma shell; what it printed, or nullopt when the call failed.
    std::optional<QString> evaluate(const QString &script)
    {
        // Asking for a reply makes dbus-send wait for the shell, so an error shows in its exit
        // code. The literal form prints the returned string without its type name or quotes. The
        // whole script is a single argument after "string:", so its spaces and quotes need no
        // further escaping.
        const ProcessResult result = m_runner.run(DbusSend,
            { QStringLiteral("--session"),
                QStringLiteral("--dest=org.kde.plasmashell"),
                QStringLiteral("--type=method_call"),
                QStringLiteral("--print-reply=literal"),
                QStringLiteral("/PlasmaShell"),
                QStringLiteral("org.kde.PlasmaShell.evaluateScript"),
                QStringLiteral("string:") + script });
        if (!result.ok())
            return std::nullopt;
        return result.output.trimmed();
    }

    ProcessRunner &m_runner;
};

// ---- XFCE: the last-image property of every monitor and workspace ----
class XfceBackend final : public WallpaperBackend
{
public:
    explicit XfceBackend(ProcessRunner &runner)
        : m_runner(runner)
    { }
    QString name() const override { return QStringLiteral("XFCE"); }
    bool canSetPicture() const override { return m_runner.has(Xfconf); }

    std::optional<DesktopPicture> currentPicture() override
    {
        // Each monitor and workspace has its own property; the first one listed stands for all.
        // With none there is nothing to report, and the service keeps what it already remembers.
        const QStringList properties = imageProperties();
        if (properties.isEmpty())
            return std::nullopt;
        // Without -s, xfconf-query prints the property's value instead of setting it.
        const ProcessResult result =
            m_runner.run(Xfconf, { QStringLiteral("-c"), XfceChannel, QStringLiteral("-p"), properties.first() });
        if (!result.ok())
            return std::nullopt;
        DesktopPicture picture;
        picture.path = WallpaperBackends::pathFromUri(result.output.trimmed());
        return picture;
    }

    bool showPicture(const QString &path) override { return setAll(path); }
    bool restorePicture(const DesktopPicture &picture) override { return setAll(picture.path); }

private:
    QStringList imageProperties()
    {
        // The -l switch lists the channel's property names, one on each line. Names such as
        // /backdrop/screen0/monitor0/workspace0/last-image are kept and the others dropped. A
        // failed call gives an empty list, just like a channel without such a property.
        const ProcessResult result = m_runner.run(Xfconf, { QStringLiteral("-c"), XfceChannel, QStringLiteral("-l") });
        QStringList properties;
        if (!result.ok())
            return properties;
        for (const QString &line : result.output.split(QLatin1Char('\n'))) {
            const QString property = line.trimmed();
            if (property.endsWith(QStringLiteral("/last-image")))
                properties.append(property);
        }
        return properties;
    }

    bool setAll(const QString &path)
    {
        QStringList properties = imageProperties();
        QStringList create;
        if (properties.isEmpty()) {
            // A desktop never given a picture has no property yet: make the first monitor's.
            properties.append(QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"));
            // xfconf-query creates a property only with -n and needs its type for that. Properties
            // that exist already are set without these switches.
            create = { QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("string") };
        }
        // The call stands to the left of && ok, so a failure on one monitor does not keep the
        // later ones from being set. A single failure still makes the whole result false.
        bool ok = true;
        for (const QString &property : properties)
            ok = m_runner
                     .run(Xfconf,
                         QStringList { QStringLiteral("-c"), XfceChannel, QStringLiteral("-p"), property } + create
                             + QStringList { QStringLiteral("-s"), path })
                     .ok()
                && ok;
        return ok;
    }

    ProcessRunner &m_runner;
};

// ---- A bare X11 session: the root window's background through a small tool ----
class X11Backend final : public WallpaperBackend
{
public:
    explicit X11Backend(ProcessRunner &runner)
        : m_runner(runner)
    { }
    QString name() const override { return QStringLiteral("X11"); }
    bool canSetPicture() const override { return !tool().isEmpty(); }
    // The root window keeps no file name.
    std::optional<DesktopPicture> currentPicture() override { return std::nullopt; }

    bool showPicture(const QString &path) override
    {
        const QString program = tool();
        // Each tool has its own switch for filling the screen. With --no-fehbg, feh does not write
        // its ~/.fehbg script, so the learner's own copy of that file is left as it was.
        if (program == QLatin1String("feh"))
            return m_runner.run(program, { QStringLiteral("--no-fehbg"), QStringLiteral("--bg-scale"), path }).ok();
        if (program == QLatin1String("xwallpaper"))
            return m_runner.run(program, { QStringLiteral("--stretch"), path }).ok();
        if (program == QLatin1String("hsetroot"))
            return m_runner.run(program, { QStringLiteral("-fill"), path }).ok();
        return false;
    }

    bool restorePicture(const DesktopPicture &picture) override
    {
        // currentPicture() never names a file here, so a path can come only from what the caller
        // remembered. Without one the root window gets the fixed colour, which name() writes as
        // #3a6ea5.
        if (!picture.path.isEmpty())
            return showPicture(picture.path);
        // No picture of the learner's is known: a plain background.
        return m_runner
            .run(QStringLiteral("xsetroot"),
                { QStringLiteral("-solid"), DesktopWallpaperService::FixedBackground.name(QColor::HexRgb) })
            .ok();
    }

private:
    // The first installed tool wins, in the order listed; "" means none. It is looked up anew on
    // each call, so a tool installed while the program runs is found.
    QString tool() const
    {
        for (const QString &program :
            { QStringLiteral("feh"), QStringLiteral("xwallpaper"), QStringLiteral("hsetroot") })
            if (m_runner.has(program))
                return program;
        return {};
    }

    ProcessRunner &m_runner;
};

// ---- A desktop with no way to set a wallpaper ----
class NoBackend final : public WallpaperBackend
{
public:
    QString name() const override { return QStringLiteral("none"); }
    // This makes the service stop with its cannot-set message before it tries to show or restore
    // anything.
    bool canSetPicture() const override { return false; }
    std::optional<DesktopPicture> currentPicture() override { return std::nullopt; }
    bool showPicture(const QString &) override { return false; }
    bool restorePicture(const DesktopPicture &) override { return false; }
};

} // namespace

// ---- Backend choice and the small text forms ----

DesktopKind WallpaperBackends::kindFor(const QString &xdgCurrentDesktop, bool x11Display)
{
    // Entries are tried in order and the first known one decides. For "ubuntu:GNOME", UBUNTU
    // matches nothing and is passed over, then GNOME gives Gnome.
    for (const QString &part : xdgCurrentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toUpper();
        if (name == QLatin1String("GNOME") || name == QLatin1String("UNITY") || name == QLatin1String("BUDGIE")
            || name == QLatin1String("GNOME-CLASSIC") || name == QLatin1String("GNOME-FLASHBACK"))
            return DesktopKind::Gnome;
        if (name == QLatin1String("KDE"))
            return DesktopKind::Plasma;
        if (name == QLatin1String("XFCE"))
            return DesktopKind::Xfce;
    }
    // An unknown or empty list still works on X11, where the root window can be painted: "i3"
    // gives X11 with an X11 display and None without.
    return x11Display ? DesktopKind::X11 : DesktopKind::None;
}

DesktopKind WallpaperBackends::currentKind()
{
    // Either sign of Wayland is enough. DISPLAY alone proves nothing, since XWayland sets it
    // inside a Wayland session too, where the root window is not the visible desktop.
    const bool wayland =
        qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY") && !wayland;
    return kindFor(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), x11);
}

std::unique_ptr<WallpaperBackend> WallpaperBackends::make(DesktopKind kind, ProcessRunner &runner)
{
    switch (kind) {
    case DesktopKind::Gnome:
        return std::make_unique<GnomeBackend>(runner);
    case DesktopKind::Plasma:
        return std::make_unique<PlasmaBackend>(runner);
    case DesktopKind::Xfce:
        return std::make_unique<XfceBackend>(runner);
    case DesktopKind::X11:
        return std::make_unique<X11Backend>(runner);
    case DesktopKind::None:
        break;
    }
    // None, and a value outside the enum, end here, so callers get a backend in every case and
    // need no null check.
    return std::make_unique<NoBackend>();
}

QString WallpaperBackends::gvariantString(const QString &text)
{
    QString escaped = text;
    // The backslash has to be escaped first; otherwise the ones added before quotes would be
    // doubled in turn. Thus it's becomes 'it\'s' and a\b becomes 'a\\b'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString WallpaperBackends::parseGVariantString(const QString &text)
{
    // An opening and a closing quote need two characters; a single quote mark would otherwise
    // match itself as both.
    if (text.size() < 2)
        return {};
    const QChar quote = text.front();
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || text.back() != quote)
        return {};
    QString value;
    // Walks between the quotes, drops each escaping backslash and takes the next character as it
    // stands: 'it\'s' gives it's. A backslash directly before the closing quote has nothing to
    // escape and is kept.
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size() - 1)
            ++i;
        value.append(text[i]);
    }
    return value;
}

QString WallpaperBackends::fileUri(const QString &path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

QString WallpaperBackends::pathFromUri(const QString &uri)
{
    if (uri.isEmpty())
        return {};
    // A plain path is returned without decoding, so a file really named "a%20b.png" keeps its
    // name.
    if (uri.startsWith(QLatin1Char('/')))
        return uri;
    // Strict parsing makes a malformed URI invalid, and an invalid URL is not a local file, so it
    // gives "" just as an http address does.
    const QUrl url = QUrl::fromEncoded(uri.toUtf8(), QUrl::StrictMode);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString WallpaperBackends::javaScriptString(const QString &text)
{
    // Every character that could end the literal or the line is escaped: the quote, the backslash, control
    // characters and the two Unicode line separators, which end a line in older script engines.
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        // Works on UTF-16 units. Chinese text and both halves of a surrogate pair go to the last
        // branch and are copied unchanged.
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += u'\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029) {
            out += QStringLiteral("\\u") + QString::number(u, 16).rightJustified(4, u'0');
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

QString WallpaperBackends::plasmaSetScript(const QString &uri, const QString &fillMode)
{
    bool numeric = false;
    // Only an integer reaches the script, so an odd option in the memory file never becomes script
    // text. "1" stays 1, while "" and "abc" give 2.
    const int mode = fillMode.toInt(&numeric);
    // One multi-argument arg: a "%1" or "%01" in the URI (a percent-encoded character) is never taken for a place of
    // the fill mode.
    return QStringLiteral("var all = desktops();"
                          "for (var i = 0; i < all.length; i++) {"
                          " var d = all[i];"
                          " d.wallpaperPlugin = 'org.kde.image';"
                          " d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
                          " d.writeConfig('Image', %1);"
                          " d.writeConfig('FillMode', %2);"
                          "}")
        .arg(javaScriptString(uri), QString::number(numeric ? mode : 2));
}

// ---- The service ----

DesktopWallpaperService::DesktopWallpaperService(std::unique_ptr<WallpaperBackend> backend, QString memoryFile)
    : m_backend(std::move(backend))
    , m_memoryFile(
          memoryFile.isEmpty() ? DataFolder::filePath(QStringLiteral("learner-wallpaper.json")) : std::move(memoryFile))
{
    // Reads the memory of an earlier run before the first refresh(), which keeps it when the
    // desktop still shows our bitmap.
    load();
}

std::unique_ptr<DesktopWallpaperService> DesktopWallpaperService::forThisSession()
{
    auto runner = std::make_unique<QProcessRunner>();
    auto service =
        std::make_unique<DesktopWallpaperService>(WallpaperBackends::make(WallpaperBackends::currentKind(), *runner));
    // The backend already refers to the runner. Moving the unique_ptr passes on only the pointer,
    // so that reference stays valid. m_ownRunner is declared before m_backend and is therefore
    // destroyed after it.
    service->m_ownRunner = std::move(runner);
    return service;
}

void DesktopWallpaperService::load()
{
    QFile file(m_memoryFile);
    // No file is the normal first start: the picture stays empty and m_known false until refresh()
    // learns one.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    // Broken JSON gives an empty object and ends here as well. The key is tested rather than its
    // value, since an empty path is a real memory: a plain background.
    if (!object.contains(QStringLiteral("path")))
        return;
    m_learner.path = object.value(QStringLiteral("path")).toString();
    m_learner.darkPath = object.value(QStringLiteral("darkPath")).toString();
    m_learner.options = object.value(QStringLiteral("options")).toString();
    m_known = true;
}

void DesktopWallpaperService::save() const
{
    const QJsonObject object { { QStringLiteral("path"), m_learner.path },
        { QStringLiteral("darkPath"), m_learner.darkPath },
        { QStringLiteral("options"), m_learner.options } };
    // A memory that cannot be written is read from the desktop again next time; nothing is lost now.
    DataFolder::writeFileAtomically(m_memoryFile, QJsonDocument(object).toJson());
}

// Callers that read, set or restore the wallpaper go through here first. It is const because
// wallpaperPath() is, which is why the two remembered fields are mutable.
void DesktopWallpaperService::refresh() const
{
    const std::optional<DesktopPicture> shown = m_backend->currentPicture();
    // When the desktop cannot say, or shows our bitmap, the earlier memory is the best knowledge
    // there is and stays untouched.
    if (!shown || WallpaperBitmap::isOurs(shown->path))
        return;
    DesktopPicture learner = *shown;
    // The dark-style picture may still be ours when the learner changed only the light one.
    if (WallpaperBitmap::isOurs(learner.darkPath))
        learner.darkPath = learner.path;
    // Without the m_known test, a plain background seen on the first run would equal the empty
    // default and never be saved. An unchanged picture is not written again.
    if (m_known && learner == m_learner)
        return;
    m_learner = learner;
    m_known = true;
    save();
}

// Asks the desktop each time, so a picture the learner has just chosen is seen. The result is ""
// for a plain background and also when nothing is known.
QString DesktopWallpaperService::wallpaperPath() const
{
    refresh();
    return m_learner.path;
}

QDateTime DesktopWallpaperService::modificationTime(const QString &path) const
{
    // An empty path and a missing file both give a null time.
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

QColor DesktopWallpaperService::backgroundColor() const
{
    return m_backend->backgroundColor().value_or(FixedBackground);
}

QSize DesktopWallpaperService::screenSize() const
{
    // There may be no screen at all; a fixed size then lets the painting go on.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(1024, 768);
    // Device pixels, so the bitmap is sharp on a scaled screen.
    return screen->size() * screen->devicePixelRatio();
}

bool DesktopWallpaperService::setWallpaper(const QString &picturePath, QString *errorMessage)
{
    // Tested first, so a desktop that cannot show pictures is not queried and its memory not
    // changed.
    if (!m_backend->canSetPicture()) {
        if (errorMessage)
            *errorMessage = NoWallpaperService::CannotSetText;
        return false;
    }
    // The learner's picture is read before the desktop shows ours.
    refresh();
    if (!m_backend->showPicture(picturePath)) {
        if (errorMessage)
            *errorMessage = FailedText.arg(m_backend->name());
        return false;
    }
    return true;
}

bool DesktopWallpaperService::restoreWallpaper(QString *errorMessage)
{
    if (!m_backend->canSetPicture()) {
        if (errorMessage)
            *errorMessage = NoWallpaperService::CannotSetText;
        return false;
    }
    // If the learner has picked another picture since ours was shown, it becomes the remembered
    // one here and is set again, instead of an older one replacing it.
    refresh();
    // With nothing known the picture is empty, which GNOME gets as the option "none" and bare X11
    // as a solid colour.
    if (!m_backend->restorePicture(m_learner)) {
        if (errorMessage)
            *errorMessage = FailedText.arg(m_backend->name());
        return false;
    }
    return true;
}

// ---- The bitmap file ----

bool WallpaperBitmap::isOurs(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // The name alone is not enough: a learner's own wallpaper-1.png in another folder is theirs.
    // Comparing QDir objects lets different spellings of the data folder match.
    if (info.fileName() != FirstName && info.fileName() != SecondName)
        return false;
    return QDir(info.absolutePath()) == QDir(DataFolder::path());
}

QString WallpaperBitmap::write(const QImage &image, QString *errorMessage)
{
    const QString first = DataFolder::filePath(FirstName);
    const QString second = DataFolder::filePath(SecondName);
    // The name not written last takes the new picture: within a run by memory (two writes can share a time
    // stamp), at the first write of a run by the files' times.
    static QString lastWritten;
    // Empty at the start of a run, so it matches neither name. It also matches neither if the data
    // folder has moved since the last write, and the choice is then made afresh.
    if (lastWritten != first && lastWritten != second) {
        const QFileInfo firstInfo(first);
        const QFileInfo secondInfo(second);
        // This picks the name taken as written last; the target is the other one. With no first
        // file, first is written; with only the first, second is. With both, the older is
        // replaced: first from 10:00 and second from 10:05 give second here, so first is the
        // target. Equal times also lead to first.
        lastWritten = !firstInfo.exists()                                                  ? second
            : !secondInfo.exists() || secondInfo.lastModified() < firstInfo.lastModified() ? first
                                                                                           : second;
    }
    const QString target = lastWritten == first ? second : first;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is built in memory, so an image that cannot be encoded, such as a null one, leaves
    // both files as they were.
    if (!image.save(&buffer, "PNG")) {
        if (errorMessage)
            *errorMessage = QStringLiteral("无法保存桌面墙纸图片：%1").arg(QDir::toNativeSeparators(target));
        return {};
    }
    if (!DataFolder::writeFileAtomically(target, data, errorMessage))
        return {};
    // Set only after success. A failed write keeps the turn, so the next try takes the same name
    // and not the one the desktop may be showing.
    lastWritten = target;
    return target;
}
