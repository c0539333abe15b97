#pragma once

#include <QString>

// Where the mixer's output goes: a sound device, or a sink that renders on demand without real time.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;
    virtual bool open(QString *errorMessage = nullptr) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};
