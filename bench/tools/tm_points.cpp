// The transverse Mercator series on the points of a file, as the projection command line
// gets them:
//   bench_tm_points LONLAT_FILE [EASTNORTH_FILE]
// LONLAT_FILE holds "longitude latitude" lines in degrees (zone of 33° east, scale 1, false
// easting 500000, WGS84). Times TmForward over every point and TmInverse over the results
// (thread CPU time, the file read beforehand) and prints
//   points=N fwd_ns=NS inv_ns=NS
// The forward results go to EASTNORTH_FILE as "easting northing" lines when it is given.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/big_jobs.h"
#include "main/core/geodesy/geodesy.h"

namespace {

double CpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_tm_points LONLAT_FILE [EASTNORTH_FILE]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<double> lon, lat;
    for (double a, b; in >> a >> b;) lon.push_back(a), lat.push_back(b);
    if (lon.empty()) {
        std::fprintf(stderr, "%s: no points\n", argv[1]);
        return 1;
    }
    const std::size_t n = lon.size();
    std::vector<double> east(n), north(n);
    tv::ProjectionState p = tv::bench::Zone33();
    double t0 = CpuNow();
    for (std::size_t i = 0; i < n; ++i) {
        tv::TmForward(p, lat[i], lon[i]);
        east[i] = static_cast<double>(p.easting);
        north[i] = static_cast<double>(p.northing);
    }
    const double fwd = CpuNow() - t0;
    long double sum = 0;
    t0 = CpuNow();
    for (std::size_t i = 0; i < n; ++i) {
        tv::TmInverse(p, east[i], north[i], 33);
        sum += p.latitude;
    }
    const double inv = CpuNow() - t0;
    if (argc == 3) {
        std::FILE* f = std::fopen(argv[2], "w");
        if (!f) return 1;
        for (std::size_t i = 0; i < n; ++i) std::fprintf(f, "%.4f %.4f\n", east[i], north[i]);
        if (std::fclose(f) != 0) return 1;
    }
    std::printf("points=%zu fwd_ns=%.1f inv_ns=%.1f check=%.3Lf\n", n, fwd * 1e9 / static_cast<double>(n),
                inv * 1e9 / static_cast<double>(n), sum / static_cast<long double>(n));
    return 0;
}
