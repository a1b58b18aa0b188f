#include "main/core/views/grids.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <numeric>

#include "main/core/settings/language.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/project/sorted_order.h"
#include "main/core/settings/settings.h"
#include "main/core/text/parallel.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

// Comma fields of a line: field i is the text between comma i-1 and comma i. A field past
// the end of the line is "0", as the tokenisers give when nothing is left. The rest is
// the text after the last field taken.
struct Fields {
    static constexpr std::size_t kMost = 19;  // the most fields any line is cut into
    std::array<std::string_view, kMost> f{};  // cut in place: no allocation per line
    std::string_view rest;
    std::size_t present = 0;
};

Fields CutFields(std::string_view line, std::size_t count) {
    Fields r;
    std::size_t pos = 0;
    bool ended = false;
    for (std::size_t i = 0; i < count && i < Fields::kMost; ++i) {
        if (ended) {
            r.f[i] = "0";
            continue;
        }
        std::size_t c = line.find(',', pos);
        if (c == std::string_view::npos) {
            r.f[i] = line.substr(pos);
            ended = true;
            pos = line.size();
        } else {
            r.f[i] = line.substr(pos, c - pos);
            pos = c + 1;
        }
        ++r.present;
    }
    r.rest = ended ? std::string_view() : line.substr(pos);
    return r;
}

std::string T(std::string_view v) { return Trim(v); }

std::string_view TV(std::string_view v) {
    std::size_t b = 0, e = v.size();
    while (b < e && static_cast<unsigned char>(v[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(v[e - 1]) <= ' ') --e;
    return v.substr(b, e - b);
}

// The code part of a line as the token cutter leaves it: separators become blanks, trimmed.
std::string CodeText(std::string_view rest) {
    std::string c(rest);
    for (char& ch : c)
        if (ch == ',' || ch == ';' || ch == '"') ch = ' ';
    return Trim(c);
}

// Every "VRS" in any case becomes "RTK".
std::string VrsToRtk(std::string_view line) {
    std::string out(line);
    for (std::size_t i = 0; i + 3 <= out.size(); ++i) {
        auto up = [&](std::size_t k) { return static_cast<char>(out[k] >= 'a' && out[k] <= 'z' ? out[k] - 32 : out[k]); };
        if (up(i) == 'V' && up(i + 1) == 'R' && up(i + 2) == 'S') {
            out[i] = 'R';
            out[i + 1] = 'T';
            out[i + 2] = 'K';
            i += 2;
        }
    }
    return out;
}

std::string DmsCell(std::string_view text) {
    auto v = ParseRealL(text);
    if (!v) return Trim(text);  // an unreadable angle is shown as stored
    return AngleToDms(true, *v);
}

std::string Underscored(std::string_view name) { return ReplaceAll(Trim(name), " ", "_"); }

// Coordinates are millimetre texts, but their differences are worked out in binary and come
// out some 1e-10 m either side of the decimal value: 100.070 - 100.000 gives 0.06999999999.
// A difference that equals the criterion in the texts must count as equal, so both tests
// allow a micrometre.
constexpr double kEqualSlack = 1e-6;
bool AtLeast(double difference, double criterion) { return difference >= criterion - kEqualSlack; }
bool Above(double difference, double criterion) { return difference > criterion + kEqualSlack; }

bool CaseLess(const std::string& a, const std::string& b) { return RecordList::less(a, b); }

// The texts in RecordList::less order (their positions); `unique` drops a text identical to
// the one before it. Pieces of the order are compared on their own threads.
std::vector<std::size_t> SortedPositions(const std::vector<const std::string*>& texts, bool unique, int workers) {
    std::vector<std::size_t> order = SortedOrder(texts, workers);
    if (!unique) return order;
    const std::size_t pieces = PieceCountFor(order.size(), workers);
    std::vector<std::vector<std::size_t>> kept(pieces);
    RunPieces(order.size(), pieces, [&](const PieceRange& r) {
        auto& k = kept[r.piece];
        k.reserve(r.end - r.begin);
        for (std::size_t i = r.begin; i < r.end; ++i)
            if (i == 0 || *texts[order[i]] != *texts[order[i - 1]]) k.push_back(order[i]);
    });
    std::vector<std::size_t>().swap(order);
    AppendPieces(order, kept);
    return order;
}

// Sorts lines by RecordList::less; `unique` drops a line identical to the one before it.
void SortLines(std::vector<std::string>& v, bool unique, int workers) {
    std::vector<const std::string*> ptrs(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) ptrs[i] = &v[i];
    const auto order = SortedPositions(ptrs, unique, workers);
    std::vector<const std::string*>().swap(ptrs);
    std::vector<std::string> out(order.size());
    RunPieces(order.size(), PieceCountFor(order.size(), workers), [&](const PieceRange& r) {
        for (std::size_t i = r.begin; i < r.end; ++i) out[i] = std::move(v[order[i]]);
    });
    v.swap(out);
}

// lat² + lon² as "%12.7f": only its order matters, so the shortest exact rounding will do.
std::string KeyText(long double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 7);
    if (ec != std::errc()) return FormatFixed(value, 12, 7);
    std::string t(buf, end);
    if (t.size() < 12) t.insert(0, 12 - t.size(), ' ');
    return t;
}

std::string Quoted(std::string code) {
    if (code == "0") code.clear();
    return "\"" + code + "\"";
}

std::string FirstWord(std::string_view code) {
    std::string c = Trim(code);
    auto sp = c.find_first_of(" \t");
    if (sp != std::string::npos) c.resize(sp);
    return c;
}

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

std::vector<int> IntParts(std::string_view text, char sep) {
    std::vector<int> out;
    std::string t = Trim(text);
    std::size_t pos = 0;
    while (true) {
        std::size_t c = t.find(sep, pos);
        std::string part = t.substr(pos, c == std::string::npos ? std::string::npos : c - pos);
        auto v = ParseInt(part);
        if (!v || *v < 0 || *v > 100000) throw ConversionError("'" + std::string(text) + "' is not a valid date or time");
        out.push_back(static_cast<int>(*v));
        if (c == std::string::npos) break;
        pos = c + 1;
    }
    return out;
}

// The detail line's fields: 0 date, 1 time, 2 pointName, 3 epochs, 4 interval, 5 satellites,
// 6 hRms, 7 pdop, 8 status, 9 method, 10 antennaHeight, 11 easting, 12 northing, 13 height, 14 code.
constexpr std::size_t kDetailFields = 14;
Fields DetailFields(std::string_view line) { return CutFields(line, kDetailFields); }

const std::vector<std::string>& Empty() {
    static const std::vector<std::string> e;
    return e;
}

}  // namespace

// ---- Layout ----

const std::vector<int>& GridDesignWidths(int grid) {
    static const std::vector<int> w0{114, 71, 67, 72, 58, 36, 29, 37, 39, 43, 39, 40, 44, 48, 52, 53, 91, 92, 182, 64};
    static const std::vector<int> w1{74, 55, 112, 36, 34, 38, 40, 48, 45, 47, 68, 74, 71, 62, 92, 102, 829};
    static const std::vector<int> w2{79, 116, 35, 43, 38, 49, 40, 62, 51, 67, 157, 189, 205};
    return grid == Grid0 ? w0 : grid == Grid1 ? w1 : w2;
}

const char* GridSettingsSection(int grid) { return grid == Grid0 ? "RAW" : grid == Grid1 ? "POL" : "DET"; }

// ---- Rows ----

namespace {

// One cell of the RTK grid from the line's comma fields.
std::string RtkCellOf(const Fields& f, bool base, std::size_t index, int c) {
    if (c == 0) return std::to_string(index);
    if (c == 1) return std::string(f.f[0]) + "-" + std::string(f.f[1]);
    if (c <= 5) return T(f.f[static_cast<std::size_t>(c)]);
    if (base) {
        switch (c) {
            case 15: return T(f.f[7]);  // the marker "RTK_REF"
            case 16: return T(f.f[6]);  // the base antenna height
            case 17: return DmsCell(f.f[8]);
            case 18: return DmsCell(f.f[9]);
            default: return {};
        }
    }
    if (c <= 16) return T(f.f[static_cast<std::size_t>(c)]);
    if (c <= 18) return DmsCell(f.f[static_cast<std::size_t>(c)]);
    return CodeText(f.rest);
}

// Cells of the Detay and Poligon grids from the detail line's fields: Detay columns 1 to 12
// and Poligon columns 2 to 13 are the same cells.
std::string DetailCellOf(const Fields& d, int detayColumn) {
    if (detayColumn == 0) return PadLeft(Underscored(d.f[2]), 10);
    if (detayColumn == 1) return std::string(d.f[0]) + " " + std::string(d.f[1]);
    return std::string(d.f[static_cast<std::size_t>(detayColumn) + 1]);
}

std::string PoligonCellOf(const AveragedPoint& p, int occupation, const Fields& d, int c) {
    switch (c) {
        case 0: return PadLeft(p.name, 10);
        case 1: return occupation == 0 ? " 1 " : " 2 ";
        case 14: return p.meanE;
        case 15: return p.meanN;
        case 16: return p.meanH;
        default: return DetailCellOf(d, c - 1);
    }
}

}  // namespace

GridRow RtkRow(std::string_view original, std::size_t index, bool vrsAsRtk) {
    std::string copy = vrsAsRtk ? VrsToRtk(original) : std::string(original);
    GridRow r;
    r.cells.resize(kGrid0Columns);
    r.back.assign(kGrid0Columns, CellBack::None);
    r.gradient.assign(kGrid0Columns, Rgb{});
    r.base = IsBaseLine(copy);
    Fields f = CutFields(copy, r.base ? 10 : 19);
    for (int c = 0; c < kGrid0Columns; ++c) r.cells[static_cast<std::size_t>(c)] = RtkCellOf(f, r.base, index, c);
    if (!r.base) {
        for (int c = 1; c < kGrid0Columns; ++c)
            r.back[c] = (c == 2 || c == 16 || c == 19) ? CellBack::Window : CellBack::ButtonFace;
        // Quality by the fields themselves: the status and the measurement kind.
        const std::string_view status = TV(f.f[14]);
        const std::string_view kind = TV(f.f[15]);
        if (!Contains(status, "FIX")) {
            r.gradient.assign(kGrid0Columns, kGrey);
        } else if (Contains(kind, "MEAN")) {
            r.gradient[0] = kMoneyGreen;
        } else if (Contains(kind, "MEAS")) {
            r.gradient[0] = kSkyBlue;
        }
    } else {
        for (int c = 1; c <= 5; ++c) r.back[c] = c == 2 ? CellBack::Window : CellBack::ButtonFace;
        r.gradient.assign(kGrid0Columns, kYellow);
    }
    return r;
}

GridRow DetayRow(std::string_view detailLine) {
    Fields d = DetailFields(detailLine);
    GridRow r;
    r.cells.reserve(kGrid2Columns);
    for (int c = 0; c < kGrid2Columns; ++c) r.cells.push_back(DetailCellOf(d, c));
    r.back.assign(kGrid2Columns, CellBack::None);
    r.gradient.assign(kGrid2Columns, Rgb{});
    return r;
}

GridRow PoligonRow(const AveragedPoint& p, int occupation) {
    Fields d = DetailFields(p.lines[occupation == 0 ? 0 : 1]);
    GridRow r;
    r.cells.reserve(kGrid1Columns);
    for (int c = 0; c < kGrid1Columns; ++c) r.cells.push_back(PoligonCellOf(p, occupation, d, c));
    r.back.assign(kGrid1Columns, CellBack::None);
    r.gradient.assign(kGrid1Columns, Rgb{});
    return r;
}

// ---- Titles ----

namespace {
std::string HeightTitle(const Session& s) { return s.flags.tg20HeightFlag ? "TG20" : LangText(s, 10); }
}  // namespace

std::vector<std::string> RtkTitles(const Session& s) {
    const std::string ns = s.proj.latitude >= 0 ? " (N)" : " (S)";
    const std::string ew = s.proj.longitude >= 0 ? " (E)" : " (W)";
    return {"..",           LangText(s, 2),  LangText(s, 0),  LangText(s, 8),       LangText(s, 9),
            HeightTitle(s), LangText(s, 3),  "Hz",            LangText(s, 4),       "hRms",
            "vRms",         "Pdop",          LangText(s, 39), LangText(s, 6),       LangText(s, 5),
            LangText(s, 40), LangText(s, 7), LangText(s, 98) + ns, LangText(s, 99) + ew, LangText(s, 41)};
}

std::vector<std::string> PoligonTitles(const Session& s) {
    return {LangText(s, 0), LangText(s, 1), LangText(s, 2), LangText(s, 3), "Hz",           LangText(s, 4),
            "RMS",          "PDOP",         LangText(s, 5), LangText(s, 6), LangText(s, 7), LangText(s, 8),
            LangText(s, 9), HeightTitle(s), LangText(s, 8), LangText(s, 9), HeightTitle(s)};
}

std::vector<std::string> DetayTitles(const Session& s) {
    return {LangText(s, 0), LangText(s, 2), LangText(s, 3), "Hz",           LangText(s, 4),
            "RMS",          "PDOP",         LangText(s, 5), LangText(s, 6), LangText(s, 7),
            LangText(s, 8), LangText(s, 9), HeightTitle(s)};
}

// ---- Rows in display order ----

namespace {
std::size_t DataRowCount(const Session& s, int grid) {
    switch (grid) {
        case Grid0: return s.grids.grid0.lines.size();
        case Grid1: return s.grids.grid1.points.size() * 2;
        case Grid2: return s.grids.grid2.lines.size();
        default: return 0;
    }
}

GridRow DataRow(const Session& s, int grid, std::size_t d) {
    switch (grid) {
        case Grid0: {
            GridRow r = RtkRow(s.grids.grid0.lines[d], d, s.grids.grid0.vrsAsRtk);
            const auto& marks = s.grids.grid0.deleteMarks;
            if (d < marks.size() && marks[d]) r.gradient.assign(kGrid0Columns, kRed);
            return r;
        }
        case Grid1: return PoligonRow(s.grids.grid1.points[d / 2], static_cast<int>(d % 2));
        default: return DetayRow(s.grids.grid2.lines[d]);
    }
}
// One cell of a data row, cut without the rest of the row (sorting and searching look at one
// column of every row).
std::string DataCell(const Session& s, int grid, std::size_t d, int column) {
    switch (grid) {
        case Grid0: {
            if (column < 0 || column >= kGrid0Columns) return {};
            const std::string& line = s.grids.grid0.lines[d];
            if (column == 0) return std::to_string(d);
            std::string copy;
            std::string_view v = line;
            if (s.grids.grid0.vrsAsRtk) {
                copy = VrsToRtk(line);
                v = copy;
            }
            const bool base = IsBaseLine(v);
            return RtkCellOf(CutFields(v, base ? 10 : 19), base, d, column);
        }
        case Grid1: {
            if (column < 0 || column >= kGrid1Columns) return {};
            const AveragedPoint& p = s.grids.grid1.points[d / 2];
            const int occ = static_cast<int>(d % 2);
            return PoligonCellOf(p, occ, DetailFields(p.lines[static_cast<std::size_t>(occ)]), column);
        }
        case Grid2:
            if (column < 0 || column >= kGrid2Columns) return {};
            return DetailCellOf(DetailFields(s.grids.grid2.lines[d]), column);
        default: return {};
    }
}
}  // namespace

std::size_t GridRowCount(const Session& s, int grid) { return DataRowCount(s, grid); }

std::size_t GridDataRow(const Session& s, int grid, std::size_t row) {
    const auto& ord = s.grids.order[static_cast<std::size_t>(grid)];
    return ord.empty() ? row : ord[row];
}

GridRow GridRowAt(const Session& s, int grid, std::size_t row) { return DataRow(s, grid, GridDataRow(s, grid, row)); }

std::string GridCellAt(const Session& s, int grid, std::size_t row, int column) {
    return DataCell(s, grid, GridDataRow(s, grid, row), column);
}

const std::vector<std::string>& GridTitles(const Session& s, int grid) {
    switch (grid) {
        case Grid0: return s.grids.grid0.titles;
        case Grid1: return s.grids.grid1.titles;
        case Grid2: return s.grids.grid2.titles;
        default: return Empty();
    }
}

void SortGrid(Session& s, int grid, int column, bool ascending, SortMode mode) {
    if (grid < Grid0 || grid > Grid2) return;
    s.grids.sortColumn[static_cast<std::size_t>(grid)] = column;
    s.grids.sortAscending[static_cast<std::size_t>(grid)] = ascending;
    auto& ord = s.grids.order[static_cast<std::size_t>(grid)];
    const std::size_t n = DataRowCount(s, grid);
    ord.resize(n);
    std::iota(ord.begin(), ord.end(), std::size_t{0});
    if (grid == Grid0 && column == 0) {
        // Column 0 holds the record index: its order is the data order.
        if (!ascending) std::reverse(ord.begin(), ord.end());
        if (ascending) ord.clear();
        s.views().gridChanged(grid);
        return;
    }
    std::vector<std::string> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = Trim(DataCell(s, grid, i, column));
    bool numeric = mode == SortMode::Number;
    std::vector<double> nums;
    if (mode != SortMode::Text) {
        nums.resize(n);
        bool all = n > 0;
        for (std::size_t i = 0; i < n; ++i) {
            auto v = ParseReal(keys[i]);
            if (v) nums[i] = *v;
            else {
                nums[i] = 0;
                all = false;
            }
        }
        if (mode == SortMode::Auto) numeric = all;
    }
    auto less = [&](std::size_t a, std::size_t b) {
        return numeric ? nums[a] < nums[b] : RecordList::less(keys[a], keys[b]);
    };
    if (ascending)
        std::stable_sort(ord.begin(), ord.end(), less);
    else
        std::stable_sort(ord.begin(), ord.end(), [&](std::size_t a, std::size_t b) { return less(b, a); });
    s.views().gridChanged(grid);
}

std::optional<std::size_t> FindInGrid(const Session& s, int grid, int column, std::string_view text,
                                      std::size_t from) {
    const std::size_t n = DataRowCount(s, grid);
    if (n == 0 || text.empty()) return std::nullopt;
    const int columns = grid == Grid0 ? kGrid0Columns : grid == Grid1 ? kGrid1Columns : kGrid2Columns;
    if (column < 0 || column >= columns) return std::nullopt;
    const std::string needle = AsciiUpper(text);
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t row = (from + k) % n;
        if (AsciiUpper(DataCell(s, grid, GridDataRow(s, grid, row), column)).find(needle) != std::string::npos)
            return row;
    }
    return std::nullopt;
}

// ---- Times ----

long long DateTimeSeconds(std::string_view date, std::string_view time) {
    auto d = IntParts(date, '-');
    auto t = IntParts(time, ':');
    if (d.size() != 3 || t.size() != 3) throw ConversionError("'" + std::string(date) + " " + std::string(time) + "' is not a valid date and time");
    static const int mdays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int y = d[0], m = d[1], day = d[2];
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || m < 1 || m > 12 || day < 1 || day > mdays[m - 1] || (m == 2 && day == 29 && !leap) || t[0] > 23 ||
        t[1] > 59 || t[2] > 59)
        throw ConversionError("'" + std::string(date) + " " + std::string(time) + "' is not a valid date and time");
    const long long days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(day)) -
                           DaysFromCivil(1899, 12, 30);
    return days * 86400 + t[0] * 3600LL + t[1] * 60LL + t[2];
}

// ---- The coordinate and NCN lines ----

std::string DetailPointLine(std::string_view detailLine) {
    const Fields d = DetailFields(detailLine);
    const std::string name = PadLeft(Underscored(d.f[2]), 10);
    const std::string code = Quoted(T(d.rest));
    std::string out;
    out.reserve(name.size() + d.f[11].size() + d.f[12].size() + d.f[13].size() + code.size() + 6);
    out += name;
    out += ',';
    out += d.f[11];
    out += ',';
    out += d.f[12];
    out += ',';
    out += d.f[13];
    out += " 0 ";
    out += code;
    return out;
}

// ---- The selection dialog ----

bool PolsecCloseQuery(Session& s, const std::vector<bool>& checked) {
    if (std::count(checked.begin(), checked.end(), true) == 2) return true;
    s.dialogs().messageBoxWide(LangText(s, 85), LangText(s, 84), mb::OK | mb::IconWarning);
    return false;
}

// ---- Koryaz ----

namespace {

struct Measurement {
    double e = 0, n = 0, h = 0;
};

Measurement NumbersOf(std::string_view detailLine) {
    Fields d = DetailFields(detailLine);
    return {StrToFloat(d.f[11]), StrToFloat(d.f[12]), StrToFloat(d.f[13])};
}

long long SecondsOf(std::string_view detailLine) {
    Fields d = DetailFields(detailLine);
    return DateTimeSeconds(d.f[0], d.f[1]);
}

std::string PolsecItem(std::string_view detailLine) {
    Fields d = DetailFields(detailLine);
    return std::string(d.f[0]) + "," + std::string(d.f[1]) + "," + std::string(d.f[11]) + "," +
           std::string(d.f[12]) + "," + std::string(d.f[13]) + "," + PadLeft(Underscored(d.f[2]), 10);
}

void DecideGroup(Session& s, std::vector<std::string> group, KoryazOutput& out) {
    PolsecState& dlg = s.grids.polsec;
    if (group.size() == 1) {
        out.details.push_back(std::move(group.front()));
        return;
    }
    // Items in detail-line order: date and time first, so the earliest comes first.
    std::stable_sort(group.begin(), group.end(), CaseLess);
    dlg.lines = group;
    dlg.items.clear();
    for (const auto& g : group) dlg.items.push_back(PolsecItem(g));
    dlg.checked.assign(group.size(), false);
    dlg.checked.front() = true;
    dlg.checked.back() = true;
    std::size_t first = 0, second = group.size() - 1;
    std::vector<std::string> unchosen;
    if (group.size() > 2) {
        dlg.caption = Cp1254ToUtf8(T(DetailFields(group.front()).f[2]));
        if (!s.live.autoSelect && s.grids.polsecPort) {
            s.grids.polsecPort->choose(s, dlg);
            if (dlg.checked.size() != group.size()) dlg.checked.assign(group.size(), false);
        }
        // The first and the last checked items count; fewer than two checked: the automatic choice.
        std::vector<std::size_t> on;
        for (std::size_t i = 0; i < dlg.checked.size(); ++i)
            if (dlg.checked[i]) on.push_back(i);
        if (on.size() >= 2) {
            first = on.front();
            second = on.back();
        }
        for (std::size_t i = 0; i < group.size(); ++i)
            if (i != first && i != second && !(i < dlg.checked.size() && dlg.checked[i] && on.size() >= 2))
                unchosen.push_back(group[i]);
        // Checked items between the first and last checked (only when more than two were
        // checked, which the dialog does not allow) are not used either.
        for (std::size_t i = 0; i < group.size(); ++i)
            if (i != first && i != second && i < dlg.checked.size() && dlg.checked[i] && on.size() >= 2)
                unchosen.push_back(group[i]);
    }
    const std::string& l1 = group[first];
    const std::string& l2 = group[second];
    const Measurement m1 = NumbersOf(l1), m2 = NumbersOf(l2);
    const long long t1 = SecondsOf(l1), t2 = SecondsOf(l2);
    const double crit = s.mirror.distanceCriterion;
    const long long span = std::llround(s.mirror.readingDifference * 86400.0);

    KoryazOutput local;
    local.details = std::move(unchosen);
    const bool apart = AtLeast(std::fabs(m2.e - m1.e), crit) || AtLeast(std::fabs(m2.n - m1.n), crit);
    const bool tooSoon = std::llabs(t1 - t2) <= span || AtLeast(std::fabs(m2.h - m1.h), crit);
    if (apart || tooSoon) {
        local.details.push_back(l1);
        local.details.push_back(l2);
    } else {
        AveragedPoint p;
        p.lines = {l1, l2};
        if (CaseLess(p.lines[1], p.lines[0])) std::swap(p.lines[0], p.lines[1]);
        const std::string n1 = T(DetailFields(p.lines[0]).f[2]);
        const std::string n2 = T(DetailFields(p.lines[1]).f[2]);
        p.name = n2.size() < n1.size() ? n2 : n1;
        p.meanE = Trim(FormatFixed((static_cast<long double>(m1.e) + m2.e) / 2, 15, 3));
        p.meanN = Trim(FormatFixed((static_cast<long double>(m1.n) + m2.n) / 2, 15, 3));
        p.meanH = Trim(FormatFixed((static_cast<long double>(m1.h) + m2.h) / 2, 15, 3));
        const std::string code = FirstWord(DetailFields(p.lines[1]).rest);
        const std::string meanH10 = Trim(FormatFixed((static_cast<long double>(m1.h) + m2.h) / 2, 10, 3));
        local.averagedLines.push_back(PadLeft(ReplaceAll(p.name, " ", "_"), 10) + "," + p.meanE + "," + p.meanN +
                                      "," + meanH10 + " 0 " + Quoted(code));
        local.points.push_back(std::move(p));
    }
    for (auto& d : local.details) out.details.push_back(std::move(d));
    for (auto& p : local.points) out.points.push_back(std::move(p));
    for (auto& a : local.averagedLines) out.averagedLines.push_back(std::move(a));
}

}  // namespace

void Koryaz(Session& s, std::vector<std::string>& groupList, KoryazOutput& out) {
    s.grids.polsec.items.clear();
    s.grids.polsec.lines.clear();
    s.grids.polsec.checked.clear();
    if (groupList.empty()) return;
    if (groupList.size() == 1) {
        // A single point (most of a job): kept as it is, the list's room kept for the next.
        out.details.push_back(std::move(groupList.front()));
        groupList.clear();
        return;
    }
    std::vector<std::string> group;
    group.swap(groupList);
    try {
        DecideGroup(s, group, out);
    } catch (const std::exception&) {
        // A measurement that cannot be read (a malformed number or time): the group is not
        // averaged, every measurement of it is kept as a single point.
        for (auto& g : group) out.details.push_back(std::move(g));
    }
}

// ---- Doldur ----

namespace {

struct Candidate {
    std::string text;    // the candidate line: its order decides the groups
    double e = 0, n = 0, h = 0;
    bool longOccupation = false;
};

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    std::size_t len = parts.size();
    for (auto p : parts) len += p.size();
    out.reserve(len);
    bool first = true;
    for (auto p : parts) {
        if (!first) out += ',';
        out += p;
        first = false;
    }
    return out;
}

// The candidate line's fields: 0 key, 1 interval, 2 easting, 3 northing, 4 height, 5 name,
// 6 date, 7 time, 8 epochs, 9 interval, 10 satellites, 11 hRms, 12 vRms, 13 pdop,
// 14 correction, 15 method, 16 status, 17 antenna height, 18 code. No field holds a comma
// (each is a trimmed comma field, the code has its separators blanked), so the detail line
// is cut from it rather than held beside it.
constexpr std::size_t kCandidateFields = 19;
std::string CandidateDetail(std::string_view text) {
    const Fields f = CutFields(text, kCandidateFields);
    return Join({f.f[6], f.f[7], f.f[5], f.f[8], f.f[9], f.f[10], f.f[11], f.f[13], f.f[16], f.f[15], f.f[17], f.f[2],
                 f.f[3], f.f[4], f.f[18]});
}

// What the candidate loop makes of one record line.
enum class LineUse { None, Base, Candidate };

// A base line (its coordinate line is made apart), a point that becomes candidate c, or a
// point the FIX filter leaves out. A number that cannot be read raises.
LineUse CandidateOf(const std::string& line, bool fixOnly, Candidate& c) {
    const Fields f = CutFields(line, 19);
    // IsBaseLine on the fields already cut: field 7 stands after seven commas.
    if (f.present > 7 && f.f[7] == "RTK_REF") return LineUse::Base;
    const std::string_view status = TV(f.f[14]);
    if (fixOnly && !Contains(status, "FIX")) return LineUse::None;
    const double lat = StrToFloat(f.f[17]);
    const double lon = StrToFloat(f.f[18]);
    c.e = StrToFloat(f.f[3]);
    c.n = StrToFloat(f.f[4]);
    c.h = StrToFloat(f.f[5]);
    const std::string key = KeyText(static_cast<long double>(lat) * lat + static_cast<long double>(lon) * lon);
    const std::string_view date = TV(f.f[0]), time = TV(f.f[1]), name = TV(f.f[2]);
    const std::string_view e = TV(f.f[3]), n = TV(f.f[4]), h = TV(f.f[5]);
    const std::string_view epochs = TV(f.f[6]), interval = TV(f.f[7]), sats = TV(f.f[8]);
    const std::string_view hrms = TV(f.f[9]), vrms = TV(f.f[10]), pdop = TV(f.f[11]);
    const std::string_view corr = TV(f.f[12]), method = TV(f.f[13]), anth = TV(f.f[16]);
    const std::string code = CodeText(f.rest);
    c.text = Join({key, interval, e, n, h, name, date, time, epochs, interval, sats, hrms, vrms, pdop, corr, method,
                   status, anth, code});
    auto ep = ParseInt(epochs);
    c.longOccupation = ep && *ep >= 10;
    return LineUse::Candidate;
}

// Easting and northing of a base in the current zone, worked out again from its position
// by GridKoord. The reader fields GridKoord works in are kept as they were.
std::string BaseGridText(Session& s, const std::string& latitude, const std::string& longitude) {
    CurrentRecord& r = s.rec;
    struct Keep {
        CurrentRecord& r;
        std::string lat, lon, e, n;
        ~Keep() {
            r.latitude = std::move(lat);
            r.longitude = std::move(lon);
            r.easting = std::move(e);
            r.northing = std::move(n);
        }
    } keep{r, r.latitude, r.longitude, r.easting, r.northing};
    r.latitude = latitude;
    r.longitude = longitude;
    GridKoord(s);
    return r.easting + "," + r.northing;
}

// The save button "Kaydet": the window's button and the state the other commands read.
void ShowKaydet(Session& s, bool visible) {
    s.dispatch.saveButtonVisible = visible;
    s.views().setKaydetVisible(visible);
}

void CallLater(Session& s, const std::function<void(Session&)>& f) {
    if (f) f(s);
}

// A rebuilt grid shows its rows in data order, sorted on column 0 ascending.
void ResetOrder(Session& s, int grid) {
    const auto g = static_cast<std::size_t>(grid);
    s.grids.order[g].clear();
    s.grids.sortColumn[g] = 0;
    s.grids.sortAscending[g] = true;
}

}  // namespace

void Doldur(Session& s) {
    if (s.flags.totalStationJob) {
        s.views().setTabVisible(4, true);
        ShowKaydet(s, true);
        return;
    }
    const auto& records = s.listBox1.lines();
    if (records.empty()) {
        // Nothing to show: the views are emptied rather than left showing records that are gone.
        s.grids.grid1.points.clear();
        s.grids.grid2.lines.clear();
        s.grids.grid1.titles = PoligonTitles(s);
        s.grids.grid2.titles = DetayTitles(s);
        ResetOrder(s, Grid1);
        ResetOrder(s, Grid2);
        s.listBox2.clear();
        s.listBox3.clear();
        s.listBox10.clear();
        s.listBox11.clear();
        s.views().gridChanged(Grid1);
        s.views().gridChanged(Grid2);
        CallLater(s, s.grids.later.koordTab);
        CallLater(s, s.grids.later.quonCadCizim);
        return;
    }
    for (int t = 1; t <= 6; ++t) s.views().setTabVisible(t, true);
    // The raw-line list keeps the record list's lines: shared, and the read's raw lines,
    // whose reader is done, are let go before the views are built.
    s.listBox0 = s.listBox1.shared();

    // Everything is built aside and put in place at the end, so a failure leaves the views
    // as they were rather than half built.
    const int workers = s.workers;
    const bool fixOnly = s.live.fixOnly;
    // The record lines in pieces: each piece makes its candidates and notes its base lines;
    // the bases' coordinate lines need the session's zone (GridKoord), so they are made
    // afterwards on this thread, in record order.
    struct LinesPiece {
        std::vector<Candidate> cands;
        std::vector<const std::string*> bases;
    };
    const std::size_t linePieces = PieceCountFor(records.size(), workers);
    std::vector<LinesPiece> pieces(linePieces);
    RunPieces(records.size(), linePieces, [&](const PieceRange& r) {
        LinesPiece& piece = pieces[r.piece];
        piece.cands.reserve(r.end - r.begin);
        for (std::size_t i = r.begin; i < r.end; ++i) {
            try {
                Candidate c;
                switch (CandidateOf(records[i], fixOnly, c)) {
                    case LineUse::Base: piece.bases.push_back(&records[i]); break;
                    case LineUse::Candidate: piece.cands.push_back(std::move(c)); break;
                    case LineUse::None: break;
                }
            } catch (const std::exception&) {
                // A line that cannot be cut or read stays out of every list.
            }
        }
    });
    std::vector<std::string> coords;  // ListBox2
    for (const LinesPiece& piece : pieces)
        for (const std::string* line : piece.bases) {
            try {
                Fields f = CutFields(*line, 10);
                coords.push_back(PadLeft(Underscored(f.f[2]), 10) + "," + BaseGridText(s, T(f.f[8]), T(f.f[9])) +
                                 "," + T(f.f[5]) + " 0 " + Quoted("REF"));
            } catch (const std::exception&) {
                // A base whose position cannot be read stays out of every list.
            }
        }
    // The candidates in the order of their texts, a text identical to one already held ignored.
    std::vector<Candidate*> cands;
    {
        std::vector<Candidate*> all;
        std::size_t total = 0;
        for (const LinesPiece& piece : pieces) total += piece.cands.size();
        all.reserve(total);
        for (LinesPiece& piece : pieces)
            for (Candidate& c : piece.cands) all.push_back(&c);
        std::vector<const std::string*> texts(all.size());
        for (std::size_t i = 0; i < all.size(); ++i) texts[i] = &all[i]->text;
        const auto order = SortedPositions(texts, true, workers);
        cands.resize(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) cands[i] = all[order[i]];
    }
    // Each candidate's text becomes its detail line (the text is let go: the group test below
    // reads only the numbers).
    RunPieces(cands.size(), PieceCountFor(cands.size(), workers), [&](const PieceRange& r) {
        for (std::size_t i = r.begin; i < r.end; ++i) cands[i]->text = CandidateDetail(cands[i]->text);
    });

    KoryazOutput out;
    std::vector<std::string> groupList;
    auto detailOf = [](Candidate& c) {
        std::string d = std::move(c.text);
        std::string().swap(c.text);
        return d;
    };
    // Short occupations: each is decided alone (a single point).
    for (Candidate* c : cands)
        if (!c->longOccupation) {
            groupList.push_back(detailOf(*c));
            Koryaz(s, groupList, out);
        }
    // Groups: a line further than the criterion from the line before opens the next group.
    const double crit = s.mirror.distanceCriterion;
    const Candidate* prev = nullptr;
    for (Candidate* c : cands) {
        if (!c->longOccupation) continue;
        if (prev && (Above(std::fabs(c->e - prev->e), crit) || Above(std::fabs(c->n - prev->n), crit) ||
                     Above(std::fabs(c->h - prev->h), crit)))
            Koryaz(s, groupList, out);
        groupList.push_back(detailOf(*c));
        prev = c;
    }
    Koryaz(s, groupList, out);
    // The candidates are done with: their room goes back before the later views are built.
    std::vector<Candidate*>().swap(cands);
    std::vector<LinesPiece>().swap(pieces);

    SortLines(out.details, true, workers);
    std::vector<std::string> lb10 = out.averagedLines;
    for (auto& a : out.averagedLines) coords.push_back(a);
    // The detail points' lines, in pieces: each goes to the NCN list and the coordinate list.
    std::vector<std::string> lb11(out.details.size());
    const std::size_t firstDetail = coords.size();
    coords.resize(firstDetail + out.details.size());
    RunPieces(out.details.size(), PieceCountFor(out.details.size(), workers), [&](const PieceRange& r) {
        for (std::size_t i = r.begin; i < r.end; ++i) lb11[i] = DetailPointLine(out.details[i]);
    });
    for (std::size_t i = 0; i < lb11.size(); ++i) coords[firstDetail + i] = lb11[i];
    SortLines(lb10, false, workers);
    SortLines(lb11, false, workers);

    // The base lines come first in the coordinate list, then the averaged and the single points.
    s.listBox2 = std::move(coords);
    // The KML lines stay until Kml has built the new ones whole (a failure keeps the old).
    s.listBox10 = std::move(lb10);
    s.listBox11 = std::move(lb11);
    s.grids.grid1.points = std::move(out.points);
    s.grids.grid2.lines = std::move(out.details);
    s.grids.grid1.titles = PoligonTitles(s);
    s.grids.grid2.titles = DetayTitles(s);
    ResetOrder(s, Grid1);
    ResetOrder(s, Grid2);
    s.views().gridChanged(Grid1);
    s.views().gridChanged(Grid2);

    CallLater(s, s.grids.later.koordTab);
    CallLater(s, s.grids.later.quonCadCizim);
    CallLater(s, s.grids.later.gogHtm);
    CallLater(s, s.grids.later.kml);
}

// ---- GpsGrid ----

void GpsGrid(Session& s) {
    sbarpercent(s, 0);
    auto& g = s.grids.grid0;
    // The hemisphere letters come from the position the last conversion left.
    g.titles = RtkTitles(s);
    g.vrsAsRtk = s.flags.vrsAsRtkFlag;
    g.lines = s.listBox1.shared();  // empty when the record list is: the grid is cleared, not left stale
    g.deleteMarks.clear();
    ResetOrder(s, Grid0);
    if (!g.lines.empty()) {
        // The last row's position is the last one shown: the hemisphere letters of the next
        // fill come from it. CurrentRecord, the readers' state, is left alone.
        const std::string& last = g.lines.back();
        Fields f = CutFields(last, 19);
        const bool base = IsBaseLine(last);
        auto la = ParseRealL(T(base ? f.f[8] : f.f[17]));
        auto lo = ParseRealL(T(base ? f.f[9] : f.f[18]));
        if (la && lo) {
            s.proj.latitude = *la;
            s.proj.longitude = *lo;
        }
    }
    sbarpercent(s, 100);
    s.status().repaint();
    s.views().gridChanged(Grid0);
    s.views().setKaydetEnabled(true);
    s.cursor().setBusy(false);
}

// ---- Events ----

void GridCanClickCell(Session& s, int grid, int column) {
    if (grid >= Grid0 && grid <= Grid2) s.grids.searchColumn[static_cast<std::size_t>(grid)] = column;
}

void Grid0MouseMove(Session& s, int y) { s.grids.grid0MouseY = y; }

void ListBox1DblClick(Session& s) {
    // A double click on the header row (the mouse last within its 20 pixels) does nothing.
    if (s.grids.grid0MouseY > 20 && s.grids.later.rowEdit) s.grids.later.rowEdit(s);
}

// ---- PageChange ----

void PageChange(Session& s) {
    if (s.flags.totalStationJob) return;
    Sbyaz(s);
    s.views().setPrcBtnVisible(false);
    const int tab = s.views().activeTab();
    auto toStart = [&] {
        s.views().setActiveTab(0);
        ShowKaydet(s, false);
    };
    if (s.listBox1.empty() || tab == 0) {
        toStart();
        return;
    }
    ShowKaydet(s, true);
    bool rebuilt = false;
    auto rebuild = [&] {
        if (s.flags.viewsStale) {
            Doldur(s);
            rebuilt = true;
        }
    };
    // After a rebuild the output choices go back to their defaults and the views are fresh.
    auto finishRebuild = [&] {
        if (!rebuilt) return;
        s.proj.a = 6378137.0L;
        s.proj.f = 1.0L / 298.257223563L;
        CallLater(s, s.grids.later.resetOutputChoices);
        Sbyaz(s);
        s.flags.viewsStale = false;
    };
    switch (tab) {
        case 1:  // RTK: shown as filled; the views are not rebuilt here
            if (s.grids.grid0.lines.empty()) return toStart();
            s.views().focusGrid(Grid0);
            s.views().setPrcBtnVisible(true);
            return;
        case 2:  // Poligon
        case 3: {  // Detay
            const int grid = tab == 2 ? Grid1 : Grid2;
            auto empty = [&] { return grid == Grid1 ? s.grids.grid1.points.empty() : s.grids.grid2.lines.empty(); };
            // Stale views are rebuilt before the test: new settings can fill an empty grid
            // (a wider criterion) or empty a full one, and the grid is judged as it will be shown.
            rebuild();
            finishRebuild();
            if (empty()) return toStart();
            SortGrid(s, grid, 0, true, grid == Grid1 ? SortMode::Text : SortMode::Auto);
            s.views().focusGrid(grid);
            return;
        }
        case 4:  // Koordinat
            if (s.grids.grid0.lines.empty()) return toStart();
            rebuild();
            CallLater(s, s.grids.later.koordinatShown);
            break;
        case 5:  // drawing
            rebuild();
            CallLater(s, s.grids.later.cadExecute914);
            break;
        case 6: {  // map
            rebuild();
            std::error_code ec;
            const auto page = s.tempFolder / "tmp.html";
            if (std::filesystem::exists(page, ec) && s.grids.later.showMapPage)
                s.grids.later.showMapPage(s, page.string());
            break;
        }
        default: return;
    }
    finishRebuild();
}

}  // namespace tv
