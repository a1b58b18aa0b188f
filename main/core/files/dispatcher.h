#pragma once
// The road of one file to its reader: file kinds, the open commands and the dispatcher.

#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Session;

// A reader reads Session::currentFileName (and, for some kinds, Session::listBox0)
// into the project through CurrentRecord and Stryaz.
using ReaderFn = std::function<void(Session&)>;
// What a reader's look at its file found before anything of the project changes: an empty
// refusal when the reader can read it, else why not (a text for the refusal, after the
// file's path); loaded may hold what the look read, which the reader then takes from
// DispatchState::checked instead of reading the file a second time.
struct ReaderCheck {
    std::string refusal;
    std::shared_ptr<void> loaded;
};
using ReaderCheckFn = std::function<ReaderCheck(const Session&, const std::filesystem::path&)>;

// Readers by their routine name ("rw5dosya", "jxldosya", "rw2dosya", ...). The readers
// library fills it (RegisterReaders, main/readers/reader_table.h); a name without a row
// is refused as an unknown file.
struct ReaderTable {
    std::map<std::string, ReaderFn> byName;
    // Readers that look at their file before the project is touched (optional).
    std::map<std::string, ReaderCheckFn> checkByName;
    const ReaderFn* find(const std::string& name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : &it->second;
    }
    const ReaderCheckFn* findCheck(const std::string& name) const {
        auto it = checkByName.find(name);
        return it == checkByName.end() ? nullptr : &it->second;
    }
};

// File kinds by extension.
enum FileKind : int {
    KindNone = 0,
    KindRw5 = 1,
    KindJxl = 2,
    KindRtk = 3,
    KindRaw = 4,
    KindCst = 5,
    KindTsj = 6,
    KindGpx = 7,
    KindUpt = 8,
    KindLog = 9,
    KindNcn = 11,
    KindGps = 12,
    KindXyz = 13,
    KindTable = 14,
    KindYjob = 15,
    KindCsv = 16,
    KindPd = 17,
    KindDb = 18,
    KindSat = 19,
};

// The main window's open dialog: its file name is the current file of the whole reading chain.
struct OpenDialogState {
    std::string fileName;       // UTF-8 path; the file the readers read
    std::string initialFolder;  // UTF-8 folder the next showing starts in
    std::string filter;         // "description|patterns|..." as the edition sets it; empty: every kind
};

// What the open dialog is shown with.
struct OpenDialogRequest {
    int addMode = 0;
    std::string acceptText;  // LanguageTable text 22 (open) or 50 (add)
    std::string cancelText;  // LanguageTable text 23
    std::string filter;
    std::string initialFolder;
};
// Shows the open dialog; the chosen path (UTF-8), or nothing when cancelled.
using OpenDialogFn = std::function<std::optional<std::string>(const OpenDialogRequest&)>;

// A file looked at before anything of the project changes: which reader reads it, with
// what loaded first, or why it is refused.
struct PreparedRead {
    enum class Action { Reader, RecordList, ProjectArchive, Refuse };
    Action action = Action::Refuse;
    std::string file;  // UTF-8 path
    int kind = KindNone;
    std::string routine;  // reader routine name (Action::Reader)
    bool decimalCommaJob = false;
    bool nuwaJob = false;
    bool totalStationJob = false;
    std::vector<std::string> lines;  // loaded into the raw-line list before the reader
    std::shared_ptr<void> checked;   // what the reader's check loaded (ReaderCheck::loaded)
    // Project archive: the base position taken from its first line.
    std::string ellHeight;
    double latitude = 0, longitude = 0;
    // Refusal: the message box to show.
    std::string message, caption;
    unsigned flags = 0;
};

// The Koordinat tab's choices the dispatcher resets and narrows after every read.
struct KoordinatTabState {
    int cbDatum = 0;  // "ITRF", "ED50", "CUSTOM"
    int cbTip = 2;    // "Coğrafi", "Kartezyen", "Grid"
    // The full zone list ("zon.txt"): one CP1254 entry per 3° central meridian, index by
    // MeridianToZoneIndex. Filled with ZoneListItems() when empty.
    std::vector<std::string> zoneListFull;
    std::vector<std::string> cbZon;  // the list as shown (three entries after a read)
    int cbZonIndex = -1;             // selected entry of cbZon
    bool rgDilimEnabled = true;      // the 3°/6° choice
    bool choicesVisible = true;      // datum, type, zone, zone width and degree format choices
    bool totalStationChoiceVisible = false;  // "YDE"/"NCN"
    bool outputPanelVisible = true;
    // The radio choices and the enabled states of the output choices (koord_tab.h).
    int rgDilim = 0;   // zone width: "3°", "6°"
    int rgDer = -1;    // degree format: "Ondalık", D°M'S", "GPX"; none chosen at start
    int rgTip = 0;     // grid order: "Pt,E,N,h", "Pt,N,E,h", "E,N,h,Pt"
    bool cbZonEnabled = true;
    bool rgDerEnabled = false;
    bool rgTipEnabled = true;
    int rg1 = 0;  // total-station output: "YDE", "NCN"
};

struct ProjectAside;  // dispatcher.cpp

// State of the opening commands and the dispatcher.
struct DispatchState {
    bool reading = false;              // a read runs (reading is not re-entrant)
    bool draining = false;             // dropped files are being opened
    std::deque<std::string> dropQueue;  // dropped files waiting, UTF-8 paths
    std::string saveDialogFolder;      // the save dialog's initial folder
    bool saveButtonVisible = false;    // "Kaydet"
    bool addEntryVisible = false;      // the application menu's "add" entry
    bool rowPopupVisible = false;      // "Satırı Sil", "Sat. Düzenle"
    std::string zoneLabel;             // status panel 1 after a read (UTF-8)
    std::size_t archiveEntryLimit = std::size_t(1) << 30;  // largest project-archive entry read
    std::optional<PreparedRead> prepared;  // looked at by an opening command, used by yukle
    std::string caption = "Tarvoline";  // the main window's caption as the opening commands set it
    // The project as it was before the open that runs: put back when the file gives no record.
    std::shared_ptr<ProjectAside> aside;
    // The line a reader is reading (1 = the first; 0: none), named in its error texts.
    std::size_t readerLine = 0;
    std::shared_ptr<void> checked;  // what the reader's check loaded, while that reader runs
};

// The kind of a file by its extension (0 = unsupported). ASCII case rules only.
int FileKindOfExtension(const std::filesystem::path& file);
// Looks at a file: its kind, whether it exists, which reader its first lines choose.
// Changes nothing of the session.
PreparedRead PrepareRead(const Session& s, const std::string& file);
// Shows a refusal's message box.
void ShowRefusal(Session& s, const PreparedRead& r);
// Opens a file without resetting the project (dropped files, the command line, after Open1Click).
void OpenByName(Session& s, const std::filesystem::path& file);
// The dispatcher: prepares the views, calls the reader of the current file's kind, rebuilds the views.
void yukle(Session& s);

// The open commands of the application menu.
void Open1Click(Session& s, const OpenDialogFn& showDialog);
void Ekle1Click(Session& s, const OpenDialogFn& showDialog);

// Dropped files queue and are opened one after the other.
void QueueDroppedFiles(Session& s, const std::vector<std::string>& files);
// Opens the queued files; returns at once when a read or another drain is running.
void OpenDroppedFiles(Session& s);

// A whole file as bytes (read at once, no copies); false with the system's reason.
bool ReadWholeFile(const std::filesystem::path& p, std::string& out, std::string& error);

// The command line as one path: each argument followed by a blank, joined, trimmed;
// a single argument is taken as it is.
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// Opens the command line's path after emptying the record list (nothing without arguments).
void OpenCommandLine(Session& s, const std::vector<std::string>& arguments);
// Opens Session::commandLineArguments once: they are taken out of the session, so a
// second call does nothing.
void OpenCommandLine(Session& s);

// The 120 entries of the zone list (CP1254): "180°", "177°W Z01", ..., " 33°E Z36", ..., "177°E Z60".
std::vector<std::string> ZoneListItems();
// Narrows the zone list to the three zones around the central meridian and selects the middle one.
void NarrowZoneList(KoordinatTabState& k, long double centralMeridian);

// Runs a command, showing any exception's text as the class library's default handler does.
void RunGuarded(Session& s, const std::function<void()>& command);
// An exception's text for a message box (UTF-8; CP1254 texts are converted).
std::string ExceptionText(const std::exception& e);
// A reader's error text as the user sees it: the file being read and, when the reader keeps
// DispatchState::readerLine, the line, before the text (UTF-8).
std::string ReaderFailureText(const Session& s, std::string_view text);
// Shows a reader's failure in a plain message box with ReaderFailureText.
void ShowReaderFailure(Session& s, std::string_view text);
void ShowReaderFailure(Session& s, const std::exception& e);
// True while a file is added to the project (the add command, dropped files): readers that
// empty the record list for a file of their own keep the project's records then.
bool AddingToProject(const Session& s);
// Sets the project aside before the open command resets it (moves the record list aside).
void SetProjectAside(Session& s);

// Lines of a text as a string list loads them: LF, a lone CR, or any run of CRs before an LF
// (CR LF, CR CR LF, ... as some field controllers write) end a line; a last line break adds
// no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);
// The index of the last byte of the line end that starts with the CR at index cr: the LF
// when only CRs stand between them, else cr itself.
std::size_t LineEndAfterCr(std::string_view text, std::size_t cr);
// UTF-8 text to a path and back.
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string PathToUtf8(const std::filesystem::path& p);

}  // namespace tv
