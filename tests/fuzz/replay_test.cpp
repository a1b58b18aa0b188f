// Every input that once made a reader misbehave is replayed through the fuzzing harness in
// the ordinary (sanitized) test build: tests/fuzz/regressions/<target>/<input>.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/fuzz/harness.h"

namespace tv::fuzz {

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzRegressions, EveryFolderNamesATarget) {
    const std::filesystem::path root = std::filesystem::path(TARVOLINE_SOURCE_DIR) / "tests/fuzz/regressions";
    ASSERT_TRUE(std::filesystem::is_directory(root));
    for (const auto& dir : std::filesystem::directory_iterator(root))
        if (dir.is_directory()) EXPECT_NE(FindTarget(dir.path().filename().string()), nullptr) << dir.path();
}

// The harness reads what it is given: a real job gives its records in every zone mode.
TEST(FuzzHarness, ReadsARealJobThroughTheOpenRoad) {
    const std::string job =
        "JB,NMDEMO,DT05-14-2024,TM09:12:05\r\n--Antenna Type: [GNSS ROVER],RA0.0800m,SHMP0.0450m,L10.0620m\r\n"
        "LS,HR2.000\r\nBP,PNBAZ1,LA39.553012,LN32.503510,EL938.412,AG1.650\r\n"
        "GPS,PN1,LA39.553105,LN32.503622,EL940.118,--KOSE\r\n"
        "--HRMS:0.011 VRMS:0.018 STATUS:FIXED SATS:14 PDOP:1.4\r\n--Valid Readings: 1 of 1\r\n--DT05-14-2024\r\n"
        "--TM09:14:30\r\n";
    Harness h(*FindTarget("rw5"));
    h.run(reinterpret_cast<const std::uint8_t*>(job.data()), job.size(), true);
    EXPECT_EQ(h.lastRecords(), 2u);
    EXPECT_GE(h.lastCoordinateLines(), 1u);
    // The same records as a record list, through the views.
    Harness views(*FindTarget("koordinat"));
    const std::string line =
        "2024-05-03,10:00:00,        P1,500000.000,4427757.220,  100.000, 10, 1,12,0.010,0.015,1.20,RTCM31,RTK,FIX,"
        "MEAS,1.800,40.0000000,33.0000000,KOD\r\n";
    views.run(reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), true);
    EXPECT_EQ(views.lastRecords(), 1u);
    EXPECT_EQ(views.lastCoordinateLines(), 1u);
}

// The import target's first byte picks the table's kind, delimiter and header row: each
// kind's table reaches the records through the import's road.
TEST(FuzzHarness, ImportsTheTableKindTheFirstBytePicks) {
    const std::string rows = "X1{0}512345.678{0}4456789.012{0}105.25{0}BINA\nX2{0}512400.5{0}4456800.25{0}106{0}\n";
    auto text = [&](char delimiter) {
        std::string t = rows;
        for (std::size_t at; (at = t.find("{0}")) != std::string::npos;) t.replace(at, 3, 1, delimiter);
        return t;
    };
    const struct {
        unsigned char first;  // kind + 7 * delimiter + 35 * (no header row)
        std::string table;
        std::size_t records;
    } cases[] = {
        {0, "Ad,Y,X,Z,Kod\n" + text(','), 2},   // .txt, ",", header row
        {1 + 7 + 35, text(';'), 2},               // .csv, ";", no header row
        {2 + 35, text(' '), 0},                   // .xls: not a workbook
        {3, text(','), 0},                        // .dbf: not a table
        {5, "<r><p><a>X1</a><y>512345.678</y><x>4456789.012</x></p><p><a>X2</a><y>512400.5</y><x>4456800.25</x></p></r>", 2},
        {6, "<table><tr><th>Ad<th>Y<th>X<tr><td>X1<td>512345.678<td>4456789.012</table>", 1},
    };
    Harness h(*FindTarget("import"));
    for (const auto& c : cases) {
        const std::string input = std::string(1, static_cast<char>(c.first)) + c.table;
        h.run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), true);
        EXPECT_EQ(h.lastRecords(), c.records) << int(c.first);
    }
}

// The fuzz build makes one program per line of targets.txt: the same names, in the same order.
TEST(FuzzRegressions, TheBuildListsEveryTarget) {
    std::ifstream in(std::filesystem::path(TARVOLINE_SOURCE_DIR) / "tests/fuzz/targets.txt");
    std::vector<std::string> listed;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) listed.push_back(line);
    std::vector<std::string> names;
    for (const auto& t : Targets()) names.push_back(t.name);
    EXPECT_EQ(listed, names);
}

class Replay : public ::testing::TestWithParam<Target> {};

TEST_P(Replay, PastFaultsStayMended) {
    const Target& target = GetParam();
    const std::filesystem::path dir =
        std::filesystem::path(TARVOLINE_SOURCE_DIR) / "tests/fuzz/regressions" / target.name;
    Harness harness(target);
    // An empty input always runs, so every road is walked at least once.
    harness.run(reinterpret_cast<const std::uint8_t*>(""), 0, true);
    if (!std::filesystem::is_directory(dir)) return;
    std::vector<std::filesystem::path> inputs;
    for (const auto& f : std::filesystem::directory_iterator(dir))
        if (f.is_regular_file()) inputs.push_back(f.path());
    std::sort(inputs.begin(), inputs.end());
    for (const auto& p : inputs) {
        SCOPED_TRACE(p.string());
        const std::string bytes = ReadAll(p);
        harness.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), true);
        for (const std::string& v : harness.violations()) ADD_FAILURE() << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(Targets()),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
}  // namespace tv::fuzz
