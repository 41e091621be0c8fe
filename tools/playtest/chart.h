// A small raster for the playtest's chart: boxes, lines and a 3 by 5 pixel font,
// written out with the platform's PNG writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace playtest {

class Raster {
  public:
    Raster(int w, int h, uint32_t background);
    int width() const { return w_; }
    int height() const { return h_; }
    uint32_t pixel(int x, int y) const;

    // Right and bottom edges exclusive; clipped.
    void box(int x1, int y1, int x2, int y2, uint32_t colour);
    void line(int x1, int y1, int x2, int y2, uint32_t colour);
    // Upper-case letters, digits and " -+/.,;:()%#<>=" at `scale` pixels per font pixel;
    // answers the width drawn. Other characters are left blank.
    int text(int x, int y, const std::string &s, uint32_t colour, int scale = 2);
    static int text_width(const std::string &s, int scale = 2) { return int(s.size()) * 4 * scale; }

    bool write_png(const std::string &path) const;

  private:
    int w_, h_;
    std::vector<uint32_t> pixels_;
};

} // namespace playtest
