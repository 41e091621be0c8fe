// Between the replay's wrapping backends (replay_backends.cpp) and the session
// that records or plays back (replay_driver.cpp). Each hook takes the answer the
// wrapped backend has worked out and gives back the one to hand the game: the same
// while recording (it is written down), the recorded one while playing back; with
// no session it gives the answer back unchanged. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace kit {

bool replay_active();
int replay_process_messages(int real);
void replay_key_states(uint8_t keys[256]);
int replay_key_down(int scan_code, int real);
void replay_mouse_position(int &x, int &y);
int replay_mouse_buttons(int real);
uint32_t replay_time(uint32_t real);
int replay_sound_playing(int sound, int real);
// Answers whether the box is to be shown (not while playing back); a playback in
// a window says on the terminal what the box said.
bool replay_message_box(const char *caption, const char *text, bool headless);
// Choice boxes: while playing back, sets the recorded answer and answers true (the
// box is not shown; a playback in a window says on the terminal what it asked);
// while recording, replay_choice_taken writes the answer down.
bool replay_choice_answer(const char *caption, const char *text, int &answer, bool headless);
void replay_choice_taken(const char *caption, const char *text, int answer);
int replay_load(int real, int *handles, int pieces);
// While playing back, the player's files come from the replay: answers true and
// sets `file` when the replay serves this open.
bool replay_open_file(const char *game_path, const char *mode, FILE *&file);
// While playing back, whether one of the player's files is there: answers true
// and sets `present` when the replay answers for this file.
bool replay_file_present(const char *game_path, bool &present);
// Called after a real open for reading (file may be null).
FILE *replay_opened_file(const char *game_path, FILE *file);
// Answers true and sets `ok` when the replay takes the write (playing back).
bool replay_write_file(const char *game_path, const void *data, size_t size, bool &ok);
void replay_wrote_file(const char *game_path, const void *data, size_t size, bool ok);
// kit_init, last: notes the driver and the random start, or sets the recorded one.
void replay_kit_started(bool headless);
// kit_end, first: the last checkpoint; a recording is written.
void replay_kit_ending();

} // namespace kit
