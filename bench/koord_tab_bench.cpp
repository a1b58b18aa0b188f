// The Koordinat tab on 10^6 points: KoordTab (grid list, inverse to the geographic and
// geocentric lists, then the default output) and Cevir for the output choices that cost the
// most, each with one thread and with the machine's threads (the argument: Session::workers).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "main/core/project/session.h"
#include "main/core/views/grids.h"
#include "main/core/views/koord_tab.h"
#include "support/bench_world.h"

namespace {

using namespace tv;
using namespace tv::bench;

// A session whose coordinate list Doldur built from 10^6 records, in the 33° zone.
struct KoordWorld {
    World w;
    std::vector<std::string> coordinates;
    KoordWorld() {
        Session& s = *w.s;
        FillRecords(s, 1000000);
        ProjectionState& p = s.proj;
        p.zoneMode = ZoneTm3;
        p.centralMeridian = 33;
        p.zoneScale = 1;
        p.zoneWidth = 3;
        p.falseEasting = 500000;
        p.projectionSet = true;
        PrepareEllipsoid(p, 1);
        s.live.zoneChoice = ZoneTm3;
        Doldur(s);
        coordinates = s.listBox2;
        KoordTab(s);
    }
};

KoordWorld& Shared() {
    static KoordWorld k;
    return k;
}

void BM_KoordTab_1e6(benchmark::State& st) {
    KoordWorld& k = Shared();
    Session& s = *k.w.s;
    s.workers = static_cast<int>(st.range(0));
    for (auto _ : st) {
        st.PauseTiming();
        s.listBox2 = k.coordinates;
        st.ResumeTiming();
        KoordTab(s);
        benchmark::DoNotOptimize(s.listBox2.size());
    }
    st.counters["lines"] = static_cast<double>(s.koordTab.lb2.size());
}
BENCHMARK(BM_KoordTab_1e6)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// Cevir for datum / type / order: ITRF grid (the default), ITRF geographic, ITRF geocentric
// and ED50 grid (the seven-parameter shift and the geocentric to geodetic iteration).
void BM_Cevir_1e6(benchmark::State& st) {
    KoordWorld& k = Shared();
    Session& s = *k.w.s;
    s.workers = static_cast<int>(st.range(0));
    const int choice = static_cast<int>(st.range(1));
    const int datum[] = {KoordItrf, KoordItrf, KoordItrf, KoordEd50};
    const int type[] = {KoordGrid, KoordGeographic, KoordCartesian, KoordGrid};
    s.koord.cbDatum = datum[choice];
    s.koord.cbTip = type[choice];
    s.koord.rgTip = KoordPtENh;
    s.koord.rgDer = KoordDecimal;
    for (auto _ : st) {
        Cevir(s);
        benchmark::DoNotOptimize(s.listBox2.size());
    }
    s.koord.cbDatum = KoordItrf;
    s.koord.cbTip = KoordGrid;
}
BENCHMARK(BM_Cevir_1e6)
    ->ArgsProduct({{1, 0}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
