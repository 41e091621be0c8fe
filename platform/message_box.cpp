// Message boxes: modal, one OK button, no owner window.
#include <SDL.h>

#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

// The system box does not wrap: a long message would run off a small screen.
// Long texts are shown a sentence a line, the words themselves unchanged.
std::string wrapped_for_display(const std::string &text) {
    constexpr size_t long_text = 120; // bytes; about 40 Japanese characters
    if (text.size() <= long_text) return text;
    const std::string full_stop = "。";
    std::string shown;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, full_stop.size(), full_stop) == 0) {
            shown += full_stop;
            i += full_stop.size();
            while (i < text.size() && text[i] == ' ')
                ++i;
            if (i < text.size()) shown += '\n';
        } else {
            shown += text[i++];
        }
    }
    return shown;
}

} // namespace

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
    if (!kit::replay_message_box(caption, text)) return; // a replay answers it
    if (kit::headless()) return;                         // answered at once
    Uint32 flags = icon == BOX_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    // Where no display can show it, the game simply goes on.
    kit::sdl_message_box_opens();
    SDL_ShowSimpleMessageBox(flags, caption, wrapped_for_display(text).c_str(), nullptr);
    kit::sdl_message_box_closed();
}
