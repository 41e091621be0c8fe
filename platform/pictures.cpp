// Pictures: loading (PNG plus the "_a" alpha companion), cutting tile sheets and
// drawing them into the back buffer with our own loops.
//
// Every handle names a rectangle of one decoded picture; the pieces of a tile sheet
// share their picture's pixels. At load time each picture row is cut into spans
// of pixels that draw (alpha above 0, or for a picture without alpha anything but
// pure black), marked fully opaque or partly transparent, so that drawing a mostly
// transparent picture only touches the pixels that show.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "assets/asset_file.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/png_codec.h"

namespace kit {

namespace {

struct Span {
    uint16_t x0, x1; // [x0, x1) in picture columns
    bool opaque;     // every pixel of the span has alpha 255
};

struct Picture {
    int w = 0, h = 0;
    bool has_alpha = false;
    std::vector<uint32_t> pixels;    // 0xAARRGGBB; alpha 255 everywhere without alpha
    std::vector<uint32_t> row_spans; // spans of row y: [row_spans[y], row_spans[y + 1])
    std::vector<Span> spans;
    std::string path;
};

struct ImageSlot {
    int picture = -1; // -1: free
    int x = 0, y = 0, w = 0, h = 0;
};

constexpr int max_pictures = 512;
constexpr int max_images = 4096;

std::unique_ptr<Picture> pictures[max_pictures];
int picture_count = 0;
ImageSlot images[max_images];
int image_count = 0;

// Whether a pixel takes part in a transparent draw.
inline bool pixel_shows(const Picture &p, uint32_t px) {
    return p.has_alpha ? (px >> 24) != 0 : (px & 0xFFFFFFu) != 0;
}
inline bool pixel_opaque(const Picture &p, uint32_t px) {
    return !p.has_alpha || (px >> 24) == 255;
}

void build_spans(Picture &p) {
    p.row_spans.assign(size_t(p.h) + 1, 0);
    p.spans.clear();
    for (int y = 0; y < p.h; ++y) {
        p.row_spans[y] = uint32_t(p.spans.size());
        const uint32_t *row = p.pixels.data() + size_t(y) * p.w;
        int x = 0;
        while (x < p.w) {
            if (!pixel_shows(p, row[x])) {
                ++x;
                continue;
            }
            bool opaque = pixel_opaque(p, row[x]);
            int start = x;
            while (x < p.w && pixel_shows(p, row[x]) && pixel_opaque(p, row[x]) == opaque)
                ++x;
            p.spans.push_back(Span{uint16_t(start), uint16_t(x), opaque});
        }
    }
    p.row_spans[p.h] = uint32_t(p.spans.size());
}

// "a\b\name.png" -> "a\b\name_a.png": "_a" before the extension of the last component.
std::string companion_path(const std::string &path) {
    size_t slash = path.find_last_of("\\/");
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "_a";
    return path.substr(0, dot) + "_a" + path.substr(dot);
}

// Decodes a picture and its companion; answers the picture index or -1.
int load_picture(const char *path) {
    if (!path || picture_count >= max_pictures) return -1;
    std::vector<uint8_t> bytes;
    if (!read_asset_bytes(path, bytes)) return -1;
    auto pic = std::make_unique<Picture>();
    DecodedPicture decoded;
    if (!decode_png(bytes.data(), bytes.size(), decoded)) return -1;
    pic->w = decoded.w;
    pic->h = decoded.h;
    pic->has_alpha = decoded.has_alpha;
    pic->pixels = std::move(decoded.pixels);
    pic->path = path;

    // The companion's grey (its red channel) becomes the alpha. One of another size
    // does not belong to this picture and is left alone.
    std::vector<uint8_t> alpha_bytes;
    DecodedPicture alpha;
    if (read_asset_bytes(companion_path(path).c_str(), alpha_bytes) &&
        decode_png(alpha_bytes.data(), alpha_bytes.size(), alpha) && alpha.w == pic->w &&
        alpha.h == pic->h) {
        for (size_t i = 0; i < pic->pixels.size(); ++i)
            pic->pixels[i] = (pic->pixels[i] & 0xFFFFFFu) | (alpha.pixels[i] >> 16 & 0xFF) << 24;
        pic->has_alpha = true;
    }
    build_spans(*pic);
    pictures[picture_count] = std::move(pic);
    return picture_count++;
}

int new_image(int picture, int x, int y, int w, int h) {
    if (image_count >= max_images) return -1;
    images[image_count] = ImageSlot{picture, x, y, w, h};
    return image_count++;
}

const ImageSlot *image_slot(int handle) {
    if (handle < 0 || handle >= image_count || images[handle].picture < 0) return nullptr;
    return &images[handle];
}

void copy_row(uint32_t *dst, const uint32_t *src, int n, uint32_t op) {
    if (op >= 255) {
        for (int i = 0; i < n; ++i)
            dst[i] = src[i] | 0xFF000000u;
    } else if (op > 0) {
        for (int i = 0; i < n; ++i)
            dst[i] = blend_pixel(src[i], dst[i], op);
    }
}

void alpha_row(uint32_t *dst, const uint32_t *src, int n, uint32_t op) {
    for (int i = 0; i < n; ++i) {
        uint32_t a = effective_alpha(src[i] >> 24, op);
        if (a == 255)
            dst[i] = src[i] | 0xFF000000u;
        else if (a != 0)
            dst[i] = blend_pixel(src[i], dst[i], a);
    }
}

void draw_piece(int x, int y, const ImageSlot &s, int transparent) {
    const Picture &p = *pictures[s.picture];
    uint32_t op = uint32_t(blend.opacity);
    if (op == 0) return;
    // Visible part of the piece, in piece coordinates.
    int cx0 = std::max(0, -x), cy0 = std::max(0, -y);
    int cx1 = std::min(s.w, screen_w - x), cy1 = std::min(s.h, screen_h - y);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    for (int py = cy0; py < cy1; ++py) {
        int sy = s.y + py;
        const uint32_t *src_row = p.pixels.data() + size_t(sy) * p.w;
        int lo = s.x + cx0, hi = s.x + cx1; // picture columns to draw
        // Screen pixel of picture column lo.
        uint32_t *dst = back_buffer + size_t(y + py) * screen_w + (x + cx0);
        if (!transparent) {
            copy_row(dst, src_row + lo, hi - lo, op);
            continue;
        }
        const Span *sp = p.spans.data() + p.row_spans[sy];
        const Span *end = p.spans.data() + p.row_spans[sy + 1];
        for (; sp != end && sp->x1 <= lo; ++sp) {
        }
        for (; sp != end && sp->x0 < hi; ++sp) {
            int a = std::max<int>(sp->x0, lo), b = std::min<int>(sp->x1, hi);
            if (sp->opaque)
                copy_row(dst + (a - lo), src_row + a, b - a, op);
            else
                alpha_row(dst + (a - lo), src_row + a, b - a, op);
        }
    }
}

void log_image(int handle, int x, int y, int transparent) {
    if (!log_enabled()) return;
    LogEntry e;
    e.kind = LogKind::image;
    e.handle = handle;
    e.x = x;
    e.y = y;
    e.transparent = transparent;
    e.blend_mode = blend.mode;
    e.blend_opacity = blend.opacity;
    const ImageSlot *s = image_slot(handle);
    if (s) {
        e.x2 = x + s->w;
        e.y2 = y + s->h;
        e.text = pictures[s->picture]->path;
    }
    log_entry(std::move(e));
}

} // namespace

void reset_images() {
    for (auto &p : pictures)
        p.reset();
    picture_count = 0;
    for (auto &s : images)
        s = ImageSlot{};
    image_count = 0;
}

std::string image_path(int handle) {
    const ImageSlot *s = image_slot(handle);
    return s ? pictures[s->picture]->path : std::string();
}

} // namespace kit

using namespace kit;

namespace {

ImageHandle load_image_now(const char *path) {
    int pic = load_picture(path);
    if (pic < 0) return -1;
    return new_image(pic, 0, 0, pictures[pic]->w, pictures[pic]->h);
}

int load_tile_sheet_now(const char *path, int pieces, int columns, int rows, int w, int h,
                        ImageHandle *handles) {
    if (!handles || pieces <= 0) return -1;
    for (int i = 0; i < pieces; ++i)
        handles[i] = -1;
    if (columns <= 0 || rows <= 0 || w <= 0 || h <= 0 || int64_t(columns) * rows < pieces ||
        image_count + pieces > max_images)
        return -1;
    int pic = load_picture(path);
    if (pic < 0) return -1;
    const Picture &p = *pictures[pic];
    // Every piece asked for must lie inside the picture.
    int last_row = (pieces - 1) / columns;
    int used_columns = pieces < columns ? pieces : columns;
    if (int64_t(used_columns) * w > p.w || int64_t(last_row + 1) * h > p.h) {
        pictures[pic].reset();
        --picture_count;
        return -1;
    }
    for (int i = 0; i < pieces; ++i)
        handles[i] = new_image(pic, (i % columns) * w, (i / columns) * h, w, h);
    return 0;
}

} // namespace

ImageHandle load_image(const char *path, int) {
    return replay_load(load_image_now(path), nullptr, 0);
}

int load_tile_sheet(const char *path, int pieces, int columns, int rows, int w, int h,
                    ImageHandle *handles, int) {
    int answer = load_tile_sheet_now(path, pieces, columns, rows, w, h, handles);
    return replay_load(answer, handles && pieces > 0 ? handles : nullptr, pieces);
}

int draw_image(int x, int y, ImageHandle image, int transparent) {
    const ImageSlot *s = image_slot(image);
    if (!s) return -1;
    log_image(image, x, y, transparent);
    draw_piece(x, y, *s, transparent);
    return 0;
}

std::string headless_image_path(ImageHandle image) {
    return kit::image_path(image);
}
