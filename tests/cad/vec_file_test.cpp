// The drawing model and its own file ".vec": round trip, refusal of damaged files, the
// shipped block library, the profile and colour table.

#include <gtest/gtest.h>

#include <cmath>

#include "main/cad/cad_drawing.h"
#include "main/cad/vec_file.h"
#include "main/core/startup/cad_start_files.h"
#include "support/fakes.h"

namespace tv {
namespace {

// Every kind of entity, a block with an insert, styles and Turkish letters (CP1254 bytes).
CadDrawing FullDrawing() {
    CadDrawing d;
    const int yol = CadLayerGetID(CadAddLayer(d, "Yol a\xF0\xFD", 3, 0, 5));  // "Yol ağı"
    const int st = CadAddPntStyle(d, "Pnt", 0, 1.0, "Draviq.vcf", 1.0, 0.5);
    CadPntStylePutDrawMode(d, st, 3);
    CadPntStylePutFixed(d, st, 1);
    CadAddTStyle(d, "Arial", "Arial");
    CadDimStylePutColor(d, 1, 40);
    CadDimStylePutArrow(d, 6, 2);
    d.pointMode = 32;
    d.snapOn = true;
    d.snapMode = 1;
    int p = CadAddPoint(d, 500000.125, 4400000.5, 950.25);
    CadPointPutText(d, p, "\xDE\x45H\xDDR \"a\\b\"\t");  // ŞEHİR "a\b" and a tab
    CadEntityPutLayerID(d, p, yol);
    CadEntityPutColor(d, p, 5);
    int l = CadAddLine(d, 1, 2, 3, 4, 5, 6);
    CadEntityPutLocked(d, l, 1);
    CadEntityPutLineType(d, l, 12);
    CadVertexList v;
    CadAddVertex(v, 0, 0, 0);
    CadAddVertex(v, 10, 0, 1);
    CadAddVertex(v, 10, 10, 2);
    int w = CadAddPolyline(d, v, 0, 1);
    CadEntityPutUserData(d, w, 42);
    CadAddCircle(d, 5, 5, 0, 2.5);
    CadAddArc(d, 5, 5, 0, 3, 6.1086523819801535, 0.3490658503988659);
    CadAddText(d, "\xC7\xFC\xE7 metin", 1, 1, 0, 2.0, 0.5, 4);
    CadBlock b;
    b.name = "076";
    b.content.entities.push_back(CadEntity{CadEntityType::Line, 0, 0, kCadLineTypeByBlock, 0, kCadColourByLayer, 0, 0,
                                           0, 0, 0, 1, 1, 0});
    d.blocks.push_back(b);
    CadAddBlockInsert(d, 1, 7, 8, 9, 1.0, 0.0);
    return d;
}

TEST(VecFile, ADrawingReadsBackEqual) {
    const CadDrawing d = FullDrawing();
    const std::string bytes = VecFileBytes(d);
    EXPECT_EQ(bytes.substr(0, 9), "TVVEC 1\r\n");
    CadDrawing back;
    std::string error;
    ASSERT_TRUE(ReadVecBytes(bytes, back, error)) << error;
    EXPECT_TRUE(back == d);
    EXPECT_EQ(back.layers[1].name, "Yol a\xF0\xFD");
    EXPECT_EQ(back.model.text(back.model.entities[0]), "\xDE\x45H\xDDR \"a\\b\"\t");
    EXPECT_EQ(VecFileBytes(back), bytes);
}

TEST(VecFile, DamagedFilesAreRefusedAndChangeNothing) {
    const std::string good = VecFileBytes(FullDrawing());
    const std::size_t end = good.rfind("END\r\n");
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "empty"},
        {"not a drawing", "hello\r\nEND\r\n", "line 1: not a drawing file"},
        {"later version", "TVVEC 2\r\nEND\r\n", "later version"},
        {"truncated", good.substr(0, end), "truncated"},
        {"bad number", "TVVEC 1\r\nP 0 256 -1 0 0 0 1,5 2 3 \"\"\r\nEND\r\n", "line 2: a number cannot be read"},
        {"unknown record", "TVVEC 1\r\nZZ 1\r\nEND\r\n", "line 2: an unknown record"},
        {"layer out of range", "TVVEC 1\r\nL 3 256 -1 0 0 0 0 0 1 1 0\r\nEND\r\n", "line 2: a whole number"},
        {"open text", "TVVEC 1\r\nLAYER 7 0 5 \"0\r\nEND\r\n", "line 2: a text is not closed"},
        {"missing block", "TVVEC 1\r\nI 0 256 -1 0 0 1 2 3 1 0 \"999\"\r\nEND\r\n", "block the file does not hold"},
        {"vertex count", "TVVEC 1\r\nW 0 256 -1 0 0 2 1 1 1\r\nEND\r\n", "vertex count"},
        {"text after end", good + "P\r\n", "after the end"},
    };
    for (const Case& c : cases) {
        CadDrawing d = FullDrawing();
        const CadDrawing before = d;
        std::string error;
        EXPECT_FALSE(ReadVecBytes(c.bytes, d, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(d == before) << c.what;
    }
}

TEST(VecFile, TheShippedBlockLibraryHoldsTheThreeBlocks) {
    const auto lib = std::filesystem::path(TARVOLINE_SOURCE_DIR) / "data" / "Sm.vec";
    CadDrawing d;
    const int l = CadAddLayer(d, "Pol", 1, 0, 5);
    for (const char* name : {"076", "084", "008"}) {
        const int h = CadAddBlockFromFile(d, lib, name);
        ASSERT_GT(h, 0) << name;
        EXPECT_FALSE(d.blocks[static_cast<std::size_t>(h - 1)].content.entities.empty()) << name;
    }
    EXPECT_EQ(CadAddBlockFromFile(d, lib, "999"), 0);
    EXPECT_EQ(d.blocks.size(), 3u);
    const int ins = CadAddBlockInsert(d, CadGetBlockByName(d, "076"), 100, 200, 0, 1, 0);
    CadEntityPutLayerID(d, ins, CadLayerGetID(l));
    const CadExtents e = CadGetExtents(d);
    EXPECT_FALSE(e.empty);
    EXPECT_NEAR(e.left, 99.48, 1e-9);
    EXPECT_NEAR(e.top, 200.6, 1e-9);
}

TEST(CadProfile, TheStartFilesAreReadAndTheirColoursUsed) {
    test::TestSession t;
    const auto dir = t.s().programFolder;
    test::WriteFileBytes(dir / kCadProfileFile, CadProfileText());
    std::string table = CadColourTableText();
    // A user's own colour for index 1.
    table.replace(table.find("  1 255   0   0"), 15, "  1  10  20  30");
    test::WriteFileBytes(dir / kCadColourTableFile, table);
    CadEngineState st;
    CadSetDefaultDir(st, dir);
    ASSERT_TRUE(CadProfileLoad(st, "Default"));
    EXPECT_EQ(st.profileName, "Default");
    EXPECT_EQ(st.colourTableName, "noname.vcp");
    EXPECT_EQ(st.colours[1], (CadRgb{10, 20, 30}));
    EXPECT_EQ(st.colours[0], (CadRgb{255, 255, 255}));  // the background
    EXPECT_EQ(st.colours[7], (CadRgb{0, 0, 0}));
    EXPECT_FALSE(CadProfileLoad(st, "Missing"));
    test::WriteFileBytes(dir / "Bad.prf", "not a profile\r\n");
    EXPECT_FALSE(CadProfileLoad(st, "Bad"));
    EXPECT_EQ(st.profileName, "Default");
}

TEST(CadModel, PurgeKeepsDefinitionsAndTheFirstLayer) {
    CadDrawing d = FullDrawing();
    CadPurge(d, 0);
    EXPECT_TRUE(d.model.entities.empty());
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].name, "0");
    EXPECT_EQ(d.blocks.size(), 1u);
    EXPECT_TRUE(CadGetExtents(d).empty);
    CadPurge(d, 1);
    EXPECT_TRUE(d.blocks.empty());
    EXPECT_TRUE(d.pointStyles.empty());
}

}  // namespace
}  // namespace tv
