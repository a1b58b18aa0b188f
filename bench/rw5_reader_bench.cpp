// Reading a large RW5 job of the big-job generator: n points, each with its quality, reading
// and time lines, a base set-up every few thousand points.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/quiet_ports.h"
#include "bench/support/big_jobs.h"
#include "main/core/project/session.h"
#include "main/readers/rw5/rw5_reader.h"

namespace {

std::filesystem::path WriteJob(int points) {
    auto path = std::filesystem::temp_directory_path() / ("tarvoline-bench-" + std::to_string(points) + ".rw5");
    tv::bench::WriteRw5Job(path, points);
    return path;
}

void BM_Rw5Read(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    auto path = WriteJob(points);
    tv::bench::QuietPorts quiet;
    tv::Ports ports = quiet.ports();
    for (auto _ : state) {
        state.PauseTiming();
        tv::Session s(ports);
        s.currentFileName = path.string();
        state.ResumeTiming();
        tv::rw5dosya(s);
        benchmark::DoNotOptimize(s.listBox1.lines().size());
    }
    state.SetItemsProcessed(state.iterations() * points);
    std::filesystem::remove(path);
}
BENCHMARK(BM_Rw5Read)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
