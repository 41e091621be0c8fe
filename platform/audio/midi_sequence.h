// A music as the game plays it: a Standard MIDI File checked and flattened into
// one list of channel events timed in output samples, and a cursor that walks
// that list round and round without a gap.
//
// load_music (platform/audio/sound.cpp) reads the file and calls read_midi_sequence on
// the main thread; the music hook walks the result on the audio thread with
// advance_music. Neither touches SDL or the synthesiser, so both can be tested
// without a sound device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// The output rate every music is timed for (the mixer is opened at exactly this).
constexpr int music_rate = 44100;
// No music is longer than this: a file claiming more is not a music of ours.
constexpr uint64_t longest_music_samples = uint64_t(3600) * music_rate;
// A loop never takes less than this (shorter tracks are padded with silence), so
// a damaged file cannot make the audio thread wrap round thousands of times in one
// buffer.
constexpr uint64_t shortest_loop_samples = 4096;

// One channel message: status 0x80..0xEF with its data bytes (data2 is 0 for the
// one-byte messages, program change and channel pressure).
struct MidiEvent {
    uint64_t sample = 0; // from the start of the track, at music_rate
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct MidiSequence {
    std::vector<MidiEvent> events; // by time; at one time in file order (track, then position)
    uint64_t loop_samples = 0;     // the latest end-of-track, at least shortest_loop_samples
};

// Checks the whole file and fills `out`. Answers false (leaving `out` empty) for
// anything a synthesiser should not be given: no "MThd" header or one cut short,
// a zero time division, a format other than 0 to 2 (or format 0 with more than one
// track), fewer track chunks than the header counts, a chunk running past the end
// of the file, a variable-length number of more than 4 bytes or past its chunk, a
// data byte where a status belongs without a running status to repeat, a status
// byte where data belongs, a status the file format does not allow (0xF1..0xFE),
// a meta or system-exclusive event running past its chunk, a tempo that is not
// 3 bytes or is 0, a track without its end-of-track event, or a music longer than
// longest_music_samples. Time is linear in the file's size.
bool read_midi_sequence(const uint8_t *bytes, size_t size, MidiSequence &out);

// Where a playing music stands: the next sample of the loop to render and the
// next event to send.
struct MusicCursor {
    uint64_t position = 0;
    size_t next_event = 0;
};

// Renders `frames` frames of a music through `sink`, round and round when `loop`:
//   sink.event(offset, event)  an event due at frame `offset` of this buffer;
//   sink.render(offset, count) frames [offset, offset + count) of sound;
//   sink.wrap(offset)          the loop ends at `offset` and starts again there.
// Every event is sent at exactly its frame, the render calls cover the buffer
// without a gap, and the loop's first frame follows its last one directly. A music
// played once goes on rendering (its last notes fade) with no more events.
template <class Sink>
void advance_music(const MidiSequence &music, MusicCursor &cursor, int frames, Sink &sink,
                   bool loop = true) {
    const std::vector<MidiEvent> &ev = music.events;
    int done = 0;
    if (music.loop_samples == 0) { // nothing loaded: silence
        if (frames > 0) sink.render(0, frames);
        return;
    }
    while (done < frames) {
        while (cursor.next_event < ev.size() && ev[cursor.next_event].sample <= cursor.position)
            sink.event(done, ev[cursor.next_event++]);
        if (cursor.position >= music.loop_samples) {
            if (!loop) {
                sink.render(done, frames - done);
                return;
            }
            sink.wrap(done);
            cursor = MusicCursor{};
            continue;
        }
        uint64_t until =
            cursor.next_event < ev.size() ? ev[cursor.next_event].sample : music.loop_samples;
        uint64_t step = until - cursor.position;
        if (step > uint64_t(frames - done)) step = uint64_t(frames - done);
        sink.render(done, int(step));
        done += int(step);
        cursor.position += step;
    }
}

} // namespace kit
