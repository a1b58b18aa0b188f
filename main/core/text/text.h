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

// Raised where the class library would raise a floating-point fault (invalid
// operation, division by zero, square root of a negative): the program checks and
// takes this error path instead of carrying a NaN on.
class MathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Cutters: each shortens the line in place and returns the next piece. ----

// Next blank-separated token; ",", ";" and '"' become blanks in the line first (the
// line keeps that change), leading blanks go, and the token leaves with the one blank
// after it. "0" when nothing is left. No length limit. Only ' ' is a blank here.
std::string NextToken(std::string& line);
// Next comma- / tab-separated field, untrimmed (may be empty); "0" when the line is
// empty, so "a,,c" gives "a", "", "c", "0" and "a,b," gives "a", "b", "0".
std::string NextCommaField(std::string& line);
std::string NextTabField(std::string& line);

// The tokens NextToken would cut from a text, one after another, as views into the text,
// which is not changed: ",", ";", '"' and ' ' separate, and a token past the last is "0".
class TokenCursor {
public:
    explicit TokenCursor(std::string_view text) : rest_(text) {}
    std::string_view next();
    // The token after n others.
    std::string_view after(int n) {
        for (int k = 0; k < n; ++k) next();
        return next();
    }
    // What NextToken leaves of the line after the tokens taken so far (its separators not
    // yet made blanks): the text after the one separator that follows the last token.
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// ---- Formatting ----

// "%15.3f" of the number with leading blanks removed; ",,," for an empty or unreadable text.
std::string FormatMetres(std::string_view text);
// FormatMetres(text) appended to out, with blanks before it up to width characters.
void AppendMetres(std::string& out, std::string_view text, int width = 0);
std::string PadLeft(std::string_view text, int width);
std::string PadLeftZeros(std::string_view text, int width);
double PlaneDistance(double x1, double y1, double x2, double y2);

// Packed sexagesimal field text (two-character tag + DDD.MMSSss) to decimal degrees "%15.8f" trimmed.
// While landStarJob is set the text after the tag is returned unchanged.
// Minutes are the two characters after the point, whole seconds the next two, the rest
// the seconds' fraction; a part that is missing counts as 0 ("LA40.30" is 40.5), a part
// that is no number raises ConversionError.
std::string DmsTextToDegrees(std::string_view text, bool landStarJob);

// The three whole numbers AngleToDms produced, besides its text.
struct DmsParts {
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
};
// Degrees to  D°MM'SS[.fffff]"  in code page 1254 (° is byte 0xB0). Angles above 360
// are reduced by whole turns (360 itself stays); the fraction of a second is truncated
// to five digits, but one above 0.999 carries into the seconds. "-" when the angle is
// not >= 0. A non-finite angle raises MathError.
std::string AngleToDms(bool withDecimals, long double angle, DmsParts* parts = nullptr);

// Int(x * 10^n + 0.5) / 10^n, Int truncating toward zero.
double RoundDecimals(double x, int n);

// printf-style fixed formatting, locale-free: FormatFixed(v, 15, 3) is "%15.3f".
// Rounding rule (the same in FormatFixed, GeneralNumber, FormatMetres and every
// routine built on them): the value is taken at its nearest double, as that double's
// shortest decimal text that reads back to it (so 2.675 is 2.675 and not
// 2.67499999...), and that decimal text is rounded half away from
// zero: 2.675 -> "2.68", 1.0005 -> "1.001", -0.0005 -> "-0.001". A result that
// rounds to zero carries no sign ("0.000", never "-0.000"). Never truncates to width.
// Non-finite values give "NAN", "INF", "-INF".
std::string FormatFixed(long double value, int width, int decimals);
// FormatFixed(value, width, decimals) appended to out, mostly without a text of its own.
void AppendFixed(std::string& out, long double value, int width, int decimals);
// "%W.Pd": at least P digits, zero-filled, right-aligned in W.
std::string FormatInt(long long value, int width = 0, int minDigits = 0);
// The general number text: shortest decimal text of up to 15 significant digits
// (rounded by the rule above), "." separator, no trailing zeros. Fixed notation while
// 0.0001 <= |v| < 1e15; otherwise mantissa "E" exponent ("1E15", "1.5E-5", "-2E20").
std::string GeneralNumber(long double value);

// Parse a real: [+-]digits[.digits][e[+-]digits] (".5" and "5." allowed), surrounding
// blanks (bytes <= ' ') allowed; refuses decimal commas, nan, inf, hex, overflow and
// trailing garbage. An underflowing value reads as zero.
// The error texts of ConversionError are UTF-8 (the offending text converted).
std::optional<double> ParseReal(std::string_view text);
std::optional<long double> ParseRealL(std::string_view text);
// As ParseReal, but raises ConversionError for unreadable text.
double StrToFloat(std::string_view text);
long double StrToFloatL(std::string_view text);
// [+-]digits with surrounding blanks; no hex, no overflow.
std::optional<long long> ParseInt(std::string_view text);
long long StrToInt(std::string_view text);  // raises ConversionError
// The whole part of a value (truncated toward zero) as an integer. A value that is not finite
// or whose magnitude exceeds 4e18 raises MathError, the invalid floating-point operation of a
// conversion that cannot hold the value; the limit leaves room to add or subtract two such
// results without overflow.
long long TruncToInteger(long double value);

// ---- Small text helpers (ASCII-only case rules, never the locale) ----
// Trim, TrimLeft and TrimRight remove bytes <= ' '.
std::string Trim(std::string_view text);
std::string_view TrimView(std::string_view text);  // Trim without a copy
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);
bool Contains(std::string_view text, std::string_view part);
bool StartsWith(std::string_view text, std::string_view prefix);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// ---- Code page 1254 ----
// Bytes 0x81, 0x8D..0x90, 0x9D, 0x9E (unassigned) become U+0081... so every byte round-trips.
std::string Cp1254ToUtf8(std::string_view bytes);
// A letter followed by a combining mark is composed first when the code page holds the
// result ("I" U+0307 -> 0xDD); other combining marks are dropped; characters outside
// the code page and malformed UTF-8 become '?'.
std::string Utf8ToCp1254(std::string_view utf8);
// Whether the bytes are UTF-8 that holds at least one non-ASCII character and no malformed
// sequence: text that a code-page file would hardly ever be.
bool IsNonAsciiUtf8(std::string_view bytes);

// ---- Unicode ----
// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);
// UTF-16 bytes (without their byte-order mark) to UTF-8; a lone surrogate gives U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool littleEndian);

}  // namespace tv
