// Record composition: the grid coordinates of the current record (GridKoord), the
// record line or base line built from it (Stryaz), and the move of ready lines from the
// raw-line list into the record list (gpsdosya).
//
// The line layouts are read back by every view, writer and editing command, token by
// token; they are fixed to the character.

#include <charconv>
#include <cmath>
#include <optional>
#include <exception>
#include <string>
#include <utility>

#include "main/core/text/datetime.h"
#include "main/core/geodesy/geodesy.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

// "%<width>.<decimals>f" trimmed: the formatted number without its padding.
std::string Fixed(long double v, int /*width*/, int decimals) { return FormatFixed(v, 0, decimals); }

void AppendPadded(std::string& line, std::string_view text, std::size_t width) {
    if (text.size() < width) line.append(width - text.size(), ' ');
    line += text;
}

// Calls the event pump once every s.pumpEvery calls, so a large read does not spend its
// time in the event loop yet the window keeps repainting.
void PumpNow(Session& s) {
    if (s.pumpEvery <= 1 || ++s.pumpCounter >= s.pumpEvery) {
        s.pumpCounter = 0;
        s.events().processPendingEvents();
    }
}

std::string RecordLineOf(const CurrentRecord& r, const std::string& vRms) {
    std::string line;
    line.reserve(160);
    line += r.date;
    line += ',';
    line += r.time;
    line += ',';
    AppendPadded(line, r.pointName, 10);
    line += ',';
    AppendMetres(line, r.easting);
    line += ',';
    AppendMetres(line, r.northing);
    line += ',';
    AppendMetres(line, r.height, 8);
    line += ',';
    AppendPadded(line, r.epochs, 3);
    line += ", ";
    char digits[16];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, r.interval).ptr);
    line += ',';
    if (r.satellites.size() < 2) line.append(2 - r.satellites.size(), '0');
    line += r.satellites;
    line += ',';
    AppendMetres(line, r.hRms);
    line += ',';
    AppendMetres(line, vRms);
    line += ',';
    line += r.pdop;
    line += ',';
    line += r.correction;
    line += ',';
    line += r.method;
    line += ',';
    line += r.status;
    line += ',';
    line += r.measureKind;
    line += ',';
    AppendMetres(line, r.antennaHeight);
    line += ',';
    line += r.latitude;
    line += ',';
    line += r.longitude;
    line += r.code;  // the code brings its own leading comma
    return line;
}

// The base branch; leaves the result (or ",,,") in r.line.
void ComposeBase(CurrentRecord& r) {
    if (r.baseAntennaHeight.empty()) r.baseAntennaHeight = "0";
    if (!r.realBase) {
        // A network solution: no base line, and the points that follow are network points.
        r.method = "VRS";
        r.line = ",,,";
        return;
    }
    if (r.baseName.empty()) r.baseName = "REF";
    r.baseName = PadLeft(r.baseName, 10);
    const std::string tail = ",RTK_REF," + r.latitude + "," + r.longitude;
    if (!r.keepBaseHeight) r.ellHeight = Fixed(StrToFloatL(r.ellHeight) - StrToFloatL(r.baseAntennaHeight), 10, 4);
    std::string body = FormatMetres(r.easting) + "," + FormatMetres(r.northing) + "," +
                       PadLeft(FormatMetres(r.ellHeight), 8) + "," + FormatMetres(r.baseAntennaHeight);
    // One line per distinct station body in the whole project.
    if (body != r.previousBase)
        r.previousBase = body;
    else
        body = ",,,";
    body = r.baseName + "," + body;
    if (!r.date.empty() && !r.keepTime1 && !r.keepTime2) {
        std::string d = ReplaceAll(r.date, "-", " ");
        std::string t = ReplaceAll(r.time, ":", " ");
        const int year = static_cast<int>(StrToInt(NextToken(d)));
        const int month = static_cast<int>(StrToInt(NextToken(d)));
        const int day = static_cast<int>(StrToInt(NextToken(d)));
        const int hour = static_cast<int>(StrToInt(NextToken(t)));
        const int minute = static_cast<int>(StrToInt(NextToken(t)));
        const int second = static_cast<int>(StrToInt(NextToken(t)));
        // Base records are stamped two seconds after their time, so that they sort after
        // the points measured in the same second.
        r.recordTime = EncodeDateTime(year, month, day, hour, minute, second, 0) + 2.0 / 86400.0;
    }
    r.date = FormatDate(r.recordTime);
    r.time = FormatTime(r.recordTime);
    r.line = r.date + "," + r.time + "," + body + tail;
    if (!r.previousBaseEasting.empty() &&
        PlaneDistance(StrToFloat(r.easting), StrToFloat(r.northing), StrToFloat(r.previousBaseEasting),
                      StrToFloat(r.previousBaseNorthing)) < 0.05 &&
        r.baseAntennaHeight == "0")
        r.line = ",,,";
}

// The point branch. Returns false when the record is incomplete: nothing is composed and
// nothing is reset. latitude and longitude are the values of the record's position texts.
bool ComposePoint(CurrentRecord& r, long double latitude, long double longitude) {
    if (r.interval == 0) r.interval = 1;
    if (r.epochs == "0") r.epochs.clear();
    if (r.satellites == "Sat") r.satellites.clear();
    if (r.hRms.empty() || r.satellites.empty() || r.antennaHeight.empty()) return false;
    r.code = Trim(r.code);
    if (r.code == ",0") r.code = ",";
    const long double hRms = StrToFloatL(r.hRms);
    if (static_cast<double>(hRms) > 0.1) r.status = "FLOAT";
    if (r.line == "OFSET") r.height.clear();
    if (r.height.empty()) r.height = "0";
    if (r.pointName.empty()) r.pointName = r.baseName;
    if (r.pointName.empty()) r.pointName = "0";
    if (r.pdop == "0") r.pdop = GeneralNumber(hRms * 200);
    // A missing vertical RMS is derived for this line only; the field stays empty, so the
    // next point of a reader that gives no vertical RMS gets its own derived value.
    const std::string vRms = r.vRms.empty() ? GeneralNumber(hRms * 1.5L) : r.vRms;
    r.pdop = Fixed(StrToFloatL(r.pdop), 4, 2);
    r.line = RecordLineOf(r, vRms);
    // A position of 0/0 is no measurement, however its numbers are written.
    if (latitude == 0 && longitude == 0) r.line = ",,,";
    return true;
}

// The number of a latitude or longitude text; a text that is no position raises.
long double PositionNumber(const std::string& text, long double limit, const char* what) {
    const long double v = StrToFloatL(text);
    if (!std::isfinite(v) || std::fabs(v) > limit || !std::isfinite(static_cast<double>(v)))
        throw ConversionError("'" + Cp1254ToUtf8(text) + "' is not a valid " + what);
    return v;
}

constexpr long double kWgs84A = 6378137.0L;
constexpr long double kWgs84F = 1.0L / 298.257223563L;

// The state set to the WGS84 ellipsoid and prepared at its zone scale. PrepareEllipsoid is
// left out while the state holds what it gave for these inputs last time (it alone writes
// the constants, all of them at once, so a match of these few is a match of all).
void PrepareWgs84(ProjectionState& p, CurrentRecord::GridMemo::Ellipsoid& m) {
    const bool ready = m.set && p.a == kWgs84A && p.f == kWgs84F && p.k0 == p.zoneScale && p.zoneScale == m.scale &&
                       p.k0p3 == m.k0p3 && p.c == m.c && p.ep == m.ep && p.footpoint.a == p.a;
    p.a = kWgs84A;
    p.f = kWgs84F;
    if (ready) return;
    m.set = false;
    PrepareEllipsoid(p, p.zoneScale);
    m.set = true;
    m.scale = p.zoneScale;
    m.k0p3 = p.k0p3;
    m.c = p.c;
    m.ep = p.ep;
}

// The TM projection of a read position in the state's zone, kept in k when the zone is one
// of the series.
void ProjectTm(ProjectionState& p, CurrentRecord::GridMemo::Ellipsoid& m, CurrentRecord::GridMemo::Projection& k,
               const std::string& latitudeText, const std::string& longitudeText, long double latitude,
               long double longitude, Session* session) {
    PrepareWgs84(p, m);
    TmForward(p, latitude, longitude, session);
    k.eastingText = Fixed(p.easting, 15, 3);
    k.northingText = Fixed(p.northing, 15, 3);
    k.set = p.projectionSet && p.zoneMode != ZoneCustom;
    if (!k.set) return;
    k.latitude = latitudeText;
    k.longitude = longitudeText;
    k.zoneScale = p.zoneScale;
    k.centralMeridian = p.centralMeridian;
    k.falseEasting = p.falseEasting;
    k.southern = p.southern;
    k.latitudeValue = latitude;
    k.longitudeValue = longitude;
    k.easting = p.easting;
    k.northing = p.northing;
}

struct Position {
    long double latitude, longitude;
};

// GridKoord; gives the values of the position texts.
Position ProjectRecord(Session& s) {
    CurrentRecord& r = s.rec;
    ProjectionState& p = s.proj;
    CurrentRecord::GridMemo& m = r.grid;
    CurrentRecord::GridMemo::Projection& k = m.projection;
    // The position projected last, in the same zone: it was read and projected without error.
    if (k.set && p.projectionSet && p.zoneMode != ZoneCustom && r.latitude == k.latitude && r.longitude == k.longitude &&
        p.zoneScale == k.zoneScale && p.centralMeridian == k.centralMeridian && p.falseEasting == k.falseEasting &&
        p.southern == k.southern) {
        PrepareWgs84(p, m.ellipsoid);
        p.latitude = k.latitudeValue;
        p.longitude = k.longitudeValue;
        p.easting = k.easting;
        p.northing = k.northing;
        r.easting = k.eastingText;
        r.northing = k.northingText;
        return {k.latitudeValue, k.longitudeValue};
    }
    k.set = false;
    const long double latitude = PositionNumber(r.latitude, 90, "latitude");
    const long double longitude = PositionNumber(r.longitude, 360, "longitude");
    p.latitude = latitude;
    p.longitude = longitude;
    // The zone mode of the state's zone: after a zone-mode switch the project keeps the zone
    // its records were made in until the next read.
    if (p.zoneMode == ZoneCustom) {
        ProjForward(s.projEngine, p, p.projString, latitude, longitude);
        r.easting = Fixed(p.easting, 15, 3);
        r.northing = Fixed(p.northing, 15, 3);
        return {latitude, longitude};
    }
    if (!p.projectionSet) SetupProjection(s);
    ProjectTm(p, m.ellipsoid, k, r.latitude, r.longitude, latitude, longitude, &s);
    r.easting = k.eastingText;
    r.northing = k.northingText;
    return {latitude, longitude};
}

}  // namespace

void GridKoord(Session& s) { ProjectRecord(s); }

void ProjectInZone(ProjectionState& p, CurrentRecord::GridMemo::Ellipsoid& ellipsoid, const std::string& latitude,
                   const std::string& longitude, CurrentRecord::GridMemo::Projection& out) {
    out.set = false;
    const long double lat = PositionNumber(latitude, 90, "latitude");
    const long double lon = PositionNumber(longitude, 360, "longitude");
    p.latitude = lat;
    p.longitude = lon;
    ProjectTm(p, ellipsoid, out, latitude, longitude, lat, lon, nullptr);
}

ZoneTrial::ZoneTrial(Session& s) : s_(s), additions_(s.listBox1.additions()) {
    // Fixed already, or the custom projection, which fixes nothing: nothing to take back.
    if (!s.proj.projectionSet && s.live.zoneChoice != ZoneCustom) before_ = std::make_unique<ProjectionState>(s.proj);
}

ZoneTrial::~ZoneTrial() {
    if (before_ && s_.listBox1.additions() == additions_) s_.proj = std::move(*before_);
}

void Stryaz(Session& s) {
    CurrentRecord& r = s.rec;
    if (r.latitude.empty()) return;
    PumpNow(s);
    ZoneTrial trial(s);  // the zone this record would fix stands only if the record is written
    // A bad latitude or longitude raises to the reader, before any reset.
    const Position position = ProjectRecord(s);
    try {
        if (s.antenna.l1.empty()) s.antenna.l1 = "0";
        if (r.baseRecord) {
            ComposeBase(r);
        } else if (!ComposePoint(r, position.latitude, position.longitude)) {
            return;
        }
    } catch (const std::exception&) {
        r.line = ",,,";
    }
    if (r.baseRecord) {
        r.baseRecord = false;
        r.previousBaseEasting = r.easting;
        r.previousBaseNorthing = r.northing;
    }
    if (r.line.find(",,") == std::string::npos) s.listBox1.add(std::move(r.line));
    r.line.clear();
    r.baseName.clear();
    r.satellites.clear();
    r.pdop.clear();
    r.status.clear();
    r.hRms.clear();
    r.date.clear();
    r.time.clear();
    r.code = ",   ";
    r.epochs = "1";
}

void gpsdosya(Session& s) {
    for (auto& line : s.listBox0.edit()) s.listBox1.add(std::move(line));
    s.listBox0.clear();
    s.views().recordsChanged();
}

}  // namespace tv
