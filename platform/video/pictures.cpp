// Pictures: loading (PNG plus the "_a" alpha companion), cutting tile sheets and
// drawing them into the back buffer.
//
// A picture is kept in the form the blitter draws it. Each row is cut at load time
// into runs of pixels that show in a transparent draw (alpha above 0, or for a
// picture without alpha anything but pure black), each run fully opaque or partly
// transparent. A picture without alpha keeps its plain rows beside that index. One
// with alpha keeps only the pixels of its runs when the pixels it leaves out all
// have one colour (that colour is what a draw without transparency paints there);
// otherwise it keeps its plain rows too. Every handle names a rectangle of one
// picture; the pieces of a tile sheet share their sheet's pixels.
//
// Drawing goes through the list of the pass (platform/video/draw_list.h): draw_image records
// the piece, and the list draws it later cut to the tiles that changed. The same piece
// drawn again and again at the same place under the same opacity (a ghost block under
// many balls) becomes one operation mixed that many times in one go.
//
// A load answers as soon as the file is read and its PNG header is good; the pixels
// may be made later, on the decode worker (picture_decode.cpp). Whatever reaches a
// picture through its handle (image_slot) first waits for them.
//
// A picture the size of the screen or larger (a background, the staff roll) is
// shown by one screen at a time, and each costs more memory than all the tile
// sheets together. Such a picture keeps its file's bytes (a few tens of kilobytes)
// and is made from them on the main thread when it is first drawn; once it has not
// been drawn for a second its pixels are let go, to be made again the same way
// when a screen draws it again. Decoding is exact, so the pixels made again are
// the pixels let go.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "assets/asset_file.h"
#include "platform/asset_budget.h"
#include "platform/backends.h"
#include "platform/life/life.h"
#include "platform/platform.h"
#include "platform/video/blit.h"
#include "platform/video/draw_list.h"
#include "platform/video/picture_decode.h"
#include "platform/video/png_codec.h"
#include "platform/video/video.h"

namespace kit {

namespace {

constexpr uint16_t run_opaque = 0x8000; // in Run::n: every pixel of the run has alpha 255

struct Run {
    uint32_t at; // index of the run's first pixel in Picture::pixels
    uint16_t x0; // first picture column
    uint16_t n;  // pixel count, with run_opaque
    int count() const { return n & ~run_opaque; }
    bool opaque() const { return (n & run_opaque) != 0; }
};

} // namespace

struct Picture {
    int w = 0, h = 0;
    bool has_alpha = false;
    bool plain_rows = true;         // pixels holds every pixel, row by row
    uint32_t left_out = 0;          // without plain rows: the colour of every pixel not kept
    PixelRows pixels;               // 0xAARRGGBB; alpha 255 everywhere without alpha
    std::vector<uint32_t> row_runs; // runs of row y: [row_runs[y], row_runs[y + 1])
    std::vector<Run> runs;
    std::string path;
};

namespace {

// How far a picture's pixels have come.
enum class PictureState : uint8_t {
    ready,   // pixels in place
    pending, // accepted by its header; pixels still with the decoder
    unmade,  // a screen-sized picture whose pixels are made from its bytes when drawn
    damaged, // the picture data proved broken: drawn as nothing, as a failed load
};

// A screen-sized picture: made when drawn, let go when not drawn for a while.
constexpr int64_t screen_pixels = 640 * 480;
constexpr int passes_kept_undrawn = 60;

// The file bytes a screen-sized picture is made from, and the pass it was last used in.
struct PictureSource {
    std::vector<uint8_t> bytes, companion;
    int last_used = 0;
};

struct ImageSlot {
    int picture = -1; // -1: free
    int x = 0, y = 0, w = 0, h = 0;
};

constexpr int max_pictures = 512;
constexpr int max_images = 4096;

std::unique_ptr<Picture> pictures[max_pictures];
PictureState picture_states[max_pictures];
PictureSource picture_sources[max_pictures];
int picture_count = 0;
ImageSlot images[max_images];
int image_count = 0;

// Whether a pixel takes part in a transparent draw.
inline bool pixel_shows(bool has_alpha, uint32_t px) {
    return has_alpha ? (px >> 24) != 0 : (px & 0xFFFFFFu) != 0;
}
inline bool pixel_opaque(bool has_alpha, uint32_t px) {
    return !has_alpha || (px >> 24) == 255;
}

// Cuts a picture's rows, one at a time and in order, into runs (each run's `at` the
// index of its first pixel in whole rows), and counts what keeping only the shown
// pixels needs.
struct RunCutter {
    Picture &p;
    size_t shown = 0;
    bool any_left_out = false;
    bool one_left_out_colour = true;
    uint32_t left_out = 0;

    explicit RunCutter(Picture &picture) : p(picture) {
        p.row_runs.assign(size_t(p.h) + 1, 0);
        p.runs.clear();
    }
    void cut_row(int y, const uint32_t *row) {
        p.row_runs[y] = uint32_t(p.runs.size());
        int x = 0;
        while (x < p.w) {
            if (!pixel_shows(p.has_alpha, row[x])) {
                uint32_t rgb = row[x] & 0xFFFFFFu;
                if (!any_left_out) left_out = rgb;
                any_left_out = true;
                one_left_out_colour = one_left_out_colour && rgb == left_out;
                ++x;
                continue;
            }
            bool opaque = pixel_opaque(p.has_alpha, row[x]);
            int start = x;
            while (x < p.w && pixel_shows(p.has_alpha, row[x]) &&
                   pixel_opaque(p.has_alpha, row[x]) == opaque)
                ++x;
            p.runs.push_back(Run{uint32_t(size_t(y) * p.w + start), uint16_t(start),
                                 uint16_t((x - start) | (opaque ? run_opaque : 0))});
            shown += size_t(x - start);
        }
        if (y == p.h - 1) p.row_runs[p.h] = uint32_t(p.runs.size());
    }
    // Keeping only the shown pixels pays when a good part of the picture is left out.
    bool compact() const {
        return p.has_alpha && one_left_out_colour && shown * 4 < size_t(p.w) * p.h * 3;
    }
    // Makes room for the shown pixels only; keep_shown_pixels then fills it row by row.
    void start_compact() {
        p.plain_rows = false;
        p.left_out = left_out;
        p.pixels.resize(shown);
        p.runs.shrink_to_fit();
    }
};

// The shown pixels of row y into a compact picture, its runs pointed at them;
// `at` is where the next shown pixel goes.
void keep_shown_pixels(Picture &p, int y, const uint32_t *row, size_t &at) {
    for (uint32_t i = p.row_runs[y]; i < p.row_runs[y + 1]; ++i) {
        Run &r = p.runs[i];
        std::memcpy(p.pixels.data() + at, row + r.x0, size_t(r.count()) * 4);
        r.at = uint32_t(at);
        at += size_t(r.count());
    }
}

// Cuts the decoded rows into runs and keeps what drawing needs.
void store_picture(Picture &p, PixelRows &&rows) {
    RunCutter cutter(p);
    for (int y = 0; y < p.h; ++y)
        cutter.cut_row(y, rows.data() + size_t(y) * p.w);
    if (!cutter.compact()) {
        p.plain_rows = true;
        p.pixels = std::move(rows);
        p.runs.shrink_to_fit();
        return;
    }
    cutter.start_compact();
    size_t at = 0;
    for (int y = 0; y < p.h; ++y)
        keep_shown_pixels(p, y, rows.data() + size_t(y) * p.w, at);
    PixelRows().swap(rows);
}

// A picture with alpha over twice the screen's size and mostly left out (the staff
// roll: 8.9 MB as whole rows, 1 MB shown) is made without ever holding its whole
// rows: it is decoded twice a row at a time, once to cut the runs and once to keep
// the shown pixels. A smaller one is not worth decoding twice.
// Answers false when it must be made from whole rows after all (it is interlaced,
// or too much of it shows); `damaged` says the data proved broken.
bool build_by_rows(Picture &p, const std::vector<uint8_t> &bytes, bool &damaged) {
    RunCutter cutter(p);
    auto cut = [](void *c, int y, const uint32_t *row) {
        try {
            static_cast<RunCutter *>(c)->cut_row(y, row);
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    };
    damaged = !decode_png_by_rows(bytes.data(), bytes.size(), cut, &cutter);
    if (damaged || !cutter.compact()) return false;
    cutter.start_compact();
    struct Keeping {
        Picture &p;
        size_t at = 0;
    } keeping{p};
    auto keep = [](void *c, int y, const uint32_t *row) {
        auto *k = static_cast<Keeping *>(c);
        keep_shown_pixels(k->p, y, row, k->at);
        return true;
    };
    damaged = !decode_png_by_rows(bytes.data(), bytes.size(), keep, &keeping);
    return !damaged;
}

// "a\b\name.png" -> "a\b\name_a.png": "_a" before the extension of the last component.
std::string companion_path(const std::string &path) {
    size_t slash = path.find_last_of("\\/");
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "_a";
    return path.substr(0, dot) + "_a" + path.substr(dot);
}

// A picture file accepted by its header, not yet decoded.
struct PictureFile {
    std::vector<uint8_t> bytes, companion;
    PngHeader header;
};

// Reads a picture file and its companion and checks the PNG header: everything a
// load answers from. The picture data itself is left for the decoder.
bool read_picture_file(const char *path, PictureFile &file) {
    if (!path || picture_count >= max_pictures) return false;
    if (!read_asset_within(path, largest_picture_file, file.bytes)) return false;
    if (!read_png_header(file.bytes.data(), file.bytes.size(), file.header)) return false;
    if (!read_asset_within(companion_path(path).c_str(), largest_picture_file, file.companion))
        file.companion.clear();
    return picture_within_budget(path, file.header.w, file.header.h, !file.companion.empty(),
                                 file.bytes.size() + file.companion.size());
}

// Takes an accepted picture into the table and hands its bytes to the decoder;
// answers its index.
int add_picture(const char *path, PictureFile &&file) {
    auto pic = std::make_unique<Picture>();
    pic->w = file.header.w;
    pic->h = file.header.h;
    pic->path = path;
    charge_picture_budget(pic->w, pic->h, !file.companion.empty(),
                          file.bytes.size() + file.companion.size());
    int index = picture_count++;
    bool screen_sized = int64_t(pic->w) * pic->h >= screen_pixels;
    pictures[index] = std::move(pic);
    picture_pixels_changed();
    if (screen_sized) {
        picture_sources[index] =
            PictureSource{std::move(file.bytes), std::move(file.companion), current_pass()};
        picture_states[index] = PictureState::unmade;
        return index;
    }
    picture_states[index] = PictureState::pending;
    queue_picture_decode(index, std::move(file.bytes), std::move(file.companion));
    return index;
}

// The pixels of a screen-sized picture, made here from its bytes.
void make_picture(int index) {
    PictureSource &source = picture_sources[index];
    Picture *built = build_picture(source.bytes, source.companion);
    if (!built || built->w != pictures[index]->w || built->h != pictures[index]->h) {
        free_picture(built);
        picture_states[index] = PictureState::damaged;
        source = PictureSource{};
        return;
    }
    built->path = std::move(pictures[index]->path);
    pictures[index].reset(built);
    picture_states[index] = PictureState::ready;
}

// The pixels of a pending picture, from the decoder (waiting for them if need be),
// or of an unmade one, made now.
void make_picture_if_needed(int index) {
    if (picture_states[index] == PictureState::unmade) return make_picture(index);
    if (picture_states[index] != PictureState::pending) return;
    Picture *built = take_picture(index);
    if (!built || built->w != pictures[index]->w || built->h != pictures[index]->h) {
        free_picture(built);
        picture_states[index] = PictureState::damaged;
        return;
    }
    built->path = std::move(pictures[index]->path);
    pictures[index].reset(built);
    picture_states[index] = PictureState::ready;
}

int new_image(int picture, int x, int y, int w, int h) {
    if (image_count >= max_images) return -1;
    images[image_count] = ImageSlot{picture, x, y, w, h};
    return image_count++;
}

// The slot of a handle whose picture can be drawn: its pixels are in place once this
// answers. A picture whose data proved damaged answers nullptr, as a failed load.
const ImageSlot *image_slot(int handle) {
    if (handle < 0 || handle >= image_count || images[handle].picture < 0) return nullptr;
    int picture = images[handle].picture;
    make_picture_if_needed(picture);
    return picture_states[picture] == PictureState::damaged ? nullptr : &images[handle];
}

// n pixels of src over dst, `times` times, each weighted by its own alpha or not.
void mix_run(uint32_t *dst, const uint32_t *src, int n, uint32_t op, bool use_src_alpha,
             bool opaque, int times) {
    if (n <= 0) return;
    // An opaque run at full opacity replaces what is under it, however often.
    if (draw_shortcuts && op >= 255 && opaque) {
        std::memcpy(dst, src, size_t(n) * 4);
        return;
    }
    if (times == 1)
        blend_row(dst, src, n, op, use_src_alpha);
    else
        blend_row_repeated(dst, src, n, op, use_src_alpha, times);
}

// A row of `n` pixels of one colour, for the left-out pixels of a picture drawn
// without transparency.
const uint32_t *colour_row(uint32_t colour, int n) {
    static uint32_t row[4096];
    std::fill(row, row + n, colour);
    return row;
}

void draw_piece(int x, int y, const ImageSlot &s, int transparent, int times, int opacity,
                const ClipRect &clip) {
    const Picture &p = *pictures[s.picture];
    uint32_t op = uint32_t(opacity);
    if (op == 0 || times <= 0) return;
    // Part of the piece inside the clip, in piece coordinates.
    int cx0 = std::max(0, clip.x0 - x), cy0 = std::max(0, clip.y0 - y);
    int cx1 = std::min(s.w, clip.x1 - x), cy1 = std::min(s.h, clip.y1 - y);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    int lo = s.x + cx0, hi = s.x + cx1; // picture columns to draw
    for (int py = cy0; py < cy1; ++py) {
        int sy = s.y + py;
        // Screen pixel of picture column lo.
        uint32_t *dst = back_buffer + size_t(y + py) * screen_w + (x + cx0);
        const Run *r = p.runs.data() + p.row_runs[sy];
        const Run *end = p.runs.data() + p.row_runs[sy + 1];
        if (!transparent && p.plain_rows) {
            const uint32_t *row = p.pixels.data() + size_t(sy) * p.w;
            mix_run(dst, row + lo, hi - lo, op, false, !p.has_alpha, times);
            continue;
        }
        for (; r != end && r->x0 + r->count() <= lo; ++r) {
        }
        int col = lo; // without transparency: the next column not yet drawn
        for (; r != end && r->x0 < hi; ++r) {
            int a = std::max<int>(r->x0, lo), b = std::min<int>(r->x0 + r->count(), hi);
            if (!transparent && a > col)
                mix_run(dst + (col - lo), colour_row(p.left_out, a - col), a - col, op, false,
                        false, times);
            const uint32_t *src = p.pixels.data() + r->at + (a - r->x0);
            mix_run(dst + (a - lo), src, b - a, op, transparent != 0, r->opaque(), times);
            col = b;
        }
        if (!transparent && hi > col)
            mix_run(dst + (col - lo), colour_row(p.left_out, hi - col), hi - col, op, false, false,
                    times);
    }
}

// A load that runs out of memory fails like any other.
bool read_picture_file_or_fail(const char *path, PictureFile &file) {
    try {
        return read_picture_file(path, file);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace

void finish_drawing() {
    flush_drawing();
}

void draw_image_clipped(int handle, int x, int y, int transparent, int times, int opacity,
                        const ClipRect &clip) {
    if (const ImageSlot *s = image_slot(handle))
        draw_piece(x, y, *s, transparent, times, opacity, clip);
}

// Decodes a picture and merges its companion's alpha. Runs on the decode worker:
// it touches only its arguments and the picture it makes.
bool large_pictures_by_rows = true;

void make_large_pictures_by_rows(bool on) {
    large_pictures_by_rows = on;
}

Picture *build_picture(const std::vector<uint8_t> &bytes, const std::vector<uint8_t> &companion) {
    try {
        PngHeader header;
        if (!read_png_header(bytes.data(), bytes.size(), header)) return nullptr;
        if (large_pictures_by_rows && companion.empty() && header.has_alpha && !header.interlaced &&
            int64_t(header.w) * header.h > 2 * screen_pixels) {
            auto pic = std::make_unique<Picture>();
            pic->w = header.w;
            pic->h = header.h;
            pic->has_alpha = true;
            bool damaged = false;
            if (build_by_rows(*pic, bytes, damaged)) return pic.release();
            if (damaged) return nullptr;
        }
        DecodedPicture decoded;
        if (!decode_png(bytes.data(), bytes.size(), decoded)) return nullptr;
        auto pic = std::make_unique<Picture>();
        pic->w = decoded.w;
        pic->h = decoded.h;
        pic->has_alpha = decoded.has_alpha;
        // The companion's grey (its red channel) becomes the alpha. One of another
        // size, or one that does not decode, does not belong to this picture and is
        // left alone.
        DecodedPicture alpha;
        if (!companion.empty() && decode_png(companion.data(), companion.size(), alpha) &&
            alpha.w == pic->w && alpha.h == pic->h) {
            for (size_t i = 0; i < decoded.pixels.size(); ++i)
                decoded.pixels[i] = (decoded.pixels[i] & 0xFFFFFFu) | (alpha.pixels[i] >> 16 & 0xFF)
                                                                          << 24;
            pic->has_alpha = true;
        }
        alpha = DecodedPicture{};
        store_picture(*pic, std::move(decoded.pixels));
        return pic.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void free_picture(Picture *picture) {
    delete picture;
}

void reset_images() {
    flush_drawing(); // the list names pieces by handle
    picture_pixels_changed();
    forget_picture_decodes();
    draw_shortcuts = true;
    for (auto &p : pictures)
        p.reset();
    for (PictureState &state : picture_states)
        state = PictureState::ready;
    for (PictureSource &source : picture_sources)
        source = PictureSource{};
    picture_count = 0;
    reset_picture_budget();
    for (auto &s : images)
        s = ImageSlot{};
    image_count = 0;
}

void let_go_of_undrawn_pictures() {
    int now = current_pass();
    for (int i = 0; i < picture_count; ++i) {
        if (picture_states[i] != PictureState::ready || picture_sources[i].bytes.empty() ||
            now - picture_sources[i].last_used <= passes_kept_undrawn)
            continue;
        auto bare = std::make_unique<Picture>();
        bare->w = pictures[i]->w;
        bare->h = pictures[i]->h;
        bare->path = std::move(pictures[i]->path);
        pictures[i] = std::move(bare);
        picture_states[i] = PictureState::unmade;
    }
}

std::string image_path(int handle) {
    const ImageSlot *s = image_slot(handle);
    return s ? pictures[s->picture]->path : std::string();
}

bool use_image(int handle) {
    const ImageSlot *s = image_slot(handle);
    if (!s) return false;
    picture_sources[s->picture].last_used = current_pass(); // kept while screens draw it
    return true;
}

const std::string *image_file(int handle, int &w, int &h) {
    const ImageSlot *s = image_slot(handle);
    w = s ? s->w : 0;
    h = s ? s->h : 0;
    return s ? &pictures[s->picture]->path : nullptr;
}

int pictures_made() {
    int made = 0;
    for (int i = 0; i < picture_count; ++i)
        made +=
            picture_states[i] == PictureState::ready || picture_states[i] == PictureState::pending;
    return made;
}

size_t picture_bytes() {
    size_t total = 0;
    for (int i = 0; i < picture_count; ++i) {
        make_picture_if_needed(i);
        const Picture *p = pictures[i].get();
        if (!p) continue;
        total += sizeof(Picture) + p->pixels.capacity() * sizeof(uint32_t) +
                 p->row_runs.capacity() * sizeof(uint32_t) + p->runs.capacity() * sizeof(Run) +
                 p->path.capacity();
    }
    return total;
}

ImageHandle load_image_now(const char *path) {
    PictureFile file;
    if (!read_picture_file_or_fail(path, file)) return -1;
    int w = file.header.w, h = file.header.h;
    return new_image(add_picture(path, std::move(file)), 0, 0, w, h);
}

int load_tile_sheet_now(const char *path, int pieces, int columns, int rows, int w, int h,
                        ImageHandle *handles) {
    if (!handles || pieces <= 0) return -1;
    for (int i = 0; i < pieces; ++i)
        handles[i] = -1;
    if (columns <= 0 || rows <= 0 || w <= 0 || h <= 0 || int64_t(columns) * rows < pieces ||
        image_count + pieces > max_images)
        return -1;
    PictureFile file;
    if (!read_picture_file_or_fail(path, file)) return -1;
    // Every piece asked for must lie inside the picture.
    int last_row = (pieces - 1) / columns;
    int used_columns = pieces < columns ? pieces : columns;
    if (int64_t(used_columns) * w > file.header.w || int64_t(last_row + 1) * h > file.header.h)
        return -1;
    int pic = add_picture(path, std::move(file));
    for (int i = 0; i < pieces; ++i)
        handles[i] = new_image(pic, (i % columns) * w, (i / columns) * h, w, h);
    return 0;
}

// A load that runs out of memory fails like any other.
ImageHandle VideoBackend::load_image(const char *path) {
    try {
        return load_image_now(path);
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

int VideoBackend::load_tile_sheet(const char *path, int pieces, int columns, int rows, int w, int h,
                                  ImageHandle *handles) {
    try {
        return load_tile_sheet_now(path, pieces, columns, rows, w, h, handles);
    } catch (const std::bad_alloc &) {
        for (int i = 0; handles && i < pieces; ++i)
            handles[i] = -1;
        return -1;
    }
}

int VideoBackend::draw_image(int x, int y, ImageHandle image, int transparent) {
    const ImageSlot *s = image_slot(image);
    if (!s) return -1;
    picture_sources[s->picture].last_used = current_pass(); // kept while screens draw it
    if (drawing_deferred()) {
        record_image(image, x, y, s->w, s->h, transparent, blend.opacity);
        return 0;
    }
    draw_piece(x, y, *s, transparent, 1, blend.opacity, ClipRect{});
    back_buffer_overwritten();
    return 0;
}

} // namespace kit

using namespace kit;

ImageHandle load_image(const char *path, int) {
    return backends().video->load_image(path);
}

int load_tile_sheet(const char *path, int pieces, int columns, int rows, int w, int h,
                    ImageHandle *handles, int) {
    return backends().video->load_tile_sheet(path, pieces, columns, rows, w, h, handles);
}

int draw_image(int x, int y, ImageHandle image, int transparent) {
    return backends().video->draw_image(x, y, image, transparent);
}
