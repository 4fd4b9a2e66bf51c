// Opening a large DXF file: a generated 75 MB ASCII file with 400,000 mixed entities (lines,
// polylines, circles, arcs, texts, block references, hatches) read to a finished drawing, beside
// `wc -l` over the same file in the same run, and the same drawing as binary DXF.
//
// Targets: open in at most 20 times the time `wc -l` takes; peak memory of the open at most 2 bytes
// per byte of file (resident memory high-water mark above what was resident before, the file's own
// bytes already loaded). Counters: ratio_to_wc, bytes_per_file_byte, file_MB.
#include "dxf/read.hpp"
#include "dxf/tags.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

extern char** environ;

using namespace zed;

namespace {

constexpr int64_t kEntities = 400000;

struct Writer {
    std::string out;
    bool binary = false;
    void group(int code, const std::string& v) {
        if (!binary) {
            out += std::to_string(code);
            out.push_back('\n');
            out += v;
            out.push_back('\n');
            return;
        }
        int16_t c = static_cast<int16_t>(code);
        out.append(reinterpret_cast<const char*>(&c), 2);
        bool real = (code >= 10 && code <= 59) || (code >= 210 && code <= 239);
        bool i16 = (code >= 60 && code <= 79) || (code >= 370 && code <= 389);
        bool i32 = code >= 90 && code <= 99;
        if (real) {
            double d = std::stod(v);
            out.append(reinterpret_cast<const char*>(&d), 8);
        } else if (i16) {
            int16_t x = static_cast<int16_t>(std::stoi(v));
            out.append(reinterpret_cast<const char*>(&x), 2);
        } else if (i32) {
            int32_t x = std::stoi(v);
            out.append(reinterpret_cast<const char*>(&x), 4);
        } else {
            out += v;
            out.push_back('\0');
        }
    }
    void real(int code, double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6f", v);
        group(code, buf);
    }
};

std::string hex(int64_t h) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
    return buf;
}

// The common groups of an entity as the writers give them.
void common(Writer& w, const char* kind, const char* subclass, int64_t& handle, int64_t i) {
    w.group(0, kind);
    w.group(5, hex(handle++));
    w.group(330, "1F");
    w.group(100, "AcDbEntity");
    w.group(8, i % 7 == 0 ? "Walls" : (i % 5 == 0 ? "Doors" : "0"));
    if (i % 3 == 0) w.group(62, std::to_string(1 + i % 255));
    w.group(100, subclass);
}

std::string generate(bool binary) {
    Writer w;
    w.binary = binary;
    if (binary) {
        w.out = "\x41\x75\x74\x6f\x43\x41\x44" " Binary DXF\r\n";
        w.out.push_back('\x1a');
        w.out.push_back('\0');
    }
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pos(0.0, 100000.0), len(1.0, 50.0), ang(0.0, 360.0);
    w.group(0, "SECTION"), w.group(2, "HEADER");
    w.group(9, "$ACADVER"), w.group(1, "AC1027");
    w.group(9, "$INSUNITS"), w.group(70, "6");
    w.group(0, "ENDSEC");
    w.group(0, "SECTION"), w.group(2, "TABLES");
    w.group(0, "TABLE"), w.group(2, "LAYER");
    for (const char* name : {"0", "Walls", "Doors"}) {
        w.group(0, "LAYER"), w.group(2, name), w.group(70, "0"), w.group(62, "7"), w.group(6, "Continuous");
    }
    w.group(0, "ENDTAB"), w.group(0, "ENDSEC");
    w.group(0, "SECTION"), w.group(2, "BLOCKS");
    w.group(0, "BLOCK"), w.group(5, "30"), w.group(8, "0"), w.group(2, "Door"), w.group(70, "0");
    w.real(10, 0), w.real(20, 0), w.real(30, 0);
    w.group(0, "LINE"), w.group(5, "31"), w.group(8, "0"), w.real(10, 0), w.real(20, 0), w.real(11, 1), w.real(21, 0);
    w.group(0, "ENDBLK"), w.group(5, "32"), w.group(8, "0");
    w.group(0, "ENDSEC");
    w.group(0, "SECTION"), w.group(2, "ENTITIES");
    int64_t handle = 0x100;
    for (int64_t i = 0; i < kEntities; ++i) {
        double x = pos(rng), y = pos(rng), l = len(rng);
        switch (i % 20) {
        case 0:
        case 1:
        case 2: {
            common(w, "LWPOLYLINE", "AcDbPolyline", handle, i);
            w.group(90, "12"), w.group(70, "1"), w.real(43, 0);
            for (int k = 0; k < 12; ++k) w.real(10, x + l * std::cos(k * 0.5)), w.real(20, y + l * std::sin(k * 0.5));
            break;
        }
        case 3:
        case 4: {
            common(w, "CIRCLE", "AcDbCircle", handle, i);
            w.real(10, x), w.real(20, y), w.real(30, 0), w.real(40, l);
            break;
        }
        case 5: {
            common(w, "ARC", "AcDbCircle", handle, i);
            w.real(10, x), w.real(20, y), w.real(30, 0), w.real(40, l);
            w.group(100, "AcDbArc"), w.real(50, ang(rng)), w.real(51, ang(rng));
            break;
        }
        case 6: {
            common(w, "TEXT", "AcDbText", handle, i);
            w.real(10, x), w.real(20, y), w.real(30, 0), w.real(40, 2.5), w.group(1, "Room " + std::to_string(i));
            w.group(100, "AcDbText");
            break;
        }
        case 7: {
            common(w, "INSERT", "AcDbBlockReference", handle, i);
            w.group(2, "Door"), w.real(10, x), w.real(20, y), w.real(30, 0), w.real(50, ang(rng));
            break;
        }
        case 8: {
            common(w, "HATCH", "AcDbHatch", handle, i);
            w.real(10, 0), w.real(20, 0), w.real(30, 0), w.group(2, "SOLID"), w.group(70, "1"), w.group(71, "0");
            w.group(91, "1"), w.group(92, "2"), w.group(72, "0"), w.group(73, "1"), w.group(93, "4");
            w.real(10, x), w.real(20, y), w.real(10, x + l), w.real(20, y), w.real(10, x + l), w.real(20, y + l),
                w.real(10, x), w.real(20, y + l);
            w.group(97, "0"), w.group(75, "0"), w.group(76, "1"), w.group(98, "0");
            break;
        }
        default: {
            common(w, "LINE", "AcDbLine", handle, i);
            w.real(10, x), w.real(20, y), w.real(30, 0), w.real(11, x + l), w.real(21, y + l), w.real(31, 0);
            break;
        }
        }
    }
    w.group(0, "ENDSEC");
    w.group(0, "EOF");
    return w.out;
}

const std::string& fileText(bool binary) {
    if (binary) {
        static const std::string bin = generate(true);
        return bin;
    }
    static const std::string ascii = generate(false);
    return ascii;
}

std::string writeTemp(const std::string& text, const char* name) {
    std::string path = "/tmp/zed_dxf_bench_" + std::to_string(getpid()) + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

double secondsOfWc(const std::string& path) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"wc", "-l", path.c_str(), nullptr};
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "wc", &fa, nullptr, const_cast<char* const*>(argv), environ) != 0) return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return 0;
}

void openDxf(benchmark::State& state, bool binary) {
    const std::string& text = fileText(binary);
    std::string path = writeTemp(text, binary ? ".bin.dxf" : ".dxf");
    double wc = 0, open = 0, peak = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        wc += secondsOfWc(path);
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string bytes = ss.str();
        // Give freed memory back and reset the resident high-water mark, so that it measures this
        // open alone and not what an earlier run left resident.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        long before = statusKb("VmRSS:");
        auto t0 = std::chrono::steady_clock::now();
        auto r = dxf::readDrawing(bytes);
        open += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        long high = statusKb("VmHWM:");
        peak = std::max(peak, static_cast<double>(high - before) * 1024.0);
        if (!r || r->entities.size() != kEntities) state.SkipWithError("the generated file did not read back");
        benchmark::DoNotOptimize(r);
        ++runs;
    }
    std::remove(path.c_str());
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["open_s"] = open / static_cast<double>(runs);
    state.counters["wc_s"] = wc / static_cast<double>(runs);
    state.counters["ratio_to_wc"] = wc > 0 ? open / wc : 0; // target <= 20
    state.counters["ratio_target"] = 20;
    state.counters["bytes_per_file_byte"] = peak / static_cast<double>(text.size()); // target <= 2
    state.counters["bytes_target"] = 2;
}

// The group stream alone over the ASCII file: the part of an open that splitting the text takes.
void BM_GroupsOnlyAsciiDxf(benchmark::State& state) {
    const std::string& text = fileText(false);
    std::string path = writeTemp(text, ".groups.dxf");
    double wc = 0, split = 0;
    int64_t runs = 0, groups = 0;
    for (auto _ : state) {
        wc += secondsOfWc(path);
        auto t0 = std::chrono::steady_clock::now();
        dxf::TagStream stream(text);
        dxf::DxfTags tags;
        tags.source = text;
        while (stream.next(tags))
            if (tags.size() > 4096) tags = dxf::DxfTags{text, {}, {}, {}};
        split += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        groups = stream.groups();
        ++runs;
    }
    std::remove(path.c_str());
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["ratio_to_wc"] = wc > 0 ? split / wc : 0;
}

void BM_OpenAsciiDxf(benchmark::State& state) { openDxf(state, false); }
void BM_OpenBinaryDxf(benchmark::State& state) { openDxf(state, true); }

} // namespace

BENCHMARK(BM_GroupsOnlyAsciiDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenAsciiDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenBinaryDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
