// The language of the game's words: which one is in use, how the environment
// chooses it, and the lookup of a text in its gettext catalogue.
#include "platform/language.h"

#include <libintl.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef ZORUTEKA_LANGUAGES
#define ZORUTEKA_LANGUAGES "en"
#endif
#ifndef ZORUTEKA_INSTALLED_LOCALE_DIR
#define ZORUTEKA_INSTALLED_LOCALE_DIR "/usr/share/locale"
#endif

namespace {

constexpr const char *DOMAIN = "zoruteka";

struct Known {
    const char *code;
    const char *name;
};

// Each language's name in its own words, for the options screen; a language not
// listed is shown by its code.
constexpr Known known_names[] = {
    {"ja", "日本語"},    {"en", "English"},  {"de", "Deutsch"},    {"es", "Español"},
    {"fr", "Français"},  {"it", "Italiano"}, {"nl", "Nederlands"}, {"pl", "Polski"},
    {"pt", "Português"}, {"ru", "Русский"},  {"ko", "한국어"},     {"zh", "中文"},
};

// "ja" and the languages of po/LINGUAS, made once at the first question.
struct Languages {
    std::vector<std::string> codes;
};

const Languages &languages() {
    static const Languages list = [] {
        Languages l;
        l.codes.push_back("ja");
        std::string all = ZORUTEKA_LANGUAGES;
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(' ', start);
            if (end == std::string::npos) end = all.size();
            std::string code = all.substr(start, end - start);
            if (!code.empty() && code != "ja") l.codes.push_back(code);
            start = end + 1;
        }
        return l;
    }();
    return list;
}

int current = LANGUAGE_JAPANESE;
std::string folder_in_use;

int english() {
    int en = game_language_by_code("en");
    return en >= 0 ? en : LANGUAGE_JAPANESE;
}

// "en_US.UTF-8@euro" -> the language the game speaks for it, or -1 for none.
// "pt_BR" is tried whole before "pt".
int spoken(const std::string &locale) {
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    int whole = game_language_by_code(name);
    if (whole >= 0) return whole;
    return game_language_by_code(name.substr(0, name.find('_')));
}

bool no_locale(const std::string &locale) {
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

// A locale variable's answer: Japanese for ja and for no locale, a spoken
// language for itself, English for the rest.
int language_of(const std::string &locale) {
    if (no_locale(locale)) return LANGUAGE_JAPANESE;
    int l = spoken(locale);
    return l >= 0 ? l : english();
}

// LANGUAGE is a list, "fr:de:en": its first language the game speaks.
int language_of_list(const std::string &list) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string one = list.substr(start, end - start);
        if (!no_locale(one)) {
            int l = spoken(one);
            if (l >= 0) return l;
        }
        start = end + 1;
    }
    return english();
}

bool set(const char *value) {
    return value && *value;
}

std::string found_locale_folder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path dir = exe.parent_path();
        for (const auto &candidate : {dir / "locale", dir / ".." / ".." / "share" / "locale"})
            if (std::filesystem::is_directory(candidate, error)) return candidate.string();
    }
    return ZORUTEKA_INSTALLED_LOCALE_DIR;
}

// Opens the catalogue of a language other than Japanese. gettext looks at
// LC_MESSAGES and LANGUAGE: the player's own locale when the system has it, else
// C.UTF-8 (which every glibc has), so that LANGUAGE is heeded even when the
// player's locale was never installed.
// The player's own LANGUAGE, put back when the game goes back to Japanese, so that
// programs started later see the environment the game was given.
struct SavedLanguage {
    bool saved = false, had = false;
    std::string value;
} player_language;

void open_catalogue(int language) {
    if (!player_language.saved) {
        const char *was = std::getenv("LANGUAGE");
        player_language = {true, was != nullptr, was ? was : ""};
    }
    setenv("LANGUAGE", game_language_code(language), 1);
    const char *locale = setlocale(LC_MESSAGES, "");
    if (!locale || no_locale(locale)) setlocale(LC_MESSAGES, "C.UTF-8");
    bindtextdomain(DOMAIN, locale_folder().c_str());
    bind_textdomain_codeset(DOMAIN, "UTF-8");
    textdomain(DOMAIN); // also tells gettext to forget the lookups it made before
}

} // namespace

int game_language_count() {
    return int(languages().codes.size());
}

const char *game_language_code(int language) {
    if (language < 0 || language >= game_language_count()) return "";
    return languages().codes[size_t(language)].c_str();
}

const char *game_language_name(int language) {
    const char *code = game_language_code(language);
    for (const Known &k : known_names)
        if (std::strcmp(k.code, code) == 0) return k.name;
    return code;
}

int game_language_by_code(const std::string &code) {
    for (int i = 0; i < game_language_count(); ++i)
        if (code == game_language_code(i)) return i;
    return -1;
}

int game_language() {
    return current;
}

bool set_game_language(int language) {
    if (language < 0 || language >= game_language_count()) return false;
    current = language;
    if (language != LANGUAGE_JAPANESE) {
        open_catalogue(language);
    } else if (player_language.saved) {
        if (player_language.had)
            setenv("LANGUAGE", player_language.value.c_str(), 1);
        else
            unsetenv("LANGUAGE");
        player_language.saved = false;
    }
    return true;
}

int language_from_locale(const char *language, const char *lc_all, const char *lc_messages,
                         const char *lang) {
    if (set(language)) return language_of_list(language);
    for (const char *v : {lc_all, lc_messages, lang})
        if (set(v)) return language_of(v);
    return LANGUAGE_JAPANESE;
}

int language_from_environment() {
    return language_from_locale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

void set_locale_folder(const std::string &folder) {
    folder_in_use = folder;
    if (current != LANGUAGE_JAPANESE) open_catalogue(current);
}

std::string locale_folder() {
    if (folder_in_use.empty()) folder_in_use = found_locale_folder();
    return folder_in_use;
}

const char *tr(const char *japanese) {
    if (current == LANGUAGE_JAPANESE || !japanese || !*japanese) return japanese;
    return dgettext(DOMAIN, japanese);
}
