#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "main/core/text/text.h"

namespace tv {
namespace {

TEST(PlaneDistance, Pythagoras) {
    EXPECT_DOUBLE_EQ(PlaneDistance(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(PlaneDistance(4512345.25, 512345.5, 4512348.25, 512341.5), 5.0);
    EXPECT_EQ(PlaneDistance(1, 2, 1, 2), 0.0);
}

TEST(RoundDecimals, HalfUpThenTruncateTowardZero) {
    struct Case {
        double x;
        int n;
        double r;
    };
    const Case cases[] = {
        {2.5, 0, 3},    {-2.6, 0, -2},      {34.5 / 3, 0, 12}, {-2.5, 0, -2},       {-0.4, 0, 0},
        {1.23456, 2, 1.23}, {1.235, 2, 1.24}, {1234.567, -2, 1200}, {99999.999999, 5, 99999.99999 + 0.00001},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundDecimals(c.x, c.n), c.r) << c.x << " " << c.n;
}

TEST(DmsTextToDegrees, PackedSexagesimal) {
    struct Case {
        const char* text;
        const char* degrees;
    };
    const Case cases[] = {
        {"LA40.303012", "40.50836667"},
        {"LA-0.300000", "-0.50000000"},  // minus zero degrees still gives a negative value
        {"LO-32.153000", "-32.25833333"},
        {"LO032.000000", "32.00000000"},
        {"LA40.30", "40.50000000"},      // missing seconds count as zero
        {"LA40", "40.00000000"},
        {"LA", "0.00000000"},
        {"LA39.5959999", "39.99999972"},
        {"LA40.", "40.00000000"},
        {"LA40.3", "40.05000000"},       // one minute digit
        {"LA40.301", "40.50027778"},     // one seconds digit
        {"LA-40.303012", "-40.50836667"},
    };
    for (const auto& c : cases) EXPECT_EQ(DmsTextToDegrees(c.text, false), c.degrees) << c.text;
    EXPECT_EQ(DmsTextToDegrees("LA40.303012", true), "40.303012");
    EXPECT_EQ(DmsTextToDegrees("L", true), "");
    EXPECT_THROW(DmsTextToDegrees("LAx.303012", false), ConversionError);
    EXPECT_THROW(DmsTextToDegrees("LA40.3a3012", false), ConversionError);
}

std::string Dms(bool decimals, long double angle, DmsParts* parts = nullptr) {
    return AngleToDms(decimals, angle, parts);
}

TEST(AngleToDms, TextsAndCarries) {
    struct Case {
        bool decimals;
        long double angle;
        const char* text;
    };
    const Case cases[] = {
        {false, 720.5L, "0\xB0" "30'00\""},
        {false, 360.0L, "360\xB0" "00'00\""},
        {false, 720.0L, "360\xB0" "00'00\""},
        {false, 0.0L, "0\xB0" "00'00\""},
        {true, 33.0L + 5.0L / 60 + 7.01234L / 3600, "33\xB0" "05'07.01234\""},
        {true, 33.0L + 5.0L / 60 + 59.9995L / 3600, "33\xB0" "06'00.00000\""},  // second fraction above 0.999 carries
        {true, 10.0L + 59.0L / 60 + 59.9995L / 3600, "11\xB0" "00'00.00000\""},  // and on into minutes and degrees
        {true, 33.0L + 5.0L / 60 + 7.99899L / 3600, "33\xB0" "05'07.99899\""},  // truncated, not rounded
        {true, 1.0L / 3.0L, "0\xB0" "20'00.00000\""},
        {false, -12.5L, "-12\xB0" "30'00\""},
        {true, -0.5L, "-0\xB0" "30'00.00000\""},
        {false, -0.0L, "0\xB0" "00'00\""},
        {false, 1180591620717411303424.0L, "304\xB0" "00'00\""},  // 2^70: whole turns removed at once, no endless loop
    };
    for (const auto& c : cases) EXPECT_EQ(Dms(c.decimals, c.angle), c.text) << static_cast<double>(c.angle);
}

TEST(AngleToDms, LeavesItsWholeNumbers) {
    DmsParts p;
    Dms(true, 10.0L + 59.0L / 60 + 59.9995L / 3600, &p);
    EXPECT_EQ(p.degrees, 11);
    EXPECT_EQ(p.minutes, 0);
    EXPECT_EQ(p.seconds, 0);
    Dms(false, -45.2625L, &p);
    EXPECT_EQ(p.degrees, 45);
    EXPECT_EQ(p.minutes, 15);
    EXPECT_EQ(p.seconds, 45);
    EXPECT_THROW(Dms(false, std::numeric_limits<long double>::quiet_NaN()), MathError);
    EXPECT_THROW(Dms(false, std::numeric_limits<long double>::infinity()), MathError);
}

}  // namespace
}  // namespace tv
