// Fuzzes the MIDI checker, then walks what it accepted the way the audio thread
// does: every buffer covered without a gap, every event at the frame it is due,
// and the loop's end met from just before it.
#include <cstdint>
#include <cstdlib>

#include "platform/audio/midi_sequence.h"

namespace {

constexpr int buffer_frames = 1024;

struct CheckingSink {
    int covered = 0; // frames of the buffer rendered so far
    void event(int offset, const kit::MidiEvent &e) {
        if (offset != covered || e.status < 0x80 || e.status > 0xEF) std::abort();
    }
    void render(int offset, int count) {
        if (offset != covered || count < 0 || offset + count > buffer_frames) std::abort();
        covered += count;
    }
    void wrap(int offset) {
        if (offset != covered) std::abort();
    }
};

void play_buffers(const kit::MidiSequence &music, kit::MusicCursor &cursor, int buffers,
                  bool loop) {
    for (int i = 0; i < buffers; ++i) {
        CheckingSink sink;
        kit::advance_music(music, cursor, buffer_frames, sink, loop);
        if (sink.covered != buffer_frames) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    kit::MidiSequence music;
    if (!kit::read_midi_sequence(data, size, music)) {
        if (!music.events.empty() || music.loop_samples != 0) std::abort();
        return 0;
    }
    if (music.loop_samples < kit::shortest_loop_samples ||
        music.loop_samples > kit::longest_music_samples)
        std::abort();
    for (size_t i = 0; i < music.events.size(); ++i)
        if (music.events[i].sample > music.loop_samples ||
            (i && music.events[i].sample < music.events[i - 1].sample))
            std::abort();

    kit::MusicCursor cursor;
    play_buffers(music, cursor, 4, true);
    // From just before the loop's end, round into the next time through.
    cursor = kit::MusicCursor{};
    cursor.position = music.loop_samples - buffer_frames / 2;
    while (cursor.next_event < music.events.size() &&
           music.events[cursor.next_event].sample < cursor.position)
        ++cursor.next_event;
    kit::MusicCursor once = cursor;
    play_buffers(music, cursor, 3, true);
    play_buffers(music, once, 3, false);
    return 0;
}
