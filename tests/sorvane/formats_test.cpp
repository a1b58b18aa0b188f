// Sorvane's input reading, report, template and scratch files, byte for byte.

#include <gtest/gtest.h>

#include <filesystem>

#include "sorvane/adjustment.h"
#include "sorvane/formats.h"
#include "support/fakes.h"

namespace tv::sorvane {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t e = text.find("\r\n", pos);
        if (e == std::string::npos) {
            ADD_FAILURE() << "text does not end with CR LF";
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, e - pos));
        pos = e + 2;
    }
    return lines;
}

const std::vector<std::string> kSystem2 = {
    "s1 4208830.625 2334850.875 4171267.75",
    "s2 4210013.0 2332011.75 4170940.5",
    "s3 4207102.25 2336523.0 4172802.0",
};

TEST(SorvaneInputTest, ReadsFreeFormatItems) {
    const std::string title(100, 'T');
    const std::string bytes = test::CrLfLines({
        title,
        " 3 , extra words are ignored",
        "'LONGNAME' 4208830.125, 2334850.375 4171267.25",
        "AB\t4210012.5",
        "  2332011.25",
        "4170940.0   what is left is ignored",
        "\"C D\" 4207101.75D0,2336522.5 , 4.1728015e6",
        kSystem2[0], kSystem2[1], kSystem2[2],
        "2",
        "Q1,1,2,3",
        "'it''s' +4 -5. .5e1 7 8",
    });
    const SorvaneReadResult r = ReadSorvaneInput(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.input.title, std::string(80, 'T'));
    ASSERT_EQ(r.input.common1.size(), 3u);
    EXPECT_EQ(r.input.common1[0].name, "LONGN");
    EXPECT_EQ(r.input.common1[1].name, "AB   ");
    EXPECT_EQ(r.input.common1[1].p.y, 2332011.25);
    EXPECT_EQ(r.input.common1[1].p.z, 4170940.0);
    EXPECT_EQ(r.input.common1[2].name, "C D  ");
    EXPECT_EQ(r.input.common1[2].p.x, 4207101.75);
    EXPECT_EQ(r.input.common1[2].p.z, 4172801.5);
    EXPECT_EQ(r.input.common2[2].p.y, 2336523.0);
    ASSERT_EQ(r.input.further.size(), 2u);
    EXPECT_EQ(r.input.further[1].name, "it's ");
    EXPECT_EQ(r.input.further[1].p.x, 4.0);
    EXPECT_EQ(r.input.further[1].p.y, -5.0);
    EXPECT_EQ(r.input.further[1].p.z, 5.0);
    EXPECT_EQ(r.names, (std::vector<std::string>{"LONGN", "AB   ", "C D  ", "Q1   ", "it's "}));

    // A short or empty title is padded; a file without a last line end reads too; m = 0.
    std::string small = test::CrLfLines({"", "3", "a 0 0 0", "b 10 0 0", "c 0 10 0", "a 1 1 1", "b 11 1 1",
                                         "c 1 11 1"}) + "0";
    const SorvaneReadResult s = ReadSorvaneInput(small);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.input.title, std::string(80, ' '));
    EXPECT_TRUE(s.input.further.empty());
}

TEST(SorvaneInputTest, RefusesBrokenFilesAndKeepsWhatWasRead) {
    const std::vector<std::string> head = {"Title", "3", "p1 1 2 3", "p2 4 5 6"};
    auto with = [&](std::vector<std::string> rest) {
        std::vector<std::string> all = head;
        all.insert(all.end(), rest.begin(), rest.end());
        return test::CrLfLines(all);
    };
    const std::vector<std::string> common = {"p3 7 8 9", "a 1 2 3", "b 4 5 6", "c 7 8 10"};
    auto withM = [&](std::vector<std::string> rest) {
        std::vector<std::string> all = common;
        all.insert(all.end(), rest.begin(), rest.end());
        return with(all);
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool titleRead;
        size_t names;
    } cases[] = {
        {"empty file", "", false, 0},
        {"title alone", "Title\r\n", true, 0},
        {"letter in the third point", with({"p3 7 8x 9", "a 1 2 3", "b 4 5 6", "c 7 8 9", "0"}), true, 2},
        {"file ends in system 2", with({"p3 7 8 9", "a 1 2 3"}), true, 3},
        {"no further count", with(common), true, 3},
        {"further count -1", withM({"-1"}), true, 3},
        {"further count 81", withM({"81"}), true, 3},
        {"further count with decimals", withM({"1.0", "q 1 2 3"}), true, 3},
        {"further point missing", withM({"2", "q 1 2 3"}), true, 4},
        {"empty value between commas", withM({"1", "q,1,,2,3"}), true, 3},
        {"unclosed quote", withM({"1", "'q 1 2 3"}), true, 3},
        {"number too large", withM({"1", "q 1e999 2 3"}), true, 3},
        {"quoted number", withM({"1", "q '1' 2 3"}), true, 3},
        {"two common points", test::CrLfLines({"T", "2", "a 1 2 3", "b 4 5 6", "a 1 2 3", "b 4 5 6", "0"}), true, 0},
        {"81 common points", test::CrLfLines({"T", "81"}), true, 0},
        {"count not a number", test::CrLfLines({"T", "three"}), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SorvaneReadResult r = ReadSorvaneInput(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.titleRead, c.titleRead);
        EXPECT_EQ(r.names.size(), c.names);
    }
}

TEST(SorvaneInputTest, NumberForms) {
    auto zOf = [](const std::string& z) {
        const std::string bytes = test::CrLfLines({"T", "3", "a 1 2 " + z, "b 4 5 6", "c 7 8 9", "a 1 2 3",
                                                   "b 4 5 6", "c 7 8 9", "0"});
        return ReadSorvaneInput(bytes);
    };
    const std::pair<const char*, double> good[] = {{"1", 1.0},     {"-2.5", -2.5},  {"+.5", 0.5},
                                                   {"5.", 5.0},    {"1.5E3", 1500}, {"2d-2", 0.02},
                                                   {"1e-400", 0.0}};
    for (const auto& [text, value] : good) {
        const SorvaneReadResult r = zOf(text);
        ASSERT_TRUE(r.ok) << text << ": " << r.error;
        EXPECT_EQ(r.input.common1[0].p.z, value) << text;
    }
    for (const char* text : {".", "e5", "1.5e", "nan", "inf", "0x10", "1.2.3", "--1"})
        EXPECT_FALSE(zOf(text).ok) << text;
}

TEST(SorvaneInputTest, CommonPointsOnOneLineAreRefusedByTheFit) {
    const SorvaneReadResult r = ReadSorvaneInput(
        test::CrLfLines({"T", "3", "a 0 0 0", "b 1 1 1", "c 2 2 2", "a 5 0 0", "b 6 1 1", "c 7 2 2", "0"}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_THROW(FitSorvaneInput(r.input), SorvaneError);
}

TEST(SorvaneFormatsTest, FixedFields) {
    const struct {
        double v;
        int w, d;
        const char* want;
    } cases[] = {
        {1000.5, 16, 4, "       1000.5000"}, {-0.00004, 8, 4, "  0.0000"}, {0.25, 8, 4, "  0.2500"},
        {-0.5, 8, 4, " -0.5000"},           {10000.0, 8, 4, "********"},  {-999.99995, 8, 4, "********"},
        {999.9999, 8, 4, "999.9999"},       {0.5, 5, 4, ".5000"},         {-0.5, 6, 4, "-.5000"},
        {2.5, 5, 0, "    2"},               {1.0 / 0.0, 8, 4, "********"}, {1.00001250, 10, 8, "1.00001250"},
    };
    for (const auto& c : cases) EXPECT_EQ(SorvaneFixed(c.v, c.w, c.d), c.want) << c.v;
}

TEST(SorvaneReportTest, ReportLinesByteForByte) {
    SorvaneAdjustment a;
    a.p1.resize(3);
    a.X = {{1000.5, 2000.25, 300.125}, {-12.3456, 0.5, 4.0}, {1e12, 7.0, -8.0}};
    a.v = {{0.0012, -0.00004, 10000.0}, {-0.5, 0.25, 0.0}, {0, 0, 0}};
    a.qOut = {{1.0, 2.0, 3.0}};
    a.tx = 100;
    a.t0 = {0.123, 0, 0.00001};
    a.ty = -5;
    a.s = 1 + 5e-6;
    a.rx = 1.5;
    a.ry = -0.25;
    a.sumVV = 2.5;
    a.sumV = -0.123456;
    a.it = 10;
    const std::string text = SorvaneReportText("Fixture title", {"P1", "ABCDE", "X", "Q1"}, a);
    const std::vector<std::string> want = {
        "Fixture title" + std::string(67, ' '),
        " Ortak noktalar\xFDn d\xF6n\xFC\xFEt\xFCr\xFClen koordinatlar\xFD..",
        "",
        "",
        "                X               Y               Z         vx      vy      vz",
        "P1          1000.5000       2000.2500        300.1250   0.0012  0.0000********",
        "ABCDE        -12.3456          0.5000          4.0000  -0.5000  0.2500  0.0000",
        "X    ****************          7.0000         -8.0000   0.0000  0.0000  0.0000",
        "",
        "",
        "",
        " Ortak olmayan noktalar\xFDn d\xF6n\xFC\xFEt\xFCr\xFClen koordinatlar",
        "",
        "",
        "                X               Y               Z",
        "Q1             1.0000          2.0000          3.0000",
        "",
        "",
        " Dengeli Transformasyon Parametreleri.:",
        "",
        "",
        "",
        "\xD6te X           100.1230 m",
        "\xD6te Y            -5.0000 m",
        "\xD6te Z             0.0000 m",
        "\xD6l\xE7" "ek             5.0000 ppm",
        "D\xF6n X             1.5000 \"  ",
        "D\xF6n Y            -0.2500 \"  ",
        "D\xF6n Z             0.0000 \"  ",
        "",
        "",
        "Toplam vv                2.50000",
        "",
        "",
        "Ortalama v               0.52705",
        "",
        "",
        " Toplam V               -0.12346",
        "",
        "",
        " Iterasyon          10",
    };
    EXPECT_EQ(text, test::CrLfLines(want));
    EXPECT_EQ(SplitCrLf(text).size(), 3u + 1u + 37u);

    // Names and points must agree.
    EXPECT_THROW(SorvaneReportText("T", {"P1"}, a), SorvaneError);
}

TEST(SorvaneReportTest, ThreeCommonPointsFromAnInputFile) {
    const std::string bytes = test::CrLfLines({std::string(100, 'x'), "3", "LONGNAME 4208830.125 2334850.375 4171267.25",
                                               "abc 4210012.5 2332011.25 4170940.0",
                                               "p3 4207101.75 2336522.5 4172801.5", kSystem2[0], kSystem2[1],
                                               kSystem2[2], "0"});
    const SorvaneReadResult r = ReadSorvaneInput(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    const SorvaneAdjustment a = FitSorvaneInput(r.input);
    const auto lines = SplitCrLf(SorvaneReportText(r.input.title, r.names, a));
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[0], std::string(80, 'x'));
    EXPECT_EQ(lines[5].substr(0, 5), "LONGN");
    EXPECT_EQ(lines[6].substr(0, 5), "abc  ");
    EXPECT_EQ(lines[6].size(), 5u + 3 * 16 + 1 + 3 * 8);
    EXPECT_EQ(lines[11], " Ortak olmayan noktalar\xFDn d\xF6n\xFC\xFEt\xFCr\xFClen koordinatlar");
    EXPECT_EQ(lines[14], "                X               Y               Z");
    EXPECT_EQ(lines[21], "\xD6te X             0.5000 m");
    EXPECT_EQ(lines[24].substr(0, 5), "\xD6l\xE7" "ek");
    EXPECT_EQ(lines[27].substr(0, 5), "D\xF6n Z");
    EXPECT_EQ(lines[33].substr(0, 13), "Ortalama v   ");
    EXPECT_EQ(lines[39], " Iterasyon           0");
}

TEST(SorvaneFilesTest, TemplateNameFileAndReport) {
    const fs::path folder = test::MakeScratchFolder("sorvane");
    const std::string tmpl = SorvaneTemplateText();
    const auto lines = SplitCrLf(tmpl);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], " <TEXT>                   ! Dosya Ba\xFEl\xFD\xF0\xFD  ");
    EXPECT_EQ(lines[12], " nni                      ! 2. Sisteme d\xF6n\xFC\xFEt\xFCr\xFClecek nokta adedi       ");
    EXPECT_EQ(lines[17], " <NAME>  x  y  z          !");

    // Written twice: replaced, not appended.
    WriteSorvaneTemplate(folder);
    WriteSorvaneTemplate(folder);
    EXPECT_EQ(test::ReadFileBytes(folder / "format.txt"), tmpl);

    // A refused input leaves its title line and the names read before the failure.
    SorvaneReadResult bad = ReadSorvaneInput(
        test::CrLfLines({"Bad one", "3", "LONGNAME 1 2 3", "b 4 5 6", "c 7 8x 9"}));
    ASSERT_FALSE(bad.ok);
    StartSorvaneFiles(folder, bad);
    EXPECT_EQ(test::ReadFileBytes(folder / "Son.txt"), "Bad one" + std::string(73, ' ') + "\r\n");
    EXPECT_EQ(test::ReadFileBytes(folder / "name.tmp"), "LONGN\r\nb    \r\n");

    // The next attempt starts both files again.
    SorvaneReadResult good = ReadSorvaneInput(test::CrLfLines(
        {"Good", "3", "a 0 0 0", "b 10 0 0", "c 0 10 0", "a 1 1 1", "b 11 1 1", "c 1 11 1", "1", "q 5 5 5"}));
    ASSERT_TRUE(good.ok) << good.error;
    StartSorvaneFiles(folder, good);
    EXPECT_EQ(test::ReadFileBytes(folder / "Son.txt"), "Good" + std::string(76, ' ') + "\r\n");
    EXPECT_EQ(test::ReadFileBytes(folder / "name.tmp"), "a    \r\nb    \r\nc    \r\nq    \r\n");

    const SorvaneAdjustment a = FitSorvaneInput(good.input);
    EXPECT_NEAR(a.qOut[0].x, 6.0, 1e-9);
    const std::string report = SorvaneReportText(good.input.title, good.names, a);
    FinishSorvaneFiles(folder, report);
    EXPECT_EQ(test::ReadFileBytes(folder / "Son.txt"), report);
    EXPECT_FALSE(fs::exists(folder / "name.tmp"));
    EXPECT_EQ(SplitCrLf(report).size(), 3u + 1u + 37u);
    EXPECT_EQ(SplitCrLf(report)[15], "q              6.0000          6.0000          6.0000");

    EXPECT_THROW(WriteSorvaneTemplate(folder / "missing"), SorvaneError);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tv::sorvane
