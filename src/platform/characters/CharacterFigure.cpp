#include "platform/characters/CharacterFigure.h"

#include "platform/characters/KeptOutlines.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScopeGuard>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using P = CharacterPose;

// What of a figure is drawn: all of it, only the parts that stay still while the limbs, face and head move, or only
// those moving parts; the moving parts drawn before the mouth (or beak), or the mouth and what is drawn after it.
// Still and then moving, in the same painter state, draw what whole draws; before the mouth and then from the mouth
// on draw what moving draws.
enum class Part
{
    Whole,
    Still,
    Moving,
    BeforeMouth,
    FromMouth
};

bool drawsStill(Part part)
{
    return part == Part::Whole || part == Part::Still;
}

bool drawsBeforeMouth(Part part)
{
    return part != Part::Still && part != Part::FromMouth;
}

bool drawsFromMouth(Part part)
{
    return part != Part::Still && part != Part::BeforeMouth;
}

constexpr double kPi = std::numbers::pi;

double rad(double degrees)
{
    return degrees * kPi / 180.0;
}

bool isBird(const CharacterDefinition &d)
{
    return d.figure == QLatin1String("bird");
}

struct Ink
{
    QColor outline;
    double width;
};

// Set while a frame of a moving figure is drawn (paintLayered): shapes wholly outside the painter's clip are left
// out. A figure drawn again over its head alone thus leaves its legs and body out instead of tracing every outline
// only for the clip to throw it away; what lies inside the clip is drawn as before.
thread_local bool t_leaveOutUnseen = false;

// Whether a shape within bounds, drawn with a round-joined pen that wide (both in the painter's present
// coordinates), can touch what the painter may draw on. The pen reaches half its width beyond the shape. The clip
// comes back from the painter in its present coordinates (a box around it, larger when turned), and both are
// compared where the painter draws, with two pixels more for antialiased edges.
bool mayShow(const QPainter &p, const QRectF &bounds, double penWidth)
{
    if (!t_leaveOutUnseen || !p.hasClipping())
        return true;
    const QTransform &t = p.transform();
    const double reach = penWidth / 2;
    const QRectF shape = t.mapRect(bounds.adjusted(-reach, -reach, reach, reach)).adjusted(-2, -2, 2, 2);
    return shape.intersects(t.mapRect(p.clipBoundingRect()));
}

void fillShape(QPainter &p, const QPainterPath &path, const QBrush &brush, const Ink &ink)
{
    if (!mayShow(p, path.controlPointRect(), ink.width))
        return;
    KeptOutlines::drawPath(p, path, QPen(ink.outline, ink.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), brush);
}

// A line drawn as QPainter::drawLine draws it, its outline kept as a shape's is.
void strokeLine(QPainter &p, QPointF from, QPointF to, const QPen &pen)
{
    QPainterPath line(from);
    line.lineTo(to);
    KeptOutlines::drawPath(p, line, pen, Qt::NoBrush);
}

void fillEllipse(QPainter &p, QPointF centre, double rx, double ry, const QBrush &brush, const Ink &ink)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    fillShape(p, path, brush, ink);
}

// A limb drawn as a thick stroke with an outline: outline first, then the colour inside it.
void limb(QPainter &p, const QList<QPointF> &points, double thickness, const QColor &colour, const Ink &ink)
{
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    if (!mayShow(p, path.controlPointRect(), thickness + 2 * ink.width))
        return;
    KeptOutlines::drawPath(
        p, path, QPen(ink.outline, thickness + 2 * ink.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), Qt::NoBrush);
    KeptOutlines::drawPath(p, path, QPen(colour, thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), Qt::NoBrush);
}

// Where an arm hanging from shoulder ends: raise is measured from hanging straight down, outwards; bend turns the
// forearm further up. side is -1 for the arm on the viewer's left, 1 for the right.
QPointF armPoint(QPointF from, double length, double angleDegrees, int side)
{
    const double a = rad(angleDegrees);
    return from + QPointF(side * std::sin(a) * length, std::cos(a) * length);
}

void drawEye(QPainter &p, QPointF c, double rx, double ry, const P &pose, const Ink &ink, bool happyWhenClosed)
{
    const double open = std::clamp(pose[P::Eyes], 0.0, 1.4);
    if (open < 0.18) {
        // Closed: a lash line, curved up like a smile when the figure is pleased.
        QPainterPath lid;
        const double bow = happyWhenClosed && pose[P::Smile] > 0.5 ? -ry * 0.7 : ry * 0.35;
        lid.moveTo(c + QPointF(-rx, 0));
        lid.quadTo(c + QPointF(0, bow), c + QPointF(rx, 0));
        KeptOutlines::drawPath(p, lid, QPen(ink.outline, ink.width * 1.3, Qt::SolidLine, Qt::RoundCap), Qt::NoBrush);
        return;
    }
    const double h = ry * std::min(open, 1.0) + ry * std::max(0.0, open - 1.0) * 0.5;
    fillEllipse(p, c, rx * (open > 1.0 ? 1.0 + (open - 1.0) * 0.3 : 1.0), h, Qt::white, ink);
    const QPointF look(pose[P::LookX] * rx * 0.45, pose[P::LookY] * h * 0.4);
    const double pr = std::min(rx, h) * 0.62;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x1d, 0x16));
    p.drawEllipse(c + look, pr, pr * std::min(1.0, h / ry + 0.1));
    p.setBrush(Qt::white);
    p.drawEllipse(c + look + QPointF(-pr * 0.35, -pr * 0.4), pr * 0.32, pr * 0.32);
}

// Two cheeks either side of a face that deepen as the figure blushes: the blush is rest + the pose's blush × range,
// the colour's alpha the deepest blush's.
struct Cheeks
{
    double rest;
    double range;
    QColor colour;
    QPointF offset; // the right cheek's from the face's centre; the left one's is its mirror image
    QSizeF radii;
};

const Cheeks PersonCheeks { 0.35, 0.65, QColor(0xff, 0x8a, 0x8a, 110), QPointF(14, 6), QSizeF(5, 3.2) };
const Cheeks BirdCheeks { 0.45, 0.55, QColor(0xff, 0x84, 0x9c, 120), QPointF(15, 6), QSizeF(4.5, 2.8) };

void paintCheeks(QPainter &p, QPointF face, const P &pose, const Cheeks &cheeks)
{
    const double blush = std::clamp(cheeks.rest + pose[P::Blush] * cheeks.range, 0.0, 1.0);
    const QColor &c = cheeks.colour;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(c.red(), c.green(), c.blue(), static_cast<int>(c.alpha() * blush)));
    const QSizeF &r = cheeks.radii;
    p.drawEllipse(face + QPointF(-cheeks.offset.x(), cheeks.offset.y()), r.width(), r.height());
    p.drawEllipse(face + cheeks.offset, r.width(), r.height());
}

// Two eyes: where the right one sits from the face's centre (the left one mirrored) and their radii.
struct Eyes
{
    QPointF offset;
    QSizeF radii;
};

const Eyes PersonEyes { QPointF(9, -4), QSizeF(4.2, 5.4) };
const Eyes BirdEyes { QPointF(9, -3), QSizeF(5.2, 6.4) };

// A brow over each eye: a curve from the inner end over the arch to the outer end, given from the right eye for
// brows at rest (the left one mirrored). The brows rise with the pose's brows and, as they fall (worried, sad),
// slant: the inner end lower by the slant, the arch lower and the outer end higher by their shares of it.
struct Brows
{
    double lift; // the rise for a pose's brows of 1
    double slant; // the inner ends' drop for a pose's brows of -1
    QPointF inner;
    QPointF arch;
    QPointF outer;
    double archSlant;
    double outerSlant;
};

// The person's outer ends rise as the brows slant; the bird's soft arches keep their inner ends a touch higher,
// friendly rather than cross.
const Brows PersonBrows { 2.6, 2.2, QPointF(4.5, -8.5), QPointF(0, -11), QPointF(4.5, -8.5), 0, 0.6 };
const Brows BirdBrows { 2.4, 2.5, QPointF(4, -10.6), QPointF(0.5, -12.2), QPointF(3.5, -10.0), 0.5, 0 };

void paintEyesAndBrows(
    QPainter &p, QPointF face, const P &pose, const Ink &ink, const Eyes &eyes, const Brows &b, const QPen &browPen)
{
    for (int side : { -1, 1 }) {
        const QPointF eye = face + QPointF(side * eyes.offset.x(), eyes.offset.y());
        drawEye(p, eye, eyes.radii.width(), eyes.radii.height(), pose, ink, true);
        const double lift = pose[P::Brows] * b.lift;
        const double slant = pose[P::Brows] < 0 ? -pose[P::Brows] * b.slant : 0.0;
        QPainterPath brow;
        brow.moveTo(eye + QPointF(-side * b.inner.x(), b.inner.y() - lift - slant));
        brow.quadTo(eye + QPointF(-side * b.arch.x(), b.arch.y() - lift - slant * b.archSlant),
            eye + QPointF(side * b.outer.x(), b.outer.y() - lift + slant * b.outerSlant));
        KeptOutlines::drawPath(p, brow, browPen, Qt::NoBrush);
    }
}

// An open book held in both hands, centred on c.
void drawBook(QPainter &p, QPointF c, const Ink &ink, const QColor &cover)
{
    QPainterPath coverPath;
    coverPath.addRoundedRect(QRectF(c.x() - 17, c.y() - 10, 34, 20), 2, 2);
    fillShape(p, coverPath, cover, ink);
    for (int side : { -1, 1 }) {
        QPainterPath page;
        page.moveTo(c + QPointF(0, -8));
        page.quadTo(c + QPointF(side * 8, -11), c + QPointF(side * 15, -8));
        page.lineTo(c + QPointF(side * 15, 7));
        page.quadTo(c + QPointF(side * 8, 4), c + QPointF(0, 7));
        page.closeSubpath();
        fillShape(p, page, QColor(0xfd, 0xfa, 0xf0), { ink.outline, ink.width * 0.7 });
        p.setPen(QPen(QColor(0x9a, 0x8f, 0x80), 0.6));
        for (int line = 0; line < 3; ++line)
            p.drawLine(c + QPointF(side * 3, -3 + line * 3.5), c + QPointF(side * 12, -3.5 + line * 3.5));
    }
}

// A lined sheet of paper centred on c.
void drawPaper(QPainter &p, QPointF c, const Ink &ink)
{
    QPainterPath sheet;
    sheet.addRect(QRectF(c.x() - 12, c.y() - 9, 22, 16));
    fillShape(p, sheet, QColor(0xff, 0xfe, 0xf6), { ink.outline, ink.width * 0.7 });
    p.setPen(QPen(QColor(0x5d, 0x8a, 0xc8), 0.7));
    for (int line = 0; line < 3; ++line)
        p.drawLine(c + QPointF(-9, -5 + line * 4), c + QPointF(6 - line * 3, -5 + line * 4));
}

// A pen held in the hand, nib down.
void drawPen(QPainter &p, QPointF hand, const Ink &ink)
{
    p.save();
    p.translate(hand);
    p.rotate(35);
    QPainterPath pen;
    pen.addRoundedRect(QRectF(-1.6, -13, 3.2, 13), 1, 1);
    fillShape(p, pen, QColor(0xf1, 0xc4, 0x0f), { ink.outline, ink.width * 0.6 });
    QPainterPath nib;
    nib.moveTo(-1.6, 0);
    nib.lineTo(1.6, 0);
    nib.lineTo(0, 3.5);
    nib.closeSubpath();
    fillShape(p, nib, QColor(0x34, 0x2a, 0x22), { ink.outline, ink.width * 0.4 });
    p.restore();
}

// A magnifying glass held up in the hand.
void drawMagnifier(QPainter &p, QPointF hand, const Ink &ink)
{
    p.save();
    p.translate(hand);
    p.rotate(-30);
    limb(p, { QPointF(0, 2), QPointF(0, -8) }, 2.6, QColor(0x8e, 0x5a, 0x32), ink);
    QPainterPath lens;
    lens.addEllipse(QPointF(0, -15), 7.5, 7.5);
    fillShape(p, lens, QColor(200, 235, 255, 150), { ink.outline, ink.width * 1.2 });
    QPainterPath glint;
    glint.arcMoveTo(QRectF(-5, -20, 8, 8), 90);
    glint.arcTo(QRectF(-5, -20, 8, 8), 90, 70);
    KeptOutlines::drawPath(p, glint, QPen(QColor(255, 255, 255, 220), 1.2, Qt::SolidLine, Qt::RoundCap), Qt::NoBrush);
    p.restore();
}

// A glowing light bulb: an idea.
void drawBulb(QPainter &p, QPointF c, const Ink &ink)
{
    QRadialGradient glow(c, 14);
    glow.setColorAt(0, QColor(255, 240, 120, 200));
    glow.setColorAt(1, QColor(255, 240, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, 14, 14);
    fillEllipse(p, c, 6, 6.5, QColor(0xff, 0xe0, 0x4d), ink);
    QPainterPath base;
    base.addRect(QRectF(c.x() - 3, c.y() + 5.5, 6, 4));
    fillShape(p, base, QColor(0x9e, 0xa7, 0xad), ink);
    const QPen ray(QColor(0xf3, 0x9c, 0x12), 1.0, Qt::SolidLine, Qt::RoundCap);
    for (int i = -2; i <= 2; ++i) {
        const double a = rad(i * 35.0);
        strokeLine(
            p, c + QPointF(std::sin(a) * 9, -std::cos(a) * 9), c + QPointF(std::sin(a) * 12, -std::cos(a) * 12), ray);
    }
}

// The outline of a character of text set at a point in DejaVu Sans that many pixels high, as
// QPainterPath::addText makes it. Kept: a figure holding up a mark or a note draws it at the same point frame after
// frame, and setting it again means finding the font and loading and hinting the glyph each time. Shared by the
// threads that draw figures; at most kKept glyphs.
QPainterPath glyphPath(QPointF at, int pixelSize, bool bold, QChar character)
{
    struct Glyph
    {
        QPointF at;
        int pixelSize;
        bool bold;
        QChar character;
        QPainterPath path;
    };
    static constexpr qsizetype kKept = 16;
    static QMutex mutex;
    static QList<Glyph> kept;
    QPainterPath path;
    {
        QMutexLocker lock(&mutex);
        for (const Glyph &glyph : std::as_const(kept)) {
            // The very same point, bit for bit: a point a little off sets the glyph a little differently.
            if (std::memcmp(&glyph.at, &at, sizeof at) == 0 && glyph.pixelSize == pixelSize && glyph.bold == bold
                && glyph.character == character) {
                path = glyph.path;
                break;
            }
        }
    }
    if (path.isEmpty()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        path.addText(at, font, QString(character));
        QMutexLocker lock(&mutex);
        if (kept.size() >= kKept)
            kept.clear();
        kept.append({ at, pixelSize, bold, character, path });
    }
    return KeptOutlines::ownCopy(std::move(path));
}

// A question or exclamation mark beside the head.
void drawMark(QPainter &p, QPointF overHead, bool question, const Ink &ink)
{
    const QPainterPath glyph = glyphPath(overHead + QPointF(8, 4), 17, true, QLatin1Char(question ? '?' : '!'));
    fillShape(
        p, glyph, question ? QColor(0x8e, 0x44, 0xad) : QColor(0xe7, 0x4c, 0x3c), { ink.outline, ink.width * 0.6 });
}

// A musical note beside the head.
void drawNote(QPainter &p, QPointF overHead, const Ink &ink)
{
    const QPainterPath glyph = glyphPath(overHead + QPointF(10, 4), 15, false, QChar(0x266A));
    fillShape(p, glyph, QColor(0x29, 0x80, 0xb9), { ink.outline, ink.width * 0.4 });
}

// Three little stars around the head.
void drawStars(QPainter &p, QPointF overHead, const Ink &ink)
{
    for (const QPointF &offset : { QPointF(-22, 6), QPointF(20, -2), QPointF(2, -8) }) {
        const QPointF c = overHead + offset;
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 == 0 ? 5.5 : 2.2;
            const double a = rad(i * 36.0);
            const QPointF pt = c + QPointF(std::sin(a) * r, -std::cos(a) * r);
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        fillShape(p, star, QColor(0xff, 0xd1, 0x3b), { ink.outline, ink.width * 0.5 });
    }
}

void drawHeart(QPainter &p, QPointF c, const Ink &ink)
{
    QPainterPath heart;
    heart.moveTo(c + QPointF(0, 6));
    heart.cubicTo(c + QPointF(-9, -1), c + QPointF(-5, -9), c + QPointF(0, -4));
    heart.cubicTo(c + QPointF(5, -9), c + QPointF(9, -1), c + QPointF(0, 6));
    fillShape(p, heart, QColor(0xff, 0x6b, 0x8b), { ink.outline, ink.width * 0.6 });
}

// A drop of water: a tear on the cheek or a bead of sweat on the brow.
void drawDrop(QPainter &p, QPointF c, const Ink &ink)
{
    QPainterPath drop;
    drop.moveTo(c + QPointF(0, -4.5));
    drop.cubicTo(c + QPointF(3.5, 0), c + QPointF(3.5, 3.5), c + QPointF(0, 3.5));
    drop.cubicTo(c + QPointF(-3.5, 3.5), c + QPointF(-3.5, 0), c + QPointF(0, -4.5));
    fillShape(p, drop, QColor(0x85, 0xc1, 0xe9), { ink.outline, ink.width * 0.5 });
}

// The prop a pose names, at the places of the figure it is drawn at: the hands, a point above the head and the
// chest. An unknown name draws nothing.
void drawProp(QPainter &p,
    const QString &prop,
    QPointF handL,
    QPointF handR,
    QPointF overHead,
    QPointF chest,
    const Ink &ink,
    const CharacterDefinition &d)
{
    if (prop.isEmpty())
        return;
    if (prop == QLatin1String("book")) {
        drawBook(
            p, (handL + handR) / 2 + QPointF(0, -3), ink, d.colour(QStringLiteral("book"), QColor(0xc0, 0x39, 0x2b)));
    } else if (prop == QLatin1String("paper") || prop == QLatin1String("pen")) {
        drawPaper(p, chest + QPointF(-4, 6), ink);
        if (prop == QLatin1String("pen"))
            drawPen(p, handR, ink);
    } else if (prop == QLatin1String("magnifier")) {
        drawMagnifier(p, handR, ink);
    } else if (prop == QLatin1String("bulb")) {
        drawBulb(p, overHead, ink);
    } else if (prop == QLatin1String("question") || prop == QLatin1String("exclaim")) {
        drawMark(p, overHead, prop == QLatin1String("question"), ink);
    } else if (prop == QLatin1String("star")) {
        drawStars(p, overHead, ink);
    } else if (prop == QLatin1String("heart")) {
        drawHeart(p, overHead + QPointF(14, 2), ink);
    } else if (prop == QLatin1String("note")) {
        drawNote(p, overHead, ink);
    } else if (prop == QLatin1String("tear")) {
        drawDrop(p, chest + (isBird(d) ? QPointF(-12, -14) : QPointF(-9, -26)), ink);
    } else if (prop == QLatin1String("sweat")) {
        drawDrop(p, overHead + QPointF(4, 22), ink);
    }
}

// A figure is drawn on a canvas 100 units wide and as high as the character's proportions make it, placed in target
// at unit pixels a unit (none when target is empty).
struct Canvas
{
    Canvas(const QRectF &target, const CharacterDefinition &d)
        : height(width * d.height / d.width)
        , unit(std::min(target.width() / width, target.height() / height))
    { }

    static constexpr double width = 100.0;
    double height;
    double unit;
};

// The steps on the way from target to a figure's parts: to the canvas, to the figure grown from its feet (showing
// and hiding), to the body bounced and leant, and to a head turned about where it turns. They are taken alike by
// the painter that draws the figure and by the transforms that find where its parts are drawn.
template <typename Transform> void toCanvas(Transform &t, const QRectF &target, const Canvas &canvas)
{
    t.translate(target.center().x() - Canvas::width * canvas.unit / 2, target.bottom() - canvas.height * canvas.unit);
    t.scale(canvas.unit, canvas.unit);
}

template <typename Transform> void grownFromFeet(Transform &t, const Canvas &canvas, double scale)
{
    t.translate(50, canvas.height);
    t.scale(scale, scale);
    t.translate(-50, -canvas.height);
}

template <typename Transform> void bouncedAndLeant(Transform &t, const P &pose, QPointF leanCentre)
{
    t.translate(0, pose[P::BodyY]);
    t.translate(leanCentre.x(), leanCentre.y());
    t.rotate(pose[P::Lean]);
    t.translate(-leanCentre.x(), -leanCentre.y());
}

template <typename Transform> void turnedAbout(Transform &t, QPointF centre, double degrees)
{
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    t.translate(-centre.x(), -centre.y());
}

// Where a person's parts are on the canvas in a pose: the ground under the feet, the point the body leans about,
// the neck the head tilts about, the head's centre, how far the face turns towards where the person looks, the
// face's centre (turned and nodding) and the mouth.
struct PersonPlaces
{
    PersonPlaces(double canvasH, const P &pose)
        : ground(canvasH - 3)
        , leanCentre(50, ground - 24)
        , neck(50, ground - 56)
        , head(50, ground - 80)
        , turn(pose[P::LookX] * 3.5)
        , face(head + QPointF(turn, 4 + pose[P::LookY] * 2.0))
        , mouth(face + QPointF(0, 10))
    { }

    double ground;
    QPointF leanCentre;
    QPointF neck;
    QPointF head;
    double turn;
    QPointF face;
    QPointF mouth;
};

// Where a bird's parts are on the canvas in a pose: the ground under the feet, the point the body leans about, the
// body's centre, the point the face tilts about, the face's centre (turned towards where the bird looks) and the
// beak.
struct BirdPlaces
{
    BirdPlaces(double canvasH, const P &pose)
        : ground(canvasH - 4)
        , leanCentre(50, ground - 10)
        , body(50, ground - 38)
        , facePivot(body + QPointF(0, -6))
        , face(body + QPointF(pose[P::LookX] * 4, -6 + pose[P::LookY] * 2.5))
        , beak(face + QPointF(0, 5))
    { }

    double ground;
    QPointF leanCentre;
    QPointF body;
    QPointF facePivot;
    QPointF face;
    QPointF beak;
};

// A person's colours: the character file's palette over friendly defaults.
struct PersonColours
{
    explicit PersonColours(const CharacterDefinition &d)
        : ink { d.colour(QStringLiteral("outline"), QColor(0x3b, 0x2a, 0x20)), 1.3 }
        , skin(d.colour(QStringLiteral("skin"), QColor(0xf6, 0xd0, 0xa8)))
        , hair(d.colour(QStringLiteral("hair"), QColor(0x5b, 0x3a, 0x29)))
        , shirt(d.colour(QStringLiteral("shirt"), QColor(0x2e, 0x86, 0xc1)))
        , collar(d.colour(QStringLiteral("collar"), QColor(0xfd, 0xfe, 0xfe)))
        , trousers(d.colour(QStringLiteral("trousers"), QColor(0x34, 0x49, 0x5e)))
        , shoes(d.colour(QStringLiteral("shoes"), QColor(0x6e, 0x3b, 0x1f)))
    { }

    Ink ink;
    QColor skin;
    QColor hair;
    QColor shirt;
    QColor collar;
    QColor trousers;
    QColor shoes;
};

// Legs and shoes stay on the ground while the body above them bobs.
void paintLegs(QPainter &p, const PersonColours &c, const P &pose, double ground)
{
    for (int side : { -1, 1 }) {
        const double x = 50 + side * 8;
        limb(p, { QPointF(x, ground - 24 + pose[P::BodyY] * 0.5), QPointF(x, ground - 6) }, 9, c.trousers, c.ink);
        QPainterPath shoe;
        shoe.addRoundedRect(QRectF(x - 6 + side * 2, ground - 7, 12, 6.5), 3.2, 3.2);
        fillShape(p, shoe, c.shoes, c.ink);
    }
}

// Torso: a soft jumper with a shirt collar.
void paintTorso(QPainter &p, const PersonColours &c, double ground)
{
    QPainterPath torso;
    torso.moveTo(36, ground - 55);
    torso.cubicTo(26, ground - 52, 27, ground - 30, 30, ground - 21);
    torso.quadTo(50, ground - 16, 70, ground - 21);
    torso.cubicTo(73, ground - 30, 74, ground - 52, 64, ground - 55);
    torso.closeSubpath();
    QLinearGradient jumper(30, ground - 55, 70, ground - 20);
    jumper.setColorAt(0, c.shirt.lighter(115));
    jumper.setColorAt(1, c.shirt.darker(110));
    fillShape(p, torso, jumper, c.ink);
    p.setPen(QPen(c.shirt.darker(130), 0.9));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(33 + i * 11.5, ground - 23), QPointF(33 + i * 11.5, ground - 20));
    QPainterPath collarPath;
    collarPath.moveTo(42, ground - 56);
    collarPath.lineTo(50, ground - 47);
    collarPath.lineTo(58, ground - 56);
    collarPath.lineTo(53, ground - 57);
    collarPath.lineTo(50, ground - 53);
    collarPath.lineTo(47, ground - 57);
    collarPath.closeSubpath();
    fillShape(p, collarPath, c.collar, c.ink);
}

// Where a person's arms reach in a pose.
struct Arms
{
    Arms(const P &pose, double ground)
        : shoulderL(33, ground - 50)
        , shoulderR(67, ground - 50)
        , elbowL(armPoint(shoulderL, 14, pose[P::ArmL], -1))
        , handL(armPoint(elbowL, 15, pose[P::ArmL] + pose[P::ElbowL], -1))
        , elbowR(armPoint(shoulderR, 14, pose[P::ArmR], 1))
        , handR(armPoint(elbowR, 15, pose[P::ArmR] + pose[P::ElbowR], 1))
    { }

    QPointF shoulderL, shoulderR;
    QPointF elbowL, handL;
    QPointF elbowR, handR;
};

void paintArms(QPainter &p, const Arms &a, const PersonColours &c)
{
    limb(p, { a.shoulderL, a.elbowL, a.handL }, 8.5, c.shirt, c.ink);
    limb(p, { a.shoulderR, a.elbowR, a.handR }, 8.5, c.shirt, c.ink);
    fillEllipse(p, a.handL, 4.6, 4.6, c.skin, c.ink);
    fillEllipse(p, a.handR, 4.6, 4.6, c.skin, c.ink);
}

// Ears, the round face and the hair, the hair's swoop and the ears following the turn of the head.
void paintHeadShape(QPainter &p, QPointF head, double turn, const PersonColours &c)
{
    for (int side : { -1, 1 })
        fillEllipse(p, head + QPointF(side * 25.5 - turn * 0.4, 3), 4, 5.5, c.skin, c.ink);
    QRadialGradient face(head + QPointF(-6, -8), 34);
    face.setColorAt(0, c.skin.lighter(108));
    face.setColorAt(1, c.skin.darker(104));
    fillEllipse(p, head, 25.5, 25, face, c.ink);

    // Hair: a rounded cap with a friendly swoop over the forehead.
    QPainterPath hairPath;
    hairPath.moveTo(head + QPointF(-25.5, 2));
    hairPath.cubicTo(head + QPointF(-29, -22), head + QPointF(-10, -33), head + QPointF(4, -29));
    hairPath.cubicTo(head + QPointF(22, -30), head + QPointF(30, -16), head + QPointF(25.5, 1));
    hairPath.cubicTo(head + QPointF(22, -8), head + QPointF(17, -13), head + QPointF(10 + turn, -13));
    hairPath.cubicTo(head + QPointF(2 + turn, -9), head + QPointF(-8 + turn, -17), head + QPointF(-12 + turn, -11));
    hairPath.cubicTo(head + QPointF(-18, -7), head + QPointF(-22, -4), head + QPointF(-25.5, 2));
    hairPath.closeSubpath();
    fillShape(p, hairPath, c.hair, c.ink);
}

// Cheeks, eyes and brows, glasses when the character wears them, and the nose.
void paintPersonFeatures(
    QPainter &p, QPointF faceCentre, const CharacterDefinition &d, const PersonColours &c, const P &pose)
{
    paintCheeks(p, faceCentre, pose, PersonCheeks);
    // The brows in the colour of the hair.
    paintEyesAndBrows(p,
        faceCentre,
        pose,
        c.ink,
        PersonEyes,
        PersonBrows,
        QPen(c.hair.darker(120), 1.9, Qt::SolidLine, Qt::RoundCap));
    // Round glasses make him the friendly tutor.
    if (d.palette.contains(QStringLiteral("glasses"))) {
        const QColor frame = d.colour(QStringLiteral("glasses"), QColor(0x4a, 0x3b, 0x30));
        const QPen rim(frame, 1.2);
        for (int side : { -1, 1 }) {
            QPainterPath lens;
            lens.addEllipse(faceCentre + QPointF(side * 9, -4), 7, 6.8);
            KeptOutlines::drawPath(p, lens, rim, QColor(255, 255, 255, 35));
        }
        p.drawLine(faceCentre + QPointF(-2, -5), faceCentre + QPointF(2, -5));
    }
    // Nose.
    QPainterPath nose;
    nose.moveTo(faceCentre + QPointF(0.5, 1));
    nose.quadTo(faceCentre + QPointF(2.4, 4), faceCentre + QPointF(-0.5, 4.4));
    KeptOutlines::drawPath(p, nose, QPen(c.skin.darker(135), 1.1, Qt::SolidLine, Qt::RoundCap), Qt::NoBrush);
}

// Mouth: a smile or frown that opens as the figure talks.
void paintPersonMouth(QPainter &p, QPointF mouth, const P &pose, const Ink &ink)
{
    const double open = std::clamp(pose[P::Mouth], 0.0, 1.0);
    const double smile = std::clamp(pose[P::Smile], -1.0, 1.0);
    const double halfWidth = 5.5 + smile * 1.2;
    if (open > 0.06) {
        QPainterPath m;
        m.moveTo(mouth + QPointF(-halfWidth, -smile * 1.2));
        m.quadTo(mouth + QPointF(0, smile * 1.8 - 0.8), mouth + QPointF(halfWidth, -smile * 1.2));
        m.quadTo(mouth + QPointF(0, 2 + open * 9 + smile * 1.5), mouth + QPointF(-halfWidth, -smile * 1.2));
        fillShape(p, m, QColor(0x8e, 0x2c, 0x2c), { ink.outline, ink.width * 0.9 });
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf1, 0x7d, 0x85));
        p.drawEllipse(mouth + QPointF(0, 1 + open * 5.5), halfWidth * 0.5, 1 + open * 1.8);
    } else {
        QPainterPath m;
        m.moveTo(mouth + QPointF(-halfWidth, -smile * 1.5));
        m.quadTo(mouth + QPointF(0, smile * 4.5), mouth + QPointF(halfWidth, -smile * 1.5));
        KeptOutlines::drawPath(p, m, QPen(ink.outline, 1.5, Qt::SolidLine, Qt::RoundCap), Qt::NoBrush);
    }
}

// Head, tilted around the neck, turning a little towards where it looks.
void paintPersonHead(
    QPainter &p, const PersonPlaces &at, const CharacterDefinition &d, const PersonColours &c, const P &pose, Part part)
{
    p.save();
    turnedAbout(p, at.neck, pose[P::HeadTilt]);
    if (drawsBeforeMouth(part)) {
        paintHeadShape(p, at.head, at.turn, c);
        paintPersonFeatures(p, at.face, d, c, pose);
    }
    if (drawsFromMouth(part))
        paintPersonMouth(p, at.mouth, pose, c.ink);
    p.restore();
}

void paintPerson(QPainter &p, const CharacterDefinition &d, const P &pose, double canvasH, Part part)
{
    const PersonColours colours(d);
    const PersonPlaces at(canvasH, pose);
    if (drawsStill(part))
        paintLegs(p, colours, pose, at.ground);

    p.save();
    bouncedAndLeant(p, pose, at.leanCentre);

    if (drawsStill(part))
        paintTorso(p, colours, at.ground);
    if (part == Part::Still) {
        p.restore(); // body
        return;
    }
    const Arms arms(pose, at.ground);
    // Arms that fold across the body (holding a book, a hand to the chin) come over the head as well.
    const bool armsInFront = std::abs(pose[P::ElbowL]) > 50 || std::abs(pose[P::ElbowR]) > 50;
    if (!armsInFront && drawsBeforeMouth(part))
        paintArms(p, arms, colours);
    paintPersonHead(p, at, d, colours, pose, part);
    if (drawsFromMouth(part)) {
        if (armsInFront)
            paintArms(p, arms, colours);
        drawProp(
            p, pose.prop, arms.handL, arms.handR, at.head + QPointF(20, -30), at.neck + QPointF(0, 14), colours.ink, d);
    }
    p.restore(); // body
}

// A bird's colours: the character file's palette over friendly defaults.
struct BirdColours
{
    explicit BirdColours(const CharacterDefinition &d)
        : ink { d.colour(QStringLiteral("outline"), QColor(0x2c, 0x3e, 0x50)), 1.3 }
        , feathers(d.colour(QStringLiteral("feathers"), QColor(0x5d, 0xad, 0xe2)))
        , belly(d.colour(QStringLiteral("belly"), QColor(0xfd, 0xf2, 0xc4)))
        , beak(d.colour(QStringLiteral("beak"), QColor(0xf5, 0x9e, 0x2b)))
        , wing(d.colour(QStringLiteral("wing"), feathers.darker(118)))
        , crest(d.colour(QStringLiteral("crest"), QColor(0xf3, 0x6b, 0x6b)))
    { }

    Ink ink;
    QColor feathers;
    QColor belly;
    QColor beak;
    QColor wing;
    QColor crest;
};

// Feet stay on the ground unless the bird hops clear of it.
void paintBirdFeet(QPainter &p, const QColor &beak, const P &pose, double ground)
{
    const double lift = std::min(0.0, pose[P::BodyY] + 2);
    for (int side : { -1, 1 }) {
        const QPointF foot(50 + side * 9, ground + lift);
        const QPen leg(beak.darker(115), 2.2, Qt::SolidLine, Qt::RoundCap);
        strokeLine(p, foot + QPointF(0, -9), foot, leg);
        for (int toe = -1; toe <= 1; ++toe)
            strokeLine(p, foot, foot + QPointF(toe * 3.5 + side * 0.8, 1.5 - std::abs(toe) * 0.8), leg);
    }
}

// Tail feathers behind the body.
void paintTail(QPainter &p, QPointF body, const BirdColours &c)
{
    QPainterPath tail;
    tail.moveTo(body + QPointF(20, 16));
    tail.cubicTo(body + QPointF(36, 22), body + QPointF(42, 14), body + QPointF(44, 6));
    tail.cubicTo(body + QPointF(38, 12), body + QPointF(32, 10), body + QPointF(26, 8));
    tail.closeSubpath();
    fillShape(p, tail, c.wing, c.ink);
}

// Crest: three little feathers that bob with the head.
void paintCrest(QPainter &p, QPointF body, const BirdColours &c, const P &pose)
{
    p.save();
    p.translate(body);
    p.rotate(pose[P::HeadTilt] * 0.6);
    for (int i = -1; i <= 1; ++i) {
        QPainterPath feather;
        const QPointF base(i * 4.5, -27);
        feather.moveTo(base + QPointF(-2.2, 2));
        feather.cubicTo(base + QPointF(-3 + i * 3, -7),
            base + QPointF(i * 6, -11 + std::abs(i) * 2),
            base + QPointF(i * 6 + 1, -11 + std::abs(i) * 2));
        feather.cubicTo(base + QPointF(2 + i * 3, -6), base + QPointF(2.2, -1), base + QPointF(2.2, 2));
        feather.closeSubpath();
        fillShape(p, feather, c.crest, c.ink);
    }
    p.restore();
}

// The round body, lit from the upper left.
void paintBirdBody(QPainter &p, QPointF body, const BirdColours &c)
{
    QRadialGradient plumage(body + QPointF(-10, -12), 42);
    plumage.setColorAt(0, c.feathers.lighter(125));
    plumage.setColorAt(1, c.feathers.darker(108));
    fillEllipse(p, body, 30, 29, plumage, c.ink);
    p.setPen(Qt::NoPen);
    p.setBrush(c.belly);
    p.drawEllipse(body + QPointF(0, 11), 19, 15);
}

// A wing: raise measured from folded against the body, outwards.
void paintWing(QPainter &p, QPointF body, int side, double raise, const BirdColours &c)
{
    p.save();
    p.translate(body + QPointF(side * 24, 2));
    p.rotate(side * -raise * 0.95);
    QPainterPath w;
    w.moveTo(0, -5);
    w.cubicTo(side * 10, -2, side * 12, 14, side * 4, 22);
    w.cubicTo(side * 2, 17, side * -1, 16, side * -2, 19);
    w.cubicTo(side * -5, 10, side * -5, 0, 0, -5);
    w.closeSubpath();
    fillShape(p, w, c.wing, c.ink);
    strokeLine(
        p, QPointF(side * 3, 8), QPointF(side * 5, 16), QPen(c.wing.darker(125), 0.8, Qt::SolidLine, Qt::RoundCap));
    p.restore();
}

// Where the tip of a wing raised that far is: what the bird holds a prop with.
QPointF wingTip(QPointF body, int side, double raise)
{
    const double a = rad(side * -raise * 0.95);
    const QPointF tip(side * 4, 22);
    return body + QPointF(side * 24, 2)
        + QPointF(tip.x() * std::cos(a) - tip.y() * std::sin(a), tip.x() * std::sin(a) + tip.y() * std::cos(a));
}

// Cheeks, eyes and brows of the bird's face.
void paintBirdEyes(QPainter &p, QPointF face, const P &pose, const Ink &ink)
{
    paintCheeks(p, face, pose, BirdCheeks);
    paintEyesAndBrows(p, face, pose, ink, BirdEyes, BirdBrows, QPen(ink.outline, 1.5, Qt::SolidLine, Qt::RoundCap));
}

// Beak: the lower half drops as the bird talks.
void paintBeak(QPainter &p, QPointF b, const P &pose, const BirdColours &c)
{
    const double open = std::clamp(pose[P::Mouth], 0.0, 1.0);
    QPainterPath lower;
    lower.moveTo(b + QPointF(-4.5, 1));
    lower.quadTo(b + QPointF(0, 4 + open * 7), b + QPointF(4.5, 1));
    lower.closeSubpath();
    if (open > 0.05) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x9b, 0x2d, 0x30));
        QPainterPath inside;
        inside.moveTo(b + QPointF(-4, 1));
        inside.quadTo(b + QPointF(0, 3 + open * 6), b + QPointF(4, 1));
        inside.closeSubpath();
        p.drawPath(inside);
    }
    fillShape(p, lower, c.beak.darker(108), c.ink);
    QPainterPath upper;
    upper.moveTo(b + QPointF(-5.5, 1 - open));
    upper.quadTo(b + QPointF(0, -6), b + QPointF(5.5, 1 - open));
    upper.quadTo(b + QPointF(0, 4.5 - open * 1.5), b + QPointF(-5.5, 1 - open));
    fillShape(p, upper, c.beak, c.ink);
    if (pose[P::Smile] < -0.3) {
        const QPen frown(c.ink.outline, 1.0, Qt::SolidLine, Qt::RoundCap);
        strokeLine(p, b + QPointF(-6, 2), b + QPointF(-8, 4), frown);
        strokeLine(p, b + QPointF(6, 2), b + QPointF(8, 4), frown);
    }
}

void paintBird(QPainter &p, const CharacterDefinition &d, const P &pose, double canvasH, Part part)
{
    const BirdColours colours(d);
    const BirdPlaces at(canvasH, pose);
    if (drawsStill(part))
        paintBirdFeet(p, colours.beak, pose, at.ground);

    p.save();
    bouncedAndLeant(p, pose, at.leanCentre);

    const QPointF body = at.body;
    if (drawsStill(part)) {
        paintTail(p, body, colours);
        paintCrest(p, body, colours, pose);
        paintBirdBody(p, body, colours);
    }
    if (part == Part::Still) {
        p.restore(); // body
        return;
    }
    if (drawsBeforeMouth(part)) {
        paintWing(p, body, -1, pose[P::ArmL], colours);
        paintWing(p, body, 1, pose[P::ArmR], colours);
    }

    // Face, turning towards where the bird looks.
    p.save();
    turnedAbout(p, at.facePivot, pose[P::HeadTilt]);
    if (drawsBeforeMouth(part))
        paintBirdEyes(p, at.face, pose, colours.ink);
    if (drawsFromMouth(part))
        paintBeak(p, at.beak, pose, colours);
    p.restore(); // face

    if (drawsFromMouth(part)) {
        drawProp(p,
            pose.prop,
            wingTip(body, -1, pose[P::ArmL]),
            wingTip(body, 1, pose[P::ArmR]),
            body + QPointF(22, -40),
            body + QPointF(0, 14),
            colours.ink,
            d);
    }
    p.restore(); // body
}

// The transform paint() and the figure's drawing apply on the way to the body in a pose: the figure placed in
// target, grown from its feet, bounced and leant about leanCentre.
QTransform bodyTransform(const QRectF &target, const Canvas &canvas, const P &pose, QPointF leanCentre)
{
    QTransform t;
    toCanvas(t, target, canvas);
    grownFromFeet(t, canvas, std::max(0.0, pose[P::Scale]));
    bouncedAndLeant(t, pose, leanCentre);
    return t;
}

// Around everything the face parameters move on a person's face centred on face (brows raised highest, mouth open
// widest, cheeks), with room.
QRectF personFaceBox(QPointF face)
{
    return { face + QPointF(-24, -25), face + QPointF(24, 27) };
}

// A person's whole head (ears, hair, face and everything on it) in a pose, in target's coordinates, with room for
// antialiased edges.
QRectF headArea(const QRectF &target, const Canvas &canvas, const P &pose)
{
    const PersonPlaces at(canvas.height, pose);
    QTransform t = bodyTransform(target, canvas, pose, at.leanCentre);
    turnedAbout(t, at.neck, pose[P::HeadTilt]);
    // The head and hair reach about 31 units to each side and 33 up; the features move with the look.
    const QRectF box = QRectF(at.head + QPointF(-33, -36), at.head + QPointF(33, 30)) | personFaceBox(at.face);
    return t.mapRect(box).adjusted(-2, -2, 2, 2);
}

} // namespace

namespace {

void paintFigure(QPainter &painter,
    const QRectF &target,
    const CharacterDefinition &definition,
    const CharacterPose &pose,
    Part part)
{
    const Canvas canvas(target, definition);
    if (canvas.unit <= 0)
        return;
    const double canvasH = canvas.height;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    toCanvas(painter, target, canvas);

    // A soft shadow on the ground, shrinking as the figure leaves it.
    const double scale = std::max(0.0, pose[P::Scale]);
    const double hop = std::max(0.0, -pose[P::BodyY]);
    QRadialGradient shadow(QPointF(50, canvasH - 3), 26);
    shadow.setColorAt(0, QColor(0, 0, 0, static_cast<int>(70 * std::min(1.0, scale))));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    if (drawsStill(part)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        const double shadowWidth = std::max(0.0, (26 - hop * 0.4) * scale);
        painter.drawEllipse(QPointF(50, canvasH - 3), shadowWidth, shadowWidth * 0.18);
    }

    // Showing and hiding grow from and shrink to the feet.
    grownFromFeet(painter, canvas, scale);
    if (scale > 0.01) {
        if (isBird(definition))
            paintBird(painter, definition, pose, canvasH, part);
        else
            paintPerson(painter, definition, pose, canvasH, part);
    }
    painter.restore();
}

} // namespace

void CharacterFigure::paint(
    QPainter &painter, const QRectF &target, const CharacterDefinition &definition, const CharacterPose &pose)
{
    paintFigure(painter, target, definition, pose, Part::Whole);
}

bool CharacterFigure::showsNothing(const CharacterPose &pose)
{
    // paintFigure draws the body from a scale above 0.01 on, and the shadow's shade is 70 × the scale in whole steps
    // of 255: below 1/70, nothing.
    return pose[P::Scale] <= 0.01;
}

void CharacterFigure::paintLayered(QPainter &painter,
    const QRectF &target,
    const CharacterDefinition &definition,
    const CharacterPose &pose,
    StillLayer &layer)
{
    QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image || !painter.transform().isIdentity()) {
        paintFigure(painter, target, definition, pose, Part::Whole);
        return;
    }
    const auto *image = static_cast<const QImage *>(device);
    const qreal ratio = image->devicePixelRatio();
    const QSize pixels = image->size();
    // What the still parts depend on: where the figure stands, its bounce, lean and size, and a bird's crest turns
    // with its head.
    const bool bird = isBird(definition);
    const StillLayer::Key key {
        target, pixels, ratio, pose[P::BodyY], pose[P::Lean], pose[P::Scale], bird ? pose[P::HeadTilt] : 0.0
    };
    t_leaveOutUnseen = true;
    const auto drawnAll = qScopeGuard([] {
        t_leaveOutUnseen = false;
    });
    const bool stillAgain = layer.m_lastKey == key;
    layer.m_lastKey = key;
    if (layer.m_pictureKey != key) {
        if (!stillAgain) {
            // Moving as a whole (a hop, a lean, a bird talking): drawing the parts into the layer would only add
            // a copy to every frame.
            paintFigure(painter, target, definition, pose, Part::Whole);
            return;
        }
        if (layer.m_picture.size() != pixels || layer.m_picture.devicePixelRatio() != ratio) {
            layer.m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            layer.m_picture.setDevicePixelRatio(ratio);
        }
        layer.m_picture.fill(Qt::transparent);
        QPainter still(&layer.m_picture);
        paintFigure(still, target, definition, pose, Part::Still);
        still.end();
        layer.m_pictureKey = key;
    }
    // The picture is exactly what drawing the still parts onto the transparent target leaves, so it is copied.
    const auto copy = [&painter](const QImage &picture) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), picture);
        painter.restore();
    };
    if (!painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.opacity() != 1.0) {
        copy(layer.m_picture);
        paintFigure(painter, target, definition, pose, Part::Moving);
        return;
    }
    // Talking, a figure moves its mouth alone in most frames, drawn again over the same small area: what is drawn
    // before the mouth there is kept as well, as the still parts with those moving parts over them, drawn within that
    // area as the painter would draw them. Only the mouth and what comes after it are then drawn.
    CharacterPose closed = pose;
    closed[P::Mouth] = 0;
    StillLayer::FaceKey faceKey { key, closed, painter.clipRegion() };
    const bool faceAgain = layer.m_lastFaceKey == faceKey;
    layer.m_lastFaceKey = faceKey;
    if (layer.m_faceKey != faceKey) {
        if (!faceAgain) {
            // More than the mouth moves (a look, a gesture, a step of the head): keeping the face would only add a
            // copy to every frame.
            copy(layer.m_picture);
            paintFigure(painter, target, definition, pose, Part::Moving);
            return;
        }
        if (layer.m_face.size() != pixels || layer.m_face.devicePixelRatio() != ratio) {
            layer.m_face = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            layer.m_face.setDevicePixelRatio(ratio);
        }
        QPainter face(&layer.m_face);
        face.setClipRegion(faceKey.area);
        face.setCompositionMode(QPainter::CompositionMode_Source);
        face.drawImage(QPointF(0, 0), layer.m_picture);
        face.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintFigure(face, target, definition, pose, Part::BeforeMouth);
        face.end();
        layer.m_faceKey = std::move(faceKey);
    }
    copy(layer.m_face);
    paintFigure(painter, target, definition, pose, Part::FromMouth);
}

QRectF CharacterFigure::changedArea(
    const QRectF &target, const CharacterDefinition &definition, const CharacterPose &from, const CharacterPose &to)
{
    if (from == to)
        return {};
    if (from.prop != to.prop)
        return target;
    const bool bird = isBird(definition);
    bool headMoved = false;
    bool mouthOnly = true;
    for (int i = 0; i < P::Count; ++i) {
        const auto param = static_cast<P::Param>(i);
        if (from[param] == to[param])
            continue;
        mouthOnly = mouthOnly && param == P::Mouth;
        const bool face =
            param == P::Eyes || param == P::Brows || param == P::Mouth || param == P::Smile || param == P::Blush;
        // A person's head turns, nods and tilts about the neck without moving the body; a bird is all head.
        const bool head = !bird && (param == P::HeadTilt || param == P::LookX || param == P::LookY);
        if (head)
            headMoved = true;
        else if (!face)
            return target;
    }
    const Canvas canvas(target, definition);
    if (canvas.unit <= 0)
        return {};
    if (headMoved) {
        // A look or a tilt of the head: the head in both poses is drawn again, not the figure.
        return (headArea(target, canvas, from) | headArea(target, canvas, to)).intersected(target);
    }
    // The transforms paint() and the figure's own drawing apply on the way to the face, and the box around
    // everything the face parameters move (brows raised highest, mouth or beak open widest, cheeks), with room.
    const CharacterPose &pose = to;
    QTransform t;
    QRectF box;
    if (bird) {
        const BirdPlaces at(canvas.height, pose);
        t = bodyTransform(target, canvas, pose, at.leanCentre);
        turnedAbout(t, at.facePivot, pose[P::HeadTilt]);
        // The beak, open widest, with the frown's lines beside it.
        box = mouthOnly ? QRectF(at.beak + QPointF(-9, -5), at.beak + QPointF(9, 7.5))
                        : QRectF(at.face + QPointF(-25, -26), at.face + QPointF(25, 22));
    } else {
        const PersonPlaces at(canvas.height, pose);
        t = bodyTransform(target, canvas, pose, at.leanCentre);
        turnedAbout(t, at.neck, pose[P::HeadTilt]);
        // The mouth, open widest (its lower lip and the tongue) or closed in the deepest smile or frown, with its
        // ink.
        box = mouthOnly ? QRectF(at.mouth + QPointF(-8, -3), at.mouth + QPointF(8, 10)) : personFaceBox(at.face);
    }
    // Antialiased edges reach a pixel beyond the shapes.
    return t.mapRect(box).adjusted(-2, -2, 2, 2).intersected(target);
}

CharacterFigure::TalkingSteps CharacterFigure::talkingSteps(
    const QRectF &target, const CharacterDefinition &definition, qreal ratio)
{
    const double pixel = Canvas(target, definition).unit * ratio;
    if (pixel <= 0)
        return {};
    const bool bird = isBird(definition);
    // How far from the point it turns about the tilt moves the head's farthest point, in figure units: a person's
    // crown of hair, 55 units above the neck, with its ink; a bird's cheeks and brows, about 20 units from where its
    // face turns and 4 more when it looks aside, and its crest, whose tips 37 units from the body's centre turn by
    // six tenths of the tilt.
    const double reach = bird ? 25.0 : 56.0;
    // A brow's end moves by the lift and, below rest, by the slant as well, for a change of the pose's brows by 1.
    const Brows &brows = bird ? BirdBrows : PersonBrows;
    const double browTravel = brows.lift + brows.slant;
    const double halfPixel = 0.5 / pixel;
    return { halfPixel / reach * 180.0 / kPi, halfPixel / browTravel };
}

CharacterFigure::TalkingSway CharacterFigure::talkingSway(qint64 elapsedMs)
{
    return { 2.5 * std::sin(elapsedMs / 650.0), 0.15 * std::sin(elapsedMs / 400.0) };
}
