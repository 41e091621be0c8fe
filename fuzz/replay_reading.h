// What a replay does with a file handed to it, for the replay fuzz targets: the
// header and the compressed layer are read, then every pass is read in turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/replay/replay_format.h"

namespace fuzz_replay {

inline void read_every_pass(const std::vector<uint8_t> &bytes) {
    replay::ReplayFile file;
    std::string error;
    if (!replay::decode_replay(bytes, file, error)) return;
    replay::PassReader reader(file);
    replay::PassAnswers pass;
    while (reader.read(pass)) {
    }
}

} // namespace fuzz_replay
