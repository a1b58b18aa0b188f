#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "main/core/text/text.h"

namespace tv {
namespace {

TEST(FormatFixed, PrintfPatterns) {
    struct Case {
        long double v;
        int width, decimals;
        const char* text;
    };
    const Case cases[] = {
        {12.3456L, 15, 3, "         12.346"},
        {0.0, 4, 2, "0.00"},
        {3.14159, 10, 4, "    3.1416"},
        {-3.14159, 10, 4, "   -3.1416"},
        {123456789.125, 0, 2, "123456789.13"},
        {1e20L, 0, 1, "100000000000000000000.0"},
        {0.000123, 0, 5, "0.00012"},
        {0.000125, 0, 5, "0.00013"},
        {5.0, 0, 0, "5"},
        {0.5, 0, 0, "1"},
        {-0.5, 0, 0, "-1"},
        {9.9996, 0, 3, "10.000"},
        {999.9999, 8, 3, "1000.000"},  // never truncated to the width
        {40.508366666666667, 15, 8, "    40.50836667"},
        {1.0 / 3.0, 0, 20, "0.33333333333333330000"},  // digits past the shortest text are zeros
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.v, c.width, c.decimals), c.text) << static_cast<double>(c.v);
}

// Ties: the decimal text of the value is rounded half away from zero, whatever the
// nearest binary value is (2.675 is stored as 2.67499999999999982...).
TEST(FormatFixed, TiesRoundHalfAwayFromZeroOnTheDecimalText) {
    struct Case {
        double v;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {2.675, 2, "2.68"},     {1.0005, 3, "1.001"},  {0.125, 2, "0.13"},     {0.375, 2, "0.38"},
        {-2.675, 2, "-2.68"},   {1.2345, 3, "1.235"},  {100.0015, 3, "100.002"}, {2.5, 0, "3"},
        {3.5, 0, "4"},          {-0.0005, 3, "-0.001"}, {4023.4565, 3, "4023.457"}, {1.00049999, 3, "1.000"},
        {0.0449999, 2, "0.04"}, {12.3454999, 3, "12.345"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.v, 0, c.decimals), c.text) << c.v;
    // A long double that is no double is taken at its own precision.
    EXPECT_EQ(FormatFixed(2.675L, 0, 2), "2.68");
    EXPECT_EQ(FormatFixed(1.0L / 3.0L, 0, 3), "0.333");
}

TEST(FormatFixed, ZeroHasNoSignAndNonFiniteIsNamed) {
    EXPECT_EQ(FormatFixed(-0.0, 0, 3), "0.000");
    EXPECT_EQ(FormatFixed(-0.0004, 0, 3), "0.000");
    EXPECT_EQ(FormatFixed(-0.0004, 0, 0), "0");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 5, 2), "  NAN");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 0, 2), "INF");
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 0, 2), "-INF");
}

// The appending forms write what the text forms return, after what the line holds already.
TEST(AppendFixed, AppendsWhatFormatFixedReturns) {
    const long double values[] = {0.0L, -0.0004L, 2.675L, -1.0005L, 4512345.6785L, 1e20L, 123456789012345.5L,
                                  1.0L / 3.0L, -40.123456789L, std::numeric_limits<long double>::infinity()};
    for (long double v : values)
        for (int width : {0, 8, 11, 30})
            for (int decimals : {-1, 0, 3, 8, 16}) {
                std::string line = "P1,";
                AppendFixed(line, v, width, decimals);
                EXPECT_EQ(line, "P1," + FormatFixed(v, width, decimals)) << static_cast<double>(v) << " " << width << " " << decimals;
            }
    for (const char* text : {"12.3456", "1.500", "-0.000", "007.500", "", "abc", " 1.000", "123456789012.5"})
        for (int width : {0, 8}) {
            std::string line = "x";
            AppendMetres(line, text, width);
            EXPECT_EQ(line, "x" + PadLeft(FormatMetres(text), width)) << text << " " << width;
        }
}

TEST(FormatInt, WidthAndMinimumDigits) {
    EXPECT_EQ(FormatInt(1234, 2, 5), "01234");
    EXPECT_EQ(FormatInt(5, 2, 2), "05");
    EXPECT_EQ(FormatInt(-5, 0, 3), "-005");
    EXPECT_EQ(FormatInt(42, 6), "    42");
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(std::numeric_limits<long long>::min()), "-9223372036854775808");
}

TEST(GeneralNumber, ShortestTextOfFifteenDigits) {
    struct Case {
        long double v;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},  // 0.30000000000000004 at 15 digits
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456.789, "123456.789"},
        {40.123456789012345, "40.1234567890123"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {0.000015, "1.5E-5"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {-2e20, "-2E20"},
        {0.9999999999999999, "1"},
        {1.0L / 3.0L, "0.333333333333333"},
        {57.295779513082320873L, "57.2957795130823"},
        // Sixteen and seventeen digits rounded to fifteen, carries included.
        {99.99999999999999, "100"},
        {0.1234567890123456, "0.123456789012346"},
        {123456789012345.6, "123456789012346"},
        {999999999999999.9, "1E15"},
        {-40.12345678901235, "-40.1234567890124"},
        {0.00012345678901234567, "0.000123456789012346"},
        {9.999999999999999e-5, "0.0001"},
    };
    for (const auto& c : cases) EXPECT_EQ(GeneralNumber(c.v), c.text) << static_cast<double>(c.v);
}

TEST(ParseReal, AcceptsPointDecimalsOnly) {
    struct Good {
        const char* text;
        double v;
    };
    const Good good[] = {
        {"12.5", 12.5}, {"  -3.25 ", -3.25}, {"+7", 7}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000},
        {"1.5E-2", 0.015}, {"-0", 0}, {"\t42\r", 42}, {"1e-400", 0},
    };
    for (const auto& g : good) {
        auto v = ParseReal(g.text);
        ASSERT_TRUE(v.has_value()) << g.text;
        EXPECT_DOUBLE_EQ(*v, g.v) << g.text;
    }
    const char* bad[] = {"", " ", "12,5", "1,000.5", "abc", "nan", "NaN", "inf", "-inf", "infinity",
                         "0x1A", "0x1p3", "1e", "1e+", "--1", "+-1", "1 2", "12.5m", ".", "-", "e5",
                         "1e5000", "1.2.3"};
    for (const char* b : bad) {
        EXPECT_FALSE(ParseReal(b).has_value()) << b;
        EXPECT_FALSE(ParseRealL(b).has_value()) << b;
        EXPECT_THROW(StrToFloat(b), ConversionError) << b;
        EXPECT_THROW(StrToFloatL(b), ConversionError) << b;
    }
}

TEST(ParseReal, LongDoubleKeepsItsPrecision) {
    EXPECT_FALSE(ParseReal("1e400").has_value());  // beyond a double, within a long double
    EXPECT_TRUE(ParseRealL("1e400").has_value());
    EXPECT_EQ(ParseReal("-1e-400"), 0.0);
    long double v = StrToFloatL("0.1");
    EXPECT_EQ(v, 0.1L);
    EXPECT_NE(v, static_cast<long double>(0.1));
}

// The 80-bit reading of every text shape a field file holds is the correctly rounded value
// the standard library's conversion gives: leading zeros, many decimals, exponents,
// 19 and 20 significant digits, signs.
TEST(ParseReal, LongDoubleMatchesTheStandardConversion) {
    std::mt19937_64 gen(99);
    const char* fixedCases[] = {"0", "-0", "0.000", "39.92077", "-0.00012345", "4400000.123", "1.5e-3", "12E+2",
                                "0.1", "1234567890123456789", "12345678901234567891", "9999999999999999999.9",
                                "0.000000000000000000000000001234", "1e27", "1e28", "7e-28", "00012.50", ".5", "5."};
    std::vector<std::string> texts(std::begin(fixedCases), std::end(fixedCases));
    for (int i = 0; i < 20000; ++i) {
        std::string t = (gen() & 3) == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(gen() % 22);
        const int point = static_cast<int>(gen() % (digits + 1));
        for (int k = 0; k < digits; ++k) {
            if (k == point && k > 0) t += '.';
            t += static_cast<char>('0' + gen() % 10);
        }
        if (gen() % 5 == 0) t += "e" + std::to_string(static_cast<int>(gen() % 61) - 30);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        const std::string withZero = t[0] == '.' ? "0" + t : t;
        long double want = 0;
        std::from_chars(withZero.data(), withZero.data() + withZero.size(), want);
        const auto got = ParseRealL(t);
        ASSERT_TRUE(got.has_value()) << t;
        ASSERT_EQ(*got, want) << t;
        ASSERT_EQ(std::signbit(*got), std::signbit(want)) << t;
    }
}

TEST(ParseReal, ErrorTextNamesTheValue) {
    try {
        StrToFloat("a\xE7");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'a\xC3\xA7' is not a valid floating point value");
    }
    try {
        StrToInt("x");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
    }
}

TEST(ParseInt, WholeNumbersOnly) {
    EXPECT_EQ(ParseInt(" 42 "), 42);
    EXPECT_EQ(ParseInt("-7"), -7);
    EXPECT_EQ(ParseInt("+7"), 7);
    EXPECT_EQ(ParseInt("0012"), 12);
    for (const char* b : {"", "+-5", "++5", "1.0", "0x10", "$10", "12a", "99999999999999999999", "1 2"}) {
        EXPECT_FALSE(ParseInt(b).has_value()) << b;
        EXPECT_THROW(StrToInt(b), ConversionError) << b;
    }
}

TEST(FormatMetres, ThreeDecimalsOrCommas) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"12.3456", "12.346"}, {"  -1.0005", "-1.001"}, {"4512345.6785", "4512345.679"},
        {"0", "0.000"},        {"1e3", "1000.000"},     {"", ",,,"},
        {"abc", ",,,"},        {"12,5", ",,,"},         {"nan", ",,,"},
        {" ", ",,,"},          {"123456789012.5", "123456789012.500"},
        // Texts that look written already are still written anew where the writing differs.
        {"1.500", "1.500"},    {"-0.000", "0.000"},     {"007.500", "7.500"},
        {"+1.000", "1.000"},   {" 1.000", "1.000"},     {"1.0005", "1.001"},
        {"99999999999.999", "99999999999.999"},        {"-0.001", "-0.001"},
        {"999999999999.9995", "1000000000000.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMetres(c.in), c.out) << c.in;
}

// The process locale must not change any text: run with a Turkish numeric locale set.
TEST(Numbers, IndependentOfTheProcessLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "Turkish locale not installed";
    EXPECT_EQ(FormatFixed(1234.5678, 0, 2), "1234.57");
    EXPECT_EQ(GeneralNumber(0.25), "0.25");
    EXPECT_EQ(ParseReal("3.5"), 3.5);
    EXPECT_FALSE(ParseReal("3,5").has_value());
    EXPECT_EQ(AsciiUpper("i"), "I");
    EXPECT_EQ(FormatMetres("2.5"), "2.500");
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace tv
