// "Proc." on a project of 10^6 records: 10^4 queued deletions and one base moved, followed
// by 10^5 points, then the rebuild of the views. Prints the time of the whole command.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "main/core/edit/editing.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"
#include "quiet_ports.h"

namespace {

using namespace tv;

// Record i at second i of the job (twelve days from 2024-05-01), so the text order is i.
std::string Stamp(int i) {
    const int day = 1 + i / 86400, t = i % 86400;
    return "2024-05-" + FormatInt(day, 2, 2) + "," + FormatInt(t / 3600, 2, 2) + ":" + FormatInt(t / 60 % 60, 2, 2) +
           ":" + FormatInt(t % 60, 2, 2);
}

std::string Point(int i) {
    return Stamp(i) + "," + PadLeft("P" + std::to_string(i), 10) + "," + FormatFixed(480000 + (i % 40000), 0, 3) + "," +
           FormatFixed(4400000 + (i % 30000), 0, 3) + ",  900.000,  5, 1,12,0.010,0.015,1.20,RTCM31,RTK,FIX,MEAS,2.000," +
           "39.7" + std::to_string(100000 + i % 800000) + ",32.7" + std::to_string(100000 + i % 800000) + ",KOD";
}

std::string BaseLine(int i, double e) {
    return Stamp(i) + ",       REF," + FormatFixed(e, 0, 3) + ",4410000.000,  950.000,1.500,RTK_REF,39.80000000,32.80000000";
}

void BM_ProcOnMillionRecords(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int base = 100000, followers = 100000, deletions = 10000;
    bench::QuietPorts quiet;
    const Ports ports = quiet.ports();
    for (auto _ : state) {
        state.PauseTiming();
        Session s(ports);
        s.live.zoneChoice = ZoneTm3;
        s.proj.centralMeridian = 33;
        std::vector<std::string> lines;
        lines.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            lines.push_back(i == base ? BaseLine(i, 500000) : i == base + followers + 1 ? BaseLine(i, 520000) : Point(i));
        s.listBox1.assign(std::move(lines));
        // Every 90th record before the base's points and after them, 10^4 in all.
        for (int k = 0, i = 7; k < deletions; ++k, i += 90) {
            if (i > base && i <= base + followers + 1) i = base + followers + 2;
            s.listBox14.push_back(PadLeftZeros(std::to_string(i), 10));
        }
        s.edit.deletionsPending = true;
        s.listBox12.push_back(std::to_string(base) + "," + BaseLine(base, 500000));
        s.listBox13.push_back(std::to_string(base) + "," + BaseLine(base, 500000.1));
        s.edit.baseChangesPending = true;
        s.edit.queuedRecords = s.listBox1.size();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        PrcBtnClick(s);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("Proc. on %d records (%d deleted, %d shifted): %.3f s, %zu records left\n", n, deletions, followers,
                    seconds, s.listBox1.size());
        benchmark::DoNotOptimize(s.listBox1[0]);
    }
}

BENCHMARK(BM_ProcOnMillionRecords)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
