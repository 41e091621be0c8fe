// Fuzzes reading a replay file as the player hands it over: the header, the
// compressed layer and the body behind it, then every pass a replay would play.
#include <cstdint>
#include <vector>

#include "fuzz/replay_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_replay::read_every_pass(std::vector<uint8_t>(data, data + size));
    return 0;
}
