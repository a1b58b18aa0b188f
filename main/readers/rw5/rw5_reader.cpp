#include "main/readers/rw5/rw5_reader.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "main/core/text/datetime.h"
#include "main/core/files/dispatcher.h"
#include "main/core/geodesy/geodesy.h"
#include "main/core/settings/language.h"
#include "main/core/project/ports.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/project/shared_helpers.h"
#include "main/core/text/parallel.h"
#include "main/core/text/text.h"
#include "main/readers/common/reader_common.h"

namespace tv {

namespace {

constexpr double kSecond = 1.0 / 86400.0;

std::string Drop(std::string_view text, std::size_t n) { return text.size() > n ? std::string(text.substr(n)) : std::string(); }

// Characters from..from+count-1 of a text, counted from 1; shorter (or empty) past the end.
std::string Mid(const std::string& text, std::size_t from, std::size_t count) {
    if (from < 1 || from > text.size()) return {};
    return text.substr(from - 1, count);
}

std::string ListIndexError(std::size_t index) {
    return "List index out of bounds (" + std::to_string(index) + ")";
}

// Cuts the text before the first sep (all of it when there is none) off the text.
std::string_view CutAt(std::string_view& text, char sep) {
    auto p = text.find(sep);
    std::string_view part = text.substr(0, p);
    text = p == std::string_view::npos ? std::string_view() : text.substr(p + 1);
    return part;
}

// The blank-separated tokens of a line, one after another, as NextToken cuts them: ",", ";"
// and '"' count as blanks, and a token past the last is "0". The line itself is not changed,
// so a line is walked once however many tokens are taken.
using Tokens = TokenCursor;

struct AntennaValues {
    const char* l1;
    const char* shmp;
    const char* radius;
};

void SetAntenna(Session& s, const AntennaValues& v) {
    s.antenna.l1 = v.l1;
    s.antenna.shmp = v.shmp;
    s.antenna.radius = v.radius;
}

constexpr AntennaValues kSurvXAntenna{"0.0700", "0.044", "0.079"};

// The texts the first pass looks for: the program markers and the texts of its rewrites and
// of the job line. A line is walked once; each of its places is compared only with the texts
// that begin with the character found there.
enum Marker : int {
    MHiSurvey, MMSurvey, MGeoSurv, MLandStar, MNuwa, MTopSurv, MMagnet, MSurPro, MRtkGo, MSurvStar, MAt202, MAt100,
    MStonex, MSSurvey, MAt111, MEqT300, MEqN3, MEqF8, MEqSpaceF8, MSurveyMaster, MSurvX, MFjd, MZmax, MZolt, MSurPad,
    MGpsPn, MSatlab, MLineSetup, MJobWord, MJobLine, MNamelessBase, MarkerCount
};
using MarkerSet = std::bitset<MarkerCount>;
struct MarkerText {
    Marker id;
    std::string_view text;
};
constexpr MarkerText kMarkers[] = {
    {MHiSurvey, "--Hi-Survey Version"},
    {MMSurvey, "--M-Survey Version"},
    {MGeoSurv, "--GeoSurv Version"},
    {MLandStar, "--LandStar Version "},
    {MNuwa, "--Nuwa Version "},
    {MTopSurv, "--TopSURV "},
    {MMagnet, "--MAGNET Field "},
    {MSurPro, "--SurPro "},
    {MRtkGo, "--RTK GO"},
    {MSurvStar, "--SurvStar"},
    {MAt202, "--Antenna Type: [AT202],RA"},
    {MAt100, "--Antenna Type: [AT100],RA"},
    {MStonex, "--Stonex Cube"},
    {MSSurvey, "--S-survey Version"},
    {MAt111, "--Antenna Type: [AT111]"},
    {MEqT300, "--Equipment:T300"},
    {MEqN3, "--Equipment:N3,"},
    {MEqF8, "--Equipment:F8,"},
    {MEqSpaceF8, "--Equipment: F8,"},
    {MSurveyMaster, "--App:Survey Master,Version:"},
    {MSurvX, "--SurvX Version"},
    {MFjd, "[FJD"},
    {MZmax, "[ZMax GPS UHF]"},
    {MZolt, "ZOLT"},
    {MSurPad, "SurPad Ver"},
    {MGpsPn, "GPS,PN"},
    {MSatlab, "Satlab Geosolutions,"},
    {MLineSetup, "LS,HR"},
    {MJobWord, "JB,"},
    {MJobLine, "JB,NM"},
    {MNamelessBase, "BP,,"},
};

// The texts of kMarkers (a bit per text) by their first character, and those that begin with
// "--" by their third.
struct MarkerStarts {
    std::uint64_t byFirst[256] = {};
    std::uint64_t dashByThird[256] = {};
    constexpr MarkerStarts() {
        for (std::size_t k = 0; k < std::size(kMarkers); ++k) {
            const std::string_view t = kMarkers[k].text;
            if (t.starts_with("--"))
                dashByThird[static_cast<unsigned char>(t[2])] |= std::uint64_t{1} << k;
            else
                byFirst[static_cast<unsigned char>(t[0])] |= std::uint64_t{1} << k;
        }
    }
};
constexpr MarkerStarts kMarkerStarts;
static_assert(std::size(kMarkers) <= 64);
static_assert(std::ranges::all_of(kMarkers, [](const MarkerText& m) { return m.text.size() >= 3; }));

MarkerSet FindMarkers(std::string_view line) {
    MarkerSet found;
    const std::size_t n = line.size();
    for (std::size_t p = 0; p < n; ++p) {
        const unsigned char c = static_cast<unsigned char>(line[p]);
        std::uint64_t candidates = c == '-' ? (p + 2 < n && line[p + 1] == '-'
                                                   ? kMarkerStarts.dashByThird[static_cast<unsigned char>(line[p + 2])]
                                                   : 0)
                                            : kMarkerStarts.byFirst[c];
        if (!candidates) continue;
        const std::string_view rest = line.substr(p);
        for (; candidates; candidates &= candidates - 1) {
            const MarkerText& m = kMarkers[std::countr_zero(candidates)];
            if (m.text.size() <= rest.size() && m.text[1] == rest[1] && rest.starts_with(m.text)) found.set(m.id);
        }
    }
    return found;
}

// The markers that end the first pass, in the order they are tested.
enum class EndJob { Fjd, RtkGo, Satlab, DecimalComma, Stonex, SSurvey, ConstantsOnly };
struct Ending {
    Marker marker;
    EndJob job;
    AntennaValues antenna;  // l1 null: constants unchanged
};
constexpr Ending kEndings[] = {
    {MFjd, EndJob::Fjd, {nullptr, nullptr, nullptr}},
    {MRtkGo, EndJob::RtkGo, {nullptr, nullptr, nullptr}},
    {MSurvStar, EndJob::RtkGo, {nullptr, nullptr, nullptr}},
    {MSatlab, EndJob::Satlab, {"0.08474", "0.000", "0.13"}},
    {MAt202, EndJob::DecimalComma, {"0.07265", "0.0571", "0.69"}},
    {MAt100, EndJob::DecimalComma, {"0.07265", "0.0571", "0.69"}},
    {MStonex, EndJob::Stonex, {"0.0924", "0.0572", "0.0756"}},
    {MSSurvey, EndJob::SSurvey, {"0.0655", "0.000", "0.124"}},
    {MAt111, EndJob::ConstantsOnly, {"0.0207", "0.0520", "0.0658"}},
};

// The equipment markers, tested after the ending markers; each sets its constants.
struct Equipment {
    Marker marker;
    bool keepTime1;  // otherwise the SurvX job
    AntennaValues antenna;
};
constexpr Equipment kEquipment[] = {
    {MEqT300, true, {"0.0000", "0.071", "0.079"}},
    {MEqN3, true, {"0.0000", "0.071", "0.079"}},
    {MEqF8, true, {"0.080", "0.0000", "0.124"}},
    {MEqSpaceF8, true, {"0.0800", "0.0000", "0.124"}},
    {MSurveyMaster, true, {"0.0000", "0.071", "0.079"}},
    {MSurvX, false, kSurvXAntenna},
};

// Seconds of the week from a "--GT" time field: a text of exactly 6 characters holds whole
// seconds, any other holds milliseconds.
long long GtSeconds(std::string text) {
    if (text.size() == 6) text += "000";
    return TruncToInteger(StrToFloatL(text) / 1000.0L);
}

// The fields a point line gives of itself, as pointRecord cuts them from the line (after the
// rewrites of readLine). Fields is CurrentRecord or PointFields.
template <class Fields>
void CutPointFields(std::string& l, bool landStarJob, Fields& to) {
    l.erase(0, std::min<std::size_t>(4, l.size()));
    to.pointName = Drop(NextCommaField(l), 2);
    for (auto p = l.find("E,"); p != std::string::npos; p = l.find("E,", p + 2)) l[p + 1] = 'L';
    to.latitude = DmsTextToDegrees(NextCommaField(l), landStarJob);
    to.longitude = DmsTextToDegrees(NextCommaField(l), landStarJob);
    to.ellHeight = Drop(NextCommaField(l), 2);
    to.code = "," + Drop(NextToken(l), 2);
}

// The kinds of line the reading in order tells apart.
enum class LineKind : std::uint8_t {
    None, Hrms, BaseRodHgt, Rms, Entered, Base, Point, Okuma, Dt, Tm, RtkMethod, G0, Valid,
    ModeType, FixedReadings, HrmsAvg, PdopAvg, NumberOfSats, Gt, Ortalama, LineSetup,
    VrmsAvg, Antenna, GridLine
};
LineKind KindOf(std::string_view line);

// What a line is, found ahead of the reading in order. A plain line holds none of the texts
// that readLine rewrites or cuts off before it asks for the kind, so its kind is that of the
// line as it stands.
struct LineNote {
    bool plain = false;
    bool offset = false;  // the line begins "--Offset GPS"
    LineKind kind = LineKind::None;
};

// A point line cut ahead of the reading in order, with the projection of its position.
struct PointFields {
    std::size_t index = 0;  // the line's index
    std::string pointName, latitude, longitude, ellHeight, code;
    long double ellHeightValue = 0;
    CurrentRecord::GridMemo::Projection projection;  // set when the zone was known
};

// The point lines of a window of lines, cut ahead of the reading in order: a list per piece,
// each in line order. The lists and the notes are made ready (and keep their room from window
// to window) on the reading thread, so that their memory is not held by the threads that fill
// them after the read.
struct PointWindow {
    std::size_t begin = 0, end = 0;
    std::vector<std::vector<PointFields>> lists;
    std::vector<LineNote> notes;  // a note per line of the window
};

// Notes the lines of the window and cuts its plain point lines on several threads, with their
// projections in the zone when one is given (a copy of the project's zone, read by every
// piece).
void CutPointsAhead(const std::vector<std::string>& lines, bool landStarJob, const ProjectionState* zone,
                    PointWindow& window) {
    RunPieces(window.end - window.begin, window.lists.size(), [&](const PieceRange& piece) {
        std::optional<ProjectionState> state;
        if (zone) state.emplace(*zone);
        CurrentRecord::GridMemo::Ellipsoid ellipsoid;
        std::vector<PointFields>& found = window.lists[piece.piece];
        std::string l;
        for (std::size_t i = window.begin + piece.begin; i < window.begin + piece.end; ++i) {
            const std::string& raw = lines[i];
            LineNote& note = window.notes[i - window.begin];
            note.plain = !Contains(raw, "--Entered Base HR:") && !Contains(raw, "F\xDDX") && !Contains(raw, ",,");
            if (!note.plain) continue;
            note.kind = KindOf(raw);
            note.offset = raw.starts_with("--Offset GPS");
            if (note.kind != LineKind::Point) continue;
            // pointRecord's own rewrite.
            l.assign(raw);
            if (Contains(l, ", ,")) l = ReplaceAll(l, ", ,", "_");
            PointFields& f = found.emplace_back();
            try {
                CutPointFields(l, landStarJob, f);
                f.ellHeightValue = StrToFloatL(f.ellHeight);
            } catch (const std::exception&) {
                found.pop_back();
                continue;
            }
            f.index = i;
            if (state) {
                try {
                    ProjectInZone(*state, ellipsoid, f.latitude, f.longitude, f.projection);
                } catch (const std::exception&) {
                    f.projection.set = false;
                }
            }
        }
    });
}

// The state of one read that the own reading and the first pass share.
class Rw5Read {
public:
    explicit Rw5Read(Session& s) : s_(s), r_(s.rec), lines_(s.listBox0.edit()) {}

    void startRead();
    void firstPass();
    void ownReading();

    using Kind = LineKind;

private:
    bool firstPassLine(std::size_t index, MarkerSet markers);
    void firstPassGt(std::string line);
    void readLine(std::size_t index, PointFields* ahead, const LineNote* note);
    // The line actions work on the read's line buffer and may change it.
    void qualityLine(std::string& l);
    void baseRecord(std::size_t index);
    void pointRecord(std::string& l);
    void pointRecord(PointFields& f);
    void pointStarts();
    void pointHeight(long double ellHeight);
    void gpsTime(std::string& l);
    void gridLine(std::string& l);
    void antennaLine(std::string& l);
    void lineSetup(std::string& l);
    // A number text read once and kept while the text stays the same (the antenna height and
    // the antenna constants are the same for many points).
    struct CachedNumber {
        std::string text;
        long double value = 0;
        bool set = false;
        long double of(const std::string& t) {
            if (!set || t != text) {
                value = StrToFloatL(t);
                text = t;
                set = true;
            }
            return value;
        }
    };
    // "yyyy-mm-dd" and "hh:mm:ss" of recordTime, as FormatDate and FormatTime write them, from
    // one split of the day count (which raises for a year outside 1 to 9999).
    void setDateTimeFromRecordTime() {
        const DateParts p = DecodeDateTime(r_.recordTime);
        char d[] = "yyyy-mm-dd", t[] = "hh:mm:ss";
        PutDigits(d, p.year, 4);
        PutDigits(d + 5, p.month, 2);
        PutDigits(d + 8, p.day, 2);
        PutDigits(t, p.hour, 2);
        PutDigits(t + 3, p.minute, 2);
        PutDigits(t + 6, p.second, 2);
        r_.date.assign(d, 10);
        r_.time.assign(t, 8);
    }
    static void PutDigits(char* at, int value, int count) {
        for (int k = count - 1; k >= 0; --k, value /= 10) at[k] = static_cast<char>('0' + value % 10);
    }
    bool lineHolds(std::size_t index, const char* what) const {
        // A line past the end of the job does not hold anything.
        return index < lines_.size() && Contains(lines_[index], what);
    }
    void inverseToRecord(const std::string& easting, const std::string& northing) {
        if (!s_.proj.projectionSet) SetupProjection(s_);
        TmInverse(s_.proj, StrToFloatL(easting), StrToFloatL(northing), s_.proj.centralMeridian);
        r_.latitude = GeneralNumber(s_.proj.latitude);
        r_.longitude = GeneralNumber(s_.proj.longitude);
    }

    Session& s_;
    CurrentRecord& r_;
    std::vector<std::string>& lines_;
    // Read-local flags.
    bool survXJob_ = false;
    bool zmaxRadio_ = false;
    bool topSurvJob_ = false;
    bool gpsRecordSeen_ = false;
    // The line being read, kept so that its buffer serves every line.
    std::string line_;
    CachedNumber antennaHeight_, l1_, shmp_;
    // Date and time parts of the "JB,NM" and "--DT"/"--TM" lines.
    int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0;
};

void Rw5Read::startRead() {
    r_.line.clear();
    r_.date.clear();
    r_.time.clear();
    r_.pointName.clear();
    r_.easting.clear();
    r_.northing.clear();
    r_.height.clear();
    r_.satellites.clear();
    r_.hRms.clear();
    r_.pdop.clear();
    r_.status.clear();
    r_.latitude.clear();
    r_.longitude.clear();
    r_.ellHeight.clear();
    r_.baseRecord = false;
    r_.realBase = true;
    r_.baseAntennaHeight = "0";
    r_.measureKind = "MEAS";
    r_.correction = "RTCM";
    r_.epochs = "1";
    s_.antenna.l1 = "0.1018";
    ClearRw5JobFlags(s_);
    survXJob_ = zmaxRadio_ = topSurvJob_ = gpsRecordSeen_ = false;
    lines_ = LoadTextLines(PathFromUtf8(s_.currentFileName));
    // Every job starts as a network job; only the method lines make it "RTK".
    r_.method = "VRS";
}

void Rw5Read::firstPass() {
    // The markers of the lines are found on several threads, a window of lines at a time,
    // and the lines are then taken one after another as the markers direct. The windows
    // grow, so a pass that ends in the first lines looks at few more.
    std::vector<MarkerSet> found;
    std::size_t window = 4096;
    for (std::size_t start = 0; start < lines_.size(); start += window, window = std::min<std::size_t>(window * 2, 1 << 18)) {
        const std::size_t count = std::min(window, lines_.size() - start);
        found.resize(count);
        RunPieces(count, PieceCountFor(count, s_.workers), [&](const PieceRange& piece) {
            for (std::size_t k = piece.begin; k < piece.end; ++k) found[k] = FindMarkers(lines_[start + k]);
        });
        for (std::size_t k = 0; k < count; ++k) {
            // Most lines hold no marker but a point record's: once the job's time is set
            // such a line only notes the point record, unless it is the "--GT" line that ends
            // the pass.
            MarkerSet m = found[k];
            const bool pointMarkerOnly = m.none() || (m.count() == 1 && m[MGpsPn]);
            if (pointMarkerOnly && !r_.date.empty() && !topSurvJob_) {
                if (m[MGpsPn]) gpsRecordSeen_ = true;
                if (!gpsRecordSeen_ || !lines_[start + k].starts_with("--GT")) continue;
            }
            if (!firstPassLine(start + k, m)) return;
        }
    }
}

// One line of the first pass, whose markers are m; false when the pass ends with it.
bool Rw5Read::firstPassLine(std::size_t i, MarkerSet m) {
    auto& f = s_.flags;
    auto& j = f.rw5;
    // The line as this pass reads it; a copy is made only when a rewrite changes it, and
    // the copy is searched again.
    std::string edited;
    std::string_view c = lines_[i];
    if (m[MLineSetup] && m[MJobWord]) {
        edited = ReplaceAll(c, "JB,", " ");
        c = edited;
        m = FindMarkers(c);
    }
    if (m[MNamelessBase]) {
        edited = ReplaceAll(c, "BP,,", "BP,PNREF,");
        lines_[i] = ReplaceAll(lines_[i], "BP,,", "BP,PNREF,");
        c = edited;
        m = FindMarkers(c);
    }
    if (m[MJobLine]) {
        std::string l(c);
        NextCommaField(l);
        NextCommaField(l);
        std::string d = NextToken(l);
        std::string t = NextToken(l);
        year_ = static_cast<int>(StrToInt(Mid(d, 9, 4)));
        month_ = static_cast<int>(StrToInt(Mid(d, 3, 2)));
        day_ = static_cast<int>(StrToInt(Mid(d, 6, 2)));
        hour_ = static_cast<int>(StrToInt(Mid(t, 3, 2)));
        minute_ = static_cast<int>(StrToInt(Mid(t, 6, 2)));
        second_ = static_cast<int>(StrToInt(Mid(t, 9, 2)));
    }
    // Program markers.
    if (m[MHiSurvey]) j.hiSurveyJob = true;
    if (m[MMSurvey]) j.mSurveyJob = true;
    if (m[MGeoSurv]) j.geoSurvJob = true;
    if (m[MLandStar]) f.landStarJob = true;
    if (m[MNuwa]) f.nuwaJob = true;
    if (m[MZolt]) j.zoltJob = true;
    if (m[MTopSurv] || m[MMagnet]) topSurvJob_ = true;
    if (m[MZmax]) zmaxRadio_ = true;
    if (m[MSurPro]) r_.keepBaseHeight = true;
    if (m[MSurPad]) j.surPadJob = true;
    if (m[MGpsPn]) gpsRecordSeen_ = true;

    // Ending markers: the first one in the table's order decides and ends the pass.
    const Ending* ending = nullptr;
    for (const auto& e : kEndings) {
        if (m[e.marker]) {
            ending = &e;
            break;
        }
    }
    if (ending) {
        switch (ending->job) {
        case EndJob::Fjd: j.fjdJob = true; break;
        case EndJob::RtkGo: j.rtkGoJob = true; break;
        case EndJob::Satlab: j.satlabJob = true; break;
        case EndJob::DecimalComma: r_.keepTime1 = true; f.decimalCommaJob = true; break;
        case EndJob::Stonex: r_.keepTime1 = true; j.stonexJob = true; break;
        case EndJob::SSurvey: r_.keepTime2 = true; break;
        case EndJob::ConstantsOnly: break;
        }
        if (ending->antenna.l1) SetAntenna(s_, ending->antenna);
        return false;
    }

    // Equipment markers.
    for (const auto& e : kEquipment) {
        if (!m[e.marker]) continue;
        if (e.keepTime1)
            r_.keepTime1 = true;
        else
            survXJob_ = true;
        SetAntenna(s_, e.antenna);
    }

    if (r_.date.empty()) {
        try {
            r_.recordTime = EncodeDateTime(year_, month_, day_, hour_, minute_, second_, 0);
        } catch (const std::exception&) {
            r_.recordTime = s_.clock().now();
        }
        setDateTimeFromRecordTime();
    }
    if (topSurvJob_) return false;
    if (StartsWith(c, "--GT") && gpsRecordSeen_) {
        firstPassGt(std::string(c));
        return false;
    }
    return true;
}

// The first "--GT" line after a point record fixes the job's first time, 15 s early.
void Rw5Read::firstPassGt(std::string l) {
    l = Drop(ReplaceAll(l, ":", ""), 5);
    NextCommaField(l);
    int week = static_cast<int>(StrToInt(Drop(NextToken(l), 2)));
    std::string start = Drop(NextToken(l), 2);
    long long seconds = r_.keepTime1 ? TruncToInteger(StrToFloatL(start)) : GtSeconds(start);
    r_.recordTime = GpsWeekToDate(week, seconds - 15, s_.clock(), r_);
    s_.flags.rw5.dateFromGpsTime = true;
    gpsRecordSeen_ = false;
}

// The tests of the kind table that compare the beginning of a comment line. No line begins
// with two of them; rank is the place of a test among the three that search the whole line
// ("okuma" 1, "G0," 3, "Fixed Readings" 5), so that the later of two matching tests decides.
struct PrefixTest {
    std::string_view text;
    LineKind kind;
    int rank;
};
constexpr PrefixTest kPrefixTests[] = {
    {"--HHRMS:", LineKind::Hrms, 0},
    {"--HRMS:", LineKind::Hrms, 0},
    {"--HSDV:", LineKind::Hrms, 0},
    {"--HSIG:", LineKind::Hrms, 0},
    {"--Base Rod Hgt:", LineKind::BaseRodHgt, 0},
    {"--RMS:", LineKind::Rms, 0},
    {"--Entered ", LineKind::Entered, 0},
    {"--DT", LineKind::Dt, 2},
    {"--TM", LineKind::Tm, 2},
    {"--RTK Method:", LineKind::RtkMethod, 2},
    {"--Equipment: ", LineKind::RtkMethod, 2},
    {"--Valid", LineKind::Valid, 4},
    {"--ModeType:", LineKind::ModeType, 4},
    {"--ERMS Avg:", LineKind::HrmsAvg, 6},
    {"--HRMS Avg:", LineKind::HrmsAvg, 6},
    {"--HSDV Avg:", LineKind::HrmsAvg, 6},
    {"--PDOP Avg:", LineKind::PdopAvg, 6},
    {"--Number of S", LineKind::NumberOfSats, 6},
    {"--GT", LineKind::Gt, 6},
    {"--Ortalama u", LineKind::Ortalama, 6},
    {"--VRMS Avg:", LineKind::VrmsAvg, 6},
    {"--VSDV Avg:", LineKind::VrmsAvg, 6},
    {"--NRMS Avg:", LineKind::VrmsAvg, 6},
    {"--Antenna", LineKind::Antenna, 6},
    {"--GS,PN", LineKind::GridLine, 6},
};

// The kind of a line: the tests of the table in its order, the last one that matches decides.
// A record line (base, point, line setup) is always its record, even when a later test that
// searches the whole line (a code "okuma", a name holding "G0,") matches too.
LineKind KindOf(std::string_view l) {
    if (l.starts_with("BP,")) return LineKind::Base;
    if (l.starts_with("GPS,P")) return LineKind::Point;
    if (l.starts_with("LS,HR")) return LineKind::LineSetup;
    LineKind k = LineKind::None;
    int rank = -1;
    if (l.size() > 2 && l[0] == '-' && l[1] == '-') {
        for (const auto& t : kPrefixTests) {
            if (t.text[2] == l[2] && l.starts_with(t.text)) {
                k = t.kind;
                rank = t.rank;
                break;
            }
        }
    }
    auto holds = [&](std::string_view part) { return l.find(part) != std::string_view::npos; };
    if (rank < 1 && holds("okuma")) {
        k = LineKind::Okuma;
        rank = 1;
    }
    if (rank < 3 && holds("G0,")) {
        k = LineKind::G0;
        rank = 3;
    }
    if (rank < 5 && holds("Fixed Readings")) k = LineKind::FixedReadings;
    return k;
}

// The lines are read in order, a window at a time. While a window is read, the point lines of
// the next one are cut and their positions projected on other threads (what a point line gives
// of itself depends on nothing read before it, and its projection only on the zone, which the
// record's memo checks when the record is composed); a line that does not cut cleanly is left
// to the reading in order, which meets its error where it always did. With one thread to
// work on, every line is read in order.
void Rw5Read::ownReading() {
    constexpr std::size_t kWindow = 1 << 17;
    const std::size_t n = lines_.size();
    const bool ahead = PieceCountFor(kWindow, s_.workers, 1) > 1;
    PointWindow current, next;
    std::future<void> cutting;  // declared after the windows: ends before they go
    std::size_t mostPoints = 0;  // of a piece of a window read so far
    auto startCutting = [&](std::size_t begin) {
        next.begin = begin;
        next.end = std::min(n, begin + kWindow);
        for (auto& list : next.lists) list.clear();
        next.notes.clear();
        if (!ahead || begin >= n) return;
        const std::size_t count = next.end - next.begin, pieces = PieceCountFor(count, s_.workers);
        next.lists.resize(pieces);
        next.notes.resize(count);
        // Room for as many point lines as the fullest piece had, or for one line in four.
        const std::size_t room = mostPoints ? mostPoints + mostPoints / 4 : count / pieces / 4;
        for (auto& list : next.lists) list.reserve(room);
        std::optional<ProjectionState> zone;
        if (s_.proj.projectionSet && s_.proj.zoneMode != ZoneCustom) zone.emplace(s_.proj);
        try {
            cutting = std::async(std::launch::async, [this, &next, zone = std::move(zone), landStar = s_.flags.landStarJob] {
                CutPointsAhead(lines_, landStar, zone ? &*zone : nullptr, next);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the window is read in order.
            for (auto& list : next.lists) list.clear();
            next.notes.clear();
        }
    };
    startCutting(0);
    for (std::size_t start = 0; start < n; start += kWindow) {
        if (cutting.valid()) cutting.get();
        std::swap(current, next);
        for (const auto& list : current.lists) mostPoints = std::max(mostPoints, list.size());
        startCutting(start + kWindow);
        // The pieces' point lines, in line order.
        std::size_t piece = 0, k = 0;
        for (std::size_t i = current.begin; i < current.end; ++i) {
            ReportLineProgress(s_, i, n);
            s_.dispatch.readerLine = i + 1;
            while (piece < current.lists.size() && k == current.lists[piece].size()) ++piece, k = 0;
            PointFields* cut =
                piece < current.lists.size() && current.lists[piece][k].index == i ? &current.lists[piece][k++] : nullptr;
            readLine(i, cut, current.notes.empty() ? nullptr : &current.notes[i - current.begin]);
        }
    }
    s_.dispatch.readerLine = 0;
    Stryaz(s_);  // the last point
}

void Rw5Read::readLine(std::size_t index, PointFields* ahead, const LineNote* note) {
    auto& j = s_.flags.rw5;
    if (ahead) {
        // A plain point line cut ahead.
        if (j.geoSurvJob) {
            gpsRecordSeen_ = true;
            j.dateFromGpsTime = false;
        }
        pointRecord(*ahead);
        return;
    }
    std::string& l = line_;
    l.assign(lines_[index]);
    Kind kind;
    if (note && note->plain) {
        if (note->offset) r_.line = "OFSET";
        kind = note->kind;
    } else {
        if (Contains(l, "--Entered Base HR:")) {
            l = Drop(l, 18);
            r_.baseAntennaHeight = NextToken(l);
        }
        if (Contains(l, "F\xDDX")) l = ReplaceAll(l, "F\xDDX", "FIX");
        if (Contains(l, ",,")) l = ReplaceAll(l, ",,", "");
        if (StartsWith(l, "--Offset GPS")) r_.line = "OFSET";
        kind = KindOf(l);
    }
    if (j.geoSurvJob) {
        gpsRecordSeen_ = true;
        j.dateFromGpsTime = false;
    }
    switch (kind) {
    case Kind::None:
        break;
    case Kind::Hrms:
        qualityLine(l);
        break;
    case Kind::BaseRodHgt:
        r_.baseAntennaHeight = Tokens(l).after(3);
        break;
    case Kind::Rms: {
        Tokens t(std::string_view(l).substr(std::min<std::size_t>(6, l.size())));
        r_.hRms = t.next();
        r_.vRms.clear();
        t.next();
        r_.status = StrToFloatL(r_.hRms) <= 0.05L ? "FIXED" : "FLOAT";
        r_.satellites = Drop(t.after(1), 9);
        r_.pdop = Drop(t.after(2), 5);
        break;
    }
    case Kind::Entered: {
        bool base = Contains(l, "Base");
        bool rover = Contains(l, "Rover");
        std::replace(l.begin(), l.end(), ':', ' ');
        (base ? r_.baseAntennaHeight : r_.antennaHeight) = Tokens(l).after(2 + base + rover);
        break;
    }
    case Kind::Base:
        baseRecord(index);
        break;
    case Kind::Point:
        pointRecord(l);
        break;
    case Kind::Okuma:
        r_.measureKind = "MEAN";
        r_.epochs = Drop(Tokens(l).next(), 2);
        break;
    case Kind::Dt:
        if (gpsRecordSeen_ && !j.dateFromGpsTime) {
            r_.date = Drop(l, 4);
            if (r_.date.size() < 3 || r_.date[2] != '-') {
                r_.date.clear();
            } else {
                std::string_view d = r_.date;
                month_ = static_cast<int>(StrToInt(CutAt(d, '-')));
                day_ = static_cast<int>(StrToInt(CutAt(d, '-')));
                year_ = static_cast<int>(StrToInt(d));
            }
        }
        break;
    case Kind::Tm:
        if (!r_.date.empty() && gpsRecordSeen_) {
            if (!j.dateFromGpsTime) {
                std::string_view t = std::string_view(l).substr(std::min<std::size_t>(4, l.size()));
                hour_ = static_cast<int>(StrToInt(CutAt(t, ':')));
                minute_ = static_cast<int>(StrToInt(CutAt(t, ':')));
                second_ = static_cast<int>(StrToInt(t));
                r_.recordTime = EncodeDateTime(year_, month_, day_, hour_, minute_, second_, 0);
                setDateTimeFromRecordTime();
            }
            Stryaz(s_);
        }
        break;
    case Kind::RtkMethod:
        r_.correction = Contains(l, "CMR") ? "CMR+" : "RTCM";
        if (Contains(l, "GSM") || Contains(l, "VRS") || Contains(l, "nternet")) {
            r_.method = "VRS";
            r_.baseAntennaHeight = "0";
            r_.realBase = false;
        } else {
            r_.method = "RTK";
            r_.realBase = true;
        }
        break;
    case Kind::G0:
        if (Contains(l, "(Average)")) {
            r_.epochs = "10";
            r_.measureKind = "MEAN";
            r_.status = "FIXED";
        }
        break;
    case Kind::Valid:
        r_.epochs = Tokens(l).after(2);
        r_.measureKind = r_.epochs == "1" ? "MEAS" : "MEAN";
        break;
    case Kind::ModeType:
        if (Contains(l, "VRS")) r_.method = "VRS";
        if (Contains(l, "RTK")) r_.method = "RTK";
        if (Contains(l, "CMRP")) r_.correction = "CMR+";
        if (Contains(l, "RTCM")) r_.correction = "RTCM";
        r_.realBase = r_.method != "VRS";
        break;
    case Kind::FixedReadings:
        r_.measureKind = "MEAN";
        r_.status = "FIXED";
        if (StartsWith(l, "--F"))
            r_.epochs = Tokens(l).after(2);
        else
            r_.epochs = Drop(Tokens(l).next(), 2);
        break;
    case Kind::HrmsAvg:
        r_.hRms = Tokens(l).after(2);
        break;
    case Kind::PdopAvg:
        r_.pdop = Tokens(l).after(2);
        break;
    case Kind::NumberOfSats: {
        r_.measureKind = "MEAN";
        Tokens t(l);
        r_.satellites = t.after(4);
        if (r_.satellites == "Avg:") r_.satellites = t.next();
        break;
    }
    case Kind::Gt:
        if (gpsRecordSeen_) gpsTime(l);
        break;
    case Kind::Ortalama:
        r_.satellites = Tokens(l).after(4);
        break;
    case Kind::LineSetup:
        lineSetup(l);
        break;
    case Kind::VrmsAvg:
        r_.vRms = Tokens(l).after(2);
        break;
    case Kind::Antenna:
        antennaLine(l);
        break;
    case Kind::GridLine:
        gridLine(l);
        break;
    }
}

// "--HRMS:" and its kin: the quality figures of a point.
void Rw5Read::qualityLine(std::string& l) {
    std::replace(l.begin(), l.end(), ':', ' ');
    Tokens t(l);
    r_.hRms = t.after(1);
    r_.vRms = t.after(1);
    r_.status = AsciiUpper(t.after(1));
    if (r_.status == "FIX") r_.status = "FIXED";
    r_.satellites = t.after(1);
    // These jobs write two more figures before the PDOP.
    r_.pdop = t.after(s_.flags.rw5.surPadJob ? 3 : 1);
    if (topSurvJob_) {
        // No point times in these jobs: each point follows the previous one by a random step.
        r_.measureKind = "MEAS";
        r_.method = "RTK";
        r_.correction = "RTCM";
        r_.epochs = "1";
        s_.antenna.l1 = "0.0";
        r_.recordTime += TopSurvTimeStepSeconds(s_.random()) * kSecond;
        setDateTimeFromRecordTime();
        Stryaz(s_);
    }
}

void Rw5Read::baseRecord(std::size_t index) {
    Stryaz(s_);  // the previous point
    std::string b = ReplaceAll(ReplaceAll(lines_[index], ", ,", "_"), ",,", "");
    const std::string baseText = b;
    r_.baseRecord = true;
    if (r_.method == "RTK") r_.realBase = true;
    NextToken(b);
    std::string name = NextToken(b);
    if (StartsWith(name, "PN")) name = Drop(name, 2);
    if (name.empty()) name = "REF";
    r_.baseName = name;
    r_.pointName = name;
    r_.latitude = DmsTextToDegrees(NextToken(b), s_.flags.landStarJob);
    r_.longitude = DmsTextToDegrees(NextToken(b), s_.flags.landStarJob);
    r_.recordTime += 10 * kSecond;
    setDateTimeFromRecordTime();
    r_.ellHeight = Drop(NextToken(b), 2);
    if (survXJob_) {
        SetAntenna(s_, kSurvXAntenna);
        r_.ellHeight = GeneralNumber(StrToFloatL(r_.ellHeight) - StrToFloatL(s_.antenna.l1));
    }
    if (Contains(baseText, ",AG")) r_.baseAntennaHeight = Drop(NextToken(b), 2);
    if (Contains(baseText, ",PA")) {
        std::string pText = Drop(NextToken(b), 2);
        long double p = StrToFloatL(pText);
        if (p > 0.01L && r_.baseAntennaHeight == "0.000") r_.baseAntennaHeight = pText;
        if (zmaxRadio_) r_.baseAntennaHeight = GeneralNumber(StrToFloatL(r_.baseAntennaHeight) + p);
    }
    if (r_.keepBaseHeight) {
        // The base's grid line follows it: its position replaces the geographic one.
        if (index + 1 >= lines_.size()) throw std::out_of_range(ListIndexError(index + 1));
        std::string g = lines_[index + 1];
        NextCommaField(g);
        NextCommaField(g);
        std::string northing = Drop(NextCommaField(g), 2);
        std::string easting = Drop(NextCommaField(g), 2);
        r_.height = Drop(NextCommaField(g), 2);
        r_.recordTime -= 10 * kSecond;
        setDateTimeFromRecordTime();
        inverseToRecord(easting, northing);
        if (!lineHolds(index + 5, "GPS,PN")) {
            // No point follows: the base gives no line, also not later, when its grid line
            // has given the record a position again.
            r_.latitude.clear();
            r_.baseRecord = false;
        }
    }
    Stryaz(s_);
}

void Rw5Read::pointRecord(std::string& l) {
    Stryaz(s_);  // the previous point
    if (Contains(l, ", ,")) l = ReplaceAll(l, ", ,", "_");
    pointStarts();
    CutPointFields(l, s_.flags.landStarJob, r_);
    if (r_.antennaHeight.empty()) r_.antennaHeight = "0.0";
    pointHeight(StrToFloatL(r_.ellHeight));
}

// pointRecord of a line cut ahead.
void Rw5Read::pointRecord(PointFields& f) {
    Stryaz(s_);  // the previous point
    pointStarts();
    r_.pointName = std::move(f.pointName);
    r_.latitude = std::move(f.latitude);
    r_.longitude = std::move(f.longitude);
    r_.ellHeight = std::move(f.ellHeight);
    r_.code = std::move(f.code);
    if (r_.antennaHeight.empty()) r_.antennaHeight = "0.0";
    pointHeight(f.ellHeightValue);
    if (f.projection.set) r_.grid.projection = std::move(f.projection);
}

void Rw5Read::pointStarts() {
    r_.status = "FLOAT";
    r_.baseRecord = false;
    if (!topSurvJob_) {
        r_.date.clear();
        r_.time.clear();
    }
    gpsRecordSeen_ = true;
}

// The point's height from its ellipsoidal height e.
void Rw5Read::pointHeight(long double e) {
    const auto& j = s_.flags.rw5;
    long double h;
    if (j.surPadJob)
        h = e - shmp_.of(s_.antenna.shmp) - antennaHeight_.of(r_.antennaHeight) - l1_.of(s_.antenna.l1);
    else if (topSurvJob_ || survXJob_ || r_.keepBaseHeight || j.geoSurvJob)
        h = e;
    else
        h = e - antennaHeight_.of(r_.antennaHeight) - l1_.of(s_.antenna.l1);
    r_.height = GeneralNumber(h);
    r_.ellHeight = r_.height;
}

// "--GT": the point's GPS start and end time.
void Rw5Read::gpsTime(std::string& l) {
    if (Contains(l, ", ,")) l = ReplaceAll(l, ", ,", "_");
    std::erase(l, ':');
    l.erase(0, std::min<std::size_t>(5, l.size()));
    NextCommaField(l);
    int week = static_cast<int>(StrToInt(Drop(NextToken(l), 2)));
    long long start = GtSeconds(Drop(NextToken(l), 2));
    NextToken(l);
    // The end follows the rule of the start, so an end in whole seconds is not read as
    // milliseconds.
    long long end = GtSeconds(Trim(Drop(l, 2)));
    r_.epochs = std::to_string(end - start);
    r_.recordTime = GpsWeekToDate(week, start, s_.clock(), r_);
    if (start < end) r_.measureKind = "MEAN";
}

// "--GS,PN": the point's grid position.
void Rw5Read::gridLine(std::string& l) {
    const bool heightFromGrid = r_.antennaHeight == "0.0";
    std::string savedEllHeight = heightFromGrid ? r_.ellHeight : std::string();
    NextCommaField(l);
    NextCommaField(l);
    r_.northing = Drop(NextCommaField(l), 2);
    r_.easting = Drop(NextCommaField(l), 2);
    r_.ellHeight = Drop(NextCommaField(l), 2);
    r_.height = GeneralNumber(StrToFloatL(r_.ellHeight));
    if (r_.keepBaseHeight) inverseToRecord(r_.easting, r_.northing);
    if (heightFromGrid)
        r_.antennaHeight = GeneralNumber(StrToFloatL(savedEllHeight) - StrToFloatL(r_.height));
}

// "--Antenna": the antenna constants. A line that gives no slant offset leaves the constants
// as they were (emptying them would make every following point fail), and a value the line
// does not give keeps its constant.
void Rw5Read::antennaLine(std::string& l) {
    std::string shmp, l1, radius;
    if (Contains(l, "--Antenna:")) {
        for (int k = 0; k < 3; ++k) NextCommaField(l);
        shmp = Drop(NextCommaField(l), 7);
        l1 = Drop(NextCommaField(l), 7);
        radius = Drop(NextCommaField(l), 7);
    } else if (Contains(l, "[ZMax GPS UHF]")) {
        SetAntenna(s_, {"0.362", "0.000", "0.090"});
        return;
    } else if (Contains(l, "PM500")) {
        SetAntenna(s_, {"0.1010", "0.0357", "0.087"});
        return;
    } else if (survXJob_) {
        SetAntenna(s_, kSurvXAntenna);
        return;
    } else if (Contains(l, "Epoch 50")) {
        SetAntenna(s_, {"0.107", "0.024", "0.087"});
        return;
    } else {
        l = ReplaceAll(ReplaceAll(l, "m", ""), "M", "");
        NextCommaField(l);
        radius = Drop(NextCommaField(l), 2);
        shmp = Drop(NextCommaField(l), 3);  // "SHMP" has lost its "M"
        l1 = Drop(NextCommaField(l), 2);
    }
    if (shmp.empty()) return;
    s_.antenna.shmp = shmp;
    if (!l1.empty()) s_.antenna.l1 = l1;
    if (!radius.empty()) s_.antenna.radius = radius;
}

// "LS,HR": the rod height gives the rover's antenna height.
void Rw5Read::lineSetup(std::string& l) {
    long double hr = StrToFloatL(Drop(Tokens(l).after(1), 2));
    long double a = hr - StrToFloatL(s_.antenna.l1);
    if (s_.flags.rw5.geoSurvJob) a -= 0.05L;
    r_.antennaHeight = Trim(FormatFixed(a, 8, 2));
    if (r_.keepBaseHeight) r_.antennaHeight = Trim(FormatFixed(StrToFloatL(r_.antennaHeight) - 0.04L, 8, 2));
}

void RefuseFile(Session& s) {
    MessageBoxWide(s.dialogs(), s.currentFileName + "\r" + LangText(s, 61), LangText(s, 55), mb::OK | mb::IconWarning);
}

}  // namespace

double TopSurvTimeStepSeconds(RandomPort& random) {
    constexpr int kRange = 1 << 30;
    constexpr double kPi = 3.14159265358979323846;
    for (;;) {
        double u1 = (random.next(kRange) + 0.5) / kRange;
        double u2 = (random.next(kRange) + 0.5) / kRange;
        double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
        double step = 30.0 + 10.0 * z;
        if (step >= 1.0) return step;
    }
}

std::string Rw5SubReaderName(const Session& s) {
    const auto& f = s.flags;
    const auto& j = f.rw5;
    struct HandOver {
        bool flag;
        const char* reader;
    };
    const HandOver order[] = {
        {j.mSurveyJob, "T310dosya"}, {j.hiSurveyJob, "T320dosya"}, {j.rtkGoJob, "T320dosya"},
        {j.satlabJob, "satdosya"},   {j.fjdJob, "T320dosya"},      {f.nuwaJob, "T320dosya"},
        {s.rec.keepTime2, "T310dosya"}, {f.landStarJob, "T300dosya"}, {s.rec.keepTime1, "T300dosya"},
    };
    for (const auto& h : order)
        if (h.flag) return h.reader;
    return {};
}

void rw5dosya(Session& s) {
    Rw5Read read(s);
    read.startRead();
    read.firstPass();
    std::string sub = Rw5SubReaderName(s);
    if (!sub.empty()) {
        if (const ReaderFn* fn = s.readers.find(sub))
            (*fn)(s);
        else
            RefuseFile(s);
        return;
    }
    try {
        read.ownReading();
    } catch (const std::exception& e) {
        ShowReaderFailure(s, e);
    }
}

}  // namespace tv
