// EGM96 geoid program. Reads "input.txt" in the current folder (latitude and longitude in
// radians, separated by blanks), writes "output.txt" there: N in metres on the first line.
// The grid is "EGM96.bin" (a GTX grid) in the current folder or beside the program, else
// PROJ's egm96_15.gtx. Exit codes: 0 answered, 2 unreadable request, 3 no grid or the
// position is outside it, 4 the answer cannot be written.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "egm96_grid.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> GridCandidates(const char* argv0) {
    std::vector<fs::path> c;
    c.push_back(fs::current_path() / "EGM96.bin");
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) self = fs::absolute(argv0, ec);
    if (!self.empty()) c.push_back(self.parent_path() / "EGM96.bin");
    for (const char* var : {"PROJ_DATA", "PROJ_LIB"}) {
        const char* v = std::getenv(var);
        if (!v) continue;
        std::string list = v;
#ifdef _WIN32
        const char sep = ';';
#else
        const char sep = ':';
#endif
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(sep, start);
            if (end == std::string::npos) end = list.size();
            if (end > start) c.push_back(fs::path(list.substr(start, end - start)) / "egm96_15.gtx");
            start = end + 1;
        }
    }
#ifdef TARVOLINE_EGM96_GRID_DIR
    c.push_back(fs::path(TARVOLINE_EGM96_GRID_DIR) / "egm96_15.gtx");
#endif
    c.push_back("/usr/share/proj/egm96_15.gtx");
    return c;
}

bool ReadNumber(const std::string& line, size_t& pos, double& v) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    size_t end = pos;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '\n') ++end;
    if (end == pos) return false;
    const char* first = line.data() + pos;
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, line.data() + end, v, std::chars_format::general);
    pos = end;
    return ec == std::errc() && ptr == line.data() + end && std::isfinite(v);
}

}  // namespace

int main(int argc, char** argv) {
    std::ifstream in("input.txt", std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) {
        std::cerr << "EGM96: input.txt cannot be read\n";
        return 2;
    }
    size_t pos = 0;
    double latRad = 0, lonRad = 0;
    if (!ReadNumber(line, pos, latRad) || !ReadNumber(line, pos, lonRad)) {
        std::cerr << "EGM96: input.txt does not hold a latitude and a longitude\n";
        return 2;
    }
    std::optional<egm96::GtxGrid> grid;
    for (const fs::path& p : GridCandidates(argc > 0 ? argv[0] : nullptr)) {
        grid = egm96::GtxGrid::Load(p);
        if (grid) break;
    }
    if (!grid) {
        std::cerr << "EGM96: no geoid grid found\n";
        return 3;
    }
    const double toDeg = 180.0 / 3.14159265358979323846;
    std::optional<double> n = grid->Value(latRad * toDeg, lonRad * toDeg);
    if (!n) {
        std::cerr << "EGM96: position outside the grid\n";
        return 3;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, *n, std::chars_format::fixed, 6);
    std::ofstream out("output.txt", std::ios::binary | std::ios::trunc);
    out << std::string(buf, r.ptr) << "\r\n";
    out.close();
    if (!out) {
        std::cerr << "EGM96: output.txt cannot be written\n";
        return 4;
    }
    return 0;
}
