// The asset archive against the plain folder and against zlib.
//
// Works on the game's own asset folder (build/content/protect beside this
// program's folder) when it has been built, otherwise on a stand-in set of
// PNG, WAV and MIDI files made here. Reports:
//   - the reader's decompression speed and zlib's inflate speed on the same bytes;
//   - the packer's compression ratio beside zlib level 9 (counters "ratio");
//   - reading every asset out of protect.pack against reading the loose files.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "assets/archive_decompress.h"
#include "assets/archive_writer.h"
#include "assets/asset_file.h"
#include "tests/wav_bytes.h"

namespace fs = std::filesystem;

namespace {

struct Asset {
    std::string name;
    std::vector<uint8_t> bytes;
};

// ---- A stand-in asset folder --------------------------------------------------------

void put_u32_be(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The length counts the data alone, while the checksum covers type and data. That is why start is
// taken after the length has been written.
void png_chunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data) {
    put_u32_be(png, uint32_t(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put_u32_be(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// A picture like the game's: flat colour bands and blocks with a little grain.
std::vector<uint8_t> make_png(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        // Each row opens with filter type 0, meaning the pixels follow unfiltered, then four bytes
        // per pixel.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            // At seed 0, x = 50 and y = 25 give band 1 + 2 = 3, so red is 108 plus 0 to 3 of grain
            // and green is 165. The highest band, 6, gives at most 219 and at least 75, so neither
            // channel wraps.
            int band = (y / 25 + x / 25 + int(seed)) % 7;
            uint8_t grain = uint8_t(random() % 4);
            raw.push_back(uint8_t(band * 36 + grain));
            raw.push_back(uint8_t(255 - band * 30));
            raw.push_back(uint8_t((x * 255) / w));
            raw.push_back(255);
        }
    }
    // compressBound gives room for the worst case; compress2 then puts the real length into
    // packed_size, and the buffer is cut to it.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 9);
    packed.resize(packed_size);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, ihdr;
    put_u32_be(ihdr, uint32_t(w));
    put_u32_be(ihdr, uint32_t(h));
    // Eight bits per channel, colour type 6 (RGBA), the standard compression and filter methods,
    // no interlacing. This must agree with the four bytes per pixel written above.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    png_chunk(png, "IHDR", ihdr);
    png_chunk(png, "IDAT", packed);
    png_chunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> make_wav(double seconds, double pitch, unsigned seed) {
    std::mt19937 random(seed);
    const int rate = 22050, samples = int(seconds * rate);
    return wav_bytes(rate, uint32_t(samples), 1, 16, [&](uint32_t i) {
        // The fade falls from 1 to about 0.018 at the end. Tone and noise together stay within
        // 0.8, so samples peak near 16000 and fit 16 bits.
        double t = double(i) / rate, fade = std::exp(-4.0 * t / seconds);
        double v =
            std::sin(2 * M_PI * pitch * t) * 0.7 + (double(random() % 2000) / 1000.0 - 1) * 0.1;
        return int(int16_t(v * fade * 20000));
    });
}

std::vector<uint8_t> make_midi(int bars, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> track;
    const int scale[] = {60, 62, 64, 67, 69, 72};
    for (int n = 0; n < bars * 8; ++n) {
        int note = scale[random() % 6];
        // Each note takes eight bytes: note on at once, then note off 0x60 = 96 ticks later, which
        // is one quarter note at the header's 96 ticks. 64 bars make 512 notes, or 4096 bytes,
        // plus 4 for the end-of-track event.
        track.insert(track.end(),
                     {0x00, 0x90, uint8_t(note), 0x60, 0x60, 0x80, uint8_t(note), 0x40});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> mid = {'M', 'T', 'h', 'd', 0,  0,   0,   6,   0,
                                0,   0,   1,   0,   96, 'M', 'T', 'r', 'k'};
    put_u32_be(mid, uint32_t(track.size()));
    mid.insert(mid.end(), track.begin(), track.end());
    return mid;
}

std::vector<Asset> stand_in_assets() {
    std::vector<Asset> assets;
    for (int i = 0; i < 20; ++i) {
        // The first six pictures are 640x480; the rest are 250 wide and 100, 125, 150 or 175 high.
        // Seeds come from the index, so the pixels are the same on every run.
        int w = i < 6 ? 640 : 250, h = i < 6 ? 480 : 100 + 25 * (i % 4);
        assets.push_back({"picture" + std::to_string(i) + ".png", make_png(w, h, unsigned(i))});
    }
    for (int i = 0; i < 8; ++i)
        assets.push_back({"sound" + std::to_string(i) + ".wav",
                          make_wav(0.2 + 0.15 * i, 220.0 * (i + 1), unsigned(i))});
    for (int i = 0; i < 3; ++i)
        assets.push_back(
            {"music" + std::to_string(i) + ".mid", make_midi(64 + 32 * i, unsigned(i))});
    return assets;
}

// ---- The benchmark's folders ------------------------------------------------------------

std::vector<Asset> game_assets(std::string &source) {
    std::error_code ec;
    fs::path here = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // A program in build/bench looks in build/content/protect. Subfolders there are not entered.
    fs::path folder = here.parent_path() / "content" / "protect";
    std::vector<Asset> assets;
    if (fs::is_directory(folder, ec)) {
        for (const auto &entry : fs::directory_iterator(folder, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            assets.push_back({entry.path().filename().string(),
                              std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
        }
    }
    source = folder.string();
    // Covers a missing folder as well as one without regular files, so the totals the ratios
    // divide by are not left at zero.
    if (assets.empty()) {
        source = "stand-in PNG/WAV/MIDI set";
        assets = stand_in_assets();
    }
    return assets;
}

// The inputs shared by the benchmarks, made once: the same assets as loose files, as an archive,
// as single blocks and as zlib streams. assets, blocks and deflated run in step, so one index
// names the same asset in all three.
struct Fixture {
    std::vector<Asset> assets;
    std::string source;
    fs::path dir;
    std::vector<std::vector<uint8_t>> blocks; // the packer's block per asset
    std::vector<std::vector<uint8_t>> deflated;
    // packed and zlib_or_stored count an asset at its original size when compressing would enlarge
    // it; zlib adds up the streams as they came out.
    size_t original = 0, packed = 0, zlib = 0, zlib_or_stored = 0;

    Fixture() {
        assets = game_assets(source);
        // The process id keeps two runs at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("zpack-bench-" + std::to_string(getpid()));
        fs::create_directories(dir / "loose" / "protect");
        fs::create_directories(dir / "packed");
        std::vector<PackEntry> entries;
        for (const Asset &a : assets) {
            // The temporary stream closes at the end of this statement, so the file is complete
            // before anything reads it.
            std::ofstream(dir / "loose" / "protect" / a.name, std::ios::binary)
                .write(reinterpret_cast<const char *>(a.bytes.data()),
                       std::streamsize(a.bytes.size()));
            // Names go in without "protect/", because the archive itself stands for that folder:
            // "packed/protect/a.png" is looked up as "a.png" in packed/protect.pack.
            entries.push_back({a.name, false, a.bytes, 0});
            blocks.push_back(compress_block(a.bytes.data(), a.bytes.size()));
            uLongf n = compressBound(uLong(a.bytes.size()));
            std::vector<uint8_t> z(n);
            compress2(z.data(), &n, a.bytes.data(), uLong(a.bytes.size()), 9);
            z.resize(n);
            deflated.push_back(z);
            original += a.bytes.size();
            packed += std::min(blocks.back().size(), a.bytes.size());
            zlib += z.size();
            zlib_or_stored += std::min(z.size(), a.bytes.size());
        }
        std::string error;
        std::vector<uint8_t> archive = build_archive(entries, {}, error);
        std::ofstream(dir / "packed" / "protect.pack", std::ios::binary)
            .write(reinterpret_cast<const char *>(archive.data()), std::streamsize(archive.size()));
        // Must come before the first asset is opened: with the default extension, protect.pack
        // would not be looked for.
        set_archive_extension("pack");
        std::fprintf(stderr,
                     "assets: %s, %zu files, %zu bytes\n"
                     "packer: %zu bytes (%.3f of the original; stored where it does not pay)\n"
                     "zlib 9: %zu bytes (%.3f), %zu (%.3f) storing where it does not pay\n",
                     source.c_str(), assets.size(), original, packed, double(packed) / original,
                     zlib, double(zlib) / original, zlib_or_stored,
                     double(zlib_or_stored) / original);
    }
    ~Fixture() {
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Fixture &fixture() {
    // Built on the first call, which each benchmark makes before its timed loop, so the setup is
    // not measured. The folder is removed when the static is destroyed at exit.
    static Fixture f;
    return f;
}

void BM_ReaderDecompress(benchmark::State &state) {
    Fixture &f = fixture();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // Every asset goes through its compressed block, even one an archive would store plainly,
        // so the speed covers all the original bytes.
        for (size_t i = 0; i < f.assets.size(); ++i) {
            out.resize(f.assets[i].bytes.size());
            decompress_block(f.blocks[i].data(), f.blocks[i].size(), uint32_t(out.size()),
                             out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Counted in unpacked bytes, as in BM_ZlibInflate, so the two speeds compare directly whatever
    // each format's ratio.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.original));
    state.counters["ratio"] = double(f.packed) / double(f.original);
}
BENCHMARK(BM_ReaderDecompress)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State &state) {
    Fixture &f = fixture();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        for (size_t i = 0; i < f.assets.size(); ++i) {
            // uncompress reads n as the room available and overwrites it with the length produced,
            // so it is set afresh for each asset.
            uLongf n = uLongf(f.assets[i].bytes.size());
            out.resize(n);
            uncompress(out.data(), &n, f.deflated[i].data(), uLong(f.deflated[i].size()));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.original));
    // Uses the plain sum of zlib streams, whereas the reader's ratio counts a block that does not
    // pay at the asset's original size.
    state.counters["ratio"] = double(f.zlib) / double(f.original);
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

void BM_PackerCompress(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state)
        for (const Asset &a : f.assets)
            benchmark::DoNotOptimize(compress_block(a.bytes.data(), a.bytes.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.original));
}
BENCHMARK(BM_PackerCompress)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflate9(benchmark::State &state) {
    Fixture &f = fixture();
    std::vector<uint8_t> z;
    for (auto _ : state) {
        for (const Asset &a : f.assets) {
            uLongf n = compressBound(uLong(a.bytes.size()));
            // z is not cut to the result, so it keeps its room between assets; compress_block, by
            // contrast, returns a new vector each time.
            z.resize(n);
            compress2(z.data(), &n, a.bytes.data(), uLong(a.bytes.size()), 9);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.original));
}
BENCHMARK(BM_ZlibDeflate9)->Unit(benchmark::kMillisecond);

// Every asset read whole by game path, as start-up loads them.
void read_every_asset(const char *folder, benchmark::State &state, bool reopen) {
    Fixture &f = fixture();
    // From the fixture's folder, as the game reads from its own: archives stand
    // only for folders below the working folder.
    fs::current_path(f.dir);
    // Paths are built outside the timed loop and stay relative, so they resolve against the folder
    // just made current.
    std::vector<std::string> paths;
    for (const Asset &a : f.assets)
        paths.push_back((fs::path(folder) / "protect" / a.name).string());
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        if (reopen) close_all_asset_files(); // start-up: the archive opened afresh
        for (const std::string &p : paths) {
            if (!read_asset_bytes(p.c_str(), bytes)) state.SkipWithError("asset missing");
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    // Leaves nothing open or remembered, so the next benchmark does not start with this one's
    // archive.
    close_all_asset_files();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.original));
}

// There is no loose packed/protect folder, so a read that misses the archive shows up as an error
// instead of quietly timing plain files.
void BM_ReadAllFromArchive(benchmark::State &state) {
    read_every_asset("packed", state, true);
}
BENCHMARK(BM_ReadAllFromArchive)->Unit(benchmark::kMillisecond);
// Nothing is reset between passes, so the remembered archive folder lets later lookups skip the
// search from the outermost folder.
void BM_ReadAllFromOpenArchive(benchmark::State &state) {
    read_every_asset("packed", state, false);
}
BENCHMARK(BM_ReadAllFromOpenArchive)->Unit(benchmark::kMillisecond);
// No archive stands beside these folders, so each open first tries loose.pack and
// loose/protect.pack and then falls back to the plain file; that search is part of the time.
void BM_ReadAllLooseFiles(benchmark::State &state) {
    read_every_asset("loose", state, true);
}
BENCHMARK(BM_ReadAllLooseFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
