#pragma once

#include "library/MaterialKind.h"
#include "mainwindow/FloatingWindowHold.h"
#include "mainwindow/LibraryTree.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/SpeechVoice.h"
#include "recording/TextToMp3.h"

#include <functional>
#include <memory>

class CharactersAndVoices;
class Clipboard;
class FileChooser;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class RichTextBox;

// What the text-to-MP3 window works with, given by whoever opens it.
struct Text2Mp3Services
{
    FloatingWindowHolder *holds = nullptr; // the floating window, disabled and paused while this window is open
    // The characters, parked in the bottom corners while the window is open (the first on the right).
    CharactersAndVoices *characters = nullptr;
    std::unique_ptr<SpeechVoice> voice; // the window's own voice for the preview; its id and rate convert
    TextToMp3::Worker convert = TextToMp3::speechWorker();
    FileChooser *files = nullptr; // the system's dialogs when not given
    Clipboard *clipboard = nullptr; // the system's clipboard when not given
    LibraryTree::Sources library;
    bool voiceTextDataOld = false;
    QString mp3Folder; // the default output folder
    std::function<void(const QString &folder)> openFolder; // shows the output folder when a file is done
};

// The window that turns a library item, a text file or pasted text into an MP3 file spoken by an English voice.
class frmText2MP3 : public Form
{
    Q_OBJECT

public:
    explicit frmText2MP3(Text2Mp3Services services, QWidget *parent = nullptr);
    ~frmText2MP3() override;

    // Shows the one window, making and loading it first when it is not open.
    static frmText2MP3 &showWindow(const std::function<Text2Mp3Services()> &makeServices);
    // The voices the window offers: the English ones, never one whose description says "chinese".
    static QList<VoiceInfo> englishVoices(const QList<VoiceInfo> &installed);

    bool Speaking() const { return m_speaking; }
    const Material &material() const { return m_material; }
    SpeechVoice &voice() const { return *m_services.voice; }
    TextToMp3Run &conversion() const { return *m_run; }

public slots:
    void mnuTexts_Click();
    void mnuOpen_Click();
    void mnuPaste_Click();
    void mnuExit_Click();
    void cmdSpeak_Click();
    void cmdStopSpeak_Click();
    void cmdStart_Click();
    void cmdStop_Click();
    void cmdFile_Click();
    void VoiceCB_Click();
    void RateSldr_Scroll();
    void TreeViewText_NodeClick(QTreeWidgetItem *node);

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;

private:
    // ---- Controls ----
    QMenuBar *menuBar = nullptr;
    QMenu *mnuMenu = nullptr;
    QAction *mnuTexts = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuPaste = nullptr;
    QAction *mnuExit = nullptr;
    QTreeWidget *TreeViewText = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLabel *lbltext = nullptr;
    RichTextBox *rtbtext = nullptr;
    QGroupBox *Frame1 = nullptr;
    QComboBox *VoiceCB = nullptr;
    QPushButton *cmdSpeak = nullptr;
    QPushButton *cmdStopSpeak = nullptr;
    QSlider *RateSldr = nullptr;
    QPushButton *cmdStart = nullptr;
    QLineEdit *txtFileName = nullptr;
    QPushButton *cmdFile = nullptr;
    QPushButton *cmdStop = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblOutputPercent = nullptr;

    void buildControls();
    void buildMenu();
    void placeCharacters();
    void LoadTextTree();
    void fillVoices();
    void showMode(QAction *checked, bool tree, const QString &caption);
    // The open dialog for a text file; true when a file was loaded.
    bool openTextFile();
    void ShowSpeakButton(bool speaking);
    void HighlightSpokenWord(int start, int length);
    void setConverting(bool converting);
    // The checks and questions before a conversion: the output path, or nothing when the conversion must not run.
    std::optional<QString> checkedOutputPath();
    void Mp3Enc1_Progress(qint64 done, qint64 total);
    void Mp3Enc1_Done();
    void Mp3Enc1_Failed(const QString &message);
    qint64 elapsedSeconds() const;

    Text2Mp3Services m_services;
    FloatingWindowHold m_hold;
    std::unique_ptr<TextToMp3Run> m_run;
    Material m_material;
    QList<VoiceInfo> m_voices; // parallel to the entries of VoiceCB
    QString m_outputPath; // of the conversion that runs
    QTreeWidgetItem *m_convertingNode = nullptr;
    qint64 m_startMs = 0;
    bool m_speaking = false;
    bool m_composing = false;
};
