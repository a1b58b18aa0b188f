// The table import: every source kind read into the five-column grid with the user's choice
// of columns, the exchange file "tmp.csv", and the records dosyaimport makes of it (fixed
// clock of the test session, 2025-12-09 12:00:00, one second more per point).

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "main/core/files/dispatcher.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"
#include "main/readers/common/reader_table.h"
#include "main/readers/import/table_import.h"
#include "main/readers/import/table_sources.h"
#include "support/fakes.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The dialog as a user drives it: a source (maybe another file than the one opened), its
// options and the column choice; or Cancel.
class ScriptedDialog : public ImportDialogPort {
public:
    bool cancel = false;
    fs::path file;  // empty: the file being opened
    TableSourceOptions options;
    ImportMapping mapping;
    std::string error;
    int runs = 0;
    std::optional<ImportGrid> run(Session& s, const fs::path& opened) override {
        ++runs;
        if (cancel) return std::nullopt;
        SourceTable table;
        if (!ReadSourceTable(file.empty() ? opened : file, options, table, error)) return ImportGrid{};
        return BuildImportGrid(table, mapping);
    }
};

class ImportTest : public ::testing::Test {
protected:
    test::TestSession ts;
    Session& s = ts.s();
    ScriptedDialog dialog;

    ImportTest() {
        RegisterReaders(s.readers);
        s.readers.byName["dosyaimport"] = [this](Session& x) { dosyaimport(x, dialog); };
    }
    // Opens the file through the dispatcher, answering the zone question.
    Lines open(const fs::path& file, const std::string& meridian = "33") {
        ts.dialogs.inputs.push_back({meridian != "cancel", meridian});
        OpenByName(s, file);
        return s.listBox1.lines();
    }
};

// The records of the two points every fixture holds, at 12:00:01 and 12:00:02.
const std::string kX1 =
    "2025-12-09,12:00:01,        X1,512345.678,4456789.012, 105.250,  1, 1,00,0.000,0.000,0.00,PNT,NIL,FIX,MEAS,0.000,"
    "40.2454126479019,33.1450941087809,BINA";
std::string X2(const std::string& name = "X2", const std::string& code = "") {
    return "2025-12-09,12:00:02," + PadLeft(name, 10) +
           ",512400.500,4456800.250, 106.000,  1, 1,00,0.000,0.000,0.00,PNT,NIL,FIX,MEAS,0.000,40.2455130453874,"
           "33.1457386261986," + code;
}

TEST_F(ImportTest, TextTableWithHeaderAndChosenColumns) {
    const fs::path file = ts.folder / "points.txt";
    test::WriteFileBytes(file,
                         "Kod;Ad;Y;X;Z\r\n"
                         "BINA;X1;512345.678;4456789.012;105.25\r\n"
                         "\r\n"
                         "\"DUVAR; ESKI\";X 2;512400.5;4456800.25;106\r\n"
                         ";X3;yok;4456810;107.5\r\n");
    dialog.options = {TableSourceKind::Text, ';', true, 0};
    dialog.mapping.column = {1, 2, 3, 4, 0};
    s.listBox1.add("an earlier record");
    const Lines records = open(file);
    // The exchange file: our headers, then the grid; blanks and separators in names and
    // codes became "_" so that every cell stays one token.
    EXPECT_EQ(test::ReadFileBytes(ImportExchangeFile(s)),
              "Nokta,Sa\xF0" "a,Yukar\xFD,Y\xFCkseklik,Kod\r\n"
              "X1,512345.678,4456789.012,105.25,BINA\r\n"
              "X_2,512400.5,4456800.25,106,DUVAR__ESKI\r\n");
    EXPECT_EQ(records, (Lines{kX1, X2("X_2", "DUVAR__ESKI")}));
    // The row whose easting is no number is left out, counted and logged.
    EXPECT_EQ(ts.dialogs.shown.back().flags, mb::OK | mb::IconWarning);
    EXPECT_NE(ts.dialogs.shown.back().text.find("1 sat"), std::string::npos);
    EXPECT_NE(ts.dialogs.shown.back().text.find("error.log"), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(ImportErrorLog(s)), "Row 3: easting \"yok\" is not a number\r\n");
}

TEST_F(ImportTest, TextWithoutHeaderSeparatedByBlanksOrTabs) {
    for (char delimiter : {' ', '\t'}) {
        const std::string d(1, delimiter);
        const fs::path file = ts.folder / "blank.txt";
        test::WriteFileBytes(file, "X1" + d + d + "512345.678" + d + "4456789.012" + d + "105.25" + d + "BINA\n" + "X2" + d +
                                       "512400.5" + d + "4456800.25" + d + "106\n");
        dialog.options = {TableSourceKind::Text, delimiter, false, 0};
        dialog.mapping.column = {0, 1, 2, 3, 4};
        // Runs of blanks are one separator; two tabs leave an empty column between.
        if (delimiter == '\t') dialog.mapping.column = {0, 2, 3, 4, 5};
        if (delimiter == '\t') test::WriteFileBytes(file, "X1\t\t512345.678\t4456789.012\t105.25\tBINA\nX2\t\t512400.5\t4456800.25\t106\n");
        EXPECT_EQ(open(file), (Lines{kX1, X2()})) << int(delimiter);
    }
}

TEST_F(ImportTest, XlsSheetOfTheWorkbook) {
    // Made by scripts/make_import_fixture.py (python3-xlwt): sheet "Bos" is empty, sheet
    // "Noktalar" holds Kod, Ad, Y, X, Z and four points, the third with "yok" as easting,
    // the fourth without a height.
    const fs::path file = fs::path(TARVOLINE_SOURCE_DIR) / "tests/readers/data/import-points.xls";
    std::vector<std::string> parts;
    std::string error;
    ASSERT_TRUE(TableSourceParts(file, TableSourceKind::Xls, parts, error)) << error;
    EXPECT_EQ(parts, (std::vector<std::string>{"Bos", "Noktalar"}));
    dialog.options = {TableSourceKind::Xls, ',', true, 1};
    dialog.mapping.column = {1, 2, 3, 4, 0};
    const Lines records = open(file);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], kX1);
    EXPECT_EQ(records[1], X2());
    EXPECT_EQ(records[2],
              "2025-12-09,12:00:03,        X4,512500.000,4456900.000,   0.000,  1, 1,00,0.000,0.000,0.00,PNT,NIL,FIX,MEAS,"
              "0.000,40.2464098940402,33.1469099523978,\xC7\xDDT");
    EXPECT_EQ(test::ReadFileBytes(ImportErrorLog(s)), "Row 3: easting \"yok\" is not a number\r\n");
}

// A workbook whose directory names are longer than their 64-byte field, or whose directory
// chain runs outside the file, is refused with the reason before the workbook library reads it.
TEST_F(ImportTest, DamagedWorkbookDirectoryIsRefused) {
    const fs::path good = fs::path(TARVOLINE_SOURCE_DIR) / "tests/readers/data/import-points.xls";
    const std::string bytes = test::ReadFileBytes(good);
    const std::size_t sector = std::size_t{1} << static_cast<unsigned char>(bytes[0x1E]);
    const std::size_t directory = (static_cast<unsigned char>(bytes[0x30]) + 1) * sector;
    struct Case {
        std::size_t at;
        std::string patch;
        std::string reason;
    };
    const Case cases[] = {
        {directory + 64, std::string("\xFF\xFF", 2), "a name in its directory is longer than its field"},
        {directory + 128 + 64, std::string("\x42\x00", 2), "a name in its directory is longer than its field"},
        {0x30, std::string("\x00\x00\x01\x00", 4), "its directory is damaged"},
        {0x2C, std::string("\x00\x00\x00\x01", 4), "its allocation table is damaged"},
    };
    for (const Case& c : cases) {
        std::string damaged = bytes;
        damaged.replace(c.at, c.patch.size(), c.patch);
        const fs::path file = ts.folder / "damaged.xls";
        test::WriteFileBytes(file, damaged);
        std::vector<std::string> parts;
        std::string error;
        EXPECT_FALSE(TableSourceParts(file, TableSourceKind::Xls, parts, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        SourceTable table;
        EXPECT_FALSE(ReadSourceTable(file, {TableSourceKind::Xls, ',', true, 1}, table, error));
    }
}

// A damaged source of the kind is refused with a message that says what is wrong.
void ExpectRefused(const fs::path& file, const std::string& bytes, TableSourceKind kind, const std::string& what) {
    test::WriteFileBytes(file, bytes);
    SourceTable table;
    std::string error;
    EXPECT_FALSE(ReadSourceTable(file, {kind, ',', true, 0}, table, error)) << file;
    EXPECT_NE(error.find(what), std::string::npos) << error;
}

// A sheet whose size record claims more rows or columns than the format holds is refused
// before anything is made of it (not a vector of four billion rows).
TEST_F(ImportTest, XlsSheetSizeBeyondTheFormatIsRefused) {
    const std::string fixture =
        test::ReadFileBytes(fs::path(TARVOLINE_SOURCE_DIR) / "tests/readers/data/import-points.xls");
    const std::size_t at = fixture.find(std::string("\x00\x02\x0E\x00", 4));  // the first sheet's size record
    ASSERT_NE(at, std::string::npos);
    for (int field : {8, 14}) {  // the row after the last, the column after the last
        std::string bytes = fixture;
        for (int i = 0; i < (field == 8 ? 4 : 2); ++i) bytes[at + field + i] = '\xFF';
        ExpectRefused(ts.folder / "huge.xls", bytes, TableSourceKind::Xls, "beyond what an Excel 97-2003 sheet holds");
    }
}

TEST_F(ImportTest, DbfTableWrittenWithShapelib) {
    const fs::path file = ts.folder / "points.dbf";
    DBFHandle h = DBFCreate(file.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "AD", FTString, 10, 0);
    DBFAddField(h, "SAGA", FTDouble, 12, 3);
    DBFAddField(h, "YUKARI", FTDouble, 12, 3);
    DBFAddField(h, "KOT", FTDouble, 9, 3);
    DBFAddField(h, "KOD", FTString, 10, 0);
    auto put = [&](int r, const char* name, double e, double n, double z, const char* code) {
        DBFWriteStringAttribute(h, r, 0, name);
        DBFWriteDoubleAttribute(h, r, 1, e);
        DBFWriteDoubleAttribute(h, r, 2, n);
        DBFWriteDoubleAttribute(h, r, 3, z);
        if (*code) DBFWriteStringAttribute(h, r, 4, code);
        else DBFWriteNULLAttribute(h, r, 4);
    };
    put(0, "X1", 512345.678, 4456789.012, 105.25, "BINA");
    put(1, "GONE", 1, 2, 3, "");
    put(2, "X2", 512400.5, 4456800.25, 106, "");
    DBFMarkRecordDeleted(h, 1, 1);
    DBFClose(h);
    test::WriteFileBytes(file, test::ReadFileBytes(file));  // the fixture also seeds the fuzzing corpus
    dialog.file = file;  // chosen in the dialog instead of the file being opened
    dialog.options = {TableSourceKind::Dbf, ',', true, 0};
    dialog.mapping.column = {0, 1, 2, 3, 4};
    const fs::path opened = ts.folder / "start.txt";
    test::WriteFileBytes(opened, "");
    EXPECT_EQ(open(opened), (Lines{kX1, X2()}));
    // A header that counts more records than the file holds: told, never read past the end.
    for (std::uint32_t count : {4u, 0x7FFFFFFFu}) {
        std::string bytes = test::ReadFileBytes(file);
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(count >> (8 * i) & 0xFF);
        ExpectRefused(ts.folder / "cut.dbf", bytes, TableSourceKind::Dbf, "cut short");
    }
}

TEST_F(ImportTest, XmlRecordList) {
    const fs::path file = ts.folder / "points.xml";
    test::WriteFileBytes(file,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dataroot generated=\"x\">\n"
                         "  <info><v>1</v></info>\n"
                         "  <Nokta><Ad>X1</Ad><Y>512345.678</Y><X>4456789.012</X><Z> 105.25 </Z><Kod>BINA</Kod></Nokta>\n"
                         "  <Nokta Ad=\"X2\"><Y>512400.5</Y><X>4456800.25</X><Z>106</Z></Nokta>\n"
                         "</dataroot>\n");
    dialog.options = {TableSourceKind::Xml, ',', true, 0};
    dialog.mapping.column = {0, 1, 2, 3, 4};
    EXPECT_EQ(open(file), (Lines{kX1, X2()}));
}

TEST_F(ImportTest, HtmlTableOfThePage) {
    const fs::path file = ts.folder / "points.htm";
    test::WriteFileBytes(file,
                         "<html><body><table><tr><td>menu</td></tr></table>\n"
                         "<TABLE border=1><tr><th>Ad<th>Y<th>X<th>Z<th>Kod\n"
                         "<tr><td><b>X1</b><td>512345.678<td>4456789.012<td>105.25<td>BINA\n"
                         "<tr><td>X2</td><td>512400.5</td><td> 4456800.25 </td><td>106</td><td></td></tr>\n"
                         "</TABLE></body></html>\n");
    std::vector<std::string> parts;
    std::string error;
    ASSERT_TRUE(TableSourceParts(file, TableSourceKind::Html, parts, error)) << error;
    EXPECT_EQ(parts, (std::vector<std::string>{"1", "2"}));
    dialog.options = {TableSourceKind::Html, ',', true, 1};
    dialog.mapping.column = {0, 1, 2, 3, 4};
    EXPECT_EQ(open(file), (Lines{kX1, X2()}));
}

TEST_F(ImportTest, CancelledImportOrZoneQuestionChangesNothing) {
    const fs::path file = ts.folder / "points.txt";
    test::WriteFileBytes(file, "X1,512345.678,4456789.012,105.25,BINA\n");
    dialog.options = {TableSourceKind::Text, ',', false, 0};
    s.listBox1.add(kX1.substr(0, 20) + "kept");
    const Lines before = s.listBox1.lines();
    dialog.cancel = true;
    OpenByName(s, file);
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(s.listBox1.lines(), before);
    EXPECT_FALSE(fs::exists(ImportExchangeFile(s)));
    // The zone question cancelled: nothing either.
    dialog.cancel = false;
    EXPECT_EQ(open(file, "cancel"), before);
    // A source that cannot be read gives no points: told, nothing changed.
    dialog.file = ts.folder / "missing.dbf";
    dialog.options.kind = TableSourceKind::Dbf;
    EXPECT_EQ(open(file), before);
    EXPECT_EQ(ts.dialogs.shown.back().flags, mb::OK | mb::IconWarning);
}

TEST(ImportGrid, ExchangeFileQuotesCommasAndQuotes) {
    ImportGrid g;
    g.rows.push_back({"A", "1", "2", "3", "x"});
    EXPECT_EQ(ImportExchangeText({"a,b", "say \"hi\"", "c", "d", "e"}, g),
              "\"a,b\",\"say \"\"hi\"\"\",c,d,e\r\nA,1,2,3,x\r\n");
    EXPECT_EQ(SplitDelimitedLine("\"a,b\",\"say \"\"hi\"\"\",,d", ','), (std::vector<std::string>{"a,b", "say \"hi\"", "", "d"}));
}

}  // namespace
}  // namespace tv
