#include "platform/asset_budget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "assets/asset_file.h"

namespace kit {

namespace {

uint64_t picture_bytes_charged = 0;
std::string last_refusal;

uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
unsigned le16(const uint8_t *p) {
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

uint64_t picture_cost(int w, int h, bool companion) {
    uint64_t one = uint64_t(w > 0 ? w : 0) * uint64_t(h > 0 ? h : 0) * 4;
    return companion ? 2 * one : one;
}

} // namespace

bool over_budget(const char *path, const char *what) {
    last_refusal = std::string(path ? path : "?") + ": " + what;
    return false;
}

const std::string &last_budget_refusal() {
    return last_refusal;
}

bool read_asset_within(const char *path, size_t max_bytes, std::vector<uint8_t> &bytes) {
    bytes.clear();
    bool too_large = false;
    int handle = open_asset_file_within(path, max_bytes, too_large);
    if (handle < 0) {
        if (!too_large) return false;
        char what[96];
        std::snprintf(what, sizeof what, "larger than %zu bytes", max_bytes);
        return over_budget(path, what);
    }
    const bool ok = take_whole_asset_file(handle, bytes);
    close_asset_file(handle);
    return ok;
}

double wav_seconds(const std::vector<uint8_t> &wav) {
    const uint8_t *p = wav.data();
    size_t size = wav.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return -1;
    uint64_t bytes_per_second = 0;
    size_t at = 12;
    while (size - at >= 8) {
        uint32_t len = le32(p + at + 4);
        if (!std::memcmp(p + at, "fmt ", 4) && len >= 16 && size - at - 8 >= 16) {
            unsigned channels = le16(p + at + 10), bits = le16(p + at + 22);
            uint32_t rate = le32(p + at + 12);
            // Worked out, not taken from the header's own byte rate, which costs nothing
            // to get wrong.
            bytes_per_second = uint64_t(rate) * channels * ((bits + 7) / 8);
        } else if (!std::memcmp(p + at, "data", 4)) {
            if (bytes_per_second == 0) return -1;
            // A data chunk may claim more than the file holds; what is there counts.
            uint64_t data = std::min<uint64_t>(len, size - at - 8);
            return double(data) / double(bytes_per_second);
        }
        if (len > size - at - 8) return -1;
        at += 8 + size_t(len) + (len & 1);
    }
    return -1;
}

bool sound_within_budget(const char *path, const std::vector<uint8_t> &wav) {
    double seconds = wav_seconds(wav);
    if (seconds > longest_sound_seconds) {
        char what[96];
        std::snprintf(what, sizeof what, "%.0f s of sound, more than %d s", seconds,
                      longest_sound_seconds);
        return over_budget(path, what);
    }
    return true;
}

bool picture_within_budget(const char *path, int w, int h, bool companion) {
    if (picture_bytes_charged + picture_cost(w, h, companion) <= picture_budget_bytes) return true;
    char what[128];
    std::snprintf(what, sizeof what, "%dx%d pixels, over the %llu MB all pictures may take", w, h,
                  (unsigned long long)(picture_budget_bytes >> 20));
    return over_budget(path, what);
}

void charge_picture_budget(int w, int h, bool companion) {
    picture_bytes_charged += picture_cost(w, h, companion);
}

void reset_picture_budget() {
    picture_bytes_charged = 0;
}

uint64_t picture_budget_used() {
    return picture_bytes_charged;
}

} // namespace kit
