#include "main/cad/plt_export.h"

#include <array>
#include <cmath>
#include <utility>

#include "main/core/text/text.h"

namespace tv {

namespace {

constexpr double kDegrees = 57.29577951308232;

// Symbol codes by block number 0 to 133 (0: no entry).
constexpr std::array<int, 134> SymbolTable() {
    std::array<int, 134> t{};
    constexpr std::pair<int, int> entries[] = {
        {1, 5},     {2, 183},   {3, 151},   {4, 171},   {5, 172},   {6, 11},    {7, 38},    {9, 31},    {10, 17},
        {11, 98},   {12, 150},  {13, 157},  {14, 169},  {15, 42},   {16, 44},   {17, 43},   {19, 9},    {22, 4},
        {23, 102},  {24, 177},  {25, 34},   {26, 47},   {27, 154},  {28, 105},  {29, 127},  {30, 99},   {31, 62},
        {33, 122},  {34, 121},  {35, 63},   {36, 80},   {37, 6},    {38, 131},  {39, 168},  {40, 54},   {41, 55},
        {42, 52},   {44, 45},   {46, 161},  {47, 18},   {48, 61},   {49, 167},  {50, 26},   {51, 97},   {52, 117},
        {53, 32},   {54, 240},  {55, 46},   {56, 148},  {59, 65},   {60, 81},   {61, 29},   {62, 1},    {63, 178},
        {64, 60},   {65, 59},   {66, 25},   {67, 20},   {69, 90},   {70, 166},  {71, 51},   {72, 125},  {73, 126},
        {74, 119},  {75, 28},   {76, 3},    {80, 94},   {81, 92},   {82, 104},  {83, 116},  {84, 68},   {85, 21},
        {87, 19},   {88, 123},  {89, 15},   {90, 36},   {92, 14},   {94, 84},   {95, 170},  {96, 22},   {97, 87},
        {99, 103},  {101, 182}, {102, 112}, {103, 83},  {104, 35},  {105, 56},  {106, 57},  {107, 40},  {108, 39},
        {109, 41},  {110, 7},   {111, 120}, {113, 91},  {114, 10},  {115, 160}, {116, 159}, {118, 8},   {119, 156},
        {120, 24},  {121, 49},  {122, 12},  {123, 110}, {124, 158}, {125, 16},  {126, 115}, {127, 53},  {129, 48},
        {130, 33},  {133, 37}};
    for (auto [n, code] : entries) t[static_cast<std::size_t>(n)] = code;
    return t;
}
constexpr auto kSymbols = SymbolTable();

// Colour codes by colour index. The rows 0 to 9, 191 and 255 are fixed; the palette rows
// between take the code of the basic colour nearest in hue (the palette runs through the
// hues in groups of ten, 15 degrees apart), the greys at the end the grey codes.
constexpr std::array<int, 256> ColourTable() {
    std::array<int, 256> t{};
    constexpr int basic[6] = {5, 3, 4, 1, 30, 54};  // red, yellow, green, cyan, blue, magenta
    for (int i = 10; i < 250; ++i) {
        const int hue = (i / 10 - 1) * 15;
        t[static_cast<std::size_t>(i)] = basic[((hue + 30) / 60) % 6];
    }
    for (int i = 250; i < 255; ++i) t[static_cast<std::size_t>(i)] = i < 252 ? 9 : 150;
    constexpr std::pair<int, int> fixed[] = {{0, 4}, {1, 5},  {2, 3},    {3, 4},    {4, 1},   {5, 30},  {6, 54},
                                             {7, 40}, {8, 9}, {9, 150}, {191, 31}, {255, 73}};
    for (auto [i, code] : fixed) t[static_cast<std::size_t>(i)] = code;
    return t;
}
constexpr auto kColours = ColourTable();

std::string Fixed(double v, int w, int p) { return FormatFixed(v, w, p); }
std::string Coord(double v) { return Trim(FormatFixed(v, 12, 3)); }
std::string Angle(double v) { return Trim(FormatFixed(v, 12, 5)); }

std::string LineStyleOf(const CadEntity& e) {
    if (CadLinetypeIsByBlock(e) || CadLinetypeIsByLayer(e)) return PltLineStyleCode(3);
    return PltLineStyleCode(e.lineType);
}

std::string AlignField(int code) {
    static const char letters[] = "LCR1M5234";
    const char c = code >= 0 && code <= 8 ? letters[code] : 'L';  // the engine's own codes are 0 to 8
    std::string f = " ";
    f += c;
    f += "     ";
    return f;
}

// Takes 360 off while the angle exceeds 360 (whole turns at once for a large angle).
double Reduced(double a) {
    if (!std::isfinite(a)) return a;
    if (a > 3600) a -= 360 * std::floor((a - 360) / 360);
    while (a > 360) a -= 360;
    return a;
}

bool IsWholeNumber(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

int PltSymbolCode(std::string_view blockName) {
    long long n = 0;
    if (auto v = ParseInt(blockName)) n = *v;
    if (n < 0 || n >= static_cast<long long>(kSymbols.size())) return 68;
    const int code = kSymbols[static_cast<std::size_t>(n)];
    return code == 0 ? 68 : code;
}

std::string PltLineStyleCode(int id) {
    switch (id) {
        case 6: return "25";
        case 8: return "3";
        case 9: return "4";
        case 10: return "26";
        case 11: return "68";
        case 12: return "11";
        case 15: return "84";
        case 18: return "13";
        case 20: return "37";
        case 21: return "69";
        case 22: return "28";
        case 23: return "36";
        case 24: return "22";
        case 26: return "21";
        case 28: return "31";
        case 29: return "7";
        case 30: return "8";
        case 31: return "32";
        case 32: return "19";
        case 33: return "17";
        case 34: return "14";
        case 35: return "15";
        case 36: return "16";
        case 37: return "18";
        case 38: return "20";
        case 40: return "61";
        case 41: return "62";
        case 42: return "1";
        case 43: return "5";
        case 44: return "6";
        case 49: return "9";
        case 50: return "10";
        case 51: return "29";
        case 52: return "2";
        default: return "0";
    }
}

int PltColourCode(int index) {
    if (index < 0 || index > 255) return 7;
    return kColours[static_cast<std::size_t>(index)];
}

std::string PltLayerName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case 0xC7: case 0xE7: out += static_cast<char>(128); break;  // Ç ç
            case 0xD6: case 0xF6: out += static_cast<char>(153); break;  // Ö ö
            case 0xDD: case 0xFD: out += static_cast<char>(152); break;  // İ ı
            case 0xDE: case 0xFE: out += static_cast<char>(158); break;  // Ş ş
            case 0xD0: case 0xF0: out += static_cast<char>(166); break;  // Ğ ğ
            case 0xDC: case 0xFC: out += static_cast<char>(154); break;  // Ü ü
            case ' ': out += '_'; break;
            default: out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : ch;
        }
    }
    return out;
}

std::string PltText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        int m = -1;
        switch (static_cast<unsigned char>(ch)) {
            case ' ': m = 250; break;
            case 0xC7: m = 128; break;  // Ç
            case 0xFC: m = 129; break;  // ü
            case 0xE7: m = 135; break;  // ç
            case 0xFD: m = 141; break;  // ı
            case 0xF6: m = 148; break;  // ö
            case 0xDD: m = 152; break;  // İ
            case 0xD6: m = 153; break;  // Ö
            case 0xDC: m = 154; break;  // Ü
            case 0xDE: m = 158; break;  // Ş
            case 0xFE: m = 159; break;  // ş
            case 0xD0: m = 166; break;  // Ğ
            case 0xF0: m = 167; break;  // ğ
            default: break;
        }
        out += m < 0 ? ch : static_cast<char>(m);
    }
    return out;
}

std::string ExportPltBytes(const CadDrawing& d, const std::function<void()>& beforeLayer) {
    std::string out;
    auto line = [&out](const std::string& l) {
        out += l;
        out += "\r\n";
    };
    const CadExtents ext = CadGetExtents(d);
    const std::string box = Fixed(ext.left, 14, 3) + Fixed(ext.bottom, 14, 3) + Fixed(ext.right, 14, 3) +
                            Fixed(ext.top, 14, 3);
    line("L@      1.000000000");
    line("LM " + box);
    line("EX " + box);
    line("DL DUZ 1 500.000 500.000");
    std::vector<std::string> names;
    names.reserve(d.layers.size());
    for (const CadLayer& l : d.layers) {
        names.push_back(PltLayerName(l.name));
        line("TA " + names.back() + " -257 " + std::to_string(PltColourCode(l.colour)) + " 0 1 0");
    }
    line("LG 290");
    line("EB");
    line("BL");
    line("BE");
    const auto byLayer = CadEntitiesByLayer(d);
    long long polylineNumber = 0;
    for (std::size_t li = 0; li < d.layers.size(); ++li) {
        if (beforeLayer) beforeLayer();
        const std::string& L = names[li];
        for (std::uint32_t idx : byLayer[li]) {
            const CadEntity& e = d.model.entities[idx];
            const std::string text(d.model.text(e));
            switch (e.type) {
                case CadEntityType::Point:
                    line("PN  && " + Fixed(e.x, 12, 3) + " " + Fixed(e.y, 12, 3) + " " + L + " " + Fixed(e.z, 12, 3) +
                         " 0 " + text.substr(0, 256));
                    break;
                case CadEntityType::Line:
                    line("LX  && " + Coord(e.x) + " " + Coord(e.y) + " " + Coord(e.x2) + " " + Coord(e.y2) + " " +
                         LineStyleOf(e) + " " + L + "       0.00 0 " + Coord(e.z) + " " + Coord(e.z2));
                    break;
                case CadEntityType::Polyline: {
                    const CadSpan sp = d.model.span(e);
                    const std::int64_t userData = d.model.userData(idx);
                    if (sp.count == 0) break;  // a polyline without vertices has nothing to write
                    std::string kind = (e.flags & kCadFitted) ? "4" : (e.flags & kCadClosed) ? "17" : "16";
                    std::string label;
                    if (userData != 0) {
                        label = (L.size() > 4 ? L.substr(4) : std::string()) + "/" + std::to_string(userData);
                        kind = "19";
                    } else {
                        label = std::to_string(++polylineNumber);
                    }
                    // The first record names the second vertex (the only one of a one-vertex line).
                    const CadVertex& v1 = d.model.vertices[sp.first + (sp.count > 1 ? 1 : 0)];
                    line("L2 " + Coord(v1.x) + " " + Coord(v1.y) + " " + label + " " + kind + " " + LineStyleOf(e) +
                         " " + L);
                    std::string verts;
                    for (std::uint32_t i = 0; i < sp.count; ++i) {
                        const CadVertex& v = d.model.vertices[sp.first + i];
                        verts += Coord(v.x) + " " + Coord(v.y) + " " + Coord(v.z) + " 0.00 0 0 ";
                    }
                    line(verts);
                    break;
                }
                case CadEntityType::Circle:
                    if (!(e.flags & kCadArc)) {
                        line("CI  && " + Coord(e.x) + " " + Coord(e.y) + " " + Angle(e.x2) + " " + L + " 0.00 " +
                             LineStyleOf(e));
                    } else {
                        double s = e.y2 * kDegrees;
                        double en = s + e.z2 * kDegrees;
                        if (s > en) std::swap(s, en);
                        s = Reduced(s);
                        en = Reduced(en);
                        line("AR  && " + Coord(e.x) + " " + Coord(e.y) + " " + Angle(e.x2) + " " + Angle(s) + " " +
                             Angle(en) + " " + L + " 0.00 " + LineStyleOf(e));
                    }
                    break;
                case CadEntityType::Text:
                    line("YA  && " + Coord(e.x) + " " + Coord(e.y) + AlignField(e.align) + Coord(e.x2) + " " +
                         Angle(e.y2 * kDegrees) + " 0 " + L + " " + PltText(text.substr(0, 50)));
                    break;
                case CadEntityType::Insert: {
                    const bool exists = e.style >= 0 && static_cast<std::size_t>(e.style) < d.blocks.size();
                    if (!exists || e.y2 != 0 || !IsWholeNumber(text)) break;
                    line("SH  && " + Coord(e.x) + " " + Coord(e.y) + " " + std::to_string(PltSymbolCode(text)) +
                         "   1.000000   0.000000 " + L);
                    break;
                }
            }
        }
    }
    line("EE");
    return out;
}

}  // namespace tv
