#pragma once

#include "platform/Form.h"
#include "platform/database/Connection.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;

// The settings and scene dialog. So far it is the data holder other windows use: the scene lists (the scene
// stepping's map of neighbouring scenes), the character lists, the lesson holder that cuts lessons into
// TempSentence, and the scene choice. The dialog's pages come later; until then it is never shown.
class frmConfig : public Form
{
    Q_OBJECT

public:
    explicit frmConfig(QWidget *parent = nullptr);
    ~frmConfig() override;

    // The main library connection the dialog writes TempSentence through (the main window's cnMain).
    void setMainConnection(Connection *cnMain) { m_cnMain = cnMain; }

    // "自动隐藏": ticked at load when the menu hides both the window and the characters.
    QCheckBox *chkAutoHide = nullptr;

    // Every big scene the learner can play: the main library's, "课文\" + each book, "自定义\" + each of the
    // learner's own; and the small scenes (or lessons) of the big scene chosen, "全部" first where it applies.
    QListWidget *lstBigScene = nullptr;
    QListWidget *lstSmallScene = nullptr;
    // The character files of the character folder, the current ones as the boxes' texts (editable boxes).
    QComboBox *cmbCharacter1 = nullptr;
    QComboBox *cmbCharacter2 = nullptr;
    // The please-wait frame shown while the scene choice cuts a lesson.
    QWidget *fraWait = nullptr;

    // The dialog's own connection to the main library, opened at load.
    Connection cnConfig;

    // The hidden multi-line box a lesson text passes through on its way into TempSentence.
    QPlainTextEdit *txtText2Sentence() const { return m_txtText2Sentence; }

    // Cuts the text of holder into sentences and makes them the rows of TempSentence, replacing the last lesson
    // in one transaction. The scene names are stored as given. Returns false (the table unchanged) when there is
    // no main connection or a statement fails.
    bool Text2Sentence(
        QPlainTextEdit *holder, const QString &smallScene, const QString &bigScene, QString *errorMessage = nullptr);

    // Fills lstBigScene from the three libraries and selects the main window's current big scene (which fills
    // lstSmallScene and selects the current small scene), then fills the character lists. A big scene that is in
    // no list leaves nothing selected and lstSmallScene as it was. Needs the main window loaded.
    void DisplayScenes();
    // Opens the scene chosen in the two lists as the main window's sentence set (on its first record) with its
    // clip file, and makes it the current scene. A choice that cannot be played here (old voice and text data,
    // with a message; a scene without sentences; a failing query) opens the default scene instead and selects
    // it in the lists, so the lists always name the scene that plays.
    void ApplySceneChoice();
    // Selects the big scene (refilling the small scenes) and then the small scene, each where it is listed.
    void selectScene(const QString &bigScene, const QString &smallScene);

public slots:
    // Fills lstSmallScene for the selected big scene (the first entry when none is selected) and selects the
    // current small scene, or the first entry when the big scene is not the current one.
    void lstBigScene_Click();

protected:
    void Form_Load() override;

private:
    Connection &sceneConnection();

    QPlainTextEdit *m_txtText2Sentence = nullptr;
    Connection *m_cnMain = nullptr;
};
