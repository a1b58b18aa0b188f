// The editing commands of the grid popup menu and the "Proc." button.
//
// Record indices are the positions in the sorted record list. Commands that change a line
// may move it within the list (the name decides the order of lines of the same second); the
// queued indices, the grid's marks and the grid's display copy then follow the move, so a
// queue always names the record it was made for.

#include "main/core/edit/editing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <utility>
#include <vector>

#include "main/core/geodesy/geodesy.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/settings/language.h"
#include "main/core/settings/settings.h"
#include "main/core/text/text.h"
#include "main/core/views/grids.h"

namespace tv {

namespace {

constexpr int kTabRtk = 1, kTabPoligon = 2, kTabDetay = 3, kTabKoordinat = 4;
// Differences are worked out in binary from millimetre texts: 10 m in the texts must count
// as 10 m, so the 10 m questions allow a micrometre.
constexpr long double kSlack = 1e-6L;

EditViewPort& View(Session& s) { return s.edit.view ? *s.edit.view : s.edit.noView; }

// ---- Cutting and composing record lines ----

// The comma fields of a line, trimmed, and the rest after the last one taken.
struct Cut {
    std::vector<std::string> f;
    std::string rest;
};

Cut CutLine(const std::string& line, std::size_t count) {
    Cut c;
    c.f.reserve(count);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t comma = line.find(',', pos);
        if (comma == std::string::npos) {
            if (i + 1 == count) {
                c.f.push_back(Trim(std::string_view(line).substr(pos)));
                pos = line.size();
                break;
            }
            throw ConversionError("Record line cannot be cut: '" + Cp1254ToUtf8(line) + "'");
        }
        c.f.push_back(Trim(std::string_view(line).substr(pos, comma - pos)));
        pos = comma + 1;
    }
    c.rest = pos < line.size() ? line.substr(pos) : std::string();
    return c;
}

// A point line: fields 0..18 and the code after the longitude.
Cut CutPoint(const std::string& line) {
    Cut c = CutLine(line, 19);
    c.rest = Trim(c.rest);
    return c;
}

long double Num(const std::string& text) { return StrToFloatL(text); }
std::string F3(long double v) { return FormatFixed(v, 0, 3); }  // "%15.3f" trimmed
std::string F8(long double v) { return FormatFixed(v, 0, 8); }  // "%15.8f" trimmed
// FormatMetres of a field that must be a number.
std::string Metres(const std::string& text) { return F3(Num(text)); }

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    std::size_t n = parts.size();
    for (const auto& p : parts) n += p.size();
    out.reserve(n);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ',';
        out += parts[i];
    }
    return out;
}

// The latitude and longitude of grid coordinates in the project's zone.
class RecordInverse {
public:
    explicit RecordInverse(Session& s) : s_(s), w_(s.proj) {
        custom_ = s.live.zoneChoice == ZoneCustom;
        if (!custom_) {
            if (w_.projectionSet) ApplyZone(w_, w_.projectZone);
            w_.a = 6378137.0L;
            w_.f = 1.0L / 298.257223563L;
            PrepareEllipsoid(w_, w_.zoneScale);
        }
    }
    std::pair<long double, long double> operator()(long double easting, long double northing) {
        if (custom_)
            ProjInverse(s_.projEngine, w_, easting, northing);
        else
            TmInverse(w_, easting, northing, w_.centralMeridian);
        return {w_.latitude, w_.longitude};
    }

private:
    Session& s_;
    ProjectionState w_;
    bool custom_ = false;
};

// The name as the line holds it: no field separator may enter a record line.
std::string CleanName(std::string_view name) {
    std::string out;
    for (char ch : name)
        if (NameKeyAccepted(ch)) out += ch;
    return out;
}

std::string CleanCode(std::string_view code) {
    std::string out;
    for (char ch : code)
        if (ch != '\t' && ch != '\r' && ch != '\n' && ch != ';' && ch != '"') out += ch;
    return Trim(out);
}

// The row edit of a point.
std::string RowEditLine(const Cut& c, const std::string& name, long double height, long double antenna,
                        long double lat, long double lon, const std::string& code) {
    std::vector<std::string> p = {c.f[0], c.f[1], PadLeft(name, 10), c.f[3], c.f[4], PadLeft(F3(height), 8),
                                  PadLeft(c.f[6], 3), c.f[7], PadLeftZeros(c.f[8], 2), c.f[9], c.f[10], c.f[11],
                                  c.f[12], c.f[13], c.f[14], c.f[15], F3(antenna), F8(lat), F8(lon), code};
    return Join(p);
}

// The bulk change of a point's antenna height.
std::string BulkLine(const Cut& c, long double antenna) {
    const long double oldAntenna = Num(c.f[16]);
    const long double height = Num(c.f[5]) - (antenna - oldAntenna);
    std::vector<std::string> p = {c.f[0], c.f[1], c.f[2], c.f[3], c.f[4], PadLeft(F3(height), 8),
                                  PadLeft(c.f[6], 3) + ", 1", PadLeftZeros(c.f[8], 2), c.f[9], c.f[10], c.f[11],
                                  c.f[12], c.f[13], c.f[14], c.f[15], F3(antenna), F8(Num(c.f[17])),
                                  F8(Num(c.f[18])), c.rest.empty() ? "0" : c.rest};
    return Join(p);
}

// A point moved with its base.
std::string ShiftLine(const Cut& c, long double dE, long double dN, long double dH, RecordInverse& inverse) {
    const long double e = Num(c.f[3]) + dE, n = Num(c.f[4]) + dN, h = Num(c.f[5]) + dH;
    const auto [lat, lon] = inverse(e, n);
    std::vector<std::string> p = {c.f[0], c.f[1], PadLeft(c.f[2], 10), F3(e), F3(n), PadLeft(F3(h), 8),
                                  PadLeft(c.f[6], 3), c.f[7], PadLeftZeros(c.f[8], 2), Metres(c.f[9]),
                                  Metres(c.f[10]), Metres(c.f[11]), c.f[12], c.f[13], c.f[14], c.f[15],
                                  Metres(c.f[16]), F8(lat), F8(lon), c.rest + "   "};
    return Join(p);
}

// A base line with new values; date and time from the line it replaces.
struct BaseValues {
    std::string date, time, name;
    long double e = 0, n = 0, h = 0, antenna = 0;
};

BaseValues BaseOf(const std::string& line) {
    Cut c = CutLine(line, 10);
    BaseValues b;
    b.date = c.f[0];
    b.time = c.f[1];
    b.name = c.f[2];
    b.e = Num(c.f[3]);
    b.n = Num(c.f[4]);
    b.h = Num(c.f[5]);
    auto a = ParseRealL(c.f[6]);
    b.antenna = a ? *a : 0;
    return b;
}

std::string BaseLineOf(const BaseValues& b, RecordInverse& inverse) {
    const auto [lat, lon] = inverse(b.e, b.n);
    return Join({b.date, b.time, PadLeft(b.name, 10), F3(b.e), F3(b.n), PadLeft(F3(b.h), 8), F3(b.antenna), "RTK_REF",
                 F8(lat), F8(lon)});
}

// ---- Indices that follow the records ----

std::string QueueIndex(std::size_t i) { return PadLeftZeros(std::to_string(i), 10); }

std::size_t IndexOfEntry(const std::string& entry) {
    const std::size_t comma = entry.find(',');
    auto v = ParseInt(Trim(std::string_view(entry).substr(0, comma)));
    if (!v || *v < 0) throw ConversionError("Invalid queue entry: '" + Cp1254ToUtf8(entry) + "'");
    return static_cast<std::size_t>(*v);
}

// Every queued index, every mark of the grid: old record index -> new record index.
void RemapIndices(Session& s, const std::function<std::size_t(std::size_t)>& to) {
    std::vector<std::string> q;
    q.reserve(s.listBox14.size());
    for (const auto& e : s.listBox14) q.push_back(QueueIndex(to(IndexOfEntry(e))));
    std::sort(q.begin(), q.end());
    s.listBox14 = std::move(q);
    for (auto* list : {&s.listBox12, &s.listBox13})
        for (auto& e : *list) {
            const std::size_t comma = e.find(',');
            e = std::to_string(to(IndexOfEntry(e))) + e.substr(comma == std::string::npos ? e.size() : comma);
        }
    auto& marks = s.grids.grid0.deleteMarks;
    std::vector<bool> moved(marks.size(), false);
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i] && to(i) < moved.size()) moved[to(i)] = true;
    marks.swap(moved);
}

// Puts rewritten lines (same count, same positions) in place as the record list, and the
// grid's display copy with them.
void SwapInRecords(Session& s, std::vector<std::string> lines) {
    auto less = [](const std::string& a, const std::string& b) { return RecordList::less(a, b); };
    if (!std::is_sorted(lines.begin(), lines.end(), less)) {
        std::vector<std::size_t> order(lines.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return RecordList::less(lines[a], lines[b]); });
        std::vector<std::size_t> newIndex(lines.size());
        std::vector<std::string> sorted;
        sorted.reserve(lines.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            newIndex[order[k]] = k;
            sorted.push_back(std::move(lines[order[k]]));
        }
        lines.swap(sorted);
        RemapIndices(s, [&](std::size_t i) { return i < newIndex.size() ? newIndex[i] : i; });
    }
    s.listBox1.assign(std::move(lines));  // already in order: the list keeps it
    s.grids.grid0.lines = s.listBox1.shared();
    s.grids.grid0.deleteMarks.resize(s.grids.grid0.lines.size(), false);
    s.views().gridChanged(Grid0);
    s.views().recordsChanged();
}

// The record of the first selected row of the RTK grid.
std::optional<std::size_t> SelectedRecord(Session& s) {
    const auto rows = View(s).selectedRtkRows();
    if (rows.empty() || s.grids.grid0.lines.empty()) return std::nullopt;
    const std::size_t row = rows.front();
    if (row >= GridRowCount(s, Grid0)) return std::nullopt;
    const std::size_t index = GridDataRow(s, Grid0, row);
    if (index >= s.listBox1.size()) return std::nullopt;
    return index;
}

void ShowPrcBtn(Session& s) {
    s.views().setPrcBtnVisible(true);
    s.edit.prcBtnEnabled = true;
    View(s).setPrcBtnEnabled(true);
}

int GridOfTab(int tab) { return tab == kTabRtk ? Grid0 : tab == kTabPoligon ? Grid1 : tab == kTabDetay ? Grid2 : -1; }

// ---- The row edit ----

void EditBase(Session& s, std::size_t index, const std::string& line) {
    const BaseValues old = BaseOf(line);
    BaseEditValues v;
    v.name = old.name;
    v.easting = old.e;
    v.northing = old.n;
    v.height = old.h;
    v.vertical = old.antenna;
    auto constant = [](const std::string& t) {
        auto x = ParseRealL(Trim(t));
        return x ? *x : 0.0L;
    };
    v.radius = constant(s.antenna.radius);
    v.l1 = constant(s.antenna.l1);
    v.shmp = constant(s.antenna.shmp);
    v.slant = SlantFromVertical(v.vertical, v.radius, v.l1, v.shmp);
    if (!s.edit.dialogs || !s.edit.dialogs->editBase(s, v)) return;

    ShowPrcBtn(s);
    s.edit.baseChangesPending = true;
    s.antenna.radius = F3(v.radius);
    s.antenna.l1 = F3(v.l1);
    s.antenna.shmp = F3(v.shmp);
    s.settings().write("Radius", s.antenna.radius);
    s.settings().write("L1", s.antenna.l1);
    s.settings().write("SHMP", s.antenna.shmp);

    const long double dE = v.easting - old.e;
    const long double dN = v.northing - old.n;
    const long double dH = (v.height + v.vertical) - (old.h + old.antenna);
    const std::pair<const char*, long double> checks[3] = {{"dE > 10m. ", dE}, {"dN > 10m. ", dN}, {"dH > 10m. ", dH}};
    for (const auto& [label, d] : checks)
        if (std::fabs(d) > 10 + kSlack &&
            s.dialogs().messageBoxWide(label + LangText(s, 81) + "?", LangText(s, 81), mb::OKCancel | mb::IconWarning) !=
                IDOK)
            return;

    BaseValues nb = old;
    nb.name = CleanName(v.name);
    nb.e = v.easting;
    nb.n = v.northing;
    nb.h = v.height;
    nb.antenna = v.vertical;
    RecordInverse inverse(s);
    const std::string newLine = BaseLineOf(nb, inverse);
    s.listBox12.push_back(std::to_string(index) + "," + line);
    s.listBox13.push_back(std::to_string(index) + "," + newLine);
    s.edit.queuedRecords = s.listBox1.size();
    View(s).focusPrcBtn();
}

void EditPoint(Session& s, std::size_t index, const std::string& line) {
    const Cut c = CutPoint(line);
    PointEditValues v;
    v.name = c.f[2];
    v.easting = Num(c.f[3]);
    v.northing = Num(c.f[4]);
    v.height = Num(c.f[5]);
    v.date = c.f[0];
    v.time = c.f[1];
    v.epochs = c.f[6];
    v.interval = c.f[7];
    v.satellites = c.f[8];
    v.hRms = c.f[9];
    v.vRms = c.f[10];
    v.pdop = c.f[11];
    v.correction = c.f[12];
    v.method = c.f[13];
    v.status = c.f[14];
    v.measureKind = c.f[15];
    v.antennaHeight = Num(c.f[16]);
    v.code = c.rest;
    const long double oldAntenna = v.antennaHeight;
    if (!s.edit.dialogs || !s.edit.dialogs->editPoint(s, v)) return;

    const std::string code = CleanCode(v.code);
    const std::string name = CleanName(v.name);
    const long double antenna = v.antennaHeight;
    const long double height = v.height - (antenna - oldAntenna);
    RecordInverse inverse(s);
    const auto [lat, lon] = inverse(Num(c.f[3]), Num(c.f[4]));
    const std::string newLine = RowEditLine(c, name, height, antenna, lat, lon, code);

    const auto& records = s.listBox1.lines();
    const bool staysInPlace = (index == 0 || !RecordList::less(newLine, records[index - 1])) &&
                              (index + 1 == records.size() || RecordList::less(newLine, records[index + 1]));
    if (staysInPlace && s.grids.grid0.lines.size() == records.size()) {
        // The usual case: the line keeps its place, only it is replaced.
        // The grid that shows the record list's own lines shows the changed list.
        const bool shown = s.grids.grid0.lines.sameLines(s.listBox1.shared());
        s.listBox1.replaceAt(index, newLine);
        if (shown) s.grids.grid0.lines = s.listBox1.shared();
        else s.grids.grid0.lines.edit()[index] = newLine;
        s.views().gridChanged(Grid0);
        s.views().recordsChanged();
    } else {
        std::vector<std::string> lines = records;
        lines[index] = newLine;
        SwapInRecords(s, std::move(lines));
    }
    s.flags.viewsStale = true;
}

}  // namespace

// ---- Rules of the dialogs ----

bool NameKeyAccepted(char key) { return key != ' ' && key != ',' && key != ';' && key != '"' && key != '\t'; }

std::optional<char> AntennaKey(std::string_view text, char key) {
    if (key == '-') return std::nullopt;
    if (key != '\b' && key != '.' && text.size() == 1) return '.';
    return key;
}

long double SlantFromVertical(long double v, long double r, long double l1, long double shmp) {
    const long double h = v + l1 - shmp;
    return std::sqrt(h * h + r * r);
}

long double VerticalFromSlant(long double slant, long double r, long double l1, long double shmp) {
    const long double q = slant * slant - r * r;
    if (!(q >= 0) || !std::isfinite(q)) throw MathError("Invalid floating point operation (slant height smaller than r)");
    return std::sqrt(q) - (l1 - shmp);
}

// ---- Commands ----

void InstallEditing(Session& s) {
    s.grids.later.rowEdit = [](Session& x) { SatDuz1Click(x); };
}

void PopupMenu1Popup(Session& s) {
    const int tab = s.views().activeTab();
    PopupItems& p = s.edit.popup;
    const int grid = GridOfTab(tab);
    p = PopupItems{};
    p.findChecked = grid >= 0 && View(s).searchVisible(grid);
    switch (tab) {
        case kTabRtk: {
            const auto index = SelectedRecord(s);
            s.edit.currentRecord = index ? static_cast<std::ptrdiff_t>(*index) : -1;
            p.sil = p.satDuz = p.degistir = index.has_value();
            p.find = true;
            break;
        }
        case kTabPoligon:
        case kTabDetay: p.find = true; break;
        case kTabKoordinat: {
            const auto line = View(s).selectedCoordLine();
            p.sil = line && *line < s.listBox2.size();
            break;
        }
        default: break;
    }
}

void FindClick(Session& s, bool checked) {
    s.edit.popup.findChecked = checked;
    const int grid = GridOfTab(s.views().activeTab());
    if (grid >= 0) View(s).setSearchVisible(grid, checked);
}

void Sil1Click(Session& s) {
    const int tab = s.views().activeTab();
    if (tab == kTabRtk) {
        const std::size_t count = s.listBox1.size();
        std::vector<std::string> add;
        auto& marks = s.grids.grid0.deleteMarks;
        marks.resize(s.grids.grid0.lines.size(), false);
        for (std::size_t row : View(s).selectedRtkRows()) {
            if (row >= GridRowCount(s, Grid0)) continue;
            const std::size_t index = GridDataRow(s, Grid0, row);
            if (index >= count) continue;
            if (index < marks.size()) marks[index] = true;
            add.push_back(QueueIndex(index));
        }
        if (add.empty()) return;
        // Each record is queued once, however often its row is deleted.
        std::sort(add.begin(), add.end());
        std::vector<std::string> merged;
        merged.reserve(s.listBox14.size() + add.size());
        std::set_union(s.listBox14.begin(), s.listBox14.end(), add.begin(), add.end(), std::back_inserter(merged));
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        s.listBox14 = std::move(merged);
        s.views().gridChanged(Grid0);
        ShowPrcBtn(s);
        s.edit.deletionsPending = true;
        s.edit.queuedRecords = count;
    } else if (tab == kTabKoordinat) {
        const auto sel = View(s).selectedCoordLine();
        if (!sel || *sel == 0 || *sel >= s.listBox2.size()) return;  // the first line stays
        const std::size_t i = *sel;
        std::string line = s.listBox2[i];
        const std::string first = NextToken(line);
        const std::string shown = s.koordTab.listUtf8 ? first : Cp1254ToUtf8(first);
        if (s.dialogs().messageBoxWide(shown + "\r " + LangText(s, 80), LangText(s, 55), mb::OKCancel | mb::IconWarning) !=
            IDOK)
            return;
        s.listBox2.erase(s.listBox2.begin() + static_cast<std::ptrdiff_t>(i));
        View(s).coordListChanged();
        if (i < s.listBox2.size()) View(s).selectCoordLine(i);
    }
}

void SatDuz1Click(Session& s) {
    if (s.views().activeTab() != kTabRtk) return;
    const auto index = SelectedRecord(s);
    if (!index) return;
    const std::string line = s.listBox1[*index];
    if (IsBaseLine(line))
        EditBase(s, *index, line);
    else
        EditPoint(s, *index, line);
}

void DegistirClick(Session& s) {
    long double value = 0;
    if (!s.edit.dialogs || !s.edit.dialogs->bulkValue(s, value)) return;
    std::vector<std::string> lines = s.listBox1.lines();
    for (auto& line : lines)
        if (!IsBaseLine(line)) line = BulkLine(CutPoint(line), value);
    SwapInRecords(s, std::move(lines));
    s.flags.viewsStale = true;
}

void PrcBtnClick(Session& s) {
    EditState& e = s.edit;
    if ((e.deletionsPending || e.baseChangesPending) && s.listBox1.size() != e.queuedRecords) {
        // Records were read since the rows were queued: the queued indices name other records.
        s.listBox14.clear();
        s.listBox12.clear();
        s.listBox13.clear();
        s.grids.grid0.deleteMarks.clear();
        e.deletionsPending = e.baseChangesPending = false;
        s.views().gridChanged(Grid0);
        throw std::runtime_error("The records changed after the rows were queued: nothing was deleted or moved.");
    }
    if (s.listBox14.empty()) e.deletionsPending = false;
    const EditState before = e;
    std::vector<std::string> lines = s.listBox1.lines();
    try {
        // 1: the deletions, in one pass.
        std::vector<std::size_t> deleted;
        if (e.deletionsPending) {
            e.deletionsPending = false;
            const std::string word = LangText(s, 0) + " " + LangText(s, 64);
            const std::string question = std::to_string(s.listBox14.size()) + " " + word + "?";
            if (s.dialogs().messageBoxWide(question, word, mb::OKCancel | mb::IconWarning) == IDOK) {
                for (const auto& q : s.listBox14) deleted.push_back(IndexOfEntry(q));
                std::sort(deleted.begin(), deleted.end());
                deleted.erase(std::unique(deleted.begin(), deleted.end()), deleted.end());
                while (!deleted.empty() && deleted.back() >= lines.size()) deleted.pop_back();
                std::size_t out = 0, k = 0;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    if (k < deleted.size() && deleted[k] == i) {
                        ++k;
                        continue;
                    }
                    if (out != i) lines[out] = std::move(lines[i]);
                    ++out;
                }
                lines.resize(out);
            }
        }
        // 2: the base changes, each on its own record as it now reads.
        if (e.baseChangesPending) {
            e.baseChangesPending = false;
            RecordInverse inverse(s);
            const std::size_t entries = std::min(s.listBox12.size(), s.listBox13.size());
            for (std::size_t k = 0; k < entries; ++k) {
                const std::size_t old = IndexOfEntry(s.listBox12[k]);
                if (std::binary_search(deleted.begin(), deleted.end(), old)) continue;  // the base is gone
                const std::size_t index =
                    old - static_cast<std::size_t>(std::lower_bound(deleted.begin(), deleted.end(), old) - deleted.begin());
                if (index >= lines.size() || !IsBaseLine(lines[index])) continue;
                const std::string& o = s.listBox12[k];
                const std::string& n = s.listBox13[k];
                const std::string oldLine = o.substr(o.find(',') + 1);
                const std::string newLine = n.substr(n.find(',') + 1);
                const BaseValues ob = BaseOf(oldLine), nb = BaseOf(newLine);
                const long double dE = nb.e - ob.e, dN = nb.n - ob.n;
                const long double dH = (nb.h + nb.antenna) - (ob.h + ob.antenna);
                if (lines[index] == oldLine) {
                    lines[index] = newLine;
                } else {
                    // The record changed since the entry was queued (an earlier change of the same
                    // base): the differences go onto the line as it reads now.
                    BaseValues cur = BaseOf(lines[index]);
                    cur.name = nb.name;
                    cur.e += dE;
                    cur.n += dN;
                    cur.h += nb.h - ob.h;
                    cur.antenna += nb.antenna - ob.antenna;
                    lines[index] = BaseLineOf(cur, inverse);
                }
                for (std::size_t j = index + 1; j < lines.size(); ++j) {
                    if (((j - index) & 255) == 0) s.events().processPendingEvents();
                    if (IsBaseLine(lines[j])) break;
                    if (Contains(lines[j], "VRS")) continue;  // a network solution: no base of its own
                    lines[j] = ShiftLine(CutPoint(lines[j]), dE, dN, dH, inverse);
                }
            }
        }
    } catch (...) {
        // Nothing of the command stays: the record list and the queues are as they were.
        e = before;
        throw;
    }
    // 3: the rebuild.
    if (s.drawing) s.drawing->purge(s);
    s.listBox1.assign(std::move(lines));
    s.listBox0.clear();
    s.listBox14.clear();
    s.listBox12.clear();
    s.listBox13.clear();
    s.grids.grid0.deleteMarks.clear();
    s.views().recordsChanged();
    Doldur(s);
    GpsGrid(s);
    Sbyaz(s);
    e.prcBtnEnabled = false;
    View(s).setPrcBtnEnabled(false);
}

}  // namespace tv
