// The words of a picture in another language: a gettext catalogue source (.po)
// read whole, its translated messages looked up by their Japanese text.
#pragma once

#include <map>
#include <string>

// Whether a text holds Japanese (kana, kanji, Japanese punctuation or full-width
// forms): the texts that need a translation. Latin words, digits and signs are
// drawn the same in every language.
bool has_japanese(const std::string &text);

class Catalogue {
  public:
    // Reads FILE.po; throws std::runtime_error naming the file and line of a fault.
    // Fuzzy and empty translations count as none.
    void load(const std::string &path);
    // The translation, or nullptr when the catalogue has none.
    const std::string *find(const std::string &japanese) const;

  private:
    std::map<std::string, std::string> messages_;
};
