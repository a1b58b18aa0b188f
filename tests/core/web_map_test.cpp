// The web-map page and the KML: their lines, the points' positions in both hemispheres, names
// that hold markup or script, the logo overlay of the editions, the track, the KMZ, and a
// failed write that leaves the previous page and KML in place.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/core/files/dispatcher.h"
#include "main/core/files/save_commands.h"
#include "main/core/geodesy/geodesy.h"
#include "main/core/project/project_archive.h"
#include "main/core/project/session.h"
#include "main/core/settings/edition.h"
#include "main/core/text/text.h"
#include "main/core/views/web_map.h"
#include "support/fakes.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

struct Fixture {
    test::TestSession t;
    Session& s = t.s();

    // A project zone: TM 3° (mode 0), UTM 6° (mode 1), on WGS84.
    explicit Fixture(int mode = ZoneTm3, long double meridian = 33, bool southern = false) {
        s.live.zoneChoice = mode;
        ProjectionState& p = s.proj;
        p.zoneMode = mode;
        p.centralMeridian = meridian;
        p.zoneScale = mode == ZoneUtm6 ? 0.9996L : 1.0L;
        p.zoneWidth = mode == ZoneUtm6 ? 6 : 3;
        p.falseEasting = 500000;
        p.southern = southern;
        p.projectionSet = true;
        PrepareEllipsoid(p, p.zoneScale);
    }

    // An NCN line as Doldur writes it, of a point at this position (grid values to the mm).
    std::string Ncn(const std::string& name, long double lat, long double lon, const char* height = "940.118",
                    const char* code = "KOSE") {
        ProjectionState w = s.proj;
        TmForward(w, lat, lon);
        return PadLeft(name, 10) + "," + FormatFixed(w.easting, 0, 3) + "," + FormatFixed(w.northing, 0, 3) + "," +
               height + " 0 \"" + code + "\"";
    }
    // The position the writers give an NCN line: the inverse in the project's zone.
    std::pair<long double, long double> Inverse(std::string_view ncn) {
        std::string line(ncn);
        NextCommaField(line);
        const long double e = StrToFloatL(NextToken(line)), n = StrToFloatL(NextToken(line));
        ProjectionState w = s.proj;
        TmInverse(w, e, n, w.centralMeridian);
        return {w.latitude, w.longitude};
    }
    std::string Page() { return ReadFile(s.tempFolder / "tmp.html"); }
    std::string KmlText() { return RecordListText(s.listBox3.lines()); }
    pugi::xml_document Parsed() {
        pugi::xml_document doc;
        const std::string text = KmlText();
        const auto r = doc.load_buffer(text.data(), text.size());
        EXPECT_TRUE(r) << r.description();
        return doc;
    }
};

struct Placemark {
    std::string folder, name, style;
    double lon = 0, lat = 0, h = 0;
};
std::vector<Placemark> Placemarks(const pugi::xml_document& doc) {
    std::vector<Placemark> out;
    for (auto x : doc.select_nodes("//Placemark[Point]")) {
        pugi::xml_node p = x.node();
        Placemark m;
        m.folder = p.parent().child_value("name");
        m.name = p.child_value("name");
        m.style = p.child_value("styleUrl");
        std::string c = p.child("Point").child_value("coordinates");
        for (char& ch : c)
            if (ch == ',') ch = ' ';
        std::istringstream in(c);
        in >> m.lon >> m.lat >> m.h;
        out.push_back(m);
    }
    return out;
}

TEST(WebMapPage, TwoPointProjectGivesExactlyTheseLines) {
    Fixture f;
    f.s.listBox10 = {f.Ncn("P1", 39.553105L, 32.503622L)};
    f.s.listBox11 = {f.Ncn("P2", 39.553147L, 32.503701L)};
    Gog_Htm(f.s);
    const auto [lat1, lon1] = f.Inverse(f.s.listBox10[0]);
    const auto [lat2, lon2] = f.Inverse(f.s.listBox11[0]);
    auto pos = [](long double la, long double lo) { return GeneralNumber(la) + ", " + GeneralNumber(lo); };
    const std::vector<std::string> expected = {
        "<!DOCTYPE html>",
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
        "<head>",
        "    <title>Quick start. Showing an interactive map on a page</title>",
        "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />",
        "    <script src=\"https://api-maps.yandex.ru/2.1/?lang=tr_TR\" type=\"text/javascript\"></script>",
        "    <script type=\"text/javascript\">",
        "        ymaps.ready(init);",
        "        var myMap,",
        "            myPlacemark;",
        "        function init(){",
        "            myMap = new ymaps.Map(\"map\", {",
        "                center: [" + pos(lat2, lon2) + "],",  // the last converted: the first Detay point
        "                zoom:14",
        "        });",
        "        myPlacemark = new ymaps.Placemark([" + pos(lat1, lon1) + "], { hintContent: 'P1'});",
        "            myMap.geoObjects.add(myPlacemark);",
        "        myPlacemark = new ymaps.Placemark([" + pos(lat2, lon2) + "], { hintContent: 'P2'});",
        "            myMap.geoObjects.add(myPlacemark);",
        "        }",
        "    </script>",
        "\t<style>",
        "        html, body, #map {",
        "            width: 100%; height: 100%; padding: 0; margin: 0;",
        "        }",
        "    </style>",
        "</head>",
        "<body>",
        "<div id=\"map\"></div>",
        "<script type=\"text/javascript\">if (typeof ymaps === \"undefined\") document.getElementById(\"map\")"
        ".textContent = \"Harita i\xC3\xA7in a\xC4\x9F ba\xC4\x9Flant\xC4\xB1s\xC4\xB1 gerekir. The map needs "
        "network access.\";</script>",
        "</body>",
        "</html>",
    };
    EXPECT_EQ(SplitCrLf(f.Page()), expected);
    EXPECT_NEAR(static_cast<double>(lat1), 39.553105, 1e-7);
    EXPECT_NEAR(static_cast<double>(lon2), 32.503701, 1e-7);
}

// A page far longer than the pieces it is written in: every point's lines are there once,
// in order, and the page ends whole.
TEST(WebMapPage, LongPageHoldsEveryPointOnceInOrder) {
    Fixture f;
    std::vector<std::string> detay;
    for (int i = 0; i < 3000; ++i)
        detay.push_back(f.Ncn("P" + std::to_string(i), 39.55L + i * 1e-5L, 32.50L + (i % 97) * 1e-5L));
    f.s.listBox11 = detay;
    Gog_Htm(f.s);
    std::vector<std::string> expected, got;
    for (const auto& ncn : detay) {
        const auto [lat, lon] = f.Inverse(ncn);
        std::string name = ncn;
        name = Trim(NextCommaField(name));
        expected.push_back("        myPlacemark = new ymaps.Placemark([" + GeneralNumber(lat) + ", " + GeneralNumber(lon) +
                           "], { hintContent: '" + name + "'});");
        expected.push_back("            myMap.geoObjects.add(myPlacemark);");
    }
    const auto lines = SplitCrLf(f.Page());
    for (const auto& l : lines)
        if (l.find("myPlacemark = new") != std::string::npos || l.find("geoObjects.add") != std::string::npos)
            got.push_back(l);
    EXPECT_EQ(got, expected);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "</html>");
}

TEST(WebMapPage, ScriptAddressIsASetting) {
    Fixture f;
    f.t.settings.values["MapScript"] = "http://127.0.0.1:8080/a\"b";
    f.s.listBox11 = {f.Ncn("P", 39.5L, 32.5L)};
    Gog_Htm(f.s);
    EXPECT_NE(f.Page().find("<script src=\"http://127.0.0.1:8080/a&quot;b/2.1/?lang=tr_TR\" type=\"text/javascript\">"),
              std::string::npos);
}

TEST(WebMapNames, MarkupAndScriptInNamesSurviveBothWriters) {
    Fixture f;
    const std::vector<std::string> names = {"a<b&c", "x');alert(1);('", "q\"t\\n"};
    for (std::size_t i = 0; i < names.size(); ++i)
        f.s.listBox11.push_back(f.Ncn(names[i], 39.5L + 0.001L * static_cast<long double>(i), 32.5L));
    Gog_Htm(f.s);
    Kml(f.s);

    // KML: well-formed, every name read back as it was.
    const auto doc = f.Parsed();
    const auto marks = Placemarks(doc);
    ASSERT_EQ(marks.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(marks[i].name, names[i]);

    // Page: each name is one quoted string holding no quote, backslash or markup of its own.
    const std::string page = f.Page();
    EXPECT_EQ(page.find("alert(1);('"), std::string::npos);
    EXPECT_EQ(page.find("a<b"), std::string::npos);
    EXPECT_NE(page.find("hintContent: 'a\\x26lt;b\\x26amp;c'});"), std::string::npos);
    EXPECT_NE(page.find("hintContent: 'x\\x26#39;);alert(1);(\\x26#39;'});"), std::string::npos);
    EXPECT_NE(page.find("hintContent: 'q\\x26quot;t\\x5cn'});"), std::string::npos);
}

TEST(WebMapQuoting, JavaScriptStringsAndMarkup) {
    EXPECT_EQ(JsQuoted(""), "''");
    EXPECT_EQ(JsQuoted("K\xC3\x96\xC5\x9E" "E 1"), "'K\xC3\x96\xC5\x9E" "E 1'");  // UTF-8 stays as it is
    EXPECT_EQ(JsQuoted("</script>"), "'\\x3c/script\\x3e'");
    EXPECT_EQ(JsQuoted("a\r\nb\t'\"\\"), "'a\\x0d\\x0ab\\x09\\x27\\x22\\x5c'");
    EXPECT_EQ(HtmlEscaped("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST(WebMapKml, OnlyDetayPointsGiveNoMeanFolderAndThePageCentresOnTheFirst) {
    Fixture f;
    f.s.listBox11 = {f.Ncn("D1", 39.5510L, 32.5010L), f.Ncn("D2", 39.5520L, 32.5020L)};
    Gog_Htm(f.s);
    Kml(f.s);
    const auto doc = f.Parsed();
    EXPECT_FALSE(doc.select_node("//Folder[name='MEAN']"));
    ASSERT_TRUE(doc.select_node("//Folder[name='MEAS']"));
    const auto marks = Placemarks(doc);
    ASSERT_EQ(marks.size(), 2u);
    for (const auto& m : marks) {
        EXPECT_EQ(m.folder, "MEAS");
        EXPECT_EQ(m.style, "#default1");
    }
    EXPECT_NEAR(marks[0].lat, 39.5510, 1e-7);
    EXPECT_NEAR(marks[0].lon, 32.5010, 1e-7);
    EXPECT_DOUBLE_EQ(marks[0].h, 940.118);
    const auto [lat, lon] = f.Inverse(f.s.listBox11[0]);
    EXPECT_NE(f.Page().find("center: [" + GeneralNumber(lat) + ", " + GeneralNumber(lon) + "],"), std::string::npos);
}

TEST(WebMapKml, MeanAndSingleFoldersInThisOrderWithTheirStyles) {
    Fixture f;
    f.s.listBox10 = {f.Ncn("M1", 39.55L, 32.50L)};
    f.s.listBox11 = {f.Ncn("S1", 39.56L, 32.51L)};
    Kml(f.s);
    const auto marks = Placemarks(f.Parsed());
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].folder, "MEAN");
    EXPECT_EQ(marks[0].style, "#default0");
    EXPECT_EQ(marks[1].folder, "MEAS");
    EXPECT_EQ(marks[1].style, "#default1");
    // The document's frame, line for line up to the logo folder.
    const auto lines = f.s.listBox3.lines();
    const std::vector<std::string> head(lines.begin(), lines.begin() + 8);
    EXPECT_EQ(head, (std::vector<std::string>{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                              "<kml xmlns=\"http://www.opengis.net/kml/2.2\">", "\t<Document>",
                                              "\t\t<name>RTK</name>", "\t\t<open>1</open>",
                                              "\t\t<Style id=\"default0\">", "\t\t\t<IconStyle>",
                                              "\t\t\t\t<color>ff00ffff</color>"}));
    const std::string text = f.KmlText();
    EXPECT_NE(text.find("\t\t<Style id=\"rangecolour\">\r\n\t\t<LineStyle><color>660000FF</color><width>0.1</width>"
                        "</LineStyle>\r\n\t\t<PolyStyle><color>660000FF</color></PolyStyle>\r\n\t\t</Style>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\t\t<Style id=\"linecolour\">\r\n\t\t<LineStyle><color>660000FF</color><width>3</width>"
                        "</LineStyle>\r\n"),
              std::string::npos);
    EXPECT_EQ(lines.back(), "</kml>");
}

TEST(WebMapKml, SouthernZonesTakeTheFalseNorthingOffInBothZoneModes) {
    struct Case {
        int mode;
        long double meridian;
    };
    for (const Case c : {Case{ZoneTm3, 18}, Case{ZoneUtm6, 21}}) {
        SCOPED_TRACE(c.mode);
        Fixture f(c.mode, c.meridian, true);
        f.s.proj.latitude = -33.9L;  // the last converted position lies south as well
        f.s.listBox11 = {f.Ncn("S1", -33.9001L, 18.4001L), f.Ncn("S2", -0.0005L, 18.9L)};
        std::string line(f.s.listBox11[0]);
        NextCommaField(line);
        NextToken(line);
        EXPECT_GT(StrToFloat(NextToken(line)), 6000000.0);  // the northing carries 10 000 000
        Gog_Htm(f.s);
        EXPECT_TRUE(f.s.webMap.southern);
        Kml(f.s);
        const auto marks = Placemarks(f.Parsed());
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_NEAR(marks[0].lat, -33.9001, 1e-7);
        EXPECT_NEAR(marks[0].lon, 18.4001, 1e-7);
        EXPECT_NEAR(marks[1].lat, -0.0005, 1e-7);
        EXPECT_NEAR(marks[1].lon, 18.9, 1e-7);
        // The description keeps the sign of southern latitudes.
        EXPECT_NE(f.KmlText().find("Latitude :-33\xC2\xB0"), std::string::npos);
    }
    Fixture north;
    north.s.listBox11 = {north.Ncn("N1", 39.5L, 32.5L)};
    Gog_Htm(north.s);
    EXPECT_FALSE(north.s.webMap.southern);
}

TEST(WebMapKml, DescriptionIsFiveLinesInTheListAndInTheKmz) {
    Fixture f;
    f.s.listBox11 = {f.Ncn("P1", 39.553105L, 32.503622L, "940.1")};
    Kml(f.s);
    const auto k = f.s.listBox3.lines();
    auto at = std::find(k.begin(), k.end(), "\t\t\t\t<description>");
    ASSERT_NE(at, k.end());
    const std::vector<std::string> description(at + 1, at + 6);
    EXPECT_EQ(*(at + 6), "\t\t\t\t</description>");
    ASSERT_EQ(description.size(), 5u);
    std::string line(f.s.listBox11[0]);
    NextCommaField(line);
    const std::string e = NextToken(line), n = NextToken(line);
    EXPECT_EQ(description[0], "\t\t\t\t\tEasting :" + FormatFixed(StrToFloat(e), 10, 3));
    EXPECT_EQ(description[1], "Northing :" + FormatFixed(StrToFloat(n), 10, 3));
    EXPECT_EQ(description[2], "Elev. :940.1");
    EXPECT_EQ(description[3].rfind("Latitude :39\xC2\xB0" "33'11.17", 0), 0u) << description[3];
    EXPECT_EQ(description[4].rfind("Longitude:32\xC2\xB0" "30'13.03", 0), 0u) << description[4];

    const std::string kmz = KmzBytes(k);
    ArchiveEntry entry;
    ASSERT_EQ(ReadFirstArchiveEntry(kmz, 1 << 20, entry), ArchiveError::None);
    EXPECT_EQ(entry.name, "doc.kml");
    EXPECT_EQ(entry.data, f.KmlText());
    EXPECT_NE(entry.data.find("\t\t\t\t<description>\r\n\t\t\t\t\tEasting :"), std::string::npos);
}

TEST(WebMapKml, LogoOverlayOfTheEditionAndOfEditionZeroOutsideTheTable) {
    struct Case {
        int index, used;
    };
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{21, 21}, Case{22, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.index);
        Fixture f;
        f.s.mirror.editionIndex = c.index;
        f.s.listBox11 = {f.Ncn("P", 39.5L, 32.5L)};
        Kml(f.s);
        const auto doc = f.Parsed();
        const pugi::xml_node overlay = doc.select_node("//Folder[name='Logo']/ScreenOverlay").node();
        ASSERT_TRUE(overlay);
        const auto& config = EditionConfiguration();
        EXPECT_EQ(std::string(overlay.child_value("name")), config.about[static_cast<size_t>(c.used)].link + "/");
        EXPECT_EQ(std::string(overlay.child("Icon").child_value("href")), config.logoAddresses[static_cast<size_t>(c.used)]);
        EXPECT_STREQ(overlay.child("overlayXY").attribute("xunits").value(), "fraction");
        EXPECT_STREQ(overlay.child("size").attribute("yunits").value(), "pixels");
    }
    EXPECT_NE(EditionOverlayOf(3).name, EditionOverlayOf(4).name);
}

TEST(WebMapKml, TrackThroughTheRecordsWhenTheFirstTokenHoldsTrk) {
    Fixture f;
    // A base line (RTK_REF in comma field 7, counted from 0): latitude and longitude in its fields 9 and 10; a
    // point line: in its fields 18 and 19.
    const std::string base = "TRK-0001,09:00:00,B,500000.000,4380000.000,940.0,1.650,RTK_REF,39.1,32.1";
    const std::string point = "TRK-0002,09:01:00,P,500001.000,4380001.000,940.1,5,1,14,0.01,0.02,1.4,C,RTK,FIX,"
                              "1.8,2.000,39.25,32.75,KOD";
    f.s.listBox1.assign({base, point});
    f.s.listBox11 = {f.Ncn("P", 39.5L, 32.5L)};
    Kml(f.s);
    const auto doc = f.Parsed();
    EXPECT_FALSE(doc.select_node("//Folder[name='MEAS']"));
    ASSERT_TRUE(doc.select_node("//Folder[name='TRACK']/Placemark[name='TRACK']/LineString"));
    const std::string text = f.KmlText();
    EXPECT_NE(text.find("\t\t<Placemark><name>TRACK</name>\r\n\t\t<description></description>\r\n"
                        "\t\t<styleUrl>#linecolour</styleUrl>\r\n\t\t\t<LineString>\r\n"
                        "\t\t\t<tessellate>1</tessellate><altitudeMode>clampToGround</altitudeMode>\r\n"
                        "\t\t\t\t<coordinates>\r\n\t\t\t\t\t32.1,39.1,0\r\n\t\t\t\t\t32.75,39.25,0\r\n\t\t\t\t</coordinates>\r\n"),
              std::string::npos)
        << text;
}

TEST(WebMapFailure, UnreadableNumberIsShownAndKeepsThePreviousPageAndKml) {
    Fixture f;
    f.s.listBox11 = {f.Ncn("P1", 39.5L, 32.5L)};
    Gog_Htm(f.s);
    Kml(f.s);
    const std::string page = f.Page();
    const std::vector<std::string> kml = f.s.listBox3.lines();

    f.s.listBox11.push_back("        P2,500x,4380000.000,940.0 0 \"\"");
    EXPECT_THROW(Gog_Htm(f.s), ConversionError);
    EXPECT_THROW(Kml(f.s), ConversionError);
    EXPECT_EQ(f.Page(), page);
    EXPECT_EQ(f.s.listBox3.lines(), kml);
    // Nothing half written beside the page.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(f.s.tempFolder)) files += e.path().filename().string().rfind("tmp.html", 0) == 0;
    EXPECT_EQ(files, 1u);

    // As a command runs it: the error is shown.
    RunGuarded(f.s, [&] { Gog_Htm(f.s); });
    ASSERT_EQ(f.t.dialogs.shown.size(), 1u);
    EXPECT_NE(f.t.dialogs.shown[0].text.find("500x"), std::string::npos);
}

TEST(WebMapSave, MapTabSavesTheKmlListAsKmz) {
    Fixture f;
    f.s.listBox11 = {f.Ncn("P1", 39.5L, 32.5L)};
    Kml(f.s);
    const fs::path target = f.t.folder / "map.kmz";
    { std::ofstream(target, std::ios::binary) << "old"; }
    EXPECT_EQ(SaveByTab(f.s, SaveTabMap, 1, PathToUtf8(target)), SaveOutcome::Saved);
    EXPECT_EQ(f.t.dialogs.shown.back().caption, "KMZ");
    ArchiveEntry entry;
    ASSERT_EQ(ReadFirstArchiveEntry(ReadFile(target), 1 << 20, entry), ArchiveError::None);
    EXPECT_EQ(entry.name, "doc.kml");
    EXPECT_EQ(entry.data, f.KmlText());
    EXPECT_EQ(ReadFile(fs::path(target.string() + ".~")), "old");
}

}  // namespace
}  // namespace tv
