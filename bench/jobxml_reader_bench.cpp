// Reading a large JobXML job of the big-job generator: n GNSS point records of the field
// book, each with its own reduced coordinate, read by the general reader and by the other
// variant's reader.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "main/core/project/ports.h"
#include "main/core/project/session.h"
#include "main/readers/jobxml/jobxml_reader.h"
#include "bench/quiet_ports.h"
#include "bench/support/big_jobs.h"

namespace {

std::filesystem::path WriteJob(int points, bool surveyPro) {
    auto path = std::filesystem::temp_directory_path() /
                ("tarvoline-bench-" + std::to_string(points) + (surveyPro ? "-sp" : "") + ".jxl");
    (surveyPro ? tv::bench::WriteJobXmlSurveyPro : tv::bench::WriteJobXml)(path, points);
    return path;
}

void ReadJob(benchmark::State& state, bool surveyPro) {
    const int points = static_cast<int>(state.range(0));
    auto path = WriteJob(points, surveyPro);
    tv::bench::QuietPorts quiet;
    tv::Ports ports = quiet.ports();
    for (auto _ : state) {
        state.PauseTiming();
        tv::Session s(ports);
        s.currentFileName = path.string();
        state.ResumeTiming();
        if (surveyPro)
            tv::jxldosya(s);
        else
            tv::jxldosya1(s);
        benchmark::DoNotOptimize(s.listBox1.lines().size());
        if (s.listBox1.size() != static_cast<std::size_t>(points)) state.SkipWithError("not every point was read");
    }
    state.SetItemsProcessed(state.iterations() * points);
    std::filesystem::remove(path);
}

void BM_JobXmlRead(benchmark::State& state) { ReadJob(state, false); }
void BM_JobXmlSurveyProRead(benchmark::State& state) { ReadJob(state, true); }
BENCHMARK(BM_JobXmlRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JobXmlSurveyProRead)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
