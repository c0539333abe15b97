#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class Character;
class CharacterService;

// What the characters' behaviour needs of the floating window that owns it.
class CharacterReactionsHost
{
public:
    virtual ~CharacterReactionsHost() = default;
    // While the sentence surface is disabled (another window works), clicks on a character are ignored.
    virtual bool isPicSymbolEnabled() const = 0;
    // The window's position in twips.
    virtual double windowLeftTwips() const = 0;
    virtual double windowTopTwips() const = 0;
    // Pops the command menu up at (x, y) twips in the window's coordinates.
    virtual void popUpCommandMenu(double xTwips, double yTwips) = 0;
    // Repaints the window, as a click on the sentence does.
    virtual void Refresh() = 0;
};

// The cartoon characters' behaviour on the floating window: answering clicks and double clicks, and putting both
// characters back at their standard places. The window owns it and connects the service's events to it.
// Characters are looked up by identifier on every use, so a reloaded character is picked up and a character
// that failed to load is simply left out.
class CharacterReactions : public QObject
{
    Q_OBJECT

public:
    CharacterReactions(CharacterService &agent, CharacterReactionsHost &host, QObject *parent = nullptr);
    ~CharacterReactions() override;

    // Random numbers in [0, 1); tests script them.
    void setRandomSource(std::function<double()> random);
    // The screen size in pixels for the standard places; by default the primary screen's.
    void setScreenSizeOverride(const QSize &pixels) { m_screenOverride = pixels; }

    bool isCharacter1Enlarged() const { return m_character1Enlarged; }
    void setCharacter1Enlarged(bool enlarged) { m_character1Enlarged = enlarged; }
    bool isCharacter2Enlarged() const { return m_character2Enlarged; }
    void setCharacter2Enlarged(bool enlarged) { m_character2Enlarged = enlarged; }

    // Puts both characters at their standard places with their balloons on, shows them at once and switches their
    // sound effects off.
    void putCharactersInTheirPlaces();

public slots:
    void myAgent_Click(const QString &characterId, int button, int shift, int x, int y);
    void myAgent_DblClick(const QString &characterId, int button, int shift, int x, int y);

private:
    Character *character(const QString &characterId) const;
    QSize screenSize() const;

    CharacterService &m_agent;
    CharacterReactionsHost &m_host;
    std::function<double()> m_random;
    QSize m_screenOverride;
    bool m_character1Enlarged = false;
    bool m_character2Enlarged = false;
};
