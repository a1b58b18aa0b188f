// The project drawing, the web-map page and the KML of a job large enough to be built in
// several pieces: on four threads they are byte for byte what one thread makes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "main/cad/project_drawing.h"
#include "main/core/geodesy/geodesy.h"
#include "main/core/project/ports.h"
#include "main/core/project/session.h"
#include "main/core/startup/cad_start_files.h"
#include "main/core/text/text.h"
#include "main/core/views/grids.h"
#include "main/core/views/web_map.h"
#include "support/fakes.h"

namespace tv {
namespace {

// A job of `n` records: bases now and then (none for a long stretch, so whole pieces start
// with the base of an earlier one), RTK and VRS rovers, second occupations, a few points
// whose names hold blanks, markup and Turkish letters, and track points.
void FillJob(Session& s, int n) {
    s.listBox1.clear();
    for (int i = 0; i < n; ++i) {
        const std::string time = FormatInt(i / 3600 % 24, 2, 2) + ":" + FormatInt(i / 60 % 60, 2, 2) + ":" +
                                 FormatInt(i % 60, 2, 2);
        const std::string date = "2024-05-" + FormatInt(1 + i / 86400, 2, 2);
        const double e = 500000.0 + (i % 7919) * 0.37, nn = 4400000.0 + (i % 6997) * 0.41;
        if (i % 1000 == 50 && i < 8000) {
            s.listBox1.add(date + "," + time + ",P.B" + std::to_string(i) + "," + FormatFixed(e, 0, 3) + "," +
                           FormatFixed(nn, 0, 3) + ",  950.000,1.500,RTK_REF,39.7600000,32.8100000");
            continue;
        }
        std::string name = "P" + std::to_string(i);
        if (i % 997 == 3) name = "A <b>&'\"\xDE\xDD " + std::to_string(i);
        if (i % 500 == 7) name = "TRK_" + std::to_string(i);
        const bool second = i % 10 == 1;  // a second occupation, two hours on
        const std::string t = second ? FormatInt((i / 3600 + 2) % 24, 2, 2) + time.substr(2) : time;
        const std::string method = i % 13 == 0 ? "VRS" : "RTK";
        s.listBox1.add(date + "," + t + "," + PadLeft(second ? "P" + std::to_string(i - 1) : name, 10) + "," +
                       FormatFixed(e + (second ? 0.02 : 0), 0, 3) + "," + FormatFixed(nn, 0, 3) +
                       ",  100.000, 10, 1,12,0.010,0.015,1.20,RTCM31," + method + ",FIX,MEAS,1.800," +
                       FormatFixed(39.0 + i * 1e-7, 0, 9) + "," + FormatFixed(33.0 + i * 1e-7, 0, 9) + ",KOD");
    }
}

struct Outputs {
    std::string vec, dxf, plt, page, kml, kmlConverted;
    std::size_t entities = 0;
};

Outputs Build(int workers) {
    test::TestSession t;
    Session& s = t.s();
    s.workers = workers;
    test::WriteFileBytes(s.programFolder / "Sm.vec",
                         test::ReadFileBytes(std::filesystem::path(TARVOLINE_SOURCE_DIR) / "data" / "Sm.vec"));
    test::WriteFileBytes(s.programFolder / kCadProfileFile, CadProfileText());
    test::WriteFileBytes(s.programFolder / kCadColourTableFile, CadColourTableText());
    ProjectDrawing& pd = InstallProjectDrawing(s);
    InstallWebMap(s);
    s.live.zoneChoice = ZoneTm3;
    s.proj.zoneMode = ZoneTm3;
    s.proj.centralMeridian = 33;
    s.proj.zoneScale = 1;
    s.proj.zoneWidth = 3;
    s.proj.falseEasting = 500000;
    s.proj.projectionSet = true;
    PrepareEllipsoid(s.proj, s.proj.zoneScale);
    FillJob(s, 20000);
    Doldur(s);
    Outputs o;
    o.entities = pd.drawing.model.entities.size();
    o.vec = pd.fileBytes(s, DrawingFormat::Vec);
    o.dxf = pd.fileBytes(s, DrawingFormat::Dxf);
    o.plt = pd.fileBytes(s, DrawingFormat::Plt);
    o.page = test::ReadFileBytes(s.tempFolder / "tmp.html");
    o.kml = s.listBox3.text();
    o.kmlConverted = KmlDocumentOf(s).text();  // Gog_Htm's positions are used up: converted anew
    return o;
}

TEST(ParallelBuild, FourThreadsGiveTheDrawingPageAndKmlOfOne) {
    const Outputs one = Build(1), four = Build(4);
    ASSERT_GT(one.entities, 20000u);  // base lines, detail and base points, the track
    EXPECT_NE(one.page.find("\\x26lt;b\\x26gt;\\x26amp;"), std::string::npos);  // a name's markup, escaped and quoted
    EXPECT_NE(one.kml.find("<name>MEAS</name>"), std::string::npos);
    EXPECT_TRUE(one.vec == four.vec) << "VEC differs";
    EXPECT_TRUE(one.dxf == four.dxf) << "DXF differs";
    EXPECT_TRUE(one.plt == four.plt) << "PLT differs";
    EXPECT_TRUE(one.page == four.page) << "map page differs";
    EXPECT_TRUE(one.kml == four.kml) << "KML differs";
    EXPECT_TRUE(one.kml == one.kmlConverted) << "KML from converted positions differs";
    EXPECT_TRUE(four.kmlConverted == one.kmlConverted) << "KML converted on four threads differs";
}

}  // namespace
}  // namespace tv
