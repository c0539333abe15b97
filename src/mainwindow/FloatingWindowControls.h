#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <array>

class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

// A line control of the old forms runtime: drawn by its window, in twips.
struct LineShape
{
    double X1 = 0;
    double Y1 = 0;
    double X2 = 0;
    double Y2 = 0;
    QColor BorderColor = Qt::red;
};

// The floating window's controls and how they are made, in their first places, fonts and colours. The window
// derives from it privately, as a window does from its form's generated interface, so that its code names the
// controls directly; what the controls do (their events, layout and drawing) is the window's.
class FloatingWindowControls
{
public:
    // The window's fonts with a sample of the text each shows, to find them before the window is shown.
    struct FontSample
    {
        QFont font;
        QString text;
    };
    static QList<FontSample> fontSamples();

    // Made in stacking order on window: a control made later lies above the ones before it.
    void createToolbar(QWidget *window);
    void createSymbolAndBorder(QWidget *window);
    void createSentenceLabels(QWidget *window);
    // The hidden copy of the English line, made once.
    void createSentenceMirror(QWidget *window);

    QPushButton *cmdExpand = nullptr;
    QWidget *fraTools = nullptr;
    QWidget *PicSymbol = nullptr;
    QLabel *lblDispPause = nullptr;
    QLabel *Label1 = nullptr;
    std::array<QLabel *, 3> lblsentence {};
    // Made when the splash shows; there from the end of the start-up's splash step on.
    QTextEdit *txtlblSentence0 = nullptr;
    QLabel *imgPlay = nullptr;
    QLabel *imgPause = nullptr;
    // The toolbar's other pictures and its name label.
    QLabel *imgPreviousScene = nullptr;
    QLabel *imgNextScene = nullptr;
    QLabel *imgPreviousSentence = nullptr;
    QLabel *imgNextSentence = nullptr;
    QLabel *Label2 = nullptr;
    // Never shown: holds the English line as displayed, and its width is that text's width in the English font.
    QLabel *lblEngSentence = nullptr;
    LineShape LineLeft;
    LineShape LineRight;
    LineShape LineTop;
    LineShape LineBottom;
};
