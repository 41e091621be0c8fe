// The locale around SDL's message box. Main thread only.
#pragma once

#include <string>

namespace kit {

// The SDL boxes backend (boxes/sdl_boxes.cpp). SDL's X11 box draws its text through
// the C library's locale, which it takes from the environment while the box is
// up; where that names no UTF-8 character type (LANG unset, LANG=C) the Japanese
// text comes out blank. For the box's lifetime the environment, and the process,
// then name a UTF-8 one (C.UTF-8, which glibc always has).
struct BoxLocale {
    bool changed = false;
    std::string variable;      // "LC_ALL" when that is set, else "LC_CTYPE"
    bool had_variable = false; // and its value before
    std::string previous_value;
    std::string process_ctype; // the process's own LC_CTYPE before
};
// Whether the locale the environment names has UTF-8 characters.
bool environment_locale_is_utf8();
BoxLocale utf8_locale_for_box();
void restore_locale_after_box(const BoxLocale &saved);

} // namespace kit
