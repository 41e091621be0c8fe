// show_message_box: shown by the chosen boxes backend.
#include "platform/backends.h"

void show_message_box(const char *text, const char *caption, int icon) {
    kit::backends().boxes->show(text ? text : "", caption ? caption : "", icon);
}
