#pragma once

#include "desktop/DesktopText.h"
#include "platform/database/Connection.h"

#include <QTemporaryDir>

#include <optional>

// Three small libraries for the wallpaper dialog. The tree they give, in its order:
//   英语九百句 \ 问候语 (three sentences, stored out of order), 告别
//   标签 (a big scene without small scenes)
//   真人语音 \ 真人语音\日常对话 \ 第二段           (only with voiceSet)
//   课文 \ 初一课文 \ UNIT 1 …, UNIT 2 …
//   自定义情景库 \ 情景对话 [\ own scenes], 文章集锦 [\ own articles]   (own rows only with ownRows)
struct DesktopLibraries
{
    explicit DesktopLibraries(bool ownRows = true, bool voiceSet = false);

    QTemporaryDir dir;
    std::optional<Connection> main;
    std::optional<Connection> voiceText;
    std::optional<Connection> myText;
    bool ok = false;

    DesktopText::Sources sources();

    static inline const QString Greetings = QStringLiteral("英语九百句\\问候语");
    static inline const QString Farewell = QStringLiteral("英语九百句\\告别");
    static inline const QString Lesson1 = QStringLiteral("课文\\初一课文\\UNIT 1 Hello! Nice to meet you!");
    static inline const QString Lesson2 = QStringLiteral("课文\\初一课文\\UNIT 2 Is this your pencil?");
    static inline const QString OwnScene = QStringLiteral("自定义情景库\\情景对话\\It's 日记 \\Mary's note");
    static inline const QString OwnArticle = QStringLiteral("自定义情景库\\文章集锦\\日记 \\Monday");
    static inline const QString VoiceScene = QStringLiteral("真人语音\\真人语音\\日常对话\\第二段");
};
