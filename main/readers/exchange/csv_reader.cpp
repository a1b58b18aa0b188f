#include "main/readers/exchange/csv_reader.h"

#include <cmath>
#include <string>
#include <vector>

#include "main/core/text/datetime.h"
#include "main/core/files/dispatcher.h"
#include "main/core/geodesy/geodesy.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"
#include "main/readers/common/reader_common.h"

namespace tv {

namespace {

const char kHeaderA[] = ",BitirUTC,";
const char kHeaderB[] = "Name,\tCode,\tX,\tY,\tHeight,\tEchoHeight,";
const char kHeaderC[] = "Ad\xFD,Kod,X,Y,Z,Enlem,Boylam,Y\xFCkseklik,Yerel Saat,";
const char kHeaderCUtf8[] = "Ad\xC4\xB1,Kod,X,Y,Z,Enlem,Boylam,Y\xC3\xBCkseklik,Yerel Saat,";
const char kBom[] = "\xEF\xBB\xBF";

long double Num(const std::string& text) { return StrToFloatL(text); }
int Int(const std::string& text) { return static_cast<int>(StrToInt(text)); }

// Fields 1..n of a line, cut one after the other; what is left is the rest of the line.
class Fields {
public:
    explicit Fields(std::string line) : rest_(std::move(line)) {}
    // Cuts up to field k and returns it (k counts from 1 and only grows).
    const std::string& at(std::size_t k) {
        while (fields_.size() < k) fields_.push_back(NextCommaField(rest_));
        return fields_[k - 1];
    }
    const std::string& rest() const { return rest_; }

private:
    std::vector<std::string> fields_;
    std::string rest_;
};

std::string ReplaceChars(std::string text, const std::string& chars, char to) {
    for (char& c : text)
        if (chars.find(c) != std::string::npos) c = to;
    return text;
}

std::string ReplaceFirst(const std::string& text, char from, const std::string& to) {
    const auto p = text.find(from);
    if (p == std::string::npos) return text;
    return text.substr(0, p) + to + text.substr(p + 1);
}

void SetDateTime(CurrentRecord& r, DateTime t) {
    r.recordTime = t;
    r.date = FormatDate(t);
    r.time = FormatTime(t);
}

class CsvRead {
public:
    explicit CsvRead(Session& s) : s_(s), r_(s.rec) {}
    void run();

private:
    void layoutA(const std::string& line);
    void layoutB(const std::string& line);
    void layoutC(const std::string& line);

    Session& s_;
    CurrentRecord& r_;
    int baseCounter_ = 0;
    bool checkGrid_ = true;
};

void CsvRead::run() {
    r_.line.clear();
    r_.pointName.clear();
    r_.easting.clear();
    r_.northing.clear();
    r_.height.clear();
    r_.date.clear();
    r_.time.clear();
    r_.satellites.clear();
    r_.hRms.clear();
    r_.pdop.clear();
    r_.status.clear();
    r_.latitude.clear();
    r_.longitude.clear();
    r_.ellHeight.clear();
    r_.baseRecord = false;
    r_.realBase = false;
    r_.baseAntennaHeight = "0";
    s_.flags.tg20HeightFlag = false;
    r_.measureKind = "MEAS";
    r_.method = "VRS";
    r_.correction = "RTCM31";
    r_.epochs = "1";
    s_.antenna.radius = "0.079";
    s_.antenna.l1 = "0.0791";
    s_.antenna.shmp = "0.038";
    s_.listBox0 = LoadTextLines(PathFromUtf8(s_.currentFileName));
    std::vector<std::string>& lines = s_.listBox0.edit();
    if (lines.empty()) return;
    // An export written in UTF-8 (with or without its byte-order mark) is taken to the code page.
    if (StartsWith(lines[0], kBom) || Contains(lines[0], kHeaderCUtf8)) {
        if (StartsWith(lines[0], kBom)) lines[0].erase(0, 3);
        for (std::string& l : lines) l = Utf8ToCp1254(l);
    }
    const std::string& first = lines[0];
    void (CsvRead::*layout)(const std::string&) = nullptr;
    if (Contains(first, kHeaderA)) {
        s_.antenna.radius = "0.13";
        s_.antenna.l1 = "0.1018";
        s_.antenna.shmp = "0.038";
        layout = &CsvRead::layoutA;
    } else if (Contains(first, kHeaderB)) {
        s_.antenna.radius = "0.079";
        s_.antenna.l1 = "0.0795";
        s_.antenna.shmp = "0.038";
        layout = &CsvRead::layoutB;
    } else if (Contains(first, kHeaderC)) {
        s_.antenna.radius = "0.000";
        s_.antenna.l1 = "0.149";
        s_.antenna.shmp = "0.000";
        r_.method = "VRS";
        r_.correction = "RTCM";
        r_.baseRecord = false;
        r_.realBase = false;
        layout = &CsvRead::layoutC;
    } else {
        return;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        s_.dispatch.readerLine = i + 1;
        (this->*layout)(lines[i]);
    }
}

void CsvRead::layoutA(const std::string& input) {
    r_.method = Contains(input, "VRSRTCM31") ? "VRS" : "RTK";
    std::string line = ReplaceAll(input, "Fix Konum", "FixKonum");
    if (Contains(line, "ORTA_TG20_")) s_.flags.tg20HeightFlag = true;
    line = ReplaceAll(line, "\"", "");
    Fields f(line);
    r_.baseName = f.at(2);
    r_.pointName = r_.baseName;
    r_.code = ",0";
    const std::string orthometric = f.at(5);
    r_.latitude = f.at(6);
    r_.longitude = f.at(7);
    if (Contains(r_.latitude, ":")) r_.latitude = DmsTokensToDegrees(ReplaceAll(r_.latitude, ":", " "));
    if (Contains(r_.longitude, ":")) r_.longitude = DmsTokensToDegrees(ReplaceAll(r_.longitude, ":", " "));
    r_.ellHeight = s_.flags.tg20HeightFlag ? orthometric : f.at(8);
    r_.height = r_.ellHeight;
    r_.antennaHeight = f.at(9);
    const long double h1 = Num(f.at(10)), h2 = Num(f.at(11));
    r_.hRms = GeneralNumber(std::sqrt(h1 * h1 + h2 * h2));
    r_.vRms = f.at(12);
    r_.epochs = f.at(13);
    r_.measureKind = r_.epochs == "1" ? "MEAS" : "MEAN";
    r_.status = AsciiUpper(f.at(14));
    std::string when = ReplaceChars(f.at(18), ":-.", ' ');
    const int y = Int(NextToken(when)), mo = Int(NextToken(when)), d = Int(NextToken(when));
    const int h = Int(NextToken(when)), mi = Int(NextToken(when)), sec = Int(NextToken(when));
    SetDateTime(r_, EncodeDateTime(y, mo, d, h, mi, sec));
    r_.code = "," + f.at(19);
    r_.satellites = f.at(22);
    r_.pdop = f.at(23);
    if (Contains(f.rest(), "set_base")) {
        r_.baseRecord = true;
        r_.realBase = true;
        ++baseCounter_;
        r_.baseAntennaHeight = r_.antennaHeight;
        r_.code = ",0";
        r_.ellHeight = GeneralNumber(Num(r_.ellHeight) + Num(r_.baseAntennaHeight));
        r_.height = r_.ellHeight;
        r_.baseName = "REF_" + std::to_string(baseCounter_);
        r_.pointName = r_.baseName;
    } else {
        r_.baseRecord = false;
        r_.realBase = false;
    }
    Stryaz(s_);
}

void CsvRead::layoutB(const std::string& line) {
    ZoneTrial trial(s_);  // the zone the grid check fixes stands only if the row is written
    // The export separates its fields by a comma and a tab, as its header does: the tab
    // belongs to the separator, not to the name or number after it.
    Fields f(ReplaceAll(line, ",\t", ","));
    r_.baseName = f.at(1);
    r_.pointName = r_.baseName;
    r_.code = "," + f.at(2);
    const long double x = Num(f.at(3)), y = Num(f.at(4)), h = Num(f.at(5));
    const long double h1 = Num(f.at(7)), h2 = Num(f.at(8));
    const long double p = std::sqrt(h1 * h1 + h2 * h2);
    r_.status = p >= 0.5L ? "FLOAT" : "FIX";
    r_.hRms = GeneralNumber(p);
    r_.vRms = f.at(9);
    r_.pdop = f.at(11);
    r_.satellites = f.at(12);
    // "2023Y05M01D10H20M30S": the unit letters become separators.
    std::string when = ReplaceChars(ReplaceChars(ReplaceChars(f.at(14), "YyMm", '-'), "DdSs", ','), "Hh", ':');
    r_.date = NextCommaField(when);
    when = ReplaceChars(when, "-", ':');
    r_.time = NextCommaField(when);
    auto hemisphere = [](const std::string& text, char positive, char negative) {
        if (text.find(positive) != std::string::npos) return ReplaceFirst(text, positive, "0");
        if (text.find(negative) != std::string::npos) return "-" + ReplaceFirst(text, negative, "0");
        return text;
    };
    r_.latitude = DmsTextToDegrees("LA" + hemisphere(f.at(15), 'N', 'S'), false);
    r_.longitude = DmsTextToDegrees("LN" + hemisphere(f.at(16), 'E', 'W'), false);
    r_.ellHeight = f.at(17);
    r_.height = r_.ellHeight;
    r_.antennaHeight = f.at(22);
    std::string epochs = f.rest();
    if (Contains(epochs, ",")) epochs = NextCommaField(epochs);
    r_.epochs = epochs;
    r_.measureKind = Num(r_.epochs) >= 2 ? "MEAN" : "MEAS";
    r_.method = "VRS";
    r_.correction = "RTCM";
    if (checkGrid_) {
        GridKoord(s_);
        if (std::fabs(y - Num(r_.easting)) <= 0.1L && std::fabs(x - Num(r_.northing)) <= 0.1L) {
            checkGrid_ = false;
        } else {
            ProjectionState& ps = s_.proj;
            if (s_.live.zoneChoice == ZoneCustom)
                ProjInverse(s_.projEngine, ps, y, x);
            else
                TmInverse(ps, y, x, ps.centralMeridian);
            r_.latitude = GeneralNumber(ps.latitude);
            r_.longitude = GeneralNumber(ps.longitude);
            r_.ellHeight = GeneralNumber(h);
            r_.height = r_.ellHeight;
        }
    }
    Stryaz(s_);
}

void CsvRead::layoutC(const std::string& line) {
    Fields f(line);
    r_.baseName = f.at(1);
    r_.pointName = r_.baseName;
    r_.baseAntennaHeight = "0";
    r_.code = "," + f.at(2);
    r_.latitude = f.at(6);
    r_.longitude = f.at(7);
    r_.ellHeight = f.at(8);
    r_.height = r_.ellHeight;
    std::string when = ReplaceAll(f.at(9), ".000", "");
    const auto blank = when.find(' ');
    const std::string dateText = when.substr(0, blank);
    const std::string timeText = blank == std::string::npos ? std::string() : when.substr(blank + 1);
    auto part = [](const std::string& t, std::size_t from, std::size_t n) {
        return from < t.size() ? t.substr(from, n) : std::string();
    };
    const DateTime local = EncodeDateTime(Int(part(dateText, 0, 4)), Int(part(dateText, 5, 2)), Int(part(dateText, 8, 2)),
                                          Int(part(timeText, 0, 2)), Int(part(timeText, 3, 2)), Int(part(timeText, 6, 2)));
    SetDateTime(r_, AddSeconds(local, -3 * 3600.0));
    r_.antennaHeight = f.at(17);
    r_.status = f.at(22);
    r_.satellites = f.at(23);
    r_.epochs = f.at(26);
    r_.hRms = f.at(29);
    r_.vRms = f.at(30);
    r_.pdop = f.at(31);
    r_.measureKind = r_.epochs == "1" ? "MEAS" : "MEAN";
    if (Contains(r_.latitude, "s")) {
        const bool north = Contains(r_.latitude, "sN");
        const bool east = Contains(r_.longitude, "sE");
        auto angle = [](const std::string& text, bool positive) {
            std::string t = ReplaceChars(text, "smd", ' ');
            const long double d = Num(NextToken(t)), m = Num(NextToken(t)), sec = Num(NextToken(t));
            return GeneralNumber((d + (m + sec / 60) / 60) * (positive ? 1 : -1));
        };
        r_.latitude = angle(r_.latitude, north);
        r_.longitude = angle(r_.longitude, east);
    }
    Stryaz(s_);
}

}  // namespace

std::string DmsTokensToDegrees(std::string text) {
    const std::string degreesText = NextToken(text);
    const long double d = Num(degreesText), m = Num(NextToken(text)), sec = Num(NextToken(text));
    const long double magnitude = std::fabs(d) + (m + sec / 60) / 60;
    return GeneralNumber(StartsWith(Trim(degreesText), "-") ? -magnitude : magnitude);
}

void csvdosya(Session& s) { CsvRead(s).run(); }

}  // namespace tv
