// The save command: the formats each tab offers, the branches' outputs, the overwrite
// question and its backup, the nothing-to-save path, and an .xlsx read back.

#include <gtest/gtest.h>
#include <zip.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "main/core/views/grids.h"
#include "main/core/views/web_map.h"
#include "main/core/settings/language.h"
#include "main/core/project/project_archive.h"
#include "main/core/files/save_commands.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"
#include "support/fakes.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// The record layout of a measured point, as the grid tests build it.
std::string PointLine(const std::string& time, const std::string& name, const std::string& e) {
    return "2024-05-03," + time + "," + PadLeft(name, 10) + "," + e +
           ",4400000.000, 100.000, 10, 1,12,0.010,0.015,1.20,RTCM31,RTK,FIX,MEAS,1.800,39.7500000,32.8000000,";
}

class Views : public MainViewPort {
public:
    int tab = 1;
    std::vector<int> changed;
    int activeTab() const override { return tab; }
    void gridChanged(int grid) override { changed.push_back(grid); }
};

// Answers the save dialog with a path and a filter index; records what it was offered.
class Dialog : public SaveDialogPort {
public:
    bool confirm = true;
    std::string path;
    int index = 0;  // 0: keep the preselected index
    SaveDialogState offered;
    bool execute(SaveDialogState& st) override {
        offered = st;
        if (!confirm) return false;
        st.fileName = path;
        if (index > 0) st.filterIndex = index;
        return true;
    }
};

struct Fixture {
    test::TestSession t{};
    Session& s = t.s();
    Views views;
    Fixture() {
        s.setViews(&views);
        s.mirror.distanceCriterion = 0.07;
        s.mirror.readingDifference = 1.0 / 24;
        s.live.fixOnly = true;
        s.live.autoSelect = false;
        s.rec.ellHeight = "0";
    }
    ~Fixture() { s.setViews(nullptr); }
    void Records(const std::vector<std::string>& lines) {
        s.listBox1.clear();
        for (auto& l : lines) s.listBox1.add(l);
        Doldur(s);
        GpsGrid(s);
        views.changed.clear();
    }
    std::string P(const std::string& name) { return (t.folder / name).string(); }
    const test::ShownMessage& Last() { return t.dialogs.shown.back(); }
};

// The cells of the first sheet of an .xlsx file, by cell reference ("A1").
std::map<std::string, std::string> XlsxCells(const fs::path& file) {
    std::map<std::string, std::string> cells;
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!z) return cells;
    auto entry = [&](const char* name) {
        std::string data;
        zip_stat_t st;
        if (zip_stat(z, name, 0, &st) != 0) return data;
        zip_file_t* f = zip_fopen(z, name, 0);
        if (!f) return data;
        data.resize(st.size);
        zip_int64_t n = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (n < 0) data.clear();
        return data;
    };
    const std::string sheet = entry("xl/worksheets/sheet1.xml");
    const std::string shared = entry("xl/sharedStrings.xml");
    zip_close(z);
    std::vector<std::string> strings;
    pugi::xml_document sd;
    if (!shared.empty() && sd.load_buffer(shared.data(), shared.size()))
        for (auto si : sd.child("sst").children("si")) strings.push_back(si.child("t").text().get());
    pugi::xml_document doc;
    if (!doc.load_buffer(sheet.data(), sheet.size())) return cells;
    for (auto row : doc.child("worksheet").child("sheetData").children("row"))
        for (auto c : row.children("c")) {
            const std::string t = c.attribute("t").value();
            std::string v;
            if (t == "inlineStr") v = c.child("is").child("t").text().get();
            else if (t == "s") v = strings.at(c.child("v").text().as_uint());
            else v = c.child("v").text().get();
            cells[c.attribute("r").value()] = v;
        }
    return cells;
}

TEST(SaveFormats, EachTabOffersItsFormats) {
    Fixture f;
    SaveDialogState st;
    ASSERT_TRUE(SetSaveFormats(f.s, SaveTabRtk, st));
    EXPECT_EQ(st.defaultExtension, "rtk");
    EXPECT_EQ(st.filter, "RTK *.rtk|*.rtk|HTML *.html|*.html|Excel *.xlsx|*.xlsx");
    EXPECT_EQ(st.filterIndex, 1);

    ASSERT_TRUE(SetSaveFormats(f.s, SaveTabPoligon, st));
    EXPECT_EQ(st.filter, "HTML *.html|*.html|NCN *.ncn|*.ncn|Excel *.xlsx|*.xlsx");
    // The template report is offered when its template is in the program's folder.
    test::TestSession withTemplate(f.t.folder / "prog");
    test::WriteFileBytes(f.t.folder / "prog" / "DET.XLS", "x");
    ASSERT_TRUE(SetSaveFormats(withTemplate.s(), SaveTabDetay, st));
    EXPECT_EQ(st.filter, "HTML *.html|*.html|NCN *.ncn|*.ncn|Excel *.xlsx|*.xlsx|\xC5\x9E" "ablon *.xlsx|*.xlsx");
    ASSERT_TRUE(SetSaveFormats(withTemplate.s(), SaveTabPoligon, st));
    EXPECT_EQ(st.filter, "HTML *.html|*.html|NCN *.ncn|*.ncn|Excel *.xlsx|*.xlsx");

    ASSERT_TRUE(SetSaveFormats(f.s, SaveTabDrawing, st));
    EXPECT_EQ(st.defaultExtension, "dxf");
    EXPECT_EQ(st.filter, "Draviq *.cad|*.cad|AutoCAD *.dxf|*.dxf|NetCAD *.plt|*.plt");
    EXPECT_EQ(st.filterIndex, 2);
    ASSERT_TRUE(SetSaveFormats(f.s, SaveTabMap, st));
    EXPECT_EQ(st.filter, "KMZ *.kmz|*.kmz");
}

TEST(SaveFormats, KoordinatTabOffersTheOneFormatOfItsChoices) {
    struct Case {
        bool totalStation;
        int rg1, cbTip, rgDer, rgTip;
        const char* ext;  // nullptr: no format, the dialog keeps its previous one
    } cases[] = {
        {true, 0, 2, -1, 0, "yde"},  {true, 1, 2, -1, 0, "ncn"},  {true, -1, 2, -1, 0, nullptr},
        {false, 0, 0, 2, 0, "gpx"},  {false, 0, 0, 0, 0, "txt"},  {false, 0, 0, -1, 0, "txt"},
        {false, 0, 1, -1, 0, "txt"}, {false, 0, 2, -1, 0, "ncn"}, {false, 0, 2, -1, 1, "xyz"},
        {false, 0, 2, -1, 2, "nkt"}, {false, 0, 2, -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.s.flags.totalStationJob = c.totalStation;
        f.s.koord.rg1 = c.rg1;
        f.s.koord.cbTip = c.cbTip;
        f.s.koord.rgDer = c.rgDer;
        f.s.koord.rgTip = c.rgTip;
        SaveDialogState st;
        st.defaultExtension = "old";
        st.filter = "OLD *.old|*.old";
        st.filterIndex = 3;
        const bool set = SetSaveFormats(f.s, SaveTabKoordinat, st);
        if (!c.ext) {
            EXPECT_FALSE(set);
            EXPECT_EQ(st.defaultExtension, "old");
            EXPECT_EQ(st.filterIndex, 3);
            continue;
        }
        ASSERT_TRUE(set) << c.ext;
        EXPECT_EQ(st.defaultExtension, c.ext);
        std::string upper = c.ext;
        for (auto& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
        EXPECT_EQ(st.filter, upper + " *." + c.ext + "|*." + c.ext);
        EXPECT_EQ(st.filterIndex, 1);
    }
}

TEST(SaveRtk, ArchiveOpensToTheSameRecordList) {
    Fixture f;
    f.Records({PointLine("10:00:00", "B", "500000.000"), PointLine("10:05:00", "A", "500010.000")});
    Dialog d;
    d.path = f.P("job.rtk");
    SaveDialogState st;  // the dialog's state lives in the window
    KaydetClick(f.s, d, st);
    EXPECT_EQ(d.offered.defaultExtension, "rtk");
    EXPECT_EQ(f.s.currentFileName, d.path);
    ArchiveEntry e;
    ASSERT_EQ(ReadFirstArchiveEntry(test::ReadFileBytes(d.path), 1 << 20, e), ArchiveError::None);
    EXPECT_EQ(e.name, "doc.txt");
    EXPECT_EQ(e.data, test::CrLfLines(f.s.listBox1.lines()));
    EXPECT_EQ(f.Last().text, d.path + "\rolarak kaydedildi!");
    EXPECT_EQ(f.Last().caption, "RTK");
    EXPECT_EQ(f.Last().flags, mb::OK | mb::IconInformation);
}

TEST(SaveRtk, EmptyRecordListIsNothingToSaveButTheGridIsSorted) {
    Fixture f;
    f.Records({PointLine("10:00:00", "B", "500000.000"), PointLine("10:05:00", "A", "500010.000")});
    SortGrid(f.s, Grid0, 0, false, SortMode::Number);
    ASSERT_EQ(GridDataRow(f.s, Grid0, 0), 1u);
    f.s.listBox1.clear();
    f.views.changed.clear();
    EXPECT_EQ(SaveByTab(f.s, SaveTabRtk, 1, f.P("job.rtk")), SaveOutcome::NothingToSave);
    EXPECT_FALSE(fs::exists(f.P("job.rtk")));
    EXPECT_EQ(f.Last().text, "Kaydedilecek veri yok!");
    EXPECT_EQ(f.Last().caption, "Uyar\xC4\xB1");
    EXPECT_EQ(f.Last().flags, mb::OK);
    EXPECT_EQ(GridDataRow(f.s, Grid0, 0), 0u);
    EXPECT_EQ(f.views.changed, std::vector<int>{Grid0});
}

TEST(SaveOverwrite, CancelKeepsTheFileAndOkKeepsItsBackup) {
    Fixture f;
    f.Records({PointLine("10:00:00", "A", "500000.000")});
    const std::string path = f.P("job.rtk");
    test::WriteFileBytes(path, "first");

    f.t.dialogs.answers = {IDCANCEL};
    EXPECT_EQ(SaveByTab(f.s, SaveTabRtk, 1, path), SaveOutcome::Cancelled);
    EXPECT_EQ(test::ReadFileBytes(path), "first");
    EXPECT_FALSE(fs::exists(path + ".~"));
    ASSERT_EQ(f.t.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.Last().text, path + "\rDosyas\xC4\xB1n\xC4\xB1n \xC3\xBCzerine yaz\xC4\xB1lacak. Onayl\xC4\xB1yormusunuz.");
    EXPECT_EQ(f.Last().caption, "Uyar\xC4\xB1");
    EXPECT_EQ(f.Last().flags, mb::OKCancel | mb::IconQuestion);

    EXPECT_EQ(SaveByTab(f.s, SaveTabRtk, 1, path), SaveOutcome::Saved);
    EXPECT_EQ(test::ReadFileBytes(path + ".~"), "first");
    const std::string second = test::ReadFileBytes(path);
    EXPECT_EQ(second.substr(0, 2), "PK");
    // Replacing it again overwrites the backup with the previous save.
    EXPECT_EQ(SaveByTab(f.s, SaveTabKoordinat, 1, path), SaveOutcome::Saved);
    EXPECT_EQ(test::ReadFileBytes(path + ".~"), second);
}

TEST(SaveOverwrite, NothingToSaveLeavesTheOldFileInPlace) {
    Fixture f;
    const std::string path = f.P("points.txt");
    test::WriteFileBytes(path, "old");
    EXPECT_EQ(SaveByTab(f.s, SaveTabKoordinat, 1, path), SaveOutcome::NothingToSave);
    EXPECT_EQ(test::ReadFileBytes(path), "old");
    EXPECT_FALSE(fs::exists(path + ".~"));
}

TEST(SaveOverwrite, FailedWriteIsToldAndLeavesNoFile) {
    Fixture f;
    f.Records({PointLine("10:00:00", "A", "500000.000")});
    const std::string path = f.P("missing/folder/job.html");
    EXPECT_EQ(SaveByTab(f.s, SaveTabRtk, 2, path), SaveOutcome::Failed);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(f.Last().flags, mb::OK | mb::IconError);
    EXPECT_NE(f.Last().caption, "Html");
}

TEST(SaveKoordinat, ListIsWrittenAsShownWhateverTheExtension) {
    Fixture f;
    f.s.listBox2 = {"P1,500000.000,4400000.000,100.000", "P\xDE" "2,1,2,3"};
    const std::string path = f.P("out.gpx");
    EXPECT_EQ(SaveByTab(f.s, SaveTabKoordinat, 3, path), SaveOutcome::Saved);
    EXPECT_EQ(test::ReadFileBytes(path), "P1,500000.000,4400000.000,100.000\r\nP\xDE" "2,1,2,3\r\n");
    EXPECT_EQ(f.Last().caption, "Text");
}

TEST(SaveDetay, NcnReplacesCommasInTheListAndSavesTheSameTwice) {
    Fixture f;
    f.Records({PointLine("10:00:00", "A", "500000.000")});
    // A grid of one point (two rows with its title row) is saved: only a grid without
    // points has nothing to save.
    ASSERT_EQ(GridRowCount(f.s, Grid2), 1u);
    ASSERT_FALSE(f.s.listBox11.empty());
    f.s.listBox11 = {"A,1.000,2.000,3.000", "B,,x"};
    EXPECT_EQ(SaveByTab(f.s, SaveTabDetay, 2, f.P("a.ncn")), SaveOutcome::Saved);
    const std::string first = test::ReadFileBytes(f.P("a.ncn"));
    EXPECT_EQ(first, "A  1.000  2.000  3.000\r\nB    x\r\n");
    EXPECT_EQ(f.s.listBox11[0], "A  1.000  2.000  3.000");
    EXPECT_EQ(f.Last().caption, "NCN");
    EXPECT_EQ(SaveByTab(f.s, SaveTabDetay, 2, f.P("b.ncn")), SaveOutcome::Saved);
    EXPECT_EQ(test::ReadFileBytes(f.P("b.ncn")), first);
}

// The NCN save turns the list itself into columns; the KML document built from the list
// before keeps its placemarks (names, coordinates) as they were.
TEST(SaveDetay, NcnSaveLeavesTheKmlAsItWasBuilt) {
    Fixture f;
    f.Records({PointLine("10:00:00", "A", "500000.000")});
    f.s.tempFolder = f.t.folder / "";
    Gog_Htm(f.s);
    Kml(f.s);
    const std::vector<std::string> kml = f.s.listBox3.lines();
    ASSERT_NE(std::find(kml.begin(), kml.end(), "\t\t\t\t<name>A</name>"), kml.end());
    EXPECT_EQ(SaveByTab(f.s, SaveTabDetay, 2, f.P("a.ncn")), SaveOutcome::Saved);
    ASSERT_EQ(f.s.listBox11[0].find(','), std::string::npos);
    EXPECT_EQ(f.s.listBox3.lines(), kml);
    EXPECT_EQ(SaveByTab(f.s, SaveTabMap, 1, f.P("m.kmz")), SaveOutcome::Saved);
    ArchiveEntry entry;
    ASSERT_EQ(ReadFirstArchiveEntry(test::ReadFileBytes(f.P("m.kmz")), 1u << 20, entry), ArchiveError::None);
    EXPECT_EQ(entry.data, RecordListText(kml));
}

TEST(SavePoligon, EmptyGridIsNothingToSaveForEveryFormat) {
    Fixture f;
    f.Records({PointLine("10:00:00", "A", "500000.000")});  // one single point: no averaged pair
    ASSERT_EQ(GridRowCount(f.s, Grid1), 0u);
    for (int index : {1, 2, 3, 4}) {
        EXPECT_EQ(SaveByTab(f.s, SaveTabPoligon, index, f.P("p.x")), SaveOutcome::NothingToSave);
        EXPECT_EQ(f.Last().text, "Kaydedilecek veri yok!");
    }
    EXPECT_FALSE(fs::exists(f.P("p.x")));
    EXPECT_TRUE(f.views.changed.empty());  // not sorted
}

TEST(SaveGrid, HtmlIsTheGridAsShown) {
    Fixture f;
    f.s.grids.grid2.lines.clear();
    f.s.grids.grid2.titles = {"Nokta <Ad>", "A&B"};
    EXPECT_EQ(GridHtml(f.s, Grid2),
              "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n</head>\r\n<body>\r\n"
              "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n"
              "<tr><th>Nokta &lt;Ad&gt;</th><th>A&amp;B</th></tr>\r\n"
              "</table>\r\n</body>\r\n</html>\r\n");

    f.Records({PointLine("10:05:00", "B\xDE", "500010.000"), PointLine("10:00:00", "A", "500000.000")});
    const std::string path = f.P("rtk.html");
    EXPECT_EQ(SaveByTab(f.s, SaveTabRtk, 2, path), SaveOutcome::Saved);
    const std::string fixed =
        "<td>4400000.000</td><td>100.000</td><td>10</td><td>1</td><td>12</td><td>0.010</td>"
        "<td>0.015</td><td>1.20</td><td>RTCM31</td><td>RTK</td><td>FIX</td><td>MEAS</td><td>1.800</td>"
        "<td>39\xC2\xB0" "45'00.00000&quot;</td><td>32\xC2\xB0" "48'00.00000&quot;</td><td></td></tr>\r\n";
    auto row = [&](const char* index, const char* time, const char* name, const char* e) {
        std::string r = std::string("<tr><td>") + index + "</td><td>2024-05-03-" + time + "</td><td>" + name +
                        "</td><td>" + e + "</td>" + fixed;
        return r;
    };
    // Sorted by the first column: the records in list order (the earlier point first).
    EXPECT_EQ(test::ReadFileBytes(path),
              "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n</head>\r\n<body>\r\n"
              "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n"
              "<tr><th>..</th><th>Tarih/Zaman</th><th>Nokta</th><th>Sa\xC4\x9F" "a</th><th>Yukar\xC4\xB1</th>"
              "<th>El.Y\xC3\xBCk.</th><th>Epok</th><th>Hz</th><th>Uydu</th><th>hRms</th><th>vRms</th><th>Pdop</th>"
              "<th>Metod</th><th>A\xC4\x9F</th><th>Durum</th><th>\xC3\x96l\xC3\xA7\xC3\xBC</th><th>Ant.Yk.</th>"
              "<th>Enlem (N)</th><th>Boylam (E)</th><th>Kod</th></tr>\r\n" +
                  row("0", "10:00:00", "A", "500000.000") + row("1", "10:05:00", "B\xC5\x9E", "500010.000") +
                  "</table>\r\n</body>\r\n</html>\r\n");
    EXPECT_EQ(f.Last().caption, "Html");
}

TEST(SaveGrid, XlsxReadsBackAsTheGrid) {
    Fixture f;
    f.Records({PointLine("10:00:00", "A\xDE", "500000.000")});
    const std::string path = f.P("detay.xlsx");
    test::WriteFileBytes(path, "old");
    EXPECT_EQ(SaveByTab(f.s, SaveTabDetay, 3, path), SaveOutcome::Saved);
    EXPECT_EQ(f.Last().caption, "Xlsx");
    EXPECT_EQ(test::ReadFileBytes(path + ".~"), "old");
    EXPECT_FALSE(fs::exists(f.s.tempFolder / "tmp.xlsx"));
    const auto cells = XlsxCells(path);
    ASSERT_FALSE(cells.empty());
    const auto& titles = GridTitles(f.s, Grid2);
    const GridRow row = GridRowAt(f.s, Grid2, 0);
    const char* cols = "ABCDEFGHIJKLM";
    for (std::size_t c = 0; c < titles.size(); ++c) {
        const std::string ref = std::string(1, cols[c]);
        if (!titles[c].empty()) {
            EXPECT_EQ(cells.at(ref + "1"), titles[c]) << ref;
        }
        const std::string cell = Cp1254ToUtf8(row.cells[c]);
        if (cell.empty()) {
            EXPECT_EQ(cells.count(ref + "2"), 0u) << ref;
        } else if (auto number = ParseReal(cell); number && cell.find(' ') == std::string::npos) {
            EXPECT_EQ(ParseReal(cells.at(ref + "2")), number) << ref;  // numbers are numbers
        } else {
            EXPECT_EQ(cells.at(ref + "2"), cell) << ref;
        }
    }
    EXPECT_EQ(cells.count("A3"), 0u);
}

TEST(SaveLaterFormats, AreRefusedWithAnErrorAfterTheirEmptinessTest) {
    Fixture f;
    f.Records({PointLine("10:00:00", "A", "500000.000")});
    f.s.listBox2.clear();
    EXPECT_EQ(SaveByTab(f.s, SaveTabDrawing, 1, f.P("d.cad")), SaveOutcome::NothingToSave);
    f.s.listBox2 = {"A,1,2,3"};
    for (int index : {1, 2, 3}) {
        EXPECT_EQ(SaveByTab(f.s, SaveTabDrawing, index, f.P("d.x")), SaveOutcome::NotAvailable);
        EXPECT_EQ(f.Last().flags, mb::OK | mb::IconError);
    }
    f.s.listBox3.clear();
    EXPECT_NE(SaveByTab(f.s, SaveTabMap, 1, f.P("m.kmz")), SaveOutcome::NothingToSave);  // the records are there
    fs::remove(f.P("m.kmz"));
    const auto records = f.s.listBox1.lines();
    f.s.listBox1.clear();
    EXPECT_EQ(SaveByTab(f.s, SaveTabMap, 1, f.P("m.kmz")), SaveOutcome::NothingToSave);
    for (const auto& l : records) f.s.listBox1.add(l);
    f.s.listBox3 = {"<kml/>"};
    EXPECT_EQ(SaveByTab(f.s, SaveTabMap, 1, f.P("m.kmz")), SaveOutcome::Saved);
    fs::remove(f.P("m.kmz"));
    // The template report without its template beside the program: an error, nothing written.
    EXPECT_EQ(SaveByTab(f.s, SaveTabDetay, 4, f.P("t.xls")), SaveOutcome::Failed);
    EXPECT_FALSE(fs::exists(f.P("d.x")));
    EXPECT_FALSE(fs::exists(f.P("m.kmz")));
    EXPECT_FALSE(fs::exists(f.P("t.xls")));
}

TEST(KaydetClick, CancelledDialogWritesNothing) {
    Fixture f;
    f.Records({PointLine("10:00:00", "A", "500000.000")});
    Dialog d;
    d.confirm = false;
    d.path = f.P("never.rtk");
    SaveDialogState st;
    st.fileName = "stale";
    KaydetClick(f.s, d, st);
    EXPECT_EQ(d.offered.fileName, "");  // the file name is cleared before the dialog
    EXPECT_FALSE(fs::exists(d.path));
    EXPECT_TRUE(f.t.dialogs.shown.empty());
}

// The saved file is named after the chosen format: a bare name gets the format's extension,
// a name with the extension of another offered format switches to that format.
TEST(SaveFormats, TheExtensionFollowsTheChosenFormat) {
    struct Case {
        int tab;
        const char* typed;
        int index;  // the filter the user left chosen
        const char* file;
        int format;
    };
    const Case cases[] = {
        {SaveTabRtk, "rtk_grid", 2, "rtk_grid.html", 2},
        {SaveTabRtk, "rtk_grid", 3, "rtk_grid.xlsx", 3},
        {SaveTabRtk, "rtk_grid", 1, "rtk_grid.rtk", 1},
        {SaveTabRtk, "rtk_grid.HTML", 1, "rtk_grid.HTML", 2},
        {SaveTabRtk, "rtk_grid.xlsx", 2, "rtk_grid.xlsx", 3},
        {SaveTabRtk, "v1.2", 2, "v1.2.html", 2},
        {SaveTabPoligon, "pol", 2, "pol.ncn", 2},
        {SaveTabPoligon, "pol", 3, "pol.xlsx", 3},
        {SaveTabDetay, "det.ncn", 1, "det.ncn", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" ") + std::to_string(c.index));
        Fixture f;
        f.Records({PointLine("10:00:00", "A", "500000.000"), PointLine("12:00:00", "A", "500000.010"),
                   PointLine("14:00:00", "B", "500100.000")});
        f.views.tab = c.tab;
        Dialog d;
        d.path = f.P(c.typed);
        d.index = c.index;
        SaveDialogState st;
        KaydetClick(f.s, d, st);
        EXPECT_EQ(st.fileName, f.P(c.file));
        EXPECT_EQ(st.filterIndex, c.format);
        ASSERT_TRUE(fs::exists(f.P(c.file)));
        const std::string bytes = test::ReadFileBytes(f.P(c.file));
        const int format = c.format;
        if (c.tab == SaveTabRtk && format == 2) {
            EXPECT_EQ(bytes.rfind("<!DOCTYPE html>", 0), 0u);
        }
        if (format == 3) {  // a workbook
            EXPECT_EQ(bytes.rfind("PK", 0), 0u);
        }
        if (c.tab == SaveTabRtk && format == 1) {  // the archive
            EXPECT_EQ(bytes.rfind("PK", 0), 0u);
        }
        if (c.tab != SaveTabRtk && format == 2) {  // NCN lines
            EXPECT_EQ(bytes.find("<"), std::string::npos);
        }
        if (std::string(c.typed) != c.file) {
            EXPECT_FALSE(fs::exists(f.P(c.typed)));
        }
    }
}

// Excel cells holding numbers are numbers with the decimals of their text; texts stay texts
// (read back by openpyxl).
TEST(SaveGrid, XlsxNumbersAreNumbersWithTheirDecimals) {
    Fixture f;
    f.Records({PointLine("10:00:00", "007", "486585.612")});
    const std::string path = (test::ArtifactPath("rtk-numbers.xlsx")).string();
    std::error_code ec;
    fs::remove(path, ec);
    ASSERT_EQ(SaveByTab(f.s, SaveTabRtk, 3, path), SaveOutcome::Saved);
    const auto script = f.t.folder / "cells.py";
    test::WriteFileBytes(script,
                         "import sys, openpyxl\n"
                         "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                         "for ref in ['A2','B2','C2','D2','E2','F2','G2','I2','J2','L2','M2','Q2','R2']:\n"
                         "    c = ws[ref]\n"
                         "    print(ref, c.data_type, repr(c.value), c.number_format)\n");
    const auto out = f.t.folder / "cells.txt";
    const std::string cmd = "/usr/bin/python3 \"" + script.string() + "\" \"" + path + "\" > \"" + out.string() + "\" 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << test::ReadFileBytes(out);
    const std::string cells = test::ReadFileBytes(out);
    for (const char* expected : {
             "A2 n 0 0\n",                         // the record index
             "B2 s '2024-05-03-10:00:00' General\n",  // a date stays text
             "C2 n 7 000\n",                       // "007" keeps its three places
             "D2 n 486585.612 0.000\n",            // easting with its three decimals
             "E2 n 4400000 0.000\n",
             "F2 n 100 0.000\n",
             "G2 n 10 0\n",
             "I2 n 12 0\n",
             "J2 n 0.01 0.000\n",
             "L2 n 1.2 0.00\n",
             "M2 s 'RTCM31' General\n",
             "Q2 n 1.8 0.000\n",
             "R2 s ",                              // the latitude in degrees, minutes, seconds
         })
        EXPECT_NE(cells.find(expected), std::string::npos) << expected << "\n" << cells;
}

// Which cell texts the workbook holds as numbers, with which value and format shape.
TEST(SaveGrid, XlsxNumberOfCellTellsNumbersFromTexts) {
    struct Case {
        const char* text;
        bool number;
        double value;
        std::size_t places, decimals;
    };
    for (const Case& c : {
             Case{"486585.612", true, 486585.612, 1, 3},
             Case{"-0.5", true, -0.5, 1, 1},
             Case{"007", true, 7, 3, 0},               // leading zeros keep their places
             Case{"0.010", true, 0.01, 1, 3},          // one zero before the point is no padding
             Case{"00.25", true, 0.25, 2, 2},
             Case{"123456789012345", true, 123456789012345.0, 1, 0},  // 15 significant digits
             Case{"0.000000000000001", true, 1e-15, 1, 15},         // zeros do not count
             Case{"1234567890123456", false, 0, 0, 0},  // 16: a double cannot keep them
             Case{"12345678901234.56", false, 0, 0, 0},
             Case{"", false, 0, 0, 0},
             Case{"1.", false, 0, 0, 0},
             Case{".5", false, 0, 0, 0},
             Case{"+1", false, 0, 0, 0},
             Case{"--1", false, 0, 0, 0},
             Case{"-", false, 0, 0, 0},
             Case{" 12", false, 0, 0, 0},                // a padded name stays text
             Case{"1e5", false, 0, 0, 0},
             Case{"1,5", false, 0, 0, 0},
         }) {
        const auto n = XlsxNumberOfCell(c.text);
        ASSERT_EQ(n.has_value(), c.number) << c.text;
        if (!n) continue;
        EXPECT_EQ(n->value, c.value) << c.text;
        EXPECT_EQ(n->places, c.places) << c.text;
        EXPECT_EQ(n->decimals, c.decimals) << c.text;
    }
    EXPECT_EQ((XlsxNumber{0, 3, 0}).format(), "000");
    EXPECT_EQ((XlsxNumber{0, 1, 3}).format(), "0.000");
    EXPECT_EQ((XlsxNumber{0, 2, 2}).format(), "00.00");
}

// Formats that are not there yet say so in the active language.
TEST(SaveLaterFormats, SayItInTheActiveLanguage) {
    Fixture f;
    f.Records({PointLine("10:00:00", "A", "500000.000")});
    f.s.listBox2 = {"A,1,2,3"};
    f.s.mirror.language = 0;
    EXPECT_EQ(SaveByTab(f.s, SaveTabDrawing, 1, f.P("d.cad")), SaveOutcome::NotAvailable);
    EXPECT_EQ(f.Last().text, "CAD: Bu bi\xC3\xA7imde kaydetme bu s\xC3\xBCr\xC3\xBCmde yok.");
    EXPECT_EQ(f.Last().caption, "Uyar\xC4\xB1");
    f.s.mirror.language = 1;
    f.s.llb1 = BuiltInLanguageList(1);
    EXPECT_EQ(SaveByTab(f.s, SaveTabDrawing, 1, f.P("e.cad")), SaveOutcome::NotAvailable);
    EXPECT_EQ(f.Last().text, "CAD: Saving in this format is not available in this version.");
    EXPECT_EQ(f.Last().caption, "Warning");
}

}  // namespace
}  // namespace tv
