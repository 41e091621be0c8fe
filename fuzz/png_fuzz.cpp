// Fuzzes the PNG decoder: the header read the picture worker trusts, and the
// whole decode. A picture the decoder gives back must be the size its header said.
//
// Every chunk's checksum is put right before decoding: libpng refuses a picture
// whose checksums are wrong at the first chunk, so without this nearly every
// mutation would end there.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/video/png_codec.h"

namespace {

uint32_t read_be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void fix_checksums(std::vector<uint8_t> &png) {
    size_t at = 8;
    while (png.size() - at >= 12 && at <= png.size()) {
        uint32_t length = read_be32(&png[at]);
        if (length > png.size() - at - 12) return;
        uint32_t crc = uint32_t(crc32(0, &png[at + 4], uInt(4 + length)));
        uint8_t *out = &png[at + 8 + length];
        for (int i = 0; i < 4; ++i)
            out[i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> png(data, data + size);
    if (size > 8) fix_checksums(png);
    kit::PngHeader header;
    bool header_read = kit::read_png_header(png.data(), png.size(), header);
    kit::DecodedPicture picture;
    if (!kit::decode_png(png.data(), png.size(), picture)) return 0;
    if (!header_read || picture.w != header.w || picture.h != header.h ||
        picture.pixels.size() != size_t(picture.w) * size_t(picture.h))
        std::abort();
    if (!picture.has_alpha)
        for (uint32_t p : picture.pixels)
            if (p >> 24 != 0xFF) std::abort(); // a picture without alpha is opaque
    return 0;
}
