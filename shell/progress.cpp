// The save file: an exact image of the progress record, read once at start-up
// and written only when the player saves or resets.
#include "shell/progress.h"

#include <cstdio>
#include <cstring>

#include "platform/language.h"
#include "platform/platform.h"
#include "shell/game.h"

namespace {

constexpr const char *SAVE_FILE = "プログラム\\save.pack";
// A save file that could not be read is kept here before a fresh one replaces it.
constexpr const char *DAMAGED_SAVE_COPY = "プログラム\\save.pack.damaged";

// What the save file holds, as far as this run knows: what it read at start-up or
// last wrote. Quitting compares the record with it.
ProgressRecord progress_on_disk;
bool disk_holds_progress = false;

void remember_disk_holds_record() {
    progress_on_disk = progress;
    disk_holds_progress = true;
}

// Replaces the save file whole, so a crash or a full disk half-way through
// never leaves the player with a broken save; answers whether it was written.
bool write_save_file() {
    if (!write_game_file(SAVE_FILE, &progress, sizeof progress)) return false;
    remember_disk_holds_record();
    return true;
}

} // namespace

void load_progress() {
    disk_holds_progress = false;
    FILE *file = open_game_file(SAVE_FILE, "rb");
    if (!file) {
        // No save file at all is simply a first start, not an error.
        if (game_file_exists(SAVE_FILE)) {
            keep_game_file_copy(SAVE_FILE, DAMAGED_SAVE_COPY);
            show_message_box(
                tr("セーブデータが不正か、セーブデータが存在しません。データを初期化します。"),
                tr("エラー"), BOX_ERROR);
        }
        reset_progress();
        return;
    }
    // A short file fills only the front of the record; the rest stays as it was.
    size_t read = std::fread(&progress, 1, sizeof progress, file);
    (void)read;
    std::fclose(file);
    remember_disk_holds_record();
}

void save_progress() {
    if (!write_save_file()) {
        show_save_failed();
        return;
    }
    show_message_box(tr("正常にセーブされました。"), tr("セーブ"), BOX_INFORMATION);
}

void reset_progress() {
    progress = {};
    progress.ball_stock = 15;
    progress.reserved = 1;
    progress.unlocked[0] = 1;
    // The record is fresh in memory even when the file could not be written, so
    // the player hears both: the write failed, and the data was reset.
    if (!write_save_file()) show_save_failed();
    show_message_box(tr("データが初期化されました。"), tr("初期化"), BOX_INFORMATION);
}

bool progress_unsaved() {
    return !disk_holds_progress || std::memcmp(&progress, &progress_on_disk, sizeof progress) != 0;
}

bool save_progress_before_quitting() {
    if (write_save_file()) return true;
    show_save_failed();
    return false;
}
