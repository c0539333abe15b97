#pragma once

#include <QString>

// The system clipboard's text, behind an interface so tests can script it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // "" when the clipboard holds no text.
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};

// Clipboard through QGuiApplication::clipboard().
class QtClipboard : public Clipboard
{
public:
    QString text() const override;
    void setText(const QString &text) override;
};
