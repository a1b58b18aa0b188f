// Transverse Mercator series against GeographicLib's exact Transverse Mercator.
#include <GeographicLib/TransverseMercatorExact.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "main/core/geodesy/geodesy.h"

namespace tv {
namespace {

constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257223563;

ProjectionState Zone(long double cm, long double k0, bool southern = false) {
    ProjectionState p;
    p.centralMeridian = cm;
    p.zoneScale = k0;
    p.falseEasting = 500000;
    p.southern = southern;
    p.projectionSet = true;
    PrepareEllipsoid(p, k0);
    return p;
}

// Ground distance in metres between two nearby positions (degrees).
double GroundDistance(double lat1, double lon1, double lat2, double lon2) {
    double phi = lat1 * M_PI / 180;
    double e2 = kF * (2 - kF);
    double w = std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    double nu = kA / w, rho = kA * (1 - e2) / (w * w * w);
    double dn = (lat2 - lat1) * M_PI / 180 * rho;
    double de = (lon2 - lon1) * M_PI / 180 * nu * std::cos(phi);
    return std::hypot(dn, de);
}

struct Region {
    const char* name;
    double lat0, lat1, latStep;
    double wMax, wStep;
    double k0;
    double eastTol, northTol, inverseTol;  // metres
};

class TmAgainstExact : public ::testing::TestWithParam<Region> {};

TEST_P(TmAgainstExact, ForwardAndInverseWithinTolerance) {
    const Region& r = GetParam();
    const double cm = 33;
    GeographicLib::TransverseMercatorExact exact(kA, kF, r.k0);
    ProjectionState p = Zone(cm, r.k0);
    double worstE = 0, worstN = 0, worstInv = 0;
    int points = 0;
    for (double lat = r.lat0; lat <= r.lat1 + 1e-9; lat += r.latStep) {
        for (double w = -r.wMax; w <= r.wMax + 1e-9; w += r.wStep) {
            double x, y;
            exact.Forward(cm, lat, cm + w, x, y);
            TmForward(p, lat, cm + w);
            worstE = std::max(worstE, std::fabs(static_cast<double>(p.easting) - (x + 500000)));
            worstN = std::max(worstN, std::fabs(static_cast<double>(p.northing) - y));

            TmInverse(p, x + 500000, y, cm);
            worstInv = std::max(worstInv, GroundDistance(lat, cm + w, static_cast<double>(p.latitude),
                                                         static_cast<double>(p.longitude)));
            ++points;
        }
    }
    ASSERT_GT(points, 100);
    EXPECT_LE(worstE, r.eastTol) << r.name;
    EXPECT_LE(worstN, r.northTol) << r.name;
    EXPECT_LE(worstInv, r.inverseTol) << r.name;
}

INSTANTIATE_TEST_SUITE_P(Regions, TmAgainstExact,
                         ::testing::Values(Region{"Turkey TM3", 35, 43, 0.25, 3, 0.125, 1.0, 0.00001, 0.00025, 0.00035},
                                           Region{"Turkey UTM", 35, 43, 0.25, 3, 0.125, 0.9996, 0.00001, 0.00025, 0.00035},
                                           Region{"to 70N, 6 deg", 0, 70, 1.0, 6, 0.25, 0.9996, 0.001, 0.001, 0.0015},
                                           Region{"to 70N, 6 deg, k0 1", 0, 70, 1.0, 6, 0.25, 1.0, 0.001, 0.001, 0.0015}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(TmForward, SouthOfTheEquatorGetsTenMillionAndTheEquatorStaysZero) {
    ProjectionState p = Zone(33, 1);
    TmForward(p, 0, 33);
    EXPECT_EQ(p.northing, 0);
    EXPECT_EQ(p.easting, 500000);

    GeographicLib::TransverseMercatorExact exact(kA, kF, 1);
    double x, y;
    exact.Forward(33, -0.5, 34, x, y);
    TmForward(p, -0.5, 34);
    EXPECT_NEAR(static_cast<double>(p.northing), y + 10000000, 0.001);
}

TEST(TmForward, SouthernZoneRoundTrips) {
    // A southern zone has 10 000 000 on every northing, also just north of the equator.
    GeographicLib::TransverseMercatorExact exact(kA, kF, 0.9996);
    ProjectionState p = Zone(21, 0.9996, true);
    for (double lat : {-33.9, -10.0, -0.01, 0.2}) {
        double x, y;
        exact.Forward(21, lat, 18.4, x, y);
        TmForward(p, lat, 18.4);
        EXPECT_NEAR(static_cast<double>(p.northing), y + 10000000, 0.001) << lat;
        TmInverse(p, p.easting, p.northing, 21);
        EXPECT_NEAR(static_cast<double>(p.latitude), lat, 2e-8) << lat;
        EXPECT_NEAR(static_cast<double>(p.longitude), 18.4, 2e-8) << lat;
    }
}

TEST(TmForward, LongitudeDifferenceIsWrapped) {
    // A zone at 180 degrees: points on both sides of the antimeridian.
    GeographicLib::TransverseMercatorExact exact(kA, kF, 0.9996);
    ProjectionState p = Zone(177, 0.9996, true);
    double x, y;
    exact.Forward(177, -17, -179.5, x, y);
    TmForward(p, -17, -179.5);
    EXPECT_NEAR(static_cast<double>(p.easting), x + 500000, 0.001);
    EXPECT_NEAR(static_cast<double>(p.northing), y + 10000000, 0.001);
    TmInverse(p, p.easting, p.northing, 177);
    EXPECT_NEAR(static_cast<double>(p.longitude), -179.5, 1e-8);
}

// TmInverse follows the footpoint iteration in double; every text is made from a result's
// nearest double, and those must be the iteration's own.
struct SameAsIteration {
    const char* name;
    double lat0, lat1, wMax, k0, cm;
    long double a = 6378137.0L, inverseFlattening = 298.257223563L;
};

TEST(TmInverse, GivesTheIterationsDoubles) {
    const SameAsIteration regions[] = {
        {"Turkey", 35, 43, 1.6, 1.0, 33},        {"6 degree zone edge", 35, 43, 3.1, 0.9996, 39},
        {"high latitude", 70, 84, 3, 0.9996, 21}, {"south", -56, -0.5, 3, 0.9996, 21},
        {"near the equator", -2.5, 2.5, 3, 1.0, 27}, {"crossing Greenwich", 50, 54, 3, 1.0, 3},
        {"international ellipsoid", 36, 42, 3, 0.9996, 39, 6378388.0L, 297.0L},
    };
    for (const SameAsIteration& r : regions) {
        ProjectionState p = Zone(r.cm, r.k0, r.lat0 < 0);
        p.a = r.a;
        p.f = 1 / r.inverseFlattening;
        PrepareEllipsoid(p, r.k0);
        for (double lat = r.lat0; lat <= r.lat1; lat += (r.lat1 - r.lat0) / 97) {
            for (double w = -r.wMax; w <= r.wMax; w += r.wMax / 23) {
                TmForward(p, lat, r.cm + w);
                ProjectionState fast = p, iteration = p;
                TmInverse(fast, p.easting, p.northing, r.cm);
                TmInverseIteration(iteration, p.easting, p.northing, r.cm);
                const std::string at = std::string(r.name) + " " + std::to_string(lat) + " " + std::to_string(w);
                ASSERT_EQ(static_cast<double>(fast.latitude), static_cast<double>(iteration.latitude)) << at;
                ASSERT_EQ(static_cast<double>(fast.longitude), static_cast<double>(iteration.longitude)) << at;
            }
        }
    }
    // A state whose ellipsoid was set without PrepareEllipsoid keeps the iteration's results
    // for the a it now has, whatever was prepared before.
    ProjectionState p = Zone(33, 1);
    p.a = 6377397.155L;
    ProjectionState fast = p, iteration = p;
    TmInverse(fast, 512345.678L, 4432109.876L, 33);
    TmInverseIteration(iteration, 512345.678L, 4432109.876L, 33);
    EXPECT_EQ(fast.latitude, iteration.latitude);
    EXPECT_EQ(fast.longitude, iteration.longitude);
}

TEST(FootpointLatitude, RefusesNonFiniteAndNonConvergingInput) {
    ProjectionState p = Zone(33, 1);
    EXPECT_THROW(FootpointLatitude(p, std::numeric_limits<long double>::quiet_NaN()), std::domain_error);
    EXPECT_THROW(FootpointLatitude(p, std::numeric_limits<long double>::infinity()), std::domain_error);
    EXPECT_THROW(FootpointLatitude(p, 1e30L), std::domain_error);
    EXPECT_THROW(TmInverse(p, std::numeric_limits<long double>::quiet_NaN(), 4400000, 33), std::domain_error);
}

TEST(FootpointLatitude, ArcOfResultMeetsTarget) {
    ProjectionState p = Zone(33, 0.9996);
    for (long double n : {0.0L, 1000.0L, 4429000.0L, 7770000.0L, -3000000.0L}) {
        long double phi = FootpointLatitude(p, n);
        EXPECT_LT(std::fabs(MeridianArc(p, phi) - n / p.k0), 0.0005L) << static_cast<double>(n);
    }
}

TEST(PrepareEllipsoid, DerivesConstantsAndRefusesBadEllipsoids) {
    ProjectionState p;
    p.a = 6378388;
    p.f = 1.0L / 297;
    PrepareEllipsoid(p, 0.9996L);
    EXPECT_NEAR(static_cast<double>(p.b), 6356911.946, 0.001);
    EXPECT_NEAR(static_cast<double>(p.e2), 0.00672267002233, 1e-13);
    EXPECT_NEAR(static_cast<double>(p.k0p7), std::pow(0.9996, 7), 1e-15);
    EXPECT_NEAR(static_cast<double>(p.c), 6378388.0 / std::sqrt(1 - 0.00672267002233), 1e-4);
    p.f = 1.5L;
    EXPECT_THROW(PrepareEllipsoid(p, 1), std::domain_error);
    p.f = 0;
    p.a = 0;
    EXPECT_THROW(PrepareEllipsoid(p, 1), std::domain_error);
}

}  // namespace
}  // namespace tv
