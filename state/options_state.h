// The options screen's own state, beside the cursor it keeps in control_mode.
// Owned by shell/options_screen.cpp.
//
// All 0 until the settings screen is first shown; a record of zeros adds nothing to
// the state hash, so games that never open the settings hash as they always have.
#pragma once

struct OptionsState {
    int waiting_for_key; // 0, or 1 + the row whose key is being chosen
    int refused_key;     // the key last refused for a binding, shown until the next press
    // The settings screen's fourth item (settei.png pieces 6 and 7), loaded when the
    // settings screen is first shown: 0 until then.
    int options_item_loaded;
    int options_item[2];
};

extern OptionsState options_state;
