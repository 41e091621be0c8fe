// Placeholder editor until the real one lands.
#include "shell/screens.h"
#include "stage/editor.h"

void editor_frame() {}
void reset_editor_state() {}
