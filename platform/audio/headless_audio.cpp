// The headless audio backend: no device. Sounds are counted in passes from their
// WAV's length and music is only logged (audio/sound.cpp does both for either
// backend), so screens that wait for a sound wait as long as with a device.
#include "platform/backends.h"

namespace kit {

namespace {

struct HeadlessAudio : AudioBackend {
    void open() override {}
    void close() override {}
};

HeadlessAudio audio;

} // namespace

AudioBackend &headless_audio() {
    return audio;
}

} // namespace kit
