#pragma once

#include "shell/ProgramVersion.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// The version page the update check fetches, and the one message it may lead to. Pure functions: no network,
// no settings, no windows.
namespace VersionPage {

// Only the start of the page is read.
inline constexpr qsizetype ReadLimit = 1024;

// What the page says. Fields that cannot be read stay 0 or empty.
struct Content
{
    bool hasVersionBlock = false; // "(V" found; without it the page is ignored
    QString versionText; // between "(V" and ")[", shown unchanged
    VersionNumber version;
    QString releaseDate;
    QString releaseText;
    bool hasNotice = false;
    QString noticeDate; // "yyyy-mm-dd", compared as text
    QString noticeText;
};

// The message the check shows: its text and title, and which page OK opens.
struct Message
{
    enum class Page
    {
        Download,
        Program
    };
    QString text;
    QString title;
    Page page = Page::Download;
};

// The first ReadLimit bytes of a body as text: GBK when the content type names a Chinese code page, UTF-8
// otherwise. A character cut at the limit is dropped.
QString decode(QByteArrayView body, const QByteArray &contentType = {});

// Every "<br>" removed (also those that only form once another one is gone), then the markers read.
Content parse(const QString &page);

// The message for a page seen by a program of version program on the day today; nullopt when there is nothing
// to tell (page without "(V", up to date without a current notice that contains "重要通知").
std::optional<Message> message(const Content &content, const VersionNumber &program, const QDate &today);

// Leading decimal digits of text after leading blanks, as a number (0 when there are none). Digits beyond the
// range of the type saturate instead of wrapping.
qint64 leadingNumber(QStringView text);

} // namespace VersionPage
