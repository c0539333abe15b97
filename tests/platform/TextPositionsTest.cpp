#include "platform/TextPositions.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Every model position of each text, mapped to the document and back, against a QTextDocument holding the text.
TEST(TextPositions, MapsEveryPositionOfTheTrickyTexts)
{
    struct Case
    {
        const char *name;
        QString model;
    };
    const Case cases[] = {
        { "CR LF lines", QStringLiteral("ab\r\ncd\r\nef") },
        { "lone CR and lone LF", QStringLiteral("ab\rcd\nef\r\ngh") },
        { "empty lines", QStringLiteral("\r\n\r\na\r\n\r\n") },
        { "Chinese and an emoji", QStringLiteral("你好\r\n世界😀\r\nend") },
        { "last line without break", QStringLiteral("one\r\ntwo") },
        { "CR LF LF", QStringLiteral("a\r\n\nb") },
        { "empty", QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextPositions map(c.model);
        QTextDocument doc;
        doc.setPlainText(TextPositions::toDocumentText(c.model));
        EXPECT_EQ(map.documentLength(), doc.characterCount() - 1);
        for (qsizetype m = 0; m <= c.model.size(); ++m) {
            const qsizetype d = map.toDocument(m);
            const bool insideCrLf = m > 0 && m < c.model.size() && c.model[m - 1] == u'\r' && c.model[m] == u'\n';
            if (insideCrLf) {
                // Between CR and LF: the break itself, whose model position is the CR.
                EXPECT_EQ(map.toModel(d), m - 1) << m;
                continue;
            }
            EXPECT_EQ(map.toModel(d), m) << m;
            // The character at m is the character at d.
            if (m < c.model.size() && c.model[m] != u'\r' && c.model[m] != u'\n') {
                EXPECT_EQ(doc.characterAt(int(d)), c.model[m]) << m;
            }
        }
    }
}

TEST(TextPositions, InStrArithmeticOnTheModelFindsTheDocumentWord)
{
    // The windows search with InStr (1-based) on CR LF text and select from InStr - 1.
    const QString model = QStringLiteral("Line one\r\n第二行\r\n\r\nfind me here");
    const qsizetype inStr = model.indexOf(QStringLiteral("me")) + 1;
    const TextPositions map(model);
    QTextDocument doc;
    doc.setPlainText(TextPositions::toDocumentText(model));
    const qsizetype d = map.toDocument(inStr - 1);
    EXPECT_EQ(doc.toPlainText().mid(d, 2), QStringLiteral("me"));
}

TEST(TextPositions, ClampsOutsidePositionsAndWritesBreaksAsCrLf)
{
    const TextPositions map(u"a\r\nb");
    EXPECT_EQ(map.toDocument(-5), 0);
    EXPECT_EQ(map.toDocument(99), 3);
    EXPECT_EQ(map.toModel(99), 4);
    EXPECT_EQ(TextPositions::toModelText(u"a\nb\u2029c"), QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(TextPositions::toDocumentText(u"a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\nd"));
}

} // namespace
