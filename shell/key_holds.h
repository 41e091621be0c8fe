// Key hold counters: how many passes in a row each key has been down.
#pragma once

// Called by the main loop once a pass, after clear_screen: a counter goes up while
// its key's snapshot byte is exactly 1, else back to 0.
void update_key_holds(int *counters);
