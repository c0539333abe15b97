// The speech engine (espeak-ng 1.51) makes its own audio device as it starts, whatever output it is started for:
// its audio library then opens a PulseAudio client, with a thread and a connection to the sound server (or the
// attempts to find one), and a test stream on it. The program only ever has the engine speak into buffers
// (synchronous output, into the callback), which never touches that device; the sound goes out through the
// program's own output. This function stands in for the audio library's own: the program exports it, and the
// dynamic loader looks a symbol up in the program before any library, so the engine gets no device whenever it is
// loaded (a test checks the export stays). Later espeak-ng versions make the device only for the output that plays
// it.

struct audio_object;

extern "C" __attribute__((visibility("default"))) audio_object *create_audio_device_object(
    const char *device, const char *applicationName, const char *description)
{
    static_cast<void>(device);
    static_cast<void>(applicationName);
    static_cast<void>(description);
    return nullptr;
}
