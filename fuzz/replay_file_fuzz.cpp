// Fuzzes reading a replay file as the player hands it over: the header, the
// compressed layer and the body behind it, then every pass a replay would play.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/replay/replay_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    replay::ReplayFile file;
    std::string error;
    if (!replay::decode_replay(bytes, file, error)) return 0;
    replay::PassReader reader(file);
    replay::PassAnswers pass;
    while (reader.read(pass)) {
    }
    return 0;
}
