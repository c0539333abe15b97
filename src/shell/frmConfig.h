#pragma once

#include "mainwindow/FloatingWindowHold.h"
#include "mainwindow/FloatingWindowServices.h"
#include "mainwindow/ShellHost.h"
#include "platform/Form.h"
#include "platform/database/Connection.h"

#include <QColor>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class CharacterService;
class SceneCatalog;
class SoundMixer;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSlider;
class StudySwitches;

// The settings and scene dialog: the options of the sentence cycle, the floating window's colours, the two
// characters, the two volumes, the start-up switches and the scene to study. While it is open the floating window
// takes no input and its cycle stands still. Its scene lists show the scene catalog; while the dialog is loaded they
// follow the scenes the floating window steps to (the steps ask the catalog, not the lists). It also holds the
// lesson holder that cuts lessons into TempSentence, and the scene choice. Its controls are its own; each carries its
// name as its object name, by which tests find it.
class frmConfig : public Form, public SceneLists
{
    Q_OBJECT

public:
    // What the dialog works on: the learner's study, the floating window's groups it uses, the holds on the
    // window and the character service the characters are swapped through. Empty while the floating window is not
    // loaded: the dialog then only holds data (the scene lists, the lesson text) and changes nothing of the window.
    struct Services
    {
        // The scene, the reading choices, the cycle, the switches and the settings.
        StudySession *session = nullptr;
        CharactersAndVoices *characters = nullptr;
        // The menu symbol and the auto-hide.
        WindowPlacement *placement = nullptr;
        // The dialog holds the window's input and menu symbol while it is loaded.
        FloatingWindowHolder *holds = nullptr;
        CharacterService *characterService = nullptr;
        // The mixer whose music and sound volumes the two sliders set (also without the floating window).
        SoundMixer *mixer = nullptr;
        // The window the groups belong to: the dialog uses them only while it is loaded.
        QPointer<Form> window;

        // The floating window's groups when it is loaded, else none.
        static Services ofMainWindow();
    };

    // The dialog as the program makes it: over the floating window's groups when that is loaded.
    explicit frmConfig(QWidget *parent = nullptr);
    explicit frmConfig(Services services, QWidget *parent = nullptr);
    ~frmConfig() override;

    // The main library connection the dialog writes TempSentence through (the main window's cnMain).
    void setMainConnection(Connection *cnMain) { m_cnMain = cnMain; }

    // Shows the dialog for the learner (the menu's "系统设置" and Ctrl+S); loading it takes the floating window over
    // and shows the current settings.
    static void showDialog();

    // The swatches' colours as Windows colour values (0x00BBGGRR), as they are stored.
    quint32 engFontColor() const { return m_engFontColor; }
    quint32 chnFontColor() const { return m_chnFontColor; }
    quint32 backColor() const { return m_backColor; }

    // The colour chooser the swatches open: given the swatch's colour, the colour chosen, or nullopt when the
    // learner cancels. Tests replace it.
    std::function<std::optional<QColor>(const QColor &initial)> chooseColor;

    // The dialog's own connection to the main library, opened at load.
    Connection cnConfig;

    // The lesson text on its way into TempSentence, held as a string so that every path cuts the same text: a
    // text box would turn no-break spaces into blanks and line or paragraph separators into line breaks.
    QString txtText2Sentence;

    // Cuts text into sentences and makes them the rows of TempSentence, replacing the last lesson in one
    // transaction. The scene names are stored as given. Returns false (the table unchanged) when there is no main
    // connection or a statement fails.
    bool Text2Sentence(
        const QString &text, const QString &smallScene, const QString &bigScene, QString *errorMessage = nullptr);

    // Fills lstBigScene from the scene catalog and selects the main window's current big scene (which fills
    // lstSmallScene and selects the current small scene), then fills the character lists. A big scene that is in
    // no list leaves nothing selected and lstSmallScene as it was. Needs the main window loaded.
    void DisplayScenes();

    // The scene lists and switches as the floating window sees them.
    void showCurrentScene() override;
    void setLessonText(const QString &text) override { txtText2Sentence = text; }
    bool isAutoHideTicked() const override;
    // Opens the scene chosen in the two lists as the main window's sentence set (on its first record) with its
    // clip file, and makes it the current scene. A choice that cannot be played here (old voice and text data,
    // with a message; a scene without sentences; a failing query) opens the default scene instead and selects
    // it in the lists, so the lists always name the scene that plays.
    void ApplySceneChoice();
    // Selects the big scene (refilling the small scenes) and then the small scene, each where it is listed.
    void selectScene(const QString &bigScene, const QString &smallScene);

    // Applies a percentage (0-100) to the background music's or the speech and recorded voice's volume.
    void SetMiDiVolume(int percent);
    void SetWaveVolume(int percent);

public slots:
    void cmdConfirm_Click();
    void cmdCancel_Click();
    void cmdReset_Click();
    void chkCartoon_Click();
    void cmbCharacter1_Click();
    void cmbCharacter2_Click();
    void sldBackground_Click();
    void sldCartoon_Click();
    void lblEngFontColor_Click();
    void lblChnFontColor_Click();
    void lblBackColor_Click();
    void VScrollRptTimes_Change();
    void VScrollReadInterval_Change();

    // Fills lstSmallScene from the scene catalog for the selected big scene (the first entry when none is
    // selected) and selects the current small scene, or the first entry when the big scene is not the current
    // one.
    void lstBigScene_Click();

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // "自动隐藏": ticked at load when the menu hides both the window and the characters.
    QCheckBox *chkAutoHide = nullptr;

    // ---- The dialog's controls ----
    QCheckBox *chkReadEnglish = nullptr;
    QCheckBox *chkDisplayLocal = nullptr;
    QCheckBox *chkReadRandom = nullptr;
    QCheckBox *chkReadRecordFirst = nullptr;
    QCheckBox *chkCartoon = nullptr;
    QCheckBox *chkAutoStart = nullptr;
    QCheckBox *chkSaveWhileExit = nullptr;
    QCheckBox *chkAutoDetectVersion = nullptr;
    QCheckBox *chkAutoShowDesktopEnglish = nullptr;
    QCheckBox *chkAutoChangeDesktopEnglish = nullptr;
    // "高", "较高", "中", "较慢", "慢": entry i is the speech rate 220 - 40 * i.
    QComboBox *cmbSpeed = nullptr;
    // The numbers OK takes; the spinners below them show value + 1 (repeat count 1-5, pause 2-7 seconds), but a
    // stored number outside the spinner's range stays as it is until the spinner is touched.
    QLabel *lblRepeatTimes = nullptr;
    QLabel *lblRptTimes = nullptr;
    QScrollBar *VScrollRptTimes = nullptr;
    QLabel *lblInterval = nullptr;
    QLabel *lblReadInterval = nullptr;
    QScrollBar *VScrollReadInterval = nullptr;
    // Volume sliders 0 to 10 (position * 10 percent).
    QSlider *sldBackground = nullptr;
    QSlider *sldCartoon = nullptr;
    // Colour swatches (a click opens the colour chooser) and the two samples that follow them.
    QLabel *lblEngFontColor = nullptr;
    QLabel *lblChnFontColor = nullptr;
    QLabel *lblBackColor = nullptr;
    QLabel *lblEngSample = nullptr;
    QLabel *lblChnSample = nullptr;
    QPushButton *cmdReset = nullptr;
    QPushButton *cmdConfirm = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Every big scene the learner can play: the main library's, "课文\" + each book, "自定义\" + each of the
    // learner's own; and the small scenes (or lessons) of the big scene chosen, "全部" first where it applies.
    QListWidget *lstBigScene = nullptr;
    QListWidget *lstSmallScene = nullptr;
    // The character files of the character folder, the current ones as the boxes' texts (editable boxes).
    QComboBox *cmbCharacter1 = nullptr;
    QComboBox *cmbCharacter2 = nullptr;
    // The please-wait frame shown while the scene choice cuts a lesson.
    QWidget *fraWait = nullptr;

    // The groups while their window is loaded; null otherwise.
    const Services *mainWindow() const;
    // The run-time switches the dialog's "自动隐藏" box mirrors.
    StudySwitches &switches();
    // The dialog's own connection to the main library once it is open, the floating window's before.
    Connection &sceneConnection(StudySession &session);
    // The scenes as the lists show them: the main library through sceneConnection.
    SceneCatalog sceneCatalog(StudySession &session);
    void createDialogControls();
    QGroupBox *createSceneGroup();
    QGroupBox *createReadGroup();
    QGroupBox *createWindowGroup();
    QGroupBox *createCharacterGroup();
    QGroupBox *createVolumeGroup();
    void createSwitchesAndButtons();
    void layOutDialog(const std::array<QGroupBox *, 5> &groups);
    void connectDialogControls();
    // The load step's work on the floating window and the controls.
    void takeOverMainWindow();
    void fillControls();
    void setSwatch(QLabel *swatch, quint32 bgr);
    void updateSamples();
    void chooseSwatchColor(QLabel *swatch);
    // OK's parts: the reading choices into the floating window, and the switches, volumes and colours into the
    // settings file (the auto-start entry first, so that the stored switch says what is really there).
    void applyReadingOptions(StudySession &session);
    void storeSwitches();
    // Swaps the character "Character1" or "Character2" for the file chosen in its list.
    void swapCharacter(int which);
    static void parkCharacters(CharactersAndVoices &characters);

    Services m_services;
    // The hold on the floating window's input and menu symbol, from the load to the unload: giving it back leaves
    // them disabled while another window's hold still disables them.
    FloatingWindowHold m_dialogHold;
    QPointer<StudySwitches> m_switches;
    quint32 m_engFontColor = 0;
    quint32 m_chnFontColor = 0;
    quint32 m_backColor = 0;

    Connection *m_cnMain = nullptr;
};
