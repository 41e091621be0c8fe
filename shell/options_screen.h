// The options screen (ScreenState 5): volumes, mute, window and keys. Reached from
// the settings screen's fourth item, left by its back row.
#pragma once

// How a key is named on the screens: its label, the arrows as arrows.
const char *key_name(int scan_code);
