/*
 * Answers mouse clicks on the two cartoon characters and sets both at places worked out from the
 * screen size. Two units meet here: the characters take whole pixels, while the standard places
 * and the host's menu position are reckoned in twips, so values are converted through the Runtime
 * factors. A character is looked up through the service on each call and skipped when the lookup
 * gives null. The two enlarged flags carry the state from one double click to the next, and the
 * owner clears them after loading characters.
 */
#include "mainwindow/CharacterReactions.h"

#include "platform/Runtime.h"
#include "platform/characters/CharacterService.h"
#include "startup/ModPublic.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>
#include <cmath>

CharacterReactions::CharacterReactions(CharacterService &agent, CharacterReactionsHost &host, QObject *parent)
    : QObject(parent)
    , m_agent(agent)
    , m_host(host)
    , m_random([] {
        return QRandomGenerator::global()->generateDouble();
    })
{ }

CharacterReactions::~CharacterReactions() = default;

void CharacterReactions::setRandomSource(std::function<double()> random)
{
    m_random = std::move(random);
}

Character *CharacterReactions::character(const QString &characterId) const
{
    return m_agent.character(characterId);
}

QSize CharacterReactions::screenSize() const
{
    // A default QSize is invalid, so the real screen is measured until an override is set.
    if (m_screenOverride.isValid())
        return m_screenOverride;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// On a 1920 x 1080 screen at 15 twips per pixel, w is 28800 and h is 16200: the first character's
// left is (14400 + 2000) / 15 = 1093, the second's (14400 - 4000) / 15 = 693, and the top of both
// (8100 + 1500) / 15 = 640.
void CharacterReactions::putCharactersInTheirPlaces()
{
    Character *c1 = character(CharacterIds::First);
    Character *c2 = character(CharacterIds::Second);
    const double tx = Runtime::twipsPerPixelX();
    const double ty = Runtime::twipsPerPixelY();
    const double w = screenSize().width() * tx;
    const double h = screenSize().height() * ty;
    // Computed in floating point, then taken to whole pixels as the character's properties hold them.
    const int left1 = static_cast<int>(Runtime::roundHalfEven((w / 2 + 2000) / tx));
    const int top1 = static_cast<int>(Runtime::roundHalfEven((h / 2 + 1500) / ty));
    const int left2 = static_cast<int>(Runtime::roundHalfEven((w / 2 - 4000) / tx));

    if (c1) {
        c1->setLeft(left1);
        c1->setTop(top1);
    }
    if (c2) {
        // Read back from the first character, so both stand level at whatever value it holds; the
        // computed top serves only when there is no first one.
        c2->setTop(c1 ? c1->Top() : top1);
        c2->setLeft(left2);
    }
    if (c1)
        c1->Balloon().setStyle(CharacterBalloonProperties::ShownStyle);
    if (c2)
        c2->Balloon().setStyle(c1 ? c1->Balloon().Style() : CharacterBalloonProperties::ShownStyle);
    if (c1)
        c1->Show(true);
    if (c2)
        c2->Show(true);
    if (c1)
        c1->setSoundEffectsOn(false);
    if (c2)
        c2->setSoundEffectsOn(c1 ? c1->SoundEffectsOn() : false);
}

void CharacterReactions::myAgent_Click(const QString &characterId, int button, int shift, int x, int y)
{
    Q_UNUSED(shift);
    // While the surface is disabled the click does nothing but the repaint at the end.
    if (m_host.isPicSymbolEnabled()) {
        if (button == 1) {
            // An identifier other than First counts as the second character.
            if (Character *ch =
                    character(characterId == CharacterIds::First ? CharacterIds::First : CharacterIds::Second)) {
                ch->Stop();
                // Every animation can come up, the last one of the list included, however many there are.
                const QStringList names = ch->AnimationNames();
                ch->setLanguageID(0x804);
                QString name;
                if (!names.isEmpty()) {
                    // A source that returns 1.0 is held just below it, and the index is capped as
                    // well in case the product rounds up. With 5 names, 0.5 gives floor(2.5) = 2
                    // and 1.0 gives 4.
                    const double r = std::clamp(m_random(), 0.0, std::nextafter(1.0, 0.0));
                    const auto index =
                        std::min<qsizetype>(static_cast<qsizetype>(std::floor(names.size() * r)), names.size() - 1);
                    name = names.at(index).toLower();
                }
                // The hint mentions the double click only where myAgent_DblClick acts on it, which
                // it does not for version code 6.
                if (ModPublic::OSVersionCode != QLatin1String("6"))
                    ch->Think(QStringLiteral("右键点弹菜单，左键点随机做动作，双击可变大变小。"));
                else
                    ch->Think(QStringLiteral("右键点我弹菜单，左键点我随机做动作。"));
                if (!name.isEmpty()) {
                    ch->Think(QStringLiteral("我在") + name + QStringLiteral("..."));
                    ch->Play(name);
                }
            }
        } else {
            // Screen pixels become twips relative to the window: x = 400 at 15 twips per pixel
            // with the window's left at 3000 gives 6000 - 3000 = 3000.
            const double xTwips = x * Runtime::twipsPerPixelX() - m_host.windowLeftTwips();
            const double yTwips = y * Runtime::twipsPerPixelY() - m_host.windowTopTwips();
            m_host.popUpCommandMenu(xTwips, yTwips);
        }
    }
    m_host.Refresh();
}

void CharacterReactions::myAgent_DblClick(const QString &characterId, int button, int shift, int x, int y)
{
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (button != 1 || ModPublic::OSVersionCode == QLatin1String("6"))
        return;
    const bool first = characterId == CharacterIds::First;
    Character *ch = character(first ? CharacterIds::First : CharacterIds::Second);
    if (!ch)
        return;
    // A reference, so the assignments below change the member flag of the character that was
    // clicked.
    bool &enlarged = first ? m_character1Enlarged : m_character2Enlarged;
    if (enlarged) {
        ch->setWidth(static_cast<int>(Runtime::roundHalfEven(ch->Width() / 2.0)));
        ch->setHeight(static_cast<int>(Runtime::roundHalfEven(ch->Height() / 2.0)));
        enlarged = false;
    } else {
        ch->setWidth(ch->Width() * 2);
        ch->setHeight(ch->Height() * 2);
        enlarged = true;
    }
}
