#pragma once

#include "shell/PageOpener.h"

#include <QList>
#include <QUrl>

// Records every address the program asks the desktop to open, and opens nothing. Installs itself for its
// lifetime.
class RecordingPageOpener final : public PageOpener
{
public:
    RecordingPageOpener() { PageOpener::setCurrent(this); }
    ~RecordingPageOpener() override { PageOpener::setCurrent(nullptr); }

    bool open(const QUrl &url) override
    {
        m_opened.append(url);
        return !m_refusing;
    }
    // Answers as a desktop without a launcher does: nothing can be opened.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    const QList<QUrl> &opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
    bool m_refusing = false;
};
