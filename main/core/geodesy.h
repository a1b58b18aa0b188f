#pragma once
// Geodesy engine: the projection state, Transverse Mercator series, zone choice,
// geocentric conversions and the PROJ wrappers of the custom zone mode.
//
// The state is a plain value: the project's zone lives in Session::proj, and every
// output choice or tool that needs a zone of its own works on a copy.

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class Session;

enum ZoneMode : int { ZoneTm3 = 0, ZoneUtm6 = 1, ZoneCustom = 2 };

struct ProjectionState {
    // Ellipsoid and derived constants (80-bit).
    long double a = 6378137.0L;
    long double f = 1.0L / 298.257223563L;
    long double b = 0, e = 0, e2 = 0, e4 = 0, e6 = 0, ep = 0, c = 0;
    long double k0 = 1, k0p3 = 1, k0p5 = 1, k0p7 = 1;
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
    std::string datumLabel = "ITRF";
};

struct Radii {
    long double v2 = 0, m = 0, n = 0;
};

void PrepareEllipsoid(ProjectionState& p, long double scale);
Radii CurvatureRadii(const ProjectionState& p, long double latitudeDeg);
long double MeridianArc(const ProjectionState& p, long double latitudeDeg);
// Raises std::domain_error for non-finite input or when the iteration cannot converge.
long double FootpointLatitude(const ProjectionState& p, long double northing);

// Forward TM of the state's zone: results in p.northing, p.easting.
// When p.projectionSet is clear, SetupProjection of the session runs first (session may be null
// for pure computations on a zone that is already set).
void TmForward(ProjectionState& p, long double latitude, long double longitude, Session* session = nullptr);
// Inverse TM: results in p.latitude, p.longitude.
void TmInverse(ProjectionState& p, long double easting, long double northing, long double centralMeridian);

// Fixes the project's zone from the CurrentRecord position and writes status panels 0..2.
void SetupProjection(Session& s);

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

void ProjForward(ProjEngine& engine, ProjectionState& p, const std::string& definition, long double latitude, long double longitude);
void ProjInverse(ProjEngine& engine, ProjectionState& p, long double easting, long double northing);
std::string SetProjParam(const std::string& definition, const std::string& token);
// Raises ConversionError for unreadable numbers in the definition.
void ReadEllipsoidFromProj(ProjectionState& p);

}  // namespace tv
