// The three ways a run ends: Space, the clear and the failure.
#pragma once

constexpr int BANNER_Y = 160;

// Space: back to the stage select at once, with the stock as the run found it.
void leave_run();
