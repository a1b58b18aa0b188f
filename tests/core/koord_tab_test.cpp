// The Koordinat tab as data: the working lists, the output lines of every datum, type and
// order, the GPX document, the handlers of the choices and the tab change. Geodesy is
// checked against GeographicLib (geocentric, TM inverse) and PROJ (the seven-parameter shift).

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "main/core/files/dispatcher.h"
#include "main/core/text/datetime.h"
#include "main/core/views/grids.h"
#include "main/core/views/koord_tab.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"
#include "support/fakes.h"

namespace tv {
namespace {

constexpr double kA = 6378137.0, kF = 1 / 298.257223563;

// A point of the coordinate list as Doldur writes it.
std::string CoordLine(const std::string& name, double e, double n, double h, const std::string& code) {
    return PadLeft(name, 10) + "," + FormatFixed(e, 0, 3) + "," + FormatFixed(n, 0, 3) + "," + FormatFixed(h, 0, 3) + " 0 \"" + code + "\"";
}

struct Fixture {
    test::TestSession t;
    Session& s = t.s();
    GeographicLib::TransverseMercator tm{kA, kF, 1.0};
    double cm = 33;
    explicit Fixture(double meridian = 33, bool southern = false) : cm(meridian) {
        s.live.zoneChoice = ZoneTm3;
        ProjectionState& p = s.proj;
        p.zoneMode = ZoneTm3;
        p.centralMeridian = meridian;
        p.zoneScale = 1;
        p.zoneWidth = 3;
        p.falseEasting = 500000;
        p.southern = southern;
        p.projectionSet = true;
        PrepareEllipsoid(p, 1);
        InstallKoordTab(s);
    }
    // Grid coordinates of a position in the project's zone (GeographicLib).
    std::string Point(const std::string& name, double lat, double lon, double h, const std::string& code) {
        double x, y;
        tm.Forward(cm, lat, lon, x, y);
        if (y < 0) y += 10000000;
        return CoordLine(name, x + 500000, y, h, code);
    }
    // Two points and a base, as the edge cases name them.
    void ThreePoints() {
        s.listBox2 = {CoordLine("REF", 500100, 4400100, 950, "REF"), Point("P1", 40, 33, 100, "KOD A"),
                      Point("P2", 39.5, 34.2, 1200.5, "")};
        KoordTab(s);
    }
    void Choose(int datum, int type, int order = KoordPtENh) {
        s.koord.cbDatum = datum;
        cbDatumChange(s);
        s.koord.cbTip = type;
        cbTipChange(s);
        s.koord.rgTip = order;
        rgTipClick(s);
    }
};

// Fields of an output line between blanks.
std::vector<std::string> Tokens(std::string line) {
    std::vector<std::string> out;
    while (true) {
        std::string t = NextToken(line);
        if (t == "0" && Trim(line).empty()) {
            out.push_back(t);
            break;
        }
        out.push_back(t);
        if (Trim(line).empty()) break;
    }
    return out;
}

TEST(KoordTab, WorkingListsFromTheCoordinateList) {
    Fixture f;
    f.s.listBox2 = {CoordLine("REF", 500100, 4400100, 950, "REF"), f.Point("P 1", 40.25, 33.75, 100, "KOD A"),
                    PadLeft("BAD", 10) + ",abc,4400000.000,1.000 0 \"\""};
    KoordTab(f.s);
    const KoordTabData& t = f.s.koordTab;
    ASSERT_EQ(t.lb0.size(), 3u);
    // Blanks of the name become "_"; the code's quotes became blanks on the way.
    EXPECT_TRUE(StartsWith(t.lb0[1], "P_1,")) << t.lb0[1];
    EXPECT_TRUE(t.lb0[1].ends_with(",100.000,0  KOD A ")) << t.lb0[1];
    EXPECT_EQ(t.lb0[2], "BAD,abc,4400000.000,1.000,0   ");
    // The unreadable line stays out of the geographic and geocentric lists.
    ASSERT_EQ(t.lb2.size(), 2u);
    ASSERT_EQ(t.lb3.size(), 2u);
    EXPECT_EQ(t.lb2[0].substr(0, 11), "       REF,");
    EXPECT_TRUE(t.lb2[0].ends_with(",REF"));
    EXPECT_TRUE(t.lb2[1].ends_with("  100.0000,KOD A")) << t.lb2[1];

    // Against GeographicLib: the inverse in the project's zone and the geocentric position.
    std::string l2(t.lb2[1]), l3(t.lb3[1]);
    EXPECT_EQ(NextToken(l2), "P_1");
    const double lat = StrToFloat(NextToken(l2)), lon = StrToFloat(NextToken(l2));
    // Grid coordinates to the millimetre are 1e-8° apart.
    EXPECT_NEAR(lat, 40.25, 2e-8);
    EXPECT_NEAR(lon, 33.75, 2e-8);
    NextToken(l3);
    double X, Y, Z;
    GeographicLib::Geocentric(kA, kF).Forward(40.25, 33.75, 100, X, Y, Z);
    EXPECT_NEAR(StrToFloat(NextToken(l3)), X, 2e-3);
    EXPECT_NEAR(StrToFloat(NextToken(l3)), Y, 2e-3);
    EXPECT_NEAR(StrToFloat(NextToken(l3)), Z, 2e-3);
}

TEST(KoordTab, GridOrdersOfTheItrfList) {
    Fixture f;
    f.ThreePoints();
    const auto& l = f.s.listBox2;
    // The default: ITRF grid, "Pt,E,N,h", sorted, base left out; the point on the central
    // meridian at 40° gives the easting 500000.000, then the height and the code.
    ASSERT_EQ(l.size(), 2u);
    double x0, n1;
    f.tm.Forward(33, 40, 33, x0, n1);
    // The geographic list's eight decimals (about 1 mm) are all the round trip loses.
    const std::string N1 = l[0].substr(25, 11);
    EXPECT_NEAR(StrToFloat(N1), n1, 0.0015);
    EXPECT_EQ(l[0], "        P1   500000.000  " + N1 + "      100.000 0 \"KOD A\"");
    EXPECT_TRUE(l[1].ends_with("     1200.500 0 \"\"")) << l[1];
    EXPECT_EQ(f.s.koordTab.listSorted, true);

    f.Choose(KoordItrf, KoordGrid, KoordPtNEh);
    EXPECT_EQ(l[0], "        P1  " + N1 + "   500000.000      100.000");

    f.Choose(KoordItrf, KoordGrid, KoordENhPt);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "3");  // the count of the geographic list, the base included
    EXPECT_EQ(l[1], " 500000.000  " + N1 + "      100.000          P1");
    EXPECT_FALSE(f.s.koordTab.listSorted);

    // 6° zone width: k0 0.9996 on the same meridian.
    f.s.koord.rgTip = KoordPtENh;
    f.s.koord.rgDilim = 1;
    rgDilimClick(f.s);
    double x, y;
    GeographicLib::TransverseMercator(kA, kF, 0.9996).Forward(33, 39.5, 34.2, x, y);
    auto tok = Tokens(l[1]);
    EXPECT_EQ(tok[0], "P2");
    EXPECT_NEAR(StrToFloat(tok[1]), x + 500000, 0.0015);
    EXPECT_NEAR(StrToFloat(tok[2]), y, 0.0015);
}

TEST(KoordTab, GeographicAndCartesianLines) {
    Fixture f;
    f.ThreePoints();
    // No degree format chosen yet: degrees, minutes and seconds.
    f.Choose(KoordItrf, KoordGeographic);
    ASSERT_EQ(f.s.listBox2.size(), 2u);
    EXPECT_EQ(f.s.listBox2[0], "        P1  40\xB0" "00'00.00000\" N  33\xB0" "00'00.00000\" E     100.0000");
    f.s.koord.rgDer = KoordDecimal;
    rgDerClick(f.s);
    EXPECT_EQ(f.s.listBox2[0], "        P1  39.99999999 N  33.00000000 E     100.0000");  // the northing's mm
    EXPECT_EQ(f.s.listBox2[1], "        P2  39.50000000 N  34.20000000 E    1200.5000");

    f.Choose(KoordItrf, KoordCartesian);
    double X, Y, Z;
    GeographicLib::Geocentric(kA, kF).Forward(39.5, 34.2, 1200.5, X, Y, Z);
    auto tok = Tokens(f.s.listBox2[1]);
    ASSERT_EQ(tok.size(), 4u);
    EXPECT_NEAR(StrToFloat(tok[1]), X, 2e-3);
    EXPECT_NEAR(StrToFloat(tok[2]), Y, 2e-3);
    EXPECT_NEAR(StrToFloat(tok[3]), Z, 2e-3);
    EXPECT_EQ(f.s.listBox2[1].substr(10, 2), "  ");
}

TEST(KoordTab, SouthernAndWesternPointsKeepTheirSignInDegreesMinutesSeconds) {
    Fixture f(-57, true);
    f.s.listBox2 = {f.Point("S1", -33.5, -58.25, 10, "X")};
    KoordTab(f.s);
    f.Choose(KoordItrf, KoordGeographic);
    EXPECT_EQ(f.s.listBox2[0], "        S1  33\xB0" "30'00.00000\" S  58\xB0" "15'00.00000\" W      10.0000");
    f.s.koord.rgDer = KoordDecimal;
    rgDerClick(f.s);
    EXPECT_EQ(f.s.listBox2[0], "        S1  -33.50000000 S  -58.25000000 W      10.0000");
    // Grid output in the southern zone: the false northing comes back.
    f.Choose(KoordItrf, KoordGrid);
    EXPECT_EQ(f.s.listBox2[0].substr(0, 12), "        S1  ");
    EXPECT_GT(StrToFloat(Tokens(f.s.listBox2[0])[2]), 6000000.0);
}

// The ED50 shift against PROJ: WGS84 geocentric, Helmert in the coordinate-frame
// convention, international ellipsoid; and the grid on top of it.
struct ProjPipe {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = nullptr;
    explicit ProjPipe(const std::string& def) { pj = proj_create(ctx, def.c_str()); }
    ~ProjPipe() {
        proj_destroy(pj);
        proj_context_destroy(ctx);
    }
    PJ_COORD Fwd(double lat, double lon, double h) {
        PJ_COORD c = proj_coord(proj_torad(lon), proj_torad(lat), h, 0);
        return proj_trans(pj, PJ_FWD, c);
    }
};

const std::string kHelmert =
    "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +x=84.831 +y=103.972 +z=127.449 "
    "+rx=-0.1715 +ry=0 +rz=0.3995 +s=-1.0454 +convention=coordinate_frame ";

TEST(KoordTab, Ed50AgainstProj) {
    Fixture f;
    f.ThreePoints();
    ProjPipe geo(kHelmert + "+step +inv +proj=cart +ellps=intl");
    ProjPipe grid(kHelmert + "+step +inv +proj=cart +ellps=intl +step +proj=tmerc +lon_0=33 +k=1 +x_0=500000 +ellps=intl");
    ProjPipe cart(kHelmert);
    ASSERT_NE(geo.pj, nullptr);
    ASSERT_NE(grid.pj, nullptr);
    struct Ref {
        double lat, lon, h;
    };
    const Ref refs[] = {{40, 33, 100}, {39.5, 34.2, 1200.5}};

    f.Choose(KoordEd50, KoordGeographic);
    f.s.koord.rgDer = KoordDecimal;
    rgDerClick(f.s);
    ASSERT_EQ(f.s.listBox2.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto tok = Tokens(f.s.listBox2[static_cast<size_t>(i)]);
        ASSERT_EQ(tok.size(), 8u) << f.s.listBox2[static_cast<size_t>(i)];
        PJ_COORD c = geo.Fwd(refs[i].lat, refs[i].lon, refs[i].h);
        EXPECT_NEAR(StrToFloat(tok[1]), proj_todeg(c.lpz.phi), 2e-8);
        EXPECT_NEAR(StrToFloat(tok[3]), proj_todeg(c.lpz.lam), 2e-8);
        EXPECT_NEAR(StrToFloat(tok[5]), c.lpz.z, 2e-3);
        EXPECT_EQ(tok[6], "0");  // C: a blank, "0", a blank and the quoted code
    }
    EXPECT_TRUE(f.s.listBox2[0].ends_with(" 0 \"KOD\"")) << "only the first word of the code";
    EXPECT_TRUE(f.s.listBox2[1].ends_with(" 0 \"0\"")) << "an empty code is written as 0";

    f.Choose(KoordEd50, KoordGrid);
    for (int i = 0; i < 2; ++i) {
        auto tok = Tokens(f.s.listBox2[static_cast<size_t>(i)]);
        PJ_COORD c = grid.Fwd(refs[i].lat, refs[i].lon, refs[i].h);
        EXPECT_NEAR(StrToFloat(tok[1]), c.xy.x, 3e-3);
        EXPECT_NEAR(StrToFloat(tok[2]), c.xy.y, 3e-3);
        EXPECT_EQ(tok[3], FormatFixed(c.xyz.z, 0, 3));  // the height of the shifted list, not projected
    }

    // Cartesian: X' - X is the 84.8 m shift plus the rotation and scale terms.
    f.Choose(KoordEd50, KoordCartesian);
    double X, Y, Z;
    GeographicLib::Geocentric(kA, kF).Forward(40, 33, 100, X, Y, Z);
    PJ_COORD c = cart.Fwd(40, 33, 100);
    auto tok = Tokens(f.s.listBox2[0]);
    EXPECT_NEAR(StrToFloat(tok[1]), c.xyz.x, 3e-3);
    EXPECT_NEAR(StrToFloat(tok[2]), c.xyz.y, 3e-3);
    EXPECT_NEAR(StrToFloat(tok[3]), c.xyz.z, 3e-3);
    EXPECT_NEAR(StrToFloat(tok[1]) - X, 84.831, 15.0);
    // The working list LB5 holds the shifted positions, without the base.
    EXPECT_EQ(f.s.koordTab.lb5.size(), 2u);
}

TEST(KoordTab, CustomDatumFromTheDialogLeavesTheProjectZoneAlone) {
    Fixture f;
    f.ThreePoints();
    const ProjectionState before = f.s.proj;
    int asked = 0;
    f.s.koordTab.askDatumParameters = [&](Session&, CustomDatumSettings& v) {
        ++asked;
        EXPECT_EQ(v.dx, "84.831");  // the stored values (defaults) are shown
        v = CustomDatumSettings{};
        v.radius = "6378137";
        v.flattening = "298.257223563";
        v.rx = v.ry = v.rz = v.scaleDifference = v.dx = v.dy = v.dz = "0";
        v.falseEasting = "600000";
        v.falseNorthing = "2000";
        v.scale = "0.9996";
        return true;
    };
    f.Choose(KoordCustom, KoordGrid);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.s.koord.cbDatum, KoordCustom);
    // The WGS84 ellipsoid without shift: the grid moves by the false easting only; no false
    // northing is added and the zone width's k0 replaces the dialog's scale.
    auto tok = Tokens(f.s.listBox2[0]);
    EXPECT_EQ(tok[1], "600000.000");
    double x0, n1;
    f.tm.Forward(33, 40, 33, x0, n1);
    EXPECT_NEAR(StrToFloat(tok[2]), n1, 0.0015);
    EXPECT_EQ(f.t.settings.values["cFE"], "600000");
    EXPECT_EQ(f.t.settings.values["cFlat"], "298.257223563");
    EXPECT_EQ(f.t.settings.values["cScale"], "0");
    EXPECT_EQ(f.t.settings.values["cSF"], "0.9996");
    // The project's zone is untouched by every output choice.
    f.s.koord.cbZonIndex = 2;
    cbZonChange(f.s);
    EXPECT_EQ(f.s.proj.falseEasting, before.falseEasting);
    EXPECT_EQ(f.s.proj.zoneScale, before.zoneScale);
    EXPECT_EQ(f.s.proj.centralMeridian, before.centralMeridian);
    EXPECT_EQ(f.s.proj.a, before.a);
    EXPECT_EQ(f.s.proj.f, before.f);
    EXPECT_EQ(f.s.proj.projectionSet, before.projectionSet);
    EXPECT_EQ(f.s.koordTab.outputMeridian, 36);
    // The next rebuild inverts the records in the project's zone again.
    const auto lb2 = f.s.koordTab.lb2;
    f.s.listBox2 = {CoordLine("REF", 500100, 4400100, 950, "REF"), f.Point("P1", 40, 33, 100, "KOD A"),
                    f.Point("P2", 39.5, 34.2, 1200.5, "")};
    KoordTab(f.s);
    EXPECT_EQ(f.s.koordTab.lb2, lb2);
    EXPECT_EQ(f.s.koordTab.outputMeridian, 33);

    // Cancel returns to ITRF; so does an unusable ellipsoid, with its error.
    f.s.koordTab.askDatumParameters = [](Session&, CustomDatumSettings&) { return false; };
    f.Choose(KoordCustom, KoordGrid);
    EXPECT_EQ(f.s.koord.cbDatum, KoordItrf);
    EXPECT_EQ(Tokens(f.s.listBox2[0])[1], "500000.000");
    f.s.koordTab.askDatumParameters = [](Session&, CustomDatumSettings& v) {
        v.flattening = "0";
        return true;
    };
    f.s.koord.cbDatum = KoordCustom;
    EXPECT_THROW(cbDatumChange(f.s), MathError);
    EXPECT_EQ(f.s.koord.cbDatum, KoordItrf);
}

TEST(KoordTab, GpxDocument) {
    Fixture f;
    f.ThreePoints();
    f.Choose(KoordItrf, KoordGeographic);
    f.s.koord.rgDer = KoordGpx;
    rgDerClick(f.s);
    const auto& l = f.s.listBox2;
    ASSERT_EQ(l.size(), 9u + 2u + 1u);  // header, the two points (no base), the end
    EXPECT_EQ(l[0], "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>");
    EXPECT_EQ(l[1], "<gpx");
    EXPECT_EQ(l[3], "\tcreator=\"Draviq\" version=\"1.1\"");
    EXPECT_EQ(l[6], "\t<metadata>");
    EXPECT_EQ(l.back(), "</gpx>");
    EXPECT_FALSE(f.s.koordTab.listSorted);
    EXPECT_TRUE(f.s.koordTab.listUtf8);
    std::string doc;
    for (auto& x : l) doc += x + "\r\n";
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(doc.c_str()));
    auto wpts = xml.child("gpx").children("wpt");
    ASSERT_EQ(std::distance(wpts.begin(), wpts.end()), 2);
    EXPECT_STREQ(wpts.begin()->child_value("name"), "P1");
    EXPECT_STREQ(wpts.begin()->attribute("lat").value(), "39.999999");  // cut to nine characters

    // ED50 and custom write the base too, with its ITRF position.
    f.s.koord.cbDatum = KoordEd50;
    cbDatumChange(f.s);
    f.s.koord.cbTip = KoordGeographic;
    f.s.koord.rgDer = KoordGpx;
    rgDerClick(f.s);
    EXPECT_EQ(f.s.listBox2.size(), 9u + 3u + 1u);
    // Choosing "Coğrafi" again turns GPX into "Ondalık".
    cbTipChange(f.s);
    EXPECT_EQ(f.s.koord.rgDer, KoordDecimal);
    EXPECT_FALSE(f.s.koordTab.listUtf8);
    EXPECT_EQ(f.s.listBox2.size(), 2u);
}

TEST(KoordTab, ChoicesEnableTheirControls) {
    Fixture f;
    f.ThreePoints();
    KoordinatTabState& k = f.s.koord;
    struct Case {
        int type;
        bool zone, width, order, degree;
    };
    for (const Case& c : {Case{KoordGeographic, false, false, false, true}, Case{KoordCartesian, false, false, false, false},
                          Case{KoordGrid, true, true, true, false}}) {
        k.rgTip = KoordENhPt;
        k.cbTip = c.type;
        cbTipChange(f.s);
        EXPECT_EQ(k.rgTip, KoordPtENh);
        EXPECT_EQ(k.cbZonEnabled, c.zone) << c.type;
        EXPECT_EQ(k.rgDilimEnabled, c.width) << c.type;
        EXPECT_EQ(k.rgTipEnabled, c.order) << c.type;
        EXPECT_EQ(k.rgDerEnabled, c.degree) << c.type;
    }
    // The full zone list: " 96°W" has no 6° zone, " 99°W Z14" has.
    k.cbZon = ZoneListItems();
    k.cbZonIndex = 28;
    EXPECT_EQ(k.cbZon[28], " 96\xB0W");
    k.rgDilim = 1;
    cbZonChange(f.s);
    EXPECT_EQ(k.rgDilim, 0);
    EXPECT_FALSE(k.rgDilimEnabled);
    EXPECT_EQ(f.s.koordTab.outputMeridian, -96);
    k.rgDilim = 1;
    rgDilimClick(f.s);
    EXPECT_EQ(k.rgDilim, 0) << "6° falls back to 3° on a zone without a 6° zone";
    k.cbZonIndex = 27;
    cbZonChange(f.s);
    EXPECT_TRUE(k.rgDilimEnabled);
    EXPECT_EQ(f.s.koordTab.outputMeridian, -99);
    k.cbZonIndex = 0;
    cbZonChange(f.s);
    EXPECT_EQ(f.s.koordTab.outputMeridian, 180);
    // The output grid is in the chosen zone, the project stays in its own.
    k.cbZonIndex = 72;  // 36°E
    cbZonChange(f.s);
    double x, y;
    GeographicLib::TransverseMercator(kA, kF, 1).Forward(36, 40, 33, x, y);
    EXPECT_NEAR(StrToFloat(Tokens(f.s.listBox2[0])[1]), x + 500000, 0.0015);
    EXPECT_EQ(f.s.proj.centralMeridian, 33);
}

TEST(KoordTab, CustomProjModeInvertsAndProjectsWithTheDefinition) {
    Fixture f;
    f.s.live.zoneChoice = ZoneCustom;
    f.s.proj.zoneMode = ZoneCustom;
    f.s.proj.projString = "+proj=tmerc +lat_0=0 +lon_0=30 +k=1 +x_0=400000 +y_0=0 +ellps=intl +units=m";
    ProjPipe inv("+proj=pipeline +step +inv +proj=tmerc +lat_0=0 +lon_0=30 +k=1 +x_0=400000 +y_0=0 +ellps=intl");
    ASSERT_NE(inv.pj, nullptr);
    f.s.listBox2 = {CoordLine("C1", 412345.678, 4432100.123, 55, "K")};
    KoordTab(f.s);
    ASSERT_EQ(f.s.koordTab.lb2.size(), 1u);
    std::string l2(f.s.koordTab.lb2[0]);
    NextToken(l2);
    PJ_COORD c = proj_trans(inv.pj, PJ_FWD, proj_coord(412345.678, 4432100.123, 0, 0));
    EXPECT_NEAR(StrToFloat(NextToken(l2)), proj_todeg(c.lp.phi), 2e-8);
    EXPECT_NEAR(StrToFloat(NextToken(l2)), proj_todeg(c.lp.lam), 2e-8);
    // The grid output goes through the same definition: back to the input, to the millimetre.
    auto tok = Tokens(f.s.listBox2[0]);
    EXPECT_NEAR(StrToFloat(tok[1]), 412345.678, 0.0015);
    EXPECT_NEAR(StrToFloat(tok[2]), 4432100.123, 0.0015);
    EXPECT_EQ(f.s.proj.centralMeridian, 33) << "the project's state is only read";
}

// A view that says which tab is active.
class TabViews : public MainViewPort {
public:
    int tab = 4;
    int activeTab() const override { return tab; }
    void setActiveTab(int t) override { tab = t; }
};

TEST(KoordTab, TabChangeResetsTheChoicesAndShowsWhatTheySay) {
    Fixture f;
    TabViews v;
    f.s.setViews(&v);
    f.s.rec.ellHeight = "0";
    f.s.live.fixOnly = false;
    // Records: Doldur builds the coordinate list and the Koordinat tab converts it.
    const std::string point =
        "2024-05-03,10:00:00,        P1,500000.000,4427757.220,  100.000, 10, 1,12,0.010,0.015,1.20,RTCM31,RTK,FIX,MEAS,1.800,"
        "40.0000000,33.0000000,KOD";
    f.s.listBox1.add(point);
    f.s.grids.grid0.lines = {point};
    int focused = 0;
    f.s.koordTab.focusList = [&](Session&) { ++focused; };
    Doldur(f.s);
    ASSERT_EQ(f.s.koordTab.lb0.size(), 1u);
    ASSERT_EQ(f.s.listBox2.size(), 1u);
    EXPECT_TRUE(StartsWith(f.s.listBox2[0], "        P1   500000.000  4427757.220")) << f.s.listBox2[0];
    const std::string grid = f.s.listBox2[0];

    // Geographic ED50 shown, then the tab is left and shown again: Grid, ITRF, and a list
    // that is converted for them.
    f.Choose(KoordEd50, KoordGeographic);
    ASSERT_NE(f.s.listBox2[0], grid);
    PageChange(f.s);
    EXPECT_EQ(f.s.koord.cbTip, KoordGrid);
    EXPECT_EQ(f.s.koord.cbDatum, KoordItrf);
    EXPECT_EQ(f.s.listBox2[0], grid);
    EXPECT_EQ(focused, 1);
    // A UTM project shows the 6° zone width.
    f.s.proj.zoneScale = 0.9996L;
    PageChange(f.s);
    EXPECT_EQ(f.s.koord.rgDilim, 1);
    EXPECT_NE(f.s.listBox2[0], grid);
    f.s.setViews(nullptr);
}

// ---- domsor ----

TEST(Domsor, AsksUntilTheMeridianIsAMultipleOfThreeInRange) {
    struct Case {
        std::vector<std::string> answers;
        int mode;
        double longitude;
        double meridian;
        std::string status;
        size_t questions;
    };
    const Case cases[] = {
        {{"34", "abc", "-180", "181", "33"}, ZoneTm3, 33, 33, "ITRF TM 3\xC2\xB0 33\xC2\xB0" "E", 5},
        {{"180"}, ZoneTm3, 0, 180, "ITRF TM 3\xC2\xB0 180\xC2\xB0" "E", 1},
        {{"-177"}, ZoneTm3, 0, -177, "ITRF TM 3\xC2\xB0 177\xC2\xB0W", 1},
        {{"0"}, ZoneTm3, 0, 0, "ITRF TM 3\xC2\xB0 0\xC2\xB0W", 1},
        {{"36"}, ZoneUtm6, 34.0, 33, "ITRF UTM 6\xC2\xB0 33\xC2\xB0" "E", 1},
        {{"36"}, ZoneUtm6, 38.0, 39, "ITRF UTM 6\xC2\xB0 39\xC2\xB0" "E", 1},
        {{"36"}, ZoneUtm6, 36.0, 39, "ITRF UTM 6\xC2\xB0 39\xC2\xB0" "E", 1},  // a tie goes east
        {{"33"}, ZoneUtm6, 20.0, 33, "ITRF UTM 6\xC2\xB0 33\xC2\xB0" "E", 1},
        {{"180"}, ZoneUtm6, -178.0, -177, "ITRF UTM 6\xC2\xB0 177\xC2\xB0W", 1},  // round the antimeridian
    };
    for (const Case& c : cases) {
        test::TestSession t;
        Session& s = t.s();
        s.live.zoneChoice = c.mode;
        s.proj.longitude = c.longitude;
        for (auto& a : c.answers) t.dialogs.inputs.push_back({true, a});
        EXPECT_TRUE(domsor(s));
        EXPECT_EQ(static_cast<double>(s.proj.centralMeridian), c.meridian) << c.answers.back();
        EXPECT_EQ(t.status.panels[1], c.status);
        EXPECT_EQ(t.dialogs.asked.size(), c.questions);
        EXPECT_EQ(t.dialogs.asked[0].first, "Dilim Orta Mer.");
        EXPECT_EQ(t.dialogs.asked[0].second, "Dilim Orta Mer.:");
        EXPECT_EQ(static_cast<double>(s.proj.falseEasting), 500000);
        EXPECT_EQ(static_cast<double>(s.proj.zoneScale), c.mode == ZoneUtm6 ? 0.9996 : 1.0);
        EXPECT_EQ(static_cast<double>(s.proj.falseNorthing), c.mode == ZoneUtm6 ? 10000000 : 0);
    }
}

TEST(Domsor, CancelKeepsTheZoneAndTheCustomModeRereadsItsDefinition) {
    test::TestSession t;
    Session& s = t.s();
    s.proj.centralMeridian = 27;
    t.dialogs.inputs.push_back({true, "31"});
    t.dialogs.inputs.push_back({false, ""});
    EXPECT_FALSE(domsor(s));
    EXPECT_EQ(static_cast<double>(s.proj.centralMeridian), 27);
    EXPECT_EQ(t.status.panels[1], "");

    s.live.zoneChoice = ZoneCustom;
    s.proj.zoneMode = ZoneCustom;
    t.settings.values["Datum"] = "+proj=tmerc +lon_0=30 +k=1 +x_0=500000 +ellps=intl +units=m";
    t.dialogs.inputs.push_back({true, "30"});
    EXPECT_TRUE(domsor(s));
    EXPECT_EQ(t.status.panels[1], "CUSTOM");
    EXPECT_EQ(s.proj.projString, t.settings.values["Datum"]);
    EXPECT_EQ(static_cast<double>(s.proj.a), 6378388.0);
}

// After a refused custom datum the list is converted again for the datum the choice shows
// (ITRF), not left with the previous datum's values under that label.
TEST(KoordTab, ACustomDatumErrorLeavesTheItrfListBehind) {
    Fixture f;
    f.ThreePoints();
    f.Choose(KoordItrf, KoordGeographic);
    f.s.koord.rgDer = KoordDecimal;
    rgDerClick(f.s);
    const auto itrf = f.s.listBox2;
    f.Choose(KoordEd50, KoordGeographic);
    f.s.koord.rgDer = KoordDecimal;
    rgDerClick(f.s);
    ASSERT_NE(f.s.listBox2, itrf);
    f.s.koordTab.askDatumParameters = [](Session&, CustomDatumSettings& v) {
        v.flattening = "0";
        return true;
    };
    f.s.koord.cbDatum = KoordCustom;
    EXPECT_THROW(cbDatumChange(f.s), MathError);
    EXPECT_EQ(f.s.koord.cbDatum, KoordItrf);
    EXPECT_EQ(f.s.listBox2, itrf);
    // ITRF is the data's own datum: the lines are the points' positions (PROJ's inverse of
    // their grid coordinates in the project's zone).
    ProjPipe inv("+proj=pipeline +step +inv +proj=tmerc +lon_0=33 +k=1 +x_0=500000 +ellps=WGS84");
    ASSERT_NE(inv.pj, nullptr);
    const auto tok = Tokens(f.s.listBox2[1]);
    std::string grid = f.Point("P2", 39.5, 34.2, 1200.5, "");
    NextCommaField(grid);
    const double e = StrToFloat(NextCommaField(grid)), n = StrToFloat(NextCommaField(grid));
    PJ_COORD c = proj_trans(inv.pj, PJ_FWD, proj_coord(e, n, 0, 0));
    EXPECT_NEAR(StrToFloat(tok[1]), proj_todeg(c.lp.phi), 1e-8);
    EXPECT_NEAR(StrToFloat(tok[3]), proj_todeg(c.lp.lam), 1e-8);
}

// GPX times are UTC; points named with "TRK" form a track after the waypoints, so the GPX 1.1
// schema's order holds and a client reads every point.
TEST(KoordTab, GpxTimesAreUtcAndTrackPointsFormATrack) {
    Fixture f;
    f.t.clock.value = EncodeDateTime(2025, 12, 9, 14, 5, 9);  // local time, UTC+3
    f.t.clock.utcOffsetDays = 3.0 / 24;
    f.s.listBox2 = {f.Point("TRK1", 40, 33, 100, ""), f.Point("P1", 40.001, 33.001, 101, ""),
                    f.Point("TRK2", 40.002, 33.002, 102, "")};
    KoordTab(f.s);
    f.Choose(KoordItrf, KoordGeographic);
    f.s.koord.rgDer = KoordGpx;
    rgDerClick(f.s);
    std::string doc;
    for (const auto& l : f.s.listBox2) doc += l + "\r\n";
    EXPECT_NE(doc.find("<time>2025-12-09T11:05:09Z</time>"), std::string::npos);
    EXPECT_EQ(doc.find("T14:05:09Z"), std::string::npos);

    pugi::xml_document x;
    ASSERT_TRUE(x.load_string(doc.c_str()));
    pugi::xml_node gpx = x.child("gpx");
    std::vector<std::string> order;
    for (pugi::xml_node n : gpx.children()) order.push_back(n.name());
    EXPECT_EQ(order, (std::vector<std::string>{"metadata", "wpt", "trk"}));
    EXPECT_EQ(gpx.child("trkpt"), pugi::xml_node());
    int trackPoints = 0;
    for (pugi::xml_node p : gpx.child("trk").child("trkseg").children("trkpt")) {
        ++trackPoints;
        EXPECT_STREQ(p.child("time").text().get(), "2025-12-09T11:05:09Z");
    }
    EXPECT_EQ(trackPoints, 2);

    // A GPX client reads all three points.
    const auto file = test::ArtifactPath("koordinat-track.gpx");
    test::WriteFileBytes(file, doc);
    auto babelRows = [&](const char* kind) {
        const auto out = f.t.folder / "babel.csv";
        const std::string cmd = std::string("gpsbabel ") + kind + " -i gpx -f \"" + file.string() +
                                "\" -o unicsv -F \"" + out.string() + "\" 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << kind;
        const std::string csv = test::ReadFileBytes(out);
        int rows = 0;
        for (char ch : csv) rows += ch == '\n';
        return rows - 1;  // without the header
    };
    EXPECT_EQ(babelRows("-w"), 1);  // the waypoint
    EXPECT_EQ(babelRows("-t"), 2);  // the two track points
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout \"" + file.string() + "\"").c_str()), 0);
    }
}

}  // namespace
}  // namespace tv
