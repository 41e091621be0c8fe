// The SDL audio backend: the sound device over SDL2_mixer, opened by a worker that
// sets off once the first frame is shown, so that nothing of sound holds it up
// (audio/sound.cpp).
#include "platform/audio/audio.h"
#include "platform/backends.h"

namespace kit {

namespace {

struct SdlAudio : AudioBackend {
    void open() override { open_audio(); } // without sound the game still runs
    void close() override { close_audio(); }
};

SdlAudio audio;

} // namespace

AudioBackend &sdl_audio() {
    return audio;
}

} // namespace kit
