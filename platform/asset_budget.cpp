/*
 * Keeps a running byte total for each asset kind, turns away assets that would push the sum past
 * the shared budget, and remembers the reason by path. A load reads the file first, which drops
 * the path's old refusal, then checks the cost, and charges it once the asset is taken. A check
 * reserves nothing, so two checks with no charge between them see the same total. The totals and
 * refusals are plain globals without a lock.
 */
#include "platform/asset_budget.h"

#include <cmath>
#include <cstdio>

#include "assets/asset_file.h"
#include "platform/audio/wav_chunks.h"

namespace kit {

namespace {

// Bytes charged so far, indexed by AssetKind; the enum's last value only gives the size.
uint64_t held[int(AssetKind::count)] = {};
std::string last_refusal;
// The latest refusal of each refused path, what over_budget noted after the path.
struct Refusal {
    std::string path, what;
};
// At most one entry per path, since over_budget rewrites an existing one in place.
std::vector<Refusal> refusals;
constexpr size_t most_refusals_kept = 256;

uint64_t picture_cost(int w, int h, bool companion, size_t file_bytes) {
    // Widened to 64 bits before multiplying, and a negative side counts as 0. A 640 by 480 picture
    // costs 1228800 bytes, or 2457600 with a companion, plus the file.
    uint64_t one = uint64_t(w > 0 ? w : 0) * uint64_t(h > 0 ? h : 0) * 4;
    return (companion ? 2 * one : one) + file_bytes;
}

// What `bytes` more would do to the memory budget: "" when they fit, else the
// refusal's words, naming the budget.
std::string memory_over(uint64_t bytes, uint64_t used) {
    // The order matters: the subtraction would wrap if bytes exceeded the budget. With 110 MB
    // held, 3 MB more fails because 110 > 112 - 3.
    if (bytes <= asset_memory_budget && used <= asset_memory_budget - bytes) return "";
    // Rounds up, so a single byte reads as 1 MB rather than 0.
    auto mb = [](uint64_t b) { return (unsigned long long)((b + (1 << 20) - 1) >> 20); };
    char what[160];
    std::snprintf(what, sizeof what,
                  "%llu MB more, over the %llu MB all assets together may hold (%llu MB held)",
                  mb(bytes), mb(asset_memory_budget), mb(used));
    return what;
}

} // namespace

bool over_budget(const char *path, const char *what) {
    last_refusal = std::string(path ? path : "?") + ": " + what;
    if (!path || !*path) return false;
    for (Refusal &r : refusals)
        if (r.path == path) return r.what = what, false;
    // Once the list is full, a new path's refusal survives only in last_refusal.
    if (refusals.size() < most_refusals_kept) refusals.push_back({path, what});
    return false;
}

const std::string &last_budget_refusal() {
    return last_refusal;
}

bool read_asset_within(const char *path, size_t max_bytes, std::vector<uint8_t> &bytes) {
    bytes.clear();
    // A new load of the path: whatever refused it before is no longer what is said.
    std::erase_if(refusals, [&](const Refusal &r) { return path && r.path == path; });
    bool too_large = false;
    int handle = open_asset_file_within(path, max_bytes, too_large);
    if (handle < 0) {
        // An ordinary failure to open notes no refusal, so budget_refusal stays empty for this
        // path.
        if (!too_large) return false;
        char what[96];
        std::snprintf(what, sizeof what, "larger than %zu bytes", max_bytes);
        return over_budget(path, what);
    }
    const bool ok = take_whole_asset_file(handle, bytes);
    close_asset_file(handle);
    return ok;
}

bool memory_within_budget(const char *path, uint64_t bytes) {
    std::string over = memory_over(bytes, memory_budget_used());
    return over.empty() || over_budget(path, over.c_str());
}

void charge_memory_budget(AssetKind kind, uint64_t bytes) {
    held[int(kind)] += bytes;
}

void reset_memory_budget(AssetKind kind) {
    held[int(kind)] = 0;
}

uint64_t memory_budget_used() {
    uint64_t sum = 0;
    for (uint64_t h : held)
        sum += h;
    return sum;
}

uint64_t sound_memory_cost(const WavChunks &chunks, size_t file_bytes) {
    const double seconds = wav_chunks_seconds(chunks);
    // Half a second comes to 88200 bytes; a length of zero or less adds nothing to the file's
    // bytes.
    const uint64_t mixed = seconds > 0 ? uint64_t(std::ceil(seconds * mixer_bytes_per_second)) : 0;
    return file_bytes + mixed;
}

bool sound_within_budget(const char *path, const WavChunks &chunks, size_t file_bytes) {
    const double seconds = wav_chunks_seconds(chunks);
    if (seconds > longest_sound_seconds) {
        char what[96];
        std::snprintf(what, sizeof what, "%.0f s of sound, more than the %d s a sound may last",
                      seconds, longest_sound_seconds);
        return over_budget(path, what);
    }
    return memory_within_budget(path, sound_memory_cost(chunks, file_bytes));
}

bool picture_within_budget(const char *path, int w, int h, bool companion, size_t file_bytes) {
    std::string over = memory_over(picture_cost(w, h, companion, file_bytes), memory_budget_used());
    if (over.empty()) return true;
    // Said with the picture's size, which is what whoever made it can change.
    return over_budget(path,
                       (std::to_string(w) + "x" + std::to_string(h) + " pixels, " + over).c_str());
}

void charge_picture_budget(int w, int h, bool companion, size_t file_bytes) {
    charge_memory_budget(AssetKind::picture, picture_cost(w, h, companion, file_bytes));
}

void reset_picture_budget() {
    reset_memory_budget(AssetKind::picture);
}

const char *budget_refusal(const char *path) {
    // The pointer returned is into the stored entry, so use or copy it before another load or
    // refusal changes the list.
    for (const Refusal &r : refusals)
        if (path && r.path == path) return r.what.c_str();
    return "";
}

} // namespace kit
