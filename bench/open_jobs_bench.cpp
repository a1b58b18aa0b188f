// Opening a field job of 10^6 realistic points (bench/support/big_jobs.h), one benchmark per
// reader kind, through a session set up as the program sets up its own: every reader, the
// main window's start steps and the hooks of the Koordinat tab, the web map, the drawing and
// the editing commands. Input boxes (the central meridian of grid files) are answered "33".
// The job is written once per kind, outside the timed part (TARVOLINE_BENCH_POINTS sets
// another count). Counters: the RTK grid's rows,
// the messages shown on the way and wall microseconds per point.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/quiet_ports.h"
#include "bench/support/big_jobs.h"
#include "main/cad/project_drawing.h"
#include "main/core/edit/editing.h"
#include "main/core/files/dispatcher.h"
#include "main/core/project/session.h"
#include "main/core/settings/settings.h"
#include "main/core/startup/main_window.h"
#include "main/core/views/grids.h"
#include "main/core/views/koord_tab.h"
#include "main/core/views/web_map.h"
#include "main/readers/common/reader_table.h"
#include "main/readers/totalstation/total_station_reader.h"

namespace {

// 10^6 points unless TARVOLINE_BENCH_POINTS says otherwise (a quick check of the set-up).
long Points() {
    const char* n = std::getenv("TARVOLINE_BENCH_POINTS");
    return n && std::atol(n) > 0 ? std::atol(n) : 1000000;
}

struct AnsweringDialogs : tv::DialogPort {
    int messages = 0;
    int messageBoxWide(const std::string&, const std::string&, unsigned) override { return ++messages, tv::IDOK; }
    void showMessage(const std::string&) override { ++messages; }
    bool inputBox(const std::string&, const std::string&, std::string& value) override {
        value = "33";
        return true;
    }
};

// The session of the program, without its windows.
struct ProgramSession {
    tv::bench::QuietPorts quiet;
    AnsweringDialogs dialogs;
    std::unique_ptr<tv::Session> s;
    ProgramSession() {
        tv::Ports ports = quiet.ports();
        ports.dialogs = &dialogs;
        s = std::make_unique<tv::Session>(ports, TARVOLINE_PROGRAM_DIR);
        tv::RegisterReaders(s->readers);
        tv::InstallTotalStationJob(*s);
        tv::MainWindowCreate(*s);
        tv::InstallKoordTab(*s);
        tv::InstallWebMap(*s);
        tv::InstallEditing(*s);
        tv::InstallProjectDrawing(*s);
        tv::TntFormShow(*s, false);
    }
};

void OpenJob(benchmark::State& state, const tv::bench::JobKind* kind) {
    const auto folder = std::filesystem::temp_directory_path() / ("tarvoline-open-" + std::string(kind->name));
    std::filesystem::create_directories(folder);
    const auto file = folder / (std::string("job.") + kind->extension);
    const long points = Points();
    kind->write(file, points);
    std::size_t rows = 0;
    int messages = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<ProgramSession>();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        tv::OpenByName(*program->s, file);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        rows = tv::GridRowCount(*program->s, tv::Grid0);
        messages = program->dialogs.messages;
        program.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["messages"] = messages;
    state.counters["us_per_point"] = seconds * 1e6 / static_cast<double>(points) / static_cast<double>(state.iterations());
    std::filesystem::remove_all(folder);
}

const bool kRegistered = [] {
    for (const auto& kind : tv::bench::JobKinds()) {
        if (std::string(kind.name) == "lonlat") continue;  // not a job
        benchmark::RegisterBenchmark(("BM_Open/" + std::string(kind.name)).c_str(), OpenJob, &kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
