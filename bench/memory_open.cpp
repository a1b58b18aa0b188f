// Peak memory of opening a large RW5 job through a session whose views are set as the
// program sets them (Koordinat tab, web map, drawing): the process's peak resident size
// against the file's size, and the heap each list holds once the open is done.
//
// Run one benchmark per process (--benchmark_filter), since the peak is the process's own:
//   build/release/bench/bench_memory_open --benchmark_filter=Rw5/1000000/0
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/quiet_ports.h"
#include "main/cad/project_drawing.h"
#include "main/core/files/dispatcher.h"
#include "main/core/project/session.h"
#include "main/core/views/koord_tab.h"
#include "main/core/views/web_map.h"
#include "main/readers/common/reader_table.h"

namespace {

// A job of n points spread over a few kilometres around Ankara, each with its quality,
// reading and time lines; names, codes and heights vary from point to point. Every fourth
// pair of points is a long occupation measured twice on one spot (averaged points).
std::filesystem::path WriteJob(int points) {
    auto path = std::filesystem::temp_directory_path() / ("tarvoline-memory-" + std::to_string(points) + ".rw5");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "JB,NMBENCH,DT06-24-2019,TM10:04:32\r\n--RTK Method: RTK\r\nLS,HR2.000\r\n"
        << "BP,PNB1,LA39.553012,LN32.481010,EL900.000,AG1.500\r\n";
    char buf[200];
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffu; };
    unsigned la1 = 0, la2 = 0, lo1 = 0, lo2 = 0, el = 0, mm = 0;
    for (int i = 0; i < points; ++i) {
        const int sec = i % 60, min = (i / 60) % 60, hour = (i / 3600) % 24;
        const bool twice = i % 8 < 2;
        if (!twice || i % 8 == 0) {
            la1 = next() % 1000, la2 = next() % 10000, lo1 = next() % 1000, lo2 = next() % 10000;
            el = 850 + next() % 100, mm = next() % 1000;
        }
        std::snprintf(buf, sizeof buf, "GPS,PN%d,LA39.5%03u%04u,LN32.4%03u%04u,EL%u.%03u,--K%u\r\n", twice ? i / 8 : i + 1,
                      la1, la2, lo1, lo2, el, mm, next() % 50);
        out << buf;
        std::snprintf(buf, sizeof buf, "--HRMS:0.0%02u VRMS:0.0%02u STATUS:FIXED SATS:%u PDOP:1.%u\r\n",
                      next() % 100, next() % 100, 8 + next() % 12, next() % 10);
        out << buf << (twice ? "--Valid Readings: 10 of 10\r\n" : "--Valid Readings: 1 of 1\r\n") << "--DT06-24-2019\r\n";
        std::snprintf(buf, sizeof buf, "--TM%02d:%02d:%02d\r\n", hour, min, sec);
        out << buf;
    }
    return path;
}

// The heap in use (arena and mapped blocks) and the peak resident size since the last reset.
double HeapMB() {
    const auto m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1 << 20);
}
double StatusMB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
        std::getline(in, key);
    }
    return 0;
}
double RssMB() { return StatusMB("VmRSS:"); }
double PeakMB() { return StatusMB("VmHWM:"); }
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Wraps a step so that its heap growth and the peak resident size during it are counted.
void Measured(benchmark::State& state, const std::string& name, std::function<void(tv::Session&)>& step) {
    if (!step) return;
    step = [&state, name, inner = step](tv::Session& s) {
        malloc_trim(0);
        const double before = HeapMB();
        ResetPeak();
        inner(s);
        state.counters[name + "_grow_MB"] = HeapMB() - before;
        state.counters[name + "_peak_MB"] = PeakMB();
    };
}

template <class T>
double Bytes(const std::vector<T>& v) {
    double b = static_cast<double>(v.capacity() * sizeof(T));
    if constexpr (std::is_same_v<T, std::string>)
        for (const auto& x : v)
            if (x.capacity() > 15) b += static_cast<double>(x.capacity() + 1 + 16);
    return b;
}

// The room a list holds beyond its lines: the vector's unused slots and the strings' unused
// capacity (a line built by appending keeps the capacity it grew to).
double SlackBytes(const std::vector<std::string>& v) {
    double b = static_cast<double>((v.capacity() - v.size()) * sizeof(std::string));
    for (const auto& x : v)
        if (x.capacity() > 15) b += static_cast<double>(x.capacity() - x.size());
    return b;
}
double Bytes(const tv::TextLines& v) { return static_cast<double>(v.heapBytes()); }

// Every list and view an open leaves, one after the other, to compare the output of two
// builds byte for byte (TARVOLINE_MEMORY_DUMP names the file; the benchmark then writes it).
template <class T>
auto AllLines(const T& list) -> decltype(list.lines()) {
    return list.lines();
}
const std::vector<std::string>& AllLines(const std::vector<std::string>& list) { return list; }

void Dump(const tv::Session& s, const std::filesystem::path& tempFolder, const char* file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    auto list = [&out](const char* name, const auto& lines) {
        out << "== " << name << "\n";
        for (const auto& l : lines) out << l << "\n";
    };
    list("ListBox1", s.listBox1.lines());
    list("ListBox0", AllLines(s.listBox0));
    list("ListBox2", AllLines(s.listBox2));
    list("ListBox3", AllLines(s.listBox3));
    list("ListBox10", AllLines(s.listBox10));
    list("ListBox11", AllLines(s.listBox11));
    list("Grid0", AllLines(s.grids.grid0.lines));
    list("Grid2", AllLines(s.grids.grid2.lines));
    for (const auto& p : s.grids.grid1.points)
        out << p.lines[0] << "\n" << p.lines[1] << "\n" << p.name << "," << p.meanE << "," << p.meanN << "," << p.meanH << "\n";
    list("LB0", s.koordTab.lb0);
    list("LB2", s.koordTab.lb2);
    list("LB3", s.koordTab.lb3);
    std::ifstream page(tempFolder / "tmp.html", std::ios::binary);
    out << "== tmp.html\n" << page.rdbuf();
}

void BM_PeakMemoryRw5(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    // TARVOLINE_MEMORY_JOB: a job of one's own (kept) instead of the generated one.
    const char* own = std::getenv("TARVOLINE_MEMORY_JOB");
    const auto path = own ? std::filesystem::path(own) : WriteJob(points);
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    tv::bench::QuietPorts quiet;
    for (auto _ : state) {
        const auto temp = std::filesystem::temp_directory_path() / ("tarvoline-memory-" + std::to_string(points));
        std::filesystem::create_directories(temp);
        tv::Session s(quiet.ports());
        s.tempFolder = temp / "";
        tv::RegisterReaders(s.readers);
        tv::InstallKoordTab(s);
        tv::InstallWebMap(s);
        tv::InstallProjectDrawing(s);
        if (state.range(1)) {
            Measured(state, "read", s.readers.byName["rw5dosya"]);
            Measured(state, "koordtab", s.grids.later.koordTab);
            Measured(state, "drawing", s.grids.later.quonCadCizim);
            Measured(state, "gog_htm", s.grids.later.gogHtm);
            Measured(state, "kml", s.grids.later.kml);
        }
        tv::OpenByName(s, path);
        if (const char* dump = std::getenv("TARVOLINE_MEMORY_DUMP")) Dump(s, temp, dump);
        std::filesystem::remove_all(temp);
        const double mb = 1 << 20;
        state.counters["records"] = static_cast<double>(s.listBox1.size());
        state.counters["heap_MB"] = HeapMB();
        state.counters["rss_end_MB"] = RssMB();
        malloc_trim(0);
        state.counters["rss_trimmed_MB"] = RssMB();
        state.counters["lb1_MB"] = Bytes(s.listBox1.lines()) / mb;
        state.counters["lb2_MB"] = Bytes(s.listBox2) / mb;
        state.counters["grid2_MB"] = Bytes(s.grids.grid2.lines) / mb;
        if (std::getenv("TARVOLINE_MEMORY_SLACK")) {
            const auto slack = [](const std::vector<std::string>& v) {
                const double slots = static_cast<double>((v.capacity() - v.size()) * sizeof(std::string));
                return std::to_string(SlackBytes(v) / (1 << 20)) + "(slots " + std::to_string(slots / (1 << 20)) + ")";
            };
            std::fprintf(stderr, "slack_MB lb1=%s lb2=%s grid2=%s\n",
                         slack(s.listBox1.lines()).c_str(), slack(s.listBox2).c_str(), slack(s.grids.grid2.lines).c_str());
        }
        state.counters["ncn_MB"] =
            static_cast<double>(s.listBox10.lines().heapBytes() + s.listBox11.lines().heapBytes()) / mb;
        {
            double poligon = static_cast<double>(s.grids.grid1.points.capacity() * sizeof(tv::AveragedPoint));
            for (const auto& p : s.grids.grid1.points)
                for (const std::string* x : {&p.lines[0], &p.lines[1], &p.name, &p.meanE, &p.meanN, &p.meanH})
                    if (x->capacity() > 15) poligon += static_cast<double>(x->capacity() + 1 + 16);
            state.counters["grid1_MB"] = poligon / mb;
        }
        state.counters["koord_MB"] =
            (Bytes(s.koordTab.lb0) + Bytes(s.koordTab.lb2) + Bytes(s.koordTab.lb3) + Bytes(s.koordTab.lb5)) / mb;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["file_MB"] = fileBytes / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
    state.counters["peak_per_file"] = static_cast<double>(u.ru_maxrss) * 1024.0 / fileBytes;
    if (!own) std::filesystem::remove(path);
}
// The second argument 1 counts each step's growth and peak (this resets the peak between steps).
BENCHMARK(BM_PeakMemoryRw5)->Args({100000, 0})->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
