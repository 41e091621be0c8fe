/*
 * Reads a gettext .po source line by line into a map from source text to translation, and tests
 * UTF-8 text for Japanese characters. Quoted pieces have their escapes undone before they are
 * stored, so lookups compare the real text and not its .po spelling. Loading gathers one entry at
 * a time and keeps it only when it is usable; lookups then answer from the finished map.
 */
#include "catalogue.h"

#include <fstream>
#include <stdexcept>

bool has_japanese(const std::string &text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The lead byte gives the sequence length. Three bytes carry 4, 6 and 6 bits: E3 81 82
        // gives 0x3000 + 0x40 + 0x02 = 0x3042, a hiragana letter. A sequence cut short by the end
        // of the text is not decoded.
        if (n == 3 && i + 2 < text.size()) {
            unsigned cp = (c & 0x0Fu) << 12 |
                          (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                          (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            if ((cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
                (cp >= 0xFF00 && cp <= 0xFFEF))
                return true;
        }
        i += n;
    }
    return false;
}

namespace {

// The text of one "quoted" piece of a .po line, its escapes undone.
std::string unquote(const std::string &line, size_t from, const std::string &where) {
    size_t open = line.find('"', from);
    // A lone quote would pass as both the opening and the closing one, so the length is checked
    // too.
    if (open == std::string::npos || line.size() < open + 2 || line.back() != '"')
        throw std::runtime_error(where + ": expected a quoted text");
    std::string out;
    for (size_t i = open + 1; i + 1 < line.size(); ++i) {
        char c = line[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // The last quote closes the text and cannot be the escaped character, so a backslash right
        // before it is refused.
        if (++i + 1 >= line.size()) throw std::runtime_error(where + ": broken escape");
        switch (line[i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            throw std::runtime_error(where + ": unknown escape");
        }
    }
    return out;
}

} // namespace

void Catalogue::load(const std::string &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot read");
    messages_.clear();
    std::string line, id, str, context, *into = nullptr;
    bool fuzzy = false;
    int number = 0;
    auto finish = [&] {
        // The header entry has an empty msgid and is dropped here, as is a message with a context.
        // A repeated msgid keeps its last usable translation.
        if (context.empty() && !fuzzy && !id.empty() && !str.empty()) messages_[id] = str;
        id.clear();
        str.clear();
        context.clear();
        fuzzy = false;
        into = nullptr;
    };
    while (std::getline(in, line)) {
        ++number;
        std::string where = path + ":" + std::to_string(number);
        // With CRLF line ends the \r would hide both blank lines and the closing quote.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            finish();
        } else if (line.rfind("#,", 0) == 0) {
            // The previous entry must be closed first, because finish clears the flag set on the
            // next line.
            if (into) finish();
            if (line.find("fuzzy") != std::string::npos) fuzzy = true;
        } else if (line[0] == '#') {
            if (into) finish();
        } else if (line.rfind("msgctxt ", 0) == 0) {
            if (into) finish();
            context = unquote(line, 7, where);
            into = &context;
        } else if (line.rfind("msgid ", 0) == 0) {
            // A msgid straight after msgctxt belongs to the same entry; after a msgstr it starts a
            // new one, even without a blank line.
            if (into && into != &context) finish();
            id = unquote(line, 5, where);
            into = &id;
        } else if (line.rfind("msgstr ", 0) == 0) {
            str = unquote(line, 6, where);
            into = &str;
        } else if (line[0] == '"' && into) {
            *into += unquote(line, 0, where);
        } else {
            // Plural forms (msgid_plural, msgstr[0]) match no prefix above and end here.
            throw std::runtime_error(where + ": not a catalogue line");
        }
    }
    // The last entry may have no blank line after it.
    finish();
}

const std::string *Catalogue::find(const std::string &japanese) const {
    // The pointer leads into the map, so it is good only until the next load.
    auto found = messages_.find(japanese);
    return found == messages_.end() ? nullptr : &found->second;
}
