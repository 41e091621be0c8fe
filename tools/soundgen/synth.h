// Turns a sound recipe into 16-bit samples, the same ones on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/recipe.h"

namespace soundgen {

// Mono samples at recipe.rate, exactly recipe.length seconds long.
std::vector<int16_t> render(const Recipe &recipe);

// A canonical 44-byte-header PCM WAV file: 16-bit, mono.
std::vector<uint8_t> wav_bytes(const std::vector<int16_t> &samples, int rate);

} // namespace soundgen
