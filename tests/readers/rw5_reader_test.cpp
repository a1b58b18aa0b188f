// RW5 job reader: fixture jobs (CP1254 bytes, CR LF) read through the real record composer,
// with the fixed clock of the test session; grid coordinates are checked against PROJ.

#include <gtest/gtest.h>
#include <proj.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "main/core/text/datetime.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"
#include "main/core/files/dispatcher.h"
#include "main/readers/common/reader_table.h"
#include "main/readers/rw5/rw5_reader.h"
#include "main/readers/common/reader_common.h"
#include "support/fakes.h"
#include "support/record_lines.h"

namespace tv {
namespace {

using Lines = std::vector<std::string>;
using test::Fields;
using test::kBaseLat;
using test::kBaseLon;
using test::kP1Lat;
using test::kP1Lon;
using test::kP2Lat;
using test::kP2Lon;
using test::ExpectLines;
using test::Tm33;

// Positions of the fixtures: packed field text and the decimal degrees it stands for.
constexpr const char* kBaseLatField = "LA40.303012";  // 40.50836667
constexpr const char* kBaseLonField = "LN33.101010";  // 33.16947222

class Rw5Test : public ::testing::Test {
protected:
    test::TestSession ts;
    Session& s = ts.s();
    Tm33 tm;

    std::filesystem::path write(const Lines& lines, const std::string& name = "job.rw5") {
        auto path = ts.folder / name;
        test::WriteFileBytes(path, test::CrLfLines(lines));
        return path;
    }
    std::vector<std::string> read(const Lines& lines, const std::string& name = "job.rw5") {
        s.currentFileName = write(lines, name).string();
        rw5dosya(s);
        return s.listBox1.lines();
    }
    // Registers stand-ins for the RW5 sub-readers that note which one was called.
    std::vector<std::string> called;
    std::size_t linesHandedOver = 0;
    void registerSubReaders() {
        for (const char* name : {"T300dosya", "T310dosya", "T320dosya", "satdosya"}) {
            s.readers.byName[name] = [this, n = std::string(name)](Session& ss) {
                called.push_back(n);
                linesHandedOver = ss.listBox0.size();
            };
        }
    }
};

// ---------------------------------------------------------------------------------------
// Jobs read by the own reading.

TEST_F(Rw5Test, PlainGnssJobGivesItsBaseAndPoints) {
    auto records = read({
        "JB,NMPLAIN,DT06-24-2019,TM10:04:32",
        "--RTK Method: RTK",
        "LS,HR2.000",
        std::string("BP,PNBAZ\xC7,") + kBaseLatField + "," + kBaseLonField + ",EL100.000,AG1.500",
        "GPS,PN1,LA40.303100,LN33.101100,EL100.000,--A\xD0" "A\xC7",
        "--HRMS:0.012 VRMS:0.020 STATUS:F\xDDX SATS:7 PDOP:1.5",
        "--DT06-24-2019",
        "--TM10:05:00",
        // A name holding "G0," and a code "okuma": still a point record, not a comment.
        "GPS,PNG0,LA40.303200,LN33.101200,EL101.000,--okuma",
        "--HRMS:0.150 VRMS:0.200 STATUS:FIXED SATS:9 PDOP:0",
        "--12 okuma",
        "--DT06-24-2019",
        "--TM10:06:00",
    });
    Lines expected = {
        // The base is placed 10 s after the job start; the composer adds its own 2 s.
        "2019-06-24,10:04:44,      BAZ\xC7," + tm.grid(kBaseLat, kBaseLon) +
            ",  98.500,1.500,RTK_REF,40.50836667,33.16947222",
        // Rod height 2.000 - L1 0.1018 = 1.90; height 100 - 1.90 - 0.1018 = 97.9982.
        "2019-06-24,10:05:00,         1," + tm.grid(kP1Lat, kP1Lon) +
            ",  97.998,  1, 1,07,0.012,0.020,1.50,RTCM,RTK,FIXED,MEAS,1.900,40.50861111,33.16972222,A\xD0" "A\xC7",
        "2019-06-24,10:06:00,        G0," + tm.grid(kP2Lat, kP2Lon) +
            ",  98.998, 12, 1,09,0.150,0.200,30.00,RTCM,RTK,FLOAT,MEAN,1.900,40.50888889,33.17000000,okuma",
    };
    ExpectLines(records, expected);
    EXPECT_EQ(s.rec.height, "98.9982");
    EXPECT_TRUE(ts.dialogs.shown.empty());
}

// A job that gives no record (a total-station job of SS/BK lines only, garbage, an empty file)
// is told once, and the project stays as it was: its records, caption and remembered file.
TEST_F(Rw5Test, AJobWithoutGnssPointsIsToldAndChangesNothing) {
    RegisterReaders(s.readers);
    const std::string old = "2019-01-01,00:00:00,       OLD,1.000,2.000,   3.000";
    s.listBox1.add(old);
    s.od1.fileName = "/data/earlier.rw5";
    const Lines jobs[] = {
        {"JB,NMTS,DT06-24-2019,TM10:04:32", "BK,OP1,BP2,BS0.00000,BC0.00000", "SS,OP1,FP3,AR90.0000,ZE90.0000,SD10.000"},
        {"hello", "world"},
        {},
    };
    int n = 0;
    for (const auto& job : jobs) {
        SCOPED_TRACE(n);
        ts.dialogs.shown.clear();
        const auto path = write(job, "none" + std::to_string(n++) + ".rw5");
        OpenByName(s, path);
        EXPECT_EQ(s.listBox1.lines(), (Lines{old}));
        EXPECT_EQ(s.od1.fileName, "/data/earlier.rw5");
        ASSERT_EQ(ts.dialogs.shown.size(), 1u);
        EXPECT_EQ(ts.dialogs.shown[0].text.substr(0, PathToUtf8(path).size()), PathToUtf8(path));
    }
}

TEST_F(Rw5Test, GpsTimeLinesGiveTimesAndEpochsInMillisecondsOrWholeSeconds) {
    auto records = read({
        "JB,NMGT,DT06-24-2019,TM10:04:32",
        "--RTK Method: RTK",
        "LS,HR2.000",
        std::string("BP,PNB1,") + kBaseLatField + "," + kBaseLonField + ",EL100.000,AG1.500",
        "GPS,PN10,LA40.303100,LN33.101100,EL100.000,--",
        "--HRMS:0.012 VRMS:0.020 STATUS:FIXED SATS:12 PDOP:1.5",
        "--GT,PN10,SW2059,ST123456789,EW2059,ET123466789",  // milliseconds, 10 s apart
        // A point named "G0": its time line is still a time line.
        "GPS,PNG0,LA40.303200,LN33.101200,EL101.000,--",
        "--HRMS:0.015 VRMS:0.025 STATUS:FIXED SATS:11 PDOP:1.6",
        "--GT,PNG0,SW2059,ST123500,EW2059,ET123505",  // whole seconds, 5 s apart
    });
    // Week 2059 folds to 11 weeks after 2019-04-07: 2019-06-23; 123456 s later is 06-24 10:17:36.
    // The job starts 15 s before the first point's start; the base 10 s after that (+2 s).
    Lines expected = {
        "2019-06-24,10:17:33,        B1," + tm.grid(kBaseLat, kBaseLon) +
            ",  98.500,1.500,RTK_REF,40.50836667,33.16947222",
        "2019-06-24,10:17:36,        10," + tm.grid(kP1Lat, kP1Lon) +
            ",  97.998, 10, 1,12,0.012,0.020,1.50,RTCM,RTK,FIXED,MEAN,1.900,40.50861111,33.16972222,",
        // The last point is written after the last line.
        "2019-06-24,10:18:20,        G0," + tm.grid(kP2Lat, kP2Lon) +
            ",  98.998,  5, 1,11,0.015,0.025,1.60,RTCM,RTK,FIXED,MEAN,1.900,40.50888889,33.17000000,",
    };
    ExpectLines(records, expected);
    EXPECT_TRUE(s.flags.rw5.dateFromGpsTime);
}

TEST_F(Rw5Test, TopSurvJobPlacesPointsByRandomSteps) {
    ts.random.gen.seed(42);
    auto records = read({
        "JB,NMTOP,DT06-24-2019,TM10:04:32",
        "--TopSURV 8.2.1",
        "LS,HR2.000",
        "GPS,PN1,LA40.303100,LN33.101100,EL100.000,--",
        "--HRMS:0.012 VRMS:0.020 STATUS:FIXED SATS:12 PDOP:1.5",
        "GPS,PN2,LA40.303200,LN33.101200,EL101.000,--",
        "--HRMS:0.015 VRMS:0.025 STATUS:FIXED SATS:11 PDOP:1.6",
    });
    test::SeededRandom same(42);
    DateTime t1 = EncodeDateTime(2019, 6, 24, 10, 4, 32) + TopSurvTimeStepSeconds(same) / 86400.0;
    DateTime t2 = t1 + TopSurvTimeStepSeconds(same) / 86400.0;
    Lines expected = {
        FormatDate(t1) + "," + FormatTime(t1) + ",         1," + tm.grid(kP1Lat, kP1Lon) +
            ", 100.000,  1, 1,12,0.012,0.020,1.50,RTCM,RTK,FIXED,MEAS,1.900,40.50861111,33.16972222,",
        FormatDate(t2) + "," + FormatTime(t2) + ",         2," + tm.grid(kP2Lat, kP2Lon) +
            ", 101.000,  1, 1,11,0.015,0.025,1.60,RTCM,RTK,FIXED,MEAS,1.900,40.50888889,33.17000000,",
    };
    ExpectLines(records, expected);
    EXPECT_EQ(s.antenna.l1, "0.0");
}

TEST(Rw5TimeStep, NormalAroundThirtySecondsAndNeverBackwards) {
    test::SeededRandom random(7);
    const int n = 20000;
    double sum = 0, sum2 = 0, lowest = 1e9;
    for (int i = 0; i < n; ++i) {
        double v = TopSurvTimeStepSeconds(random);
        sum += v;
        sum2 += v * v;
        lowest = std::min(lowest, v);
    }
    double mean = sum / n;
    double sd = std::sqrt(sum2 / n - mean * mean);
    EXPECT_NEAR(mean, 30.0, 0.3);
    EXPECT_NEAR(sd, 10.0, 0.3);
    EXPECT_GE(lowest, 1.0);
}

TEST_F(Rw5Test, SurProBaseTakesItsPositionFromItsGridLine) {
    auto records = read({
        "JB,NMSP,DT06-24-2019,TM10:04:32",
        "--SurPro 7.0",
        "--RTK Method: RTK",
        "LS,HR2.000",
        std::string("BP,PNB1,") + kBaseLatField + "," + kBaseLonField + ",EL100.000,AG1.500",
        "--GS,PNB1,N 4484000.123,E 514321.456,EL98.500",
        "--Base set up",
        "--Rover set up",
        "--Survey",
        "GPS,PN1,LA40.303100,LN33.101100,EL100.000,--",
        "--HRMS:0.012 VRMS:0.020 STATUS:FIXED SATS:12 PDOP:1.5",
        "--GS,PN1,N 4484010.000,E 514330.000,EL98.000",
        "--DT06-24-2019",
        "--TM10:05:00",
    });
    double baseLat = 0, baseLon = 0, lat = 0, lon = 0;
    tm.geographic(514321.456, 4484000.123, baseLat, baseLon);
    tm.geographic(514330.000, 4484010.000, lat, lon);
    // The base keeps its height and its own time (the 10 s shift is taken back; +2 s).
    // Rod height 2.000 - 0.1018 = 1.90, less 0.04 for these jobs; the point's height and
    // position come from its grid line.
    Lines expected = {
        "2019-06-24,10:04:34,        B1,514321.456,4484000.123, 100.000,1.500,RTK_REF,lat,lon",
        "2019-06-24,10:05:00,         1,514330.000,4484010.000,  98.000,  1, 1,12,0.012,0.020,1.50,RTCM,RTK,"
        "FIXED,MEAS,1.860,lat,lon,",
    };
    auto g0 = Fields(records.at(0)), g1 = Fields(records.at(1));
    EXPECT_NEAR(StrToFloat(g0.at(8)), baseLat, 1e-8);
    EXPECT_NEAR(StrToFloat(g0.at(9)), baseLon, 1e-8);
    EXPECT_NEAR(StrToFloat(g1.at(17)), lat, 1e-8);
    EXPECT_NEAR(StrToFloat(g1.at(18)), lon, 1e-8);
    // The rest of the lines exactly (the geographic fields as found).
    expected[0] = ReplaceAll(expected[0], "lat,lon", g0[8] + "," + g0[9]);
    expected[1] = ReplaceAll(expected[1], "lat,lon", g1[17] + "," + g1[18]);
    ExpectLines(records, expected);
    EXPECT_TRUE(s.rec.keepBaseHeight);
}

TEST_F(Rw5Test, SurProBaseWithoutPointFiveLinesOnGivesNoLine) {
    // The fifth line after the base lies past the end of the job: it does not hold a point.
    auto records = read({
        "JB,NMSP,DT06-24-2019,TM10:04:32",
        "--SurPro 7.0",
        std::string("BP,PNB1,") + kBaseLatField + "," + kBaseLonField + ",EL100.000,AG1.500",
        "--GS,PNB1,N 4484000.123,E 514321.456,EL98.500",
    });
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(ts.dialogs.shown.empty());
}

// A height field tagged "E," instead of "EL" is still the ellipsoidal height.
TEST_F(Rw5Test, PointHeightTaggedEIsTheEllipsoidalHeight) {
    auto records = read({
        "JB,NME,DT06-24-2019,TM10:04:32",
        "--RTK Method: RTK",
        "LS,HR2.000",
        "GPS,PN1,LA40.303100,LN33.101100,E,100.000,--A",
        "--HRMS:0.012 VRMS:0.020 STATUS:FIXED SATS:12 PDOP:1.5",
        "--DT06-24-2019",
        "--TM10:05:00",
    });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Fields(records[0])[5], "  97.998");
    EXPECT_EQ(Fields(records[0])[19], "A");
}

TEST_F(Rw5Test, SurPadJobSkipsTwoQualityTokensAndTakesOffTheSlantOffset) {
    auto records = read({
        "JB,NMPAD,DT06-24-2019,TM10:04:32",
        "--SurPad Ver 4.2",
        "--RTK Method: RTK",
        "--Antenna Type: [X],RA0.0800m,SHMP0.0500m,L10.0600m",
        "LS,HR2.000",
        "GPS,PN1,LA40.303100,LN33.101100,EL100.000,--",
        "--HRMS:0.012 VRMS:0.020 STATUS:FIXED SATS:12 AGE:1 PDOP:1.5",
        "--DT06-24-2019",
        "--TM10:05:00",
    });
    // 100 - SHMP 0.05 - 1.94 - L1 0.06 = 97.95.
    Lines expected = {
        "2019-06-24,10:05:00,         1," + tm.grid(kP1Lat, kP1Lon) +
            ",  97.950,  1, 1,12,0.012,0.020,1.50,RTCM,RTK,FIXED,MEAS,1.940,40.50861111,33.16972222,",
    };
    ExpectLines(records, expected);
    EXPECT_EQ(s.antenna.radius, "0.0800");
    EXPECT_EQ(s.antenna.shmp, "0.0500");
    EXPECT_EQ(s.antenna.l1, "0.0600");
}

TEST_F(Rw5Test, GeoSurvJobUsesLocalTimesAndKeepsTheEllipsoidalHeight) {
    auto records = read({
        "JB,NMGEO,DT06-24-2019,TM10:04:32",
        "--GeoSurv Version 2.0",
        "--RTK Method: RTK",
        "LS,HR2.000",
        "GPS,PN1,LA40.303100,LN33.101100,EL100.000,--",
        "--HRMS:0.012 VRMS:0.020 STATUS:FIXED SATS:12 PDOP:1.5",
        "--GT,PN1,SW2059,ST123456789,EW2059,ET123466789",
        "--DT06-24-2019",
        "--TM10:05:00",
    });
    // Rod height 2.000 - 0.1018 - 0.05 = 1.85; epochs from the GPS time line, time from "--TM".
    Lines expected = {
        "2019-06-24,10:05:00,         1," + tm.grid(kP1Lat, kP1Lon) +
            ", 100.000, 10, 1,12,0.012,0.020,1.50,RTCM,RTK,FIXED,MEAN,1.850,40.50861111,33.16972222,",
    };
    ExpectLines(records, expected);
}

TEST_F(Rw5Test, BaseAntennaHeightAndSurvXHeights) {
    struct Case {
        Lines lines;
        const char* height;         // base line field 5
        const char* antennaHeight;  // base line field 6
    };
    const std::string bp = std::string("BP,PNB1,") + kBaseLatField + "," + kBaseLonField + ",EL100.000";
    const Case cases[] = {
        {{"--RTK Method: RTK", bp + ",AG1.500"}, "  98.500", "1.500"},
        // A zero antenna height takes the further value of the line.
        {{"--RTK Method: RTK", bp + ",AG0.000,PA1.650"}, "  98.350", "1.650"},
        {{"--RTK Method: RTK", bp + ",AG1.500,PA0.005"}, "  98.500", "1.500"},
        // Base antenna heights from comment lines.
        {{"--RTK Method: RTK", "--Entered Base HR: 1.600 m", bp}, "  98.400", "1.600"},
        {{"--RTK Method: RTK", "--Base Rod Hgt: 1.700", bp}, "  98.300", "1.700"},
        // These jobs measure the base to its L1 centre: 100 - 0.07 - 1.5.
        {{"--SurvX Version 2.1", "--RTK Method: RTK", bp + ",AG1.500"}, "  98.430", "1.500"},
        // With this radio the further value adds to the antenna height.
        {{"[ZMax GPS UHF]", "--RTK Method: RTK", bp + ",AG1.500,PA0.100"}, "  98.400", "1.600"},
    };
    for (const auto& c : cases) {
        s.listBox1.clear();
        s.rec.previousBase.clear();
        auto records = read(c.lines);
        ASSERT_EQ(records.size(), 1u) << c.lines.back();
        auto f = Fields(records[0]);
        EXPECT_EQ(f[5], c.height) << c.lines.back();
        EXPECT_EQ(f[6], c.antennaHeight) << c.lines.back();
    }
}

// The comment lines of a point: each case puts lines before or after one point record and
// names record fields and what they must hold.
TEST_F(Rw5Test, CommentLinesFillThePoint) {
    const std::string hrms = "--HRMS:0.012 VRMS:0.020 STATUS:FLOAT SATS:12 PDOP:1.5";
    struct Case {
        Lines before, after;
        std::vector<std::pair<int, std::string>> fields;
    };
    const Case cases[] = {
        {{}, {"--RMS:0.020 m Sats Satellite11 a b PDOP=1.80"},
         {{8, "11"}, {9, "0.020"}, {10, "0.030"}, {11, "1.80"}, {14, "FIXED"}}},
        {{}, {"--RMS:0.060 m Sats Satellite11 a b PDOP=1.80"}, {{14, "FLOAT"}}},
        {{}, {"--HSDV:0.012 VSDV:0.020 STATUS:fix SATS:9 PDOP:2.0"}, {{8, "09"}, {14, "FIXED"}, {11, "2.00"}}},
        // Commas, semicolons and quotes part tokens as blanks do, and runs of them count once.
        {{}, {"--HRMS:0.013;VRMS:0.021 , STATUS:\"FIXED\"   SATS:8 ; PDOP:1.7"},
         {{8, "08"}, {9, "0.013"}, {10, "0.021"}, {11, "1.70"}, {14, "FIXED"}}},
        {{},
         {hrms, "--HRMS Avg: 0.008", "--VRMS Avg: 0.012", "--PDOP Avg: 1.1", "--Number of Sats Used Avg: 13"},
         {{8, "13"}, {9, "0.008"}, {10, "0.012"}, {11, "1.10"}, {15, "MEAN"}}},
        {{}, {hrms, "--Number of Satellites Avg: 15"}, {{8, "15"}, {15, "MEAN"}}},
        {{}, {hrms, "--Ortalama uydu sayisi ort. 14"}, {{8, "14"}}},
        {{}, {hrms, "--Fixed Readings: 12"}, {{6, " 12"}, {14, "FIXED"}, {15, "MEAN"}}},
        {{}, {hrms, "--15 Fixed Readings"}, {{6, " 15"}, {14, "FIXED"}}},
        {{}, {hrms, "--G0,(Average)"}, {{6, " 10"}, {14, "FIXED"}, {15, "MEAN"}}},
        {{}, {hrms, "--Valid Readings: 5 of 5"}, {{6, "  5"}, {15, "MEAN"}}},
        {{}, {hrms, "--ModeType: VRS CMRP"}, {{12, "CMR+"}, {13, "VRS"}}},
        {{"--RTK Method: Network VRS"}, {hrms}, {{12, "RTCM"}, {13, "VRS"}}},
        {{"--RTK Method: RTK CMR+"}, {hrms}, {{12, "CMR+"}, {13, "RTK"}}},
        // 100 - 1.800 - 0.1018
        {{"--Entered Rover HR: 1.800 m"}, {hrms}, {{5, "  98.098"}, {16, "1.800"}}},
        // An offset point keeps no height.
        {{"--Offset GPS"}, {hrms}, {{5, "   0.000"}}},
    };
    for (const auto& c : cases) {
        s.listBox1.clear();
        Lines job = {"JB,NMK,DT06-24-2019,TM10:04:32", "--RTK Method: RTK", "LS,HR2.000"};
        job.insert(job.end(), c.before.begin(), c.before.end());
        job.push_back("GPS,PN1,LA40.303100,LN33.101100,EL100.000,--");
        job.insert(job.end(), c.after.begin(), c.after.end());
        job.push_back("--DT06-24-2019");
        job.push_back("--TM10:05:00");
        const std::string label = (c.before.empty() ? std::string() : c.before[0]) + " / " + c.after.back();
        auto records = read(job);
        ASSERT_EQ(records.size(), 1u) << label;
        auto f = Fields(records[0]);
        for (const auto& [index, value] : c.fields) EXPECT_EQ(f.at(index), value) << "field " << index << ": " << label;
        EXPECT_TRUE(ts.dialogs.shown.empty()) << label;
    }
}

TEST_F(Rw5Test, NamelessBaseWithoutJobLineIsReferenceAtTheCurrentTime) {
    auto records = read({std::string("BP,,") + kBaseLatField + "," + kBaseLonField + ",EL100.000,AG1.500"});
    // The base is placed 10 s after now, and the composer adds 2 s.
    DateTime t = ts.clock.value + 12 / 86400.0;
    Lines expected = {
        FormatDate(t) + "," + FormatTime(t) + ",       REF," + tm.grid(kBaseLat, kBaseLon) +
            ",  98.500,1.500,RTK_REF,40.50836667,33.16947222",
    };
    ExpectLines(records, expected);
}

// A line setup that also holds a job record is no job line: the job starts now.
TEST_F(Rw5Test, LineSetupHoldingAJobRecordIsNoJobLine) {
    auto records = read({"LS,HR2.000,JB,NMX,DT06-24-2019,TM10:04:32",
                         std::string("BP,PNB1,") + kBaseLatField + "," + kBaseLonField + ",EL100.000,AG1.500"});
    ASSERT_EQ(records.size(), 1u);
    DateTime t = ts.clock.value + 12 / 86400.0;
    EXPECT_EQ(Fields(records[0])[0], FormatDate(t));
    EXPECT_EQ(Fields(records[0])[1], FormatTime(t));
    EXPECT_TRUE(ts.dialogs.shown.empty());
}

TEST_F(Rw5Test, NamelessBaseAfterTheFirstPassEndedIsNoBase) {
    for (const char* marker : {"--TopSURV 8.2.1", "--MAGNET Field 5.1"}) {
        auto records = read({marker, std::string("BP,,") + kBaseLatField + "," + kBaseLonField + ",EL100.000"});
        EXPECT_TRUE(records.empty()) << marker;
    }
}

TEST_F(Rw5Test, ZoltAnywhereInALineMarksTheJob) {
    read({"JB,NMX,DT06-24-2019,TM10:04:32", "--Code list: ROADZOLTS"});
    EXPECT_TRUE(s.flags.rw5.zoltJob);
}

// ---------------------------------------------------------------------------------------
// Failures.

TEST_F(Rw5Test, JobBreakingOnItsFifthLineKeepsWhatCameBeforeAndShowsOneMessage) {
    auto records = read({
        std::string("BP,PNB1,") + kBaseLatField + "," + kBaseLonField + ",EL100.000,AG1.500",
        "GPS,PN1,LA40.303100,LN33.101100,EL100.000,--",
        "--HRMS:0.012 VRMS:0.020 STATUS:FIXED SATS:12 PDOP:1.5",
        "--GT,PN1,SW2059,ST123456789,EW2059,ET123466789",
        "GPS,PN2,LA40.303200,LN33.101200,ELx100.000,--",  // height is no number
        "--HRMS:0.015 VRMS:0.025 STATUS:FIXED SATS:11 PDOP:1.6",
        "--GT,PN2,SW2059,ST123460000,EW2059,ET123470000",
    });
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(IsBaseLine(records[0]));
    EXPECT_EQ(Fields(records[1])[2], "         1");
    ASSERT_EQ(ts.dialogs.shown.size(), 1u);
    EXPECT_TRUE(ts.dialogs.shown[0].plain);
    EXPECT_FALSE(ts.dialogs.shown[0].text.empty());
}

TEST_F(Rw5Test, BadJobLineRaisesFromTheFirstPass) {
    EXPECT_ANY_THROW(read({"JB,NMX,DTxx-24-2019,TM10:04:32", "GPS,PN1,LA40.303100,LN33.101100,EL100.000,--"}));
    EXPECT_TRUE(s.listBox1.empty());
    EXPECT_TRUE(ts.dialogs.shown.empty());
}

TEST_F(Rw5Test, MissingFileRaises) {
    s.currentFileName = (ts.folder / "none.rw5").string();
    EXPECT_ANY_THROW(rw5dosya(s));
}

// ---------------------------------------------------------------------------------------
// Antenna constants.

struct AntennaCase {
    const char* line;
    const char* radius;
    const char* shmp;
    const char* l1;
};

TEST_F(Rw5Test, AntennaLinesSetTheConstants) {
    const AntennaCase cases[] = {
        {"--Antenna Type: [],RA0.0000m,SHMP0.0000m,L10.0000m", "0.0000", "0.0000", "0.0000"},
        {"--Antenna Type: [X],RA0.0800m,SHMP0.0500m,L10.0600m", "0.0800", "0.0500", "0.0600"},
        {"--Antenna:,a,b,SHMP = 0.050,L1   = 0.060,Radius=0.080", "0.080", "0.050", "0.060"},
        {"--Antenna Type: [ZMax GPS UHF]", "0.090", "0.000", "0.362"},
        {"--Antenna Type: PM500", "0.087", "0.0357", "0.1010"},
        {"--Antenna Type: Epoch 50", "0.087", "0.024", "0.107"},
    };
    for (const auto& c : cases) {
        s.antenna = AntennaConstants{};
        read({c.line});
        EXPECT_EQ(s.antenna.radius, c.radius) << c.line;
        EXPECT_EQ(s.antenna.shmp, c.shmp) << c.line;
        EXPECT_EQ(s.antenna.l1, c.l1) << c.line;
    }
}

TEST_F(Rw5Test, BareAntennaLineKeepsTheConstantsForTheNextPoint) {
    auto records = read({
        "JB,NMANT,DT06-24-2019,TM10:04:32",
        "--RTK Method: RTK",
        "--Antenna Type: [X],RA0.0800m,SHMP0.0500m,L10.0600m",
        "--Antenna Type:",
        "LS,HR2.000",
        "GPS,PN1,LA40.303100,LN33.101100,EL100.000,--",
        "--HRMS:0.012 VRMS:0.020 STATUS:FIXED SATS:12 PDOP:1.5",
        "--DT06-24-2019",
        "--TM10:05:00",
    });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Fields(records[0])[5], "  98.000");  // 100 - 1.94 - 0.06
    EXPECT_EQ(s.antenna.radius, "0.0800");
    EXPECT_EQ(s.antenna.shmp, "0.0500");
    EXPECT_EQ(s.antenna.l1, "0.0600");
    EXPECT_TRUE(ts.dialogs.shown.empty());
}

TEST_F(Rw5Test, Ant111MarkerSetsOnlyTheConstants) {
    registerSubReaders();
    // It ends the first pass: a marker after it is not seen.
    read({"JB,NMX,DT06-24-2019,TM10:04:32", "--Antenna Type: [AT111]", "--LandStar Version 8.0"});
    EXPECT_TRUE(called.empty());
    EXPECT_EQ(s.antenna.l1, "0.0207");
    EXPECT_EQ(s.antenna.shmp, "0.0520");
    EXPECT_EQ(s.antenna.radius, "0.0658");
}

// ---------------------------------------------------------------------------------------
// Hand-over to the sub-readers.

struct HandOverCase {
    const char* marker;
    const char* reader;
    const char* l1;  // antenna constants after the first pass
    const char* shmp;
    const char* radius;
    std::function<bool(const Session&)> flag;
};

TEST_F(Rw5Test, EachMarkerHandsTheJobToItsSubReader) {
    const HandOverCase cases[] = {
        {"--Hi-Survey Version 2.0", "T320dosya", "0.1018", "0", "0", [](const Session& x) { return x.flags.rw5.hiSurveyJob; }},
        {"--M-Survey Version 1.0", "T310dosya", "0.1018", "0", "0", [](const Session& x) { return x.flags.rw5.mSurveyJob; }},
        {"--RTK GO 3.1", "T320dosya", "0.1018", "0", "0", [](const Session& x) { return x.flags.rw5.rtkGoJob; }},
        {"--SurvStar 5", "T320dosya", "0.1018", "0", "0", [](const Session& x) { return x.flags.rw5.rtkGoJob; }},
        {"[FJD Trion]", "T320dosya", "0.1018", "0", "0", [](const Session& x) { return x.flags.rw5.fjdJob; }},
        {"--Nuwa Version 2", "T320dosya", "0.1018", "0", "0", [](const Session& x) { return x.flags.nuwaJob; }},
        {"--Satlab Geosolutions, SLC", "satdosya", "0.08474", "0.000", "0.13",
         [](const Session& x) { return x.flags.rw5.satlabJob; }},
        {"--S-survey Version 3", "T310dosya", "0.0655", "0.000", "0.124", [](const Session& x) { return x.rec.keepTime2; }},
        {"--LandStar Version 8.0", "T300dosya", "0.1018", "0", "0", [](const Session& x) { return x.flags.landStarJob; }},
        {"--Equipment:T300,SN1", "T300dosya", "0.0000", "0.071", "0.079", [](const Session& x) { return x.rec.keepTime1; }},
        {"--Equipment:N3,SN1", "T300dosya", "0.0000", "0.071", "0.079", [](const Session& x) { return x.rec.keepTime1; }},
        {"--Equipment:F8,SN1", "T300dosya", "0.080", "0.0000", "0.124", [](const Session& x) { return x.rec.keepTime1; }},
        {"--Equipment: F8,SN1", "T300dosya", "0.0800", "0.0000", "0.124", [](const Session& x) { return x.rec.keepTime1; }},
        {"--App:Survey Master,Version:8.1", "T300dosya", "0.0000", "0.071", "0.079",
         [](const Session& x) { return x.rec.keepTime1; }},
        {"--Stonex Cube 4.0", "T300dosya", "0.0924", "0.0572", "0.0756",
         [](const Session& x) { return x.rec.keepTime1 && x.flags.rw5.stonexJob; }},
        {"--Antenna Type: [AT202],RA0.0000m", "T300dosya", "0.07265", "0.0571", "0.69",
         [](const Session& x) { return x.rec.keepTime1 && x.flags.decimalCommaJob; }},
        {"--Antenna Type: [AT100],RA0.0000m", "T300dosya", "0.07265", "0.0571", "0.69",
         [](const Session& x) { return x.rec.keepTime1 && x.flags.decimalCommaJob; }},
    };
    registerSubReaders();
    for (const auto& c : cases) {
        called.clear();
        s.antenna = AntennaConstants{};
        auto records = read({"JB,NMX,DT06-24-2019,TM10:04:32", c.marker});
        ASSERT_EQ(called.size(), 1u) << c.marker;
        EXPECT_EQ(called[0], c.reader) << c.marker;
        EXPECT_EQ(linesHandedOver, 2u) << c.marker;
        EXPECT_TRUE(c.flag(s)) << c.marker;
        EXPECT_EQ(s.antenna.l1, c.l1) << c.marker;
        EXPECT_EQ(s.antenna.shmp, c.shmp) << c.marker;
        EXPECT_EQ(s.antenna.radius, c.radius) << c.marker;
        EXPECT_TRUE(records.empty()) << c.marker;
    }
}

TEST_F(Rw5Test, HandOverOrderDecidesBetweenMarkers) {
    struct Case {
        Lines lines;
        const char* reader;
    };
    const Case cases[] = {
        // The first ending marker ends the pass: later markers are not seen.
        {{"[FJD Trion]", "--LandStar Version 8.0"}, "T320dosya"},
        // A marker before the first ending marker counts, and M-Survey is tested first.
        {{"--M-Survey Version 1.0", "[FJD Trion]", "--Hi-Survey Version 2.0"}, "T310dosya"},
        {{"--LandStar Version 8.0", "--Equipment:T300"}, "T300dosya"},
        {{"--Hi-Survey Version 2.0", "Satlab Geosolutions, SLC"}, "T320dosya"},
        {{"--Equipment:T300", "--S-survey Version 3"}, "T310dosya"},
        // Markers are found anywhere in a line.
        {{"x --y ---M-Survey Version 1.0"}, "T310dosya"},
        {{"x [[FJD"}, "T320dosya"},
        {{"text, Satlab Geosolutions, SLC"}, "satdosya"},
    };
    registerSubReaders();
    for (const auto& c : cases) {
        called.clear();
        read(c.lines);
        ASSERT_EQ(called.size(), 1u) << c.lines[0];
        EXPECT_EQ(called[0], c.reader) << c.lines[0];
    }
}

TEST_F(Rw5Test, FlagsOfOneJobDoNotCarryToTheNext) {
    registerSubReaders();
    read({"--M-Survey Version 1.0"}, "a.rw5");
    ASSERT_EQ(called, Lines{"T310dosya"});
    auto records = read({
        "JB,NMX,DT06-24-2019,TM10:04:32",
        "LS,HR2.000",
        "GPS,PN1,LA40.303100,LN33.101100,EL100.000,--",
        "--HRMS:0.012 VRMS:0.020 STATUS:FIXED SATS:12 PDOP:1.5",
        "--DT06-24-2019",
        "--TM10:05:00",
    }, "b.rw5");
    EXPECT_EQ(called, Lines{"T310dosya"});
    EXPECT_EQ(records.size(), 1u);
    EXPECT_FALSE(s.flags.rw5.mSurveyJob);
}

TEST_F(Rw5Test, JobOfAMissingSubReaderIsRefused) {
    auto records = read({"JB,NMX,DT06-24-2019,TM10:04:32", "--Hi-Survey Version 2.0"});
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(ts.dialogs.shown.size(), 1u);
    const auto& m = ts.dialogs.shown[0];
    EXPECT_EQ(m.text, s.currentFileName + "\r" + "Dosyası istenen yapıda değil!");
    EXPECT_EQ(m.caption, "Uyarı");
    EXPECT_EQ(m.flags & mb::IconMask, mb::IconWarning);
}

TEST(Rw5Lines, SplitAtEveryKindOfLineBreak) {
    auto folder = test::MakeScratchFolder("rw5lines");
    auto p = folder / "l.rw5";
    test::WriteFileBytes(p, "a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(LoadTextLines(p), (Lines{"a", "b", "c", "d", "", "e"}));
    test::WriteFileBytes(p, "");
    EXPECT_TRUE(LoadTextLines(p).empty());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The demo job that scripts/make-demo-job.sh writes reads cleanly: its base and eight points.
TEST_F(Rw5Test, DemoJobOfTheScriptReads) {
    auto file = ts.folder / "demo.rw5";
    std::string command = std::string("bash '") + TARVOLINE_SOURCE_DIR + "/scripts/make-demo-job.sh' '" + file.string() +
                          "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    s.currentFileName = file.string();
    rw5dosya(s);
    const auto& records = s.listBox1.lines();
    ASSERT_EQ(records.size(), 9u);
    EXPECT_TRUE(ts.dialogs.shown.empty());
    EXPECT_TRUE(IsBaseLine(records[0]));
    EXPECT_EQ(Fields(records[0])[2], "      BAZ1");
    auto third = Fields(records[3]);
    EXPECT_EQ(third[2], "         3");
    EXPECT_EQ(third[6], " 10");
    EXPECT_EQ(third[15], "MEAN");
    auto last = Fields(records[8]);
    EXPECT_EQ(last[1], "09:19:51");
    EXPECT_EQ(last[15], "MEAN");
    EXPECT_EQ(last[19], "\xDDN\xDE");
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Opened by name, an RW5 job goes through the dispatcher to this reader; a failure of the own
// reading is shown once (by the reader), a failure of the first pass once (by the dispatcher).
TEST_F(Rw5Test, OpenedByNameThroughTheDispatcher) {
    RegisterReaders(s.readers);
    const std::string bp = std::string("BP,PNB1,") + kBaseLatField + "," + kBaseLonField + ",EL100.000,AG1.500";
    OpenByName(s, write({"JB,NMX,DT06-24-2019,TM10:04:32", "--RTK Method: RTK", bp}, "a.rw5"));
    EXPECT_EQ(s.listBox1.size(), 1u);
    EXPECT_TRUE(ts.dialogs.shown.empty());

    OpenByName(s, write({"JB,NMX,DT06-24-2019,TM10:04:32", "LS,HRx"}, "b.rw5"));
    EXPECT_EQ(s.listBox1.size(), 1u);
    EXPECT_EQ(ts.dialogs.shown.size(), 1u);

    OpenByName(s, write({"JB,NMX,DTxx-24-2019,TM10:04:32", bp}, "c.rw5"));
    EXPECT_EQ(s.listBox1.size(), 1u);
    EXPECT_EQ(ts.dialogs.shown.size(), 2u);
    EXPECT_TRUE(ts.dialogs.shown.back().plain);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A job big enough that its point lines are cut ahead in several windows and pieces: points
// walking through the zone, new bases now and then, and the lines the reading in order has to
// meet itself (rewritten separators, a base height in a point line, an unreadable height).
Lines BigJob(int points, int unreadableAt) {
    Lines job = {"JB,NMBIG,DT05-14-2024,TM07:30:00", "--RTK Method: RTK, Radio",
                 "--Antenna Type: [GNSS ROVER],RA0.0800m,SHMP0.0450m,L10.0620m", "LS,HR2.000"};
    auto packed = [](int degrees, long long units) {
        // degrees, then minutes, seconds and their fraction packed after the point.
        const long long minutes = units / 600000 % 60, seconds = units / 10000 % 60, fraction = units % 10000;
        char text[40];
        std::snprintf(text, sizeof text, "%d.%02lld%02lld%04lld", degrees, minutes, seconds, fraction);
        return std::string(text);
    };
    for (int k = 1; k <= points; ++k) {
        const std::string lat = "LA" + packed(39, 16000000LL + k * 37LL), lon = "LN" + packed(34, 200000LL + k * 53LL);
        if (k % 5000 == 1)
            job.push_back("BP,PNB" + std::to_string(k) + "," + lat + "," + lon + ",EL1215.949,AG1.650");
        std::string name = "P" + std::to_string(k);
        std::string height = "EL" + std::to_string(1200 + k % 97) + "." + std::to_string(100 + k % 900);
        if (k == unreadableAt) height = "ELx";
        std::string point = "GPS,PN" + name + "," + lat + "," + lon + "," + height + ",--" + (k % 3 ? "YOL" : "\xC7\x45\xDE");
        if (k % 1000 == 7) point = "GPS,,PN" + name + ",," + lat + "," + lon + "," + height + ",--SINIR";
        if (k % 1000 == 8) point += ", ,B";
        if (k % 1000 == 9) point += " --Entered Base HR: 1.700";
        job.push_back(point);
        job.push_back(std::string("--HRMS:0.0") + std::to_string(10 + k % 20) + " VRMS:0.041 STATUS:" +
                      (k % 1000 == 11 ? "F\xDDX" : "FIXED") + " SATS:" + std::to_string(8 + k % 14) + " PDOP:1." +
                      std::to_string(k % 10));
        job.push_back("--Valid Readings: 1 of 1");
        job.push_back("--DT05-14-2024");
        const int second = 10 + k * 7;
        char tm[32];
        std::snprintf(tm, sizeof tm, "--TM%02d:%02d:%02d", 7 + second / 3600 % 12, second / 60 % 60, second % 60);
        job.push_back(tm);
    }
    return job;
}

struct BigRead {
    Lines records;
    std::vector<std::string> messages;
    std::string easting, northing;
};

BigRead ReadBig(const Lines& job, int workers) {
    test::TestSession ts;
    Session& s = ts.s();
    s.workers = workers;
    const auto path = ts.folder / "big.rw5";
    test::WriteFileBytes(path, test::CrLfLines(job));
    s.currentFileName = path.string();
    rw5dosya(s);
    BigRead r{s.listBox1.lines(), {}, s.rec.easting, s.rec.northing};
    // The messages without the scratch folder, which differs from session to session.
    for (const auto& m : ts.dialogs.shown) r.messages.push_back(m.text.substr(m.text.find("big.rw5")));
    return r;
}

// Cut ahead on four threads, a big job gives what the reading line by line on one thread gives
// (the same lines, and the same failure where a point does not read).
TEST(Rw5BigJob, PiecesGiveWhatOneThreadGives) {
    for (int unreadableAt : {0, 15500}) {
        const Lines job = BigJob(16000, unreadableAt);
        const BigRead one = ReadBig(job, 1), four = ReadBig(job, 4);
        EXPECT_EQ(four.records, one.records);
        EXPECT_EQ(four.messages, one.messages);
        EXPECT_EQ(four.easting, one.easting);
        EXPECT_EQ(four.northing, one.northing);
        EXPECT_EQ(one.messages.size(), unreadableAt ? 1u : 0u);
        EXPECT_GT(one.records.size(), unreadableAt ? 15000u : 16000u);
    }
}

}  // namespace
}  // namespace tv
