// Sounds and music loaded from bytes, and how long the headless driver lets a
// sound play.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/music_synth.h"
#include "platform/audio/sound_libraries.h"
#include "platform/headless.h"
#include "tests/test_support.h"
#include "tests/wav_bytes.h"

namespace {

// The SDL sound device in place of the headless audio, started as kit_init starts it.
bool open_sound_device() {
    headless_use_sound_device(true);
    return kit::open_audio();
}

// One track: a note on and off, then the end of the track.
std::vector<uint8_t> midi_bytes() {
    return {'M', 'T', 'h', 'd', 0,  0,    0,    6,  0,   0,    0,    1,  0, 96,   'M',  'T',  'r',
            'k', 0,   0,   0,   12, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
}

class PlatformSound : public ::testing::Test {
  protected:
    GameFolder folder;
    void SetUp() override {
        headless_enable();
        ASSERT_EQ(kit_init(), 0);
    }
    void TearDown() override {
        kit::set_first_sound_wait(0);
        kit_end();
    }
    std::string put(const std::string &name, const std::vector<uint8_t> &bytes) {
        write_bytes(folder.data() / "protect" / name, bytes);
        return "プログラム\\protect\\" + name;
    }
    static void next_pass() {
        flip_screen();
        process_messages();
    }
    // Passes until the synthesiser, sent for when a music was asked for, renders
    // through the mixer's hook.
    // A minute at most: the sanitizer builds on a busy machine load a soundfont slowly.
    static bool music_is_hooked_within_a_minute() {
        for (int i = 0; i < 6000 && !Mix_GetMusicHookData(); ++i) {
            next_pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Mix_GetMusicHookData() != nullptr;
    }
};

TEST_F(PlatformSound, LengthInPassesIsTheWavsDurationRoundedUp) {
    struct Case {
        int rate, frames, passes;
    };
    for (Case c : {Case{44100, 22050, 30},
                   {44100, 22051, 31},
                   {22050, 1, 1},
                   {8000, 8000 * 3, 180},
                   {11025, 0, 0}}) {
        std::string path = put("s.wav", wav_bytes(c.rate, c.frames));
        SoundHandle h = load_sound(path.c_str(), 3);
        ASSERT_GE(h, 0) << c.frames;
        EXPECT_EQ(headless_sound_passes(h), c.passes) << c.rate << " " << c.frames;
        EXPECT_EQ(headless_sound_path(h), path);
    }
}

TEST_F(PlatformSound, SoundPlaysThroughItsLengthAndThenReportsFinished) {
    SoundHandle h = load_sound(put("clear.wav", wav_bytes(600, 50)).c_str(), 3); // 5 passes
    ASSERT_EQ(headless_sound_passes(h), 5);
    process_messages();
    EXPECT_EQ(is_sound_playing(h), 0); // never played
    EXPECT_EQ(play_sound(h, 1, 1), 0);
    int passes_heard = 0;
    while (is_sound_playing(h) == 1) {
        ++passes_heard;
        next_pass();
    }
    EXPECT_EQ(passes_heard, 5);
    EXPECT_EQ(is_sound_playing(h), 0);
    auto log = headless_log_of(LogKind::sound);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].handle, h);
}

TEST_F(PlatformSound, AFourthPlayRestartsTheOldestVoice) {
    SoundHandle h = load_sound(put("hit.wav", wav_bytes(600, 100)).c_str(), 3); // 10 passes
    process_messages();
    play_sound(h, 1, 1); // voice 0 in pass 1
    next_pass();
    play_sound(h, 1, 1); // voice 1 in pass 2
    play_sound(h, 1, 1); // voice 2 in pass 2
    for (int i = 0; i < 3; ++i)
        next_pass();
    play_sound(h, 1, 1); // pass 5: restarts voice 0
    for (int i = 0; i < 8; ++i)
        next_pass();
    EXPECT_EQ(is_sound_playing(h), 1); // pass 13: only the restarted voice still sounds
    for (int i = 0; i < 2; ++i)
        next_pass();
    EXPECT_EQ(is_sound_playing(h), 0); // pass 15
}

// A chunk claiming more bytes than the file holds is refused before SDL reads it:
// SDL would first allocate what the chunk claims (2.8 GB for the data chunk of a
// 400-byte file, as fuzzing found).
TEST_F(PlatformSound, SoundWhoseChunkRunsPastTheFileIsRefused) {
    struct Case {
        const char *what;
        size_t length_at; // where the chunk's length lies in wav_bytes' layout
        uint32_t length;
    };
    const Case cases[] = {
        {"data chunk of 2.8 GB", 40, 0xA8835E39u},
        {"data chunk one byte too long", 40, 201},
        {"format chunk of 4 GB", 16, 0xFFFFFFF0u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = wav_bytes(11025, 100);
        for (int i = 0; i < 4; ++i)
            bytes[c.length_at + size_t(i)] = uint8_t(c.length >> (8 * i));
        EXPECT_EQ(load_sound(put("long.wav", bytes).c_str(), 3), -1);
    }
    // Whole chunks, the last one odd-sized without its pad byte, still load.
    std::vector<uint8_t> bytes = wav_bytes(11025, 100);
    bytes.insert(bytes.end(), {'n', 'o', 't', 'e', 3, 0, 0, 0, 'a', 'b', 'c'});
    EXPECT_GE(load_sound(put("whole.wav", bytes).c_str(), 3), 0);
}

TEST_F(PlatformSound, BadSoundsAndMusicAnswerMinusOneAndMinusOneIsIgnored) {
    EXPECT_EQ(load_sound("プログラム\\protect\\none.wav", 3), -1);
    EXPECT_EQ(load_sound(put("bad.wav", {'R', 'I', 'F', 'F', 1, 2}).c_str(), 3), -1);
    EXPECT_EQ(load_music("プログラム\\protect\\none.mid"), -1);
    EXPECT_EQ(
        load_music(put("bad.mid", {'M', 'T', 'h', 'x', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}).c_str()),
        -1);
    EXPECT_EQ(load_music(put("short.mid", {'M', 'T', 'h', 'd'}).c_str()), -1);
    for (int h : {-1, 99}) {
        EXPECT_EQ(play_sound(h, 1, 1), -1);
        EXPECT_EQ(is_sound_playing(h), -1);
        EXPECT_EQ(play_music(h, 3), -1);
        EXPECT_EQ(stop_music(h), -1);
    }
    EXPECT_TRUE(headless_log_of(LogKind::sound).empty());
    EXPECT_TRUE(headless_log_of(LogKind::music_play).empty());
}

TEST_F(PlatformSound, MusicPlaysOneAtATimeAndStopsOnlyItself) {
    MusicHandle title = load_music(put("title.mid", midi_bytes()).c_str());
    MusicHandle select = load_music(put("fil.mid", midi_bytes()).c_str());
    ASSERT_GE(title, 0);
    ASSERT_GE(select, 0);
    EXPECT_EQ(headless_music_playing(), -1);
    play_music(title, 3);
    EXPECT_EQ(headless_music_playing(), title);
    play_music(select, 3);
    EXPECT_EQ(headless_music_playing(), select);
    stop_music(title); // not the one playing
    EXPECT_EQ(headless_music_playing(), select);
    stop_music(select);
    EXPECT_EQ(headless_music_playing(), -1);
    auto plays = headless_log_of(LogKind::music_play);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].handle, select);
    EXPECT_EQ(headless_log_of(LogKind::music_stop).size(), 2u);
}

// The device opens in the background while start-up goes on; what is asked for
// before it is ready is heard all the same. SDL's silent driver stands in for a
// sound card here, so the synthesiser loads as it would for a player.
TEST_F(PlatformSound, SoundAndMusicAskedForBeforeTheDeviceIsReadyAreHeard) {
    EnvironmentVariable silent("SDL_AUDIODRIVER", "dummy");
    kit::set_first_sound_wait(60000); // however busy the machine, the device comes first
    ASSERT_TRUE(open_sound_device()); // returns at once; the worker opens the device
    // Ten seconds: still sounding on the device long after its 600 passes have been
    // counted off, so the answer below comes from the mixer and not from the count.
    SoundHandle h = load_sound(put("kuria.wav", wav_bytes(8000, 80000)).c_str(), 3);
    MusicHandle m = load_music(put("title.mid", midi_bytes()).c_str());
    ASSERT_GE(h, 0);
    ASSERT_GE(m, 0);
    EXPECT_EQ(is_sound_playing(h), 0);
    process_messages();
    EXPECT_EQ(play_sound(h, 1, 1), 0); // waits for the device if it must
    for (int i = 0; i < 610; ++i)
        next_pass();
    EXPECT_EQ(is_sound_playing(h), 1); // a mixer channel is playing it
    EXPECT_EQ(play_music(m, 3), 0);
    EXPECT_EQ(headless_music_playing(), m);
    EXPECT_EQ(
        load_music(put("cut.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96}).c_str()),
        -1);
    kit::close_audio();
}

// SDL's silent driver as the sound device, for one test.
struct SilentDevice : EnvironmentVariable {
    SilentDevice() : EnvironmentVariable("SDL_AUDIODRIVER", "dummy") {}
};

// Loading the sound libraries and opening the device wait until the first picture is
// on the screen, so that they never compete with the start-up for the processor; a
// sound or a music asked for before that sets the worker off at once.
TEST_F(PlatformSound, TheDeviceWorkerSetsOffWithTheFirstPictureOrTheFirstSound) {
    SilentDevice silent;
    kit::set_first_sound_wait(60000);
    // Closed before the first picture: nothing was opened, nothing is waited for.
    ASSERT_TRUE(open_sound_device());
    kit::close_audio();
    EXPECT_FALSE(kit::audio_worker_set_off());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    struct Case {
        const char *what;
        void (*ask)(SoundHandle, MusicHandle);
    };
    const Case cases[] = {
        {"the first picture", [](SoundHandle, MusicHandle) { flip_screen(); }},
        {"a sound", [](SoundHandle h, MusicHandle) { play_sound(h, 1, 1); }},
        {"a music", [](SoundHandle, MusicHandle m) { play_music(m, 3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open_sound_device());
        SoundHandle h = load_sound(put("kuria.wav", wav_bytes(8000, 80000)).c_str(), 3);
        MusicHandle m = load_music(put("title.mid", midi_bytes()).c_str());
        process_messages();
        EXPECT_FALSE(kit::audio_worker_set_off()) << "before " << c.what;
        c.ask(h, m);
        EXPECT_TRUE(kit::audio_worker_set_off()) << "after " << c.what;
        // Heard from the mixer: still sounding long after its 600 passes were counted.
        EXPECT_EQ(play_sound(h, 1, 1), 0);
        for (int i = 0; i < 610; ++i)
            next_pass();
        EXPECT_EQ(is_sound_playing(h), 1);
        kit::close_audio();
    }
}

// Without one of the sound libraries, or with one that lacks a function the game
// takes from it, the game plays on silent: one line on stderr says what is missing,
// the sounds are counted off in passes as without a device, and the music asked
// for is still the one playing. With the libraries back, a device opens again.
TEST_F(PlatformSound, AMissingSoundLibraryLeavesTheGameRunningSilent) {
    struct Case {
        const char *library, *stand_in, *said;
    };
    const Case cases[] = {
        {"libSDL2_mixer-2.0.so.0", "libzoruteka-no-mixer.so.0",
         "cannot load the sound library libzoruteka-no-mixer.so.0"},
        {"libfluidsynth.so.3", "libzoruteka-no-synth.so.3",
         "cannot load the sound library libzoruteka-no-synth.so.3"},
        {"libasound.so.2", "libzoruteka-no-alsa.so.2",
         "cannot load the sound library libzoruteka-no-alsa.so.2"},
        {"libSDL2_mixer-2.0.so.0", "libm.so.6",
         "the sound library libm.so.6 has no Mix_AllocateChannels"},
        {"libfluidsynth.so.3", "libm.so.6", "the sound library libm.so.6 has no delete_fluid_"},
    };
    struct GameLibrariesAtTheEnd {
        ~GameLibrariesAtTheEnd() { kit::use_sound_library_for_tests(nullptr, nullptr); }
    } game_libraries;
    SilentDevice silent;
    kit::set_first_sound_wait(60000);
    const int sent_before = kit::synthesisers_sent_for();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stand_in);
        kit::use_sound_library_for_tests(c.library, c.stand_in);
        ASSERT_TRUE(open_sound_device());
        SoundHandle h = load_sound(put("clear.wav", wav_bytes(600, 50)).c_str(), 3); // 5 passes
        MusicHandle m = load_music(put("title.mid", midi_bytes()).c_str());
        process_messages();
        testing::internal::CaptureStderr();
        EXPECT_EQ(play_sound(h, 1, 1), 0); // sets the worker off and waits for it
        EXPECT_EQ(play_music(m, 3), 0);
        int passes_heard = 0;
        while (is_sound_playing(h) == 1 && passes_heard < 100) {
            ++passes_heard;
            next_pass();
        }
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(passes_heard, 5);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(std::string("ゾルテカ: ") + c.said), std::string::npos) << said;
        EXPECT_NE(said.find("; playing without sound\n"), std::string::npos) << said;
        EXPECT_EQ(headless_music_playing(), m);
        EXPECT_EQ(kit::synthesisers_sent_for(), sent_before);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        kit::close_audio();
    }
    kit::use_sound_library_for_tests(nullptr, nullptr);
    ASSERT_TRUE(open_sound_device());
    SoundHandle h = load_sound(put("kuria.wav", wav_bytes(8000, 80000)).c_str(), 3);
    EXPECT_EQ(play_sound(h, 1, 1), 0);
    for (int i = 0; i < 610; ++i)
        next_pass();
    EXPECT_EQ(is_sound_playing(h), 1); // a mixer channel is playing it
    kit::close_audio();
}

// A device that hangs (a stuck sound server) costs the first sound a short wait,
// not the game: it goes on silent with one line on stderr, and when the device
// does arrive the sounds are heard and the music asked for meanwhile plays.
TEST_F(PlatformSound, AHangingDeviceLeavesTheGameRunningUntilItArrives) {
    SilentDevice silent;
    kit::hold_audio_start(true);
    std::atomic<bool> returned{false}, watchdog_let_go{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!returned) {
            watchdog_let_go = true; // the game was stuck waiting: let it go on
            kit::hold_audio_start(false);
        }
    });
    ASSERT_TRUE(open_sound_device());
    SoundHandle h = load_sound(put("kuria.wav", wav_bytes(8000, 80000)).c_str(), 3);
    MusicHandle m = load_music(put("title.mid", midi_bytes()).c_str());
    ASSERT_GE(h, 0);
    ASSERT_GE(m, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(play_sound(h, 1, 1), 0);
    EXPECT_EQ(play_music(m, 3), 0);
    next_pass();
    returned = true;
    std::string said = testing::internal::GetCapturedStderr();
    watchdog.join();
    EXPECT_FALSE(watchdog_let_go) << "the first sound waited for the hanging device";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("slow to start"), std::string::npos) << said;
    EXPECT_EQ(Mix_GetMusicHookData(), nullptr); // nothing renders yet

    // The device arrives; the end of a pass takes it up.
    kit::hold_audio_start(false);
    if (kit::system_soundfont()) {
        EXPECT_TRUE(music_is_hooked_within_a_minute()) << "the music never started";
    }
    EXPECT_EQ(headless_music_playing(), m);
    for (int i = 0; i < 610; ++i)
        next_pass();
    EXPECT_EQ(is_sound_playing(h), 0); // the silent play was counted off
    EXPECT_EQ(play_sound(h, 1, 1), 0);
    for (int i = 0; i < 610; ++i)
        next_pass();
    EXPECT_EQ(is_sound_playing(h), 1); // now a mixer channel plays it
    kit::close_audio();
}

// No synthesiser is built before a music is due: a start-up, and a game that
// never plays music, do without the soundfont. Asked for, it arrives and plays.
TEST_F(PlatformSound, TheSynthesiserIsBuiltOnlyOnceAMusicIsDue) {
    if (!kit::system_soundfont()) GTEST_SKIP() << "no General MIDI soundfont on this machine";
    SilentDevice silent;
    ASSERT_TRUE(open_sound_device());
    SoundHandle h = load_sound(put("kuria.wav", wav_bytes(8000, 800)).c_str(), 3);
    MusicHandle m = load_music(put("title.mid", midi_bytes()).c_str());
    EXPECT_EQ(play_sound(h, 1, 1), 0); // the device is open from here on
    for (int i = 0; i < 30; ++i)
        next_pass();
    EXPECT_FALSE(kit::music_synth_is_open());
    EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
    EXPECT_EQ(play_music(m, 3), 0);
    EXPECT_TRUE(music_is_hooked_within_a_minute());
    EXPECT_TRUE(kit::music_synth_is_open());
    kit::close_audio();
    EXPECT_FALSE(kit::music_synth_is_open());
}

// A synthesiser still loading when the device closes is never installed: the
// next device starts without one and sends for its own.
TEST_F(PlatformSound, ClosingWhileTheSynthesiserLoadsLeavesNoneBehind) {
    if (!kit::system_soundfont()) GTEST_SKIP() << "no General MIDI soundfont on this machine";
    SilentDevice silent;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(open_sound_device());
        MusicHandle m = load_music(put("title.mid", midi_bytes()).c_str());
        EXPECT_EQ(play_music(m, 3), 0);
        next_pass(); // sends for the synthesiser
        kit::close_audio();
        EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
        EXPECT_FALSE(kit::music_synth_is_open());
    }
}

// A soundfont that will not load leaves the music silent, and is not tried again
// pass after pass.
TEST_F(PlatformSound, ASoundfontThatWillNotLoadIsTriedOnce) {
    SilentDevice silent;
    write_bytes(folder.dir / "broken.sf2", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 's', 'f', 'b', 'k'});
    kit::use_soundfont_for_tests((folder.dir / "broken.sf2").c_str());
    const int sent_before = kit::synthesisers_sent_for();
    ASSERT_TRUE(open_sound_device());
    MusicHandle m = load_music(put("title.mid", midi_bytes()).c_str());
    EXPECT_EQ(play_music(m, 3), 0);
    for (int i = 0; i < 60; ++i) {
        next_pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(kit::synthesisers_sent_for() - sent_before, 1);
    EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
    EXPECT_EQ(headless_music_playing(), m); // still the music asked for, silent
    kit::close_audio();
    kit::use_soundfont_for_tests(nullptr);
}

// The music hook is out before the device closes: SDL_mixer keeps a hook across
// devices, and the next device would render through a synthesiser being built.
TEST_F(PlatformSound, TheMusicHookIsOutOnceTheDeviceCloses) {
    if (!kit::system_soundfont()) GTEST_SKIP() << "no General MIDI soundfont on this machine";
    SilentDevice silent;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(open_sound_device());
        MusicHandle m = load_music(put("title.mid", midi_bytes()).c_str());
        EXPECT_EQ(play_music(m, 3), 0);
        EXPECT_TRUE(music_is_hooked_within_a_minute());
        kit::close_audio();
        EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
    }
}

} // namespace
