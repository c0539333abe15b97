// Loading dictation material from the tree, and the word under the mouse looked up in the dictionary window.

#include "dictation/DictationLoading.h"
#include "dictation/DictationMarking.h"
#include "dictation/DictationTree.h"
#include "dictation/DictationWordPick.h"
#include "dictation/frmDictation.h"
#include "mainwindow/LibraryTree.h"
#include "mainwindow/frmDictionary.h"
#include "mainwindow/frmMarvolen.h"
#include "platform/RichTextBox.h"
#include "platform/Runtime.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

Q_LOGGING_CATEGORY(lcDictationWords, "marvolen.dictation.words")

// Asks before a pass under way is left; true when the learner agrees or no pass is under way.
bool frmDictation::askToLeavePass()
{
    const int p = CurrentPosition();
    if (p <= 1 || p >= m_fields.TotalSentences)
        return true;
    return showMessage(QuitQuestion, MsgBoxStyle::OkCancel | MsgBoxStyle::Information, QStringLiteral("Marvolen-提示"))
        == MsgBoxResult::Ok;
}

void frmDictation::TreeViewText_NodeClick(QTreeWidgetItem *Node)
{
    // A lesson being cut lets events through once: a click meanwhile is not a second load.
    if (m_loading || !Node)
        return;
    if (Node->childCount() > 0) {
        Node->setExpanded(!Node->isExpanded());
        return;
    }
    const QString path = LibraryTree::fullPath(Node);
    if (lbltext->text() == path)
        return;
    const Material material = DictationTree::materialOf(Node);
    if (material.kind == Material::Kind::None)
        return;
    if (!askToLeavePass())
        return;
    loadMaterial(path, material);
}

void frmDictation::TreeViewText_DblClick()
{
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(TreeViewText); *it; ++it)
        nodes.append(*it);
    for (QTreeWidgetItem *node : std::as_const(nodes)) {
        if (!node->isSelected())
            node->setExpanded(false);
    }
}

// Reads the material first and changes nothing when that fails; then makes it the main window's sentence set
// and current scene, shows its stored marks and starts the pass at its first sentence.
void frmDictation::loadMaterial(const QString &path, const Material &material)
{
    frmMarvolen &main = *m_services.main;
    const DictationLoading::Sources sources {
        main.cnMain(), main.cnVoiceText(), main.cnMyText(), main.VoiceTextDataOld()
    };
    m_loading = true;
    DictationLoading::Result loaded = DictationLoading::Load(material, sources, [this](bool waiting) {
        fraWait->setVisible(waiting);
        if (!waiting)
            return;
        fraWait->adjustSize();
        fraWait->move((width() - fraWait->width()) / 2, (height() - fraWait->height()) / 2);
        fraWait->raise();
        Runtime::DoEvents();
    });
    m_loading = false;
    if (loaded.outcome == DictationLoading::Outcome::Refused)
        return;
    if (loaded.outcome == DictationLoading::Outcome::Failed) {
        showMessage(loaded.message, MsgBoxStyle::Information, QStringLiteral("Marvolen-提示"));
        return;
    }

    main.CurrentBigScene = material.currentBigScene();
    main.CurrentSmallScene = material.smallScene;
    if (material.kind != Material::Kind::OwnDialogue) {
        const QString hint = main.CurrentBigScene + QStringLiteral("-") + main.CurrentSmallScene;
        main.lblsentence[0]->setToolTip(hint);
        main.lblsentence[1]->setToolTip(hint);
    }
    if (material.kind != Material::Kind::RecordedVoice)
        main.VoiceFile.clear();
    main.rsSentence = std::move(loaded.sentences);
    m_fields.material = material;
    DictationMarking::Load(m_fields, loaded.marks, main.rsSentence.RecordCount());
    showScore();
    startOnCurrentSet();
    lbltext->setText(path);
    lbltext->setToolTip(path);
    StartReading();
    readyForInput();
    chkReadRandom->setEnabled(true);
    if (!loaded.message.isEmpty())
        showMessage(loaded.message, MsgBoxStyle::Information, QStringLiteral("Marvolen"));
}

void frmDictation::lookUp(const QString &word)
{
    frmDictionary &dictionary = form<frmDictionary>();
    dictionary.txtWord->setText(word);
    QString error;
    if (!dictionary.cmdFind_Click(&error))
        qCWarning(lcDictationWords, "%s", qUtf8Printable(error));
}

void frmDictation::lblsentence_MouseMove(QPointF point)
{
    if (m_services.main->VoiceTextDataOld())
        return;
    const qsizetype pos = DictationWordPick::CharacterAt(*lblsentence, point);
    if (pos < 0)
        return;
    const QString word = DictationWordPick::GetWord(lblsentence->text(), pos);
    // The letter mask shows "#" for every letter: there is no word to look up yet.
    if (word.contains(QLatin1Char('#')) || Runtime::trimBlanks(word).isEmpty())
        return;
    lookUp(word);
}

void frmDictation::rtbDictation_MouseMove(qsizetype position, QPoint point)
{
    if (m_services.main->VoiceTextDataOld() || m_lastInputPoint == point)
        return;
    m_lastInputPoint = point;
    if (position < 0)
        return;
    const QString word = DictationWordPick::GetWord(rtbDictation->text(), position);
    if (!Runtime::trimBlanks(word).isEmpty())
        lookUp(word);
}

bool frmDictation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblsentence && event->type() == QEvent::MouseMove)
        lblsentence_MouseMove(static_cast<QMouseEvent *>(event)->position());
    return Form::eventFilter(watched, event);
}
