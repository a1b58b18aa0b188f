#include "main/core/geodesy/geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "main/core/geodesy/geoid.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

constexpr long double kDegToRad = 0.01745329251994329577L;
constexpr long double kRadToDeg = 57.295779513082320873L;
constexpr long double kSouthernFalseNorthing = 10000000.0L;

void CheckFinite(long double v, const char* what) {
    if (!std::isfinite(v)) throw std::domain_error(std::string("Invalid floating point operation (") + what + ")");
}

// The text after key (e.g. "+lon_0=") in the first token of a definition that holds it.
// The scan covers the whole text, however long, and ends when the tokens run out.
std::optional<std::string> TokenValue(const std::string& definition, const std::string& key) {
    std::string work = definition;
    while (true) {
        std::string tok = NextToken(work);
        size_t at = tok.find(key);
        if (at != std::string::npos) return tok.substr(at + key.size());
        if (work.empty()) return std::nullopt;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Zones

ZoneDefinition CurrentZone(const ProjectionState& p) {
    ZoneDefinition z;
    z.zoneMode = p.zoneMode;
    z.a = p.a;
    z.f = p.f;
    z.zoneScale = p.zoneScale;
    z.zoneWidth = p.zoneWidth;
    z.falseEasting = p.falseEasting;
    z.falseNorthing = p.falseNorthing;
    z.centralMeridian = p.centralMeridian;
    z.southern = p.southern;
    z.projString = p.projString;
    z.label = p.zoneLabel;
    return z;
}

void ApplyZone(ProjectionState& p, const ZoneDefinition& z) {
    p.zoneMode = z.zoneMode;
    p.a = z.a;
    p.f = z.f;
    p.zoneScale = z.zoneScale;
    p.zoneWidth = z.zoneWidth;
    p.falseEasting = z.falseEasting;
    p.falseNorthing = z.falseNorthing;
    p.centralMeridian = z.centralMeridian;
    p.southern = z.southern;
    p.projString = z.projString;
    p.zoneLabel = z.label;
    PrepareEllipsoid(p, z.zoneScale);
}

long double WrapLongitude(long double d) {
    if (!std::isfinite(d) || (d > -180.0L && d <= 180.0L)) return d;
    d = std::fmod(d, 360.0L);  // (-360, 360)
    if (d > 180.0L) d -= 360.0L;
    if (d <= -180.0L) d += 360.0L;
    return d;
}

long double CentralMeridianTm3(long double longitude) {
    return WrapLongitude(3.0L * std::floor(longitude / 3.0L + 0.5L));
}

long double CentralMeridianUtm6(long double longitude) {
    long double centre = 6.0L * std::floor(longitude / 6.0L + 0.5L);
    long double west = centre - 3.0L, east = centre + 3.0L;
    return WrapLongitude(std::fabs(longitude - west) < std::fabs(longitude - east) ? west : east);
}

std::string ZoneMeridianLabel(const std::string& prefix, long double cm) {
    long long whole = static_cast<long long>(std::llround(cm));
    if (cm > 0) return prefix + std::to_string(whole) + "\xB0" "E";
    return prefix + std::to_string(whole < 0 ? -whole : whole) + "\xB0" "W";
}

// ---------------------------------------------------------------------------------------
// Ellipsoid and series

void PrepareEllipsoid(ProjectionState& p, long double scale) {
    if (!(p.a > 0) || !(p.f >= 0 && p.f < 1) || !std::isfinite(p.a) || !std::isfinite(scale))
        throw std::domain_error("Invalid floating point operation (ellipsoid)");
    p.k0 = scale;
    p.k0p3 = scale * scale * scale;
    p.k0p5 = p.k0p3 * scale * scale;
    p.k0p7 = p.k0p5 * scale * scale;
    p.b = (1.0L - p.f) * p.a;
    p.e = std::sqrt(2.0L * p.f - p.f * p.f);
    p.e2 = p.e * p.e;
    p.e4 = p.e2 * p.e2;
    p.e6 = p.e2 * p.e4;
    p.ep = std::sqrt((p.a * p.a - p.b * p.b) / (p.b * p.b));
    p.c = p.a / std::sqrt(1.0L - p.e2);
    p.arc0 = 1.0L - p.e2 / 4.0L - 3.0L * p.e4 / 64.0L - 5.0L * p.e6 / 256.0L;
    p.arc2 = (3.0L / 8.0L) * (p.e2 + p.e4 / 4.0L + 15.0L * p.e6 / 128.0L);
    p.arc4 = (15.0L / 256.0L) * (p.e4 + 3.0L * p.e6 / 4.0L);
    p.arc6 = 35.0L * p.e6 / 3072.0L;
    ProjectionState::FootpointConstants& k = p.footpoint;
    const double a = static_cast<double>(p.a);
    k.a0 = a * static_cast<double>(p.arc0);
    k.a2 = a * static_cast<double>(p.arc2);
    k.a4 = a * static_cast<double>(p.arc4);
    k.a6 = a * static_cast<double>(p.arc6);
    k.inverseA0 = 1.0 / k.a0;
    k.alpha2 = static_cast<double>(p.arc2 / p.arc0);
    k.a = p.a;
    k.ep2L = p.ep * p.ep;
    k.ep2 = static_cast<double>(k.ep2L);
    k.inverseCL = 1.0L / p.c;
    k.inverseC = static_cast<double>(k.inverseCL);
}

namespace {

void LibrarySinCos(long double x, long double& s, long double& c) {
#if defined(__GNUC__) && !defined(__clang__)
    __builtin_sincosl(x, &s, &c);
#else
    s = std::sin(x);
    c = std::cos(x);
#endif
}

// sin and cos of k/16 radians, k = 0..32, from the library once.
struct SinCosTable {
    static constexpr int kSteps = 32;
    long double s[kSteps + 1], c[kSteps + 1];
    SinCosTable() {
        for (int k = 0; k <= kSteps; ++k) LibrarySinCos(k / 16.0L, s[k], c[k]);
    }
};

const SinCosTable& Table() {
    static const SinCosTable table;
    return table;
}

// sin r and cos r - 1 of a small angle (|r| <= 1/32): the leading terms in 80 bits, the
// rest of each series (below 2e-4 of the whole) in double, which keeps the sum within an
// 80-bit ulp at a fraction of the x87 work.
void SmallSinCos(long double r, long double& sinR, long double& cosM1) {
    long double r2 = r * r;
    // Up to the r^9 and r^10 terms (the next ones are below 3e-22), in pairs, so that the
    // terms are not one long chain.
    double d2 = static_cast<double>(r2), d4 = d2 * d2;
    double sinRest = (d2 * (1.0 / 6.0) - d4 * (1.0 / 120.0)) + d4 * (d2 * (1.0 / 5040.0) - d4 * (1.0 / 362880.0));
    double cosRest = d4 * ((1.0 / 24.0 - d2 * (1.0 / 720.0)) + d4 * (1.0 / 40320.0 - d2 * (1.0 / 3628800.0)));
    sinR = r - r * sinRest;
    cosM1 = cosRest - r2 * 0.5L;
}

// sin and cos of x + r from those of x.
void AddAngle(long double& s, long double& c, long double sinR, long double cosM1) {
    long double ns = s + (s * cosM1 + c * sinR);
    long double nc = c + (c * cosM1 - s * sinR);
    s = ns;
    c = nc;
}

// 80-bit sin and cos. The library's x87 sincos costs about a hundred nanoseconds; for
// |x| <= 2 (every latitude of a zone) the angle is split into k/16 from a table plus a rest
// |r| <= 1/32, and the two are joined by the addition theorem. Other angles go to the
// library.
void SinCos(long double x, long double& s, long double& c) {
    long double ax = std::fabs(x);
    if (!(ax <= 2.0L)) {
        LibrarySinCos(x, s, c);
        return;
    }
    // The table index through double: an 80-bit to integer conversion would switch the
    // x87 rounding mode twice.
    int k = static_cast<int>(static_cast<double>(ax) * 16.0 + 0.5);
    long double sinR, cosM1;
    SmallSinCos(ax - k / 16.0L, sinR, cosM1);  // the difference is exact
    const SinCosTable& t = Table();
    s = t.s[k];
    c = t.c[k];
    AddAngle(s, c, sinR, cosM1);
    if (x < 0) s = -s;
}

Radii RadiiFromCos(const ProjectionState& p, long double cp) {
    Radii r;
    r.v2 = p.ep * p.ep * cp * cp + 1.0L;
    long double v = std::sqrt(r.v2);
    r.m = p.c / (v * v * v);
    r.n = p.c / v;
    return r;
}

// The arc with sin 2phi, sin 4phi and sin 6phi built from sin phi and cos phi.
long double ArcFromSinCos(const ProjectionState& p, long double phi, long double s, long double c) {
    long double s2 = 2.0L * s * c;
    // The sin 4phi and sin 6phi terms are below 3e-6 of the arc: double is enough for them.
    double sd = static_cast<double>(s), cd = static_cast<double>(c);
    double s2d = 2.0 * sd * cd, c2d = cd * cd - sd * sd;
    double s4 = 2.0 * s2d * c2d, c4 = c2d * c2d - s2d * s2d;
    double s6 = s4 * c2d + c4 * s2d;
    double small = static_cast<double>(p.arc4) * s4 - static_cast<double>(p.arc6) * s6;
    return p.a * (p.arc0 * phi - p.arc2 * s2 + small);
}

// Steps of the footpoint iteration below this go by the addition theorem.
constexpr long double kSmallStep = 1.0L / 32.0L;

}  // namespace

Radii CurvatureRadii(const ProjectionState& p, long double latitudeDeg) {
    return RadiiFromCos(p, std::cos(latitudeDeg * kDegToRad));
}

long double MeridianArc(const ProjectionState& p, long double latitudeDeg) {
    long double phi = latitudeDeg * kDegToRad, s, c;
    SinCos(phi, s, c);
    return ArcFromSinCos(p, phi, s, c);
}

namespace {

// The footpoint iteration; also gives sin and cos of the latitude it returns.
long double Footpoint(const ProjectionState& p, long double n, long double& sinPhi, long double& cosPhi) {
    // Beyond 1e10 m (a thousand times the quadrant) 80-bit reals no longer resolve the
    // 0.5 mm test, so such a northing is refused like one that cannot converge.
    if (!std::isfinite(n) || std::fabs(n) > 1e10L || !std::isfinite(p.k0) || p.k0 == 0)
        throw std::domain_error("Invalid floating point operation (footpoint latitude)");
    long double phi = n * 9.002576e-6L;
    long double rad = phi * kDegToRad;
    SinCos(rad, sinPhi, cosPhi);
    // sqrt(rho nu) of the first guess: c / v^2.
    long double d = p.c / (p.ep * p.ep * cosPhi * cosPhi + 1.0L);
    if (!(d > 0)) throw std::domain_error("Invalid floating point operation (footpoint latitude)");
    long double target = n / p.k0;
    long double toDegrees = kRadToDeg / d;
    // The step contracts the error by about e^2 per pass; 200 passes are never needed
    // for a finite northing, so reaching the limit means the input cannot converge.
    // After the first pass the steps are small: sin and cos follow by the addition
    // theorem instead of a new sincos.
    for (int pass = 0; pass < 200; ++pass) {
        long double m = ArcFromSinCos(p, rad, sinPhi, cosPhi);
        if (!std::isfinite(m)) break;
        if (std::fabs(target - m) < 0.0005L) return phi;
        phi += (target - m) * toDegrees;
        long double next = phi * kDegToRad;
        long double delta = next - rad;
        if (std::fabs(delta) < kSmallStep) {
            long double sinR, cosM1;
            SmallSinCos(delta, sinR, cosM1);
            AddAngle(sinPhi, cosPhi, sinR, cosM1);
        } else
            SinCos(next, sinPhi, cosPhi);
        rad = next;
    }
    throw std::domain_error("Invalid floating point operation (footpoint latitude does not converge)");
}

}  // namespace

long double FootpointLatitude(const ProjectionState& p, long double n) {
    long double s, c;
    return Footpoint(p, n, s, c);
}

void TmForward(ProjectionState& p, long double latitude, long double longitude, Session* session) {
    if (!p.projectionSet && session) {
        SetupProjection(*session);
        if (&p != &session->proj) {
            ApplyZone(p, session->proj.projectZone);
            p.projectionSet = true;
        }
    }
    if (p.c == 0) PrepareEllipsoid(p, p.zoneScale);
    long double phi = latitude * kDegToRad, s, c;
    SinCos(phi, s, c);
    long double psi = p.ep * p.ep * c * c + 1.0L;
    long double nu = p.c / std::sqrt(psi);
    long double w = WrapLongitude(longitude - p.centralMeridian) * kDegToRad;
    // The series in powers of u = (w cos phi)^2, each term's factorial folded into its
    // coefficient. Everything past the first term of each bracket is below 1e-3 of it, so it
    // is summed in double; the leading terms stay 80-bit.
    double cd = static_cast<double>(c), sd = static_cast<double>(s), wd = static_cast<double>(w);
    double ps = static_cast<double>(psi), ps2 = ps * ps, ps3 = ps2 * ps, ps4 = ps2 * ps2;
    double t2 = (sd * sd) / (cd * cd), t4 = t2 * t2, t6 = t4 * t2;
    double u = wd * wd * cd * cd;
    double e3 = ps - t2;
    double e5 = 4.0 * ps3 * (1.0 - 6.0 * t2) + ps2 * (1.0 + 8.0 * t2) - 2.0 * ps * t2 + t4;
    double e7 = 61.0 - 479.0 * t2 + 179.0 * t4 - t6;
    double n4 = 4.0 * ps2 + ps - t2;
    double n6 = 8.0 * ps4 * (11.0 - 24.0 * t2) - 28.0 * ps3 * (1.0 - 6.0 * t2) + ps2 * (1.0 - 32.0 * t2) - 2.0 * ps * t2 + t4;
    double n8 = 1385.0 - 3111.0 * t2 + 543.0 * t4 - t6;
    double eastRest = u * (e3 * (1.0 / 6.0) + u * (e5 * (1.0 / 120.0) + u * e7 * (1.0 / 5040.0)));
    double northRest = u * (n4 * (1.0 / 24.0) + u * (n6 * (1.0 / 720.0) + u * n8 * (1.0 / 40320.0)));
    long double east = nu * w * c * (1.0L + eastRest);
    long double north = ArcFromSinCos(p, phi, s, c) + nu * s * c * w * w * (0.5L + northRest);
    p.easting = p.k0 * east + p.falseEasting;
    p.northing = p.k0 * north;
    if (p.southern || p.northing < 0) p.northing += kSouthernFalseNorthing;
    CheckFinite(p.easting, "TM forward");
    CheckFinite(p.northing, "TM forward");
}

namespace {

// sin and cos of k/4096 radians for |k/4096| <= 1.5 (85.9 degrees), from the library once.
struct FineSinCosTable {
    static constexpr int kPerRadian = 4096;
    static constexpr int kSteps = 6144;
    struct Entry {
        long double s, c;
        double sd, cd;
    } at[kSteps + 1];
    FineSinCosTable() {
        for (int k = 0; k <= kSteps; ++k) {
            LibrarySinCos(static_cast<long double>(k) / kPerRadian, at[k].s, at[k].c);
            at[k].sd = static_cast<double>(at[k].s);
            at[k].cd = static_cast<double>(at[k].c);
        }
    }
};

const FineSinCosTable& FineTable() {
    static const FineSinCosTable table;
    return table;
}

// The footpoint iteration above, followed in double through its distance e from a reference
// latitude near the root (a point of the fine table, so that its 80-bit sin and cos are at
// hand): the arc's change over e is a Taylor series from the reference, so only the
// reference needs an 80-bit arc. Every pass is the iteration's own pass (the same first
// guess, step factor and stopping test), so it stops at the same latitude; the result differs
// from the iteration's only in the last few 80-bit places. False (and the iteration is left
// to decide) when a residual lies too near the stopping test, and within 3 degrees of the
// equator or beyond the table (85.9 degrees), where the iteration's own last places spread
// wider against the latitude, or against the longitude through 1 / cos.
bool FollowFootpoint(const ProjectionState& p, long double n, long double& radOut, long double& sinOut, long double& cosOut) {
    const ProjectionState::FootpointConstants& k = p.footpoint;
    if (!(std::fabs(n) < 1e7L && std::fabs(n) > 3.3e5L) || k.a != p.a || !std::isfinite(p.k0) || p.k0 == 0) return false;
    const FineSinCosTable& table = FineTable();
    // The table entry nearest to x (nothing beyond the table), and its angle.
    auto nearest = [&](double x, double& angle) -> const FineSinCosTable::Entry* {
        const double scaled = std::fabs(x) * FineSinCosTable::kPerRadian;
        if (!(scaled < FineSinCosTable::kSteps)) return nullptr;
        const int i = static_cast<int>(scaled + 0.5);
        angle = std::copysign(static_cast<double>(i) * (1.0 / FineSinCosTable::kPerRadian), x);
        return &table.at[i];
    };
    // The reference: the table point nearest to the root's first-order estimate from the
    // rectifying latitude mu, mu + (arc2 / arc0) sin 2mu: within 4e-5 of the root with sin and
    // cos of mu (|mu| <= pi/2) from the first terms of their series.
    const double mu = static_cast<double>(n) * (k.inverseA0 / static_cast<double>(p.k0)), mu2 = mu * mu;
    const double sinMu = mu * (1 - mu2 * ((1.0 / 6.0) - mu2 * (1.0 / 120.0)));
    const double cosMu = 1 - mu2 * (0.5 - mu2 * ((1.0 / 24.0) - mu2 * (1.0 / 720.0)));
    double ref;
    const FineSinCosTable::Entry* t = nearest(mu + 2 * k.alpha2 * sinMu * cosMu, ref);
    if (!t) return false;
    const bool south = ref < 0;
    const long double sr = south ? -t->s : t->s, cr = t->c;
    const double sd = south ? -t->sd : t->sd, cd = t->cd;
    const long double rad0 = n * 9.002576e-6L * kDegToRad;
    const double r0 = static_cast<double>(rad0);
    // The iteration's step per metre of residual, from the cosine of its first guess.
    const double d0 = r0 - ref, d02 = d0 * d0;
    const double sinD0 = d0 - d0 * d02 * ((1.0 / 6.0) - d02 * (1.0 / 120.0));
    const double cosD0m1 = d02 * (d02 * ((1.0 / 24.0) - d02 * (1.0 / 720.0)) - 0.5);
    const double c0 = cd + (cd * cosD0m1 - sd * sinD0);
    const double step = (k.ep2 * c0 * c0 + 1.0) * k.inverseC;
    const double s2 = 2 * sd * cd, c2 = cd * cd - sd * sd;
    const double s4 = 2 * s2 * c2, c4 = c2 * c2 - s2 * s2;
    const double s6 = s4 * c2 + c4 * s2, c6 = c4 * c2 - s4 * s2;
    // The residual at the reference in 80 bits: the arc as ArcFromSinCos builds it.
    const long double arc = p.a * (p.arc0 * ref - p.arc2 * (2.0L * sr * cr) +
                                   (static_cast<double>(p.arc4) * s4 - static_cast<double>(p.arc6) * s6));
    const double rr = static_cast<double>(n / p.k0 - arc);
    // The arc's change over e, to e^6 (the e^7 term stays below 3e-14 m for |e| < 0.005).
    const double m1 = k.a0 - 2 * k.a2 * c2 + 4 * k.a4 * c4 - 6 * k.a6 * c6;
    const double m2 = 2 * k.a2 * s2 - 8 * k.a4 * s4 + 18 * k.a6 * s6;
    const double m3 = (8 * k.a2 * c2 - 64 * k.a4 * c4 + 216 * k.a6 * c6) * (1.0 / 6.0);
    const double m4 = (-16 * k.a2 * s2 + 256 * k.a4 * s4 - 1296 * k.a6 * s6) * (1.0 / 24.0);
    const double m5 = (-32 * k.a2 * c2 + 1024 * k.a4 * c4 - 7776 * k.a6 * c6) * (1.0 / 120.0);
    const double m6 = (64 * k.a2 * s2 - 4096 * k.a4 * s4 + 46656 * k.a6 * s6) * (1.0 / 720.0);
    double e = static_cast<double>(rad0 - ref);
    if (!(std::fabs(e) < 0.005)) return false;
    for (int pass = 0; pass < 20; ++pass) {
        const double e2 = e * e;
        // Below 3e-4 the terms past e^4 stay under 1e-14 m.
        const double change = std::fabs(e) < 3e-4 ? e * ((m1 + m2 * e) + e2 * (m3 + m4 * e))
                                                  : e * ((m1 + m2 * e) + e2 * (m3 + m4 * e) + e2 * e2 * (m5 + m6 * e));
        const double r = rr - change;
        const double ar = std::fabs(r);
        if (std::fabs(ar - 0.0005) < 1e-9) return false;
        if (ar < 0.0005) {
            if (!(std::fabs(e) < 3e-4)) return false;
            radOut = ref + static_cast<long double>(e);
            // sin e and cos e - 1: past e itself both are below 3e-8, so double holds them.
            const long double sinR = static_cast<long double>(e) - e * e2 * ((1.0 / 6.0) - e2 * (1.0 / 120.0));
            const long double cosM1 = e2 * (e2 * (1.0 / 24.0) - 0.5);
            sinOut = sr;
            cosOut = cr;
            AddAngle(sinOut, cosOut, sinR, cosM1);
            return true;
        }
        e += r * step;
    }
    return false;
}

// The two brackets of the inverse series in powers of q^2 = (x / (k0 nu))^2, each term's
// factorial folded into its coefficient: past the first term of each bracket (below 1e-3 of
// it) they are summed in double.
[[gnu::always_inline]] inline void InverseRests(long double q, long double t, long double psi, double& latRest, double& lonRest) {
    double qq = static_cast<double>(q * q);
    double td = static_cast<double>(t), t2 = td * td, t4 = t2 * t2, t6 = t4 * t2;
    double ps = static_cast<double>(psi), ps2 = ps * ps, ps3 = ps2 * ps, ps4 = ps2 * ps2;
    double l4 = -4.0 * ps2 + 9.0 * ps * (1.0 - t2) + 12.0 * t2;
    double l6 = 8.0 * ps4 * (11.0 - 24.0 * t2) - 12.0 * ps3 * (21.0 - 71.0 * t2) + 15.0 * ps2 * (15.0 - 98.0 * t2 + 15.0 * t4) +
                180.0 * ps * (5.0 * t2 - 3.0 * t4) + 360.0 * t4;
    double l8 = 1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6;
    double d3 = ps + 2.0 * t2;
    double d5 = -4.0 * ps3 * (1.0 - 6.0 * t2) + ps2 * (9.0 - 68.0 * t2) + 72.0 * ps * t2 + 24.0 * t4;
    double d7 = 61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6;
    latRest = qq * (l4 * (1.0 / 24.0) - qq * (l6 * (1.0 / 720.0) - qq * l8 * (1.0 / 40320.0)));
    lonRest = qq * (d3 * (1.0 / 6.0) - qq * (d5 * (1.0 / 120.0) - qq * d7 * (1.0 / 5040.0)));
}

[[gnu::always_inline]] inline void StoreInverse(ProjectionState& p, long double lat, long double dlon, long double centralMeridian) {
    p.latitude = lat * kRadToDeg;
    long double w = dlon * kRadToDeg;
    if (!(w > -180.0L && w <= 180.0L)) w = WrapLongitude(w);
    p.longitude = centralMeridian + w;
    if (p.longitude > 180.0L || p.longitude <= -180.0L) p.longitude = WrapLongitude(p.longitude);
}

// The series at footpoint phi (radians, with its sin and cos) as the iteration's results
// have always been computed: radii by division.
void InverseSeries(ProjectionState& p, long double x, long double phi, long double sp, long double cp, long double centralMeridian) {
    long double sec = 1.0L / cp;
    long double t = sp * sec;
    Radii r = RadiiFromCos(p, cp);
    long double k0 = p.k0;
    long double q = x / (k0 * r.n);
    long double txq = t * x * q / (k0 * r.m);
    double latRest, lonRest;
    InverseRests(q, t, r.v2, latRest, lonRest);
    StoreInverse(p, phi - txq * (0.5L - latRest), sec * q * (1.0L - lonRest), centralMeridian);
}

// The same series with nu = c / v and rho = c / v^3 folded into one reciprocal.
void InverseSeriesFast(ProjectionState& p, long double x, long double phi, long double sp, long double cp, long double centralMeridian) {
    long double sec = 1.0L / cp;
    long double t = sp * sec;
    long double psi = p.footpoint.ep2L * cp * cp + 1.0L;
    long double v = std::sqrt(psi);
    long double inv = p.footpoint.inverseCL / p.k0;
    long double q = x * v * inv;
    long double txq = t * x * q * (psi * v) * inv;
    double latRest, lonRest;
    InverseRests(q, t, psi, latRest, lonRest);
    StoreInverse(p, phi - txq * (0.5L - latRest), sec * q * (1.0L - lonRest), centralMeridian);
}

// The fast inverse stays within 8 80-bit steps (of the larger of the value and its part
// from the series) of the iteration's over 1.45 million points of zones across the world
// (the geodesy benchmark: from the equator to 84 degrees, up to 6 degrees off the
// meridian); 24 leaves room.
constexpr int kFastInverseSteps = 24;

// Every text the program writes of a latitude or longitude is made from its nearest double.
// True when v lies within kFastInverseSteps 80-bit steps of `scale` of a point where that
// double changes (or v is tiny, or a power of two): there the last places in which the fast
// inverse may differ could change a text, so the iteration decides.
bool NearDoubleChange(long double v, long double scale) {
    const double d = static_cast<double>(v);
    if (!std::isfinite(d) || d == 0) return true;
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
    if (exponent < 60 || (bits & 0xfffffffffffffULL) == 0) return true;
    const std::uint64_t ulpBits = static_cast<std::uint64_t>(exponent - 52) << 52;
    double ulp;
    std::memcpy(&ulp, &ulpBits, sizeof ulp);
    const long double off = std::fabs(v - static_cast<long double>(d));
    return off > 0.5L * ulp - kFastInverseSteps * 0x1p-63L * std::fabs(scale);
}

}  // namespace

namespace {

long double InverseNorthing(ProjectionState& p, long double easting, long double northing, long double centralMeridian) {
    if (p.c == 0) PrepareEllipsoid(p, p.zoneScale);
    if (!std::isfinite(easting) || !std::isfinite(centralMeridian))
        throw std::domain_error("Invalid floating point operation (TM inverse)");
    return p.southern ? northing - kSouthernFalseNorthing : northing;
}

void InverseByIteration(ProjectionState& p, long double x, long double nn, long double centralMeridian) {
    long double sp, cp;
    long double fp = Footpoint(p, nn, sp, cp);
    InverseSeries(p, x, fp * kDegToRad, sp, cp, centralMeridian);
}

void CheckInverse(const ProjectionState& p) {
    if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude)) {
        CheckFinite(p.latitude, "TM inverse");
        CheckFinite(p.longitude, "TM inverse");
    }
    // Far outside its zone the series no longer describes a point of the ellipsoid.
    if (std::fabs(p.latitude) > 90.0L) throw std::domain_error("Invalid floating point operation (TM inverse)");
}

}  // namespace

void TmInverse(ProjectionState& p, long double easting, long double northing, long double centralMeridian) {
    const long double nn = InverseNorthing(p, easting, northing, centralMeridian);
    const long double x = easting - p.falseEasting;
    long double rad, sp, cp;
    bool done = false;
    if (FollowFootpoint(p, nn, rad, sp, cp)) {
        InverseSeriesFast(p, x, rad, sp, cp, centralMeridian);
        // The longitude's last places follow its difference from the central meridian.
        const long double lonScale = std::max(std::fabs(p.longitude), std::fabs(p.longitude - centralMeridian));
        done = !NearDoubleChange(p.latitude, p.latitude) && !NearDoubleChange(p.longitude, lonScale);
    }
    if (!done) InverseByIteration(p, x, nn, centralMeridian);
    CheckInverse(p);
}

void TmInverseIteration(ProjectionState& p, long double easting, long double northing, long double centralMeridian) {
    const long double nn = InverseNorthing(p, easting, northing, centralMeridian);
    InverseByIteration(p, easting - p.falseEasting, nn, centralMeridian);
    CheckInverse(p);
}

// ---------------------------------------------------------------------------------------
// Geocentric coordinates

namespace {

// The fixed-point latitude iteration from 30 degrees; longitude with the two-argument
// arctangent, so every quadrant comes out right; points on the axis are handled apart.
void GeocentricIteration(long double a, long double e2, int passes, long double x, long double y, long double z,
                         long double& latDeg, long double& lonDeg, long double& h) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        throw std::domain_error("Invalid floating point operation (geocentric coordinates)");
    long double p = std::sqrt(x * x + y * y);
    if (p == 0) {
        if (z == 0) throw std::domain_error("Invalid floating point operation (geocentric origin)");
        latDeg = z > 0 ? 90.0L : -90.0L;
        lonDeg = 0;
        h = std::fabs(z) - a * std::sqrt(1.0L - e2);
        return;
    }
    long double phi = 0.5235987755982989L;
    long double hh = 0;
    for (int i = 0; i < passes; ++i) {
        long double s = std::sin(phi);
        long double n = a / std::sqrt(1.0L - e2 * s * s);
        phi = std::atan((z / p) / (1.0L - e2 * n / (n + hh)));
        hh = p / std::cos(phi) - n;
    }
    latDeg = phi * kRadToDeg;
    lonDeg = std::atan2(y, x) * kRadToDeg;
    h = hh;
    CheckFinite(latDeg, "geocentric to geodetic");
    CheckFinite(h, "geocentric to geodetic");
}

}  // namespace

void CartesianToGeodetic(ProjectionState& p, double x, double y, double z) {
    long double e2 = (2.0L - p.f) * p.f;
    long double lat, lon, h;
    GeocentricIteration(p.a, e2, 21, x, y, z, lat, lon, h);
    p.latitude = lat;
    p.longitude = lon;
    p.heightL = h;
    p.height = static_cast<double>(h);
}

void EcefToWgs84Geodetic(ProjectionState& p, double x, double y, double z) {
    long double lat, lon, h;
    GeocentricIteration(6378137.0L, 0.00669437999014L, 41, x, y, z, lat, lon, h);
    p.latitude = lat;
    p.longitude = lon;
    p.heightL = h;
}

void GeodeticToCartesian(ProjectionState& p, double latitude, double longitude, double height) {
    long double phi = latitude * kDegToRad, lam = longitude * kDegToRad;
    long double e2 = (2.0L - p.f) * p.f;
    long double s = std::sin(phi);
    double n = static_cast<double>(p.a / std::sqrt(1.0L - e2 * s * s));
    long double cp = std::cos(phi);
    p.x = (n + height) * cp * std::cos(lam);
    p.y = (n + height) * cp * std::sin(lam);
    p.z = ((1.0L - p.f) * (1.0L - p.f) * n + height) * s;
    CheckFinite(p.x, "geocentric coordinates");
    CheckFinite(p.y, "geocentric coordinates");
    CheckFinite(p.z, "geocentric coordinates");
    p.x64 = static_cast<double>(p.x);
    p.y64 = static_cast<double>(p.y);
    p.z64 = static_cast<double>(p.z);
}

// ---------------------------------------------------------------------------------------
// The project's zone

void SetupProjection(Session& s) {
    ProjectionState& p = s.proj;
    // The position is read before the zone counts as fixed: an unreadable first point must
    // not leave the zone of the previous project standing as this project's zone.
    const long double longitude = StrToFloatL(s.rec.longitude);
    const long double latitude = StrToFloatL(s.rec.latitude);
    std::optional<long double> customMeridian;
    if (s.live.zoneChoice == ZoneCustom && p.projString.find("+lon_0=") != std::string::npos) {
        if (auto v = TokenValue(p.projString, "+lon_0=")) customMeridian = StrToFloatL(*v);
    }
    p.projectionSet = true;
    p.longitude = longitude;
    p.latitude = latitude;
    std::string label;
    int choice = s.live.zoneChoice;
    if (choice == ZoneTm3) {
        p.centralMeridian = CentralMeridianTm3(p.longitude);
        p.falseNorthing = 0;
        p.falseEasting = 500000;
        p.zoneScale = 1;
        p.zoneWidth = 3;
        p.southern = p.latitude < 0;
        label = ZoneMeridianLabel("TM_3\xB0_", p.centralMeridian);
        PrepareEllipsoid(p, p.zoneScale);
        label = "ITRF-" + label;
    } else if (choice == ZoneUtm6) {
        p.centralMeridian = CentralMeridianUtm6(p.longitude);
        p.falseNorthing = 10000000;
        p.falseEasting = 500000;
        p.zoneScale = 0.9996L;
        p.zoneWidth = 6;
        p.southern = p.latitude < 0;
        label = ZoneMeridianLabel("UTM_6\xB0_", p.centralMeridian);
        PrepareEllipsoid(p, p.zoneScale);
        label = "ITRF-" + label;
    } else {
        label = "CUSTOM";
        if (customMeridian) p.centralMeridian = *customMeridian;
    }
    p.zoneMode = choice;
    for (char& ch : label)
        if (ch == '_') ch = ' ';
    p.zoneLabel = label;
    p.projectZone = CurrentZone(p);

    s.status().setPanelText(0, "Cri.:" + FormatFixed(s.mirror.distanceCriterion, 3, 2) + "m " + (s.live.fixOnly ? "[FIX]" : "[ALL]"));
    s.status().setPanelText(1, Cp1254ToUtf8(label));

    // A position without an ellipsoidal height (a record list's base) asks the geoid at 0 m.
    long double h = s.rec.ellHeight.empty() ? 0 : StrToFloatL(s.rec.ellHeight);
    double n = GeoidUndulation(s, static_cast<double>(h), static_cast<double>(p.longitude), static_cast<double>(p.latitude));
    if (!(std::fabs(n) < 0.0005)) s.status().setPanelText(2, "N=h-H=" + FormatFixed(n, 3, 3) + "m");
}

// ---------------------------------------------------------------------------------------
// PROJ definition texts

const EllipsoidEntry& EllipsoidByName(const std::string& name) {
    static const EllipsoidEntry table[] = {
        {"GRS67", 6378160.0L, 298.24716743L},     {"AIRY", 6377563.396L, 299.3249646L},
        {"AUST_SA", 6378160.0L, 298.25L},         {"BESSEL", 6377397.155L, 299.1528128L},
        {"BESS_NAM", 6377483.865L, 299.1528128L}, {"CLRK66", 6378206.4L, 294.9786982L},
        {"CLRK80", 6378249.145L, 293.465L},       {"EVRSTSS", 6377298.556L, 300.8017L},
        {"FSCHR60", 6378166.0L, 298.3L},          {"FSCHR68", 6378150.0L, 298.3L},
        {"GRS80", 6378137.0L, 298.257222101L},    {"HELMERT", 6378200.0L, 298.3L},
        {"HOUGH", 6378270.0L, 297.0L},            {"INTL", 6378388.0L, 297.0L},
        {"KRASS", 6378245.0L, 298.3L},            {"MOD_AIRY", 6377340.189L, 299.3249646L},
        {"FSCHR60M", 6378155.0L, 298.3L},         {"WGS72", 6378135.0L, 298.26L},
    };
    static const EllipsoidEntry wgs84{"WGS84", 6378137.0L, 298.257223563L};
    for (const EllipsoidEntry& e : table)
        if (name == e.name) return e;
    return wgs84;
}

std::string SetProjParam(const std::string& definition, const std::string& token) {
    std::string work = definition;
    for (size_t at = 0; (at = work.find("+units=m", at)) != std::string::npos;) work.replace(at, 8, "+to_meter=1");
    for (char& ch : work)
        if (ch == ',') ch = '\xF0';
    std::string keyWork = token;
    for (char& ch : keyWork)
        if (ch == '=') ch = ' ';
    std::string key = NextToken(keyWork);

    std::string result;
    if (work.find(token) != std::string::npos) {
        return definition + " " + token;
    }
    std::string line = work;
    std::string kept;
    while (!line.empty()) {
        std::string tok = NextToken(line);
        if (line.empty() && tok == "0") break;  // nothing was left
        if (tok.find(key) != std::string::npos) continue;
        if (!kept.empty()) kept += ' ';
        kept += tok;
    }
    result = kept.empty() ? work : kept;
    result += " " + token;
    for (size_t at = 0; (at = result.find("+to_meter=1", at)) != std::string::npos;) {
        result.replace(at, 11, "+units=m");
        at += 8;
    }
    for (char& ch : result)
        if (ch == '\xF0') ch = ',';
    if (!result.empty() && result[0] == ' ') result.erase(0, 1);
    return result;
}

void ReadEllipsoidFromProj(ProjectionState& p) {
    p.towgs84Scale = p.dx = p.dy = p.dz = p.rx = p.ry = p.rz = 0;
    p.a = 6378137.0L;
    p.f = 1.0L / 298.257223563L;
    const std::string& def = p.projString;
    if (def.find("+ellps=") == std::string::npos) {
        if (def.find("+a=") != std::string::npos)
            if (auto v = TokenValue(def, "+a=")) p.a = StrToFloatL(*v);
        if (def.find("+b=") != std::string::npos) {
            if (auto v = TokenValue(def, "+b=")) {
                long double b = StrToFloatL(*v);
                p.f = (p.a - b) / p.a;
            }
        }
    } else if (auto v = TokenValue(def, "+ellps=")) {
        std::string name = *v;
        for (char& ch : name)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        const EllipsoidEntry& e = EllipsoidByName(name);
        p.a = e.a;
        p.f = 1.0L / e.inverseFlattening;
    }
    if (def.find("+towgs84=") != std::string::npos) {
        std::string work = def;
        for (char& ch : work)
            if (ch == ',') ch = '_';
        auto v = TokenValue(work, "+towgs84=");
        if (!v) return;
        std::string list = *v;
        for (char& ch : list)
            if (ch == '_') ch = ',';
        // dx, dy, dz, rx, ry, rz, then the scale difference; a shorter list (the usual
        // three shifts) leaves the missing values 0, as PROJ reads it.
        double* fields[] = {&p.dx, &p.dy, &p.dz, &p.rx, &p.ry, &p.rz};
        for (double* f : fields) {
            std::string t = NextToken(list);
            *f = static_cast<double>(StrToFloatL(t));
        }
        size_t b = list.find_first_not_of(' ');
        std::string rest = b == std::string::npos ? std::string() : list.substr(b);
        while (!rest.empty() && rest.back() == ' ') rest.pop_back();
        p.towgs84Scale = rest.empty() ? 0.0 : static_cast<double>(StrToFloatL(rest));
    }
}

}  // namespace tv
