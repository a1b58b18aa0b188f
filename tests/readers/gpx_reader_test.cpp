// GPX reader: fixture files written by the tests (UTF-8), read through the dispatcher and the
// real record composer with the fixed clock of the test session (2025-12-09 12:00:00).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "main/core/files/dispatcher.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"
#include "main/readers/exchange/gpx_reader.h"
#include "main/readers/common/reader_table.h"
#include "support/fakes.h"

namespace tv {
namespace {

using Lines = std::vector<std::string>;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto p = line.find(',', start);
        out.push_back(line.substr(start, p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

class GpxTest : public ::testing::Test {
protected:
    test::TestSession ts;
    Session& s = ts.s();

    GpxTest() { RegisterReaders(s.readers); }
    std::filesystem::path write(const std::string& text, const std::string& name = "track.gpx") {
        auto path = ts.folder / name;
        test::WriteFileBytes(path, text);
        return path;
    }
    Lines open(const std::string& text) {
        OpenByName(s, write(text));
        return s.listBox1.lines();
    }
    // The records in the order of the file (the list sorts them by date first, and all carry
    // the same time): by name.
    std::string fieldOf(const Lines& records, const std::string& name, std::size_t field) {
        for (const auto& r : records)
            if (Trim(Fields(r)[2]) == name) return Fields(r)[field];
        return "<none>";
    }
};

// The record lines without their grid easting and northing (fields 4 and 5).
Lines WithoutGrid(const Lines& records) {
    Lines out;
    for (const auto& r : records) {
        auto f = Fields(r);
        std::string l;
        for (std::size_t i = 0; i < f.size(); ++i)
            if (i != 3 && i != 4) l += (l.empty() && i == 0 ? "" : ",") + f[i];
        out.push_back(l);
    }
    return out;
}

const char kFixed[] = "  1, 1,10,0.000,0.000,0.00,SPP,NIL,FIX,MEAS,0.000,";

TEST_F(GpxTest, LayoutPutsEveryElementOnLinesOfItsOwn) {
    auto layout = LayOutXmlFile(write(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- made by hand -->
<gpx version="1.1"><wpt lat="1" lon="2"><name> A &amp; B
 </name><sym/><desc><![CDATA[x<y]]></desc></wpt><trk><trkseg/></trk></gpx>)"));
    const Lines want = {
        "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>",
        "<gpx version=\"1.1\">",
        "  <wpt lat=\"1\" lon=\"2\">",
        "    <name>",
        "      A & B",
        "    </name>",
        "    <sym/>",
        "    <desc>",
        "      x<y",
        "    </desc>",
        "  </wpt>",
        "  <trk>",
        "    <trkseg/>",
        "  </trk>",
        "</gpx>",
    };
    EXPECT_EQ(layout.lines, want);
    const std::vector<bool> text = {false, false, false, false, true,  false, false, false,
                                    true,  false, false, false, false, false, false};
    EXPECT_EQ(layout.textLine, text);
}

// An attribute's value is written back escaped, so the line still reads as the tag it was.
TEST_F(GpxTest, LayoutKeepsAttributeValuesEscaped) {
    auto layout = LayOutXmlFile(write(R"(<gpx><wpt lat="1" lon="2" note="a&amp;b &lt;c&gt; &quot;q&quot;" k='x"y'/></gpx>)"));
    const Lines want = {
        "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>",
        "<gpx>",
        "  <wpt lat=\"1\" lon=\"2\" note=\"a&amp;b &lt;c&gt; &quot;q&quot;\" k=\"x&quot;y\"/>",
        "</gpx>",
    };
    EXPECT_EQ(layout.lines, want);
}

TEST_F(GpxTest, WaypointsAndTrackPointsBecomePointRecords) {
    auto records = open(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"hand\">\n"
        // the file's time is ignored; the comment becomes the code, in the code page
        "  <wpt lat=\"40.5\" lon=\"33.25\"><ele>912.5</ele><time>2019-01-01T00:00:00Z</time>"
        "<name>W1</name><cmt> k\xC3\xB6\xC5\x9F" "e </cmt></wpt>\n"
        // longitude first: attributes are taken by name; no elevation: W1's
        "  <wpt lon=\"40.52\" lat=\"33.27\"><name>W2</name></wpt>\n"
        "  <trk><name>Road</name>\n"
        "    <trkseg>\n"
        "      <trkpt lat=\"40.51\" lon=\"33.26\"><ele>900</ele><cmt>ignored</cmt></trkpt>\n"
        "      <trkpt lat=\"40.511\" lon=\"33.261\"><ele>901</ele><name>Own</name></trkpt>\n"
        "    </trkseg>\n"
        "    <trkseg><trkpt lat=\"40.512\" lon=\"33.262\"><ele>902</ele></trkpt></trkseg>\n"
        "  </trk>\n"
        "</gpx>\n");
    EXPECT_TRUE(ts.dialogs.shown.empty());
    std::string fixed = kFixed;
    EXPECT_EQ(WithoutGrid(records), (Lines{
        "2025-12-09,12:00:00,        W1, 912.500," + fixed + "40.5,33.25,k\xF6\xFE" "e",
        "2025-12-09,12:00:00,        W2, 912.500," + fixed + "33.27,40.52,",
        "2025-12-09,12:00:00,       Own, 901.000," + fixed + "40.511,33.261,",
        "2025-12-09,12:00:00,   TRK0001, 900.000," + fixed + "40.51,33.26,",
        "2025-12-09,12:00:00,   TRK0002, 902.000," + fixed + "40.512,33.262,",
    }));
}

// Names are kept whole ("WP 2" stays "WP 2"; a comma becomes a blank), and latitude and
// longitude are the attributes of those names wherever they stand in the tag.
TEST_F(GpxTest, NamesStayWholeAndPositionsAreTakenByAttributeName) {
    auto records = open("<gpx>"
                        "<wpt lon=\"33.12\" lat=\"40.52\"><ele>5</ele><name>WP 2</name></wpt>"
                        "<wpt ele=\"1\" lon=\"33.13\" x=\"9\" lat=\"40.53\"><name>North, east</name></wpt>"
                        "</gpx>");
    ASSERT_EQ(records.size(), 2u);
    auto a = Fields(records[0]), b = Fields(records[1]);
    EXPECT_EQ(a[2], "      WP 2");
    EXPECT_EQ(a[17], "40.52");
    EXPECT_EQ(a[18], "33.12");
    EXPECT_EQ(b[2], "North  east");
    EXPECT_EQ(b[17], "40.53");
    EXPECT_EQ(b[18], "33.13");
}

// Segment numbers have four digits at least; a point of a segment takes the segment's name.
TEST_F(GpxTest, TrackSegmentsAreNumberedWithFourDigitsAtLeast) {
    std::string gpx = "<gpx><trk>";
    for (int k = 1; k <= 10000; ++k) {
        gpx += "<trkseg><extensions/>";
        if (k == 12 || k == 10000) gpx += "<trkpt lat=\"40.5\" lon=\"33." + std::to_string(k) + "\"><ele>1</ele></trkpt>";
        gpx += "</trkseg>";
    }
    gpx += "</trk></gpx>";
    auto records = open(gpx);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Fields(records[0])[2], "   TRK0012");
    EXPECT_EQ(Fields(records[1])[2], "  TRK10000");
}

// Texts are values: a name that looks like a tag starts no point. A waypoint without children
// is still a point, and a start tag of any length is read.
TEST_F(GpxTest, TextsAreValuesAndSelfClosedOrLongTagsAreRead) {
    std::string many;
    for (int k = 0; k < 40; ++k) many += " attribute" + std::to_string(k) + "=\"value number " + std::to_string(k) + "\"";
    auto records = open("<gpx>"
                        "<wpt lat=\"40.5\" lon=\"33.25\"><ele>10</ele><name>&lt;wpt lat=\"1\" lon=\"2\"&gt;</name>"
                        "<cmt>a,,b</cmt></wpt>"
                        "<wpt lat=\"40.6\" lon=\"33.35\"/>"
                        "<wpt lat=\"40.7\" lon=\"33.45\"" + many + "><name>Long</name></wpt>"
                        "</gpx>");
    std::string fixed = kFixed;
    EXPECT_EQ(WithoutGrid(records), (Lines{
        "2025-12-09,12:00:00,      Long,  10.000," + fixed + "40.7,33.45,",
        "2025-12-09,12:00:00,<wpt lat=\"1\" lon=\"2\">,  10.000," + fixed + "40.5,33.25,a  b",
        "2025-12-09,12:00:00,<wpt lat=\"1\" lon=\"2\">,  10.000," + fixed + "40.6,33.35,",
    }));
}

TEST_F(GpxTest, UnreadableFileOrPositionIsToldAndKeepsEarlierRecords) {
    EXPECT_TRUE(open("<gpx><wpt lat=\"40.5\" lon=\"33.25\"></gpx>").empty());
    ASSERT_EQ(ts.dialogs.shown.size(), 1u);
    EXPECT_TRUE(Contains(ts.dialogs.shown[0].text, "track.gpx")) << ts.dialogs.shown[0].text;

    auto records = open("<gpx><wpt lat=\"40.5\" lon=\"33.25\"><name>A</name></wpt>"
                        "<wpt lat=\"north\" lon=\"33.25\"><ele>5</ele><name>B</name></wpt>"
                        "<wpt lat=\"40.6\" lon=\"33.25\"><name>C</name></wpt></gpx>");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Fields(records[0])[2], "         A");
    ASSERT_EQ(ts.dialogs.shown.size(), 2u);
    EXPECT_TRUE(Contains(ts.dialogs.shown[1].text, "north")) << ts.dialogs.shown[1].text;
}

// A file without elevations in a fresh session: its points lie at height 0.
TEST_F(GpxTest, PointsWithoutAnyElevationLieAtZero) {
    auto records = open("<gpx><wpt lat=\"40.5\" lon=\"33.25\"><name>A</name></wpt></gpx>");
    EXPECT_TRUE(ts.dialogs.shown.empty());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Fields(records[0])[5], "   0.000");
}

// A file big enough to be cut into pieces reads the same on one thread as on several: the
// pieces start wherever the tree is wide enough (the waypoints; inside a narrow track, at any
// element, between a start tag and its first child), and the lines that are read with the
// line after them (a comment or name without text, an elevation whose text holds an end
// tag) fall on the pieces' edges.
TEST(GpxPieces, SeveralThreadsReadAsOnePass) {
    auto position = [](int k) {
        return "lat=\"39." + std::to_string(100000 + k * 7) + "\" lon=\"33." + std::to_string(200000 + k * 11) + "\"";
    };
    auto waypoints = [&](int from, int to) {
        std::string out;
        for (int k = from; k < to; ++k) {
            const std::string p = " <wpt " + position(k);
            switch (k % 13) {
                case 0: out += p + "/>\n"; break;
                case 1: out += p + "><ele>12.5</ele><cmt><b>x</b></cmt></wpt>\n"; break;
                case 2: out += p + "><name>A, B" + std::to_string(k) + "</name><ele>7 &lt;/wpt&gt;</ele></wpt>\n"; break;
                case 3: out += p + "><ele>1</ele><name>\xC3\x87am " + std::to_string(k) + "</name><cmt>K\xC3\xB6\xC5\x9F" "e, ta\xC5\x9F</cmt></wpt>\n"; break;
                case 4: out += p + "><cmt>a &lt;/trkpt&gt;</cmt><name>C" + std::to_string(k) + "</name></wpt>\n"; break;
                default:
                    out += p + ">\n  <ele>" + std::to_string(900 + k % 100) + ".25</ele>\n  <time>2024-05-14T04:30:10Z</time>\n"
                           "  <name>P" + std::to_string(k) + "</name>\n  <cmt>YOL</cmt>\n </wpt>\n";
            }
        }
        return out;
    };
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\">\n"
                      " <metadata><name>Job</name></metadata>\n" + waypoints(0, 6000) + " <trk><name>Road</name>\n";
    for (int seg = 0; seg < 3; ++seg) {
        gpx += "  <trkseg>\n";
        for (int k = 0; k < 3000; ++k) {
            const int id = 10000 + seg * 3000 + k;
            gpx += "   <trkpt " + position(id);
            if (k % 19 == 0) {
                gpx += "/>\n";
                continue;
            }
            gpx += "><ele>" + std::to_string(800 + k % 50) + "</ele>";
            if (k % 17 == 0) gpx += "<name>T" + std::to_string(id) + "</name>";
            gpx += k % 23 == 0 ? "<cmt>&lt;/wpt&gt;</cmt>" : "<cmt>ignored</cmt>";
            gpx += "</trkpt>\n";
        }
        gpx += "  </trkseg>\n  <trkseg/>\n  <trkseg><extensions/></trkseg>\n";
    }
    gpx += " </trk>\n" + waypoints(6000, 12000) + "</gpx>\n";
    // A narrow tree: one track of points of five elements each, whose name and comment are
    // the lines of their child elements.
    std::string narrow = "<gpx><trk><trkseg>\n";
    for (int k = 0; k < 700; ++k) narrow += " <trkpt " + position(20000 + k) + "><name><cmt><b><c/></b></cmt></name></trkpt>\n";
    narrow += "</trkseg></trk></gpx>\n";

    struct Read {
        Lines records;
        std::string code, baseName, ellHeight, date, status;
        int progress;
    };
    auto read = [&](const std::string& gpx, int workers) {
        test::TestSession ts;
        Session& s = ts.s();
        RegisterReaders(s.readers);
        s.workers = workers;
        const auto path = ts.folder / "big.gpx";
        test::WriteFileBytes(path, gpx);
        OpenByName(s, path);
        EXPECT_TRUE(ts.dialogs.shown.empty()) << workers;
        return Read{s.listBox1.lines(), s.rec.code, s.rec.baseName, s.rec.ellHeight, s.rec.date, s.rec.status, ts.status.progress};
    };
    for (const std::string* file : {&gpx, &narrow}) {
        const Read one = read(*file, 1);
        // Every waypoint and track point, and the waypoints whose elevation or comment text ends one.
        EXPECT_GT(one.records.size(), file == &gpx ? 20000u : 699u);
        EXPECT_EQ(one.progress, 100);
        for (int workers : {2, 3, 4, 7}) {
            const Read many = read(*file, workers);
            EXPECT_TRUE(many.records == one.records) << workers << " workers";
            EXPECT_EQ(std::tie(many.code, many.baseName, many.ellHeight, many.date, many.status, many.progress),
                      std::tie(one.code, one.baseName, one.ellHeight, one.date, one.status, one.progress))
                << workers << " workers";
        }
    }
}

}  // namespace
}  // namespace tv
