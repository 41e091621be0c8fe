// One picture being drawn: a Cairo surface with the script's palette, the piece
// grid of a tile sheet, the current origin and clip, and the text style.
#pragma once

#include <cairo.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

struct Point {
    double x = 0, y = 0;
};

enum class TextAlign { left, centre, right };

class Canvas {
  public:
    Canvas() = default;
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    // A fresh picture: opaque ones start black and are written without alpha,
    // the others start fully transparent.
    void create(int width, int height, bool opaque);
    // Before create: the picture is drawn `width` pixels wide (height in proportion)
    // whatever size the script names, every shape scaled, so an icon stays sharp at
    // each size a desktop asks for. 0: the script's own size.
    void set_output_width(int width) { output_width_ = width; }
    void save(const std::string &path) const;
    bool ready() const { return cr_ != nullptr; }

    // Palette: "name", "#rrggbb", "#rrggbbaa", each optionally "@alpha" (0..1).
    void define_colour(const std::string &name, const std::string &value);
    Colour colour(const std::string &spec) const;

    // Placement of the following commands.
    void set_piece_grid(int width, int height, int columns);
    void select_piece(int index);
    void set_origin(double x, double y);
    void clip(double x, double y, double w, double h);
    void reset_placement();

    // Shapes.
    void fill_all(const Colour &c);
    void erase(double x, double y, double w, double h);
    void rect(double x, double y, double w, double h, const Colour &c);
    void frame(double x, double y, double w, double h, const Colour &c, double line);
    void round_rect(double x, double y, double w, double h, double r, const Colour &c);
    void round_frame(double x, double y, double w, double h, double r, const Colour &c,
                     double line);
    void glow_frame(double x, double y, double w, double h, double r, const Colour &c, double line);
    void disc(double cx, double cy, double r, const Colour &c);
    void ring(double cx, double cy, double r, const Colour &c, double line);
    void arc(double cx, double cy, double r, double from_deg, double to_deg, const Colour &c,
             double line);
    void line(double x1, double y1, double x2, double y2, const Colour &c, double width);
    void glow_line(double x1, double y1, double x2, double y2, const Colour &c, double width);
    void polygon(const std::vector<Point> &points, const Colour &c);
    void polyline(const std::vector<Point> &points, const Colour &c, double width);
    void glow_polyline(const std::vector<Point> &points, const Colour &c, double width);
    void vertical_gradient(double x, double y, double w, double h, const Colour &top,
                           const Colour &bottom);
    void horizontal_gradient(double x, double y, double w, double h, const Colour &left,
                             const Colour &right);
    void radial_glow(double cx, double cy, double r, const Colour &inner, const Colour &outer);
    void stars(unsigned seed, int count, double x, double y, double w, double h, const Colour &c,
               double max_radius);
    void grid_lines(double x, double y, double w, double h, double step, const Colour &c,
                    double width);
    void hatch(double x, double y, double w, double h, double step, const Colour &c, double width);

    // Text, through Pango (fontconfig finds IPA Gothic for Japanese).
    void set_font(const std::string &family, const std::string &weight);
    void set_text_outline(const Colour &c, double width); // width 0: none
    void set_text_glow(const Colour &c, double radius);   // radius 0: none
    void text(double x, double y, double w, double size, const Colour &c, const std::string &s,
              TextAlign align);
    // Centred both ways in the box.
    void boxed_text(double x, double y, double w, double h, double size, const Colour &c,
                    const std::string &s);

    // Another language's picture: every text holding Japanese is drawn in the words
    // `translate` gives, in the face `family`, and must stay inside its box (btext)
    // or the piece or canvas it is drawn in; a text that does not is an error.
    // `translate` throws for a text it has no words for.
    using Translator = std::function<std::string(const std::string &japanese)>;
    void set_translation(Translator translate, const std::string &family);
    // In a translated picture, the following texts wider than `width` pixels are
    // drawn smaller until they fit (0: no limit). The Japanese picture ignores it.
    void set_fit_width(double width) { fit_width_ = width; }

  private:
    // The words, face and size a text is drawn in (translated or as written).
    struct Shown {
        std::string text, family;
        double size;
        bool translated;
    };
    Shown shown(const std::string &s, double size) const;
    // Throws when a translated text's ink leaves the rectangle.
    void check_inside(const Shown &t, double left, double top, double right, double bottom,
                      void *layout, double x, double y) const;
    void set_source(const Colour &c);
    // The script's coordinates onto the surface: identity, or the output scale.
    void base_matrix();
    void round_path(double x, double y, double w, double h, double r);
    void glow_current_path(const Colour &c, double line);
    void draw_layout(double x, double y, void *layout, const Colour &c);

    cairo_surface_t *surface_ = nullptr;
    cairo_t *cr_ = nullptr;
    int output_width_ = 0;
    double scale_ = 1;
    std::map<std::string, Colour> palette_;
    int piece_w_ = 0, piece_h_ = 0, piece_columns_ = 1;
    std::string font_family_ = "DejaVu Sans";
    std::string font_weight_ = "bold";
    Colour outline_colour_;
    double outline_width_ = 0;
    Colour glow_colour_;
    double glow_radius_ = 0;
    Translator translate_;
    std::string translated_family_;
    double fit_width_ = 0;
};
