/*
 * Renders a Recipe to 16-bit samples and packs them as a mono WAV file in memory. render adds each
 * voice into one mix of doubles, then applies echo, fade and scaling in that order: the fade
 * covers the echoes too, and the peak is measured on the finished sound. add_voice builds a voice
 * sample by sample from oscillator or noise, through the filters, to level and envelope. Phases
 * and filter memory belong to one voice, so voices don't affect each other before the mix.
 */
#include "tools/soundgen/synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr double two_pi = 6.283185307179586;

// Envelope level at time t (seconds from the voice's start): linear attack,
// eased decay to the sustain level, eased release after the held time.
double envelope(const Voice &v, double t) {
    auto held = [&](double u) {
        if (u < v.attack) return v.attack > 0 ? u / v.attack : 1.0;
        u -= v.attack;
        if (u < v.decay) {
            double x = 1.0 - u / v.decay;
            return v.sustain + (1.0 - v.sustain) * x * x;
        }
        return v.sustain;
    };
    // A voice released during its attack fades from the level it had reached: attack 0.1 with dur
    // 0.05 releases from 0.5, not from the sustain level.
    if (t < v.dur) return held(t);
    double from = held(v.dur);
    double u = t - v.dur;
    // This also keeps a release of 0 from reaching the division below.
    if (u >= v.release) return 0.0;
    double x = 1.0 - u / v.release;
    return from * x * x;
}

// One cycle of the waveform at phase p (0..1).
double shape(Wave wave, double p, double duty) {
    switch (wave) {
    case Wave::sine:
        return std::sin(two_pi * p);
    case Wave::square:
        return p < duty ? 1.0 : -1.0;
    case Wave::triangle:
        // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back.
        return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    case Wave::saw:
        return 2.0 * p - 1.0;
    case Wave::noise:
        // Noise needs memory between samples, so add_voice makes it itself.
        break;
    }
    return 0.0;
}

// A value that moves from a to b exponentially as x goes 0..1 (a when b is 0).
double glide(double a, double b, double x) {
    // The start a must be above zero. Equal steps of x give equal ratios: 880 to 440 is about 622
    // halfway. Past x = 1 the end value holds, so a slid note keeps its last pitch through the
    // release.
    if (b <= 0.0) return a;
    x = std::clamp(x, 0.0, 1.0);
    return a * std::pow(b / a, x);
}

// Two-pole filter (the usual audio "cookbook" biquad, Q = 0.707).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void set(bool high, double cutoff, int rate) {
        // Keeps the cutoff below half the sample rate; at 8000 Hz the limit is 3600.
        cutoff = std::min(cutoff, rate * 0.45);
        double w = two_pi * cutoff / rate;
        double alpha = std::sin(w) / (2.0 * 0.7071067811865476);
        double c = std::cos(w);
        double a0 = 1.0 + alpha;
        if (high) {
            b0 = (1.0 + c) / 2.0 / a0;
            b1 = -(1.0 + c) / a0;
        } else {
            b0 = (1.0 - c) / 2.0 / a0;
            b1 = (1.0 - c) / a0;
        }
        b2 = b0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    // Must see the samples in order, since it remembers the last two inputs and outputs. set()
    // leaves that memory alone, so a cutoff can move in mid-sound.
    double step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Adds one voice into the mix.
void add_voice(const Voice &v, int rate, std::vector<double> &mix) {
    const long first = std::lround(v.at * rate);
    const double sounding = v.dur + v.release;
    const long count = std::lround(sounding * rate);
    std::vector<Partial> partials = v.partials;
    if (partials.empty()) partials.push_back(Partial{});
    std::vector<double> phase(partials.size(), 0.0);
    uint32_t noise_state = v.seed * 2654435761u + 12345u;
    // Starting at a full phase makes the first sample draw a noise value at once.
    double noise_value = 0.0, noise_phase = 1.0;
    Biquad low, high;
    // A voice running past the sound's length is cut off there, and one starting after it adds
    // nothing.
    for (long i = 0; i < count && first + i < long(mix.size()); ++i) {
        double t = double(i) / rate;
        double f = glide(v.freq, v.freq_end, v.dur > 0 ? t / v.dur : 1.0);
        if (v.vibrato_rate > 0.0)
            f *= std::pow(2.0, v.vibrato_depth / 12.0 * std::sin(two_pi * v.vibrato_rate * t));
        double s = 0.0;
        if (v.wave == Wave::noise) {
            // Plain white noise, or held steps at "freq" for a grainier hiss.
            noise_phase += f / rate;
            if (f >= 20000.0 || noise_phase >= 1.0) {
                noise_phase -= std::floor(noise_phase);
                noise_state = noise_state * 1664525u + 1013904223u;
                // The top 24 bits map to the range from -1 to just under 1.
                noise_value = double(noise_state >> 8) / double(1u << 23) - 1.0;
            }
            s = noise_value;
        } else {
            for (size_t k = 0; k < partials.size(); ++k) {
                double pf = f * partials[k].ratio;
                if (pf >= rate / 2.0) continue; // above what the file can hold
                s += partials[k].amp * shape(v.wave, phase[k], v.duty);
                // Phase is summed step by step, not computed from t, so slides and vibrato bend
                // the pitch without jumps in the wave.
                phase[k] += pf / rate;
                phase[k] -= std::floor(phase[k]);
            }
        }
        // Filters slide over held time plus release, whereas the pitch slides over the held time
        // alone.
        double x = sounding > 0 ? t / sounding : 1.0;
        if (v.lowpass > 0.0) {
            low.set(false, glide(v.lowpass, v.lowpass_end, x), rate);
            s = low.step(s);
        }
        if (v.highpass > 0.0) {
            high.set(true, glide(v.highpass, v.highpass_end, x), rate);
            s = high.step(s);
        }
        mix[size_t(first + i)] += s * v.level * envelope(v, t);
    }
}

} // namespace

std::vector<int16_t> render(const Recipe &recipe) {
    const int rate = recipe.rate;
    std::vector<double> mix(size_t(std::lround(recipe.length * rate)), 0.0);
    for (const Voice &v : recipe.voices)
        add_voice(v, rate, mix);

    if (recipe.echo_delay > 0.0 && recipe.echo_feedback > 0.0) {
        // At least one sample, so an echo never reads the sample it is changing.
        size_t d = size_t(std::max(1L, std::lround(recipe.echo_delay * rate)));
        // Going forward in place, mix[i - d] already holds earlier echoes, so feedback 0.3 gives
        // repeats of 0.3, 0.09, 0.027.
        for (size_t i = d; i < mix.size(); ++i)
            mix[i] += recipe.echo_feedback * mix[i - d];
    }
    if (recipe.fadeout > 0.0) {
        size_t n = std::min(mix.size(), size_t(std::lround(recipe.fadeout * rate)));
        // Counts back from the end: the last sample is multiplied by 0 and earlier ones by
        // steadily more.
        for (size_t i = 0; i < n; ++i)
            mix[mix.size() - 1 - i] *= double(i) / double(n);
    }
    double loudest = 0.0;
    for (double s : mix)
        loudest = std::max(loudest, std::fabs(s));
    // Quiet mixes are raised as well as loud ones lowered, so voice levels matter only relative to
    // each other. Silence stays silent instead of dividing by zero.
    double scale = loudest > 0.0 ? recipe.peak * 32767.0 / loudest : 0.0;

    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::clamp(std::lround(mix[i] * scale), -32767L, 32767L));
    return out;
}

std::vector<uint8_t> wav_bytes(const std::vector<int16_t> &samples, int rate) {
    std::vector<uint8_t> b;
    b.reserve(44 + samples.size() * 2);
    // Shifting writes the low byte first whatever the machine's own byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char *t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(t[i]));
    };
    const uint32_t data_size = uint32_t(samples.size() * 2);
    tag("RIFF");
    // The size leaves out the 8 bytes of the tag and this field: 44 - 8 = 36, plus the samples.
    u32(36 + data_size);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(uint32_t(rate));
    // Bytes per second, at two bytes a sample; the next two fields are bytes per sample and bits
    // per sample.
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data_size);
    for (int16_t s : samples)
        u16(uint16_t(s));
    return b;
}

} // namespace soundgen
