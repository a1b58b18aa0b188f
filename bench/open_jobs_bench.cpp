// Opening a field job of 10^6 realistic points (bench/support/big_jobs.h), one benchmark per
// reader kind, through a session set up as the program sets up its own
// (bench/support/program_session.h). The job is written once per kind, outside the timed part
// (TARVOLINE_BENCH_POINTS sets another count). Counters: the RTK grid's rows, the messages
// shown on the way (the first one's text as the label) and wall microseconds per point.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/big_jobs.h"
#include "bench/support/program_session.h"
#include "main/core/files/dispatcher.h"
#include "main/core/views/grids.h"

namespace {

// 10^6 points unless TARVOLINE_BENCH_POINTS says otherwise (a quick check of the set-up).
long Points() {
    const char* n = std::getenv("TARVOLINE_BENCH_POINTS");
    return n && std::atol(n) > 0 ? std::atol(n) : 1000000;
}

void OpenJob(benchmark::State& state, const tv::bench::JobKind* kind) {
    const auto folder = std::filesystem::temp_directory_path() / ("tarvoline-open-" + std::string(kind->name));
    std::filesystem::create_directories(folder);
    const auto file = folder / (std::string("job.") + kind->extension);
    const long points = Points();
    kind->write(file, points);
    std::size_t rows = 0;
    int messages = 0;
    std::string first;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<tv::bench::ProgramSession>();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        tv::OpenByName(*program->s, file);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        rows = tv::GridRowCount(*program->s, tv::Grid0);
        messages = program->answers.messages;
        first = program->answers.first;
        program.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["messages"] = messages;
    for (char& c : first)
        if (c == '\r' || c == '\n') c = ' ';
    state.SetLabel(first);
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
