/*
 * Turns one parsed script command into a call on the canvas. The name is looked up in a table of
 * small functions, and the one found receives the canvas and the command's tokens wrapped in a
 * checked reader. Entries check their argument count before drawing, then read numbers as
 * expressions, colours through the canvas and words as written. Faults found here are thrown as
 * std::runtime_error, so a command with the wrong count draws nothing.
 */
#include "commands.h"

#include <functional>
#include <map>
#include <stdexcept>

#include "expression.h"

namespace {

// The arguments of one command, read by position.
class Args {
  public:
    // Only references are kept, so an Args must not outlive the canvas, name and tokens it was
    // given.
    Args(Canvas &canvas, const std::string &name, const std::vector<Token> &tokens)
        : canvas_(canvas), name_(name), tokens_(tokens) {}

    size_t count() const { return tokens_.size(); }
    // The usage text doubles as the error message: rect with four arguments throws "rect: rect X Y
    // W H COLOUR".
    void expect(size_t n, const char *usage) const {
        if (tokens_.size() != n) fail(usage);
    }
    void expect_at_least(size_t n, const char *usage) const {
        if (tokens_.size() < n) fail(usage);
    }
    // The expression is evaluated anew at each call. Entries that need a whole number cast the
    // result, which cuts the fraction towards zero: 2.9 becomes 2.
    double num(size_t i) const { return evaluate_expression(at(i).text); }
    // The colour is resolved when the command runs and returned by value, so a later change to the
    // palette does not reach shapes already drawn.
    Colour colour(size_t i) const { return canvas_.colour(at(i).text); }
    const std::string &str(size_t i) const { return at(i).text; }
    std::vector<Point> points(size_t from) const {
        // `from` must not exceed the token count, because the subtraction is unsigned and would
        // wrap; the callers check a minimum count first. For example, poly with 8 tokens has 7
        // left after its colour, an odd number, and fails.
        if ((tokens_.size() - from) % 2 != 0) fail("points come in x y pairs");
        std::vector<Point> out;
        for (size_t i = from; i + 1 < tokens_.size(); i += 2)
            out.push_back({num(i), num(i + 1)});
        return out;
    }

  private:
    const Token &at(size_t i) const {
        // Backs up the count checks: an index past the end throws instead of reading outside the
        // vector.
        if (i >= tokens_.size()) fail("too few arguments");
        return tokens_[i];
    }
    [[noreturn]] void fail(const std::string &what) const {
        throw std::runtime_error(name_ + ": " + what);
    }
    Canvas &canvas_;
    const std::string &name_;
    const std::vector<Token> &tokens_;
};

using Command = std::function<void(Canvas &, const Args &)>;

const std::map<std::string, Command> &command_table() {
    // Built on the first call and shared by later ones. Names must be unique, since the map holds
    // one entry per key. C++ leaves the order in which call arguments are evaluated open, so when
    // two arguments of a command are bad, either may be the one reported.
    static const std::map<std::string, Command> table = {
        // Picture and placement.
        {"canvas",
         [](Canvas &c, const Args &a) {
             a.expect_at_least(2, "canvas W H [opaque]");
             // The third word is optional, so the count is tested before str(2) is read; otherwise
             // a plain "canvas W H" would throw.
             bool opaque = a.count() > 2 && a.str(2) == "opaque";
             c.create(static_cast<int>(a.num(0)), static_cast<int>(a.num(1)), opaque);
         }},
        {"colour",
         [](Canvas &c, const Args &a) {
             a.expect(2, "colour NAME VALUE");
             // The value is passed on as text, because the canvas reads colour specs itself.
             c.define_colour(a.str(0), a.str(1));
         }},
        {"pieces",
         [](Canvas &c, const Args &a) {
             a.expect(3, "pieces W H COLUMNS");
             c.set_piece_grid(static_cast<int>(a.num(0)), static_cast<int>(a.num(1)),
                              static_cast<int>(a.num(2)));
         }},
        {"piece",
         [](Canvas &c, const Args &a) {
             a.expect(1, "piece N");
             c.select_piece(static_cast<int>(a.num(0)));
         }},
        {"origin",
         [](Canvas &c, const Args &a) {
             a.expect(2, "origin X Y");
             // The reset has to come before set_origin; in the other order it would undo the
             // origin just set.
             c.reset_placement();
             c.set_origin(a.num(0), a.num(1));
         }},
        {"clip",
         [](Canvas &c, const Args &a) {
             a.expect(4, "clip X Y W H");
             // Unlike origin, this does not reset the placement first, so a script can set an
             // origin and then clip.
             c.clip(a.num(0), a.num(1), a.num(2), a.num(3));
         }},
        {"whole",
         [](Canvas &c, const Args &a) {
             a.expect(0, "whole");
             c.reset_placement();
         }},
        // Shapes.
        {"fill",
         [](Canvas &c, const Args &a) {
             a.expect(1, "fill COLOUR");
             c.fill_all(a.colour(0));
         }},
        {"erase",
         [](Canvas &c, const Args &a) {
             a.expect(4, "erase X Y W H");
             c.erase(a.num(0), a.num(1), a.num(2), a.num(3));
         }},
        {"rect",
         [](Canvas &c, const Args &a) {
             a.expect(5, "rect X Y W H COLOUR");
             c.rect(a.num(0), a.num(1), a.num(2), a.num(3), a.colour(4));
         }},
        {"frame",
         [](Canvas &c, const Args &a) {
             a.expect(6, "frame X Y W H COLOUR LINE");
             c.frame(a.num(0), a.num(1), a.num(2), a.num(3), a.colour(4), a.num(5));
         }},
        {"round",
         [](Canvas &c, const Args &a) {
             // The radius stands before the colour here, and the framed variants below add their
             // line width after it.
             a.expect(6, "round X Y W H RADIUS COLOUR");
             c.round_rect(a.num(0), a.num(1), a.num(2), a.num(3), a.num(4), a.colour(5));
         }},
        {"roundframe",
         [](Canvas &c, const Args &a) {
             a.expect(7, "roundframe X Y W H RADIUS COLOUR LINE");
             c.round_frame(a.num(0), a.num(1), a.num(2), a.num(3), a.num(4), a.colour(5), a.num(6));
         }},
        {"neonframe",
         [](Canvas &c, const Args &a) {
             a.expect(7, "neonframe X Y W H RADIUS COLOUR LINE");
             c.glow_frame(a.num(0), a.num(1), a.num(2), a.num(3), a.num(4), a.colour(5), a.num(6));
         }},
        {"disc",
         [](Canvas &c, const Args &a) {
             a.expect(4, "disc CX CY R COLOUR");
             c.disc(a.num(0), a.num(1), a.num(2), a.colour(3));
         }},
        {"ring",
         [](Canvas &c, const Args &a) {
             a.expect(5, "ring CX CY R COLOUR LINE");
             c.ring(a.num(0), a.num(1), a.num(2), a.colour(3), a.num(4));
         }},
        {"arc",
         [](Canvas &c, const Args &a) {
             a.expect(7, "arc CX CY R FROM_DEG TO_DEG COLOUR LINE");
             c.arc(a.num(0), a.num(1), a.num(2), a.num(3), a.num(4), a.colour(5), a.num(6));
         }},
        {"line",
         [](Canvas &c, const Args &a) {
             a.expect(6, "line X1 Y1 X2 Y2 COLOUR WIDTH");
             c.line(a.num(0), a.num(1), a.num(2), a.num(3), a.colour(4), a.num(5));
         }},
        {"neonline",
         [](Canvas &c, const Args &a) {
             a.expect(6, "neonline X1 Y1 X2 Y2 COLOUR WIDTH");
             c.glow_line(a.num(0), a.num(1), a.num(2), a.num(3), a.colour(4), a.num(5));
         }},
        {"poly",
         [](Canvas &c, const Args &a) {
             // Seven arguments are one colour and three corners, the fewest that enclose an area.
             a.expect_at_least(7, "poly COLOUR X1 Y1 X2 Y2 X3 Y3 ...");
             c.polygon(a.points(1), a.colour(0));
         }},
        {"polyline",
         [](Canvas &c, const Args &a) {
             // Six arguments are a colour, a width and two points. Colour and width lead because
             // the points run on to the end of the command; the canvas method takes the points
             // first, so the order changes in the call.
             a.expect_at_least(6, "polyline COLOUR WIDTH X1 Y1 X2 Y2 ...");
             c.polyline(a.points(2), a.colour(0), a.num(1));
         }},
        {"neonpolyline",
         [](Canvas &c, const Args &a) {
             a.expect_at_least(6, "neonpolyline COLOUR WIDTH X1 Y1 X2 Y2 ...");
             c.glow_polyline(a.points(2), a.colour(0), a.num(1));
         }},
        {"vgrad",
         [](Canvas &c, const Args &a) {
             a.expect(6, "vgrad X Y W H TOP BOTTOM");
             c.vertical_gradient(a.num(0), a.num(1), a.num(2), a.num(3), a.colour(4), a.colour(5));
         }},
        {"hgrad",
         [](Canvas &c, const Args &a) {
             a.expect(6, "hgrad X Y W H LEFT RIGHT");
             c.horizontal_gradient(a.num(0), a.num(1), a.num(2), a.num(3), a.colour(4),
                                   a.colour(5));
         }},
        {"glow",
         [](Canvas &c, const Args &a) {
             // Takes an inner and an outer colour and no line width, unlike the neon commands,
             // which call the canvas's glow_ methods with one colour and a width.
             a.expect(5, "glow CX CY R INNER OUTER");
             c.radial_glow(a.num(0), a.num(1), a.num(2), a.colour(3), a.colour(4));
         }},
        {"stars",
         [](Canvas &c, const Args &a) {
             a.expect(8, "stars SEED COUNT X Y W H COLOUR MAX_RADIUS");
             // The seed must not be negative, because converting a negative double to unsigned is
             // undefined in C++. Seed and count lose their fractions; the position, size and
             // radius keep theirs.
             c.stars(static_cast<unsigned>(a.num(0)), static_cast<int>(a.num(1)), a.num(2),
                     a.num(3), a.num(4), a.num(5), a.colour(6), a.num(7));
         }},
        {"gridlines",
         [](Canvas &c, const Args &a) {
             a.expect(7, "gridlines X Y W H STEP COLOUR WIDTH");
             c.grid_lines(a.num(0), a.num(1), a.num(2), a.num(3), a.num(4), a.colour(5), a.num(6));
         }},
        {"hatch",
         [](Canvas &c, const Args &a) {
             a.expect(7, "hatch X Y W H STEP COLOUR WIDTH");
             c.hatch(a.num(0), a.num(1), a.num(2), a.num(3), a.num(4), a.colour(5), a.num(6));
         }},
        // Text.
        {"font",
         [](Canvas &c, const Args &a) {
             a.expect(2, "font \"FAMILY\" normal|bold|heavy");
             // Sets the style for texts that follow and draws nothing itself, so it has to come
             // before the text it is meant for.
             c.set_font(a.str(0), a.str(1));
         }},
        {"textoutline",
         [](Canvas &c, const Args &a) {
             // The one-word form is handled before the count check, which would refuse it. Width 0
             // is what turns the outline off, so the default colour passed with it does not
             // matter. One argument other than none falls through and fails with the usage text.
             if (a.count() == 1 && a.str(0) == "none") return c.set_text_outline({}, 0);
             a.expect(2, "textoutline COLOUR WIDTH | textoutline none");
             c.set_text_outline(a.colour(0), a.num(1));
         }},
        {"textglow",
         [](Canvas &c, const Args &a) {
             // Same pattern as textoutline, with radius 0 as the off value.
             if (a.count() == 1 && a.str(0) == "none") return c.set_text_glow({}, 0);
             a.expect(2, "textglow COLOUR RADIUS | textglow none");
             c.set_text_glow(a.colour(0), a.num(1));
         }},
        {"fit",
         [](Canvas &c, const Args &a) {
             a.expect(1, "fit WIDTH (0: none)");
             c.set_fit_width(a.num(0));
         }},
        {"text",
         [](Canvas &c, const Args &a) {
             a.expect(5, "text X Y SIZE COLOUR \"TEXT\"");
             // The 0 is the canvas method's width parameter, which this command does not offer, so
             // the script's third argument becomes the fourth value after it. ctext and rtext do
             // the same and differ only in the alignment, which decides whether X is the left
             // edge, the centre or the right edge.
             c.text(a.num(0), a.num(1), 0, a.num(2), a.colour(3), a.str(4), TextAlign::left);
         }},
        {"ctext",
         [](Canvas &c, const Args &a) {
             a.expect(5, "ctext CENTRE_X Y SIZE COLOUR \"TEXT\"");
             c.text(a.num(0), a.num(1), 0, a.num(2), a.colour(3), a.str(4), TextAlign::centre);
         }},
        {"rtext",
         [](Canvas &c, const Args &a) {
             a.expect(5, "rtext RIGHT_X Y SIZE COLOUR \"TEXT\"");
             c.text(a.num(0), a.num(1), 0, a.num(2), a.colour(3), a.str(4), TextAlign::right);
         }},
        {"btext",
         [](Canvas &c, const Args &a) {
             a.expect(7, "btext X Y W H SIZE COLOUR \"TEXT\"");
             // Here the script does give a width and height, and no alignment is passed because
             // the text is centred in that box.
             c.boxed_text(a.num(0), a.num(1), a.num(2), a.num(3), a.num(4), a.colour(5), a.str(6));
         }},
    };
    return table;
}

} // namespace

void run_command(Canvas &canvas, const std::string &name, const std::vector<Token> &tokens) {
    const auto &table = command_table();
    auto found = table.find(name);
    // Tested before the picture check, so a misspelt name is reported as unknown even when no
    // canvas exists yet.
    if (found == table.end()) throw std::runtime_error("unknown command " + name);
    // Drawing needs the Cairo context that ready() tests for. Two commands are let through without
    // it: canvas, which creates the picture, and colour, which only defines a palette entry.
    if (!canvas.ready() && name != "canvas" && name != "colour")
        throw std::runtime_error(name + " before canvas");
    // The temporary Args lives until the call returns, which is as long as its references are
    // needed.
    found->second(canvas, Args(canvas, name, tokens));
}
