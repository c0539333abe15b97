#pragma once

// How an MP3 file is encoded: the three settings the MP3 dialogs offer.
enum class Mp3ChannelMode
{
    Stereo, // "立体声"
    JointStereo, // "混合立体声"
    Mono // "单声道"
};

struct Mp3Settings
{
    int bitRateKbps = 128;
    int sampleRate = 44100;
    Mp3ChannelMode mode = Mp3ChannelMode::Stereo;

    int channels() const { return mode == Mp3ChannelMode::Mono ? 1 : 2; }
};
