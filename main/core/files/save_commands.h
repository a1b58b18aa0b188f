#pragma once
// The save command of the main window (the button "Kaydet"): writes what the active tab
// shows in one of the formats that tab offers.
//
// Every branch writes through ReplaceFileKeepingBackup (project_archive.h): the new file goes
// under a temporary name beside the target and is renamed over it; an existing target is
// first copied to its path followed by ".~". A failed write leaves the old file untouched
// and is told with an error message.
//
// Tabs are numbered as MainViewPort::activeTab gives them: 1 RTK, 2 Poligon, 3 Detay,
// 4 Koordinat, 5 drawing, 6 map.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Session;

enum SaveTab : int {
    SaveTabRtk = 1,
    SaveTabPoligon = 2,
    SaveTabDetay = 3,
    SaveTabKoordinat = 4,
    SaveTabDrawing = 5,
    SaveTabMap = 6,
};

// The save dialog SD1 as the command sets and reads it. The filter is a list of
// "description|pattern" pairs joined by "|" (UTF-8); the filter index counts from 1.
struct SaveDialogState {
    std::string fileName;          // UTF-8; the chosen path after a confirmed dialog
    std::string defaultExtension;  // without the dot
    std::string filter;
    int filterIndex = 1;
    std::string initialFolder;     // UTF-8
};

// Shows the save dialog: true when the user confirmed it (fileName and filterIndex as left).
class SaveDialogPort {
public:
    virtual ~SaveDialogPort() = default;
    virtual bool execute(SaveDialogState& state) = 0;
};

// The formats the tab offers: sets the default extension, the filter and the preselected
// index of the dialog. False (state unchanged) for a tab without a save or a Koordinat
// choice that matches no format.
bool SetSaveFormats(const Session& s, int tab, SaveDialogState& state);

// The name and format after a confirmed dialog: a name whose extension is that of an offered
// format chooses that format; any other name gets the extension of the chosen format.
void FollowChosenFormat(SaveDialogState& state);

enum class SaveOutcome {
    Saved,          // written, the finished message shown
    Cancelled,      // the overwrite question was cancelled
    NothingToSave,  // "Kaydedilecek veri yok!" shown
    NotAvailable,   // the format is not available in this build (error shown)
    Failed,         // the write failed (error shown)
};

// The save after a confirmed dialog: the chosen path (UTF-8) and the filter index as the
// user left it. Sets CurrentFileName, asks before overwriting, writes the tab's branch and
// shows its messages.
SaveOutcome SaveByTab(Session& s, int tab, int filterIndex, const std::string& path);

// KaydetClick: offers the active tab's formats, shows the dialog and saves. Catches every
// exception and shows its text.
void KaydetClick(Session& s, SaveDialogPort& dialog, SaveDialogState& state);

// ---- Writers (bytes of each format) ----

// The grid as an HTML table: the titles as the header row, then the rows in display order.
std::string GridHtml(const Session& s, int grid);
// Writes the grid as an .xlsx workbook of one sheet at `file` (titles in row 1, then the rows
// in display order; cells holding plain decimal numbers as numbers with a format of the same
// decimals, the others as text). False with the error text.
bool WriteGridXlsx(const Session& s, int grid, const std::filesystem::path& file, std::string& error);
// A grid cell's text that is a plain decimal number ("-12.345", "07") as the workbook holds
// it: its value and the shape of the number format that shows it with the same digits,
// `places` integer places (more than one only for leading zeros: "00" for "07") and
// `decimals` ("0.000"). Texts with blanks around them (padded names), signs other than a
// leading "-", exponents or more than 15 significant digits (which a double cannot keep)
// stay texts: nothing.
struct XlsxNumber {
    double value = 0;
    std::size_t places = 1;
    std::size_t decimals = 0;
    std::string format() const;  // "0.000", "00", "0"
};
std::optional<XlsxNumber> XlsxNumberOfCell(std::string_view text);
// The NCN branch: replaces every "," of the list's lines by two blanks (in the list) and
// returns the lines, each followed by CR LF.
std::string NcnListText(std::vector<std::string>& lines);
// Lines each followed by CR LF, bytes unchanged.
std::string LinesText(const std::vector<std::string>& lines);

}  // namespace tv
