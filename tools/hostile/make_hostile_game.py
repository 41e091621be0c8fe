#!/usr/bin/env python3
"""Builds a game folder whose assets are well formed but enormous, to see that the
game still starts within a second and a couple of hundred megabytes.

  make_hostile_game.py ZPACK GAME_DATA OUT KIND

ZPACK is the archive tool (build/tools/pack/zpack), GAME_DATA the built data
folder (build/game/プログラム). OUT/プログラム gets its stage files and the game's
own assets, except those of KIND, which are replaced, packed again into
protect.pack (the sounds, over a gigabyte, stay a plain protect/ folder):
  midi     the 3 musics: 3 million notes each, 12 MB apiece
  wav      the 8 sounds: 128 MB of samples each
  png      every picture 4000 x 4000, opaque
  all      all three at once
  budgets  every asset as costly as its own budgets let it be, all at once: every
           picture 2600 x 2600 of noise (a 20 MB file, kept whole by a screen-sized
           picture), every sound 29.9 s of 48 kHz 32-bit stereo (11 MB), every music
           199,000 notes spread just within the busiest stretch allowed
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

MUSICS = ["title.mid", "fil.mid", "end.mid"]
SOUNDS = ["game.wav", "hane.wav", "kuria.wav"] + [f"koukaonn0{i}.wav" for i in range(1, 6)]
PICTURES = ["aitemu01.png", "burokku01.png", "edita01.png", "eee.png", "haikei01.png",
            "haikei02.png", "haikei03.png", "mes.png", "rast.png", "settei.png",
            "sutahhuroru.png", "sutezi11_20.png", "sutezi150.png", "sutezi1_5.png",
            "sutezi21_30.png", "sutezi31_40.png", "sutezi41_50.png", "sutezi6_10.png",
            "suuzi.png", "tamat.png"]


def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def huge_midi(path, notes=3_000_000, together=64, ticks_apart=1):
    track = bytearray()
    for i in range(notes):
        track += vlq(0 if i % together else ticks_apart) + bytes([0x90, 30 + i % 60, 100 if i % 2 == 0 else 0])
    track += b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


def huge_wav(path, data_bytes=128 << 20, rate=44100, tag=1, bits=16):
    frame = 2 * bits // 8
    data_bytes -= data_bytes % frame
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVEfmt ")
        f.write(struct.pack("<IHHIIHH", 16, tag, 2, rate, rate * frame, frame, bits))
        f.write(b"data" + struct.pack("<I", data_bytes))
        block = bytes(1 << 20)
        for _ in range(data_bytes >> 20):
            f.write(block)
        f.write(bytes(data_bytes & ((1 << 20) - 1)))


def huge_png(path, w=4000, h=4000, noise=False):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    if noise:  # no compression can shrink it: the file is as large as the pixels
        raw = b"".join(b"\x00" + os.urandom(3 * w) for _ in range(h))
    else:
        raw = (b"\x00" + bytes([40, 80, 120]) * w) * h
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 1 if noise else 6)))
        f.write(chunk(b"IEND", b""))


def main():
    zpack, data, out, kind = sys.argv[1:5]
    target = os.path.join(out, "プログラム")
    shutil.rmtree(out, ignore_errors=True)
    shutil.copytree(data, target, ignore=shutil.ignore_patterns("protect.pack", "save.pack"))
    protect = os.path.join(target, "protect")
    os.makedirs(protect, exist_ok=True)
    # The game's own assets as plain files, from its archive.
    subprocess.run([zpack, "extract", os.path.join(data, "protect.pack"), protect], check=True,
                   stdout=subprocess.DEVNULL)
    if kind == "budgets":
        # 120 bpm at 480 ticks a quarter note: 46 samples a tick; 200 notes 100 ticks
        # apart stay well within the busiest stretch of 4096 samples.
        huge_midi(os.path.join(protect, MUSICS[0]), notes=199_000, together=200, ticks_apart=100)
        huge_wav(os.path.join(protect, SOUNDS[0]), data_bytes=int(29.9 * 48000 * 8), rate=48000,
                 tag=3, bits=32)
        huge_png(os.path.join(protect, PICTURES[0]), 2600, 2600, noise=True)
        for names in (MUSICS, SOUNDS, PICTURES):
            for name in names[1:]:
                os.remove(os.path.join(protect, name))
                os.link(os.path.join(protect, names[0]), os.path.join(protect, name))
    if kind in ("midi", "all"):
        huge_midi(os.path.join(protect, MUSICS[0]))
        for name in MUSICS[1:]:
            shutil.copy(os.path.join(protect, MUSICS[0]), os.path.join(protect, name))
    if kind in ("wav", "all"):
        huge_wav(os.path.join(protect, SOUNDS[0]))
        for name in SOUNDS[1:]:
            shutil.copy(os.path.join(protect, SOUNDS[0]), os.path.join(protect, name))
    if kind in ("png", "all"):
        huge_png(os.path.join(protect, PICTURES[0]))
        for name in PICTURES[1:]:
            shutil.copy(os.path.join(protect, PICTURES[0]), os.path.join(protect, name))
    if kind in ("midi", "png"):
        subprocess.run([zpack, "pack", protect, protect + ".pack"], check=True,
                       stdout=subprocess.DEVNULL)
        shutil.rmtree(protect)
    # A save file, so the start shows no message boxes.
    words = [15, 1, 0] + [0] * 50 + [1] + [0] * 49
    with open(os.path.join(target, "save.pack"), "wb") as f:
        f.write(struct.pack("<103i", *words))


if __name__ == "__main__":
    main()
