// The records of the whole game's state, and the calls that reset, hash and copy
// them all at once.
#include "state/game_state.h"

#include <type_traits>
#include <vector>

#include "platform/platform.h"

// Defines the global records and walks them generically to reset, hash, copy and compare them. Two
// levels of visitor carry the work: each_record pairs up the same record from two states, and the
// each_field overloads hand out one record's fields with their names. Hashes are built from fields
// into one value per part, then from those values into the whole. The pause and options records
// stay outside the walk over parts, so copying, hashing and comparing each handle them in a step
// of their own. The order of records and fields goes into the hash, so reordering a list changes
// the hash of an unchanged game.
LoopState loop;
ProgressRecord progress;
MenuState menu;
AssetTable asset;
RunState run;
BallPool ball_pool;
GridPassState grid_state;
StageRecords stages;
EditorState editor_state;
PauseState pause_state;
OptionsState options_state;

// Fills the table through an int pointer, so a handle added to AssetTable is reset without a
// change here. This needs the table to hold nothing but ints. Only the numbers are overwritten; no
// picture is released.
void reset_asset_table() {
    ImageHandle *first = reinterpret_cast<ImageHandle *>(&asset);
    static_assert(sizeof(AssetTable) % sizeof(int) == 0);
    for (size_t i = 0; i < sizeof(AssetTable) / sizeof(int); ++i)
        first[i] = -1;
}

void reset_ball_pool() {
    ball_pool = {};
}

void reset_grid_state() {
    grid_state = {};
}

// Meant for program start, not for the start of a run: clearing grid_state would cut off ghosts
// that are to go on fading into the next run. The grid being played lives in stages and is left
// alone.
void reset_run_state() {
    run = {};
    reset_ball_pool();
    reset_grid_state();
}

void reset_editor_state() {
    editor_state = {};
}

void reset_game_state() {
    loop = {};
    progress = {};
    menu = {};
    stages = {};
    reset_asset_table();
    reset_run_state();
    reset_editor_state();
    pause_state = {};
    options_state = {};
}

// ---- Every field, by name ----------------------------------------------------
// Each record lists its fields for a visitor f(name, field). A field is an integer
// or an array of integers. A record that gains a field must list it here; the
// state tests check that the listed fields fill each record exactly.

namespace {

template <class F> void each_field(const LoopState &s, F &&f) {
    f("screen_state", s.screen_state);
    f("fade_level", s.fade_level);
    f("music_started", s.music_started);
    f("control_mode", s.control_mode);
    f("paddle_x", s.paddle_x);
    f("key_hold", s.key_hold);
    f("mouse_x", s.mouse_x);
    f("mouse_y", s.mouse_y);
    f("mouse_sample_x", s.mouse_sample_x);
    f("mouse_sample_y", s.mouse_sample_y);
    f("mouse_sample_timer", s.mouse_sample_timer);
}

template <class F> void each_field(const ProgressRecord &s, F &&f) {
    f("ball_stock", s.ball_stock);
    f("reserved", s.reserved);
    f("overall_best", s.overall_best);
    f("high_scores", s.high_scores);
    f("unlocked", s.unlocked);
}

template <class F> void each_field(const MenuState &s, F &&f) {
    f("menu_shot_active", s.menu_shot_active);
    f("menu_shot_x", s.menu_shot_x);
    f("menu_shot_y", s.menu_shot_y);
    f("stage_scroll", s.stage_scroll);
    f("scroll_direction", s.scroll_direction);
    f("staff_roll_y", s.staff_roll_y);
}

// The asset table is handles only: they are taken as one array in table order.
template <class F> void each_field(const AssetTable &s, F &&f) {
    using Handles = int[sizeof(AssetTable) / sizeof(int)];
    // Being one array over the whole table, this takes in new handles by itself, and its listed
    // bytes equal the record's size by construction. A difference is named by position, as in
    // "asset.handle[5]".
    f("handle", *reinterpret_cast<const Handles *>(&s));
}

template <class F> void each_field(const RunState &s, F &&f) {
    f("run_stage", s.run_stage);
    f("run_speed", s.run_speed);
    f("run_half_width", s.run_half_width);
    f("score", s.score);
    f("stock_at_start", s.stock_at_start);
    f("clear_count", s.clear_count);
    f("end_latch", s.end_latch);
    f("pierce_mode", s.pierce_mode);
    f("pierce_start", s.pierce_start);
    f("hud_colour", s.hud_colour);
}

template <class F> void each_field(const BallPool &s, F &&f) {
    f("active", s.active);
    f("x", s.x);
    f("y", s.y);
    f("dir_x", s.dir_x);
    f("dir_y", s.dir_y);
    f("balls_on_screen", s.balls_on_screen);
}

template <class F> void each_field(const GridPassState &s, F &&f) {
    f("fade_grid", s.fade_grid);
    f("ball_index", s.ball_index);
}

template <class F> void each_field(const StageRecords &s, F &&f) {
    f("play_grid", s.play_grid);
    f("editor.editor_grid", s.editor.editor_grid);
    f("editor.valid_marker", s.editor.valid_marker);
    f("user_stage_buffer.grid", s.user_stage_buffer.grid);
    f("user_stage_buffer.speed", s.user_stage_buffer.speed);
    f("user_stage_buffer.half_width", s.user_stage_buffer.half_width);
}

template <class F> void each_field(const EditorState &s, F &&f) {
    f("selected_code", s.selected_code);
    f("editor_tool", s.editor_tool);
    f("speed_repeat_guard", s.speed_repeat_guard);
}

template <class F> void each_field(const PauseState &s, F &&f) {
    f("pause.paused", s.paused);
    f("pause.paused_at", s.paused_at);
}

template <class F> void each_field(const OptionsState &s, F &&f) {
    f("options.waiting_for_key", s.waiting_for_key);
    f("options.refused_key", s.refused_key);
    f("options.options_item_loaded", s.options_item_loaded);
    f("options.options_item", s.options_item);
}

// Wraps the generator's bare number so that it has an each_field like the records and can pass
// through the same visitors.
struct RandomState {
    uint64_t state;
};
template <class F> void each_field(const RandomState &s, F &&f) {
    f("state", s.state);
}

// The live records, under the same names as in a copy.
struct LiveState {
    // The members are references, so assigning through even a temporary LiveState writes the
    // globals themselves; restore_game_state depends on this.
    LoopState &loop;
    ProgressRecord &progress;
    MenuState &menu;
    AssetTable &asset;
    RunState &run;
    BallPool &ball_pool;
    GridPassState &grid_state;
    StageRecords &stages;
    EditorState &editor_state;
};

LiveState live() {
    // The initialisers follow the member order. Each record has its own type, so a swapped pair
    // would not compile.
    return {loop, progress, menu, asset, run, ball_pool, grid_state, stages, editor_state};
}

// The one list of the records: f(name, record of a, same record of b) for each,
// where a and b are copies or the live state.
template <class A, class B, class F> void each_record(A &&a, B &&b, F &&f) {
    // A record's place here is its part number, from loop at 0 to editor_state at 8. The names,
    // the part hashes and the byte counts all rely on that numbering.
    f("loop", a.loop, b.loop);
    f("progress", a.progress, b.progress);
    f("menu", a.menu, b.menu);
    f("asset", a.asset, b.asset);
    f("run", a.run, b.run);
    f("ball_pool", a.ball_pool, b.ball_pool);
    f("grid_state", a.grid_state, b.grid_state);
    f("stages", a.stages, b.stages);
    f("editor_state", a.editor_state, b.editor_state);
}

// The parts of two copies in hash order: the records, then the random generator.
template <class F> void each_part_of_both(const GameStateCopy &a, const GameStateCopy &b, F &&f) {
    each_record(a, b, f);
    // Comes last as part 9, which makes up the ten of GAME_STATE_PARTS. A record added above must
    // raise that constant too, since callers size their part_hashes by it.
    f("random", RandomState{a.random_state}, RandomState{b.random_state});
}

// The parts of one copy in hash order: f(name, record).
template <class F> void each_part(const GameStateCopy &c, F &&f) {
    each_part_of_both(c, c,
                      [&](const char *name, const auto &record, const auto &) { f(name, record); });
}

// FNV-1a over the little-endian bytes of each value.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void byte(uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    }
    template <class T> void value(T v) {
        // Enums and nested arrays stop the build here, because only plain integers have the fixed
        // byte order the hash needs.
        static_assert(std::is_integral_v<T>);
        // Unsigned, so that the shifts work on the plain bit pattern. As a 32-bit value, 258 feeds
        // the bytes 2, 1, 0, 0 and -1 feeds 255 four times. The width counts: widening a field's
        // type changes the hash.
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (size_t i = 0; i < sizeof(T); ++i)
            byte(uint8_t(u >> (8 * i)));
    }
    // The name is ignored, so renaming a field keeps old hashes valid.
    template <class T> void operator()(const char *, const T &field) {
        if constexpr (std::is_array_v<T>) {
            for (const auto &v : field)
                value(v);
        } else {
            value(field);
        }
    }
};

template <class Record> uint64_t hash_record(const Record &r) {
    Hasher hasher;
    // The hasher goes in as an lvalue and is taken by reference, so every field adds to this one
    // object.
    each_field(r, hasher);
    return hasher.h;
}

template <class Record> bool at_rest(const Record &r) {
    bool zero = true;
    each_field(r, [&](const char *, const auto &field) {
        // decltype(field) is a reference type, for which is_array_v is false; without
        // remove_reference_t arrays would take the single-value branch.
        if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>) {
            for (const auto &v : field)
                zero = zero && v == 0;
        } else {
            zero = zero && field == 0;
        }
    });
    return zero;
}

// A part's hash: its record's fields, then those of the quiet record that belongs
// to it while that one is not at rest.
template <class Record, class Quiet> uint64_t hash_with_quiet(const Record &r, const Quiet &q) {
    Hasher hasher;
    each_field(r, hasher);
    // A single nonzero field brings in the whole quiet record: with paused 1 and paused_at 0, both
    // values are hashed. With both 0, the result equals hash_record(r).
    if (!at_rest(q)) each_field(q, hasher);
    return hasher.h;
}

template <class Record> uint64_t hash_part(const GameStateCopy &, const Record &r) {
    return hash_record(r);
}
// An ordinary function wins over the template on an equal match, so run and menu get their quiet
// records while other parts use the plain hash.
uint64_t hash_part(const GameStateCopy &c, const RunState &r) {
    return hash_with_quiet(r, c.pause);
}
uint64_t hash_part(const GameStateCopy &c, const MenuState &r) {
    return hash_with_quiet(r, c.options);
}

} // namespace

void copy_game_state(GameStateCopy &out) {
    each_record(out, live(), [](const char *, auto &copy, const auto &record) { copy = record; });
    out.random_state = get_random_state();
    out.pause = pause_state;
    out.options = options_state;
}

void restore_game_state(const GameStateCopy &in) {
    // Asset handles come back as mere numbers; nothing is loaded or freed to match them.
    each_record(live(), in, [](const char *, auto &record, const auto &copy) { record = copy; });
    set_random_state(in.random_state);
    pause_state = in.pause;
    options_state = in.options;
}

const char *game_state_part_name(int part) {
    // Walked only for its parts' names and order; its values are not used.
    static GameStateCopy probe;
    const char *found = "";
    int index = 0;
    each_part(probe, [&](const char *name, const auto &) {
        // The walk goes on after the match, and index counts every part. Part 4 gives "run"; -1 or
        // 10 matches nothing and leaves "".
        if (index++ == part) found = name;
    });
    return found;
}

uint64_t hash_game_state(const GameStateCopy &copy, uint64_t *part_hashes) {
    Hasher whole;
    int index = 0;
    each_part(copy, [&](const char *, const auto &record) {
        uint64_t h = hash_part(copy, record);
        if (part_hashes) part_hashes[index] = h;
        // The whole is made from the ten 8-byte part hashes, not from the fields, so a caller
        // comparing part_hashes can see which part moved it.
        whole.value(h);
        ++index;
    });
    return whole.h;
}

uint64_t hash_game_state() {
    // Each call refills this one copy, so calls must not overlap on two threads.
    static GameStateCopy now; // 0.1 MB: kept off the stack, reused
    copy_game_state(now);
    return hash_game_state(now);
}

namespace {

// One field's name and values, for telling where two copies part.
struct NamedValues {
    std::string name;
    std::vector<int64_t> values;
};

template <class Record> std::vector<NamedValues> flatten(const Record &record) {
    std::vector<NamedValues> out;
    each_field(record, [&](const char *name, const auto &field) {
        NamedValues named{name, {}};
        if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>) {
            for (const auto &v : field)
                named.values.push_back(int64_t(v));
        } else {
            named.values.push_back(int64_t(field));
        }
        out.push_back(std::move(named));
    });
    return out;
}

} // namespace

std::string first_state_difference(const GameStateCopy &a, const GameStateCopy &b) {
    std::string found;
    auto compare = [&](const char *part, const auto &ra, const auto &rb) {
        // Keeps the first find and skips records with equal hashes, which spares building the
        // value lists for them. It uses hash_record, not hash_part, so a difference in the pause
        // alone is not looked for among run's own fields.
        if (!found.empty() || hash_record(ra) == hash_record(rb)) return;
        auto fa = flatten(ra), fb = flatten(rb);
        for (size_t f = 0; f < fa.size() && found.empty(); ++f) {
            // Both lists come from the same record type, so they have the same fields and lengths,
            // and one index serves both.
            for (size_t i = 0; i < fa[f].values.size(); ++i) {
                if (fa[f].values[i] == fb[f].values[i]) continue;
                found = std::string(part) + "." + fa[f].name;
                // Appended piece by piece: GCC 12 at -O3 takes "[" + ... for an
                // overlapping copy (-Wrestrict).
                if (fa[f].values.size() > 1) {
                    // Only arrays get an index: slot 12 of x gives "ball_pool.x[12]", while the
                    // score gives plain "run.score".
                    found += '[';
                    found += std::to_string(i);
                    found += ']';
                }
                break;
            }
        }
    };
    each_part_of_both(a, b, compare);
    // The quiet records are compared last, under the part whose hash they join. Their field names
    // carry their own prefix, which gives "run.pause.paused".
    compare("run", a.pause, b.pause);
    compare("menu", a.options, b.options);
    return found;
}

size_t quiet_records_listed_bytes() {
    static GameStateCopy probe;
    size_t bytes = 0;
    // sizeof on a reference gives the size of the field itself, whole arrays included. With 4-byte
    // ints the sum is 8 for the pause and 20 for the options, 28 in all.
    auto count = [&](const char *, const auto &field) { bytes += sizeof field; };
    each_field(probe.pause, count);
    each_field(probe.options, count);
    return bytes;
}

size_t game_state_listed_bytes(int part) {
    static GameStateCopy probe;
    size_t bytes = 0;
    int index = 0;
    each_part(probe, [&](const char *, const auto &record) {
        // Leaves only the lambda for this part; the walk goes on to the next. For progress the sum
        // is 3 * 4 + 2 * 200 = 412, and an unlisted int would leave it 4 short of the record's
        // size.
        if (index++ != part) return;
        each_field(record, [&](const char *, const auto &field) { bytes += sizeof field; });
    });
    return bytes;
}

size_t game_state_part_bytes(int part) {
    size_t bytes = 0;
    int index = 0;
    static GameStateCopy probe;
    each_part(probe, [&](const char *, const auto &record) {
        // This size includes any padding, so a record with padding would differ from its listed
        // bytes even with every field listed. An unknown part gives 0.
        if (index++ == part) bytes = sizeof record;
    });
    return bytes;
}
