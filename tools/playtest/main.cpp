// Automated play of the 50 catalogue stages, headless, by the paddle controller:
// each stage from a fresh stock of 15 with several seeds, and whole campaigns from
// stage 1 to 50 carrying the stock. Writes a table (playtest.txt) and a chart
// (playtest.png) into the output folder and prints the table.
//
// Usage: zoruteka_playtest <game data folder> <output folder> [options]
//   --seeds N           seeds per stage (default 5), seeds 1..N
//   --stages A-B        stages to play (default 1-50)
//   --campaigns N       whole campaigns, seeds 1..N (default 1; 0 for none)
//   --cap N             passes before a run counts as hung (default 216000)
//   --draw              draw every pass (slower; the results are the same)
//   --check             exit 1 when a stage is not cleared on most of its seeds
//   --jobs N            play in N processes (default 1)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "shell/stage_catalogue.h"
#include "tools/playtest/chart.h"
#include "tools/playtest/playtest.h"

namespace fs = std::filesystem;
using namespace playtest;

namespace {

// Run settings with their defaults. Stage numbers start at 1 and the range first..last includes
// both ends. After a successful parse, seeds, cap and jobs are at least 1, campaigns is at least
// 0, and first <= last, which the loops and array indexes further down count on.
struct Options {
    fs::path data, out;
    int seeds = 5;
    int first = 1, last = 50;
    int campaigns = 1;
    int cap = PASS_CAP;
    bool draw = false;
    bool check = false;
    int jobs = 1;
};

// Takes the two folders by position, then walks the options from the third argument. It stops at
// the first unknown option, absent value or value out of range and returns false, on which main
// prints the usage and exits with 2.
bool parse(int argc, char **argv, Options &o) {
    if (argc < 3) return false;
    // Both paths are made absolute here because main changes the current folder before play and
    // again after it. The links in the work folder also take their targets from this path, so a
    // relative one would point to the wrong place.
    o.data = fs::absolute(argv[1]);
    o.out = fs::absolute(argv[2]);
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read the
        // value as an option of its own. atoi gives 0 for text that is no number, which the
        // minimum of 1 then refuses for seeds, cap and jobs.
        auto value = [&](int &v) {
            if (i + 1 >= argc) return false;
            v = std::atoi(argv[++i]);
            return true;
        };
        if (a == "--seeds") {
            if (!value(o.seeds) || o.seeds < 1) return false;
        } else if (a == "--campaigns") {
            if (!value(o.campaigns) || o.campaigns < 0) return false;
        } else if (a == "--cap") {
            if (!value(o.cap) || o.cap < 1) return false;
        } else if (a == "--jobs") {
            if (!value(o.jobs) || o.jobs < 1) return false;
        } else if (a == "--stages") {
            // Both numbers must be read: "7" alone is refused, "7-7" plays just stage 7. The count
            // is tested first, so argv is not read past its end.
            if (i + 1 >= argc || std::sscanf(argv[++i], "%d-%d", &o.first, &o.last) != 2)
                return false;
            if (o.first < 1 || o.last > STAGE_COUNT || o.first > o.last) return false;
        } else if (a == "--draw") {
            o.draw = true;
        } else if (a == "--check") {
            o.check = true;
        } else {
            return false;
        }
    }
    return true;
}

// A game folder of our own: the catalogue stages and the assets linked in, and no
// save file or user stage, so the player's own are never touched.
fs::path make_game_folder(const fs::path &data) {
    // The process id in the name keeps two playtests running at once from sharing a folder. The
    // entries are links, not copies, so removing the folder at the end deletes the links and
    // leaves the game data in place.
    fs::path work = fs::temp_directory_path() / ("zoruteka-playtest-" + std::to_string(getpid()));
    fs::create_directories(work / "プログラム");
    for (const auto &entry : fs::directory_iterator(data))
        if (entry.path().filename() != "save.pack" && entry.path().filename() != "su01.pack")
            fs::create_symlink(entry.path(), work / "プログラム" / entry.path().filename());
    return work;
}

// ---- Work spread over processes: each child plays every jobs-th item and
// writes its results as raw records into a pipe. ----

struct Item {
    // When true, the item is a whole campaign: only the seed counts, and main fills stage with 0.
    bool campaign;
    int stage;
    uint32_t seed;
};

// Fills value from the pipe byte for byte. One read may return fewer bytes than asked for, hence
// the loop. T has to be a type whose raw bytes carry its full value, with no pointers into the
// memory of the child.
template <class T> bool read_all(int fd, T &value) {
    char *p = reinterpret_cast<char *>(&value);
    size_t left = sizeof value;
    while (left > 0) {
        ssize_t n = read(fd, p, left);
        // Zero means that the write end is closed and the pipe is drained, a negative number that
        // the read failed. Either way value may be only partly filled, so the caller must not use
        // it.
        if (n <= 0) return false;
        p += n, left -= size_t(n);
    }
    return true;
}

// The counterpart of read_all, with the same demand on T. It runs only in the children, so a
// failed write ends that child at once with code 3 and does not return into code meant for the
// parent.
template <class T> void write_all(int fd, const T &value) {
    const char *p = reinterpret_cast<const char *>(&value);
    size_t left = sizeof value;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n <= 0) std::_Exit(3);
        p += n, left -= size_t(n);
    }
}

struct Results {
    std::vector<StageRun> runs;
    std::vector<Campaign> campaigns;
};

// Appends exactly one record to one of the two lists, a fact the children in play_all use when
// they send element 0. Progress goes to stderr, which leaves stdout to the table.
void play_item(const Item &item, const RunOptions &ro, Results &r) {
    if (item.campaign) {
        r.campaigns.push_back(play_campaign(item.seed, ro));
        std::fprintf(stderr, "campaign %u done\n", item.seed);
    } else {
        r.runs.push_back(play_stage(item.stage, item.seed, ro));
        const StageRun &s = r.runs.back();
        std::fprintf(stderr, "stage %2d seed %u: %s in %d passes\n", s.stage, s.seed,
                     s.cleared ? "cleared"
                     : s.hung  ? "HUNG"
                               : "failed",
                     s.passes);
    }
}

// Plays in this process when jobs is 1, else forks jobs children and gathers their records. The
// items are dealt out in turn: with 3 jobs and 10 items, child 0 plays items 0, 3, 6 and 9, child
// 1 plays 1, 4 and 7. This spreads the long campaigns at the head of the list over the children.
Results play_all(const std::vector<Item> &items, const RunOptions &ro, int jobs) {
    Results all;
    if (jobs <= 1) {
        for (const Item &item : items)
            play_item(item, ro, all);
        return all;
    }
    std::vector<int> fds;
    std::vector<pid_t> children;
    for (int j = 0; j < jobs; ++j) {
        int fd[2];
        if (pipe(fd) != 0) std::exit(3);
        pid_t pid = fork();
        if (pid == 0) {
            close(fd[0]);
            for (size_t i = size_t(j); i < items.size(); i += size_t(jobs)) {
                // A fresh Results for each item, so that index 0 below is the record just played
                // and not an earlier one.
                Results r;
                play_item(items[i], ro, r);
                // One byte ahead of each record tells the parent which type, and so how many
                // bytes, to read next. Both sides must keep to this order.
                char kind = items[i].campaign ? 'c' : 's';
                write_all(fd[1], kind);
                if (kind == 'c')
                    write_all(fd[1], r.campaigns[0]);
                else
                    write_all(fd[1], r.runs[0]);
            }
            close(fd[1]);
            // Leaves without running exit handlers or flushing stdio buffers copied from the
            // parent, and keeps the child out of the rest of the parent's loop.
            std::_Exit(0);
        }
        // The parent must give up its own copy of the write end, or reading would never meet the
        // end of the pipe. Doing so before the next fork also keeps later children from inheriting
        // it.
        close(fd[1]);
        fds.push_back(fd[0]);
        children.push_back(pid);
    }
    // The pipes are emptied one after another. A child whose pipe is full waits in write until its
    // turn comes, so this loop has to come before waitpid: waiting first could leave parent and
    // child waiting for each other for good.
    for (int fd : fds) {
        char kind;
        while (read_all(fd, kind)) {
            if (kind == 'c') {
                Campaign c;
                if (!read_all(fd, c)) break;
                all.campaigns.push_back(c);
            } else {
                StageRun s;
                if (!read_all(fd, s)) break;
                all.runs.push_back(s);
            }
        }
        close(fd);
    }
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    // Records arrive grouped by child, not by stage. Sorting restores the order of the item list,
    // so the report has the same order whatever the number of jobs.
    std::sort(all.runs.begin(), all.runs.end(), [](const StageRun &a, const StageRun &b) {
        return a.stage != b.stage ? a.stage < b.stage : a.seed < b.seed;
    });
    std::sort(all.campaigns.begin(), all.campaigns.end(),
              [](const Campaign &a, const Campaign &b) { return a.seed < b.seed; });
    return all;
}

// ---- Summary ----

struct StageSummary {
    int stage = 0, runs = 0, cleared = 0, hung = 0;
    // Stays 0 when no run cleared; the table then shows "-" for the game time.
    int median_passes = 0; // over the cleared runs
    // Sums while summarise collects the runs, means per run once it has finished the stage.
    double launched = 0, lost = 0, used = 0;
    int median_score = 0;
    // Summed over the runs, for the difficulty figures.
    long long all_passes = 0;
    // all_spent counts missed and swallowed balls together, while all_missed leaves out those
    // swallowed.
    int all_missed = 0, all_meetings = 0, all_spent = 0;
};

// The difficulty figures, both about the balls fired from the stock (extra balls
// made by blocks cost the player nothing): the share of the times such a ball came
// down to the paddle that it was missed, and how many were lost (missed or taken
// by a black hole) per minute of play. A run's play ends at its clear, else at its
// failure or its cap.
double miss_percent(int lost, int meetings) {
    // Gives 0 when no ball came down to the paddle, which avoids a division by zero. Example: 3
    // missed in 40 meetings is 7.5.
    return meetings ? 100.0 * lost / meetings : 0.0;
}
double lost_per_minute(int lost, long long passes) {
    // At 60 passes a second a minute is 3600 passes, so 5 balls lost in 9000 passes (two and a
    // half minutes) give 2.0.
    return passes ? lost * 3600.0 / double(passes) : 0.0;
}
double miss_percent(const StageSummary &s) {
    return miss_percent(s.all_missed, s.all_meetings);
}
double lost_per_minute(const StageSummary &s) {
    return lost_per_minute(s.all_spent, s.all_passes);
}

// Not cleared on most of its seeds: the stage is too hard for a capable player.
bool not_clearable(const StageSummary &s) {
    // A strict majority must have failed: of 5 seeds, 3 failures mark the stage (6 > 5) and 2 do
    // not (4 < 5). An even split, such as 2 of 4, does not mark it, nor does a stage without runs.
    return (s.runs - s.cleared) * 2 > s.runs;
}

// Takes its own copy, so sorting leaves the caller's list alone. With an even count it returns the
// upper of the two middle values: 10, 20, 30, 40 gives 30.
int median(std::vector<int> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Returns one entry for each stage from first to last, in order, even for a stage without runs.
// The chart depends on this: entry i is stage first + i.
std::vector<StageSummary> summarise(const std::vector<StageRun> &runs, int first, int last) {
    std::vector<StageSummary> out;
    for (int n = first; n <= last; ++n) {
        StageSummary s;
        s.stage = n;
        std::vector<int> passes, scores;
        for (const StageRun &r : runs) {
            if (r.stage != n) continue;
            ++s.runs;
            s.cleared += r.cleared;
            s.hung += r.hung;
            // Only cleared runs tell how long a clear takes; a failed or hung run ends at another
            // event. Scores are taken from all runs.
            if (r.cleared) passes.push_back(r.passes);
            scores.push_back(r.score);
            s.launched += r.launched;
            s.lost += r.lost;
            s.used += r.balls_used();
            s.all_passes += r.passes;
            s.all_missed += r.missed;
            s.all_spent += r.missed + r.swallowed;
            s.all_meetings += r.meetings();
        }
        // Turns the sums into means; the test guards against dividing by zero runs. The all_
        // totals stay sums, so that groups of stages can be pooled from them.
        if (s.runs) s.launched /= s.runs, s.lost /= s.runs, s.used /= s.runs;
        s.median_passes = median(passes);
        s.median_score = median(scores);
        out.push_back(s);
    }
    return out;
}

// Passes to minutes and seconds at 60 passes a second, dropping part seconds: 5430 passes are 90
// seconds, "1:30". Minutes do not roll over into hours, so 216000 passes read "60:00".
std::string mmss(long long passes) {
    char b[32];
    long long seconds = passes / 60;
    std::snprintf(b, sizeof b, "%lld:%02lld", seconds / 60, seconds % 60);
    return b;
}

// Builds the whole report as one string, which main both prints and saves. Its parts follow in
// order: a row per stage, a row per group of ten, a row per run, then a block per campaign.
std::string table(const Options &o, const std::vector<StageSummary> &sums, const Results &r) {
    std::string t;
    char line[512];
    std::snprintf(line, sizeof line,
                  "Playtest of the catalogue stages: %d seed%s per stage (1..%d), a fresh stock of "
                  "15 each, hung after %d passes; drawing %s.\n\n",
                  o.seeds, o.seeds > 1 ? "s" : "", o.seeds, o.cap, o.draw ? "on" : "skipped");
    t += line;
    t += "stage speed half cleared  passes  (game time)  launched   lost   used  miss%  "
         "lost/min    score  hung\n";
    for (const StageSummary &s : sums) {
        const StageCatalogueRow &row = catalogue_row(s.stage);
        std::snprintf(
            line, sizeof line,
            "%5d %5d %4d   %2d/%-2d %8d  (%9s)  %8.1f %6.1f %6.1f %6.1f %9.2f %8d  %4d%s\n",
            s.stage, row.speed, row.half_width, s.cleared, s.runs, s.median_passes,
            s.cleared ? mmss(s.median_passes).c_str() : "-", s.launched, s.lost, s.used,
            miss_percent(s), lost_per_minute(s), s.median_score, s.hung,
            not_clearable(s) ? "  NOT CLEARABLE" : "");
        t += line;
    }
    t +=
        "\npasses: median over the cleared runs (60 passes a second); launched, lost, used "
        "(launched\n"
        "minus the balls banked at the clear): means over all runs; score: median over all runs.\n"
        "Difficulty, of the balls fired from the stock (extra balls from blocks left out): miss% "
        "is\n"
        "the share of the times one came down to the paddle that it was missed; lost/min how many\n"
        "were lost (missed, or taken by a black hole) per minute of play. Over all runs, up to\n"
        "the clear.\n";

    t += "\nBy groups of ten stages (pooled over their runs):\n"
         "stages   cleared  miss%  lost/min  balls used  passes (mean of the medians)\n";
    // No step in the loop head: the inner loop moves g on to the first stage of the next group.
    // Stages 1 to 10 are group 0, 11 to 20 group 1, so a range of 5-12 gives the rows 5-10 and
    // 11-12.
    for (size_t g = 0; g < sums.size();) {
        int group = (sums[g].stage - 1) / 10;
        int cleared = 0, runs = 0, missed = 0, meetings = 0, spent = 0, n = 0;
        long long passes = 0, medians = 0;
        double used = 0;
        int from = sums[g].stage, to = from;
        for (; g < sums.size() && (sums[g].stage - 1) / 10 == group; ++g, ++n) {
            const StageSummary &s = sums[g];
            to = s.stage;
            cleared += s.cleared, runs += s.runs;
            // Counts are added up before the rates are worked out, so a stage with many meetings
            // weighs more than one with few. Averaging the percentages of the stages would give
            // another figure.
            missed += s.all_missed, meetings += s.all_meetings, spent += s.all_spent;
            passes += s.all_passes, medians += s.median_passes;
            used += s.used;
        }
        std::snprintf(line, sizeof line, "%2d-%-2d   %4d/%-4d %5.1f %9.2f %11.1f %8lld\n", from, to,
                      cleared, runs, miss_percent(missed, meetings), lost_per_minute(spent, passes),
                      used / n, medians / n);
        t += line;
    }

    t += "\nEvery run:\nstage seed result   passes launched lost banked  score\n";
    for (const StageRun &s : r.runs) {
        std::snprintf(line, sizeof line, "%5d %4u %-7s %8d %8d %4d %6d %6d\n", s.stage, s.seed,
                      s.cleared ? "cleared"
                      : s.hung  ? "hung"
                                : "failed",
                      s.passes, s.launched, s.lost, s.banked, s.score);
        t += line;
    }

    for (const Campaign &c : r.campaigns) {
        std::snprintf(
            line, sizeof line,
            "\nCampaign, seed %u: stages 1 to 50 in one game, the stock carried (a failure "
            "gives 15 again)%s.\n",
            c.seed, c.reached_staff_roll ? ", to the staff roll" : "");
        t += line;
        t += "stage attempts failures hung   passes launched lost  stock before -> after\n";
        int failures = 0;
        for (int n = o.first; n <= o.last; ++n) {
            const CampaignStage &s = c.stages[n - 1];
            // Stages this campaign made no attempt at get no row.
            if (s.attempts == 0) continue;
            failures += s.failures;
            std::snprintf(line, sizeof line, "%5d %8d %8d %4d %8d %8d %4d   %5d -> %d%s\n", n,
                          s.attempts, s.failures, s.hangs, s.passes, s.launched, s.lost,
                          s.stock_before, s.stock_after, s.skipped ? "  (given up)" : "");
            t += line;
        }
        std::snprintf(line, sizeof line, "total: %d failures, %lld passes (%s of play)\n", failures,
                      c.passes, mmss(c.passes).c_str());
        t += line;
    }
    return t;
}

// ---- Chart ----

constexpr uint32_t WHITE = 0xFFFFFFFF, INK = 0xFF202020, GRID = 0xFFDDDDDD;
constexpr uint32_t BAR = 0xFF4A78B0, BAR_LIGHT = 0xFF9DB8D8, RED = 0xFFD03030;
constexpr uint32_t SPEED = 0xFFE08020, WIDTH = 0xFF30A050;

// Pixel rows of a chart panel. Rows count downward, so top is the smaller number and bottom is
// where the value 0 sits.
struct Panel {
    int top, bottom;
};

// LEFT leaves room for the scale labels. Each stage gets 17 pixels, of which the bars fill 13,
// with 2 left free on either side.
constexpr int LEFT = 90, COLUMN = 17;

int column_x(int i) {
    return LEFT + i * COLUMN;
}

// A nice step for about five grid lines up to `top`.
int grid_step(double top) {
    // Takes the first of 1, 2, 5 or 10 times a power of ten that is at least a fifth of top. For
    // 3700 that fifth is 740, the power 100, and the step 1000. The floor of 1.0 keeps the step
    // from becoming 0, with which the loop in axis would not end.
    double raw = top / 5;
    double p = std::pow(10.0, std::floor(std::log10(std::max(raw, 1.0))));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw) return int(m * p);
    return int(10 * p);
}

// Draws grid lines, labels, both axes and the title. Both top and step must be above zero. The
// callers first round top up to a multiple of step, so the last grid line lies on the upper edge
// of the panel.
void axis(Raster &r, const Panel &p, int count, double top, int step, const std::string &title) {
    int right = column_x(count);
    for (int v = 0; v <= top; v += step) {
        // Scales a value to a pixel row: with top 4000 and the panel 60..280, the value 1000 lies
        // 55 pixels above the bottom, at y 225. The bars use the same formula, so they agree with
        // the grid.
        int y = p.bottom - int(v / top * (p.bottom - p.top));
        r.box(LEFT, y, right, y + 1, GRID);
        std::string label = std::to_string(v);
        r.text(LEFT - 8 - Raster::text_width(label), y - 5, label, INK);
    }
    r.box(LEFT, p.bottom, right, p.bottom + 1, INK);
    r.box(LEFT, p.top, LEFT + 1, p.bottom, INK);
    r.text(LEFT, p.top - 18, title, INK);
}

void stage_labels(Raster &r, int y, int first, int count) {
    for (int i = 0; i < count; ++i) {
        int n = first + i;
        // Labels every fifth stage, and the first one whatever its number: a range from 3 is
        // labelled 3, 5, 10 and so on.
        if (n % 5 != 0 && n != first) continue;
        std::string label = std::to_string(n);
        r.text(column_x(i) + COLUMN / 2 - Raster::text_width(label) / 2, y, label, INK);
    }
}

// Draws four panels below one another. All take their x from column_x, so a stage stands in the
// same column in each of them.
void chart(const fs::path &path, const Options &o, const std::vector<StageSummary> &sums) {
    int count = int(sums.size());
    // The 120 pixels on the right hold the second scale of the last panel. All 50 stages give 90 +
    // 850 + 120 = 1060 pixels; a short range is widened to 600.
    Raster r(std::max(column_x(count) + 120, 600), 1010, WHITE);
    r.text(LEFT, 12, "ZORUTEKA PLAYTEST: " + std::to_string(o.seeds) + " SEEDS PER STAGE, STOCK 15",
           INK);

    // Passes to clear, median of the cleared runs; red where most seeds failed.
    Panel a{60, 280};
    // Starts at 1 so that the scale is not zero when no stage has a cleared run.
    double top_passes = 1;
    for (const StageSummary &s : sums)
        top_passes = std::max(top_passes, double(s.median_passes));
    int step = grid_step(top_passes);
    top_passes = std::ceil(top_passes / step) * step;
    axis(r, a, count, top_passes, step, "PASSES TO CLEAR (MEDIAN; RED: A SEED FAILED; X: MOST SEEDS FAILED)");
    for (int i = 0; i < count; ++i) {
        const StageSummary &s = sums[size_t(i)];
        int x = column_x(i) + 2;
        // The pale backdrop and the X go in before the bar, which would otherwise be covered by
        // them.
        if (not_clearable(s)) {
            r.box(x, a.top, x + COLUMN - 4, a.bottom, 0xFFF4C8C8);
            r.text(x + 2, a.bottom - 14, "X", RED);
        }
        int h = int(s.median_passes / top_passes * (a.bottom - a.top));
        // Blue only when every seed cleared; a single failed seed is enough for red, while the
        // backdrop and the X need a majority of failures. Without any clear the median is 0 and
        // the bar has no height.
        r.box(x, a.bottom - h, x + COLUMN - 4, a.bottom, s.cleared == s.runs ? BAR : RED);
    }
    stage_labels(r, a.bottom + 6, o.first, count);

    // Difficulty: the share of the fired balls' meetings with the paddle that were
    // missed, per stage, with the pooled figure of each group of ten stages as a
    // line across its columns.
    Panel d{330, 550};
    // The scale covers at least 5 percent, so tiny shares do not fill the panel and a chart
    // without misses still has a scale.
    double top_miss = 5;
    for (const StageSummary &s : sums)
        top_miss = std::max(top_miss, miss_percent(s));
    step = grid_step(top_miss);
    top_miss = std::ceil(top_miss / step) * step;
    axis(r, d, count, top_miss, step,
         "DIFFICULTY: MISS % OF FIRED BALLS AT THE PADDLE (BARS), BY TEN STAGES (LINE)");
    // Shared by the bars and the group lines so both follow one scale. It must come after top_miss
    // is rounded, to match the axis already drawn.
    auto miss_y = [&](double v) { return d.bottom - int(v / top_miss * (d.bottom - d.top)); };
    for (int i = 0; i < count; ++i) {
        const StageSummary &s = sums[size_t(i)];
        int x = column_x(i) + 2;
        r.box(x, miss_y(miss_percent(s)), x + COLUMN - 4, d.bottom, BAR);
    }
    // As in the table, the inner loop moves i on and the counts are pooled before the percentage
    // is taken. The line then spans the columns from..i.
    for (int i = 0; i < count;) {
        int group = (sums[size_t(i)].stage - 1) / 10, from = i, missed = 0, meetings = 0;
        for (; i < count && (sums[size_t(i)].stage - 1) / 10 == group; ++i)
            missed += sums[size_t(i)].all_missed, meetings += sums[size_t(i)].all_meetings;
        int y = miss_y(miss_percent(missed, meetings));
        r.box(column_x(from), y - 1, column_x(i), y + 2, RED);
    }
    stage_labels(r, d.bottom + 6, o.first, count);

    // Balls used (launched minus banked), with the balls launched behind.
    Panel b{600, 790};
    double top_balls = 1;
    for (const StageSummary &s : sums)
        top_balls = std::max({top_balls, s.launched, s.used});
    step = grid_step(top_balls);
    top_balls = std::ceil(top_balls / step) * step;
    axis(r, b, count, top_balls, step, "BALLS USED (DARK) AND LAUNCHED (LIGHT), MEAN PER RUN");
    for (int i = 0; i < count; ++i) {
        const StageSummary &s = sums[size_t(i)];
        int x = column_x(i) + 2;
        int hl = int(s.launched / top_balls * (b.bottom - b.top));
        // Used is launched minus banked, which falls below zero when more balls are banked than
        // were launched; such a bar is drawn with no height. The dark bar is narrower and drawn
        // second, so the light one shows around it.
        int hu = int(std::max(0.0, s.used) / top_balls * (b.bottom - b.top));
        r.box(x, b.bottom - hl, x + COLUMN - 4, b.bottom, BAR_LIGHT);
        r.box(x + 3, b.bottom - hu, x + COLUMN - 7, b.bottom, BAR);
    }
    stage_labels(r, b.bottom + 6, o.first, count);

    // The catalogue: ball speed (1..4, left scale) and paddle half-width (0..50, right).
    Panel c{840, 970};
    r.text(LEFT, c.top - 18, "CATALOGUE:", INK);
    r.text(LEFT + 100, c.top - 18, "BALL SPEED", SPEED);
    r.text(LEFT + 200, c.top - 18, "PADDLE HALF-WIDTH", WIDTH);
    int right = column_x(count);
    // One set of grid lines serves two scales: line v stands for speed v on the left and for a
    // half-width of v * 10 on the right.
    for (int v = 0; v <= 5; ++v) {
        int y = c.bottom - v * (c.bottom - c.top) / 5;
        r.box(LEFT, y, right, y + 1, GRID);
        r.text(LEFT - 16, y - 5, std::to_string(v), SPEED);
        r.text(right + 8, y - 5, std::to_string(v * 10), WIDTH);
    }
    r.box(LEFT, c.bottom, right, c.bottom + 1, INK);
    // -1 means there is no earlier column, so the first stage gets no upright joining line.
    int prev_speed_y = -1, prev_width_y = -1;
    for (int i = 0; i < count; ++i) {
        const StageCatalogueRow &row = catalogue_row(o.first + i);
        int x1 = column_x(i), x2 = column_x(i + 1) - 1;
        // The panel is 130 pixels high. Speed 3 of 5 and half-width 30 of 50 both come to 78
        // pixels above the bottom, in step with the two scales.
        int ys = c.bottom - row.speed * (c.bottom - c.top) / 5;
        int yw = c.bottom - row.half_width * (c.bottom - c.top) / 50;
        if (prev_speed_y >= 0) r.line(x1, prev_speed_y, x1, ys, SPEED);
        if (prev_width_y >= 0) r.line(x1, prev_width_y, x1, yw, WIDTH);
        r.box(x1, ys - 1, x2 + 1, ys + 2, SPEED);
        r.box(x1, yw - 1, x2 + 1, yw + 2, WIDTH);
        prev_speed_y = ys;
        prev_width_y = yw;
    }
    stage_labels(r, c.bottom + 6, o.first, count);
    r.text(LEFT, c.bottom + 22, "STAGE", INK);

    if (!r.write_png(path.string())) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

} // namespace

// Exit codes: 2 for bad arguments, 1 when --check finds a stage not cleared on most seeds, 3 when
// a pipe cannot be made, otherwise 0.
int main(int argc, char **argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s <game data folder> <output folder> [--seeds N] [--stages A-B]\n"
                     "       [--campaigns N] [--cap N] [--draw] [--check] [--jobs N]\n",
                     argv[0]);
        return 2;
    }
    fs::create_directories(o.out);
    fs::path work = make_game_folder(o.data);
    // Must come before play_all, so that this process and the children forked from it all run
    // inside the work folder.
    fs::current_path(work);

    RunOptions ro;
    ro.skip_drawing = !o.draw;
    ro.pass_cap = o.cap;
    std::vector<Item> items;
    // Campaigns first: they are the longest, so the processes finish together.
    for (int seed = 1; seed <= o.campaigns; ++seed)
        items.push_back({true, 0, uint32_t(seed)});
    for (int n = o.first; n <= o.last; ++n)
        for (int seed = 1; seed <= o.seeds; ++seed)
            items.push_back({false, n, uint32_t(seed)});
    Results results = play_all(items, ro, o.jobs);

    // Moves out of the work folder before deleting it, so the process is not left in a folder that
    // no longer exists.
    fs::current_path(o.out);
    fs::remove_all(work);

    std::vector<StageSummary> sums = summarise(results.runs, o.first, o.last);
    std::string text = table(o, sums, results);
    std::fputs(text.c_str(), stdout);
    fs::path text_path = o.out / "playtest.txt";
    if (FILE *f = std::fopen(text_path.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    chart(o.out / "playtest.png", o, sums);
    std::printf("\n%s\n%s\n", text_path.c_str(), (o.out / "playtest.png").c_str());

    // Checked last, so the table and the chart are written even when the exit code is going to be
    // 1.
    if (o.check) {
        int bad = 0;
        for (const StageSummary &s : sums)
            if (not_clearable(s)) {
                std::fprintf(stderr, "stage %d cleared on only %d of %d seeds\n", s.stage,
                             s.cleared, s.runs);
                ++bad;
            }
        if (bad) return 1;
    }
    return 0;
}
