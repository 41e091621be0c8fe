// Fuzzes the PNG decoder: the header read the picture worker trusts, and the
// whole decode. A picture the decoder gives back must be the size its header said.
#include <cstdint>
#include <cstdlib>

#include "platform/png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    kit::PngHeader header;
    bool header_read = kit::read_png_header(data, size, header);
    kit::DecodedPicture picture;
    if (!kit::decode_png(data, size, picture)) return 0;
    if (!header_read || picture.w != header.w || picture.h != header.h ||
        picture.pixels.size() != size_t(picture.w) * size_t(picture.h))
        std::abort();
    if (!picture.has_alpha)
        for (uint32_t p : picture.pixels)
            if (p >> 24 != 0xFF) std::abort(); // a picture without alpha is opaque
    return 0;
}
