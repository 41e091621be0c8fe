/*
 * Draws shapes and text onto one cairo image surface and writes it as a PNG. create must run
 * before any drawing; from then on coordinates are in the script's own units, and the base matrix
 * scales them to the output size. Choosing a piece moves the origin and clips all later drawing to
 * that piece. Shapes build a path, set the source colour and then fill or stroke, which also
 * clears the path. Text is first translated if needed, laid out by Pango, checked against its box
 * and only then drawn.
 */
#include "canvas.h"

#include "catalogue.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::runtime_error(std::string("bad hex digit '") + c + "'");
}

// Two digits make 0 to 255, scaled to cairo's 0 to 1: "ff" is 1 and "80" is 128 / 255, about
// 0.502. The caller must make sure that both digits exist.
double hex_byte(const std::string &s, size_t at) {
    return (hex_digit(s[at]) * 16 + hex_digit(s[at + 1])) / 255.0;
}

// The lengths 7 and 9 count the leading '#'. Without the last two digits the colour is opaque:
// "#ff8000" gives 1, 0.502, 0 and alpha 1.
Colour parse_hex(const std::string &s) {
    if (s.size() != 7 && s.size() != 9) throw std::runtime_error("colour #rrggbb[aa]: " + s);
    Colour c{hex_byte(s, 1), hex_byte(s, 3), hex_byte(s, 5), 1};
    if (s.size() == 9) c.a = hex_byte(s, 7);
    return c;
}

} // namespace

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

void Canvas::create(int width, int height, bool opaque) {
    // A canvas is created once; a second surface would replace the first without releasing it.
    if (cr_) throw std::runtime_error("canvas given twice");
    if (width <= 0 || height <= 0) throw std::runtime_error("canvas size must be positive");
    // With an output width set, the surface changes size but the script's coordinates do not: 640
    // x 480 at output width 1280 gives scale 2 and a 1280 x 960 surface. The height keeps at least
    // one row, however flat the picture.
    if (output_width_ > 0) {
        scale_ = double(output_width_) / width;
        height = std::max(1, int(std::lround(height * scale_)));
        width = output_width_;
    }
    surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width,
                                          height);
    cr_ = cairo_create(surface_);
    base_matrix();
    // An opaque picture starts black; the other kind starts fully transparent, as cairo clears new
    // surfaces.
    if (opaque) fill_all({0, 0, 0, 1});
}

void Canvas::save(const std::string &path) const {
    if (!cr_) throw std::runtime_error("nothing drawn: the script has no canvas line");
    // Finishes any pending drawing, so the pixels written are complete.
    cairo_surface_flush(surface_);
    if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

void Canvas::define_colour(const std::string &name, const std::string &value) {
    palette_[name] = colour(value);
}

Colour Canvas::colour(const std::string &spec) const {
    std::string base = spec;
    double alpha = 1;
    if (size_t at = spec.find('@'); at != std::string::npos) {
        base = spec.substr(0, at);
        alpha = std::stod(spec.substr(at + 1));
    }
    Colour c;
    if (!base.empty() && base[0] == '#') {
        c = parse_hex(base);
    } else {
        auto found = palette_.find(base);
        if (found == palette_.end()) throw std::runtime_error("unknown colour " + base);
        c = found->second;
    }
    c.a *= alpha;
    return c;
}

void Canvas::set_piece_grid(int width, int height, int columns) {
    if (width <= 0 || height <= 0 || columns <= 0)
        throw std::runtime_error("pieces W H COLUMNS must be positive");
    piece_w_ = width;
    piece_h_ = height;
    piece_columns_ = columns;
}

// Pieces count from 0, left to right and then down. With 4 columns of 32 x 16 pieces, number 6 is
// column 2, row 1, so its origin is (64, 16).
void Canvas::select_piece(int index) {
    // Zero width means that no grid was set; going on would also divide by a column count that was
    // never given.
    if (piece_w_ == 0) throw std::runtime_error("piece before pieces");
    if (index < 0) throw std::runtime_error("piece number must not be negative");
    double x = (index % piece_columns_) * piece_w_;
    double y = (index / piece_columns_) * piece_h_;
    // The origin must be set before the clip, because the clip rectangle is given in the piece's
    // own coordinates.
    reset_placement();
    set_origin(x, y);
    clip(0, 0, piece_w_, piece_h_);
}

void Canvas::base_matrix() {
    // Dropping to identity first discards any earlier origin, and the scale is then put back.
    // Without this, repeated calls would pile up.
    cairo_identity_matrix(cr_);
    if (scale_ != 1) cairo_scale(cr_, scale_, scale_);
}

// The origin counts from the picture's corner, not from the previous origin.
void Canvas::set_origin(double x, double y) {
    base_matrix();
    cairo_translate(cr_, x, y);
}

void Canvas::clip(double x, double y, double w, double h) {
    // cairo_clip can only narrow the current clip. Without the reset, moving to a second piece
    // would leave the overlap of both, which is nothing.
    cairo_reset_clip(cr_);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
}

void Canvas::reset_placement() {
    base_matrix();
    cairo_reset_clip(cr_);
}

void Canvas::set_source(const Colour &c) {
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
}

// Covers the whole surface whatever piece is selected, because matrix and clip are lifted inside
// the save and restore pair. The SOURCE operator replaces pixels, alpha included, instead of
// blending over them.
void Canvas::fill_all(const Colour &c) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_reset_clip(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    set_source(c);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

// Makes the rectangle transparent rather than painting it. The current origin and clip still
// apply, so erasing stays within the selected piece.
void Canvas::erase(double x, double y, double w, double h) {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Canvas::rect(double x, double y, double w, double h, const Colour &c) {
    set_source(c);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
}

void Canvas::frame(double x, double y, double w, double h, const Colour &c, double line) {
    // The outline lies inside the rectangle, so pieces never spill into their neighbours.
    set_source(c);
    cairo_set_line_width(cr_, line);
    cairo_rectangle(cr_, x + line / 2, y + line / 2, w - line, h - line);
    cairo_stroke(cr_);
}

void Canvas::round_path(double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corner arcs overlap; at the limit the
    // short sides become half circles.
    r = std::min(r, std::min(w, h) / 2);
    // Starts afresh, so no line is drawn from an earlier point to the first arc. The arcs go
    // clockwise from the top right corner, and cairo joins them with the straight sides.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Canvas::round_rect(double x, double y, double w, double h, double r, const Colour &c) {
    round_path(x, y, w, h, r);
    set_source(c);
    cairo_fill(cr_);
}

void Canvas::round_frame(double x, double y, double w, double h, double r, const Colour &c,
                         double line) {
    // Inset like frame, so the ink stays inside the rectangle. The radius applies to the middle of
    // the line, not to its outer edge.
    round_path(x + line / 2, y + line / 2, w - line, h - line, r);
    set_source(c);
    cairo_set_line_width(cr_, line);
    cairo_stroke(cr_);
}

// A neon tube: soft wide strokes of the colour under a bright core.
void Canvas::glow_current_path(const Colour &c, double line) {
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    // Widest and faintest first: a line of 2 is stroked at 12, 8 and 5. The strokes overlap, so
    // the halo grows stronger towards the middle.
    const double widths[] = {line + 10, line + 6, line + 3};
    const double alphas[] = {0.10, 0.18, 0.35};
    for (int i = 0; i < 3; ++i) {
        set_source({c.r, c.g, c.b, c.a * alphas[i]});
        cairo_set_line_width(cr_, widths[i]);
        // Keeps the path for the next stroke; a plain cairo_stroke would clear it and leave the
        // later ones nothing to draw. Only the final core stroke lets it go.
        cairo_stroke_preserve(cr_);
    }
    set_source(c);
    cairo_set_line_width(cr_, line);
    cairo_stroke_preserve(cr_);
    // The white core is a third of the line's width, but never thinner than 1.
    set_source({1, 1, 1, c.a * 0.55});
    cairo_set_line_width(cr_, std::max(1.0, line / 3));
    cairo_stroke(cr_);
    // Back to cairo's defaults, since frame, line and arc do not set caps or joins and would
    // inherit the round ones.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
}

void Canvas::glow_frame(double x, double y, double w, double h, double r, const Colour &c,
                        double line) {
    // The path is not inset as in frame, so the glow spreads outside the rectangle by half its
    // widest stroke: 6 for a line of 2.
    round_path(x, y, w, h, r);
    glow_current_path(c, line);
}

void Canvas::disc(double cx, double cy, double r, const Colour &c) {
    // Without a new sub-path, cairo would join any current point to the start of the arc.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
    set_source(c);
    cairo_fill(cr_);
}

void Canvas::ring(double cx, double cy, double r, const Colour &c, double line) {
    arc(cx, cy, r, 0, 360, c, line);
}

void Canvas::arc(double cx, double cy, double r, double from_deg, double to_deg, const Colour &c,
                 double line) {
    cairo_new_sub_path(cr_);
    // Angles start at the right and run clockwise, as y points down: 0 to 90 degrees is the lower
    // right quarter. If the end is below the start, cairo adds full turns until it is not.
    cairo_arc(cr_, cx, cy, r, from_deg * M_PI / 180, to_deg * M_PI / 180);
    set_source(c);
    cairo_set_line_width(cr_, line);
    cairo_stroke(cr_);
}

void Canvas::line(double x1, double y1, double x2, double y2, const Colour &c, double width) {
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    set_source(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Canvas::glow_line(double x1, double y1, double x2, double y2, const Colour &c, double width) {
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    glow_current_path(c, width);
}

void Canvas::polygon(const std::vector<Point> &points, const Colour &c) {
    // Checked before points[0] is read, so an empty list throws instead of reading out of range.
    if (points.size() < 3) throw std::runtime_error("a polygon needs three points");
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
    set_source(c);
    cairo_fill(cr_);
}

void Canvas::polyline(const std::vector<Point> &points, const Colour &c, double width) {
    if (points.size() < 2) throw std::runtime_error("a polyline needs two points");
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, points[i].x, points[i].y);
    set_source(c);
    cairo_set_line_width(cr_, width);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr_);
    // Puts the default caps and joins back for later strokes, as glow_current_path does.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
}

void Canvas::glow_polyline(const std::vector<Point> &points, const Colour &c, double width) {
    if (points.size() < 2) throw std::runtime_error("a polyline needs two points");
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, points[i].x, points[i].y);
    glow_current_path(c, width);
}

void Canvas::vertical_gradient(double x, double y, double w, double h, const Colour &top,
                               const Colour &bottom) {
    // Only y matters for a vertical axis, so both x values can be 0. The axis spans exactly the
    // rectangle, putting the two colours on its top and bottom edges.
    cairo_pattern_t *p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr_, p);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
    // Drops our own reference; the context holds its own for as long as the pattern is its source.
    cairo_pattern_destroy(p);
}

void Canvas::horizontal_gradient(double x, double y, double w, double h, const Colour &left,
                                 const Colour &right) {
    cairo_pattern_t *p = cairo_pattern_create_linear(x, 0, x + w, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, left.r, left.g, left.b, left.a);
    cairo_pattern_add_color_stop_rgba(p, 1, right.r, right.g, right.b, right.a);
    cairo_set_source(cr_, p);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
}

void Canvas::radial_glow(double cx, double cy, double r, const Colour &inner, const Colour &outer) {
    // Goes from the inner colour at the centre to the outer one at radius r. Nothing is painted
    // beyond r, so an outer colour that is not transparent leaves a visible edge.
    cairo_pattern_t *p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr_, p);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
}

void Canvas::stars(unsigned seed, int count, double x, double y, double w, double h,
                   const Colour &c, double max_radius) {
    // A small generator of our own so the same script always gives the same sky.
    unsigned state = seed * 2654435761u + 12345u;
    auto next = [&state] {
        // Unsigned arithmetic wraps by definition, which the generator depends on. Changing a
        // constant here changes the sky of every script that draws stars.
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits and divides the remaining 24 by 2^24, giving a value from 0 up to
        // but not including 1.
        return (state >> 8) / 16777216.0;
    };
    for (int i = 0; i < count; ++i) {
        // Each star takes four numbers in a fixed order: x, y, radius, alpha. Reordering or adding
        // a call would move the stars, while a larger count keeps the earlier ones and adds more.
        double sx = x + next() * w, sy = y + next() * h;
        double r = 0.4 + next() * (max_radius - 0.4);
        double a = 0.35 + next() * 0.65;
        disc(sx, sy, r, {c.r, c.g, c.b, c.a * a});
    }
}

void Canvas::grid_lines(double x, double y, double w, double h, double step, const Colour &c,
                        double width) {
    // A step of zero would never move the loops below forward.
    if (step <= 0) throw std::runtime_error("grid step must be positive");
    set_source(c);
    cairo_set_line_width(cr_, width);
    // The small margin keeps the last line when repeated additions round slightly above the edge:
    // w = 100 with step 10 gives 11 lines. Adding 0.5 centres a line of width 1 on one pixel
    // column at scale 1.
    for (double gx = x; gx <= x + w + 0.01; gx += step) {
        cairo_move_to(cr_, gx + 0.5, y);
        cairo_line_to(cr_, gx + 0.5, y + h);
    }
    for (double gy = y; gy <= y + h + 0.01; gy += step) {
        cairo_move_to(cr_, x, gy + 0.5);
        cairo_line_to(cr_, x + w, gy + 0.5);
    }
    cairo_stroke(cr_);
}

void Canvas::hatch(double x, double y, double w, double h, double step, const Colour &c,
                   double width) {
    if (step <= 0) throw std::runtime_error("hatch step must be positive");
    cairo_save(cr_);
    // The slanted lines run past the rectangle at both sides, so they are cut to it. This narrows
    // any piece clip already set, and the restore brings that clip back.
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    set_source(c);
    cairo_set_line_width(cr_, width);
    // Every line rises at 45 degrees from the bottom edge to the top. Starting at -h covers the
    // upper left corner too: w = 100, h = 20 and step 10 give d from -20 to 90, 12 lines.
    for (double d = -h; d < w; d += step) {
        cairo_move_to(cr_, x + d, y + h);
        cairo_line_to(cr_, x + d + h, y);
    }
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

// The names are only stored here; an unknown weight throws later, when text is laid out.
void Canvas::set_font(const std::string &family, const std::string &weight) {
    font_family_ = family;
    font_weight_ = weight;
}

void Canvas::set_text_outline(const Colour &c, double width) {
    outline_colour_ = c;
    outline_width_ = width;
}

void Canvas::set_text_glow(const Colour &c, double radius) {
    glow_colour_ = c;
    glow_radius_ = radius;
}

// Paints from back to front: glow, outline, then the letters. Another order would let the wide
// strokes cover the letters.
void Canvas::draw_layout(double x, double y, void *layout_ptr, const Colour &c) {
    auto *layout = static_cast<PangoLayout *>(layout_ptr);
    if (glow_radius_ > 0) {
        // Soft halo: the text's outline stroked wide and faint, a few times.
        for (int i = 3; i >= 1; --i) {
            cairo_move_to(cr_, x, y);
            pango_cairo_layout_path(cr_, layout);
            set_source({glow_colour_.r, glow_colour_.g, glow_colour_.b, glow_colour_.a * 0.16});
            // The widest stroke comes first: radius 6 gives widths 12, 8 and 4. Half of 12 lies
            // outside the letter's edge, so the halo reaches exactly the radius.
            cairo_set_line_width(cr_, glow_radius_ * i / 1.5);
            cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr_);
        }
    }
    if (outline_width_ > 0) {
        cairo_move_to(cr_, x, y);
        pango_cairo_layout_path(cr_, layout);
        set_source(outline_colour_);
        // Doubled because the inner half of the stroke ends up under the letters, leaving the
        // asked width visible around them.
        cairo_set_line_width(cr_, outline_width_ * 2);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr_);
    }
    // The strokes above cleared the current point, so it is set again before the letters are
    // shown.
    cairo_move_to(cr_, x, y);
    set_source(c);
    pango_cairo_show_layout(cr_, layout);
}

namespace {

// Returns a new layout that the caller must release with g_object_unref.
PangoLayout *make_layout(cairo_t *cr, const std::string &family, const std::string &weight,
                         double size, const std::string &s) {
    PangoLayout *layout = pango_cairo_create_layout(cr);
    PangoFontDescription *font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    PangoWeight w = PANGO_WEIGHT_NORMAL;
    if (weight == "bold")
        w = PANGO_WEIGHT_BOLD;
    else if (weight == "heavy")
        w = PANGO_WEIGHT_HEAVY;
    else if (weight != "normal")
        throw std::runtime_error("font weight normal, bold or heavy");
    pango_font_description_set_weight(font, w);
    // An absolute size is in drawing units rather than points, so it does not depend on a screen
    // resolution.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    // The layout has taken its own copy of the description.
    pango_font_description_free(font);
    pango_layout_set_text(layout, s.c_str(), -1);
    return layout;
}

} // namespace

void Canvas::set_translation(Translator translate, const std::string &family) {
    translate_ = std::move(translate);
    translated_family_ = family;
}

Canvas::Shown Canvas::shown(const std::string &s, double size) const {
    if (!translate_ || !has_japanese(s)) return {s, font_family_, size, false};
    // Called before the family is checked, so the translator sees the Japanese texts even when the
    // picture keeps the original words.
    std::string words = translate_(s);
    // No face: the texts are only listed, the picture drawn as written.
    if (translated_family_.empty()) return {s, font_family_, size, false};
    return {words, translated_family_, size, true};
}

void Canvas::check_inside(const Shown &t, double left, double top, double right, double bottom,
                          void *layout, double x, double y) const {
    // Text drawn as written is never checked; only a translation can throw here.
    if (!t.translated) return;
    PangoRectangle ink;
    // The ink rectangle is relative to the layout's origin, so x and y are added to compare it
    // with the box. Half a unit of overhang on each side is allowed.
    pango_layout_get_pixel_extents(static_cast<PangoLayout *>(layout), &ink, nullptr);
    // Outlines and glows may spill; the letters themselves may not.
    double x1 = x + ink.x, y1 = y + ink.y, x2 = x1 + ink.width, y2 = y1 + ink.height;
    if (x1 < left - 0.5 || y1 < top - 0.5 || x2 > right + 0.5 || y2 > bottom + 0.5) {
        char box[160];
        std::snprintf(box, sizeof box,
                      "(%.0f,%.0f)-(%.0f,%.0f) leaves its box (%.0f,%.0f)-(%.0f,%.0f)", x1, y1, x2,
                      y2, left, top, right, bottom);
        throw std::runtime_error("the text \"" + t.text + "\" " + box);
    }
}

void Canvas::text(double x, double y, double w, double size, const Colour &c, const std::string &s,
                  TextAlign align) {
    Shown t = shown(s, size);
    PangoLayout *layout = make_layout(cr_, t.family, font_weight_, t.size, t.text);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    // Only translated text shrinks, by half a unit at a time and not below 6: size 12 can take at
    // most 12 steps. A fit width of 0 turns this off.
    while (t.translated && fit_width_ > 0 && logical.width > fit_width_ && t.size > 6) {
        g_object_unref(layout);
        t.size -= 0.5;
        layout = make_layout(cr_, t.family, font_weight_, t.size, t.text);
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
    }
    double left = x;
    // Alignment uses the logical width, the text's advance, not its ink: w = 100 and a width of 40
    // start the text at x + 30.
    if (align == TextAlign::centre) left = x + (w - logical.width) / 2.0;
    if (align == TextAlign::right) left = x + w - logical.width;
    // The box of a free text is the piece or the picture it is drawn in.
    double x1, y1, x2, y2;
    // Given in the current coordinates, the same ones as left and y, so the check needs no
    // conversion.
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    try {
        check_inside(t, x1, y1, x2, y2, layout, left, y);
    } catch (...) {
        // The layout is a plain reference that no destructor releases, so it is given back before
        // the exception goes on.
        g_object_unref(layout);
        throw;
    }
    draw_layout(left, y, layout, c);
    g_object_unref(layout);
}

void Canvas::boxed_text(double x, double y, double w, double h, double size, const Colour &c,
                        const std::string &s) {
    Shown t = shown(s, size);
    PangoLayout *layout = make_layout(cr_, t.family, font_weight_, t.size, t.text);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // A translation too long for its box is drawn smaller until it fits.
    while (t.translated && (ink.width > w || ink.height > h) && t.size > 6) {
        g_object_unref(layout);
        t.size -= 0.5;
        layout = make_layout(cr_, t.family, font_weight_, t.size, t.text);
        pango_layout_get_pixel_extents(layout, &ink, &logical);
    }
    // Centre the ink, not the line box, so short words sit truly in the middle.
    double left = x + (w - ink.width) / 2.0 - ink.x;
    // Taking off the ink's offset turns a position for the ink into one for the layout's origin.
    // Across, w = 100, ink width 40 and ink.x 3 give left = x + 27, and the ink begins at x + 30.
    double top = y + (h - ink.height) / 2.0 - ink.y;
    try {
        // The limit is the caller's box, not the clip. A translation that is still too large when
        // the shrinking stops is reported here and not drawn.
        check_inside(t, x, y, x + w, y + h, layout, left, top);
    } catch (...) {
        g_object_unref(layout);
        throw;
    }
    draw_layout(left, top, layout, c);
    g_object_unref(layout);
}
