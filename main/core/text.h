#pragma once
// Text tokenisers, number formatting and parsing, code page 1254.
// Engine text is std::string holding code-page 1254 bytes; widths count bytes.
// Nothing here depends on the process locale.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tv {

// Raised where the class library would raise its number-conversion error
// ("'abc' is not a valid floating point value").
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Cutters: each shortens the line in place and returns the next piece. ----

// Next blank-separated token; ",", ";" and '"' become blanks in the line first.
// "0" when nothing is left. No length limit.
std::string NextToken(std::string& line);
// Next comma- / tab-separated field, untrimmed; "0" when the line is empty.
std::string NextCommaField(std::string& line);
std::string NextTabField(std::string& line);

// ---- Formatting ----

// "%15.3f" of the number with leading blanks removed; ",,," for an empty or unreadable text.
std::string FormatMetres(std::string_view text);
std::string PadLeft(std::string_view text, int width);
std::string PadLeftZeros(std::string_view text, int width);
double PlaneDistance(double x1, double y1, double x2, double y2);

// Packed sexagesimal field text (two-character tag + DDD.MMSSss) to decimal degrees "%15.8f" trimmed.
// While landStarJob is set the text after the tag is returned unchanged.
std::string DmsTextToDegrees(std::string_view text, bool landStarJob);

// The three whole numbers AngleToDms produced, besides its text.
struct DmsParts {
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
};
// Degrees to  D°MM'SS[.fffff]"  in code page 1254 (° is byte 0xB0).
std::string AngleToDms(bool withDecimals, long double angle, DmsParts* parts = nullptr);

// Int(x * 10^n + 0.5) / 10^n, Int truncating toward zero.
double RoundDecimals(double x, int n);

// printf-style fixed formatting, locale-free: FormatFixed(v, 15, 3) is "%15.3f".
// Ties (a decimal digit sequence exactly halfway) round away from zero on the
// decimal value of the argument (see text.cpp for the rule).
std::string FormatFixed(long double value, int width, int decimals);
// "%W.Pd": at least P digits, zero-filled, right-aligned in W.
std::string FormatInt(long long value, int width = 0, int minDigits = 0);
// The general number text: shortest decimal text of up to 15 significant digits,
// "." separator, no exponent for ordinary magnitudes (as FloatToStr).
std::string GeneralNumber(long double value);

// Parse a real: "." decimals, surrounding blanks allowed; refuses decimal commas,
// nan, inf, hex and trailing garbage.
std::optional<double> ParseReal(std::string_view text);
std::optional<long double> ParseRealL(std::string_view text);
// As ParseReal, but raises ConversionError for unreadable text.
double StrToFloat(std::string_view text);
long double StrToFloatL(std::string_view text);
std::optional<long long> ParseInt(std::string_view text);
long long StrToInt(std::string_view text);  // raises ConversionError

// ---- Small text helpers (ASCII-only case rules, never the locale) ----
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);
bool Contains(std::string_view text, std::string_view part);
bool StartsWith(std::string_view text, std::string_view prefix);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// ---- Code page 1254 ----
std::string Cp1254ToUtf8(std::string_view bytes);
// Characters outside the code page become '?'; non-spacing marks are dropped.
std::string Utf8ToCp1254(std::string_view utf8);

}  // namespace tv
