/*
 * Reads RTF in one pass over the bytes, with a stack holding one state per open group, so that
 * what a group sets (skipping, font code page, fallback length) ends when it closes. Characters
 * given as bytes wait in a buffer until a group edge, a font change or ready-made text sends them
 * through decode() in the code page then in force. Ready-made text goes out right behind them,
 * which keeps the order of the document. Groups that are not body text are still parsed, because
 * the font table among them supplies the code pages later text needs. A parser serves one
 * document, since its position and output are not reset.
 */
#include "platform/RtfReader.h"

#include "platform/CodePage.h"

#include <QHash>
#include <QList>

#include <iconv.h>

namespace {

// Bytes in a Windows code page as text; code page 936 goes through CodePage, the others through iconv.
QString decode(const QByteArray &bytes, int codePage)
{
    if (bytes.isEmpty())
        return QString();
    if (codePage == 936 || codePage == 0)
        return CodePage::fromAnsi(bytes);
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    // A code page iconv has no name for is read as Latin-1, one character per byte, so the ASCII
    // part stays readable.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    // Four bytes out for each byte in leave room for a surrogate pair per input byte.
    QByteArray out(bytes.size() * 4 + 4, Qt::Uninitialized);
    char *src = const_cast<char *>(bytes.constData());
    size_t srcLeft = size_t(bytes.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        // iconv moves both pointers and lowers both counts itself. After a failure src therefore
        // stands at the byte it could not convert, with everything before it already in out, and
        // the loop resumes one byte further on. A lead byte cut off at the end of the input also
        // becomes a question mark this way.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (dstLeft < 2)
            break;
        // A byte the code page does not define: a question mark, as the conversion to ANSI does.
        *dst++ = '?';
        *dst++ = 0;
        dstLeft -= 2;
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    const qsizetype used = dst - out.data();
    return QString(reinterpret_cast<const QChar *>(out.constData()), used / 2);
}

// The Windows code page of an RTF \fcharset value; 0 when the document's own code page applies.
int charsetCodePage(int charset)
{
    // Charset 134 gives 936, for example. A charset not listed gives 0, which codePage() takes as
    // "use the document's".
    switch (charset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 0;
    }
}

// Destinations whose content is not body text. The match is on the whole word and case-sensitive,
// and the caller then skips the rest of the group, nested groups included.
bool isSkippedDestination(const QByteArray &word)
{
    static const QList<QByteArray> skipped = {
        "fonttbl",
        "colortbl",
        "stylesheet",
        "info",
        "pict",
        "object",
        "objdata",
        "fldinst",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "listtable",
        "listoverridetable",
        "rsidtbl",
        "themedata",
        "datastore",
        "latentstyles",
        "colorschememapping",
        "generator",
        "xmlnstbl",
        "filetbl",
        "revtbl",
        "pgdsctbl",
        "shppict",
        "nonshppict",
        "bkmkstart",
        "bkmkend",
        "private",
    };
    return skipped.contains(word);
}

// What a group inherits and may change for itself: "{" pushes a copy of the enclosing state and
// "}" drops it, which brings the old values back.
struct GroupState
{
    bool skip = false;
    int unicodeSkip = 1; // \ucN: fallback characters after each \uN
    int fontCodePage = 0; // 0: the document's code page
    // Stays set in the groups nested in the font table, so that \f and \fcharset there define
    // fonts although skip is on.
    bool inFontTable = false;
};

class Parser
{
public:
    explicit Parser(QByteArrayView in)
        : m_in(in)
    { }

    QString run()
    {
        // A bottom entry outside the document's group, so state() has something to return before
        // the first "{". When only this entry is left, the document's group has closed.
        m_stack.append(GroupState());
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos];
            if (c == '{') {
                ++m_pos;
                // The waiting bytes were read under the enclosing group's font, so they are
                // decoded before the stack changes; the same holds before the pop below.
                flushBytes();
                GroupState next = m_stack.last();
                // Past the depth limit everything is read but nothing is kept.
                if (m_stack.size() >= RtfReader::MaxDepth)
                    next.skip = true;
                m_stack.append(next);
                // A fallback does not reach across a group's edge, so a count still open is
                // dropped here and at "}".
                m_pendingSkip = 0;
            } else if (c == '}') {
                ++m_pos;
                flushBytes();
                m_stack.removeLast();
                m_pendingSkip = 0;
                if (m_stack.size() <= 1)
                    break; // the document's group is closed; anything after it is not text
            } else if (c == '\\') {
                // Moves m_pos past the whole symbol or word, its parameter and any binary data
                // included.
                controlSymbol();
            } else if (c == '\r' || c == '\n') {
                ++m_pos; // raw line breaks only wrap the file
            } else {
                ++m_pos;
                if (!fallbackSkipped())
                    addByte(c);
            }
        }
        flushBytes();
        return m_out;
    }

private:
    GroupState &state() { return m_stack.last(); }

    // The current font's code page wins over the document's. The answer depends on the top of the
    // stack, so bytes must be flushed before a push, a pop or a font change.
    int codePage() const
    {
        const int font = m_stack.last().fontCodePage;
        return font != 0 ? font : m_docCodePage;
    }

    // Consumes one character of a \uN fallback when one is pending.
    bool fallbackSkipped()
    {
        // Asking also uses up one count, so each item that stands for a character must ask exactly
        // once, before it puts anything out.
        if (m_pendingSkip <= 0)
            return false;
        --m_pendingSkip;
        return true;
    }

    // Keeps the byte undecoded because it may be half of a character: in code page 936, \'c4 and
    // \'e3 are one character together and nothing useful apart.
    void addByte(char b)
    {
        if (!state().skip)
            m_bytes.append(b);
    }

    // Flushing first puts the bytes read earlier ahead of this text.
    void addText(const QString &text)
    {
        flushBytes();
        if (!state().skip)
            m_out += text;
    }

    // Does not look at skip: addByte() already kept skipped bytes out, and bytes that came before
    // a \* or a skipped destination still have to be shown.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_out += decode(m_bytes, codePage());
        m_bytes.clear();
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c)
    {
        if (isDigit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void controlSymbol()
    {
        ++m_pos; // the backslash
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++m_pos;
        switch (c) {
        case '\'': {
            // A bad first digit uses up only the \' and leaves what follows to be read as usual;
            // with a good first and a bad second digit, the first goes too. \'e3 gives 14 * 16 + 3
            // = 227.
            const int hi = m_pos < m_in.size() ? hexValue(m_in[m_pos]) : -1;
            const int lo = m_pos + 1 < m_in.size() ? hexValue(m_in[m_pos + 1]) : -1;
            if (hi < 0)
                return;
            if (lo < 0) {
                ++m_pos; // a cut \'h shows nothing
                return;
            }
            m_pos += 2;
            if (!fallbackSkipped())
                addByte(char(hi * 16 + lo));
            return;
        }
        case '*':
            // Holds until this group's "}" pops the state; groups opened inside copy it.
            state().skip = true;
            return;
        case '\\':
        case '{':
        case '}':
            // Added as a byte, not as text, so it joins the waiting bytes without forcing a flush.
            if (!fallbackSkipped())
                addByte(c);
            return;
        case '~':
            if (!fallbackSkipped())
                addText(QStringLiteral(" "));
            return;
        case '_':
            if (!fallbackSkipped())
                addText(QStringLiteral("-"));
            return;
        case '\r':
        case '\n':
            // A backslash before a raw line break means a paragraph end. For CR LF only the CR is
            // taken here, and run() drops the LF, so one break comes out.
            addText(QStringLiteral("\r\n"));
            return;
        default:
            fallbackSkipped(); // \- and other symbols show nothing
            return;
        }
    }

    void controlWord()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos]) && m_pos - start < 32)
            ++m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
            ++m_pos; // an absurdly long word is cut, never looped on
        const QByteArray word = m_in.sliced(start, std::min<qsizetype>(m_pos - start, 32)).toByteArray();
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        // A minus belongs to the parameter only when a digit follows; otherwise it stays in the
        // input and is read as text.
        if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() && isDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            hasParam = true;
            // Stops the value from growing once it reaches 100000000000, well inside qint64, while
            // the remaining digits are still stepped over. The clamp at the end brings it into
            // int.
            if (param < 100000000000LL)
                param = param * 10 + (m_in[m_pos] - '0');
            ++m_pos;
        }
        if (negative)
            param = -param;
        // Only one blank is taken; a second one is text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos; // the delimiting blank belongs to the word
        apply(word, hasParam, int(std::clamp<qint64>(param, -2147483647LL, 2147483647LL)));
    }

    void apply(const QByteArray &word, bool hasParam, int param)
    {
        // Tested before skipping and fallbacks, because braces and backslashes in binary data must
        // not be read as RTF even in a skipped group.
        if (word == "bin") {
            // Binary data of the given length follows; step over it whole.
            flushBytes();
            // A negative length steps over nothing, and one past the end stops at the end.
            m_pos += std::clamp<qsizetype>(param, 0, m_in.size() - m_pos);
            return;
        }
        if (word == "u" && hasParam) {
            if (fallbackSkipped())
                return;
            addText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
            m_pendingSkip = std::max(0, state().unicodeSkip);
            return;
        }
        if (word == "uc") {
            state().unicodeSkip = std::clamp(param, 0, 16);
            return;
        }
        // Any other word inside a \u fallback counts as one fallback character.
        if (fallbackSkipped())
            return;
        if (isSkippedDestination(word)) {
            flushBytes();
            if (word == "fonttbl")
                state().inFontTable = true;
            state().skip = true;
            return;
        }
        if (word == "ansicpg") {
            // Of \ansi and \ansicpg the later one counts, as both set the same field.
            m_docCodePage = param > 0 ? param : 1252;
        } else if (word == "ansi") {
            m_docCodePage = 1252;
        } else if (word == "f" && hasParam) {
            // Bytes still waiting belong to the font before this one. In the font table the number
            // names the font being defined; in text it selects that font's code page, or the
            // document's when the font is unknown.
            flushBytes();
            if (state().inFontTable)
                m_definingFont = param;
            else
                state().fontCodePage = m_fontCodePages.value(param, 0);
        } else if (word == "fcharset" && state().inFontTable) {
            // Filed under the number the last \f gave, so \f has to come first: \f1\fcharset134
            // makes a later \f1 decode as 936. A \cpg after it replaces the entry.
            m_fontCodePages.insert(m_definingFont, charsetCodePage(param));
        } else if (word == "cpg" && state().inFontTable) {
            m_fontCodePages.insert(m_definingFont, param);
        } else if (word == "par" || word == "line" || word == "row" || word == "page" || word == "sect") {
            addText(QStringLiteral("\r\n"));
        } else if (word == "tab" || word == "cell") {
            addText(QStringLiteral("\t"));
        } else if (word == "lquote") {
            addText(QStringLiteral("\u2018"));
        } else if (word == "rquote") {
            addText(QStringLiteral("\u2019"));
        } else if (word == "ldblquote") {
            addText(QStringLiteral("\u201C"));
        } else if (word == "rdblquote") {
            addText(QStringLiteral("\u201D"));
        } else if (word == "emdash") {
            addText(QStringLiteral("\u2014"));
        } else if (word == "endash") {
            addText(QStringLiteral("\u2013"));
        } else if (word == "bullet") {
            addText(QStringLiteral("\u2022"));
        } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
            addText(QStringLiteral(" "));
        }
    }

    // Only a view: the caller's bytes must outlive the parser.
    QByteArrayView m_in;
    qsizetype m_pos = 0;
    QList<GroupState> m_stack;
    QString m_out;
    QByteArray m_bytes; // \'hh and raw bytes waiting to be decoded together (a GBK character takes two)
    int m_pendingSkip = 0;
    int m_docCodePage = 1252;
    int m_definingFont = 0;
    QHash<int, int> m_fontCodePages;
};

} // namespace

namespace RtfReader {

bool looksLikeRtf(QByteArrayView bytes)
{
    // Input of blanks alone leaves i at the size, where sliced() still gives a valid, empty view.
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

// An empty string is a valid result for a document without body text; only a failed looksLikeRtf()
// gives nothing. On success errorMessage is left as it was.
std::optional<QString> toPlainText(QByteArrayView rtf, QString *errorMessage)
{
    if (!looksLikeRtf(rtf)) {
        if (errorMessage)
            *errorMessage = QStringLiteral("这不是有效的RTF文件，无法读入！");
        return std::nullopt;
    }
    return Parser(rtf).run();
}

} // namespace RtfReader
