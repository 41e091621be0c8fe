// What the life cycle's files share (life/): whether the kit runs, the window's
// title, and the instance lock both life backends take. Main thread only.
#pragma once

#include <string>

namespace kit {

// kit_init has run and kit_end has not.
extern bool kit_running;
// The window title asked for so far (UTF-8), applied when the window opens.
extern std::string window_title;

// The passes of the main loop, counted by the loop's own entry points whatever
// the backends: process_messages begins a pass, flip_screen ends it, and a frame
// drawn without process_messages is counted by its flip. The pass now running
// (0 before the first) times sounds heard without a device and pictures not drawn
// for a while, and the headless driver hands it to its script.
int current_pass();
// Back to no pass at all (the headless driver's switch).
void reset_passes();

// Instance lock (instance_lock.cpp): one copy of the game at a time.
// The lock file's path: `suffix` after the user's id in its name; "" when no
// folder only this user can write to is found (then there is no lock).
std::string lock_file_path(const std::string &suffix);
// Takes the lock on `path`; false when another copy holds it. No path, or no
// place for the file, counts as taken: that must not keep the game from running.
bool take_lock_file(const std::string &path);
// The last take_lock_file was refused because another copy holds the lock.
bool another_copy_holds_lock();
// Lets go of the lock if held; `remove` also deletes the file (a lock of this
// process's own; the game's shared one stays, or two copies could lock two files).
void release_lock_file(const std::string &path, bool remove);

// SIGTERM, SIGINT and SIGHUP while the kit runs (end_signals.cpp): caught by
// kit_init, let go by kit_end; the life backends' process_messages answer 2
// (told to end from outside) once one has come.
void catch_end_signals();
void release_end_signals();
bool end_signal_arrived();

} // namespace kit
