#pragma once
// Sorvane's text files: the input file, the template "format.txt", the scratch file
// "name.tmp" and the report "Son.txt". Every line ends with CR LF; texts are bytes of
// code page 1254; numbers use "." as decimal mark.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sorvane/adjustment.h"

namespace tv::sorvane {

inline constexpr const char* kReportFileName = "Son.txt";
inline constexpr const char* kNameFileName = "name.tmp";
inline constexpr const char* kTemplateFileName = "format.txt";
inline constexpr int kTitleWidth = 80;
inline constexpr int kNameWidth = 5;

struct SorvanePoint {
    std::string name;  // 5 bytes, padded with blanks
    Vec3 p;
};

struct SorvaneInput {
    std::string title;  // 80 bytes
    std::vector<SorvanePoint> common1, common2, further;
};

// Result of reading an input file. On a refusal, ok is false, error tells why (UTF-8),
// and titleRead and names keep what was read up to the failure (the run writes them
// before it goes back to the choice of the input).
struct SorvaneReadResult {
    bool ok = false;
    std::string error;
    bool titleRead = false;
    SorvaneInput input;
    std::vector<std::string> names;  // common then further point names, in reading order
};

// Reads an input file: the title line, n, n common points of system 1, n of system 2,
// m and m further points. Every item after the title is one free-format read that starts
// on a new line, takes values separated by blanks, tabs or commas, continues on the
// following lines while values are missing and ignores what is left on its last line.
// A name is unquoted up to a blank or comma, or quoted with ' or " (a doubled quote inside
// stands for itself); only 5 characters count. A number is [+-]digits[.digits] with an
// optional exponent (E or D). An empty value between two commas, a value that is not a
// number where one is needed, an end of file before all items, or counts outside
// 3 <= n <= 80, 0 <= m <= 80 refuse the input.
SorvaneReadResult ReadSorvaneInput(std::string_view bytes);

// Fits the common points of a read input and transforms its common and further points.
// Raises SorvaneError when the points do not fix the transformation (the run then refuses
// the input as it refuses a broken file).
SorvaneAdjustment FitSorvaneInput(const SorvaneInput& input);

// Fixed number field: value right-aligned in width with the given decimals; "0." before
// a fraction unless the field has room only without it; a result that rounds to zero has
// no sign; a value that does not fit (or is not finite) gives width asterisks.
std::string SorvaneFixed(double value, int width, int decimals);

// The 18 lines of "format.txt".
std::string SorvaneTemplateText();
// "name.tmp": one 5-byte name a line.
std::string SorvaneNameText(const std::vector<std::string>& names);
// Report line 0 alone: the title, as the run writes it right after reading it.
std::string SorvaneTitleLine(std::string_view title);
// The whole report: n + m + 37 lines. names holds the common point names then the
// further point names (the names of "name.tmp").
std::string SorvaneReportText(std::string_view title, const std::vector<std::string>& names,
                              const SorvaneAdjustment& adj);

// Texts of the seven parameter fields, in the order shift X, Y, Z, rotation X, Y, Z,
// scale: total shifts "%15.3f" (metres), rotations "%12.6f" (degrees), scale "%10.8f".
std::array<std::string, 7> SorvaneParameterFields(const SorvaneAdjustment& adj);
// Takes typed field texts (same order) back: T = shown shift - T0, r = degrees * 3600,
// s as typed; then rebuilds R. Raises SorvaneError, leaving adj unchanged, when a field
// is not a number.
void SorvaneApplyParameterFields(SorvaneAdjustment& adj, const std::array<std::string, 7>& fields);

// Files in the run's folder. Each write replaces the file; a failure raises SorvaneError.
// Writes "format.txt".
void WriteSorvaneTemplate(const std::filesystem::path& folder);
// Starts a run's files after an input was read (also a refused one): "Son.txt" holds the
// title line once the title was read, "name.tmp" the names read.
void StartSorvaneFiles(const std::filesystem::path& folder, const SorvaneReadResult& read);
// Writes the complete report and removes "name.tmp".
void FinishSorvaneFiles(const std::filesystem::path& folder, const std::string& reportText);

}  // namespace tv::sorvane
