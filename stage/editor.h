// The stage editor's own state (selected piece, tool, speed repeat guard).
#pragma once

void reset_editor_state();
