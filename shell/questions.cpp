// The questions the game asks before it throws the player's work away: leaving
// with unsaved progress or an unsaved painting in the editor, and (for the
// settings and the editor) a plain yes or no.
#include "platform/language.h"
#include "platform/platform.h"
#include "shell/progress.h"
#include "shell/quit.h"
#include "stage/editor.h"
#include "state/loop_state.h"
#include "state/program.h"

namespace {

const char *const quit_choices[] = {N_("セーブして終了"), N_("セーブせずに終了"),
                                    N_("ゲームに戻る")};

// Asks about one kind of unsaved work until it is saved, given up, or the player
// goes back. After a failed save the box asks again, says the failure and makes
// leaving without saving the default, so Enter alone can still end the game.
bool player_lets_go_of(const char *question, const char *failed_question, bool (*save_quietly)()) {
    const char *asked = question;
    int default_choice = QUIT_SAVING;
    const char *const choices[] = {tr(quit_choices[0]), tr(quit_choices[1]), tr(quit_choices[2])};
    for (;;) {
        int answer = show_choice_box(tr(asked), tr("終了"), choices, 3, default_choice);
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
        N_("セーブしていないステージがあります。ステージをセーブしてから終了しますか？"),
        N_("ステージをセーブできませんでした。セーブせずに終了しますか？"),
        save_painting_before_quitting);
}

bool progress_may_go() {
    if (!progress_unsaved()) return true;
    return player_lets_go_of(N_("セーブしていない記録があります。セーブしてから終了しますか？"),
                             N_("セーブできませんでした。セーブせずに終了しますか？"),
                             save_progress_before_quitting);
}

} // namespace

bool player_confirms_quit() {
    return painting_may_go() && progress_may_go();
}

bool player_says_yes(const char *question, const char *caption) {
    const char *const choices[] = {tr("はい"), tr("いいえ")};
    return show_choice_box(question, caption, choices, 2, 1) == 0;
}
