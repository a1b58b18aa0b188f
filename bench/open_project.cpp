// Opening a project of 10^6 record lines (the generator's realistic points, a base line per
// site) as a project archive and as a record list, through a session set up as the program's.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/big_jobs.h"
#include "bench/support/program_session.h"
#include "main/core/files/dispatcher.h"
#include "main/core/project/project_archive.h"

namespace {

using namespace tv;

void Open(benchmark::State& state, const std::string& extension) {
    const auto folder = std::filesystem::temp_directory_path() / "tv_bench_open";
    std::filesystem::create_directories(folder);
    const auto file = folder / ("project." + extension);
    const auto lines = tv::bench::RecordLines(state.range(0));
    std::string error;
    if (extension == "rtk") {
        SaveProjectArchive(lines, file, error);
    } else {
        std::ofstream(file, std::ios::binary) << RecordListText(lines);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<tv::bench::ProgramSession>();
        state.ResumeTiming();
        OpenByName(*program->s, file);
        benchmark::DoNotOptimize(program->s->listBox1.lines().size());
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}

void OpenArchive(benchmark::State& state) { Open(state, "rtk"); }
void OpenRecordList(benchmark::State& state) { Open(state, "gps"); }

BENCHMARK(OpenArchive)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenRecordList)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
