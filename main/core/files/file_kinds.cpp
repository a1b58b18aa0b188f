#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "main/core/files/dispatcher.h"

namespace tv {

namespace {

struct KindRow {
    std::string_view extension;
    int kind;
};

constexpr std::array<KindRow, 25> kKinds{{
    {"RW5", KindRw5},      {"JXL", KindJxl},   {"RTK", KindRtk},   {"RAW", KindRaw},   {"CST", KindCst},
    {"TSJ", KindTsj},      {"MJF", KindTsj},   {"GPX", KindGpx},   {"UPT", KindUpt},   {"LOG", KindLog},
    {"NCN", KindNcn},      {"GPS", KindGps},   {"XYZ", KindXyz},   {"TXT", KindTable}, {"XLS", KindTable},
    {"XML", KindTable},    {"MDB", KindTable}, {"DXG", KindTable}, {"HTM", KindTable}, {"YJOB", KindYjob},
    {"TRACYJOB", KindYjob}, {"CSV", KindCsv},  {"PD", KindPd},     {"DB", KindDb},     {"SAT", KindSat},
}};

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

}  // namespace

int FileKindOfExtension(const std::filesystem::path& file) {
    // The extension runs from the last "." of the file's name (a name ".rw5" is all extension).
    const std::string name = PathToUtf8(file);
    std::size_t dot = std::string::npos;
    for (std::size_t i = name.size(); i-- > 0;) {
        if (IsSeparator(name[i])) break;
        if (name[i] == '.') {
            dot = i;
            break;
        }
    }
    if (dot == std::string::npos) return KindNone;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const auto& row : kKinds)
        if (row.extension == ext) return row.kind;
    return KindNone;
}

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string PathToUtf8(const std::filesystem::path& p) {
    std::u8string u = p.u8string();
    return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

std::size_t LineEndAfterCr(std::string_view text, std::size_t cr) {
    std::size_t j = cr;
    while (j < text.size() && text[j] == '\r') ++j;
    return j < text.size() && text[j] == '\n' ? j : cr;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    // Room for a line per line feed (or per carriage return in a file without line feeds):
    // a large file is not moved from one list to a larger one twenty times.
    const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    lines.reserve((feeds ? feeds : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'))) + 1);
    std::size_t start = 0;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r') i = LineEndAfterCr(text, i);
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < n) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace tv
