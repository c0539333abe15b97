#pragma once

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <optional>

// The balloon a character speaks or thinks in: a small frameless window above the character. Speech shows the
// words as they are heard; a thought shows its whole text at once in a cloud.
class CharacterBalloon : public QWidget
{
    Q_OBJECT

public:
    enum Kind
    {
        Speech,
        Thought
    };

    // Bits of a balloon style word.
    static constexpr quint32 BalloonOn = 0x1;
    static constexpr quint32 SizeToText = 0x2;
    static constexpr quint32 AutoHide = 0x4;
    static constexpr quint32 AutoPace = 0x8;
    // The upper half: lines (high byte) and characters a line (low byte) the balloon is made for.
    static int linesOf(quint32 style) { return static_cast<int>((style >> 24) & 0xFF); }
    static int charactersPerLineOf(quint32 style) { return static_cast<int>((style >> 16) & 0xFF); }

    CharacterBalloon();
    ~CharacterBalloon() override;

    // Lays the balloon out for the whole text, so it does not grow while the words appear.
    void setContent(Kind kind, const QString &text, quint32 style);
    // Shows the first length characters (speech); -1 shows all.
    void setShownLength(qsizetype length);
    // Places the balloon over (or, without room there, under) the character's window rectangle.
    void placeBeside(const QRect &characterRect);

    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF bubbleRect() const;
    // Where the text goes: a word that appears draws again this area alone.
    QRectF textRect() const;
    // The balloon without its text (shadow, outline, a thought's trail of bubbles) as a picture, drawn once for its
    // present kind, size and tail and then copied: a word that appears repaints the text over it, not the shapes.
    const QImage &background();
    // Draws the balloon's shapes (shadow, outline, a thought's trail) with p into a transparent picture.
    void paintShapes(QPainter &p);
    // A speech balloon's outline (the bubble with its tail) for its present size and tail, made once and kept until
    // one of them changes: uniting the shapes is the costly part of a paint.
    const QPainterPath &outline();
    // The parts of a thought's cloud for the present size: its body (a rounded rectangle) and the puffs along its
    // edge (ellipses).
    struct CloudPart
    {
        QRectF rect;
        double radius = -1; // the corners' radius; below 0, an ellipse in rect
    };
    QList<CloudPart> cloudParts() const;

    Kind m_kind = Speech;
    QString m_text;
    qsizetype m_shown = -1;
    QSize m_textSize;
    bool m_tailDown = true;
    double m_tailX = 0;
    QFont m_font;

    struct OutlineKey
    {
        Kind kind = Speech;
        QSize size;
        bool tailDown = true;
        double tailX = 0;
        bool operator==(const OutlineKey &) const = default;
    };
    std::optional<OutlineKey> m_outlineKey;
    QPainterPath m_outline;
    std::optional<OutlineKey> m_backgroundKey;
    QImage m_background;
};
