// Transverse Mercator series against PROJ's proj_trans on the same 10^6 points, both with
// PROJ's exact tmerc and with its "+approx" series.
// BM_TmAgainstProj times the three in paired runs and reports, per direction, the min and
// median of the per-pair ratios (series time / PROJ time) as counters, and prints them one
// line per figure on stderr. BM_TmInverseTexts checks that TmInverse gives every text the program
// writes as TmInverseIteration (the footpoint iteration alone) does, over 1.45 million points.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "main/core/geodesy/geodesy.h"
#include "main/core/text/text.h"

namespace {

constexpr int kPoints = 1000000;
constexpr double kCm = 33;
const char* const kExact = "+proj=tmerc +lat_0=0 +lon_0=33 +k=1 +x_0=500000 +y_0=0 +ellps=WGS84";
const char* const kApprox = "+proj=tmerc +approx +lat_0=0 +lon_0=33 +k=1 +x_0=500000 +y_0=0 +ellps=WGS84";

struct Points {
    std::vector<double> lat, lon, east, north;
    Points() {
        std::mt19937_64 gen(42);
        std::uniform_real_distribution<double> la(35.0, 43.0), lo(kCm - 3.0, kCm + 3.0);
        lat.resize(kPoints);
        lon.resize(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            lat[i] = la(gen);
            lon[i] = lo(gen);
        }
        tv::ProjectionState p = Zone();
        east.resize(kPoints);
        north.resize(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            tv::TmForward(p, lat[i], lon[i]);
            east[i] = static_cast<double>(p.easting);
            north[i] = static_cast<double>(p.northing);
        }
    }
    static tv::ProjectionState Zone() {
        tv::ProjectionState p;
        p.centralMeridian = kCm;
        p.zoneScale = 1;
        p.falseEasting = 500000;
        p.projectionSet = true;
        tv::PrepareEllipsoid(p, 1);
        return p;
    }
};

const Points& TestPoints() {
    static const Points points;
    return points;
}

struct Proj {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj;
    explicit Proj(const char* definition = kExact) : pj(proj_create(ctx, definition)) {}
    ~Proj() {
        proj_destroy(pj);
        proj_context_destroy(ctx);
    }
};

double SeriesForward(const Points& pts) {
    tv::ProjectionState p = Points::Zone();
    long double sum = 0;
    for (int i = 0; i < kPoints; ++i) {
        tv::TmForward(p, pts.lat[i], pts.lon[i]);
        sum += p.easting;
    }
    return static_cast<double>(sum);
}

double SeriesInverse(const Points& pts) {
    tv::ProjectionState p = Points::Zone();
    long double sum = 0;
    for (int i = 0; i < kPoints; ++i) {
        tv::TmInverse(p, pts.east[i], pts.north[i], kCm);
        sum += p.latitude;
    }
    return static_cast<double>(sum);
}

double ProjForwardAll(const Points& pts, PJ* pj) {
    double sum = 0;
    for (int i = 0; i < kPoints; ++i) {
        PJ_COORD c = proj_coord(pts.lon[i] * M_PI / 180, pts.lat[i] * M_PI / 180, 0, 0);
        sum += proj_trans(pj, PJ_FWD, c).xy.x;
    }
    return sum;
}

double ProjInverseAll(const Points& pts, PJ* pj) {
    double sum = 0;
    for (int i = 0; i < kPoints; ++i) {
        PJ_COORD c = proj_coord(pts.east[i], pts.north[i], 0, 0);
        sum += proj_trans(pj, PJ_INV, c).lp.phi;
    }
    return sum;
}

// Thread CPU time, so that a loaded machine taking the core away does not count.
double CpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <class F>
double Seconds(F&& f) {
    double t0 = CpuNow();
    benchmark::DoNotOptimize(f());
    return CpuNow() - t0;
}

void BM_TmForward(benchmark::State& state) {
    const Points& pts = TestPoints();
    for (auto _ : state) benchmark::DoNotOptimize(SeriesForward(pts));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_ProjTransForward(benchmark::State& state) {
    const Points& pts = TestPoints();
    Proj proj(state.range(0) ? kApprox : kExact);
    for (auto _ : state) benchmark::DoNotOptimize(ProjForwardAll(pts, proj.pj));
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(state.range(0) ? "approx" : "exact");
}

void BM_TmInverse(benchmark::State& state) {
    const Points& pts = TestPoints();
    for (auto _ : state) benchmark::DoNotOptimize(SeriesInverse(pts));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_ProjTransInverse(benchmark::State& state) {
    const Points& pts = TestPoints();
    Proj proj(state.range(0) ? kApprox : kExact);
    for (auto _ : state) benchmark::DoNotOptimize(ProjInverseAll(pts, proj.pj));
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(state.range(0) ? "approx" : "exact");
}

struct Ratios {
    std::vector<double> values;
    double Min() const { return *std::min_element(values.begin(), values.end()); }
    double Median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
};

// The three in one run, each iteration a pair (series, PROJ exact, PROJ approx) per
// direction; the counters are min and median of the per-pair ratios series / PROJ and
// the medians in ns per point.
void BM_TmAgainstProj(benchmark::State& state) {
    const Points& pts = TestPoints();
    Proj exact(kExact), approx(kApprox);
    Ratios fwdExact, fwdApprox, invExact, invApprox, tf, ti, pf, pi, af, ai;
    for (auto _ : state) {
        double t = Seconds([&] { return SeriesForward(pts); });
        double e = Seconds([&] { return ProjForwardAll(pts, exact.pj); });
        double a = Seconds([&] { return ProjForwardAll(pts, approx.pj); });
        fwdExact.values.push_back(t / e);
        fwdApprox.values.push_back(t / a);
        tf.values.push_back(t), pf.values.push_back(e), af.values.push_back(a);
        t = Seconds([&] { return SeriesInverse(pts); });
        e = Seconds([&] { return ProjInverseAll(pts, exact.pj); });
        a = Seconds([&] { return ProjInverseAll(pts, approx.pj); });
        invExact.values.push_back(t / e);
        invApprox.values.push_back(t / a);
        ti.values.push_back(t), pi.values.push_back(e), ai.values.push_back(a);
    }
    const double ns = 1e9 / kPoints;
    state.counters["tm_fwd_ns"] = tf.Median() * ns;
    state.counters["exact_fwd_ns"] = pf.Median() * ns;
    state.counters["approx_fwd_ns"] = af.Median() * ns;
    state.counters["fwd_exact_min"] = fwdExact.Min();
    state.counters["fwd_exact_med"] = fwdExact.Median();
    state.counters["fwd_approx_min"] = fwdApprox.Min();
    state.counters["fwd_approx_med"] = fwdApprox.Median();
    state.counters["tm_inv_ns"] = ti.Median() * ns;
    state.counters["exact_inv_ns"] = pi.Median() * ns;
    state.counters["approx_inv_ns"] = ai.Median() * ns;
    state.counters["inv_exact_min"] = invExact.Min();
    state.counters["inv_exact_med"] = invExact.Median();
    state.counters["inv_approx_min"] = invApprox.Min();
    state.counters["inv_approx_med"] = invApprox.Median();
    std::fprintf(stderr, "TmForward / PROJ tmerc exact: min %.2f median %.2f\n", fwdExact.Min(), fwdExact.Median());
    std::fprintf(stderr, "TmForward / PROJ tmerc +approx: min %.2f median %.2f\n", fwdApprox.Min(), fwdApprox.Median());
    std::fprintf(stderr, "TmInverse / PROJ tmerc exact: min %.2f median %.2f\n", invExact.Min(), invExact.Median());
    std::fprintf(stderr, "TmInverse / PROJ tmerc +approx: min %.2f median %.2f\n", invApprox.Min(), invApprox.Median());
}

// Regions of realistic points: Turkey's 3-degree zones, the edges of 3- and 6-degree zones,
// high latitudes, the southern hemisphere, the equator, zones around Greenwich and points far
// off the meridian. Grid coordinates are taken as a record holds them (millimetres), then
// inverted by TmInverse and TmInverseIteration; every text the program makes of the results
// is compared: the record's latitude and longitude (15 digits), the Koordinat lists' 8 and 9
// decimals, DMS with 5 decimals of seconds, geocentric X/Y/Z and a zone change's grid
// coordinates.
struct TextRegion {
    const char* name;
    double lat0, lat1, w0, w1, k0;
    int points;
    double firstMeridian = 27;  // the zones' central meridians: firstMeridian + 3 k, k = 0..6
};

void BM_TmInverseTexts(benchmark::State& state) {
    const TextRegion regions[] = {{"Turkey TM3", 35, 43, 0, 1.5, 1.0, 600000},    {"TM3 zone edge", 35, 43, 1.3, 1.5, 1.0, 150000},
                                  {"UTM zone edge", 35, 43, 2.5, 3.0, 0.9996, 150000}, {"high latitude", 55, 84, 0, 3.0, 0.9996, 150000},
                                  {"south", -56, 0, 0, 3.0, 0.9996, 150000},         {"equator", -1, 1, 0, 3.0, 1.0, 50000},
                                  {"around Greenwich", 35, 60, 0, 3.0, 1.0, 100000, -9},
                                  {"far off the meridian", 20, 60, 3.0, 6.0, 1.0, 100000}};
    long points = 0, differing = 0;
    double worstSteps = 0;
    for (auto _ : state) {
        std::mt19937_64 gen(7);
        for (const TextRegion& r : regions) {
            long regionDiffering = 0;
            std::uniform_real_distribution<double> la(r.lat0, r.lat1), ww(r.w0, r.w1);
            std::uniform_int_distribution<int> zone(0, 6);
            for (int i = 0; i < r.points; ++i) {
                const double lat = la(gen), w = ww(gen) * ((gen() & 1) ? 1 : -1);
                const double cm = r.firstMeridian + 3 * zone(gen);
                tv::ProjectionState p;
                p.centralMeridian = cm;
                p.zoneScale = r.k0;
                p.falseEasting = 500000;
                p.southern = lat < 0;
                p.projectionSet = true;
                tv::PrepareEllipsoid(p, r.k0);
                tv::TmForward(p, lat, cm + w);
                const long double e = tv::StrToFloatL(tv::FormatFixed(p.easting, 0, 3));
                const long double n = tv::StrToFloatL(tv::FormatFixed(p.northing, 0, 3));
                tv::ProjectionState now = p, was = p;
                tv::TmInverse(now, e, n, cm);
                tv::TmInverseIteration(was, e, n, cm);
                // The difference in 80-bit steps of the latitude, and of the longitude or its
                // part from the central meridian, whichever is larger.
                const long double lonScale = std::max(std::fabs(was.longitude), std::fabs(was.longitude - cm));
                for (auto [d, scale] : {std::pair{now.latitude - was.latitude, std::fabs(was.latitude)},
                                        std::pair{now.longitude - was.longitude, lonScale}})
                    if (scale > 0) worstSteps = std::max(worstSteps, static_cast<double>(std::fabs(d) / scale * 0x1p63L));
                auto texts = [&](tv::ProjectionState& q) {
                    std::string t = tv::GeneralNumber(q.latitude) + ',' + tv::GeneralNumber(q.longitude);
                    t += ',' + tv::FormatFixed(q.latitude, 11, 8) + ',' + tv::FormatFixed(q.longitude, 11, 8);
                    t += ',' + tv::FormatFixed(q.latitude, 0, 9) + ',' + tv::FormatFixed(q.longitude, 0, 9);
                    t += ',' + tv::AngleToDms(true, q.latitude) + ',' + tv::AngleToDms(true, q.longitude);
                    tv::ProjectionState g = q;
                    tv::GeodeticToCartesian(g, static_cast<double>(q.latitude), static_cast<double>(q.longitude), 100.0);
                    t += ',' + tv::FormatFixed(g.x, 11, 8) + ',' + tv::FormatFixed(g.y, 11, 8) + ',' + tv::FormatFixed(g.z, 11, 4);
                    g.centralMeridian = cm + 3;
                    tv::TmForward(g, q.latitude, q.longitude);
                    return t + ',' + tv::FormatFixed(g.easting, 10, 3) + ',' + tv::FormatFixed(g.northing, 10, 4);
                };
                if (texts(now) != texts(was)) {
                    if (++regionDiffering <= 3) std::fprintf(stderr, "%s: %s | %s\n", r.name, texts(now).c_str(), texts(was).c_str());
                }
                ++points;
            }
            std::fprintf(stderr, "%s: %d points, %ld with a differing text\n", r.name, r.points, regionDiffering);
            differing += regionDiffering;
        }
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["differing"] = static_cast<double>(differing);
    state.counters["worst_80bit_steps"] = worstSteps;
}

}  // namespace

BENCHMARK(BM_TmForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTransForward)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);
BENCHMARK(BM_TmInverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTransInverse)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);
BENCHMARK(BM_TmAgainstProj)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TmInverseTexts)->Unit(benchmark::kMillisecond)->Iterations(1);
