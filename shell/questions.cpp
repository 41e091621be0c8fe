// The questions the game asks before it throws the player's work away: leaving
// with unsaved progress or an unsaved painting in the editor, and (for the
// settings and the editor) a plain yes or no.
#include "platform/platform.h"
#include "shell/progress.h"
#include "shell/quit.h"
#include "stage/editor.h"
#include "state/loop_state.h"
#include "state/program.h"

namespace {

const char *const quit_choices[] = {"セーブして終了", "セーブせずに終了", "ゲームに戻る"};

// Asks about one kind of unsaved work until it is saved, given up, or the player
// goes back. After a failed save the box asks again, says the failure and makes
// leaving without saving the default, so Enter alone can still end the game.
bool player_lets_go_of(const char *question, const char *failed_question, bool (*save_quietly)()) {
    const char *asked = question;
    int default_choice = QUIT_SAVING;
    for (;;) {
        int answer = show_choice_box(asked, "終了", quit_choices, 3, default_choice);
        if (answer == QUIT_WITHOUT_SAVING) return true;
        if (answer != QUIT_SAVING) return false;
        if (save_quietly()) return true;
        asked = failed_question;
        default_choice = QUIT_WITHOUT_SAVING;
    }
}

bool painting_may_go() {
    if (loop.screen_state != SCREEN_EDITOR || !editor_painting_unsaved()) return true;
    return player_lets_go_of(
        "セーブしていないステージがあります。ステージをセーブしてから終了しますか？",
        "ステージをセーブできませんでした。セーブせずに終了しますか？",
        save_painting_before_quitting);
}

bool progress_may_go() {
    if (!progress_unsaved()) return true;
    return player_lets_go_of("セーブしていない記録があります。セーブしてから終了しますか？",
                             "セーブできませんでした。セーブせずに終了しますか？",
                             save_progress_before_quitting);
}

} // namespace

bool player_confirms_quit() {
    return painting_may_go() && progress_may_go();
}

bool player_says_yes(const char *question, const char *caption) {
    static const char *const choices[] = {"はい", "いいえ"};
    return show_choice_box(question, caption, choices, 2, 1) == 0;
}
