// The SDL boxes backend: SDL's own message box, modal, one OK button, no owner
// window. Where no display can show it, the game simply goes on.
#include "platform/boxes/box_locale.h"

#include <SDL.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/video/sdl_window.h"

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

namespace kit {

bool environment_locale_is_utf8() {
    const char *now = std::setlocale(LC_CTYPE, nullptr);
    std::string before = now ? now : "C";
    const char *from_environment = std::setlocale(LC_CTYPE, "");
    bool utf8 = from_environment && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, before.c_str());
    return utf8;
}

BoxLocale utf8_locale_for_box() {
    BoxLocale saved;
    if (environment_locale_is_utf8()) return saved;
    const char *all = std::getenv("LC_ALL");
    // LC_ALL, when set, outweighs LC_CTYPE, which outweighs LANG.
    saved.variable = all && *all ? "LC_ALL" : "LC_CTYPE";
    const char *value = std::getenv(saved.variable.c_str());
    saved.had_variable = value != nullptr;
    saved.previous_value = value ? value : "";
    const char *now = std::setlocale(LC_CTYPE, nullptr);
    saved.process_ctype = now ? now : "C";
    setenv(saved.variable.c_str(), "C.UTF-8", 1);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    saved.changed = true;
    return saved;
}

void restore_locale_after_box(const BoxLocale &saved) {
    if (!saved.changed) return;
    if (saved.had_variable)
        setenv(saved.variable.c_str(), saved.previous_value.c_str(), 1);
    else
        unsetenv(saved.variable.c_str());
    std::setlocale(LC_CTYPE, saved.process_ctype.c_str());
}

namespace {

struct SdlBoxes : BoxBackend {
    void show(const char *text, const char *caption, int icon) override {
        Uint32 flags = icon == BOX_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        sdl_message_box_opens();
        BoxLocale saved = utf8_locale_for_box();
        SDL_ShowSimpleMessageBox(flags, caption, wrapped_for_display(text).c_str(), nullptr);
        restore_locale_after_box(saved);
        sdl_message_box_closed();
    }
    // Enter takes the default, Escape and the box's close the last choice.
    int choose(const char *text, const char *caption, const char *const *choices, int count,
               int default_choice) override {
        std::vector<SDL_MessageBoxButtonData> buttons(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Uint32 flags = 0;
            if (i == default_choice) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (i == count - 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            buttons[size_t(i)] = SDL_MessageBoxButtonData{flags, i, choices[i] ? choices[i] : ""};
        }
        std::string shown_text = wrapped_for_display(text);
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        box.title = caption;
        box.message = shown_text.c_str();
        box.numbuttons = count;
        box.buttons = buttons.data();
        int pressed = -1;
        sdl_message_box_opens();
        BoxLocale saved = utf8_locale_for_box();
        int shown = SDL_ShowMessageBox(&box, &pressed);
        restore_locale_after_box(saved);
        sdl_message_box_closed();
        if (shown != 0) return default_choice; // no display can show it
        return pressed < 0 ? count - 1 : pressed;
    }
};

SdlBoxes boxes;

} // namespace

BoxBackend &sdl_boxes() {
    return boxes;
}

} // namespace kit
