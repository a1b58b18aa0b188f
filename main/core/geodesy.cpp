#include "main/core/geodesy.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "main/core/geoid.h"
#include "main/core/session.h"
#include "main/core/text.h"

namespace tv {

namespace {

constexpr long double kDegToRad = 0.01745329251994329577L;
constexpr long double kRadToDeg = 57.295779513082320873L;
constexpr long double kSouthernFalseNorthing = 10000000.0L;

// ---- Small text helpers of this file (locale-free) ----

// Blank-separated tokens as the program's tokeniser cuts them: ",", ";" and '"' are
// blanks; "0" when nothing is left.
std::string CutToken(std::string& line) {
    for (char& ch : line)
        if (ch == ',' || ch == ';' || ch == '"') ch = ' ';
    size_t b = line.find_first_not_of(' ');
    if (b == std::string::npos) {
        line.clear();
        return "0";
    }
    line.erase(0, b);
    size_t sp = line.find(' ');
    if (sp == std::string::npos) {
        std::string rest = std::move(line);
        line.clear();
        return rest.empty() ? "0" : rest;
    }
    std::string tok = line.substr(0, sp);
    line.erase(0, sp + 1);
    return tok;
}

// A real in "." notation with surrounding blanks; ConversionError otherwise.
long double ReadNumber(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    if (first != last && *first == '+') ++first;
    long double v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (first == last || ec != std::errc() || ptr != last || !std::isfinite(v))
        throw ConversionError("'" + text + "' is not a valid floating point value");
    return v;
}

// "%W.Df" of a value.
std::string Fixed(long double value, int width, int decimals) {
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// Code page 1254 to UTF-8 for the labels built here (ASCII and the degree sign only).
std::string LabelToUtf8(const std::string& cp) {
    std::string out;
    for (unsigned char ch : cp) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

void CheckFinite(long double v, const char* what) {
    if (!std::isfinite(v)) throw std::domain_error(std::string("Invalid floating point operation (") + what + ")");
}

// The text after key (e.g. "+lon_0=") in the first token of a definition that holds it. The scan covers the whole text and ends when the tokens run out.
std::optional<std::string> TokenValue(const std::string& definition, const std::string& key) {
    std::string work = definition;
    while (true) {
        std::string tok = CutToken(work);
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
    if (!std::isfinite(d)) return d;
    d = std::fmod(d, 360.0L);  // (-360, 360)
    if (d > 180.0L) d -= 360.0L;
    if (d <= -180.0L) d += 360.0L;
    return d;
}

long double CentralMeridianTm3(long double longitude) {
    return 3.0L * std::floor(longitude / 3.0L + 0.5L);
}

long double CentralMeridianUtm6(long double longitude) {
    long double centre = 6.0L * std::floor(longitude / 6.0L + 0.5L);
    long double west = centre - 3.0L, east = centre + 3.0L;
    return std::fabs(longitude - west) < std::fabs(longitude - east) ? west : east;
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
}

Radii CurvatureRadii(const ProjectionState& p, long double latitudeDeg) {
    long double cp = std::cos(latitudeDeg * kDegToRad);
    Radii r;
    r.v2 = p.ep * p.ep * cp * cp + 1.0L;
    long double v = std::sqrt(r.v2);
    r.m = p.c / (v * v * v);
    r.n = p.c / v;
    return r;
}

long double MeridianArc(const ProjectionState& p, long double latitudeDeg) {
    long double phi = latitudeDeg * kDegToRad;
    return p.a * ((1.0L - p.e2 / 4.0L - 3.0L * p.e4 / 64.0L - 5.0L * p.e6 / 256.0L) * phi -
                  (3.0L / 8.0L) * (p.e2 + p.e4 / 4.0L + 15.0L * p.e6 / 128.0L) * std::sin(2.0L * phi) +
                  (15.0L / 256.0L) * (p.e4 + 3.0L * p.e6 / 4.0L) * std::sin(4.0L * phi) -
                  (35.0L * p.e6 / 3072.0L) * std::sin(6.0L * phi));
}

long double FootpointLatitude(const ProjectionState& p, long double n) {
    // Beyond 1e10 m (a thousand times the quadrant) 80-bit reals no longer resolve the
    // 0.5 mm test, so such a northing is refused like one that cannot converge.
    if (!std::isfinite(n) || std::fabs(n) > 1e10L || !std::isfinite(p.k0) || p.k0 == 0)
        throw std::domain_error("Invalid floating point operation (footpoint latitude)");
    long double phi = n * 9.002576e-6L;
    Radii r = CurvatureRadii(p, phi);
    long double d = std::sqrt(r.m * r.n);
    if (!(d > 0)) throw std::domain_error("Invalid floating point operation (footpoint latitude)");
    long double target = n / p.k0;
    // The step contracts the error by about e^2 per pass; 200 passes are never needed
    // for a finite northing, so reaching the limit means the input cannot converge.
    for (int pass = 0; pass < 200; ++pass) {
        long double m = MeridianArc(p, phi);
        if (!std::isfinite(m)) break;
        if (std::fabs(target - m) < 0.0005L) return phi;
        phi += (target - m) / d * kRadToDeg;
    }
    throw std::domain_error("Invalid floating point operation (footpoint latitude does not converge)");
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
    Radii r = CurvatureRadii(p, latitude);
    long double psi = r.v2;
    long double nu = r.n;
    long double w = WrapLongitude(longitude - p.centralMeridian) * kDegToRad;
    long double phi = latitude * kDegToRad;
    long double t = std::tan(phi), s = std::sin(phi), c = std::cos(phi);
    long double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    long double c2 = c * c, c3 = c2 * c, c5 = c3 * c2, c7 = c5 * c2;
    long double w2 = w * w, w3 = w2 * w, w4 = w2 * w2, w5 = w4 * w, w6 = w3 * w3, w7 = w6 * w, w8 = w4 * w4;
    long double psi2 = psi * psi, psi3 = psi2 * psi, psi4 = psi2 * psi2;

    long double east = nu * w * c + nu * (w3 / 6.0L) * c3 * (psi - t2) +
                       nu * (w5 / 120.0L) * c5 * (4.0L * psi3 * (1.0L - 6.0L * t2) + psi2 * (1.0L + 8.0L * t2) - 2.0L * psi * t2 + t4) +
                       nu * (w7 / 5040.0L) * c7 * (61.0L - 479.0L * t2 + 179.0L * t4 - t6);
    long double north = MeridianArc(p, latitude) + nu * s * (w2 / 2.0L) * c + nu * s * (w4 / 24.0L) * c3 * (4.0L * psi2 + psi - t2) +
                        nu * s * (w6 / 720.0L) * c5 *
                            (8.0L * psi4 * (11.0L - 24.0L * t2) - 28.0L * psi3 * (1.0L - 6.0L * t2) + psi2 * (1.0L - 32.0L * t2) -
                             2.0L * psi * t2 + t4) +
                        nu * s * (w8 / 40320.0L) * c7 * (1385.0L - 3111.0L * t2 + 543.0L * t4 - t6);
    p.easting = p.k0 * east + p.falseEasting;
    p.northing = p.k0 * north;
    if (p.southern || p.northing < 0) p.northing += kSouthernFalseNorthing;
    CheckFinite(p.easting, "TM forward");
    CheckFinite(p.northing, "TM forward");
}

void TmInverse(ProjectionState& p, long double easting, long double northing, long double centralMeridian) {
    if (p.c == 0) PrepareEllipsoid(p, p.zoneScale);
    if (!std::isfinite(easting) || !std::isfinite(centralMeridian))
        throw std::domain_error("Invalid floating point operation (TM inverse)");
    long double x = easting - p.falseEasting;
    long double nn = p.southern ? northing - kSouthernFalseNorthing : northing;
    long double fp = FootpointLatitude(p, nn);
    long double phi = fp * kDegToRad;
    long double t = std::tan(phi);
    long double sec = 1.0L / std::cos(phi);
    Radii r = CurvatureRadii(p, fp);
    long double psi = r.v2, rho = r.m, nu = r.n;
    long double k0 = p.k0;
    long double T = t / (k0 * rho);
    long double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    long double psi2 = psi * psi, psi3 = psi2 * psi, psi4 = psi2 * psi2;
    long double x2 = x * x, x3 = x2 * x, x4 = x2 * x2, x5 = x4 * x, x6 = x3 * x3, x7 = x6 * x, x8 = x4 * x4;
    long double nu3 = nu * nu * nu, nu5 = nu3 * nu * nu, nu7 = nu5 * nu * nu;

    long double lat = phi - T * x2 / (2.0L * k0 * nu) +
                      T * x4 / (24.0L * p.k0p3 * nu3) * (-4.0L * psi2 + 9.0L * psi * (1.0L - t2) + 12.0L * t2) -
                      T * x6 / (720.0L * p.k0p5 * nu5) *
                          (8.0L * psi4 * (11.0L - 24.0L * t2) - 12.0L * psi3 * (21.0L - 71.0L * t2) +
                           15.0L * psi2 * (15.0L - 98.0L * t2 + 15.0L * t4) + 180.0L * psi * (5.0L * t2 - 3.0L * t4) + 360.0L * t4) +
                      T * x8 / (40320.0L * p.k0p7 * nu7) * (1385.0L + 3633.0L * t2 + 4095.0L * t4 + 1575.0L * t6);
    long double dlon = sec * (x / (k0 * nu) - x3 / (6.0L * p.k0p3 * nu3) * (psi + 2.0L * t2) +
                              x5 / (120.0L * p.k0p5 * nu5) *
                                  (-4.0L * psi3 * (1.0L - 6.0L * t2) + psi2 * (9.0L - 68.0L * t2) + 72.0L * psi * t2 + 24.0L * t4) -
                              x7 / (5040.0L * p.k0p7 * nu7) * (61.0L + 662.0L * t2 + 1320.0L * t4 + 720.0L * t6));
    p.latitude = lat * kRadToDeg;
    p.longitude = centralMeridian + WrapLongitude(dlon * kRadToDeg);
    if (p.longitude > 180.0L || p.longitude <= -180.0L) p.longitude = WrapLongitude(p.longitude);
    CheckFinite(p.latitude, "TM inverse");
    CheckFinite(p.longitude, "TM inverse");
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
    p.x64 = static_cast<double>(p.x);
    p.y64 = static_cast<double>(p.y);
    p.z64 = static_cast<double>(p.z);
}

// ---------------------------------------------------------------------------------------
// The project's zone

void SetupProjection(Session& s) {
    ProjectionState& p = s.proj;
    p.projectionSet = true;
    p.longitude = ReadNumber(s.rec.longitude);
    p.latitude = ReadNumber(s.rec.latitude);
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
        if (p.projString.find("+lon_0=") != std::string::npos) {
            if (auto v = TokenValue(p.projString, "+lon_0=")) p.centralMeridian = ReadNumber(*v);
        }
    }
    p.zoneMode = choice;
    for (char& ch : label)
        if (ch == '_') ch = ' ';
    p.zoneLabel = label;
    p.projectZone = CurrentZone(p);

    s.status().setPanelText(0, "Cri.:" + Fixed(s.mirror.distanceCriterion, 3, 2) + "m " + (s.live.fixOnly ? "[FIX]" : "[ALL]"));
    s.status().setPanelText(1, LabelToUtf8(label));

    long double h = ReadNumber(s.rec.ellHeight);
    double n = GeoidUndulation(s, static_cast<double>(h), static_cast<double>(p.longitude), static_cast<double>(p.latitude));
    if (!(std::fabs(n) < 0.0005)) s.status().setPanelText(2, "N=h-H=" + Fixed(n, 3, 3) + "m");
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
    std::string key = CutToken(keyWork);

    std::string result;
    if (work.find(token) != std::string::npos) {
        return definition + " " + token;
    }
    std::string line = work;
    std::string kept;
    while (!line.empty()) {
        std::string tok = CutToken(line);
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
            if (auto v = TokenValue(def, "+a=")) p.a = ReadNumber(*v);
        if (def.find("+b=") != std::string::npos) {
            if (auto v = TokenValue(def, "+b=")) {
                long double b = ReadNumber(*v);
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
            std::string t = CutToken(list);
            *f = static_cast<double>(ReadNumber(t));
        }
        size_t b = list.find_first_not_of(' ');
        std::string rest = b == std::string::npos ? std::string() : list.substr(b);
        while (!rest.empty() && rest.back() == ' ') rest.pop_back();
        p.towgs84Scale = rest.empty() ? 0.0 : static_cast<double>(ReadNumber(rest));
    }
}

}  // namespace tv
