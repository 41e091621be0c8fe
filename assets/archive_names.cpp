/*
 * Turns one path component into the padded, upper-cased key and byte sum that the table lookup
 * compares and the writer stores.
 */
#include "assets/archive_format.h"

namespace archive_format {

size_t make_name_key(const char *name, size_t length, NameKey &key) {
    key.bytes.fill(0);
    size_t n = 0;
    uint32_t sum = 0;
    while (n < length && n < longest_name) {
        uint8_t b = uint8_t(name[n]);
        if (b == '\\' || b == '/' || b == 0) break;
        if (b >= 0xC0) {
            // A UTF-8 lead byte and its continuation bytes go in unchanged.
            key.bytes[n] = b;
            sum += b;
            ++n;
            while (n < length && n < longest_name && (uint8_t(name[n]) & 0xC0) == 0x80) {
                key.bytes[n] = uint8_t(name[n]);
                sum += uint8_t(name[n]);
                ++n;
            }
            continue;
        }
        if (b >= 'a' && b <= 'z') b = uint8_t(b - 'a' + 'A');
        key.bytes[n] = b;
        sum += b;
        ++n;
    }
    // Adding 4 leaves room for a zero byte: 3 bytes take one unit, 4 take two, and an empty name
    // takes one.
    key.units = uint16_t((n + 4) / 4);
    // At most 255 bytes of 255 sum to 65025, which fits 16 bits.
    key.checksum = uint16_t(sum);
    return n;
}

} // namespace archive_format
