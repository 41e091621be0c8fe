// The sound mix has headroom: effects piled over the music never reach full
// scale, and a mix below the ceiling passes untouched (the music is as loud as
// ever). The last test listens to the real mixer through SDL's disk driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/midi_sequence.h"
#include "platform/audio/mix_limiter.h"
#include "platform/audio/music_synth.h"
#include "tests/test_support.h"
#include "tests/wav_bytes.h"

using namespace kit;

namespace {

// Interleaved stereo, the same value on both sides.
std::vector<int16_t> stereo(std::initializer_list<int> values) {
    std::vector<int16_t> v;
    for (int x : values) {
        v.push_back(int16_t(x));
        v.push_back(int16_t(x));
    }
    return v;
}

int full_scale_samples(const std::vector<int16_t> &v) {
    int n = 0;
    for (int16_t s : v)
        n += s >= 32767 || s <= -32768;
    return n;
}

} // namespace

TEST(MixLimiter, BelowTheCeilingEverythingPassesUnchanged) {
    struct Case {
        int music, effects; // effects as they lie in the mixer's stream, lowered
        int out;
    } cases[] = {
        {0, 0, 0},
        {1000, 0, 1000},
        {-20000, 0, -20000},
        {0, 2500, 10000},
        {12000, 5000, 32000},
        {-12000, -5000, -32000},
        {20000, -7000, -8000},
        {31999, 0, 31999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << " + " << c.effects);
        MixLimiter limiter = make_mix_limiter(music_rate, 0.08f);
        std::vector<int16_t> music = stereo({c.music});
        std::vector<int16_t> io = stereo({c.effects});
        limit_mix(limiter, music.data(), io.data(), 1);
        EXPECT_EQ(io[0], c.out);
        EXPECT_EQ(io[1], c.out);
        EXPECT_EQ(limiter.gain, 1.0f);
    }
    MixLimiter limiter = make_mix_limiter(music_rate, 0.08f);
    std::vector<int16_t> io = stereo({-3, 7});
    limit_mix(limiter, nullptr, io.data(), 2); // no music rendered
    EXPECT_EQ(io, stereo({-12, 28}));
}

// The worst the mixer's stream can hold (four effects at full scale) over loud
// music stays below full scale, and the gain comes back once it is over.
TEST(MixLimiter, LoudPilesAreHeldBelowFullScaleAndLetGo) {
    MixLimiter limiter = make_mix_limiter(music_rate, 0.08f);
    const int frames = music_rate; // one second
    std::vector<int16_t> music(size_t(frames) * 2), io(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        bool loud = i < frames / 4;
        double wave = std::sin(2 * M_PI * 440.0 * i / music_rate);
        int m = int(std::lround(30000 * wave)); // loud music, below the ceiling
        int e = loud ? int(std::lround(32767 * (i % 100 < 50 ? 1 : -1))) : 0;
        music[2 * i] = music[2 * i + 1] = int16_t(m);
        io[2 * i] = io[2 * i + 1] = int16_t(e); // already a full stream of effects
    }
    limit_mix(limiter, music.data(), io.data(), frames);
    int peak = 0;
    for (int16_t s : io)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_EQ(full_scale_samples(io), 0);
    EXPECT_LE(peak, mix_ceiling);
    EXPECT_GE(peak, mix_ceiling - 1); // limited, not silenced
    // Within a second of the pile's end the music plays at its own level again.
    EXPECT_EQ(limiter.gain, 1.0f);
    for (int i = frames * 9 / 10; i < frames; ++i)
        ASSERT_EQ(io[2 * i], music[2 * i]) << "frame " << i;
}

namespace {

// A mono 16-bit square wave of `seconds` at `freq`, `level` of full scale.
std::vector<uint8_t> square_wav(double freq, double seconds, double level) {
    const int rate = 44100;
    return wav_bytes(rate, uint32_t(seconds * rate), 1, 16, [&](uint32_t i) {
        bool high = std::fmod(i * freq / rate, 1.0) < 0.5;
        return int(int16_t(std::lround((high ? 32767 : -32767) * level)));
    });
}

// One track: a loud chord held for two seconds.
std::vector<uint8_t> chord_midi() {
    std::vector<uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0xB0, 0x07, 127};
    auto add = [&](std::initializer_list<int> bytes) {
        for (int byte : bytes)
            track.push_back(uint8_t(byte));
    };
    for (int note : {48, 55, 60, 64, 67})
        add({0x00, 0x90, note, 127});
    add({0x83, 0x00, 0x80, 48, 0});
    for (int note : {55, 60, 64, 67})
        add({0x00, 0x80, note, 0});
    add({0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> b = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                              1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
    for (uint8_t byte : track)
        b.push_back(byte);
    return b;
}

} // namespace

// Three loud effects at once over the music, as the player hears them: the mixed
// output, written to a file by SDL's disk driver, holds no sample at full scale.
TEST(SoundMix, ThreeEffectsOverTheMusicNeverReachFullScale) {
    GameFolder folder;
    const std::string out = (folder.dir / "mix.raw").string();
    EnvironmentVariable driver("SDL_AUDIODRIVER", "disk");
    EnvironmentVariable file("SDL_DISKAUDIOFILE", out);
    headless_enable();
    ASSERT_EQ(kit_init(), 0);
    // However long a busy machine takes to open the device, the sounds wait for it:
    // this test is about what the device hears, not about a slow start.
    kit::set_first_sound_wait(60000);
    headless_use_sound_device(true);
    ASSERT_TRUE(kit::open_audio());
    auto put = [&](const std::string &name, const std::vector<uint8_t> &bytes) {
        write_bytes(folder.data() / "protect" / name, bytes);
        return "プログラム\\protect\\" + name;
    };
    SoundHandle a = load_sound(put("a.wav", square_wav(330, 1.0, 0.95)).c_str(), 3);
    SoundHandle b = load_sound(put("b.wav", square_wav(440, 1.0, 0.9)).c_str(), 3);
    SoundHandle c = load_sound(put("c.wav", square_wav(587, 1.0, 0.85)).c_str(), 3);
    MusicHandle m = load_music(put("m.mid", chord_midi()).c_str());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    ASSERT_GE(m, 0);
    play_music(m, 3);
    // The synthesiser is sent for at the end of a pass once music is due; the
    // effects go on top of the music it plays.
    if (system_soundfont()) {
        for (int i = 0; i < 6000 && !music_synth_is_open(); ++i) {
            flip_screen();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(music_synth_is_open()) << "the music never started";
    }
    play_sound(a, 1, 1);
    play_sound(b, 1, 1);
    play_sound(c, 1, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    kit::close_audio();
    kit::set_first_sound_wait(0);
    kit_end();

    std::ifstream in(out, std::ios::binary);
    ASSERT_TRUE(in) << "the disk driver wrote nothing";
    std::vector<int16_t> samples;
    int16_t s;
    while (in.read(reinterpret_cast<char *>(&s), 2))
        samples.push_back(s);
    ASSERT_GT(samples.size(), size_t(music_rate)); // a good part of a second, stereo
    int peak = 0;
    for (int16_t x : samples)
        peak = std::max(peak, std::abs(int(x)));
    EXPECT_EQ(full_scale_samples(samples), 0) << "of " << samples.size();
    EXPECT_GE(peak, 30000); // the pile is heard, held just below full scale
}
