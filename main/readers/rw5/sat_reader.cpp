#include "main/readers/rw5/sat_reader.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "main/core/text/datetime.h"
#include "main/core/files/dispatcher.h"
#include "main/core/settings/language.h"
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

std::string Fixed(long double v, int width, int decimals) { return Trim(FormatFixed(v, width, decimals)); }

void SetDateTime(CurrentRecord& r) {
    r.date = FormatDate(r.recordTime);
    r.time = FormatTime(r.recordTime);
}

// "yyyy/mm/dd hh:mm:ss" (":" and "/" separate the parts).
DateTime SatDateTime(const std::string& text) {
    std::string t = ReplaceAll(ReplaceAll(text, ":", " "), "/", " ");
    int y = Int(NextToken(t)), mo = Int(NextToken(t)), d = Int(NextToken(t));
    int h = Int(NextToken(t)), mi = Int(NextToken(t)), sec = Int(NextToken(t));
    return EncodeDateTime(y, mo, d, h, mi, sec, 0);
}

// An angle of four comma fields (degrees with their tag, minutes, seconds, hemisphere) as
// the packed degrees text: the tag's degrees, two digits of minutes, the seconds' digits. The
// negative hemisphere letter puts a "-" after the tag.
std::string SatAngle(const std::string& degrees, const std::string& minutes, const std::string& seconds,
                     std::string hemisphere, char negative, char positive, bool landStarJob) {
    auto twoDigits = [](std::string t) { return t.size() < 2 ? std::string(2 - t.size(), '0') + t : t; };
    std::string d = degrees;
    if (hemisphere.find(negative) != std::string::npos) {
        d = d.substr(0, 2) + "-" + Drop(d, 2);
        hemisphere = ReplaceAll(hemisphere, std::string(1, negative), "");
    } else {
        hemisphere = ReplaceAll(hemisphere, std::string(1, positive), "");
    }
    const std::string sec = Trim(seconds);
    const auto point = sec.find('.');
    const std::string secDigits =
        point == std::string::npos ? twoDigits(sec) : twoDigits(sec.substr(0, point)) + sec.substr(point + 1);
    return DmsTextToDegrees(d + "." + twoDigits(Trim(minutes)) + secDigits + Trim(hemisphere), landStarJob);
}

class SatCollect_ {
public:
    SatCollect_(Session& s, SatCollection& c) : s_(s), r_(s.rec), lines_(s.listBox0.edit()), c_(c) {}
    void run();

private:
    void baseLine(std::size_t i, const std::string& line);
    void pointLine(const std::string& line);
    void addPointRow();
    // Four comma fields cut from l as an angle.
    std::string angle(std::string& l, char negative, char positive) {
        std::string d = NextCommaField(l), m = NextCommaField(l), sec = NextCommaField(l), h = NextCommaField(l);
        return SatAngle(d, m, sec, h, negative, positive, s_.flags.landStarJob);
    }

    Session& s_;
    CurrentRecord& r_;
    const std::vector<std::string>& lines_;
    SatCollection& c_;
    std::string baseId_;
    long double meanPhaseOffset_ = 0;
    bool fixedReadingsSeen_ = false;
    std::unordered_set<std::string> baseRowsHeld_;
    std::vector<std::size_t> baseIdLines_;  // the lines holding ",Base ID read", in order
};

void SatCollect_::run() {
    for (std::size_t i = 1; i < lines_.size(); ++i)
        if (Contains(lines_[i], ",Base ID read")) baseIdLines_.push_back(i);
    for (std::size_t i = 1; i < lines_.size(); ++i) {
        s_.dispatch.readerLine = i + 1;
        const std::string& l = lines_[i];
        if (Contains(l, "--TM")) {
            if (!fixedReadingsSeen_) addPointRow();
        } else if (Contains(l, "--Antenna Type:")) {
            std::string a = ReplaceAll(ReplaceAll(l, "m", ""), "M", "");
            NextCommaField(a);
            s_.antenna.radius = Drop(NextCommaField(a), 2);
            s_.antenna.shmp = Drop(NextCommaField(a), 3);  // "SHMP" has lost its "M"
            s_.antenna.l1 = Drop(NextCommaField(a), 2);
            const std::string l2 = Drop(NextCommaField(a), 2);
            meanPhaseOffset_ = (StrToFloatL(s_.antenna.l1) + StrToFloatL(l2)) / 2;
        } else if (Contains(l, "--RTK Method:")) {
            r_.method = Contains(l, "GPRS") || Contains(l, "Network") || Contains(l, "VRS") ? "VRS" : "RTK";
            r_.correction = Contains(l, "RTCM") ? "RTCM" : "CMR+";
        } else if (Contains(l, ",AG")) {
            if (r_.method == "RTK") baseLine(i, l);
        } else if (Contains(l, ",LN")) {
            pointLine(l);
        } else if (Contains(l, "--HRMS:") || Contains(l, "--VRMS:")) {
            std::string v = ReplaceAll(l, ":", ",");
            NextCommaField(v);
            (Contains(l, "--HRMS:") ? r_.hRms : r_.vRms) = ReplaceAll(v, ",", ".");
        } else if (Contains(l, "--STATUS:")) {
            std::string v = l;
            r_.status = Contains(NextCommaField(v), "RTK_FIXED") ? "FIXED" : "FLOAT";
            std::string sats = NextCommaField(v);
            NextCommaField(v);
            v = ReplaceAll(ReplaceAll(v, ",", "."), ":", ",");
            NextCommaField(v);
            r_.pdop = NextToken(v);
            sats = ReplaceAll(ReplaceAll(sats, "/", ","), ":", ",");
            NextCommaField(sats);
            NextCommaField(sats);
            r_.satellites = sats;
        } else if (Contains(l, "--Rover A")) {
            std::string v = ReplaceAll(l, ":", ",");
            NextCommaField(v);
            r_.antennaHeight = Fixed(StrToFloatL(NextCommaField(v)) - meanPhaseOffset_, 6, 3);
        } else if (Contains(l, "Base ID read at rover:")) {
            std::string v = Drop(l, 2);
            const std::string when = NextCommaField(v);
            v = ReplaceAll(v, ":", ",");
            NextCommaField(v);
            baseId_ = v;
            r_.recordTime = SatDateTime(when);
            SetDateTime(r_);
        } else if (Contains(l, "--Fixed Readings:")) {
            fixedReadingsSeen_ = true;  // from now on the points are written here only
            std::string v = Drop(l, 18);
            r_.epochs = NextToken(v);
            r_.measureKind = StrToFloatL(r_.epochs) > 1 ? "MEAN" : "MEAS";
            addPointRow();
        }
    }
}

void SatCollect_::baseLine(std::size_t i, const std::string& line) {
    std::string l = ReplaceAll(line, ":", ",");
    baseId_ = Drop(NextCommaField(l), 2);
    r_.pointName = NextCommaField(l);
    r_.baseName = r_.pointName;
    r_.latitude = angle(l, 'S', 'N');
    r_.longitude = angle(l, 'W', 'E');
    std::string whole = Drop(NextCommaField(l), 2);
    r_.ellHeight = Fixed(StrToFloatL(whole + "." + NextCommaField(l)), 8, 3);
    r_.height = r_.ellHeight;
    r_.baseAntennaHeight = Fixed(StrToFloatL(Drop(NextCommaField(l), 2)), 8, 3);
    // The base's time: the first base-ID line from here on, 10 s early. Without one the
    // record keeps its time.
    auto it = std::lower_bound(baseIdLines_.begin(), baseIdLines_.end(), i);
    if (it != baseIdLines_.end()) {
        std::string v = Drop(lines_[*it], 2);
        r_.recordTime = AddSeconds(SatDateTime(NextCommaField(v)), -10);
        SetDateTime(r_);
    }
    std::string row = r_.baseName + "," + r_.latitude + "," + r_.longitude + "," + r_.ellHeight + "," +
                      r_.baseAntennaHeight;
    if (baseRowsHeld_.insert(row).second) {
        c_.baseRows.push_back(std::move(row));
        c_.baseTimes.push_back(baseId_ + "," + r_.date + "," + r_.time);
    }
}

void SatCollect_::pointLine(const std::string& line) {
    r_.code = ",0";
    std::string h = line;
    for (int k = 0; k < 5; ++k) NextCommaField(h);
    r_.ellHeight = Fixed(StrToFloatL(Drop(ReplaceAll(h, ",", "."), 2)), 8, 3);
    r_.height = r_.ellHeight;
    std::string l = ReplaceAll(line, ":", ",");
    r_.pointName = Drop(NextCommaField(l), 2);
    r_.baseName = r_.pointName;
    r_.latitude = angle(l, 'S', 'N');
    r_.longitude = angle(l, 'W', 'E');
}

void SatCollect_::addPointRow() {
    std::string row = baseId_ + "," + r_.date + "," + r_.time + "," + r_.pointName + "," + FormatMetres(r_.height) +
                      "," + r_.epochs + ",1," + PadLeftZeros(r_.satellites, 2) + "," + FormatMetres(r_.hRms) + "," +
                      FormatMetres(r_.vRms) + "," + r_.pdop.substr(0, 4) + "," + r_.correction + "," + r_.method +
                      "," + r_.status + "," + r_.measureKind + "," + FormatMetres(r_.antennaHeight) + "," +
                      r_.latitude + "," + r_.longitude + r_.code;
    if (row.find(",,") == std::string::npos) c_.pointRows.push_back(std::move(row));
}

// Every "RTK" of a text, in any case, as "VRS".
std::string RtkAsVrs(std::string row) {
    for (std::size_t p = 0; p + 3 <= row.size(); ++p) {
        if (AsciiUpper(std::string_view(row).substr(p, 3)) == "RTK") {
            row.replace(p, 3, "VRS");
            p += 2;
        }
    }
    return row;
}

std::string Field(std::string& row) { return NextCommaField(row); }

}  // namespace

void SatCollect(Session& s, SatCollection& c) { SatCollect_(s, c).run(); }

void SatWrite(Session& s, SatCollection& c) {
    CurrentRecord& r = s.rec;
    s.antenna.shmp = "0.101249996572733";
    const long double shmp = StrToFloatL(s.antenna.shmp);
    for (std::size_t k = 0; k < c.pointRows.size(); ++k) {
        // Without a base every point is a network point.
        std::string row = c.baseRows.empty() ? RtkAsVrs(c.pointRows[k]) : c.pointRows[k];
        r.baseRecord = r.realBase = false;
        Field(row);  // the base ID
        r.date = Field(row);
        r.time = Field(row);
        r.pointName = Field(row);
        r.baseName = r.pointName;
        r.height = Field(row);
        r.epochs = Field(row);
        Field(row);
        r.satellites = Field(row);
        r.hRms = Field(row);
        r.vRms = Field(row);
        r.pdop = Field(row);
        r.correction = Field(row);
        r.method = Field(row);
        r.status = Field(row);
        r.measureKind = Field(row);
        r.antennaHeight = Field(row);
        r.latitude = Field(row);
        r.longitude = Field(row);
        r.code = "," + row;
        r.antennaHeight = GeneralNumber(StrToFloatL(r.antennaHeight) - shmp);
        if (Contains(r.code, "set_base")) {
            // The point is the new base; the bases collected before it are no longer the job's.
            r.baseRecord = r.realBase = true;
            r.baseAntennaHeight = r.antennaHeight;
            r.ellHeight = r.height;
            c.baseRows.clear();
            c.baseTimes.clear();
            if (Contains(r.date, "1980") && k > 0) {
                // No GPS date: 5 s after the point before it.
                std::string prev = c.pointRows[k - 1];
                Field(prev);
                std::string d = ReplaceAll(Field(prev), "-", " ");
                std::string t = ReplaceAll(Field(prev), ":", " ");
                int y = Int(NextToken(d)), mo = Int(NextToken(d)), day = Int(NextToken(d));
                int h = Int(NextToken(t)), mi = Int(NextToken(t)), sec = Int(NextToken(t));
                r.recordTime = AddSeconds(EncodeDateTime(y, mo, day, h, mi, sec, 0), 5);
                SetDateTime(r);
            }
        }
        Stryaz(s);
    }
    if (r.method != "RTK") return;
    for (std::size_t i = 0; i < c.baseRows.size(); ++i) {
        std::string row = c.baseRows[i];
        std::string when = c.baseTimes[i];
        r.baseRecord = r.realBase = true;
        r.baseName = Field(row);
        r.pointName = r.baseName;
        r.latitude = Field(row);
        r.longitude = Field(row);
        r.ellHeight = Field(row);
        r.baseAntennaHeight = Field(row);
        Field(when);
        r.date = Field(when);
        r.time = Field(when);
        r.baseAntennaHeight = GeneralNumber(StrToFloatL(r.baseAntennaHeight) - shmp);
        Stryaz(s);
    }
}

void satdosya(Session& s) {
    s.listBox0 = LoadTextLines(PathFromUtf8(s.currentFileName));
    CurrentRecord& r = s.rec;
    r.correction = "RTCM";
    r.method = "RTK";
    // A point of a single epoch is a measurement until a reading line says otherwise.
    r.measureKind = "MEAS";
    if (s.listBox0.empty() || !Contains(s.listBox0[0], "Satlab Geosolutions,")) {
        MessageBoxWide(s.dialogs(), s.currentFileName + "\r" + LangText(s, 60), LangText(s, 55), mb::OK | mb::IconWarning);
        return;
    }
    SatCollection c;
    std::string failure;
    try {
        SatCollect(s, c);
    } catch (const std::exception& e) {
        // The collection ends at the line it cannot read; what it gathered is written,
        // then the failure is told.
        failure = ReaderFailureText(s, ExceptionText(e));
    }
    SatWrite(s, c);
    if (!failure.empty()) s.dialogs().showMessage(failure);
}

}  // namespace tv
