#!/usr/bin/env python3
"""Plays the real game under an X display with xdotool and reads what it costs
from /proc. Run by tools/perf/measure.sh inside a virtual display.

  drive_game.py cpu GAME_DIR        20 s of ordinary play on stage 1: CPU use
  drive_game.py memory GAME_DIR     every screen, the staff roll included: peak memory
  drive_game.py latency GAME_DIR TOOL   pointer moves on the title read back from the
                                        screen by TOOL (input_latency.c)

GAME_DIR is a scratch copy of the game folder: this script writes its save file,
the user stage and (for the staff roll) an empty stage 50 into it.
Prints "name value" lines. With DRIVE_SHOTS=folder set, the window is also saved
(xwd) at every step, to see that each screen was reached.
"""
import os
import struct
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def xdo(*args):
    # xdotool answers 1 when the window it last typed into has gone (after Escape).
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout


def key(name, hold=0.06):
    xdo("keydown", name)
    time.sleep(hold)
    xdo("keyup", name)


class Game:
    def __init__(self, game_dir, log):
        # A lock folder of its own: a copy of the game running elsewhere on the
        # machine must not turn this one away.
        env = dict(os.environ, XDG_RUNTIME_DIR=game_dir)
        self.proc = subprocess.Popen(["./zoruteka"], cwd=game_dir, stdout=log, stderr=log,
                                     env=env)
        self.window = None
        self.marks = []
        for _ in range(200):
            if self.proc.poll() is not None:
                sys.exit(f"the game ended at start with code {self.proc.returncode}")
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                  str(self.proc.pid)], capture_output=True, text=True).stdout
            if out.split():
                self.window = out.split()[0]
                break
            time.sleep(0.05)
        if not self.window:
            sys.exit("the game window never appeared")
        time.sleep(0.5)

    def snap(self, name):
        # Resident and peak memory as each screen is reached, for the memory visit.
        status = self.status()
        self.marks.append((name, status["VmRSS"].split()[0], status["VmHWM"].split()[0]))
        folder = os.environ.get("DRIVE_SHOTS")
        if folder:
            with open(os.path.join(folder, name + ".xwd"), "wb") as f:
                subprocess.run(["xwd", "-silent", "-id", self.window], stdout=f)

    # The pointer at a point of the drawing area (the window has no frame here).
    def point(self, x, y):
        xdo("mousemove", "--window", self.window, x, y)

    # The menu paddle under x, then a shot: the paddle follows a mouse that moves.
    def shoot_at(self, x, wait):
        for dx in (-30, -20, -10, 0):
            self.point(x + dx, 400)
            time.sleep(0.12)
        time.sleep(0.2)
        key("z")
        time.sleep(wait)

    def cpu_ticks(self):
        def ticks(path):
            with open(path) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])  # utime + stime
        pid = self.proc.pid
        return ticks(f"/proc/{pid}/stat"), ticks(f"/proc/{pid}/task/{pid}/stat")

    def status(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            return {line.split(":")[0]: line.split(":")[1].strip() for line in f}

    # Resident kilobytes by mapping (the file, or [heap], [anon] ...), largest first.
    def resident_by_mapping(self):
        sizes = {}
        name = None
        with open(f"/proc/{self.proc.pid}/smaps") as f:
            for line in f:
                fields = line.split()
                if "-" in fields[0] and not fields[0].endswith(":"):
                    name = fields[5] if len(fields) > 5 else "[anon]"
                elif fields[0] == "Rss:":
                    sizes[name] = sizes.get(name, 0) + int(fields[1])
        return sorted(sizes.items(), key=lambda kv: -kv[1])

    # Ended as the system would end it (SIGTERM): the game asks nothing, where
    # Escape with progress unsaved would stop at the quit box.
    def quit(self):
        self.proc.terminate()
        try:
            return self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return self.proc.wait()


def write_words(path, words):
    with open(path, "wb") as f:
        f.write(struct.pack(f"<{len(words)}i", *words))


def prepare(game_dir, stage_50_unlocked):
    data = os.path.join(game_dir, "プログラム")
    unlocked = [1] + [0] * 48 + [1 if stage_50_unlocked else 0]
    write_words(os.path.join(data, "save.pack"), [15, 1, 0] + [0] * 50 + unlocked)
    # The user stage for test play: a row of ordinary blocks, speed 4, half-width 22.
    grid = [-1] * 361
    for column in range(2, 17):
        grid[column * 19 + 3] = 0
    write_words(os.path.join(data, "su01.pack"), grid + [4, 22])


def to_title_and_stage_select(game):
    key("Return")  # past the opening
    time.sleep(1.3)  # the title fades in before its paddle moves
    game.shoot_at(165, 1.0)  # stage select target
    time.sleep(1.0)


def cpu(game_dir):
    prepare(game_dir, False)
    with open(os.path.join(game_dir, "drive.log"), "w") as log:
        game = Game(game_dir, log)
        to_title_and_stage_select(game)
        game.shoot_at(315, 2.0)  # the frame: stage 1
        game.snap("cpu-stage-1")
        # Ordinary play: a ball now and then, the paddle swept with the arrows.
        proc0, main0 = game.cpu_ticks()
        t0 = time.monotonic()
        i = 0
        while time.monotonic() - t0 < 19.0:
            key("z")
            key("Left" if i % 2 else "Right", hold=0.9)
            time.sleep(max(0.0, t0 + 2.0 * (i + 1) - time.monotonic()))
            i += 1
        proc1, main1 = game.cpu_ticks()
        wall = time.monotonic() - t0
        code = game.quit()
    print(f"cpu_main_thread_percent {100.0 * (main1 - main0) / TICKS / wall:.2f}")
    print(f"cpu_process_percent {100.0 * (proc1 - proc0) / TICKS / wall:.2f}")
    print(f"cpu_seconds_measured {wall:.1f}")
    print(f"exit_code {code}")


def latency(game_dir, tool):
    prepare(game_dir, False)
    with open(os.path.join(game_dir, "drive.log"), "w") as log:
        game = Game(game_dir, log)
        key("Return")  # past the opening
        time.sleep(2.0)  # the title fades in before its paddle follows the mouse
        game.point(320, 420)
        time.sleep(0.3)
        out = subprocess.run([tool, game.window, "120"], capture_output=True, text=True)
        sys.stdout.write(out.stdout)
        sys.stderr.write(out.stderr)
        code = game.quit()
    print(f"exit_code {code}")


def memory(game_dir):
    prepare(game_dir, True)
    # Stage 50 cleared at once (no block to clear), so that its clearing leads to
    # the staff roll as it does for a player.
    write_words(os.path.join(game_dir, "プログラム", "ste20.dat"), [-1] * 361 + [1])
    with open(os.path.join(game_dir, "drive.log"), "w") as log:
        game = Game(game_dir, log)
        game.snap("01-opening")
        key("Return")
        time.sleep(1.3)
        game.snap("02-title")
        game.shoot_at(445, 1.2)  # settings target
        game.snap("03-settings")
        key("Down")
        time.sleep(0.2)
        key("Down")
        time.sleep(0.2)
        key("Return")  # back to the title
        time.sleep(0.5)
        game.shoot_at(165, 1.0)  # stage select
        time.sleep(1.0)
        game.snap("04-stage-select")
        game.shoot_at(395, 1.0)  # the editor
        game.snap("05-editor")
        game.point(137, 12)  # its back target, pressed with the left button
        time.sleep(0.2)
        xdo("mousedown", 1)
        time.sleep(0.1)
        xdo("mouseup", 1)
        time.sleep(1.2)
        game.shoot_at(235, 1.0)  # test play
        key("z")
        time.sleep(2.0)
        game.snap("06-test-play")
        key("space")
        time.sleep(1.5)
        game.snap("07-back-from-test-play")
        game.shoot_at(315, 2.0)  # stage 1
        key("z")
        time.sleep(3.0)
        game.snap("08-stage-1")
        key("space")
        time.sleep(1.5)
        # The strip to its end, stage 50: held, then tapped one stage at a time in
        # case a loaded machine ran fewer passes than the hold lasted.
        key("Up", hold=10.0)
        for _ in range(8):
            time.sleep(0.5)
            key("Up")
        time.sleep(1.0)
        game.snap("09-stage-50-centred")
        game.shoot_at(315, 1.0)  # stage 50, cleared at once
        # The clear sound, then the staff roll's 4281 passes (71 s at 60 a second;
        # longer on a loaded machine).
        time.sleep(20.0)
        game.snap("10-staff-roll")
        time.sleep(75.0)
        game.snap("11-after-staff-roll")
        status = game.status()
        where = os.environ.get("DRIVE_SMAPS")
        if where:
            with open(where, "w") as f:
                for mapping, kb in game.resident_by_mapping():
                    f.write(f"{kb:8d} kB  {mapping}\n")
        code = game.quit()
    for name, rss, hwm in game.marks:
        print(f"screen {name} resident_kb {rss} peak_kb {hwm}")
    print(f"peak_resident_kb {status['VmHWM'].split()[0]}")
    print(f"resident_at_end_kb {status['VmRSS'].split()[0]}")
    print(f"anonymous_at_end_kb {status['RssAnon'].split()[0]}")
    print(f"exit_code {code}")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "latency":
        latency(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] in ("cpu", "memory"):
        {"cpu": cpu, "memory": memory}[sys.argv[1]](os.path.abspath(sys.argv[2]))
    else:
        sys.exit(__doc__)
