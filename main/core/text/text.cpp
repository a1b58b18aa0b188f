#include "main/core/text/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tv {

// ---------------------------------------------------------------------------
// Cutters
// ---------------------------------------------------------------------------

namespace {
// Every ",", ";" and '"' of the line becomes a blank. After the first cut of a line none
// is left, so the line is first searched (memchr is fast) and only rewritten from the
// first separator on: cutting a line token by token stays cheap.
void BlankSeparators(std::string& line) {
    char* b = line.data();
    size_t first = line.size();
    for (char sep : {',', ';', '"'})
        if (const void* hit = std::memchr(b, sep, first)) first = static_cast<size_t>(static_cast<const char*>(hit) - b);
    for (size_t i = first; i < line.size(); ++i)
        if (b[i] == ',' || b[i] == ';' || b[i] == '"') b[i] = ' ';
}
}  // namespace

std::string NextToken(std::string& line) {
    BlankSeparators(line);
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
        line.clear();
        return "0";
    }
    size_t blank = line.find(' ', start);
    if (blank == std::string::npos) {
        std::string rest = line.substr(start);
        line.clear();
        return rest;  // not empty: start points at a non-blank
    }
    std::string token = line.substr(start, blank - start);
    line.erase(0, blank + 1);
    return token;
}

std::string_view TokenCursor::next() {
    auto separator = [](char c) { return c == ' ' || c == ',' || c == ';' || c == '"'; };
    std::size_t start = 0;
    while (start < rest_.size() && separator(rest_[start])) ++start;
    if (start == rest_.size()) {
        rest_ = {};
        return "0";
    }
    std::size_t end = start;
    while (end < rest_.size() && !separator(rest_[end])) ++end;
    const std::string_view token = rest_.substr(start, end - start);
    rest_.remove_prefix(std::min(end + 1, rest_.size()));
    return token;
}

namespace {
std::string NextField(std::string& line, char sep) {
    size_t pos = line.find(sep);
    if (pos == std::string::npos) {
        if (line.empty()) return "0";
        std::string rest;
        rest.swap(line);
        return rest;
    }
    std::string field = line.substr(0, pos);
    line.erase(0, pos + 1);
    return field;
}
}  // namespace

std::string NextCommaField(std::string& line) { return NextField(line, ','); }
std::string NextTabField(std::string& line) { return NextField(line, '\t'); }

// ---------------------------------------------------------------------------
// Decimal digits of a value
//
// The rounding rule of every fixed-decimal and general-number text:
//   1. The value is first written as the shortest decimal text of the nearest
//      double that reads back to that double (so 2.675 read from a file is
//      "2.675", not 2.67499999999999982236...); an 80-bit value is taken at its
//      nearest double for this.
//   2. That decimal text is rounded half away from zero: 2.675 -> "2.68",
//      -0.0005 -> "-0.001", 1.0005 -> "1.001".
//   3. A result that rounds to zero has no sign ("0.000", never "-0.000").
// The rule depends only on the value, never on the locale or the FPU state.
// ---------------------------------------------------------------------------

namespace {

// Up to 64 decimal digits held in place: a value's digits are found by the million, and a
// string of 16 or more would go to the heap each time.
class Digits {
public:
    bool empty() const { return n_ == 0; }
    std::size_t size() const { return n_; }
    char back() const { return d_[n_ - 1]; }
    void pop_back() { --n_; }
    void clear() { n_ = 0; }
    void push_back(char c) {
        if (n_ == sizeof d_) throw std::length_error("decimal digits");
        d_[n_++] = c;
    }
    void resize(std::size_t n) { n_ = n; }  // shrinks only
    void prependOne() {
        if (n_ == sizeof d_) throw std::length_error("decimal digits");
        std::memmove(d_ + 1, d_, n_);
        d_[0] = '1';
        ++n_;
    }
    char& operator[](std::size_t i) { return d_[i]; }
    char operator[](std::size_t i) const { return d_[i]; }
    std::string_view view(std::size_t from = 0) const { return std::string_view(d_ + from, n_ - from); }

private:
    char d_[64];
    std::size_t n_ = 0;
};

struct Decimal {
    bool negative = false;
    Digits digits;  // significant digits, no leading or trailing zeros; empty for zero
    int exponent = 0;    // value = 0.d1d2d3... * 10^exponent
};

void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

// Finite values only.
Decimal ToDecimal(long double v) {
    Decimal d;
    d.negative = std::signbit(v);
    if (v == 0) return d;
    char buf[64];
    std::to_chars_result r;
    // An 80-bit value is taken at the nearest double: every text the program writes keeps at
    // most 15 significant digits, well inside a double's 15.9, and the double's shortest text
    // is more than ten times faster to find than the 80-bit one (records are formatted by the
    // million). Only a value within half a double step of a decimal tie can round otherwise.
    const double asDouble = static_cast<double>(v);
    if (std::isfinite(asDouble))
        r = std::to_chars(buf, buf + sizeof buf, asDouble, std::chars_format::scientific);
    else
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    size_t e = s.find('e');
    std::string_view mant = s.substr(0, e);
    int exp10 = 0;
    std::string_view es = s.substr(e + 1);
    if (!es.empty() && es[0] == '+') es.remove_prefix(1);
    std::from_chars(es.data(), es.data() + es.size(), exp10);
    for (char c : mant)
        if (c >= '0' && c <= '9') d.digits.push_back(c);
    // mant is d1[.d2...] with d1 != 0
    d.exponent = exp10 + 1;
    StripTrailingZeros(d);
    return d;
}

// Keeps the first `keep` significant digits, rounding half away from zero.
void RoundToDigits(Decimal& d, int keep) {
    if (d.digits.empty()) return;
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    if (static_cast<size_t>(keep) >= d.digits.size()) return;
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.prependOne();
            ++d.exponent;
        }
    }
    StripTrailingZeros(d);
}

std::string NonFiniteText(long double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

}  // namespace

namespace {

// Powers of ten 10^0..10^27, each exact in an 80-bit (or wider) long double.
constexpr long double kPow10L[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                   1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                   1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr bool kWideLongDouble = std::numeric_limits<long double>::digits >= 64;

// Powers of ten 10^0..10^22, each exact in a double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The fixed text of a finite double by the rounding rule, without finding its shortest
// decimal text: r = |v| x 10^decimals is rounded half away from zero. The shortest text
// lies within half a step of v, and r is off by at most half a step of its own, so both
// round the same way unless r is within a few steps of a tie (..5 exactly); then, and for
// values too large for the fast form, false is returned and the caller takes the full
// road. Plain double arithmetic: no change of the x87 rounding mode.
// Writes the text backwards, ending at end; returns its first character, or null.
const char* FastFixed(double v, int decimals, char* end) {
    if (decimals > 15) return nullptr;
    const double r = std::fabs(v) * kPow10[decimals];
    if (!(r < 0x1p49)) return nullptr;
    const unsigned long long whole = static_cast<unsigned long long>(r);
    const double frac = r - static_cast<double>(whole);  // exact below 2^52
    if (std::fabs(frac - 0.5) <= r * 0x1p-50) return nullptr;
    const unsigned long long n = whole + (frac > 0.5 ? 1 : 0);
    char* p = end;
    unsigned long long rest = n;
    for (int i = 0; i < decimals; ++i) {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (decimals > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (n != 0 && std::signbit(v)) *--p = '-';
    return p;
}

// FastFixed's text of the value (at most 15 + 1 + 15 + 1 characters), or an empty view.
struct FastFixedText {
    char buf[48];
    std::string_view text;
    FastFixedText(long double value, int decimals) {
        const double asDouble = static_cast<double>(value);
        if (!std::isfinite(asDouble)) return;
        if (const char* p = FastFixed(asDouble, decimals, buf + sizeof buf))
            text = std::string_view(p, static_cast<std::size_t>(buf + sizeof buf - p));
    }
};

}  // namespace

namespace {
// The text appended to out, right-aligned in width (never cut).
void AppendRightAligned(std::string& out, std::string_view text, int width) {
    if (static_cast<int>(text.size()) < width) out.append(static_cast<std::size_t>(width) - text.size(), ' ');
    out += text;
}
}  // namespace

void AppendFixed(std::string& out, long double value, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    const FastFixedText fast(value, decimals);
    if (fast.text.empty()) {
        out += FormatFixed(value, width, decimals);
        return;
    }
    AppendRightAligned(out, fast.text, width);
}

std::string FormatFixed(long double value, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    std::string out;
    if (const FastFixedText fast(value, decimals); !fast.text.empty()) {
        AppendRightAligned(out, fast.text, width);  // the common case: far from a tie
        return out;
    } else if (!std::isfinite(value)) {
        out = NonFiniteText(value);
    } else {
        Decimal d = ToDecimal(value);
        RoundToDigits(d, d.exponent + decimals);
        if (d.negative && !d.digits.empty()) out.push_back('-');
        const int n = static_cast<int>(d.digits.size());
        auto digitAt = [&](int i) { return (i >= 0 && i < n) ? d.digits[static_cast<size_t>(i)] : '0'; };
        if (d.exponent <= 0 || d.digits.empty()) {
            out.push_back('0');
        } else {
            for (int i = 0; i < d.exponent; ++i) out.push_back(digitAt(i));
        }
        if (decimals > 0) {
            out.push_back('.');
            int first = d.digits.empty() ? 0 : d.exponent;
            for (int i = 0; i < decimals; ++i) out.push_back(d.digits.empty() ? '0' : digitAt(first + i));
        }
    }
    if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
    return out;
}

std::string FormatInt(long long value, int width, int minDigits) {
    unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                       : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(mag);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    if (value < 0) digits.insert(0, 1, '-');
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
    return digits;
}

namespace {
// Rounds the fixed text [text, end) ("-", digits, ".", digits) of more than `keep`
// significant digits to `keep`, half away from zero, as RoundToDigits rounds its digits,
// and drops the fraction's trailing zeros (and a point with nothing after it). False,
// leaving the text as it was, when a carry would lengthen the whole part past `keep`
// digits (the general road then writes the exponent form).
bool RoundFixedText(char* text, char*& end, std::size_t capacity, int keep) {
    char* first = text + (text[0] == '-' ? 1 : 0);
    char* point = std::find(first, end, '.');
    // The last kept digit and the one after it.
    char* last = nullptr;
    char* next = nullptr;
    int seen = 0;
    bool leading = true;
    for (char* p = first; p != end; ++p) {
        if (*p == '.') continue;
        if (leading && *p == '0') continue;
        leading = false;
        if (seen == keep) {
            next = p;
            break;
        }
        ++seen;
        last = p;
    }
    if (!last || !next) return false;
    if (last < point && point != end) {
        // A kept digit before the point means the whole part holds more than keep digits.
        if (point - first > keep) return false;
    }
    char* cut = last + 1;
    bool carry = *next >= '5';
    for (char* p = last; carry && p >= first; --p) {
        if (*p == '.') continue;
        if (*p == '9') {
            *p = '0';
        } else {
            ++*p;
            carry = false;
        }
    }
    if (carry) {
        // All kept digits were nines: a one before them, which may make the whole part too long.
        const std::size_t wholeDigits = static_cast<std::size_t>((cut < point ? cut : point) - first);
        if (static_cast<int>(wholeDigits) + 1 > keep || static_cast<std::size_t>(cut - text) + 1 > capacity) return false;
        std::memmove(first + 1, first, static_cast<std::size_t>(cut - first));
        *first = '1';
        ++cut;
        ++point;
    }
    end = cut;
    if (point < end) {
        while (end > point + 1 && end[-1] == '0') --end;
        if (end == point + 1) end = point;
    }
    return true;
}
}  // namespace

std::string GeneralNumber(long double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    constexpr int kPrecision = 15;
    // The common case: a value in the fixed-notation range whose shortest text has at most
    // 15 significant digits is that text itself (rounding to 15 digits keeps it). Below 2^53
    // the shortest fixed text of a double has the digits of its shortest scientific text.
    const double asDouble = static_cast<double>(value);
    if (const double magnitude = std::fabs(asDouble); magnitude >= 1e-4 && magnitude < 1e15) {
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof buf, asDouble, std::chars_format::fixed);
        if (r.ec == std::errc()) {
            int significant = 0;
            bool leading = true;
            for (const char* p = buf; p != r.ptr; ++p) {
                if (*p < '0' || *p > '9') continue;
                if (leading && *p == '0') continue;
                leading = false;
                ++significant;
            }
            if (significant <= kPrecision) return std::string(buf, r.ptr);
            char* end = r.ptr;
            if (RoundFixedText(buf, end, sizeof buf, kPrecision)) return std::string(buf, end);
        }
    }
    Decimal d = ToDecimal(value);
    RoundToDigits(d, kPrecision);
    if (d.digits.empty()) return "0";
    std::string out;
    if (d.negative) out.push_back('-');
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent > kPrecision || d.exponent < -3) {
        out.push_back(d.digits[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(d.digits.view(1));
        }
        out.push_back('E');
        out += std::to_string(d.exponent - 1);
    } else if (d.exponent <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-d.exponent), '0');
        out += d.digits.view();
    } else {
        for (int i = 0; i < d.exponent; ++i) out.push_back(i < n ? d.digits[static_cast<size_t>(i)] : '0');
        if (n > d.exponent) {
            out.push_back('.');
            out.append(d.digits.view(static_cast<size_t>(d.exponent)));
        }
    }
    return out;
}

namespace {
// Whether the text is already what FormatFixed(v, 0, 3) writes for its value: an optional
// '-', a whole part without leading zeros of at most 11 digits, a point and three decimals,
// and not "-0.000". Read as a double and written again such a text gives itself: its value
// times 1000 is a whole number far from any tie and well below 2^49.
bool IsMetresText(std::string_view t) {
    std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
    const std::size_t wholeStart = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    const std::size_t wholeDigits = i - wholeStart;
    if (wholeDigits == 0 || wholeDigits > 11 || (wholeDigits > 1 && t[wholeStart] == '0')) return false;
    if (t.size() != i + 4 || t[i] != '.') return false;
    for (std::size_t k = i + 1; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    return !(wholeStart == 1 && t.substr(1) == "0.000");
}
}  // namespace

void AppendMetres(std::string& out, std::string_view text, int width) {
    if (IsMetresText(text)) return AppendRightAligned(out, text, width);
    // The text is read as a double: its shortest decimal text is then the text's own digits
    // (for up to 15 significant digits), which the rounding rule above works on.
    const auto v = ParseReal(text);
    if (!v) return AppendRightAligned(out, ",,,", width);
    AppendFixed(out, *v, width, 3);
}

std::string FormatMetres(std::string_view text) {
    std::string out;
    AppendMetres(out, text);  // "%15.3f" without its leading blanks
    return out;
}

std::string PadLeft(std::string_view text, int width) {
    std::string out;
    AppendRightAligned(out, text, width);
    return out;
}

std::string PadLeftZeros(std::string_view text, int width) {
    std::string out(text);
    if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<size_t>(width) - out.size(), '0');
    return out;
}

double PlaneDistance(double x1, double y1, double x2, double y2) {
    long double dx = static_cast<long double>(x1) - x2;
    long double dy = static_cast<long double>(y1) - y2;
    return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

double RoundDecimals(double x, int n) {
    double p = n >= 0 && n < static_cast<int>(std::size(kPow10)) ? kPow10[n] : std::pow(10.0, n);
    long double scaled = static_cast<long double>(x) * p + 0.5L;
    return static_cast<double>(std::trunc(scaled) / p);
}

namespace {
// A packed part of the sexagesimal text: empty (or only the point) counts as zero.
long double PackedPart(const std::string& text) {
    if (text.empty() || text == ".") return 0;
    return StrToFloatL(text);
}
}  // namespace

namespace {
// The packed text "[-]D[.MMSSsss]" (digits only) cut as the general road below cuts it, without
// building its pieces: false for any other text, which the general road then reads.
bool PackedDegreesFast(std::string_view rest, long double& value) {
    const std::size_t dot = rest.find('.');
    const std::string_view degreesText = rest.substr(0, dot);
    const std::string_view packed = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    const std::size_t sign = !degreesText.empty() && degreesText[0] == '-' ? 1 : 0;
    auto digitsOnly = [](std::string_view t) {
        for (char c : t)
            if (c < '0' || c > '9') return false;
        return true;
    };
    if (degreesText.size() == sign || degreesText.size() > 18 || !digitsOnly(degreesText.substr(sign)) ||
        !digitsOnly(packed) || packed.size() > 24)
        return false;
    const std::string_view minutesText = packed.substr(0, 2);
    // The seconds: two digits, the point, the rest.
    char seconds[32];
    std::size_t n = 0;
    for (char c : packed.substr(std::min<std::size_t>(2, packed.size()), 2)) seconds[n++] = c;
    seconds[n++] = '.';
    for (char c : packed.substr(std::min<std::size_t>(4, packed.size()))) seconds[n++] = c;
    const std::string_view secondsText(seconds, n);
    const long double d = StrToFloatL(degreesText);
    const long double m = minutesText.empty() ? 0 : StrToFloatL(minutesText);
    const long double s = secondsText == "." ? 0 : StrToFloatL(secondsText);
    value = sign ? d - (m + s / 60) / 60 : d + (m + s / 60) / 60;
    return true;
}
}  // namespace

std::string DmsTextToDegrees(std::string_view text, bool landStarJob) {
    const std::string_view restView = text.size() > 2 ? text.substr(2) : std::string_view();
    if (landStarJob) return std::string(restView);
    if (long double fast; PackedDegreesFast(restView, fast)) return FormatFixed(fast, 0, 8);
    std::string line = ReplaceAll(restView, ".", ",");
    std::string degreesText = NextToken(line);
    std::string minutesText = line.substr(0, 2);
    std::string secondsText = line.size() > 2 ? line.substr(2, 2) : std::string();
    secondsText += ".";
    if (line.size() > 4) secondsText += line.substr(4);
    long double degrees = StrToFloatL(degreesText);
    long double minutes = PackedPart(minutesText);
    long double seconds = PackedPart(secondsText);
    long double value = Contains(degreesText, "-") ? degrees - (minutes + seconds / 60) / 60
                                                   : degrees + (minutes + seconds / 60) / 60;
    return Trim(FormatFixed(value, 15, 8));
}

namespace {
// The whole part of a value in 0..2^62, as std::trunc gives it: the nearest integer in the
// current rounding mode, one less when that lies above the value.
long long WholeOf(long double v) {
    const long long i = std::llrint(v);
    return static_cast<long double>(i) > v ? i - 1 : i;
}
}  // namespace

std::string AngleToDms(bool withDecimals, long double angle, DmsParts* parts) {
    if (!std::isfinite(angle)) throw MathError("Invalid floating point operation");
    long double p = std::fabs(angle);
    if (p > 360) {
        // Subtracting 360 until the angle is at most 360 is exact, and so is fmod; 360 stays.
        p = std::fmod(p, 360.0L);
        if (p == 0) p = 360;
    }
    // The whole parts by WholeOf: the same values as std::trunc, without switching the x87
    // rounding mode for each (which dominates the cost of this routine otherwise).
    long long whole = WholeOf(p);
    int degrees = static_cast<int>(whole);
    p = (p - static_cast<long double>(whole)) * 60;
    whole = WholeOf(p);
    int minutes = static_cast<int>(whole);
    p = (p - static_cast<long double>(whole)) * 60;
    whole = WholeOf(p);
    int seconds = static_cast<int>(whole);
    // RoundDecimals(x, 5) of the fraction's 100000ths, which lie in 0..100000.
    const double x = static_cast<double>((p - static_cast<long double>(whole)) * 100000);
    double q = static_cast<double>(static_cast<long double>(WholeOf(static_cast<long double>(x) * 1e5 + 0.5L)) / 1e5);
    if (q > 99900) {
        q = 0;
        if (++seconds == 60) {
            seconds = 0;
            if (++minutes == 60) {
                minutes = 0;
                ++degrees;
            }
        }
    }
    // Written into one buffer: the parts are never negative, minutes and seconds at least two
    // digits, the fraction at least five.
    char buf[64];
    char* w = buf;
    auto put = [&w](long long v, int minDigits) {
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        for (long long k = end - digits; k < minDigits; ++k) *w++ = '0';
        for (const char* d = digits; d != end; ++d) *w++ = *d;
    };
    if (!(angle >= 0)) *w++ = '-';
    put(degrees, 0);
    *w++ = '\xB0';
    put(minutes, 2);
    *w++ = '\'';
    put(seconds, 2);
    if (withDecimals) {
        *w++ = '.';
        put(static_cast<long long>(std::trunc(q)), 5);
    }
    *w++ = '"';
    if (parts) *parts = DmsParts{degrees, minutes, seconds};
    return std::string(buf, w);
}

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }


// [+-]digits[.digits][(e|E)[+-]digits], at least one mantissa digit. Returns the
// text without a leading '+' (from_chars refuses it), or empty when malformed.
std::string_view CheckRealSyntax(std::string_view t) {
    size_t i = 0;
    std::string_view out = t;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '+') out = t.substr(1);
        ++i;
    }
    size_t mantDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantDigits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantDigits;
    }
    if (mantDigits == 0) return {};
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return {};
    }
    if (i != t.size()) return {};
    return out;
}

// The power of ten of the first non-zero digit of a well-formed number text.
long long DecimalMagnitude(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    long long pos = 0;  // power of ten of the digit at i, relative to the first integer digit
    long long intDigits = 0;
    for (size_t k = i; k < t.size() && t[k] >= '0' && t[k] <= '9'; ++k) ++intDigits;
    long long first = std::numeric_limits<long long>::min();
    pos = intDigits - 1;
    for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
        if (t[i] == '.') continue;
        if (t[i] != '0' && first == std::numeric_limits<long long>::min()) first = pos;
        --pos;
    }
    if (first == std::numeric_limits<long long>::min()) return -1;  // all zeros
    long long exp10 = 0;
    if (i < t.size()) {
        ++i;
        bool neg = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
        for (; i < t.size(); ++i) {
            exp10 = exp10 * 10 + (t[i] - '0');
            if (exp10 > 1000000000LL) break;
        }
        if (neg) exp10 = -exp10;
    }
    return first + exp10;
}

// The value of a well-formed number text of at most 19 significant digits whose decimal
// exponent lies within +-27, in 80-bit: the digits form an exact 64-bit integer and the
// power of ten is exact, so one multiplication or division rounds once, correctly, and
// gives the value a full conversion gives. False for every other text.
bool FastDecimalL(std::string_view t, long double& v) {
    if (!kWideLongDouble) return false;
    size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative) ++i;
    unsigned long long m = 0;
    int digits = 0, scale = 0;
    bool fraction = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.') {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        if (m == 0 && c == '0') {
            if (fraction) --scale;
            continue;
        }
        if (++digits > 19) return false;
        m = m * 10 + static_cast<unsigned>(c - '0');
        if (fraction) --scale;
    }
    if (i < t.size()) {  // the exponent: 'e' or 'E', a sign, digits (checked before)
        ++i;
        bool negExp = false;
        if (t[i] == '+' || t[i] == '-') negExp = t[i++] == '-';
        int e = 0;
        for (; i < t.size(); ++i) {
            e = e * 10 + (t[i] - '0');
            if (e > 1000) return false;
        }
        scale += negExp ? -e : e;
    }
    long double x = 0;
    if (m != 0) {
        if (scale < -27 || scale > 27) return false;
        x = static_cast<long double>(m);
        x = scale < 0 ? x / kPow10L[-scale] : x * kPow10L[scale];
    }
    v = negative ? -x : x;
    return true;
}

template <typename T>
std::optional<T> ParseFloating(std::string_view text) {
    std::string_view t = CheckRealSyntax(TrimView(text));
    if (t.empty()) return std::nullopt;
    T v{};
    if constexpr (std::is_same_v<T, long double>) {
        if (FastDecimalL(t, v)) return v;
    }
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (ptr != t.data() + t.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is refused.
        if (DecimalMagnitude(t) < 0) return t[0] == '-' ? -T(0) : T(0);
        return std::nullopt;
    }
    if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string Quoted(std::string_view text) { return "'" + Cp1254ToUtf8(text) + "'"; }

}  // namespace

std::optional<double> ParseReal(std::string_view text) { return ParseFloating<double>(text); }
std::optional<long double> ParseRealL(std::string_view text) { return ParseFloating<long double>(text); }

double StrToFloat(std::string_view text) {
    auto v = ParseReal(text);
    if (!v) throw ConversionError(Quoted(text) + " is not a valid floating point value");
    return *v;
}

long double StrToFloatL(std::string_view text) {
    auto v = ParseRealL(text);
    if (!v) throw ConversionError(Quoted(text) + " is not a valid floating point value");
    return *v;
}

std::optional<long long> ParseInt(std::string_view text) {
    std::string_view t = TrimView(text);
    if (t.empty()) return std::nullopt;
    if (t[0] == '+') {
        t.remove_prefix(1);
        if (t.empty() || t[0] == '-' || t[0] == '+') return std::nullopt;
    }
    long long v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

long long StrToInt(std::string_view text) {
    auto v = ParseInt(text);
    if (!v) throw ConversionError(Quoted(text) + " is not a valid integer value");
    return *v;
}

long long TruncToInteger(long double value) {
    if (!std::isfinite(value) || std::fabs(value) > 4.0e18L) throw MathError("Invalid floating point operation");
    return static_cast<long long>(std::trunc(value));
}

// ---------------------------------------------------------------------------
// Small text helpers
// ---------------------------------------------------------------------------

std::string_view TrimView(std::string_view t) {
    size_t b = 0, e = t.size();
    while (b < e && IsBlank(t[b])) ++b;
    while (e > b && IsBlank(t[e - 1])) --e;
    return t.substr(b, e - b);
}

std::string Trim(std::string_view t) { return std::string(TrimView(t)); }

std::string TrimLeft(std::string_view t) {
    size_t b = 0;
    while (b < t.size() && IsBlank(t[b])) ++b;
    return std::string(t.substr(b));
}

std::string TrimRight(std::string_view t) {
    size_t e = t.size();
    while (e > 0 && IsBlank(t[e - 1])) --e;
    return std::string(t.substr(0, e));
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

// ---------------------------------------------------------------------------
// Code page 1254
// ---------------------------------------------------------------------------

namespace {

// Unicode of the bytes 0x80..0xFF. The five bytes the code page leaves unassigned
// map to the C1 control of the same number, so every byte survives a round trip.
constexpr std::array<char32_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,  // F8
};

const std::unordered_map<char32_t, unsigned char>& ReverseTable() {
    static const std::unordered_map<char32_t, unsigned char> table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        for (size_t i = 0; i < kHigh.size(); ++i) t.emplace(kHigh[i], static_cast<unsigned char>(0x80 + i));
        return t;
    }();
    return table;
}

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input gives kInvalid
// and consumes one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len = 0;
    char32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07, min = 0x10000;
    else {
        ++i;
        return kInvalid;
    }
    if (i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return kInvalid;
    }
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return kInvalid;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += static_cast<size_t>(len);
    return cp;
}

// Non-spacing combining marks: the combining diacritics blocks.
bool IsNonSpacing(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

// Base letter + combining mark -> precomposed letter, for the letters the code page holds.
char32_t Compose(char32_t base, char32_t mark) {
    struct Entry {
        char32_t base, mark, composed;
    };
    static constexpr Entry kTable[] = {
        {'A', 0x300, 0xC0}, {'A', 0x301, 0xC1}, {'A', 0x302, 0xC2}, {'A', 0x303, 0xC3}, {'A', 0x308, 0xC4},
        {'A', 0x30A, 0xC5}, {'C', 0x327, 0xC7}, {'E', 0x300, 0xC8}, {'E', 0x301, 0xC9}, {'E', 0x302, 0xCA},
        {'E', 0x308, 0xCB}, {'I', 0x300, 0xCC}, {'I', 0x301, 0xCD}, {'I', 0x302, 0xCE}, {'I', 0x308, 0xCF},
        {'G', 0x306, 0x11E}, {'N', 0x303, 0xD1}, {'O', 0x300, 0xD2}, {'O', 0x301, 0xD3}, {'O', 0x302, 0xD4},
        {'O', 0x303, 0xD5}, {'O', 0x308, 0xD6}, {'U', 0x300, 0xD9}, {'U', 0x301, 0xDA}, {'U', 0x302, 0xDB},
        {'U', 0x308, 0xDC}, {'I', 0x307, 0x130}, {'S', 0x327, 0x15E}, {'S', 0x30C, 0x160}, {'Y', 0x308, 0x178},
        {'a', 0x300, 0xE0}, {'a', 0x301, 0xE1}, {'a', 0x302, 0xE2}, {'a', 0x303, 0xE3}, {'a', 0x308, 0xE4},
        {'a', 0x30A, 0xE5}, {'c', 0x327, 0xE7}, {'e', 0x300, 0xE8}, {'e', 0x301, 0xE9}, {'e', 0x302, 0xEA},
        {'e', 0x308, 0xEB}, {'i', 0x300, 0xEC}, {'i', 0x301, 0xED}, {'i', 0x302, 0xEE}, {'i', 0x308, 0xEF},
        {'g', 0x306, 0x11F}, {'n', 0x303, 0xF1}, {'o', 0x300, 0xF2}, {'o', 0x301, 0xF3}, {'o', 0x302, 0xF4},
        {'o', 0x303, 0xF5}, {'o', 0x308, 0xF6}, {'u', 0x300, 0xF9}, {'u', 0x301, 0xFA}, {'u', 0x302, 0xFB},
        {'u', 0x308, 0xFC}, {'y', 0x308, 0xFF}, {'s', 0x327, 0x15F}, {'s', 0x30C, 0x161},
    };
    for (const Entry& e : kTable)
        if (e.base == base && e.mark == mark) return e.composed;
    return 0;
}

int ToCp1254Byte(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    const auto& t = ReverseTable();
    auto it = t.find(cp);
    return it == t.end() ? -1 : it->second;
}

}  // namespace

std::string Cp1254ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) out.push_back(ch);
        else AppendUtf8(out, kHigh[c - 0x80]);
    }
    return out;
}

bool IsNonAsciiUtf8(std::string_view bytes) {
    bool nonAscii = false;
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) nonAscii = true;
        if (DecodeUtf8(bytes, i) == kInvalid) return false;
    }
    return nonAscii;
}

std::string Utf8ToCp1254(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char32_t lastBase = 0;  // code point of the last byte written, while a mark may still join it
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = DecodeUtf8(utf8, i);
        if (cp != kInvalid && IsNonSpacing(cp)) {
            if (lastBase != 0) {
                char32_t composed = Compose(lastBase, cp);
                int b = composed ? ToCp1254Byte(composed) : -1;
                if (b >= 0) {
                    out.back() = static_cast<char>(b);
                    lastBase = composed;
                }
            }
            continue;  // a mark that does not compose is dropped
        }
        int b = cp == kInvalid ? -1 : ToCp1254Byte(cp);
        if (b < 0) {
            out.push_back('?');
            lastBase = 0;
        } else {
            out.push_back(static_cast<char>(b));
            lastBase = cp;
        }
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// UTF-16 bytes (without their byte-order mark) to UTF-8; a lone surrogate gives U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool littleEndian) {
    std::string out;
    out.reserve(bytes.size());
    size_t n = bytes.size() / 2;
    auto unit = [&](size_t k) -> unsigned {
        unsigned char lo = static_cast<unsigned char>(bytes[2 * k + (littleEndian ? 0 : 1)]);
        unsigned char hi = static_cast<unsigned char>(bytes[2 * k + (littleEndian ? 1 : 0)]);
        return static_cast<unsigned>(lo) | (static_cast<unsigned>(hi) << 8);
    };
    for (size_t k = 0; k < n; ++k) {
        unsigned u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n) {
            unsigned v = unit(k + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (v - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            AppendUtf8(out, U'\uFFFD');
        else
            AppendUtf8(out, u);
    }
    return out;
}

}  // namespace tv
