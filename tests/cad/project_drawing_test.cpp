// The project drawing: what QuonCADCizim draws from the record list and the grids, the
// total-station drawing, the block library's effect, failures, and the callbacks' texts.

#include <gtest/gtest.h>

#include <algorithm>

#include "main/cad/cad_drawing.h"
#include "main/cad/project_drawing.h"
#include "main/cad/vec_file.h"
#include "main/core/startup/cad_start_files.h"
#include "main/core/text/text.h"
#include "main/core/views/grids.h"
#include "main/core/project/session.h"
#include "support/fakes.h"

namespace tv {
namespace {

std::string Base(const std::string& time, const std::string& name, const std::string& e, const std::string& n) {
    return "2024-05-03," + time + "," + name + "," + e + "," + n + ",  950.000,1.500,RTK_REF,39.7600000,32.8100000";
}

std::string Rover(const std::string& time, const std::string& name, const std::string& e, const std::string& method) {
    return "2024-05-03," + time + "," + name + "," + e + ",4400000.000, 100.000, 10, 1,12,0.010,0.015,1.20,RTCM31," +
           method + ",FIX,MEAS,1.800,39.7500000,32.8000000,";
}

// A detail line of the Detay grid: name, epochs and position.
std::string Detail(const std::string& name, int epochs, double e, double n) {
    return "2024-05-03,10:00:00," + name + "," + std::to_string(epochs) + ",1,12,0.010,1.20,FIX,RTK,1.800," +
           std::to_string(e) + "," + std::to_string(n) + ",100.000,";
}

struct Fixture {
    explicit Fixture(bool library = true) {
        if (library)
            test::WriteFileBytes(t.s().programFolder / "Sm.vec",
                                 test::ReadFileBytes(std::filesystem::path(TARVOLINE_SOURCE_DIR) / "data" / "Sm.vec"));
        test::WriteFileBytes(t.s().programFolder / kCadProfileFile, CadProfileText());
        test::WriteFileBytes(t.s().programFolder / kCadColourTableFile, CadColourTableText());
        pd = &InstallProjectDrawing(t.s());
    }
    Session& s() { return t.s(); }
    void Records(const std::vector<std::string>& lines) {
        s().listBox1.clear();
        for (const auto& l : lines) s().listBox1.add(l);
    }
    // Entities of a layer.
    std::vector<const CadEntity*> On(const std::string& layer) const {
        std::vector<const CadEntity*> r;
        const int id = CadLayerGetID(CadLayerByName(pd->drawing, layer));
        for (const auto& e : pd->drawing.model.entities)
            if (e.layerId == id) r.push_back(&e);
        return r;
    }
    std::string TextOf(const CadEntity& e) const { return std::string(pd->drawing.model.text(e)); }
    std::string StyleOf(const CadEntity& e) const {
        return pd->drawing.pointStyles[static_cast<std::size_t>(e.style)].name;
    }
    test::TestSession t;
    ProjectDrawing* pd = nullptr;
};

TEST(ProjectDrawing, BaseLinesGoFromTheLatestBaseToEachRtkRover) {
    Fixture f;
    f.Records({
        Rover("09:00:00", "R0", "500010.000", "RTK"),   // before any base: no line
        Base("09:10:00", "P.5", "500000.000", "4400100.000"),
        Rover("09:11:00", "R1", "500020.000", "RTK"),
        Rover("09:12:00", "R2", "500030.000", "VRS"),   // network solution: no line
        Base("09:20:00", "B1", "500500.000", "4400500.000"),
        Rover("09:21:00", "R3", "500040.000", "RTK"),
    });
    QuonCADCizim(f.s(), *f.pd);
    const auto baz = f.On("Baz");
    ASSERT_EQ(baz.size(), 2u);
    EXPECT_EQ(baz[0]->type, CadEntityType::Line);
    EXPECT_DOUBLE_EQ(baz[0]->x, 500000.0);
    EXPECT_DOUBLE_EQ(baz[0]->x2, 500020.0);
    EXPECT_DOUBLE_EQ(baz[1]->x, 500500.0);
    EXPECT_DOUBLE_EQ(baz[1]->y, 4400500.0);
    EXPECT_DOUBLE_EQ(baz[1]->x2, 500040.0);
    EXPECT_TRUE(baz[0]->flags & kCadLocked);
    const auto pol = f.On("Pol");
    ASSERT_EQ(pol.size(), 2u);  // the bases; rovers are not drawn from the record list
    EXPECT_EQ(f.TextOf(*pol[0]), "N.5");
    EXPECT_EQ(f.TextOf(*pol[1]), "N.B1");
    EXPECT_EQ(f.StyleOf(*pol[0]), "Nir");
    // The layers with their colours, and the menu of the drawing window.
    EXPECT_EQ(f.pd->drawing.layers[static_cast<std::size_t>(CadLayerGetID(CadLayerByName(f.pd->drawing, "Baz")))].colour,
              191);
    ASSERT_EQ(f.pd->engine.menus[3].size(), 8u);
    EXPECT_EQ(f.pd->engine.menus[3][0].label, "Genel");
    EXPECT_EQ(f.pd->engine.menus[3][7].command, 953);
    EXPECT_EQ(f.pd->engine.pendingCommand, 102);
}

TEST(ProjectDrawing, BaseNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"N.5", "N.5"}, {"n.5", "n.5"}, {"P.5", "N.5"}, {"p.5", "N.5"}, {"B1", "N.B1"}, {"12", "N.12"}};
    for (auto [in, out] : cases) EXPECT_EQ(DrawingBaseName(in), out) << in;
}

TEST(ProjectDrawing, GridsDrawTheirPointsAndTheTrack) {
    Fixture f;
    f.Records({Base("09:10:00", "REF", "500000.000", "4400100.000")});
    AveragedPoint a;
    a.name = "  N.7";
    a.meanE = "500100.000", a.meanN = "4400200.000", a.meanH = "951.000";
    AveragedPoint b = a;
    b.name = "K1";
    f.s().grids.grid1.points = {a, b};
    f.s().grids.grid2.lines = {Detail("TRK_1", 1, 1, 1), Detail("D1", 5, 10, 10), Detail("TRK_2", 1, 2, 3),
                               Detail("D2", 1, 20, 20), Detail("TRK_3", 1, 4, 6)};
    QuonCADCizim(f.s(), *f.pd);
    const auto pol = f.On("Pol");
    ASSERT_EQ(pol.size(), 3u);
    EXPECT_EQ(f.TextOf(*pol[1]), "N.7");
    EXPECT_EQ(f.StyleOf(*pol[1]), "Nir");
    EXPECT_EQ(f.StyleOf(*pol[2]), "Pol");
    EXPECT_DOUBLE_EQ(pol[2]->y, 4400200.0);
    const auto det = f.On("Det");
    ASSERT_EQ(det.size(), 2u);
    EXPECT_EQ(det[0]->colour, 5);  // more than one epoch
    EXPECT_EQ(det[1]->colour, kCadColourByLayer);
    EXPECT_EQ(f.StyleOf(*det[0]), "Pnt");
    const auto trk = f.On("Trk");
    ASSERT_EQ(trk.size(), 1u);
    const CadSpan span = f.pd->drawing.model.span(*trk[0]);
    ASSERT_EQ(span.count, 3u);
    const auto& v = f.pd->drawing.model.vertices;
    EXPECT_EQ(v[span.first + 1], (CadVertex{2, 3, 100}));  // in row order
    EXPECT_EQ(v[span.first + 2], (CadVertex{4, 6, 100}));

    // Without track points no polyline; a single Detay point is drawn, an empty grid nothing.
    f.s().grids.grid2.lines = {Detail("D1", 1, 10, 10)};
    f.s().grids.grid1.points.clear();
    QuonCADCizim(f.s(), *f.pd);
    EXPECT_TRUE(f.On("Trk").empty());
    EXPECT_EQ(f.On("Det").size(), 1u);
    EXPECT_EQ(f.On("Pol").size(), 1u);
}

TEST(ProjectDrawing, WithoutAReadableBlockLibraryEveryPointIsDrawnInPnt) {
    for (const char* library : {"", "TVVEC 1\r\nBLOCK \"076\" 0 0 0\r\n"}) {  // missing, damaged
        Fixture f(false);
        if (*library) test::WriteFileBytes(f.s().programFolder / "Sm.vec", library);
        f.Records({Base("09:10:00", "REF", "500000.000", "4400100.000")});
        QuonCADCizim(f.s(), *f.pd);
        EXPECT_TRUE(f.pd->drawing.blocks.empty());
        ASSERT_EQ(f.pd->drawing.pointStyles.size(), 1u);
        EXPECT_EQ(f.StyleOf(*f.On("Pol").at(0)), "Pnt");
        EXPECT_TRUE(f.t.dialogs.shown.empty());
    }
    Fixture f;
    f.Records({Base("09:10:00", "REF", "500000.000", "4400100.000")});
    QuonCADCizim(f.s(), *f.pd);
    EXPECT_EQ(f.pd->drawing.blocks.size(), 3u);
    EXPECT_EQ(f.pd->drawing.pointStyles.size(), 4u);
}

TEST(ProjectDrawing, ACoordinateThatIsNoNumberLeavesTheDrawingAsItWas) {
    Fixture f;
    f.Records({Base("09:10:00", "REF", "500000.000", "4400100.000"), Rover("09:11:00", "R1", "500020.000", "RTK")});
    f.s().grids.later.quonCadCizim(f.s());
    const std::string before = VecFileBytes(f.pd->drawing);
    f.Records({Base("09:10:00", "REF", "500000.000", "4400100.000"), Rover("09:11:00", "R1", "5000x0.000", "RTK")});
    f.s().grids.later.quonCadCizim(f.s());
    ASSERT_EQ(f.t.dialogs.shown.size(), 1u);
    EXPECT_NE(f.t.dialogs.shown[0].text.find("5000x0.000"), std::string::npos);
    EXPECT_EQ(VecFileBytes(f.pd->drawing), before);
}

TEST(ProjectDrawing, TotalStationPoints) {
    Fixture f;
    f.s().listBox13 = {"S1 1000.000 2000.000 10.000", "B1 1100.000 2000.000 10.500", "P1 1050.000 2050.000 11.000",
                       "P2 1060.000 2060.000 12.000"};
    f.s().grids.later.quonCadCizim1(f.s());
    const auto pol = f.On("Pol"), det = f.On("Det");
    ASSERT_EQ(pol.size(), 2u);
    ASSERT_EQ(det.size(), 2u);
    EXPECT_EQ(f.TextOf(*pol[1]), "B1");
    EXPECT_EQ(f.StyleOf(*pol[0]), "Nir");
    EXPECT_EQ(f.StyleOf(*det[1]), "Bal");
    EXPECT_DOUBLE_EQ(det[1]->z, 12.0);
    EXPECT_EQ(f.pd->drawing.pointStyles[3].drawMode, 3);
    EXPECT_EQ(CadLayerByName(f.pd->drawing, "Baz"), 0);
}

TEST(ProjectDrawing, PurgeAndCallbacks) {
    Fixture f;
    f.Records({Base("09:10:00", "REF", "500000.000", "4400100.000")});
    QuonCADCizim(f.s(), *f.pd);
    f.s().drawing->purge(f.s());
    EXPECT_TRUE(f.pd->drawing.model.entities.empty());

    f.pd->events.mouseMove(500123.4567, -12.5);
    EXPECT_EQ(f.t.status.panels[0], "500123.457,    -12.500");
    const std::tuple<int, int, const char*> progress[] = {{0, 40, " 0%"}, {1, 40, "40%"}, {2, 40, " "}, {7, 1, " "}};
    for (auto [phase, pct, text] : progress) {
        f.pd->events.loadSave(phase, pct);
        EXPECT_EQ(f.t.status.panels[0], text);
        f.pd->events.regen(phase, pct);
        EXPECT_EQ(f.t.status.panels[0], text);
    }
    f.pd->drawing.selection = {0};
    f.pd->events.mouseDown(f.pd->drawing);
    EXPECT_TRUE(f.pd->drawing.selection.empty());
}

// The detail points take their name, epochs and position from a detail line as the Detay
// grid shows them, for lines with blanks in the name and lines cut short.
TEST(ProjectDrawing, DetailPointsAreWhatTheDetayGridShows) {
    Fixture f;
    const std::vector<std::string> lines = {
        Detail("D1", 3, 500010.5, 4400020.25),
        "2024-05-03,10:00:00,  A B\tC  , 2 ,1,12,0.010,1.20,FIX,RTK,1.800, 500001.000 ,4400002.000,99.5",
        "2024-05-03,10:00:00,SHORT,1,1,12,0.010,1.20,FIX,RTK,1.800,500003.000,4400004.000",
        "2024-05-03,10:00:00,TOOSHORT,1",
        "2024-05-03,10:00:00,MORE,1,1,12,0.010,1.20,FIX,RTK,1.800,1,2,3,4,5",
    };
    f.s().grids.grid2.lines = lines;
    QuonCADCizim(f.s(), *f.pd);
    const auto det = f.On("Det");
    ASSERT_EQ(det.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const GridRow row = DetayRow(lines[i]);
        EXPECT_EQ(f.TextOf(*det[i]), Trim(row.cells[0])) << lines[i];
        EXPECT_EQ(det[i]->colour, StrToInt(Trim(row.cells[2])) > 1 ? 5 : kCadColourByLayer) << lines[i];
        EXPECT_EQ(det[i]->x, StrToFloat(row.cells[10])) << lines[i];
        EXPECT_EQ(det[i]->y, StrToFloat(row.cells[11])) << lines[i];
        EXPECT_EQ(det[i]->z, StrToFloat(row.cells[12])) << lines[i];
    }
    EXPECT_EQ(f.TextOf(*det[1]), "A_B\tC");
}

}  // namespace
}  // namespace tv
