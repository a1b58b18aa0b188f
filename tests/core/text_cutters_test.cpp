#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/core/text/text.h"

namespace tv {
namespace {

std::vector<std::string> AllTokens(std::string line, int calls) {
    std::vector<std::string> out;
    for (int i = 0; i < calls; ++i) out.push_back(NextToken(line));
    return out;
}

TEST(NextToken, CutsBlankSeparatedTokens) {
    struct Case {
        std::string line;
        std::vector<std::string> tokens;  // results of consecutive calls
    };
    const Case cases[] = {
        {"", {"0", "0"}},
        {",,x", {"x", "0"}},
        {"a;b", {"a", "b", "0"}},
        {"  12.5   7  ", {"12.5", "7", "0"}},
        {"\"P1\",100.0,200.0", {"P1", "100.0", "200.0", "0"}},
        {"   ", {"0"}},
        {"a\tb c", {"a\tb", "c", "0"}},  // a tab is no blank here
    };
    for (const auto& c : cases) EXPECT_EQ(AllTokens(c.line, static_cast<int>(c.tokens.size())), c.tokens) << c.line;
}

// TokenCursor walks a line without changing it, yet gives NextToken's tokens and, after
// them, the rest NextToken leaves (there with its separators made blanks).
TEST(TokenCursor, GivesNextTokensTokensAndRest) {
    const std::string lines[] = {"",         ",,x",          "a;b",           "  12.5   7  ", "\"P1\",100.0,200.0",
                                 "   ",      "a\tb c",       "P1,1,2,3,x;y z", "a,",           "a, ,b",
                                 "a\"\"b", std::string("x\0y z", 5)};
    for (const std::string& line : lines) {
        for (int taken = 1; taken <= 4; ++taken) {
            std::string cut = line;
            TokenCursor cursor(line);
            for (int k = 0; k < taken; ++k) EXPECT_EQ(cursor.next(), NextToken(cut)) << line << " token " << k;
            std::string rest(cursor.rest());
            for (char& c : rest)
                if (c == ',' || c == ';' || c == '"') c = ' ';
            EXPECT_EQ(rest, cut) << line << " after " << taken;
        }
    }
    TokenCursor cursor("a b c");
    EXPECT_EQ(cursor.after(2), "c");
    EXPECT_EQ(cursor.next(), "0");
}

TEST(NextToken, ShortensTheLineInPlace) {
    std::string line = "a,b;\"c\"";
    EXPECT_EQ(NextToken(line), "a");
    EXPECT_EQ(line, "b  c ");  // separators became blanks; the one blank after "a" is gone
    EXPECT_EQ(NextToken(line), "b");
    EXPECT_EQ(line, " c ");
    EXPECT_EQ(NextToken(line), "c");
    EXPECT_EQ(line, "");
}

TEST(NextToken, LongLinesAreCutLikeShortOnes) {
    for (size_t len : {255u, 256u, 300u, 100000u}) {
        std::string first(len - 2, 'x');
        std::string line = first + " y";
        EXPECT_EQ(NextToken(line), first) << len;
        EXPECT_EQ(NextToken(line), "y");
        EXPECT_EQ(NextToken(line), "0");
    }
}

TEST(NextField, CommaAndTabFields) {
    struct Case {
        char sep;
        std::string line;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {',', "a,,c", {"a", "", "c", "0", "0"}},
        {',', "a,b,", {"a", "b", "0", "0"}},  // the line is empty after "b,"
        {',', "a,b,,", {"a", "b", "", "0"}},
        {',', "", {"0"}},
        {',', " a , b", {" a ", " b", "0"}},
        {',', ",", {"", "0"}},
        {'\t', "x\t\ty", {"x", "", "y", "0"}},
        {'\t', "x,y\tz", {"x,y", "z", "0"}},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        std::vector<std::string> got;
        for (size_t i = 0; i < c.fields.size(); ++i)
            got.push_back(c.sep == ',' ? NextCommaField(line) : NextTabField(line));
        EXPECT_EQ(got, c.fields) << c.line;
    }
}

TEST(NextField, NoLengthLimit) {
    std::string big(5000, 'q');
    std::string line = big + "," + big;
    EXPECT_EQ(NextCommaField(line), big);
    EXPECT_EQ(NextCommaField(line), big);
    EXPECT_EQ(NextCommaField(line), "0");
}

TEST(Pad, LeftBlanksAndZeros) {
    EXPECT_EQ(PadLeft("P1", 10), "        P1");
    EXPECT_EQ(PadLeft("ABCDEFGHIJKL", 10), "ABCDEFGHIJKL");
    EXPECT_EQ(PadLeft("ABCDEFGHIJ", 10), "ABCDEFGHIJ");
    EXPECT_EQ(PadLeft("", 3), "   ");
    EXPECT_EQ(PadLeft("x", -1), "x");
    EXPECT_EQ(PadLeftZeros("7", 3), "007");
    EXPECT_EQ(PadLeftZeros("-7", 4), "00-7");  // pads in front of the sign
    EXPECT_EQ(PadLeftZeros("1234", 3), "1234");
    // Widths count bytes: "\xC7" is one code-page byte.
    EXPECT_EQ(PadLeft("\xC7", 3), "  \xC7");
}

TEST(SmallText, TrimCaseAndSearch) {
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a \r"), "  a");
    EXPECT_EQ(Trim(""), "");
    // ASCII only: "i" never becomes a dotted capital, code-page letters stay.
    EXPECT_EQ(AsciiUpper("rtk_ref i\xFD\xE7"), "RTK_REF I\xFD\xE7");
    EXPECT_EQ(AsciiLower("TSJ.DB I\xDD"), "tsj.db i\xDD");
    EXPECT_TRUE(Contains("abcTRKdef", "TRK"));
    EXPECT_FALSE(Contains("abctrk", "TRK"));
    EXPECT_TRUE(Contains("x", ""));
    EXPECT_TRUE(StartsWith("HCRV,1", "HCRV,"));
    EXPECT_FALSE(StartsWith("HC", "HCRV"));
    EXPECT_EQ(ReplaceAll("a.b.c", ".", ","), "a,b,c");
    EXPECT_EQ(ReplaceAll("12mm3mm", "mm", ""), "123");
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

}  // namespace
}  // namespace tv
