// The questions the game asks before it throws the player's work away: leaving
// with unsaved progress, and (for the settings and the editor) a plain yes or no.
#include "platform/platform.h"
#include "shell/progress.h"
#include "shell/quit.h"
#include "state/program.h"

bool player_confirms_quit() {
    if (!progress_unsaved()) return true;
    static const char *const choices[] = {"セーブして終了", "セーブせずに終了", "ゲームに戻る"};
    int answer = show_choice_box("セーブしていない記録があります。セーブしてから終了しますか？",
                                 "終了", choices, 3, QUIT_SAVING);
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
    static const char *const choices[] = {"はい", "いいえ"};
    return show_choice_box(question, caption, choices, 2, 1) == 0;
}
