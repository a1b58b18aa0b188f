// Saving the drawing: the PLT records byte for byte, and the demo job's drawing saved as
// drawing archive, DXF and PLT through the save command, checked by real outside clients
// (unzip, GDAL's ogrinfo, python3-ezdxf's audit).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "main/cad/cad_drawing.h"
#include "main/cad/dxf_export.h"
#include "main/cad/plt_export.h"
#include "main/cad/project_drawing.h"
#include "main/cad/vec_file.h"
#include "main/core/files/dispatcher.h"
#include "main/core/files/save_commands.h"
#include "main/core/project/project_archive.h"
#include "main/core/project/session.h"
#include "main/core/startup/cad_start_files.h"
#include "main/readers/common/reader_table.h"
#include "support/fakes.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

const char* const kFixed = "L@      1.000000000\r\n";

std::string Lines(std::initializer_list<std::string> l) {
    std::string out;
    for (const auto& x : l) out += x + "\r\n";
    return out;
}

// Output of a shell command (stdout and stderr) and its exit status.
std::string RunCommand(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

TEST(PltExport, ADrawingWithoutEntitiesGivesTheFixedLinesAndOneLayerLineEach) {
    CadDrawing d;
    CadAddLayer(d, "Pol", 1, 0, 5);
    const std::string zero = "         0.000";
    EXPECT_EQ(ExportPltBytes(d), Lines({"L@      1.000000000", "LM " + zero + zero + zero + zero,
                                        "EX " + zero + zero + zero + zero, "DL DUZ 1 500.000 500.000",
                                        "TA 0 -257 40 0 1 0", "TA POL -257 5 0 1 0", "LG 290", "EB", "BL", "BE", "EE"}));
}

TEST(PltExport, EntityRecords) {
    CadDrawing d;
    const int yol = CadLayerGetID(CadAddLayer(d, "Yol a\xF0\xFD", 191, 0, 5));  // "Yol ağı"
    const int det = CadLayerGetID(CadAddLayer(d, "Det", 8, 0, 5));
    auto on = [&d](int ent, int layer) { CadEntityPutLayerID(d, ent, layer); };
    CadBlock b;
    b.name = "076";
    d.blocks.push_back(b);
    b.name = "KUYU";
    d.blocks.push_back(b);
    on(CadAddBlockInsert(d, 1, 10, 20, 0, 1, 0), yol);       // written, symbol 3
    on(CadAddBlockInsert(d, 1, 10, 20, 0, 1, 0.25), yol);    // rotated: left out
    on(CadAddBlockInsert(d, 2, 10, 20, 0, 1, 0), yol);       // lettered: left out
    on(CadAddArc(d, 1, 2, 0, 5, 350 / 57.29577951308232, 20 / 57.29577951308232), yol);
    CadVertexList v;
    CadAddVertex(v, 0, 0, 1);
    CadAddVertex(v, 1, 2, 3);
    on(CadAddPolyline(d, v, 0, 0), det);
    on(CadAddPolyline(d, v, 0, 1), yol);
    on(CadAddPolyline(d, v, 1, 0), det);
    const int tagged = CadAddPolyline(d, v, 0, 0);
    on(tagged, det);
    CadEntityPutUserData(d, tagged, 7);
    const int p = CadAddPoint(d, 500000, 4400000, 950.5);
    CadPointPutText(d, p, "N.5");
    on(p, det);
    const int l = CadAddLine(d, 1, 2, 3, 4, 5, 6);
    CadEntityPutLineType(d, l, 12);
    on(l, det);
    on(CadAddText(d, "\xC7\xF6p yolu", 3, 4, 0, 2.5, 3.14159265358979 / 2, 4), det);  // "Çöp yolu"
    on(CadAddCircle(d, 7, 8, 0, 1.5), det);

    const std::string plt = ExportPltBytes(d);
    const std::string yolName = "YOL_A\xA6\x98";
    const std::string want =
        "TA " + yolName + " -257 31 0 1 0\r\n"
        "TA DET -257 9 0 1 0\r\n"
        "LG 290\r\nEB\r\nBL\r\nBE\r\n"
        "SH  && 10.000 20.000 3   1.000000   0.000000 " + yolName + "\r\n"
        "AR  && 1.000 2.000 5.00000 350.00000 10.00000 " + yolName + " 0.00 0\r\n"
        "L2 1.000 2.000 1 17 0 " + yolName + "\r\n"
        "0.000 0.000 1.000 0.00 0 0 1.000 2.000 3.000 0.00 0 0 \r\n"
        "L2 1.000 2.000 2 16 0 DET\r\n"
        "0.000 0.000 1.000 0.00 0 0 1.000 2.000 3.000 0.00 0 0 \r\n"
        "L2 1.000 2.000 3 4 0 DET\r\n"
        "0.000 0.000 1.000 0.00 0 0 1.000 2.000 3.000 0.00 0 0 \r\n"
        "L2 1.000 2.000 /7 19 0 DET\r\n"
        "0.000 0.000 1.000 0.00 0 0 1.000 2.000 3.000 0.00 0 0 \r\n"
        "PN  &&   500000.000  4400000.000 DET      950.500 0 N.5\r\n"
        "LX  && 1.000 2.000 4.000 5.000 11 DET       0.00 0 3.000 6.000\r\n"
        "YA  && 3.000 4.000 M     2.500 90.00000 0 DET \x80\x94p\xFAyolu\r\n"
        "CI  && 7.000 8.000 1.50000 DET 0.00 0\r\n"
        "EE\r\n";
    const std::size_t at = plt.find("TA " + yolName);
    ASSERT_NE(at, std::string::npos) << plt;
    EXPECT_EQ(plt.substr(at), want);
    EXPECT_EQ(plt.substr(0, 21), kFixed);
}

TEST(PltExport, CodeTables) {
    const std::pair<int, int> colours[] = {{0, 4},  {1, 5},    {2, 3},     {3, 4},    {4, 1},    {5, 30},  {6, 54},
                                           {7, 40}, {8, 9},    {9, 150},   {191, 31}, {255, 73}, {256, 7}, {-1, 7}};
    for (auto [i, code] : colours) EXPECT_EQ(PltColourCode(i), code) << i;
    const std::pair<const char*, int> symbols[] = {{"076", 3}, {"084", 68}, {"008", 68}, {"1", 5},   {"133", 37},
                                                   {"134", 68}, {"abc", 68}, {"0", 68},   {"62", 1}, {"-3", 68}};
    for (auto [n, code] : symbols) EXPECT_EQ(PltSymbolCode(n), code) << n;
    const std::pair<int, const char*> styles[] = {{6, "25"}, {3, "0"}, {52, "2"}, {20, "37"}, {40, "61"}, {53, "0"}};
    for (auto [id, code] : styles) EXPECT_EQ(PltLineStyleCode(id), code) << id;
}

// The demo job opened through the open command with the real readers and the drawing installed.
struct DemoJob {
    DemoJob() {
        Session& s = t.s();
        test::WriteFileBytes(s.programFolder / kCadProfileFile, CadProfileText());
        test::WriteFileBytes(s.programFolder / kCadColourTableFile, CadColourTableText());
        test::WriteFileBytes(s.programFolder / "Sm.vec",
                             test::ReadFileBytes(fs::path(TARVOLINE_SOURCE_DIR) / "data" / "Sm.vec"));
        RegisterReaders(s.readers);
        pd = &InstallProjectDrawing(s);
        job = t.folder / "demo.rw5";
        const std::string command = std::string("bash '") + TARVOLINE_SOURCE_DIR + "/scripts/make-demo-job.sh' '" +
                                    job.string() + "' >/dev/null";
        ok = std::system(command.c_str()) == 0;
    }
    void Open() {
        Open1Click(t.s(), [this](const OpenDialogRequest&) { return std::optional<std::string>(PathToUtf8(job)); });
    }
    std::size_t Count(const char* layer, CadEntityType type) const {
        const int id = CadLayerGetID(CadLayerByName(pd->drawing, layer));
        std::size_t n = 0;
        for (const auto& e : pd->drawing.model.entities) n += e.layerId == id && e.type == type;
        return n;
    }
    test::TestSession t;
    ProjectDrawing* pd = nullptr;
    fs::path job;
    bool ok = false;
};

TEST(DemoDrawing, TheSameJobGivesTheSameDrawingOnFirstAndSecondRead) {
    DemoJob j;
    ASSERT_TRUE(j.ok);
    j.Open();
    ASSERT_TRUE(j.t.dialogs.shown.empty());
    EXPECT_EQ(j.Count("Pol", CadEntityType::Point), 1u);  // the base
    EXPECT_EQ(j.Count("Baz", CadEntityType::Line), 8u);   // one line to each rover, on the first read too
    EXPECT_GT(j.Count("Det", CadEntityType::Point) + j.Count("Pol", CadEntityType::Point), 1u);
    const std::string first = VecFileBytes(j.pd->drawing);
    j.Open();
    EXPECT_EQ(VecFileBytes(j.pd->drawing), first);
}

TEST(DemoDrawing, SavedAsArchiveDxfAndPltAndReadByOutsideClients) {
    DemoJob j;
    ASSERT_TRUE(j.ok);
    j.Open();
    Session& s = j.t.s();
    ASSERT_FALSE(s.listBox2.empty());
    const fs::path cad = test::ArtifactPath("demo.cad"), dxf = test::ArtifactPath("demo.dxf"),
                   plt = test::ArtifactPath("demo.plt");
    for (const fs::path& p : {cad, dxf, plt}) fs::remove(p);
    EXPECT_EQ(SaveByTab(s, SaveTabDrawing, 1, PathToUtf8(cad)), SaveOutcome::Saved);
    EXPECT_EQ(SaveByTab(s, SaveTabDrawing, 2, PathToUtf8(dxf)), SaveOutcome::Saved);
    EXPECT_EQ(SaveByTab(s, SaveTabDrawing, 3, PathToUtf8(plt)), SaveOutcome::Saved);
    ASSERT_EQ(j.t.dialogs.shown.size(), 3u);
    EXPECT_EQ(j.t.dialogs.shown[1].caption, "DXF");
    EXPECT_EQ(j.t.status.panels[0], " ");  // the save's progress ended

    // The archive: one entry "doc.vec", the drawing itself.
    int rc = 0;
    const std::string listing = RunCommand("unzip -Z1 '" + cad.string() + "'", &rc);
    EXPECT_EQ(rc, 0) << listing;
    EXPECT_EQ(listing, "doc.vec\n");
    ArchiveEntry entry;
    ASSERT_EQ(ReadFirstArchiveEntry(test::ReadFileBytes(cad), 1 << 26, entry), ArchiveError::None);
    CadDrawing back;
    std::string error;
    ASSERT_TRUE(ReadVecBytes(entry.data, back, error)) << error;
    EXPECT_TRUE(back == j.pd->drawing);

    // PLT: the layers and the base point.
    const std::string pltText = test::ReadFileBytes(plt);
    EXPECT_EQ(pltText.substr(0, 21), kFixed);
    EXPECT_NE(pltText.find("TA BAZ -257 31 0 1 0\r\n"), std::string::npos);
    EXPECT_NE(pltText.find(" POL "), std::string::npos);

    // DXF through GDAL: every layer and its entity count, and the base point's position.
    std::map<std::string, std::size_t> want;
    const auto byLayer = CadEntitiesByLayer(j.pd->drawing);
    for (std::size_t i = 0; i < byLayer.size(); ++i) {
        std::size_t n = 0;
        for (auto idx : byLayer[i]) {
            const auto& e = j.pd->drawing.model.entities[idx];
            n += (e.type == CadEntityType::Point && !j.pd->drawing.model.text(e).empty()) ? 2 : 1;  // a label is a text of its own
        }
        if (n) want[j.pd->drawing.layers[i].name] = n;
    }
    const std::string ogr = RunCommand("ogrinfo -ro -q -dialect SQLITE -sql \"SELECT Layer, COUNT(*) AS n FROM entities GROUP BY Layer\" '" +
                                dxf.string() + "'", &rc);
    ASSERT_EQ(rc, 0) << ogr;
    EXPECT_EQ(ogr.find("ERROR"), std::string::npos) << ogr;
    for (const auto& [layer, n] : want) {
        EXPECT_NE(ogr.find("Layer (String) = " + layer + "\n  n (Integer) = " + std::to_string(n)), std::string::npos)
            << layer << " " << n << "\n" << ogr;
    }
    const CadEntity* base = nullptr;
    for (const auto& e : j.pd->drawing.model.entities)
        if (e.type == CadEntityType::Point && j.pd->drawing.model.text(e) == "N.BAZ1") base = &e;
    ASSERT_NE(base, nullptr);
    char where[128];
    std::snprintf(where, sizeof where, "POINT Z (%.3f %.3f %.3f)", base->x, base->y, base->z);
    const std::string points = RunCommand("ogrinfo -ro -q -where \"Layer='Pol' AND OGR_GEOMETRY='POINT'\" '" + dxf.string() +
                                   "' entities | grep POINT");
    EXPECT_NE(points.find(where), std::string::npos) << points;

    // DXF through ezdxf: its audit finds no error; the same layers and counts.
    const std::string script =
        "import ezdxf,collections,sys\n"
        "doc=ezdxf.readfile(sys.argv[1])\n"
        "a=doc.audit()\n"
        "print('errors',len(a.errors))\n"
        "c=collections.Counter(e.dxf.layer for e in doc.modelspace())\n"
        "[print('layer',k,v) for k,v in sorted(c.items())]\n"
        "print('codepage',doc.header.get('$DWGCODEPAGE'))\n";
    const fs::path py = j.t.folder / "audit.py";
    test::WriteFileBytes(py, script);
    const std::string audit = RunCommand("/usr/bin/python3 '" + py.string() + "' '" + dxf.string() + "'", &rc);
    ASSERT_EQ(rc, 0) << audit;
    EXPECT_NE(audit.find("errors 0\n"), std::string::npos) << audit;
    for (const auto& [layer, n] : want)
        EXPECT_NE(audit.find("layer " + layer + " " + std::to_string(n) + "\n"), std::string::npos) << audit;
    EXPECT_NE(audit.find("codepage ANSI_1254"), std::string::npos) << audit;
}

TEST(DxfExport, TurkishNamesAndTextsComeOutRightInOutsideClients) {
    test::TestSession t;
    CadDrawing d;
    const int yol = CadLayerGetID(CadAddLayer(d, "Yol a\xF0\xFD", 3, 0, 5));  // "Yol ağı"
    const int ent = CadAddText(d, "\xC7\xF6p \xDE\x65hir", 1, 2, 0, 2.5, 0, 0);  // "Çöp Şehir"
    CadEntityPutLayerID(d, ent, yol);
    const fs::path dxf = t.folder / "tr.dxf";
    test::WriteFileBytes(dxf, DxfFileBytes(d, t.folder / "scratch.dxf"));
    EXPECT_FALSE(fs::exists(t.folder / "scratch.dxf"));
    int rc = 0;
    const std::string ogr = RunCommand("ogrinfo -ro -q '" + dxf.string() + "' entities", &rc);
    ASSERT_EQ(rc, 0) << ogr;
    EXPECT_NE(ogr.find("Layer (String) = Yol a\xC4\x9F\xC4\xB1"), std::string::npos) << ogr;
    EXPECT_NE(ogr.find("Text (String) = \xC3\x87\xC3\xB6p \xC5\x9E" "ehir"), std::string::npos) << ogr;
    const std::string ez = RunCommand("/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                               "t=d.modelspace().query('TEXT')[0]; sys.stdout.buffer.write((t.dxf.layer+'|'+t.dxf.text).encode('utf-8'))\" '" +
                                   dxf.string() + "'",
                               &rc);
    ASSERT_EQ(rc, 0) << ez;
    EXPECT_EQ(ez, "Yol a\xC4\x9F\xC4\xB1|\xC3\x87\xC3\xB6p \xC5\x9E" "ehir");
}

}  // namespace
}  // namespace tv
