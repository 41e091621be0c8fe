// What the editor draws, read from the headless draw log with real pictures in
// the game folder.
#include <gtest/gtest.h>

#include "shell/asset_table.h"
#include "tests/editor_session.h"

namespace {

// One drawing call as the log shows it.
struct Drawn {
    LogKind kind;
    int handle, x, y, transparent; // blend: handle = mode, x = opacity
    std::string text;
    bool operator==(const Drawn &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Drawn &d) {
    return out << "{" << int(d.kind) << " h" << d.handle << " (" << d.x << ", " << d.y << ") t"
               << d.transparent << " '" << d.text << "'}";
}

Drawn image(ImageHandle h, int x, int y, int transparent = 1) {
    return {LogKind::image, h, x, y, transparent, ""};
}
Drawn blend(int mode, int opacity) {
    return {LogKind::blend, mode, opacity, 0, 0, ""};
}
Drawn text(int x, int y, const std::string &s) {
    return {LogKind::text, 0, x, y, 0, s};
}

// Compares two draw sequences entry by entry, so a failure names the first difference.
void expect_drawn(const std::vector<Drawn> &got, const std::vector<Drawn> &want) {
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "entry " << i;
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = want.size(); i < got.size(); ++i)
        ADD_FAILURE() << "extra " << got[i];
}

std::vector<Drawn> drawn_in_pass(int pass) {
    std::vector<Drawn> out;
    for (const LogEntry &e : headless_log()) {
        if (e.pass != pass) continue;
        if (e.kind == LogKind::image) out.push_back(image(e.handle, e.x, e.y, e.transparent));
        // Opacity means nothing once blending is off.
        if (e.kind == LogKind::blend)
            out.push_back(blend(e.blend_mode, e.blend_mode == 0 ? 0 : e.blend_opacity));
        if (e.kind == LogKind::text) out.push_back(text(e.x, e.y, e.text));
    }
    return out;
}

void write_picture(const std::string &name, int w, int h) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    std::string path = "プログラム/protect/" + name;
    ASSERT_TRUE(write_png_file(path.c_str(), w, h, pixels.data(), false));
}

struct EditorDrawTest : EditorTest {
    void SetUp() override {
        EditorTest::SetUp();
        write_picture("edita01.png", 640, 480);
        write_picture("burokku01.png", 250, 250);
        write_picture("tamat.png", 50, 100);
    }
    ImageHandle block(int code) const { return asset.burokku01[code]; }
    ImageHandle cap() const { return asset.tamat[2]; }
    ImageHandle body() const { return asset.tamat[3]; }

    // Background, palette and selected piece, as every frame begins.
    std::vector<Drawn> backdrop(int fade, int selected) const {
        std::vector<Drawn> d = {blend(1, fade), image(asset.edita01, 0, 0, 0)};
        for (int k = 0; k < 8; ++k)
            for (int i = 0; i < 7; ++i)
                d.push_back(image(block(7 * k + i), 450 + 25 * i, 25 + 25 * k));
        d.push_back(image(block(56), 450, 225));
        d.push_back(image(block(selected), 575, 275));
        d.push_back(blend(0, 0));
        return d;
    }
};

TEST_F(EditorDrawTest, FirstFrameAfterStartShowsSpeedOneAndBothCapsAtTheCentre) {
    run({rest()});
    ASSERT_NE(asset.edita01, -1);
    ASSERT_NE(block(56), -1);
    std::vector<Drawn> want = backdrop(255, 0);
    want.push_back(image(cap(), 213, 452));
    want.push_back(image(cap(), 213, 452));
    want.push_back(text(5, 205, "1"));
    want.push_back(text(513, 455, "0")); // the half-width in figures
    expect_drawn(drawn_in_pass(1), want);
    for (const LogEntry &e : headless_log_of(LogKind::text)) {
        if (e.x == 5) {
            EXPECT_EQ(e.colour, make_color(255, 255, 255));
        }
    }
}

TEST_F(EditorDrawTest, GridBlocksAreDrawnColumnByColumnOverTheBackdrop) {
    run({rest()}, [] {
        editor_state.selected_code = 40;
        editor_cell(3, 5) = 99;
        editor_cell(3, 4) = 12;
        editor_cell(2, 9) = 56;
        editor_cell(4, 4) = 100; // no piece for it: not drawn, but kept
        editor_cell(5, 5) = -7;
        stages.user_stage_buffer.speed = 6;
        stages.user_stage_buffer.half_width = 2;
    });
    std::vector<Drawn> want = backdrop(255, 40);
    for (Drawn d :
         {image(block(56), 50, 225), image(block(12), 75, 100), image(block(99), 75, 125)})
        want.push_back(d);
    for (Drawn d : {image(body(), 213, 455), image(body(), 213, 455), image(body(), 214, 455),
                    image(body(), 212, 455), image(cap(), 215, 452), image(cap(), 211, 452),
                    text(5, 205, "6"), text(513, 455, "2")})
        want.push_back(d);
    expect_drawn(drawn_in_pass(1), want);
    EXPECT_EQ(editor_cell(4, 4), 100);
    EXPECT_EQ(editor_cell(5, 5), -7);
}

TEST_F(EditorDrawTest, TheFullPreviewSpansTheHalfWidthEachWay) {
    run({rest()}, [] { stages.user_stage_buffer.half_width = 190; });
    int bodies = 0, leftmost = 999, rightmost = -999;
    std::vector<std::pair<int, int>> caps;
    for (const LogEntry &e : headless_log_of(LogKind::image)) {
        if (e.handle == body()) {
            ++bodies;
            EXPECT_EQ(e.y, 455);
            leftmost = std::min(leftmost, e.x);
            rightmost = std::max(rightmost, e.x);
        }
        if (e.handle == cap()) caps.push_back({e.x, e.y});
    }
    EXPECT_EQ(bodies, 380);
    EXPECT_EQ(leftmost, 213 - 189);
    EXPECT_EQ(rightmost, 213 + 189);
    EXPECT_EQ(caps, (std::vector<std::pair<int, int>>{{403, 452}, {23, 452}}));
}

TEST_F(EditorDrawTest, TheBackdropFadesInByFiveAFrameAndStopsAt255) {
    run({rest(), rest(), rest()}, [] { loop.fade_level = 245; });
    EXPECT_EQ(drawn_in_pass(1)[0], blend(1, 245));
    EXPECT_EQ(drawn_in_pass(2)[0], blend(1, 250));
    EXPECT_EQ(drawn_in_pass(3)[0], blend(1, 255));
    EXPECT_EQ(loop.fade_level, 255);
}

TEST_F(EditorDrawTest, APickedPieceShowsBesideThePaletteFromTheNextFrame) {
    run({press(475, 50), rest()});
    // The pick comes after the backdrop is drawn: the old piece shows in its frame.
    EXPECT_EQ(drawn_in_pass(1)[59], image(block(0), 575, 275));
    EXPECT_EQ(drawn_in_pass(2)[59], image(block(8), 575, 275));
}

// The tool a press on the grid uses is ringed; the other two are not. The ring
// lies just outside the button's face, the tool's target rectangle.
TEST_F(EditorDrawTest, TheActiveToolIsRingedAndTheOthersAreNot) {
    struct Case {
        int tool;
        int x1, y1, x2, y2; // the face, edges exclusive
    } cases[] = {
        {EDITOR_TOOL_PLACE, 450, 375, 501, 401},
        {EDITOR_TOOL_OVERWRITE, 550, 325, 626, 351},
        {EDITOR_TOOL_ERASE, 550, 375, 601, 401},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        fresh_game();
        uint32_t corner = 0;
        run(
            {rest()}, [&] { editor_state.editor_tool = c.tool; },
            [&](int) { corner = headless_pixel(c.x1 - 2, c.y1 - 2); });
        std::vector<LogEntry> boxes = headless_log_of(LogKind::box);
        ASSERT_FALSE(boxes.empty());
        for (const LogEntry &b : boxes) {
            // Every box of the mark lies within two pixels of the active face.
            EXPECT_GE(b.x, c.x1 - 2);
            EXPECT_GE(b.y, c.y1 - 2);
            EXPECT_LE(b.x2, c.x2 + 2);
            EXPECT_LE(b.y2, c.y2 + 2);
        }
        bool ring = false;
        for (const LogEntry &b : boxes)
            ring = ring || (b.transparent == 0 && b.x == c.x1 - 2 && b.y == c.y1 - 2 &&
                            b.x2 == c.x2 + 2 && b.y2 == c.y2 + 2);
        EXPECT_TRUE(ring);
        // And it shows on the screen: the ring's corner is yellow.
        EXPECT_EQ(corner, 0xFFFFE24Au);
    }
}

TEST_F(EditorDrawTest, ThePaddleWidthShowsItsNumberAsItChanges) {
    // Held on "+" for three frames from 40: 41, 42, 43, each drawn after the change.
    run({press(560, 460), press(560, 460), press(560, 460)},
        [] { stages.user_stage_buffer.half_width = 40; });
    std::vector<std::string> shown;
    for (const LogEntry &e : headless_log_of(LogKind::text))
        if (e.x == 513 && e.y == 455) shown.push_back(e.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"41", "42", "43"}));
}

} // namespace
