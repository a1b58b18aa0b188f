#include "main/readers/textjobs/rtk_text_reader.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "main/core/files/dispatcher.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/settings/settings.h"
#include "main/core/text/text.h"
#include "main/readers/common/reader_common.h"

namespace tv {

const char* RtkMeasureKind(long long code) {
    switch (code) {
        case 0: return "MEAS";
        case 1: return "OFSET";
        case 2: return "MEAN";
        case 3: return "AUTO";
        default: return nullptr;
    }
}

const char* RtkSolutionStatus(long long code) {
    switch (code) {
        case 5: return "SINGLE";
        case 6: return "DGPS";
        case 8: return "FLOAT";
        case 10: return "FIXED";
        default: return nullptr;
    }
}

std::string RtkCode(std::string_view field) {
    if (!field.empty() && field.find_first_not_of('0') == std::string_view::npos) return "0";
    return std::string(field);
}

namespace {

// The base station's antenna phase-centre offset that the "NowBase" heights still hold.
constexpr long double kNowBaseOffset = 0.115L;

// The first comma field of a line, as NextCommaField cuts it.
std::string FirstCommaField(const std::string& line) {
    if (line.empty()) return "0";
    return line.substr(0, line.find(','));
}

class RtkTextRead {
public:
    explicit RtkTextRead(Session& s) : s_(s), r_(s.rec), lines_(s.listBox0.edit()) {}
    void run();

private:
    void line(std::size_t i);
    void baseLine(std::string l);
    void pointLine(std::string l);
    void averagingLine(std::size_t i, std::string l);
    // Fields 1 to 13: name, position, heights, code, status and quality figures. Returns B,
    // the instrument height of field 6.
    long double head(std::string& l);
    void skip(std::string& l, int fields) {
        for (int k = 0; k < fields; ++k) NextCommaField(l);
    }
    // A packed DDD.MMSSss angle field (it carries no tag, so a dummy one goes in front).
    static std::string Angle(const std::string& field) { return DmsTextToDegrees("00" + field, false); }
    // Field 19 = 91: the point is a real base, its height raised by its antenna height.
    void makeBase() {
        r_.baseRecord = true;
        r_.method = "RTK";
        r_.realBase = true;
        r_.baseAntennaHeight = r_.antennaHeight;
        r_.ellHeight = GeneralNumber(StrToFloatL(r_.ellHeight) + StrToFloatL(r_.baseAntennaHeight));
    }
    // The run of the averaging variant ends at line i when the next line names another point.
    bool runEndsAt(std::size_t i, const std::string& name) const {
        return i + 1 >= lines_.size() || FirstCommaField(lines_[i + 1]) != name;
    }

    Session& s_;
    CurrentRecord& r_;
    const std::vector<std::string>& lines_;
    bool averaging_ = false;
    bool android_ = false;
    long long runCount_ = 0;
    int lastPercent_ = -1;
};

void RtkTextRead::run() {
    r_.baseRecord = false;
    r_.realBase = false;
    r_.epochs = "1";
    s_.listBox0 = LoadTextLines(PathFromUtf8(s_.currentFileName));
    if (!lines_.empty()) {
        averaging_ = Contains(lines_.front(), "2012");
        android_ = Contains(lines_.front(), "android_egstar");
    }
    runCount_ = 0;
    r_.correction = "CMR+";
    // Every read starts from the reader's own method: a previous file's "CRS" or "RTK" does
    // not pass on to this file's points.
    r_.method = "VRS";

    const std::size_t n = lines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        s_.dispatch.readerLine = i + 1;
        const int percent = static_cast<int>(std::nearbyint(static_cast<double>(i) * 100.0 / static_cast<double>(n)));
        if (percent != lastPercent_) {
            sbarpercent(s_, percent);
            lastPercent_ = percent;
        }
        try {
            line(i);
        } catch (const std::exception&) {
            const std::string name = FirstCommaField(lines_[i]);
            // A failed line that would have closed its run takes the run with it, so that the
            // count does not pass on to the next point's epochs.
            if (averaging_ && runEndsAt(i, name)) runCount_ = 0;
            ShowReaderFailure(s_, Cp1254ToUtf8(name + " Hatal\xFD Nokta!"));
        }
    }
    s_.listBox0.clear();
}

void RtkTextRead::line(std::size_t i) {
    const std::string& l = lines_[i];
    if (Contains(l, "NowBase"))
        baseLine(l);
    else if (StartsWith(l, "Rem"))
        return;
    else if (averaging_)
        averagingLine(i, l);
    else {
        if (android_) r_.method = "CRS";
        pointLine(l);
    }
}

long double RtkTextRead::head(std::string& l) {
    r_.pointName = NextCommaField(l);
    r_.baseName = r_.pointName;
    r_.latitude = Angle(NextCommaField(l));
    r_.longitude = Angle(NextCommaField(l));
    const std::string phaseCentreHeight = NextCommaField(l);
    r_.code = "," + RtkCode(NextCommaField(l));
    const std::string instrumentHeight = NextCommaField(l);
    const long double b = StrToFloatL(instrumentHeight);
    r_.ellHeight = GeneralNumber(StrToFloatL(phaseCentreHeight) - b);
    r_.height = r_.ellHeight;
    if (const char* status = RtkSolutionStatus(StrToInt(NextCommaField(l)))) r_.status = status;
    r_.baseRecord = false;
    r_.hRms = NextCommaField(l);
    r_.vRms = NextCommaField(l);
    r_.satellites = NextCommaField(l);
    r_.pdop = NextCommaField(l);
    r_.date = NextCommaField(l);
    r_.time = NextCommaField(l);
    return b;
}

void RtkTextRead::pointLine(std::string l) {
    const long double b = head(l);
    skip(l, 5);  // fields 14 to 18
    const std::string marker = NextCommaField(l);
    skip(l, 4);  // fields 20 to 23
    r_.antennaHeight = NextCommaField(l);
    if (StrToInt(marker) == 91) makeBase();
    r_.epochs = "1";
    const long long kind = StrToInt(NextCommaField(l));
    if (const char* k = RtkMeasureKind(kind)) r_.measureKind = k;
    if (kind == 2) {
        // The epochs are the integer part of the next number.
        std::string rest = ReplaceAll(l, ".", " ");
        r_.epochs = NextToken(rest);
    }
    s_.antenna.l1 = GeneralNumber(b - StrToFloatL(r_.antennaHeight));
    Stryaz(s_);
}

void RtkTextRead::averagingLine(std::size_t i, std::string l) {
    ++runCount_;
    const long double b = head(l);
    r_.baseRecord = false;
    skip(l, 5);  // fields 14 to 18
    const std::string kindField = NextCommaField(l);
    skip(l, 4);  // fields 20 to 23
    r_.antennaHeight = NextCommaField(l);
    s_.antenna.l1 = GeneralNumber(b - StrToFloatL(r_.antennaHeight));
    const long long kind = StrToInt(kindField);
    if (const char* k = RtkMeasureKind(kind)) r_.measureKind = k;
    if (kind == 91) makeBase();
    if (!runEndsAt(i, r_.pointName)) return;  // the next line's values replace these
    if (runCount_ > 1) r_.measureKind = "MEAN";
    r_.epochs = std::to_string(runCount_);
    runCount_ = 0;
    Stryaz(s_);
}

void RtkTextRead::baseLine(std::string l) {
    r_.baseAntennaHeight = "0";
    r_.baseRecord = true;
    s_.flags.vrsAsRtkFlag = true;
    r_.realBase = true;
    r_.method = "RTK";
    r_.pointName = NextCommaField(l);
    r_.baseName = r_.pointName;
    r_.latitude = Angle(NextCommaField(l));
    r_.longitude = Angle(NextCommaField(l));
    r_.ellHeight = Trim(FormatFixed(StrToFloatL(NextCommaField(l)) - kNowBaseOffset, 10, 4));
    skip(l, 9);  // fields 5 to 13
    r_.time = NextCommaField(l);
    r_.date = NextCommaField(l);
    Stryaz(s_);
}

}  // namespace

void datdosya(Session& s) { RtkTextRead(s).run(); }

}  // namespace tv
