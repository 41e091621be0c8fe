// The save file: an exact image of the progress record, read once at start-up
// and written only when the player saves or resets.
#include "shell/progress.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/language.h"
#include "platform/platform.h"
#include "shell/game.h"

namespace {

constexpr const char *SAVE_FILE = "プログラム\\save.pack";
// A save file the game cannot use is kept under the first of these names that
// names nothing yet, so neither an older kept copy nor whatever was planted at a
// name is ever replaced.
constexpr const char *DAMAGED_SAVE_COPY = "プログラム\\save.pack.damaged";
constexpr int DAMAGED_SAVE_NAMES = 10; // save.pack.damaged, save.pack.damaged2 .. 10

// What the save file holds, as far as this run knows: what it read at start-up or
// last wrote. Quitting compares the record with it.
ProgressRecord progress_on_disk;
bool disk_holds_progress = false;
// A damaged save file that could be kept nowhere else stays in save.pack: nothing
// may be written over it until it can be kept.
bool damaged_save_left_in_place = false;

void remember_disk_holds_record() {
    progress_on_disk = progress;
    disk_holds_progress = true;
}

void make_fresh_record() {
    progress = {};
    progress.ball_stock = 15;
    progress.reserved = 1;
    progress.unlocked[0] = 1;
}

// Keeps the save file's bytes under a free name; answers that name ("" when no
// name would take them).
std::string keep_damaged_save() {
    for (int n = 1; n <= DAMAGED_SAVE_NAMES; ++n) {
        std::string copy = DAMAGED_SAVE_COPY;
        if (n > 1) copy += std::to_string(n);
        if (game_file_exists(copy.c_str())) continue;
        if (keep_game_file_copy(SAVE_FILE, copy.c_str())) return copy;
    }
    return "";
}

// Before save.pack is replaced: a damaged file left there earlier is kept first.
bool save_file_may_be_replaced() {
    if (!damaged_save_left_in_place) return true;
    if (keep_damaged_save().empty()) return false;
    damaged_save_left_in_place = false;
    return true;
}

// Replaces the save file whole, so a crash or a full disk half-way through
// never leaves the player with a broken save; answers whether it was written.
bool write_save_file() {
    if (!save_file_may_be_replaced()) return false;
    if (!write_game_file(SAVE_FILE, &progress, sizeof progress)) return false;
    remember_disk_holds_record();
    return true;
}

void tell_save_failed() {
    if (damaged_save_left_in_place)
        show_message_box(tr("壊れたセーブデータ save.pack を別の名前で残せないため、"
                            "セーブできませんでした。"),
                         tr("エラー"), BOX_ERROR);
    else
        show_save_failed();
}

// Reads the whole save file into the record; false when it holds anything but a
// record the game itself could have written.
bool read_sound_save_file(FILE *file) {
    ProgressRecord read{};
    unsigned char beyond;
    bool whole = std::fread(&read, 1, sizeof read, file) == sizeof read &&
                 std::fread(&beyond, 1, 1, file) == 0 && !std::ferror(file);
    std::fclose(file);
    if (!whole || !progress_record_is_sound(read)) return false;
    progress = read;
    return true;
}

// The save file is there but of no use: its bytes are kept aside (or, when no
// other name takes them, left where they are), the player is told where, and the
// game goes on with fresh progress.
void replace_damaged_save() {
    std::string kept = keep_damaged_save();
    damaged_save_left_in_place = kept.empty();
    std::string text =
        tr("セーブデータが不正か、セーブデータが存在しません。データを初期化します。");
    if (kept.empty()) {
        text +=
            tr("元のセーブデータは別の名前で残せなかったため、save.pack のまま残してあります。");
    } else {
        char where[512];
        std::snprintf(where, sizeof where, tr("元のセーブデータは %s として残してあります。"),
                      kept.substr(kept.rfind('\\') + 1).c_str());
        text += where;
    }
    show_message_box(text.c_str(), tr("エラー"), BOX_ERROR);
    make_fresh_record();
    if (!damaged_save_left_in_place && !write_save_file()) tell_save_failed();
    show_message_box(tr("データが初期化されました。"), tr("初期化"), BOX_INFORMATION);
}

} // namespace

bool progress_record_is_sound(const ProgressRecord &record) {
    // Play only ever adds to the stock, the scores and the best (never below 0),
    // the best is raised with every stage's high score, and the flags are set to 1
    // from a fresh record that opens stage 1.
    if (record.ball_stock < 0 || record.overall_best < 0 || record.unlocked[0] != 1) return false;
    for (int32_t score : record.high_scores)
        if (score < 0 || score > record.overall_best) return false;
    for (int32_t flag : record.unlocked)
        if (flag != 0 && flag != 1) return false;
    return true;
}

void load_progress() {
    disk_holds_progress = false;
    damaged_save_left_in_place = false;
    FILE *file = open_game_file(SAVE_FILE, "rb");
    if (!file && !game_file_exists(SAVE_FILE)) {
        // A first start: fresh progress, written at once, without a word.
        make_fresh_record();
        write_save_file();
        return;
    }
    if (file && read_sound_save_file(file)) {
        remember_disk_holds_record();
        return;
    }
    replace_damaged_save();
}

void save_progress() {
    if (!write_save_file()) {
        tell_save_failed();
        return;
    }
    show_message_box(tr("正常にセーブされました。"), tr("セーブ"), BOX_INFORMATION);
}

void reset_progress() {
    make_fresh_record();
    // The record is fresh in memory even when the file could not be written, so
    // the player hears both: the write failed, and the data was reset.
    if (!write_save_file()) tell_save_failed();
    show_message_box(tr("データが初期化されました。"), tr("初期化"), BOX_INFORMATION);
}

bool progress_unsaved() {
    return !disk_holds_progress || std::memcmp(&progress, &progress_on_disk, sizeof progress) != 0;
}

bool save_progress_before_quitting() {
    return write_save_file();
}
