#pragma once
// The project's views as data: the RTK grid (Grid0), the Poligon grid (Grid1) of averaged
// points, the Detay grid (Grid2) of single points, the coordinate list and the NCN lists,
// and the tab change that rebuilds them.
//
// The grids hold display copies only: the RTK grid keeps the record lines it was filled
// from, the Poligon grid its averaged points, the Detay grid its detail lines. Cells are
// cut from these on demand (GridRowAt), so a grid of 10^6 rows costs one text per row.
// Cell texts are CP1254 bytes; titles are UTF-8 (they come from the language table).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/core/project/line_list.h"

namespace tv {

class Session;

enum GridId : int { Grid0 = 0, Grid1 = 1, Grid2 = 2 };

inline constexpr int kGrid0Columns = 20;
inline constexpr int kGrid1Columns = 17;
inline constexpr int kGrid2Columns = 13;

// Design column widths (pixels) and the settings subkey each grid keeps its widths under.
const std::vector<int>& GridDesignWidths(int grid);
const char* GridSettingsSection(int grid);  // "RAW", "POL", "DET"

// A cell's own background: none (the row bands show), or one of two system colours.
enum class CellBack : std::uint8_t { None, ButtonFace, Window };

// A second colour laid over a cell.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool set = false;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kGrey{128, 128, 128, true};
inline constexpr Rgb kMoneyGreen{192, 220, 192, true};
inline constexpr Rgb kSkyBlue{166, 202, 240, true};
inline constexpr Rgb kYellow{255, 255, 0, true};
inline constexpr Rgb kRed{255, 0, 0, true};  // a row queued for deletion

struct GridRow {
    std::vector<std::string> cells;  // CP1254
    std::vector<CellBack> back;
    std::vector<Rgb> gradient;
    bool base = false;  // an RTK row made from a base line
};

// ---- Row contents as functions of the lines ----

// The RTK grid row of record line `index`. A base line (IsBaseLine) gives a base row.
// With vrsAsRtk every "VRS" (any case) is shown as "RTK".
GridRow RtkRow(std::string_view line, std::size_t index, bool vrsAsRtk);
// The Detay grid row of a detail line.
GridRow DetayRow(std::string_view detailLine);

// An averaged point: two measurements (detail lines, earlier first), the name, the means.
struct AveragedPoint {
    std::array<std::string, 2> lines;
    std::string name;                  // the shorter trimmed name of the two
    std::string meanE, meanN, meanH;   // "%15.3f" trimmed
};
// Row `occupation` (0 or 1) of an averaged point in the Poligon grid.
GridRow PoligonRow(const AveragedPoint& p, int occupation);

// Titles (UTF-8) of the grids in the session's language and flags.
std::vector<std::string> RtkTitles(const Session& s);
std::vector<std::string> PoligonTitles(const Session& s);
std::vector<std::string> DetayTitles(const Session& s);

// ---- The grids' data in the session ----

struct RtkGridData {
    LineList lines;                     // the record list's lines as filled (shared, not copied)
    bool vrsAsRtk = false;              // VrsAsRtkFlag at the fill
    std::vector<bool> deleteMarks;      // per data row: queued for deletion (shown red)
    std::vector<std::string> titles;
};
struct PoligonGridData {
    std::vector<AveragedPoint> points;  // two rows each
    std::vector<std::string> titles;
};
struct DetayGridData {
    std::vector<std::string> lines;     // detail lines, in date and time order
    std::vector<std::string> titles;
};

// The selection dialog TForm_Polsec: a check list (display texts) and, per item, the
// measurement's detail line. Items stay in detail-line order, so item i always belongs
// to measurement i.
struct PolsecState {
    std::string caption;                // UTF-8
    std::vector<std::string> items;     // CP1254 display texts
    std::vector<std::string> lines;     // CP1254 detail lines
    std::vector<bool> checked;
};

// Asks the user which two measurements of a group count. The implementation shows the
// dialog modally and returns once PolsecCloseQuery allowed the close.
class PolsecPort {
public:
    virtual ~PolsecPort() = default;
    virtual void choose(Session& s, PolsecState& state) = 0;
};

// The close rule of TForm_Polsec: exactly two checked items close the dialog; otherwise
// the warning (texts 85, 84) is shown and the dialog stays open.
bool PolsecCloseQuery(Session& s, const std::vector<bool>& checked);

// Views of later steps that Doldur and PageChange reach. Each is optional: the owner of
// that view sets it when it exists.
struct LaterViews {
    std::function<void(Session&)> koordTab;       // the Koordinat tab
    std::function<void(Session&)> koordinatShown; // the Koordinat tab's own steps of a tab change
    std::function<void(Session&)> quonCadCizim;   // the CAD drawing
    std::function<void(Session&)> quonCadCizim1;  // the total-station drawing (from ListBox13)
    std::function<void(Session&)> cadExecute914;  // the drawing tab shown
    std::function<void(Session&)> gogHtm;         // the web-map page
    std::function<void(Session&)> kml;            // the KML lines
    std::function<void(Session&)> resetOutputChoices;  // datum "ITRF", type "Grid", degree format off
    std::function<void(Session&, const std::string&)> showMapPage;  // load a local page (UTF-8 path)
    std::function<void(Session&)> rowEdit;        // SatDuz1Click
};

struct GridViews {
    RtkGridData grid0;
    PoligonGridData grid1;
    DetayGridData grid2;
    // Display order of each grid (row -> data row); empty means the data order.
    std::array<std::vector<std::size_t>, 3> order;
    // The column and direction of each grid's last sort (the header's sort indicator).
    std::array<int, 3> sortColumn{0, 0, 0};
    std::array<bool, 3> sortAscending{true, true, true};
    std::array<int, 3> searchColumn{2, 0, 0};
    int grid0MouseY = 0;
    PolsecState polsec;
    PolsecPort* polsecPort = nullptr;  // null: the automatic choice (first and last)
    LaterViews later;
};

// ---- Rows of the grids in display order ----

std::size_t GridRowCount(const Session& s, int grid);
GridRow GridRowAt(const Session& s, int grid, std::size_t row);
// One cell of a display row, as GridRowAt shows it, without cutting the rest of the row.
std::string GridCellAt(const Session& s, int grid, std::size_t row, int column);
// The data row shown at a display row (for column 0 of the RTK grid: the record index).
std::size_t GridDataRow(const Session& s, int grid, std::size_t row);
const std::vector<std::string>& GridTitles(const Session& s, int grid);

enum class SortMode { Number, Text, Auto };
// Sorts the grid's display order on one column (stable). The RTK grid sorts its column 0 by
// number; other columns compare as numbers when every cell is one (Auto), else as text.
void SortGrid(Session& s, int grid, int column, bool ascending, SortMode mode = SortMode::Auto);
// The first display row at or after `from` (wrapping) whose cell in `column` contains
// `text` (ASCII case ignored); nothing when no row matches.
std::optional<std::size_t> FindInGrid(const Session& s, int grid, int column, std::string_view text,
                                      std::size_t from);

// ---- Commands ----

// Rebuilds the coordinate list, the Poligon and Detay grids and the NCN lists from the
// record list, then the later views.
void Doldur(Session& s);
// Decides one group of measurements (detail lines of one spot, any order): appends to
// details, or to points/coordinate lines when a pair is averaged.
struct KoryazOutput {
    std::vector<std::string> details;          // detail lines
    std::vector<AveragedPoint> points;
    std::vector<std::string> averagedLines;    // for ListBox2 and ListBox10
};
void Koryaz(Session& s, std::vector<std::string>& groupList, KoryazOutput& out);
// Fills the RTK grid from the record list.
void GpsGrid(Session& s);
// The tab control's change: rebuilds stale views and refuses tabs whose view is empty.
void PageChange(Session& s);

// Cell-click and mouse events of the grids.
void GridCanClickCell(Session& s, int grid, int column);
void Grid0MouseMove(Session& s, int y);
void ListBox1DblClick(Session& s);

// Whole seconds since 1899-12-30 of "yyyy-mm-dd" and "hh:mm:ss"; raises ConversionError.
long long DateTimeSeconds(std::string_view date, std::string_view time);
// Lines composed for the coordinate and NCN lists.
std::string DetailPointLine(std::string_view detailLine);

}  // namespace tv
