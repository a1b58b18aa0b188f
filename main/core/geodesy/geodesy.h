#pragma once
// Geodesy engine: the projection state, Transverse Mercator series, zone choice,
// geocentric conversions and the PROJ wrappers of the custom zone mode.
//
// The state is a plain value: the project's zone lives in Session::proj, and every
// output choice or tool that needs a zone of its own works on a copy.

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class Session;

enum ZoneMode : int { ZoneTm3 = 0, ZoneUtm6 = 1, ZoneCustom = 2 };

// The zone of a set of grid coordinates: what TmForward / TmInverse need besides the
// ellipsoid. The project's zone is kept in ProjectionState::projectZone as SetupProjection
// fixed it, so that output choices and tools can work on zones of their own and the
// records' grid coordinates are still inverted with the zone they were made in.
struct ZoneDefinition {
    int zoneMode = ZoneTm3;
    long double a = 6378137.0L;
    long double f = 1.0L / 298.257223563L;
    long double zoneScale = 1;
    long double zoneWidth = 3;
    long double falseEasting = 500000;
    long double falseNorthing = 0;
    long double centralMeridian = 0;
    bool southern = false;
    std::string projString;
    std::string label;
};

struct ProjectionState {
    // Ellipsoid and derived constants (80-bit).
    long double a = 6378137.0L;
    long double f = 1.0L / 298.257223563L;
    long double b = 0, e = 0, e2 = 0, e4 = 0, e6 = 0, ep = 0, c = 0;
    long double k0 = 1, k0p3 = 1, k0p5 = 1, k0p7 = 1;
    // Meridian arc series: arc = a (arc0 phi - arc2 sin 2phi + arc4 sin 4phi - arc6 sin 6phi),
    // fixed once per ellipsoid by PrepareEllipsoid (an unprepared state has e = 0).
    long double arc0 = 1, arc2 = 0, arc4 = 0, arc6 = 0;
    // What the fast footpoint of TmInverse takes from the ellipsoid, fixed with the series by
    // PrepareEllipsoid for the a it was given (a state whose a changed since is inverted by
    // the iteration alone): the arc coefficients times a (a0 = a arc0 ...), 1 / a0,
    // arc2 / arc0, ep^2 and 1 / c in double; ep^2 and 1 / c also in 80 bits.
    struct FootpointConstants {
        long double a = 0, ep2L = 0, inverseCL = 0;
        double a0 = 0, a2 = 0, a4 = 0, a6 = 0, inverseA0 = 0, alpha2 = 0, ep2 = 0, inverseC = 0;
    } footpoint;
    // Zone.
    long double zoneScale = 1;
    long double zoneWidth = 3;
    long double falseEasting = 500000;
    long double falseNorthing = 0;
    long double centralMeridian = 0;
    bool southern = false;  // the zone's hemisphere: a northing of the zone had 10 000 000 added
    int zoneMode = ZoneTm3;
    std::string projString;
    bool projectionSet = false;
    // Last converted position.
    long double latitude = 0, longitude = 0;
    long double northing = 0, easting = 0;
    long double x = 0, y = 0, z = 0;
    double x64 = 0, y64 = 0, z64 = 0;
    long double heightL = 0;
    double height = 0;
    // Datum parameters read from "+towgs84=": scale (ppm), dx, dy, dz (m), rx, ry, rz (arc-seconds).
    double towgs84Scale = 0, dx = 0, dy = 0, dz = 0, rx = 0, ry = 0, rz = 0;
    // The Koordinat tab's ED50 / custom output shift (80-bit): rotations in radians, the
    // scale factor, shifts in metres. Apart from the project's zone.
    struct OutputShift {
        long double rx = 0, ry = 0, rz = 0, scale = 0, dx = 0, dy = 0, dz = 0;
    } outputShift;
    std::string datumLabel = "ITRF";
    // The whole zone label SetupProjection built, CP1254 ("ITRF-TM 3\xB0 33\xB0E", "CUSTOM").
    std::string zoneLabel;
    // The project's zone as SetupProjection last fixed it.
    ZoneDefinition projectZone;
};


struct Radii {
    long double v2 = 0, m = 0, n = 0;
};

// The zone the state works in now, and the state switched to a zone (PrepareEllipsoid runs).
ZoneDefinition CurrentZone(const ProjectionState& p);
void ApplyZone(ProjectionState& p, const ZoneDefinition& zone);

// Central meridians from a longitude (degrees): nearest 3-degree meridian; the 6-degree
// zone's meridian (odd multiple of 3, a tie going east); both within (-180, 180].
long double CentralMeridianTm3(long double longitude);
long double CentralMeridianUtm6(long double longitude);
// A longitude difference wrapped into (-180, 180].
long double WrapLongitude(long double degrees);
// "TM_3\xB0_33\xB0E" style label part (CP1254): prefix, then the meridian's whole degrees and E/W.
std::string ZoneMeridianLabel(const std::string& prefix, long double centralMeridian);

// Raises std::domain_error when the ellipsoid is not usable (f outside [0, 1), a <= 0).
void PrepareEllipsoid(ProjectionState& p, long double scale);
Radii CurvatureRadii(const ProjectionState& p, long double latitudeDeg);
long double MeridianArc(const ProjectionState& p, long double latitudeDeg);
// Raises std::domain_error for non-finite input or when the iteration cannot converge.
long double FootpointLatitude(const ProjectionState& p, long double northing);

// Forward TM of the state's zone: results in p.northing, p.easting. A negative northing gets
// 10 000 000 added; in a southern zone every northing does.
// When p.projectionSet is clear, SetupProjection of the session runs first (session may be null
// for pure computations on a zone that is already set).
void TmForward(ProjectionState& p, long double latitude, long double longitude, Session* session = nullptr);
// Inverse TM: results in p.latitude, p.longitude. In a southern zone (p.southern) the
// 10 000 000 that TmForward added is taken off the northing first, so callers pass the
// northing as TmForward gave it and never take the 10 000 000 off themselves. A result that
// is not finite or lies beyond the poles (far outside the zone) raises std::domain_error.
// The footpoint is followed in double from a tabulated reference latitude; a result whose
// nearest double (from which every text is made) the last 80-bit places could change is
// left to TmInverseIteration.
void TmInverse(ProjectionState& p, long double easting, long double northing, long double centralMeridian);
// The same inverse by the footpoint iteration alone, every pass with an 80-bit sin, cos and
// arc: TmInverse gives the same nearest doubles, faster.
void TmInverseIteration(ProjectionState& p, long double easting, long double northing, long double centralMeridian);

// Fixes the project's zone from the CurrentRecord position and writes status panels 0..2.
// Raises ConversionError for an unreadable latitude, longitude, "+lon_0=" or ellipsoidal
// height; an unreadable position (or meridian) leaves the state and projectionSet unchanged.
void SetupProjection(Session& s);

// Geocentric to geodetic on the state's ellipsoid; raises std::domain_error at the Earth's centre.
void CartesianToGeodetic(ProjectionState& p, double x, double y, double z);
void GeodeticToCartesian(ProjectionState& p, double latitude, double longitude, double height);
void EcefToWgs84Geodetic(ProjectionState& p, double x, double y, double z);

// PROJ 9 used as a pure projection (no datum shift). Keeps one context and a cache of
// projections by definition text. Not copyable; owned by the session.
class ProjEngine {
public:
    explicit ProjEngine(std::vector<std::filesystem::path> gridFolders = {});
    ~ProjEngine();
    ProjEngine(const ProjEngine&) = delete;
    ProjEngine& operator=(const ProjEngine&) = delete;
    // Forward of (lat, lon) degrees; false (and 0, 0) on failure or a non-finite result.
    bool forward(const std::string& definition, double latitude, double longitude, double& easting, double& northing);
    bool inverse(const std::string& definition, double easting, double northing, double& latitude, double& longitude);
    void setGridFolders(std::vector<std::filesystem::path> folders);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The definition as PROJ is given it: "+towgs84", "+nadgrids", "+geoidgrids", "+type" and
// "+wktext" dropped, "+datum=" dropped when an ellipsoid is given, else replaced by its
// ellipsoid; an unknown datum without an ellipsoid is kept, so PROJ refuses the definition.
std::string PureProjectionDefinition(const std::string& definition);

// Results in p.easting, p.northing; 0 and 0 when PROJ fails or gives a non-finite result.
void ProjForward(ProjEngine& engine, ProjectionState& p, const std::string& definition, long double latitude, long double longitude);
// With p.projString: results in p.latitude, p.longitude; 0 and 0 on failure.
void ProjInverse(ProjEngine& engine, ProjectionState& p, long double easting, long double northing);
std::string SetProjParam(const std::string& definition, const std::string& token);
// Sets a, f and the "+towgs84=" values from p.projString. Raises ConversionError for
// unreadable numbers in the definition. PrepareEllipsoid is left to the caller.
void ReadEllipsoidFromProj(ProjectionState& p);

// The ellipsoid names ReadEllipsoidFromProj knows (upper case), with a and 1/f; any other
// name is WGS84.
struct EllipsoidEntry {
    const char* name;
    long double a;
    long double inverseFlattening;
};
const EllipsoidEntry& EllipsoidByName(const std::string& upperName);

}  // namespace tv
