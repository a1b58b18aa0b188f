#include "main/readers/rw5/rw5_t310.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "main/core/text/datetime.h"
#include "main/core/project/ports.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/project/shared_helpers.h"
#include "main/core/text/text.h"
#include "main/readers/common/reader_common.h"

namespace tv {

namespace {

std::string Drop(const std::string& text, std::size_t n) { return text.size() > n ? text.substr(n) : std::string(); }

int Int(const std::string& text) { return static_cast<int>(StrToInt(text)); }

std::string ListIndexError(long long index) { return "List index out of bounds (" + std::to_string(index) + ")"; }

const std::string& LineAt(const std::vector<std::string>& lines, long long i) {
    if (i < 0 || static_cast<std::size_t>(i) >= lines.size()) throw std::out_of_range(ListIndexError(i));
    return lines[static_cast<std::size_t>(i)];
}

std::string NoM(const std::string& t) { return ReplaceAll(ReplaceAll(t, "m", ""), "M", ""); }

bool Below(const std::string& number, long double limit) { return StrToFloatL(number) < limit; }

// A GPS week and a time of week in milliseconds, to whole seconds (halves to even); the
// record's date and time are set from it.
DateTime GpsTime(Session& s, const std::string& weekText, const std::string& msText) {
    const int week = Int(weekText);
    const long double x = StrToFloatL(msText) / 1000.0L;
    long double whole = std::floor(x);
    const long double rest = x - whole;
    if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
    return GpsWeekToDate(week, TruncToInteger(whole), s.clock(), s.rec);
}

void SetDateTime(CurrentRecord& r) {
    r.date = FormatDate(r.recordTime);
    r.time = FormatTime(r.recordTime);
}

// ---------------------------------------------------------------------------------------
// T310dosya

class T310Read {
public:
    explicit T310Read(Session& s) : s_(s), r_(s.rec), lines_(s.listBox0.edit()) {}
    void loop();
    void finish();

private:
    void readLine(std::size_t i);
    void baseRecord(std::size_t i, std::string l);

    Session& s_;
    CurrentRecord& r_;
    const std::vector<std::string>& lines_;
    // The base positions already written in this read: each gives one base line.
    std::unordered_set<std::string> baseMarkers_;
};

void T310Read::loop() {
    // The job starts at its earliest GPS time, wherever that stands in the file.
    DateTime earliest = s_.clock().now();
    for (const auto& line : lines_) {
        if (!Contains(line, "--GT,")) continue;
        std::string l = Drop(ReplaceAll(line, ":", ""), 5);
        NextCommaField(l);
        std::string week = Drop(NextToken(l), 2);
        try {
            DateTime t = GpsTime(s_, week, Drop(NextToken(l), 2));
            if (t < earliest) earliest = t;
        } catch (const std::exception&) {
            // An unreadable time is passed over here; the reading ends at its line.
        }
    }
    r_.recordTime = earliest;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        s_.dispatch.readerLine = i + 1;
        readLine(i);
    }
}

void T310Read::readLine(std::size_t i) {
    enum class Kind { None, Base, Point, HsdvAvg, Gt, FixedReadings, NumberOfSats, Hsdv, Antenna, LineSetup };
    std::string l = lines_[i];
    Kind k = Kind::None;
    if (Contains(l, "BP,PN")) k = Kind::Base;
    if (Contains(l, "GPS,PN")) k = Kind::Point;
    if (Contains(l, "--HSDV Avg:")) k = Kind::HsdvAvg;
    if (Contains(l, "--GT,")) k = Kind::Gt;
    if (Contains(l, "--Fixed Readings:")) k = Kind::FixedReadings;
    if (Contains(l, "--Number of Satellites Avg:")) k = Kind::NumberOfSats;
    if (Contains(l, "--HSDV:")) k = Kind::Hsdv;
    if (Contains(l, "--Antenna Type:")) k = Kind::Antenna;
    if (Contains(l, "LS,HR")) k = Kind::LineSetup;

    switch (k) {
    case Kind::None:
        break;
    case Kind::Base:
        baseRecord(i, l);
        break;
    case Kind::Point:
        l = ReplaceAll(l, ", ,", "_");
        NextCommaField(l);
        r_.pointName = Drop(NextCommaField(l), 2);
        r_.latitude = DmsTextToDegrees(NextToken(l), s_.flags.landStarJob);
        r_.longitude = DmsTextToDegrees(NextToken(l), s_.flags.landStarJob);
        r_.ellHeight = Drop(NextToken(l), 2);
        r_.height = r_.ellHeight;
        r_.code = "," + Drop(NextToken(l), 2);
        break;
    case Kind::HsdvAvg: {
        std::string h = Drop(l, 11);
        r_.hRms = NextToken(h);
        std::string v = Drop(LineAt(lines_, static_cast<long long>(i) + 1), 11);
        r_.vRms = NextToken(v);
        std::string p = Drop(LineAt(lines_, static_cast<long long>(i) + 4), 11);
        r_.pdop = NextToken(p);
        Stryaz(s_);
        break;
    }
    case Kind::Gt: {
        l = ReplaceAll(ReplaceAll(l, ":", ""), ", ,", "_");
        NextCommaField(l);
        NextCommaField(l);
        std::string week = Drop(NextToken(l), 2);
        r_.recordTime = GpsTime(s_, week, Drop(NextToken(l), 2));
        break;
    }
    case Kind::FixedReadings:
        r_.status = "FIXED";
        l = Drop(l, 17);
        r_.epochs = NextToken(l);
        r_.interval = 1;
        r_.measureKind = Below(r_.epochs, 2) ? "MEAS" : "MEAN";
        break;
    case Kind::NumberOfSats:
        l = Drop(l, 27);
        r_.satellites = NextToken(l);
        break;
    case Kind::Hsdv:
        l = Drop(l, 2);
        r_.hRms = Drop(NextToken(l), 5);
        r_.vRms = Drop(NextToken(l), 5);
        r_.status = Drop(NextToken(l), 7);
        r_.satellites = Drop(NextToken(l), 5);
        NextToken(l);
        r_.pdop = Drop(NextToken(l), 5);
        r_.epochs = "1";
        r_.measureKind = "MEAS";
        Stryaz(s_);
        break;
    case Kind::Antenna:
        NextCommaField(l);
        s_.antenna.radius = NoM(Drop(NextToken(l), 2));
        s_.antenna.shmp = NoM(Drop(NextToken(l), 4));
        s_.antenna.l1 = NoM(Drop(NextToken(l), 2));
        break;
    case Kind::LineSetup: {
        r_.baseRecord = r_.realBase = false;
        NextToken(l);
        long double hr = StrToFloatL(Drop(NextToken(l), 2));
        r_.antennaHeight =
            Trim(FormatFixed(hr - StrToFloatL(s_.antenna.l1) - StrToFloatL(s_.antenna.shmp), 8, 2));
        break;
    }
    }
}

void T310Read::baseRecord(std::size_t i, std::string l) {
    // A base set up on the internal radio is announced by the line before it.
    r_.method = Contains(LineAt(lines_, static_cast<long long>(i) - 1), "Dahili Radyo") ? "RTK" : "VRS";
    if (s_.flags.rw5.mSurveyJob) {
        if (r_.method != "RTK") return;
    } else {
        if (Contains(l, "NaN,")) return;
        if (r_.method != "RTK" || !Contains(LineAt(lines_, static_cast<long long>(i) + 2), "--Base Configuration by")) {
            r_.method = "VRS";
            return;
        }
        l = ReplaceAll(ReplaceAll(l, ",,", ""), ", ,", "_");
    }
    const bool withAntenna = Contains(l, "AG");
    NextToken(l);
    std::string name = Drop(NextToken(l), 2);
    if (name.empty()) name = "REF";
    r_.baseName = name;
    r_.pointName = name;
    r_.latitude = DmsTextToDegrees(NextToken(l), s_.flags.landStarJob);
    r_.longitude = DmsTextToDegrees(NextToken(l), s_.flags.landStarJob);
    r_.ellHeight = Drop(NextToken(l), 2);
    r_.height = r_.ellHeight;
    if (withAntenna) r_.baseAntennaHeight = Drop(NextToken(l), 2);
    const std::string marker = ",RTK_REF," + r_.latitude + "," + r_.longitude;
    if (!baseMarkers_.insert(marker).second) return;
    r_.baseRecord = true;
    r_.realBase = true;
    r_.recordTime = AddSeconds(r_.recordTime, -10);
    SetDateTime(r_);
    Stryaz(s_);
}

// The last point, and no line without a date stays in the list.
void T310Read::finish() {
    auto removeDateless = [this] {
        std::vector<std::size_t> dateless;
        const auto& lines = s_.listBox1.lines();
        for (std::size_t k = 0; k < lines.size() && StartsWith(lines[k], ","); ++k) dateless.push_back(k);
        if (!dateless.empty()) s_.listBox1.removeIndices(std::move(dateless));
    };
    try {
        Stryaz(s_);
    } catch (...) {
        removeDateless();
        throw;
    }
    removeDateless();
}

// ---------------------------------------------------------------------------------------
// T320dosya

// A name field: blanks become "_", and the two-byte UTF-8 "ğ" the code page's own.
std::string NameField(const std::string& field) {
    return ReplaceAll(ReplaceAll(field, " ", "_"), "\xC4\x9F", "\xF0");
}

// A colon-separated angle field ("LA40:30:30.12345") and its hemisphere field ("N"), as the
// packed degrees text of the tag's degrees, two digits of minutes and the seconds' digits.
// A southern or western hemisphere makes the angle negative.
std::string ColonAngle(const std::string& angleField, const std::string& hemisphereField, char negative) {
    std::string a = ReplaceAll(angleField, ":", " ");
    std::string d = NextToken(a);
    std::string m = NextToken(a);
    std::string sec = NextToken(a);
    auto twoDigits = [](std::string t) { return t.size() < 2 ? std::string(2 - t.size(), '0') + t : t; };
    const auto point = sec.find('.');
    std::string secDigits = point == std::string::npos ? twoDigits(sec) : twoDigits(sec.substr(0, point)) + sec.substr(point + 1);
    std::string hemisphere = hemisphereField;
    const char positive = negative == 'S' ? 'N' : 'E';
    if (hemisphere.find(negative) != std::string::npos) {
        hemisphere = ReplaceAll(hemisphere, std::string(1, negative), " ");
        d = d.substr(0, 2) + "-" + Drop(d, 2);
    }
    hemisphere = ReplaceAll(hemisphere, std::string(1, positive), " ");
    return DmsTextToDegrees(d + "." + twoDigits(m) + secDigits + NextToken(hemisphere), false);
}

// A record whose angles are colon-separated: its latitude field holds ":".
bool IsColonAngleRecord(const std::string& l) {
    const auto la = l.find(",LA");
    if (la == std::string::npos || l.find(",LN") == std::string::npos) return false;
    const auto end = l.find(',', la + 1);
    return l.substr(la + 1, end == std::string::npos ? std::string::npos : end - la - 1).find(':') != std::string::npos;
}

class T320Read {
public:
    explicit T320Read(Session& s) : s_(s), r_(s.rec), lines_(s.listBox0.edit()) {}
    void run();

private:
    void readLine(std::size_t i);
    void colonRecord(std::string l);
    bool localTimes() const {
        const auto& j = s_.flags.rw5;
        return j.rtkGoJob || j.fjdJob || j.hiSurveyJob;
    }

    Session& s_;
    CurrentRecord& r_;
    const std::vector<std::string>& lines_;
    int dtYear_ = 0, dtMonth_ = 0, dtDay_ = 0;  // the date of the last "--DT" line
};

void T320Read::run() {
    const auto& j = s_.flags.rw5;
    s_.antenna.l1 = "0.0810";
    s_.antenna.shmp = "0.044";
    s_.antenna.radius = "0.079";
    r_.correction = "RTCM";
    r_.method = Contains(AsciiUpper(s_.currentFileName), "RTK") ? "RTK" : "VRS";
    EmptyRecordsForOwnFile(s_);
    if (!j.rtkGoJob && !j.fjdJob) {
        for (const auto& line : lines_) {
            if (!Contains(line, "--GT,")) continue;
            std::string l = line;
            NextCommaField(l);
            NextCommaField(l);
            std::string week = Drop(NextCommaField(l), 2);
            r_.recordTime = AddSeconds(GpsTime(s_, week, Drop(NextCommaField(l), 2)), -5);
            SetDateTime(r_);
            break;
        }
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        s_.dispatch.readerLine = i + 1;
        readLine(i);
    }
    s_.dispatch.readerLine = 0;
    Stryaz(s_);
}

void T320Read::readLine(std::size_t i) {
    enum class Kind {
        None, StorePoint, LineSetup, Point, Hrms, Gt, Hdop, UsedSats, Base, HrmsAvg, VrmsAvg, PdopAvg, NumberOfSats,
        Dt, Tm, Hsdv, EnteredBaseHr, Antenna, FixedReadings, Status, RoverAntenna, RtkMethod, ColonAngle, Average
    };
    const auto& f = s_.flags;
    const auto& j = f.rw5;
    std::string l = lines_[i];
    r_.baseRecord = r_.realBase = false;
    Kind k = Kind::None;
    if (Contains(l, "SP,PN")) k = Kind::StorePoint;
    if (Contains(l, "LS,HR")) k = Kind::LineSetup;
    if (Contains(l, "GPS,PN")) k = Kind::Point;
    if (Contains(l, "--HRMS:")) k = Kind::Hrms;
    if (Contains(l, "--GT,")) k = Kind::Gt;
    if (Contains(l, "--HDOP:")) k = Kind::Hdop;
    if (Contains(l, "--Used Satellite Num:")) k = Kind::UsedSats;
    if (Contains(l, "BP,PN")) k = Kind::Base;
    if (Contains(l, "--HRMS Avg:")) k = Kind::HrmsAvg;
    if (Contains(l, "--VRMS Avg:")) k = Kind::VrmsAvg;
    if (Contains(l, "--PDOP Avg:")) k = Kind::PdopAvg;
    if (Contains(l, "--Number of Satellites Avg:")) k = Kind::NumberOfSats;
    if (Contains(l, "--DT")) k = Kind::Dt;
    if (Contains(l, "--TM")) k = Kind::Tm;
    if (Contains(l, "--HSDV:")) k = Kind::Hsdv;
    if (Contains(l, "--Entered Base HR:")) k = Kind::EnteredBaseHr;
    if (Contains(l, "--Antenna Type:")) k = Kind::Antenna;
    if (Contains(l, "--Fixed Readings:")) k = Kind::FixedReadings;
    if (Contains(l, "--STATUS:")) k = Kind::Status;
    if (Contains(l, "--Rover Antenna Heigt:")) k = Kind::RoverAntenna;
    if (Contains(l, "--RTK Method:")) k = Kind::RtkMethod;
    if (IsColonAngleRecord(l)) k = Kind::ColonAngle;
    if (Contains(l, "--Avarage ")) k = Kind::Average;
    // A point that names a base makes the records after it base-referenced.
    if ((j.rtkGoJob || j.fjdJob) && Contains(l, "GPS,PN") && Contains(l, "Base_")) r_.method = "RTK";

    auto skip = [&l](int n) {
        for (int t = 0; t < n; ++t) NextToken(l);
    };
    switch (k) {
    case Kind::None:
        break;
    case Kind::StorePoint:
        Stryaz(s_);
        break;
    case Kind::LineSetup: {
        // A Hi-Survey set-up follows the points of the one before: the point before it is
        // written first, with the rod height it was measured with (when it has one).
        const bool pointFirst = j.hiSurveyJob && !r_.antennaHeight.empty();
        if (pointFirst) Stryaz(s_);
        if (s_.antenna.l1.empty()) s_.antenna.l1 = "0.02";
        if (f.nuwaJob) s_.antenna.l1 = "0.082";
        skip(1);
        r_.antennaHeight = Drop(NextToken(l), 2);
        if (j.fjdJob || f.nuwaJob)
            r_.antennaHeight = GeneralNumber(StrToFloatL(r_.antennaHeight) - StrToFloatL(s_.antenna.l1));
        if (r_.antennaHeight.empty()) r_.antennaHeight = "0.000";
        if (!pointFirst) Stryaz(s_);
        break;
    }
    case Kind::Point: {
        NextCommaField(l);
        r_.pointName = Drop(NameField(NextCommaField(l)), 2);
        std::string lat = NextToken(l);
        std::string lon = NextToken(l);
        if (j.rtkGoJob) {
            r_.latitude = Drop(lat, 2);  // decimal degrees
            r_.longitude = Drop(lon, 2);
        } else {
            r_.latitude = DmsTextToDegrees(lat, f.landStarJob);
            r_.longitude = DmsTextToDegrees(lon, f.landStarJob);
        }
        r_.ellHeight = Drop(NextToken(l), 2);
        if (f.nuwaJob)
            r_.ellHeight = GeneralNumber(StrToFloatL(r_.ellHeight) - StrToFloatL(r_.antennaHeight) -
                                         StrToFloatL(s_.antenna.l1));
        r_.height = r_.ellHeight;
        r_.code = "," + Drop(NextToken(l), 2);
        break;
    }
    case Kind::Hrms:
        l = ReplaceAll(l, ":", " ");
        if (j.hiSurveyJob) {
            l = ReplaceAll(l, ",", ".");
            skip(1);
            r_.hRms = NextToken(l);
            std::string v = ReplaceAll(ReplaceAll(LineAt(lines_, static_cast<long long>(i) + 1), ":", " "), ",", ".");
            NextToken(v);
            r_.vRms = NextToken(v);
        } else {
            const bool withStatus = Contains(l, "STATUS");
            skip(1);
            r_.hRms = NextToken(l);
            skip(1);
            r_.vRms = NextToken(l);
            r_.status = Below(r_.hRms, 0.05L) ? "FIXED" : "FLOAT";
            if (withStatus) {
                skip(1);
                r_.status = AsciiUpper(NextToken(l));
                skip(1);
                r_.satellites = NextToken(l);
                skip(3);
                r_.pdop = NextToken(l);
            }
        }
        break;
    case Kind::Gt:
        if (!(j.rtkGoJob && j.fjdJob)) {
            NextCommaField(l);
            NextCommaField(l);
            std::string week = Drop(NextCommaField(l), 2);
            r_.recordTime = GpsTime(s_, week, Drop(NextCommaField(l), 2));
        }
        break;
    case Kind::Hdop:
        skip(5);
        r_.pdop = NextToken(l);
        break;
    case Kind::UsedSats:
        l = Drop(l, 21);
        r_.satellites = NextToken(l);
        skip(6);
        r_.epochs = NextToken(l);
        r_.measureKind = Below(r_.epochs, 2) ? "MEAS" : "MEAN";
        break;
    case Kind::Base: {
        NextCommaField(l);
        std::string name = Drop(NameField(NextCommaField(l)), 2);
        r_.baseName = name;
        r_.pointName = name;
        r_.latitude = DmsTextToDegrees(NextToken(l), f.landStarJob);
        r_.longitude = DmsTextToDegrees(NextToken(l), f.landStarJob);
        r_.ellHeight = Drop(NextToken(l), 2);
        r_.height = r_.ellHeight;
        r_.baseAntennaHeight = Drop(NextToken(l), 2);
        if (r_.method == "RTK") {
            r_.baseRecord = r_.realBase = true;
            Stryaz(s_);
        }
        break;
    }
    case Kind::HrmsAvg:
    case Kind::VrmsAvg:
        l = ReplaceAll(ReplaceAll(l, ":", " "), ",", ".");
        skip(2);
        (k == Kind::HrmsAvg ? r_.hRms : r_.vRms) = NextToken(l);
        break;
    case Kind::PdopAvg:
        l = ReplaceAll(l, ":", " ");
        skip(2);
        r_.pdop = NextToken(l);
        break;
    case Kind::NumberOfSats:
        l = ReplaceAll(ReplaceAll(l, ":", " "), ".", " ");
        skip(4);
        r_.satellites = NextToken(l);
        break;
    case Kind::Dt:
        if (localTimes()) {
            r_.date = Drop(l, 4);
            if (r_.date.size() < 3 || r_.date[2] != '-') {
                r_.date.clear();
            } else {
                std::string d = ReplaceAll(r_.date, "-", " ");
                int a = Int(NextToken(d)), b = Int(NextToken(d));
                dtYear_ = Int(NextToken(d));
                // Hi-Survey writes the day first.
                dtDay_ = j.hiSurveyJob ? a : b;
                dtMonth_ = j.hiSurveyJob ? b : a;
            }
        }
        break;
    case Kind::Tm:
        if (localTimes()) {
            r_.time = Drop(l, 4);
            if (r_.time.size() < 3 || r_.time[2] != ':') {
                r_.time.clear();
            } else {
                std::string t = ReplaceAll(r_.time, ":", " ");
                int h = Int(NextToken(t)), m = Int(NextToken(t)), sec = Int(NextToken(t));
                r_.recordTime = EncodeDateTime(dtYear_, dtMonth_, dtDay_, h, m, sec, 0);
                SetDateTime(r_);
            }
        }
        break;
    case Kind::Hsdv:
        l = ReplaceAll(l, ":", " ");
        r_.status = Contains(AsciiUpper(l), "FIX") ? "FIXED" : "FLOAT";
        skip(1);
        r_.hRms = NextToken(l);
        skip(1);
        r_.vRms = NextToken(l);
        skip(3);
        r_.satellites = NextToken(l);
        r_.measureKind = Below(r_.epochs, 2) ? "MEAS" : "MEAN";
        skip(3);
        r_.pdop = NextToken(l);
        break;
    case Kind::EnteredBaseHr:
        skip(3);
        r_.baseAntennaHeight = NextToken(l);
        break;
    case Kind::Antenna:
        l = ReplaceAll(ReplaceAll(ReplaceAll(l, "SHMP", "SHTP"), "m", " "), "M", " ");
        skip(2);
        s_.antenna.radius = Drop(NextToken(l), 2);
        s_.antenna.shmp = Drop(NextToken(l), 4);
        s_.antenna.l1 = Drop(NextToken(l), 2);
        break;
    case Kind::FixedReadings:
        l = ReplaceAll(l, ":", " ");
        r_.status = "FIX";
        r_.measureKind = "MEAN";
        skip(4);
        r_.epochs = NextToken(l);
        break;
    case Kind::Status:
        if (Contains(l, "SATS:, AGE:, PDOP:, HDOP:, VDOP:, TDOP:,")) break;
        r_.status = Contains(l, "FIX") ? "FIX" : "FLOAT";
        if (r_.satellites.empty()) {
            NextCommaField(l);
            l = ReplaceAll(ReplaceAll(l, ":", " "), "/", " ");
            skip(1);
            r_.satellites = NextToken(l);
            skip(4);
            std::string whole = NextToken(l);
            r_.pdop = whole + "." + NextToken(l);
        }
        break;
    case Kind::RoverAntenna:
        skip(3);
        r_.antennaHeight = NextToken(l);
        break;
    case Kind::RtkMethod:
        r_.method = Contains(l, "UHF") ? "RTK" : "VRS";
        break;
    case Kind::ColonAngle:
        colonRecord(l);
        break;
    case Kind::Average:
        l = ReplaceAll(l, "/", " ");
        skip(1);
        r_.epochs = NextToken(l);
        break;
    }
}

// A record with colon-separated angles and hemisphere fields, its height with a decimal comma.
void T320Read::colonRecord(std::string l) {
    if (!Contains(l, ",AG")) {
        if (s_.flags.rw5.hiSurveyJob) Stryaz(s_);  // the point before it
        r_.baseRecord = r_.realBase = false;
        if (StartsWith(l, "GPS,")) l = Drop(l, 4);  // the record word, where there is one
        r_.pointName = Drop(NextCommaField(l), 2);
        std::string lat = NextCommaField(l), latHemisphere = NextCommaField(l);
        std::string lon = NextCommaField(l), lonHemisphere = NextCommaField(l);
        r_.latitude = ColonAngle(lat, latHemisphere, 'S');
        r_.longitude = ColonAngle(lon, lonHemisphere, 'W');
        std::string whole = Drop(NextToken(l), 2);
        r_.ellHeight = whole + "." + NextToken(l);
        r_.height = r_.ellHeight;
        return;
    }
    NextCommaField(l);
    std::string name = NextCommaField(l);
    if (StartsWith(name, "PN")) name = Drop(name, 2);
    r_.baseName = name;
    r_.pointName = name;
    std::string lat = NextCommaField(l), latHemisphere = NextCommaField(l);
    std::string lon = NextCommaField(l), lonHemisphere = NextCommaField(l);
    r_.latitude = ColonAngle(lat, latHemisphere, 'S');
    r_.longitude = ColonAngle(lon, lonHemisphere, 'W');
    std::string whole = NextCommaField(l);
    r_.ellHeight = Drop(whole + "." + NextCommaField(l), 2);
    r_.height = r_.ellHeight;
    r_.baseAntennaHeight = Drop(NextCommaField(l), 2);
    if (r_.method == "RTK") {
        r_.baseRecord = r_.realBase = true;
        Stryaz(s_);
    }
}

}  // namespace

void T310dosya(Session& s) {
    s.rec.correction = "RTCM";
    EmptyRecordsForOwnFile(s);
    s.antenna.l1 = "0.0655";
    s.antenna.shmp = "0.0";
    s.antenna.radius = "0.0";
    T310Read read(s);
    std::string failure;
    try {
        read.loop();
    } catch (const std::exception& e) {
        // The job ends at the failing line; what was read is kept, and the failure is told.
        failure = ReaderFailureText(s, ExceptionText(e));
    }
    read.finish();
    if (!failure.empty()) s.dialogs().showMessage(failure);
}

void T320dosya(Session& s) {
    try {
        T320Read(s).run();
    } catch (const std::exception& e) {
        // The read ends at the failing line; the records already made stay, and the failure is told.
        ShowReaderFailure(s, e);
    }
}

}  // namespace tv
