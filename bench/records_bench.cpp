// Composing and inserting 10^6 point records (random times) through Stryaz, then the
// first look at the sorted record list. Prints records per second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "quiet_ports.h"

namespace {

using namespace tv;

struct CountingEvents : EventPumpPort {
    long calls = 0;
    void processPendingEvents() override { ++calls; }
};

std::string Two(int v) { return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; }

std::string Decimal(int whole, int thousandths) {
    std::string f = std::to_string(thousandths);
    while (f.size() < 3) f.insert(f.begin(), '0');
    return std::to_string(whole) + "." + f;
}

void BM_ComposeMillionPoints(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::QuietPorts quiet;
    CountingEvents events;
    Ports ports = quiet.ports();
    ports.events = &events;
    for (auto _ : state) {
        state.PauseTiming();
        Session s(ports);
        s.live.zoneChoice = ZoneTm3;
        s.proj.zoneMode = ZoneTm3;
        s.listBox1.reserve(static_cast<std::size_t>(n));
        std::mt19937 gen(42);
        std::uniform_int_distribution<int> day(1, 28), month(1, 12), second(0, 86399), milli(0, 999);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            CurrentRecord& r = s.rec;
            const int t = second(gen);
            r.date = "2024-" + Two(month(gen)) + "-" + Two(day(gen));
            r.time = Two(t / 3600) + ":" + Two(t / 60 % 60) + ":" + Two(t % 60);
            r.pointName = "P" + std::to_string(i);
            r.height = Decimal(900 + i % 100, milli(gen));
            r.ellHeight = Decimal(936 + i % 100, milli(gen));
            r.satellites = std::to_string(6 + i % 20);
            r.hRms = Decimal(0, 5 + i % 40);
            r.vRms = Decimal(0, 8 + i % 60);
            r.pdop = i % 10 == 0 ? "0" : "1.4";
            r.correction = "RTCM31";
            r.method = "RTK";
            r.status = "FIX";
            r.measureKind = "MEAS";
            r.antennaHeight = "2.000";
            r.latitude = "39." + std::to_string(100000 + milli(gen) * 97);
            r.longitude = "32." + std::to_string(500000 + milli(gen) * 89);
            r.code = i % 3 == 0 ? ",KOD" : ",   ";
            Stryaz(s);
        }
        benchmark::DoNotOptimize(s.listBox1[0]);  // the first look sorts the list
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%zu records in %.3f s: %.0f records per second (%ld event pumps)\n", s.listBox1.size(),
                    seconds, static_cast<double>(n) / seconds, events.calls);
        events.calls = 0;
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_ComposeMillionPoints)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
