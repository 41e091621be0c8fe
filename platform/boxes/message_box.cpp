// show_message_box: logged for the headless driver's tests, then shown by the
// chosen boxes backend.
#include <string>

#include "platform/backends.h"
#include "platform/headless/headless_state.h"

void show_message_box(const char *text, const char *caption, int icon) {
    if (!text) text = "";
    if (!caption) caption = "";
    if (kit::log_enabled()) {
        LogEntry e;
        e.kind = LogKind::message_box;
        e.text = std::string(caption) + "\n" + text;
        e.icon = icon;
        kit::log_entry(std::move(e));
    }
    kit::backends().boxes->show(text, caption, icon);
}
