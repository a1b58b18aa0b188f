// Reading large field-database jobs: n points of a TSJ, PD, DB and YJOB job of the big-job
// generator, each with its observation rows, through the reader (copy, whole-table reads,
// joins and records).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/quiet_ports.h"
#include "bench/support/big_jobs.h"
#include "main/core/project/session.h"
#include "main/readers/sqlite/sqlite_readers.h"

namespace {

std::string S(long long v) { return std::to_string(v); }

// reader: the whole read (tables, joins, records); check: the tables alone (copy, whole-table
// reads, key indexes), as the open command runs it before the project changes.
void ReadJob(benchmark::State& state, const char* extension, void (*job)(const std::filesystem::path&, long),
             void (*reader)(tv::Session&),
             tv::ReaderCheck (*check)(const tv::Session&, const std::filesystem::path&) = nullptr) {
    const int points = static_cast<int>(state.range(0));
    const auto folder = std::filesystem::temp_directory_path() / ("tarvoline-bench-sqlite-" + S(::getpid()));
    std::filesystem::create_directories(folder / "temp");
    const auto path = folder / (std::string("job.") + extension);
    job(path, points);
    tv::bench::QuietPorts quiet;
    tv::Ports ports = quiet.ports();
    std::size_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tv::Session s(ports);
        s.tempFolder = folder / "temp" / "";
        s.currentFileName = path.string();
        state.ResumeTiming();
        if (check) {
            benchmark::DoNotOptimize(check(s, path).loaded);
            continue;
        }
        reader(s);
        records = s.listBox1.lines().size();
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = static_cast<double>(records);
    state.SetItemsProcessed(state.iterations() * points);
    std::filesystem::remove_all(folder);
}

void BM_TsjRead(benchmark::State& state) { ReadJob(state, "tsj", tv::bench::WriteTsjJob, tv::tsjdosya); }
void BM_PdRead(benchmark::State& state) { ReadJob(state, "pd", tv::bench::WritePdJob, tv::pddosya); }
void BM_DbRead(benchmark::State& state) { ReadJob(state, "db", tv::bench::WriteDbJob, tv::dbdosya); }
void BM_TrcRead(benchmark::State& state) { ReadJob(state, "yjob", tv::bench::WriteTrcJob, tv::trcdosya); }
void BM_TsjTables(benchmark::State& state) { ReadJob(state, "tsj", tv::bench::WriteTsjJob, tv::tsjdosya, tv::CheckTsjJob); }
void BM_PdTables(benchmark::State& state) { ReadJob(state, "pd", tv::bench::WritePdJob, tv::pddosya, tv::CheckPdJob); }
void BM_DbTables(benchmark::State& state) { ReadJob(state, "db", tv::bench::WriteDbJob, tv::dbdosya, tv::CheckDbJob); }
void BM_TrcTables(benchmark::State& state) { ReadJob(state, "yjob", tv::bench::WriteTrcJob, tv::trcdosya, tv::CheckTrcJob); }
BENCHMARK(BM_TsjTables)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdTables)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DbTables)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TrcTables)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TsjRead)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdRead)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DbRead)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TrcRead)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
