/*
 * Draws a stage into an RGB buffer in memory and writes that buffer out as a PNG through libpng's
 * simplified API. write_preview paints from back to front: background, cell lines, walls, blocks,
 * paddle, each layer over the one before. Blocks come from a sheet that read_sheet turns into RGBA
 * once; without a usable sheet draw_block falls back to a colour chosen by code. All drawing ends
 * in Canvas::blend, which does both the clipping and the mixing.
 */
#include "tools/stagetool/stage_preview.h"

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace stagetext {
namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 480;
// Side of a block in pixels, both on the sheet and on the canvas, so pieces are copied without
// scaling.
constexpr int kPiece = 25;

// Four bytes per pixel, rows packed from the top without padding. A width of 0 stands for a
// picture that could not be loaded.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool ok() const { return width > 0; }
};

Picture read_png(const std::string &path, bool &had_alpha) {
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    // Has to be noted before the next line replaces the format: after that each picture has an
    // alpha channel, and whether the file had its own can no longer be told.
    had_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&image);
        return pic;
    }
    // The size is set only after the pixels were read, so an early return leaves a picture whose
    // ok() is false.
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    pic.rgba = std::move(buffer);
    return pic;
}

// The block sheet as the game loads it: alpha from the picture, or from a
// companion "_a" picture, or pure black as the see-through colour.
Picture read_sheet(const std::string &path) {
    bool had_alpha = false;
    Picture sheet = read_png(path, had_alpha);
    if (!sheet.ok()) return sheet;
    std::filesystem::path p(path);
    // For "burokku01.png" this is "burokku01_a.png" in the same directory.
    std::filesystem::path companion =
        p.parent_path() / (p.stem().string() + "_a" + p.extension().string());
    bool mask_alpha = false;
    Picture mask =
        std::filesystem::exists(companion) ? read_png(companion.string(), mask_alpha) : Picture{};
    // The loop uses one index for both pictures, so a mask of another size is ignored.
    bool use_mask = mask.ok() && mask.width == sheet.width && mask.height == sheet.height;
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
        // The mask's red channel becomes the alpha and takes precedence over alpha in the sheet
        // itself.
        if (use_mask)
            sheet.rgba[i + 3] = mask.rgba[i];
        else if (!had_alpha && sheet.rgba[i] == 0 && sheet.rgba[i + 1] == 0 &&
                 sheet.rgba[i + 2] == 0)
            sheet.rgba[i + 3] = 0;
    }
    return sheet;
}

struct Canvas {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(kWidth * kHeight * 3, 0);
    // Clips to the canvas, so callers may draw over the edge; a block in column 18 starts at x 450
    // and vanishes entirely. Alpha 255 replaces the pixel. A hidden block of grey 120 at alpha 90
    // over background red 18 gives (120 * 90 + 18 * 165) / 255 = 54.
    void blend(int x, int y, uint8_t r, uint8_t g, uint8_t b, int alpha) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || alpha <= 0) return;
        uint8_t *p = &rgb[(y * kWidth + x) * 3];
        const uint8_t src[3] = {r, g, b};
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<uint8_t>((src[k] * alpha + p[k] * (255 - alpha)) / 255);
    }
    // x1 and y1 are exclusive, so boxes that share an edge value touch without overlapping.
    void box(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b, int alpha = 255) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                blend(x, y, r, g, b, alpha);
    }
};

// Flat colours by family, for when the block sheet is not there.
void flat_colour(int32_t code, uint8_t &r, uint8_t &g, uint8_t &b) {
    static const uint8_t plain[10][3] = {
        {230, 70, 70},  {240, 150, 60},  {235, 215, 70},  {120, 210, 80},  {70, 200, 190},
        {80, 140, 235}, {150, 100, 230}, {225, 100, 200}, {210, 210, 210}, {170, 120, 80}};
    if (code >= 0 && code <= 9) {
        r = plain[code][0], g = plain[code][1], b = plain[code][2];
    } else if ((code >= 10 && code <= 19) || code == 55) {
        // Greys rise from 100 for code 10 to 172 for code 19.
        r = g = b = static_cast<uint8_t>(code == 55 ? 120 : 100 + 8 * (code - 10));
    } else if (code >= 20 && code <= 29) {
        // A paler form of the colour for code - 20; the largest component, 240, gives 240 again,
        // so the sum fits a byte.
        r = static_cast<uint8_t>(plain[code - 20][0] / 2 + 120);
        g = static_cast<uint8_t>(plain[code - 20][1] / 2 + 120);
        b = static_cast<uint8_t>(plain[code - 20][2] / 2 + 120);
    } else if (code >= 30 && code <= 34) {
        r = 160, g = static_cast<uint8_t>(40 + 40 * (code - 30)), b = 40;
    } else if (code >= 35 && code <= 38) {
        r = 60, g = 230, b = 120;
    } else if (code == 39 || code == 43) {
        r = 190, g = 80, b = 255;
    } else if (code == 40 || code == 41) {
        r = 255, g = 255, b = 150;
    } else if (code == 42 || code == 70) {
        r = 255, g = 215, b = 0;
    } else if (code == 44) {
        r = 30, g = 0, b = 50;
    } else if (code >= 45 && code <= 54) {
        r = 0, g = 180, b = 255;
    } else if (code == 56 || code == 57) {
        r = 200, g = 220, b = 255;
    } else {
        r = 128, g = 128, b = 128;
    }
}

void draw_block(Canvas &canvas, const Picture &sheet, int32_t code, int x0, int y0, int fade) {
    // The sheet is ten pieces by ten, so it must measure at least 250 by 250 for any code from 0
    // to 99 to stay inside it.
    bool has_piece = sheet.ok() && code >= 0 && code <= 99 && sheet.width >= 10 * kPiece &&
                     sheet.height >= 10 * kPiece;
    if (has_piece) {
        // Code 37 is column 7, row 3, with its corner at (175, 75).
        int sx = (code % 10) * kPiece, sy = (code / 10) * kPiece;
        for (int y = 0; y < kPiece; ++y)
            for (int x = 0; x < kPiece; ++x) {
                const uint8_t *p = &sheet.rgba[((sy + y) * sheet.width + sx + x) * 4];
                // The piece's own alpha is scaled by `fade`, so see-through pixels stay
                // see-through in a faint block.
                canvas.blend(x0 + x, y0 + y, p[0], p[1], p[2], p[3] * fade / 255);
            }
        return;
    }
    uint8_t r, g, b;
    flat_colour(code, r, g, b);
    // Inset by one pixel so that neighbouring blocks of one colour stay apart.
    canvas.box(x0 + 1, y0 + 1, x0 + kPiece - 1, y0 + kPiece - 1, r, g, b, fade);
    if (code == 44) canvas.box(x0 + 8, y0 + 8, x0 + 17, y0 + 17, 0, 0, 0, fade);
}

} // namespace

bool write_preview(const Stage &stage, const std::string &sheet_path, int half_width,
                   const std::string &out_path, std::string &error) {
    Picture sheet = sheet_path.empty() ? Picture{} : read_sheet(sheet_path);
    Canvas canvas;
    canvas.box(0, 0, kWidth, kHeight, 18, 22, 40);
    // Faint cell lines over the area the editor allows.
    for (int c = 1; c <= 16; ++c)
        for (int r = 1; r <= 17; ++r) {
            canvas.box(25 * c, 25 * r, 25 * c + 25, 25 * r + 1, 40, 46, 70);
            canvas.box(25 * c, 25 * r, 25 * c + 1, 25 * r + 25, 40, 46, 70);
        }
    // Walls where the balls turn: left below x 25, top below y 25, right from 425.
    canvas.box(0, 0, 25, kHeight, 90, 96, 120);
    canvas.box(0, 0, kWidth, 25, 90, 96, 120);
    canvas.box(425, 0, kWidth, kHeight, 90, 96, 120);
    for (int c = 0; c < kSize; ++c)
        for (int r = 0; r < kSize; ++r) {
            int32_t code = stage.grid[cell(c, r)];
            if (code == -1) continue;
            // The player does not see these at first sight on a plain board, so they are drawn at
            // alpha 90 over whatever lies beneath.
            bool hidden = code == 55 || code == 56;
            draw_block(canvas, sheet, code, 25 * c, 25 * r, hidden ? 90 : 255);
        }
    // The paddle's bounce window around the centre of its range, y 447..460.
    int centre = (half_width + 25 + 410 - half_width) / 2;
    // The half-width cancels out of `centre`, which is 435 / 2 = 217 for every paddle. A
    // half-width of 50 makes the bar run from x 159 up to, not including, 283.
    canvas.box(centre - half_width - 8, 450, centre + half_width + 16, 460, 230, 230, 240);
    canvas.box(centre - half_width - 8, 447, centre - half_width + 7, 461, 250, 200, 80);
    canvas.box(centre + half_width, 447, centre + half_width + 16, 461, 250, 200, 80);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are tightly packed, which is how Canvas stores
    // them.
    if (!png_image_write_to_file(&image, out_path.c_str(), 0, canvas.rgb.data(), 0, nullptr)) {
        error = "cannot write " + out_path + ": " + image.message;
        return false;
    }
    return true;
}

} // namespace stagetext
