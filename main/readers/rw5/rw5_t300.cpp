#include "main/readers/rw5/rw5_t300.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "main/core/text/datetime.h"
#include "main/core/files/dispatcher.h"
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

std::string ListIndexError(std::size_t index) { return "List index out of bounds (" + std::to_string(index) + ")"; }

// A number written with a decimal comma: two tokens joined with ".".
std::string DecimalCommaNumber(std::string& line) {
    std::string whole = NextToken(line);
    return whole + "." + NextToken(line);
}

// The same, for a line that may as well hold the number with a decimal point: a first token
// that already holds its point is the whole number.
std::string NumberWithEitherSeparator(std::string& line) {
    std::string first = NextToken(line);
    if (first.find('.') != std::string::npos) return first;
    return first + "." + NextToken(line);
}

struct Date {
    int year = 0, month = 0, day = 0;
};
struct Time {
    int hour = 0, minute = 0, second = 0;
};

// "--DT": month, day and year of a local date.
Date DtDate(const std::string& line) {
    std::string l = ReplaceAll(Drop(line, 4), "-", " ");
    Date d;
    d.month = Int(NextToken(l));
    d.day = Int(NextToken(l));
    d.year = Int(NextToken(l));
    return d;
}

// "--TM": hour, minute and second of a local time.
Time TmTime(const std::string& line) {
    std::string l = ReplaceAll(Drop(line, 4), ":", " ");
    Time t;
    t.hour = Int(NextToken(l));
    t.minute = Int(NextToken(l));
    t.second = Int(NextToken(l));
    return t;
}

// The local times of these jobs are three hours ahead of UTC.
DateTime LocalToUtc(const Date& d, const Time& t) {
    return AddSeconds(EncodeDateTime(d.year, d.month, d.day, t.hour, t.minute, t.second, 0), -3 * 3600.0);
}

// "--GT,": GPS week, start and end of the point, in whole seconds.
struct GpsTimes {
    int week = 0;
    long long start = 0, end = 0;
};
long long WholeSeconds(const std::string& text) { return TruncToInteger(StrToFloatL(text)); }
GpsTimes GtTimes(const std::string& line) {
    std::string l = ReplaceAll(line, ":", "");
    NextCommaField(l);
    NextCommaField(l);
    GpsTimes g;
    g.week = Int(Drop(NextToken(l), 2));
    g.start = WholeSeconds(Drop(NextToken(l), 2));
    NextToken(l);
    g.end = WholeSeconds(Drop(NextToken(l), 2));
    return g;
}

class T300Read {
public:
    explicit T300Read(Session& s) : s_(s), r_(s.rec), lines_(s.listBox0.edit()) {}
    void run();

private:
    enum class Kind {
        None, Base, ModeType, LineSetup, Point, Rms, Gt, ValidReadings, Quality, RtkMethod, NumberOfSats, Grid,
        Antenna, Dt, Tm
    };
    static Kind KindOf(const std::string& line);
    void readLine(std::size_t i);
    void baseRecord(std::size_t i, std::string l);
    void pointRecord(std::string l);
    void qualityLine(std::size_t i, std::string l);
    void setDateTime() {
        r_.date = FormatDate(r_.recordTime);
        r_.time = FormatTime(r_.recordTime);
    }
    // The first line after index i that holds one of the texts, or raises the list's index
    // error when the job ends first. The lines that may hold them are indexed once per read
    // (lines are only ever emptied, so an indexed line is checked again).
    std::size_t nextHolding(const std::vector<std::size_t>& index, std::size_t i,
                            std::initializer_list<std::string_view> texts) const;
    const std::string& lineAt(std::size_t i) const {
        if (i >= lines_.size()) throw std::out_of_range(ListIndexError(i));
        return lines_[i];
    }
    // The local date and time of a "--DT" line and the line after it.
    DateTime localTimeAt(std::size_t dtLine) const { return LocalToUtc(DtDate(lineAt(dtLine)), TmTime(lineAt(dtLine + 1))); }

    Session& s_;
    CurrentRecord& r_;
    std::vector<std::string>& lines_;
    std::vector<std::size_t> dtLines_, gtOrDtLines_;
    Date lastDt_;  // the date of the last "--DT" line
};

std::size_t T300Read::nextHolding(const std::vector<std::size_t>& index, std::size_t i,
                                  std::initializer_list<std::string_view> texts) const {
    for (auto it = std::upper_bound(index.begin(), index.end(), i); it != index.end(); ++it) {
        for (auto t : texts)
            if (Contains(lines_[*it], t)) return *it;
    }
    throw std::out_of_range(ListIndexError(lines_.size()));
}

// The kind of a line: the tests in this order, the last one that holds decides.
T300Read::Kind T300Read::KindOf(const std::string& l) {
    Kind k = Kind::None;
    if (Contains(l, "BP,")) k = Kind::Base;
    if (Contains(l, "--ModeType:")) k = Kind::ModeType;
    if (Contains(l, "LS,HR")) k = Kind::LineSetup;
    if (Contains(l, "GPS,PN")) k = Kind::Point;
    if (Contains(l, "--RMS:")) k = Kind::Rms;
    if (Contains(l, "--GT,")) k = Kind::Gt;
    if (Contains(l, "--Valid Readings:")) k = Kind::ValidReadings;
    if (Contains(l, "--HSDV:")) k = Kind::Quality;
    if (Contains(l, "--RTK Method:")) k = Kind::RtkMethod;
    if (Contains(l, "--Number of Satellites Avg:")) k = Kind::NumberOfSats;
    if (Contains(l, "--GS,")) k = Kind::Grid;
    if (Contains(l, "--Antenna Type:")) k = Kind::Antenna;
    if (Contains(l, "--DT")) k = Kind::Dt;
    if (Contains(l, "--TM")) k = Kind::Tm;
    return k;
}

// Why a job's points were not read (no LanguageTable text says it).
std::string PointsNotReadText(const Session& s) {
    return s.mirror.language == kLanguageEnglish
               ? "The job's points were not read: only jobs with the ZOLT marker or an AT202/AT100 antenna "
                 "give their points; its base stations were read."
               : "\xC4\xB0\xC5\x9Fin noktalar\xC4\xB1 okunmad\xC4\xB1: noktalar\xC4\xB1 yaln\xC4\xB1zca ZOLT "
                 "i\xC5\x9F" "aretli veya AT202/AT100 antenli i\xC5\x9Fler verir; baz istasyonlar\xC4\xB1 okundu.";
}

void T300Read::run() {
    EmptyRecordsForOwnFile(s_);
    r_.date.clear();
    r_.method = "RTK";
    r_.antennaHeight = "0.000";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (Contains(lines_[i], "--DT")) {
            dtLines_.push_back(i);
            gtOrDtLines_.push_back(i);
        } else if (Contains(lines_[i], "--GT,")) {
            gtOrDtLines_.push_back(i);
        }
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        s_.dispatch.readerLine = i + 1;
        readLine(i);
    }
    // Nothing is pending after the last line: every point was written on its own line.
    // Only ZOLT and decimal-comma (AT202/AT100) jobs write their points; the others give their
    // bases alone, which the user is told rather than left to wonder.
    const auto& f = s_.flags;
    if (!f.rw5.zoltJob && !f.decimalCommaJob &&
        std::any_of(lines_.begin(), lines_.end(), [](const std::string& l) { return Contains(l, "GPS,PN"); })) {
        s_.dispatch.readerLine = 0;
        MessageBoxWide(s_.dialogs(), s_.currentFileName + "\r" + PointsNotReadText(s_), LangText(s_, 55),
                       mb::OK | mb::IconWarning);
    }
}

void T300Read::readLine(std::size_t i) {
    const auto& f = s_.flags;
    std::string l = lines_[i];
    r_.interval = 0;  // Stryaz makes it 1
    const Kind kind = KindOf(l);

    if (Contains(l, "--Fixed ")) r_.status = "FIX";
    for (auto [tag, field] : {std::pair{"--HSDV Avg:", &r_.hRms}, {"--VSDV Avg:", &r_.vRms}, {"--PDOP Avg:", &r_.pdop}}) {
        if (Contains(l, tag)) {
            std::string rest = Drop(l, 12);
            *field = NumberWithEitherSeparator(rest);
        }
    }

    switch (kind) {
    case Kind::None:
        break;
    case Kind::Base:
        baseRecord(i, l);
        break;
    case Kind::ModeType:
        r_.method = Contains(l, "VRS") ? "VRS" : "RTK";
        r_.correction = Contains(l, "RTCM") ? "RTCM" : "CMR+";
        r_.baseRecord = r_.realBase = r_.method == "RTK" && Contains(l, ":Base,");
        break;
    case Kind::LineSetup: {
        l = ReplaceAll(l, "JB,", " ");
        NextToken(l);
        std::string hr = Drop(NextToken(l), 2);
        if (f.decimalCommaJob) hr += "." + NextToken(l);
        r_.antennaHeight = Trim(FormatFixed(StrToFloatL(hr) - StrToFloatL(s_.antenna.l1), 8, 2));
        break;
    }
    case Kind::Point:
        pointRecord(l);
        break;
    case Kind::Rms:
        l = Drop(l, 6);
        r_.hRms = NextToken(l);
        r_.vRms.clear();
        r_.status = Drop(NextToken(l), 7);
        NextToken(l);
        r_.satellites = Drop(NextToken(l), 9);
        NextToken(l);
        NextToken(l);
        r_.pdop = Drop(NextToken(l), 5);
        break;
    case Kind::Gt:
        if (f.rw5.stonexJob || f.decimalCommaJob) {
            r_.date.clear();  // the point takes its time from the "--DT"/"--TM" lines after it
        } else {
            GpsTimes g = GtTimes(l);
            r_.epochs = std::to_string(g.end - g.start);
            r_.recordTime = GpsWeekToDate(g.week, g.start, s_.clock(), r_);
        }
        break;
    case Kind::ValidReadings:
        l = Drop(l, 17);
        r_.epochs = NextToken(l);
        r_.measureKind = StrToFloatL(r_.epochs) < 2 ? "MEAS" : "MEAN";
        break;
    case Kind::Quality:
        qualityLine(i, l);
        break;
    case Kind::RtkMethod:
        r_.method = Contains(l, "VRS") ? "VRS" : "RTK";
        r_.correction = Contains(l, "RTCM") ? "RTCM" : "CMR+";
        if (r_.method == "VRS") r_.baseRecord = r_.realBase = false;
        break;
    case Kind::NumberOfSats:
        l = Drop(l, 27);
        r_.satellites = NextToken(l);
        if (f.decimalCommaJob) Stryaz(s_);
        break;
    case Kind::Grid:
        // Without a rod height the antenna height is the drop from the point to its grid height.
        if (r_.antennaHeight == "0.000") {
            const long double a = StrToFloatL(r_.ellHeight);
            for (int k = 0; k < 4; ++k) NextCommaField(l);
            r_.ellHeight = Drop(NextCommaField(l), 2);
            r_.height = r_.ellHeight;
            const long double h = a - StrToFloatL(r_.ellHeight) - StrToFloatL(s_.antenna.l1);
            r_.antennaHeight = h >= 0 ? Trim(FormatFixed(h, 8, 2)) : std::string("0.000");
        }
        break;
    case Kind::Antenna:
        if (Contains(l, "Device:RADIO")) r_.method = "RTK";
        if (!f.decimalCommaJob) {
            auto noM = [](const std::string& t) { return ReplaceAll(ReplaceAll(t, "m", ""), "M", ""); };
            NextCommaField(l);
            s_.antenna.radius = noM(Drop(NextToken(l), 2));
            s_.antenna.shmp = noM(Drop(NextToken(l), 4));
            s_.antenna.l1 = noM(Drop(NextToken(l), 2));
        }
        break;
    case Kind::Dt:
        lastDt_ = DtDate(l);
        // A day-first date: the time line after it makes no point.
        if (lastDt_.month > 12 && i + 1 < lines_.size()) lines_[i + 1].clear();
        break;
    case Kind::Tm:
        r_.recordTime = LocalToUtc(lastDt_, TmTime(l));
        setDateTime();
        if (f.rw5.zoltJob) Stryaz(s_);
        break;
    }
}

void T300Read::baseRecord(std::size_t i, std::string l) {
    l = ReplaceAll(l, ",,", ",PN,");
    const std::string baseText = l;
    r_.baseRecord = true;
    if (r_.method == "VRS") {
        r_.realBase = false;  // a network solution: no base line
        return;
    }
    const auto& f = s_.flags;
    r_.realBase = true;
    l = ReplaceAll(l, ", ,", "_");
    NextCommaField(l);
    std::string name = NextCommaField(l);
    if (StartsWith(name, "PN")) name = Drop(name, 2);
    if (name.empty()) name = "REF";
    r_.baseName = name;
    r_.pointName = name;
    std::string latText = NextToken(l);
    if (f.decimalCommaJob && latText.find('.') == std::string::npos) {
        // Decimal-comma decimal degrees, as the points of these jobs are written.
        r_.latitude = Drop(latText, 2) + "." + NextToken(l);
        r_.longitude = Drop(DecimalCommaNumber(l), 2);
        r_.ellHeight = Drop(DecimalCommaNumber(l), 2);
        if (Contains(baseText, ",AG")) r_.baseAntennaHeight = Drop(NumberWithEitherSeparator(l), 2);
    } else {
        r_.latitude = DmsTextToDegrees(latText, f.landStarJob);
        r_.longitude = DmsTextToDegrees(NextToken(l), f.landStarJob);
        r_.ellHeight = Drop(NextToken(l), 2);
        if (Contains(baseText, ",AG")) r_.baseAntennaHeight = Drop(NextToken(l), 2);
    }
    r_.height = r_.ellHeight;

    // The base's time lies on the lines after it.
    if (f.rw5.stonexJob) {
        std::size_t dt = nextHolding(dtLines_, i, {"--DT"});
        r_.recordTime = AddSeconds(localTimeAt(dt), -5);
        setDateTime();
    } else {
        std::size_t k = nextHolding(gtOrDtLines_, i, {"--GT,", "--DT"});
        if (Contains(lines_[k], "--GT,")) {
            GpsTimes g = GtTimes(lines_[k]);
            // date and time keep the GPS time itself; the record time is 5 s earlier.
            r_.recordTime = AddSeconds(GpsWeekToDate(g.week, g.start, s_.clock(), r_), -5);
            r_.epochs = std::to_string(g.end - g.start);
        } else {
            r_.recordTime = AddSeconds(localTimeAt(k), -1);
            setDateTime();
        }
    }
    Stryaz(s_);
}

void T300Read::pointRecord(std::string l) {
    const auto& f = s_.flags;
    r_.baseRecord = r_.realBase = false;
    l = ReplaceAll(l, ", ,", "_");
    NextCommaField(l);
    r_.pointName = Drop(NextCommaField(l), 2);
    if (f.decimalCommaJob) {
        // Decimal degrees with a decimal comma; the height is the point's own.
        r_.latitude = Drop(DecimalCommaNumber(l), 2);
        r_.longitude = Drop(DecimalCommaNumber(l), 2);
        r_.ellHeight = Drop(DecimalCommaNumber(l), 2);
        r_.height = r_.ellHeight;
        r_.code = "," + Drop(NextToken(l), 2);
        return;
    }
    std::string latText = NextToken(l);
    std::string lonText = NextToken(l);
    r_.ellHeight = Drop(NextToken(l), 2);
    r_.ellHeight = GeneralNumber(StrToFloatL(r_.ellHeight) - StrToFloatL(r_.antennaHeight) - StrToFloatL(s_.antenna.l1));
    r_.height = r_.ellHeight;
    r_.code = "," + Drop(NextToken(l), 2);
    r_.latitude = DmsTextToDegrees(latText, f.landStarJob);
    r_.longitude = DmsTextToDegrees(lonText, f.landStarJob);
}

// "--HSDV:": the quality figures of a point.
void T300Read::qualityLine(std::size_t i, std::string l) {
    l = ReplaceAll(l, ":", " ");
    if (!s_.flags.decimalCommaJob) {
        NextToken(l);
        r_.hRms = NextToken(l);
        NextToken(l);
        r_.vRms = NextToken(l);
        NextToken(l);
        r_.status = NextToken(l);
        NextToken(l);
        r_.satellites = NextToken(l);
        for (int k = 0; k < 3; ++k) NextToken(l);
        r_.pdop = NextToken(l);
        return;
    }
    NextToken(l);
    r_.hRms = DecimalCommaNumber(l);
    NextToken(l);
    r_.vRms = DecimalCommaNumber(l);
    NextToken(l);
    r_.status = NextToken(l);
    NextToken(l);
    r_.satellites = NextToken(l);
    for (int k = 0; k < 3; ++k) NextToken(l);
    r_.pdop = DecimalCommaNumber(l);
    if (r_.date.empty()) {
        // The point's local time follows its quality line.
        r_.recordTime = localTimeAt(nextHolding(dtLines_, i, {"--DT"}));
        setDateTime();
    }
    Stryaz(s_);
}

}  // namespace

void T300dosya(Session& s) {
    try {
        T300Read(s).run();
    } catch (const std::exception& e) {
        ShowReaderFailure(s, e);
    }
}

}  // namespace tv
