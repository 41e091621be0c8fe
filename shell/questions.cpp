// The questions the game asks before it throws the player's work away: leaving
// with unsaved progress, and (for the settings and the editor) a plain yes or no.
#include "platform/language.h"
#include "platform/platform.h"
#include "shell/progress.h"
#include "shell/quit.h"
#include "state/program.h"

bool player_confirms_quit() {
    if (!progress_unsaved()) return true;
    const char *const choices[] = {tr("セーブして終了"), tr("セーブせずに終了"),
                                   tr("ゲームに戻る")};
    int answer = show_choice_box(tr("セーブしていない記録があります。セーブしてから終了しますか？"),
                                 tr("終了"), choices, 3, QUIT_SAVING);
    switch (answer) {
    case QUIT_SAVING:
        return save_progress_before_quitting();
    case QUIT_WITHOUT_SAVING:
        return true;
    default:
        return false;
    }
}

bool player_says_yes(const char *question, const char *caption) {
    const char *const choices[] = {tr("はい"), tr("いいえ")};
    return show_choice_box(question, caption, choices, 2, 1) == 0;
}
