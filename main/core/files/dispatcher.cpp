#include "main/core/files/dispatcher.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "main/core/geodesy/geoid.h"
#include "main/core/views/grids.h"
#include "main/core/settings/language.h"
#include "main/core/project/project_archive.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/settings/settings.h"
#include "main/core/project/shared_helpers.h"
#include "main/core/text/text.h"

namespace tv {

// What an open changes of the project before its reader runs, kept to be put back when the
// file gives no record.
struct ProjectAside {
    bool recordsMoved = false;
    RecordList records;
    std::vector<std::string> listBox12, listBox13, listBox14;
    std::string previousBase, code;
    ProjectionState proj;
    bool pendingChange1 = false, pendingChange2 = false, totalStationJob = false;
    double timeShift = 0;
    std::string od1FileName, initialFolder, saveDialogFolder, currentFileName, caption;
    int activeTab = 0;
    std::array<std::string, 3> panels;
};

namespace {

constexpr const char* kProduct = "Tarvoline";

// Message texts of the LanguageTable used here.
constexpr int kTextWarning = 55;
constexpr int kTextNotFound = 57;
constexpr int kTextUnsupported = 60;
constexpr int kTextWrongStructure = 61;

std::string FileMessage(const Session& s, const std::string& file, int text) {
    return file + "\r" + LangText(s, text);
}

void Refuse(const Session& s, PreparedRead& r, std::string message) {
    r.action = PreparedRead::Action::Refuse;
    r.routine.clear();
    r.lines.clear();
    r.checked.reset();
    r.message = std::move(message);
    r.caption = LangText(s, kTextWarning);
    r.flags = mb::OK | mb::IconWarning;
}

constexpr int kTextLine = 68;

// The message of a file that gave no record (no LanguageTable text says it).
std::string NoPointText(const Session& s) {
    return s.mirror.language == kLanguageEnglish
               ? "No GNSS points were found in the file; the project is unchanged."
               : "Dosyada GNSS noktas\xC4\xB1 bulunamad\xC4\xB1; proje de\xC4\x9Fi\xC5\x9Fmedi.";
}

// The first line (up to the first CR or LF).
bool ReadFirstLine(const std::filesystem::path& p, std::string& out, std::string& error) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    out.clear();
    char buffer[4096];
    while (in) {
        in.read(buffer, sizeof buffer);
        std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            if (buffer[i] == '\r' || buffer[i] == '\n') return true;
            out.push_back(buffer[i]);
        }
    }
    if (in.bad()) {
        error = "read error";
        return false;
    }
    return true;
}

struct RawKeyword {
    const char* keyword;
    const char* routine;
    bool decimalComma;
    bool nuwa;
};

// The RAW first-line keywords in test order: the first that the line contains decides.
constexpr std::array<RawKeyword, 15> kRawKeywords{{
    {"GINTEC,Model", "rw1dosya", true, false},
    {"JOB,FV", "rw2dosya", false, false},
    {"HCVS,", "rw3dosya", false, false},
    {"CSVS,VS", "rw4dosya", false, false},
    {"--SurvX ", "rw6dosya", false, false},
    {"--SurPad ", "rw7dosya", false, false},
    {"--tSurvey ", "rw7dosya", false, false},
    {"--DiMap Pro", "rw8dosya", false, false},
    {"CS,CO", "rw8dosya", false, false},
    {"JB,NM", "rw8dosya", false, false},
    {"--Survey Master ", "rw9dosya", false, false},
    {"--SurPro ", "rw10dosya", false, false},
    {"--Nuwa", "rw11dosya", false, true},
    {"--M-Survey", "rw11dosya", false, false},
    {"Model=SPod", "rw12dosya", false, false},
}};

const char* RoutineOfKind(int kind) {
    switch (kind) {
        case KindRw5: return "rw5dosya";
        case KindCst: return "cstdosya";
        case KindTsj: return "tsjdosya";
        case KindGpx: return "gpxdosya";
        case KindUpt:
        case KindLog: return "uptdosya";
        case KindNcn: return "ncndosya";
        case KindXyz: return "xyzdosya";
        case KindTable: return "dosyaimport";
        case KindYjob: return "trcdosya";
        case KindCsv: return "csvdosya";
        case KindPd: return "pddosya";
        case KindDb: return "dbdosya";
        case KindSat: return "satdosya";
        default: return nullptr;
    }
}

void PrepareRaw(const Session& s, const std::filesystem::path& p, PreparedRead& r) {
    std::string first, error;
    if (!ReadFirstLine(p, first, error)) return Refuse(s, r, r.file + "\r" + error);
    for (const auto& k : kRawKeywords) {
        if (first.find(k.keyword) != std::string::npos) {
            r.routine = k.routine;
            r.decimalCommaJob = k.decimalComma;
            r.nuwaJob = k.nuwa;
            return;
        }
    }
    if (first.find("FieldGenius") != std::string::npos) {
        std::string bytes;
        if (!ReadWholeFile(p, bytes, error)) return Refuse(s, r, r.file + "\r" + error);
        r.lines = SplitTextLines(bytes);
        r.totalStationJob = false;
        for (const auto& l : r.lines)
            if (l.find("--EDM Mode:") != std::string::npos) {
                r.totalStationJob = true;
                break;
            }
        r.routine = r.totalStationJob ? "rw0dosya" : "rw1dosya";
        return;
    }
    Refuse(s, r, FileMessage(s, r.file, kTextWrongStructure));
}

void PrepareJxl(const Session& s, const std::filesystem::path& p, PreparedRead& r) {
    std::string bytes, error;
    if (!ReadWholeFile(p, bytes, error)) return Refuse(s, r, r.file + "\r" + error);
    r.lines = SplitTextLines(bytes);
    // A file of fewer than two lines cannot be told apart: it is not of the expected structure.
    if (r.lines.size() < 2) return Refuse(s, r, FileMessage(s, r.file, kTextWrongStructure));
    r.routine = r.lines[1].find("\"Survey Pro\"") != std::string::npos ? "jxldosya" : "jxldosya1";
}

// The base position of a project archive from its first record line: the sixth token is the
// ellipsoidal height; a base line has latitude and longitude as ninth and tenth tokens, a
// point line as eighteenth and nineteenth.
bool ArchiveBasePosition(const std::string& firstLine, PreparedRead& r) {
    std::string line = firstLine;
    std::string token;
    for (int i = 1; i <= 6; ++i) token = NextToken(line);
    r.ellHeight = token;
    std::string lat, lon;
    if (IsBaseLine(firstLine)) {
        for (int i = 7; i <= 8; ++i) NextToken(line);
        lat = NextToken(line);
        lon = NextToken(line);
    } else {
        for (int i = 7; i <= 17; ++i) NextToken(line);
        lat = NextToken(line);
        lon = NextToken(line);
    }
    auto la = ParseReal(lat);
    auto lo = ParseReal(lon);
    if (!la || !lo) return false;
    r.latitude = *la;
    r.longitude = *lo;
    return true;
}

void PrepareArchive(const Session& s, const std::filesystem::path& p, PreparedRead& r) {
    std::string bytes, error;
    if (!ReadWholeFile(p, bytes, error)) return Refuse(s, r, r.file + "\r" + error);
    ArchiveEntry entry;
    if (ReadFirstArchiveEntry(bytes, s.dispatch.archiveEntryLimit, entry) != ArchiveError::None)
        return Refuse(s, r, FileMessage(s, r.file, kTextWrongStructure));
    bytes.clear();
    bytes.shrink_to_fit();
    r.lines = SplitTextLines(entry.data);
    if (r.lines.empty() || !ArchiveBasePosition(r.lines.front(), r))
        return Refuse(s, r, FileMessage(s, r.file, kTextWrongStructure));
    r.action = PreparedRead::Action::ProjectArchive;
}

void PrepareRtk(const Session& s, const std::filesystem::path& p, PreparedRead& r) {
    std::string first, error;
    if (!ReadFirstLine(p, first, error)) return Refuse(s, r, r.file + "\r" + error);
    if (first.find("Rem Version") != std::string::npos || first.find("NowBase") != std::string::npos) {
        r.routine = "datdosya";
        return;
    }
    if (StartsWith(first, "PK")) return PrepareArchive(s, p, r);
    // Neither a text job nor an archive: text 60 alone, under the product name, as an error.
    Refuse(s, r, LangText(s, kTextUnsupported));
    r.caption = kProduct;
    r.flags = mb::OK | mb::IconError;
}

void PrepareRecordList(const Session& s, const std::filesystem::path& p, PreparedRead& r) {
    std::string bytes, error;
    if (!ReadWholeFile(p, bytes, error)) return Refuse(s, r, r.file + "\r" + error);
    r.lines = SplitTextLines(bytes);
    r.action = PreparedRead::Action::RecordList;
}

// Steps before the reader.
void BeforeRead(Session& s, const std::string& file) {
    s.flags.totalStationJob = false;
    s.rec.interval = 1;
    for (int tab = 1; tab <= 6; ++tab) s.views().setTabVisible(tab, false);

    s.dispatch.saveDialogFolder = file;
    s.currentFileName = file;

    std::error_code ec;
    std::filesystem::remove(s.tempFolder / "tmp.html", ec);
    s.flags.timeShift = 0;
    s.rec.previousBaseEasting.clear();
    s.rec.previousBaseNorthing.clear();
    s.listBox0.clear();
    s.dispatch.readerLine = 0;
    if (s.drawing) s.drawing->purge(s);

    s.rec.baseRecord = false;
    s.rec.realBase = false;
    ClearRw5JobFlags(s);

    int zw = s.settings().readInt("ZW", 0);
    if (zw < ZoneTm3 || zw > ZoneCustom) zw = ZoneTm3;
    // Records added to a project whose zone is fixed join that zone, in its own mode (a zone
    // mode chosen since applies to the next project).
    if (!(AddingToProject(s) && s.proj.projectionSet && !s.listBox1.empty())) s.proj.zoneMode = zw;
    s.live.zoneChoice = zw;
}

void ReadArchive(Session& s, PreparedRead& r) {
    s.rec.ellHeight = r.ellHeight;
    const double n = GeoidUndulation(s, 0, r.longitude, r.latitude);
    s.status().setPanelText(2, "N=h-H=" + FormatFixed(n, 3, 3) + "m");
    s.rec.latitude = GeneralNumber(r.latitude);
    s.rec.longitude = GeneralNumber(r.longitude);
    // The archive's first line fixes the zone of a new project; records added to a project
    // keep the project's zone.
    if (s.listBox1.empty()) s.proj.projectionSet = false;
    GridKoord(s);
    gpsdosya(s);
}

void RunRead(Session& s, PreparedRead& r) {
    switch (r.action) {
        case PreparedRead::Action::Reader: {
            const ReaderFn* fn = s.readers.find(r.routine);
            if (!fn) return;  // checked when the file was prepared
            s.listBox0 = std::move(r.lines);
            if (r.kind == KindRaw) {
                s.flags.totalStationJob = r.totalStationJob;
                s.flags.decimalCommaJob = r.decimalCommaJob;
                s.flags.nuwaJob = r.nuwaJob;
            }
            // What the check loaded is the reader's for this read only.
            struct Handed {
                Session& s;
                ~Handed() { s.dispatch.checked.reset(); }
            } handed{s};
            s.dispatch.checked = std::move(r.checked);
            (*fn)(s);
            return;
        }
        case PreparedRead::Action::RecordList:
            s.listBox0 = std::move(r.lines);
            gpsdosya(s);
            return;
        case PreparedRead::Action::ProjectArchive:
            s.listBox0 = std::move(r.lines);
            ReadArchive(s, r);
            return;
        case PreparedRead::Action::Refuse:
            return;
    }
}

std::string ZoneLabel(const char* prefix, long double cm) {
    return std::string(prefix) + GeneralNumber(std::fabs(cm)) + "\xC2\xB0" + (cm > 0 ? "E" : "W");
}

// Steps after the reader; they also run after a reader failed, so the project stays visible.
void AfterRead(Session& s, const std::string& file) {
    s.dispatch.saveButtonVisible = true;
    s.views().setKaydetVisible(true);
    s.currentFileName = file;
    s.od1.initialFolder = PathToUtf8(PathFromUtf8(file).parent_path());
    s.views().setTabControlEnabled(true);

    s.dispatch.addEntryVisible = true;
    s.dispatch.rowPopupVisible = false;

    s.koord.cbDatum = 0;
    s.koord.cbTip = 2;

    ProjectionState& p = s.proj;
    p.k0 = 1;
    p.a = 6378137.0L;
    p.f = 1.0L / 298.257223563L;
    auto zeroTowgs84 = [&p] { p.towgs84Scale = p.dx = p.dy = p.dz = p.rx = p.ry = p.rz = 0; };
    switch (p.zoneMode) {
        case ZoneUtm6:
            s.dispatch.zoneLabel = ZoneLabel("ITRF-TM 6\xC2\xB0", p.centralMeridian);
            zeroTowgs84();
            break;
        case ZoneCustom:
            p.projString = s.settings().readString("Datum", "ITRF");
            s.dispatch.zoneLabel = "CUSTOM";
            break;
        default:
            p.zoneScale = 1;
            s.dispatch.zoneLabel = ZoneLabel("ITRF-TM 3\xC2\xB0", p.centralMeridian);
            zeroTowgs84();
            break;
    }
    PrepareEllipsoid(p, p.zoneScale);

    s.status().setPanelText(0, "Cri.:" + FormatFixed(s.mirror.distanceCriterion, 3, 2) + "m " +
                                   (s.live.fixOnly ? "[FIX]" : "[ALL]"));
    s.status().setPanelText(1, s.dispatch.zoneLabel);

    Doldur(s);

    KoordinatTabState& k = s.koord;
    if (p.zoneMode == ZoneCustom) {
        k.choicesVisible = false;
        k.totalStationChoiceVisible = s.flags.totalStationJob;
    } else {
        k.choicesVisible = true;
        NarrowZoneList(k, p.centralMeridian);
    }

    if (s.flags.totalStationJob) {
        for (int tab = 1; tab <= 6; ++tab) s.views().setTabVisible(tab, tab == 4);
        s.status().setPanelText(0, "");
        s.status().setPanelText(1, "");
        k.totalStationChoiceVisible = true;
        s.views().setActiveTab(4);
    } else {
        k.outputPanelVisible = true;
        k.totalStationChoiceVisible = false;
        GpsGrid(s);
        s.views().setActiveTab(1);
        PageChange(s);
    }
}

// The session's dialogs during a read, counting what the reader shows or asks.
class CountingDialogs : public DialogPort {
public:
    explicit CountingDialogs(Session& s) : s_(s), inner_(s.ports.dialogs) { s_.ports.dialogs = this; }
    ~CountingDialogs() override { s_.ports.dialogs = inner_; }
    CountingDialogs(const CountingDialogs&) = delete;
    CountingDialogs& operator=(const CountingDialogs&) = delete;
    int messageBoxWide(const std::string& text, const std::string& caption, unsigned flags) override {
        ++shown;
        return inner_->messageBoxWide(text, caption, flags);
    }
    void showMessage(const std::string& text) override {
        ++shown;
        inner_->showMessage(text);
    }
    bool inputBox(const std::string& caption, const std::string& prompt, std::string& value) override {
        ++shown;
        return inner_->inputBox(caption, prompt, value);
    }
    int shown = 0;

private:
    Session& s_;
    DialogPort* inner_;
};

// A read holds the hourglass and the disabled tab control, and restores both however it ends.
class ReadScope {
public:
    explicit ReadScope(Session& s) : s_(s) {
        s_.dispatch.reading = true;
        s_.cursor().setBusy(true);
        s_.views().setTabControlEnabled(false);
    }
    ~ReadScope() {
        s_.views().setTabControlEnabled(true);
        s_.cursor().setBusy(false);
        s_.dispatch.reading = false;
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    Session& s_;
};

bool IsValidUtf8(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size()) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > t.size()) return false;
        if (len == 2 && c < 0xC2) return false;
        for (std::size_t j = 1; j < len; ++j)
            if ((static_cast<unsigned char>(t[i + j]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Sets the project aside; the open command moves its record list and the lists it empties.
std::shared_ptr<ProjectAside> TakeAside(Session& s, bool moveRecords) {
    auto a = std::make_shared<ProjectAside>();
    a->recordsMoved = moveRecords;
    if (moveRecords) {
        a->records = std::move(s.listBox1);
        s.listBox1.clear();
        a->listBox12 = s.listBox12;
        a->listBox13 = s.listBox13;
        a->listBox14 = s.listBox14;
    }
    a->previousBase = s.rec.previousBase;
    a->code = s.rec.code;
    a->proj = s.proj;
    a->pendingChange1 = s.flags.pendingChange1;
    a->pendingChange2 = s.flags.pendingChange2;
    a->totalStationJob = s.flags.totalStationJob;
    a->timeShift = s.flags.timeShift;
    a->od1FileName = s.od1.fileName;
    a->initialFolder = s.od1.initialFolder;
    a->saveDialogFolder = s.dispatch.saveDialogFolder;
    a->currentFileName = s.currentFileName;
    a->caption = s.dispatch.caption;
    a->activeTab = s.views().activeTab();
    for (int i = 0; i < 3; ++i) a->panels[static_cast<std::size_t>(i)] = s.status().panelText(i);
    return a;
}

// Puts the project back as it was before the open, and shows it again.
void PutAsideBack(Session& s, ProjectAside& a) {
    if (a.recordsMoved) {
        s.listBox1 = std::move(a.records);
        s.listBox12 = std::move(a.listBox12);
        s.listBox13 = std::move(a.listBox13);
        s.listBox14 = std::move(a.listBox14);
    }
    s.rec.previousBase = a.previousBase;
    s.rec.code = a.code;
    const int zoneMode = s.proj.zoneMode;  // as the read took it from the settings
    s.proj = a.proj;
    s.proj.zoneMode = zoneMode;
    s.flags.pendingChange1 = a.pendingChange1;
    s.flags.pendingChange2 = a.pendingChange2;
    s.flags.totalStationJob = a.totalStationJob;
    s.flags.timeShift = a.timeShift;
    s.od1.fileName = a.od1FileName;
    s.od1.initialFolder = a.initialFolder;
    s.dispatch.saveDialogFolder = a.saveDialogFolder;
    s.currentFileName = a.currentFileName;
    s.dispatch.caption = a.caption;
    s.views().setCaption(a.caption);
    s.listBox0.clear();
    // The tabs hidden (and the drawing purged) for the read come back with the views of the
    // records, on the tab that was shown.
    if (!s.listBox1.empty() || s.flags.totalStationJob) {
        Doldur(s);
        if (!s.flags.totalStationJob) GpsGrid(s);
        s.views().setActiveTab(a.activeTab);
        PageChange(s);
    }
    for (int i = 0; i < 3; ++i) s.status().setPanelText(i, a.panels[static_cast<std::size_t>(i)]);
    s.status().setProgress(0);
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& p, std::string& out, std::string& error) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    out.clear();
    if (size > 0) {
        out.resize(static_cast<std::size_t>(size));
        in.read(out.data(), size);
        out.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        error = "read error";
        return false;
    }
    return true;
}

PreparedRead PrepareRead(const Session& s, const std::string& file) {
    PreparedRead r;
    r.file = file;
    const std::filesystem::path p = PathFromUtf8(file);
    r.kind = FileKindOfExtension(p);
    if (r.kind == KindNone) {
        Refuse(s, r, FileMessage(s, file, kTextUnsupported));
        return r;
    }
    std::error_code ec;
    if (!std::filesystem::exists(p, ec) || std::filesystem::is_directory(p, ec)) {
        Refuse(s, r, FileMessage(s, file, kTextNotFound));
        return r;
    }
    r.action = PreparedRead::Action::Reader;
    switch (r.kind) {
        case KindJxl: PrepareJxl(s, p, r); break;
        case KindRtk: PrepareRtk(s, p, r); break;
        case KindRaw: PrepareRaw(s, p, r); break;
        case KindGps: PrepareRecordList(s, p, r); break;
        default: r.routine = RoutineOfKind(r.kind); break;
    }
    // A kind whose reader is not in the table is an unknown file.
    if (r.action == PreparedRead::Action::Reader && !s.readers.find(r.routine))
        Refuse(s, r, FileMessage(s, file, kTextUnsupported));
    if (r.action == PreparedRead::Action::Reader)
        if (const ReaderCheckFn* check = s.readers.findCheck(r.routine)) {
            ReaderCheck c = (*check)(s, p);
            if (!c.refusal.empty())
                Refuse(s, r, file + "\r" + c.refusal);
            else
                r.checked = std::move(c.loaded);
        }
    return r;
}

void ShowRefusal(Session& s, const PreparedRead& r) { MessageBoxWide(s.dialogs(), r.message, r.caption, r.flags); }

void OpenByName(Session& s, const std::filesystem::path& file) {
    if (s.dispatch.reading) return;  // reading is not re-entrant
    const std::string name = PathToUtf8(file);
    PreparedRead r;
    if (s.dispatch.prepared && s.dispatch.prepared->file == name)
        r = std::move(*s.dispatch.prepared);
    else
        r = PrepareRead(s, name);
    s.dispatch.prepared.reset();
    if (r.action == PreparedRead::Action::Refuse) {
        if (s.dispatch.aside) PutAsideBack(s, *s.dispatch.aside);
        s.dispatch.aside.reset();
        ShowRefusal(s, r);
        return;
    }
    if (!s.dispatch.aside) s.dispatch.aside = TakeAside(s, false);
    s.od1.fileName = name;
    s.dispatch.saveDialogFolder = name;
    s.dispatch.caption = std::string(kProduct) + " - " + name;
    s.views().setCaption(s.dispatch.caption);
    s.dispatch.prepared = std::move(r);
    yukle(s);
}

void yukle(Session& s) {
    if (s.dispatch.reading) return;
    const std::string file = s.od1.fileName;
    PreparedRead r;
    if (s.dispatch.prepared && s.dispatch.prepared->file == file)
        r = std::move(*s.dispatch.prepared);
    else
        r = PrepareRead(s, file);
    s.dispatch.prepared.reset();
    std::shared_ptr<ProjectAside> aside = std::move(s.dispatch.aside);
    s.dispatch.aside.reset();
    if (r.action == PreparedRead::Action::Refuse) {
        if (aside) PutAsideBack(s, *aside);
        ShowRefusal(s, r);
        return;
    }
    if (!aside) aside = TakeAside(s, false);

    std::string failure;
    bool failed = false;
    bool noRecord = false;
    bool readerSpoke = false;
    {
        ReadScope scope(s);
        BeforeRead(s, file);
        const std::size_t additionsBefore = s.listBox1.additions();
        try {
            CountingDialogs counting(s);
            struct Spoke {
                CountingDialogs& c;
                bool& spoke;
                ~Spoke() { spoke = c.shown > 0; }
            } spoke{counting, readerSpoke};
            RunRead(s, r);
        } catch (const std::exception& e) {
            failed = true;
            failure = ReaderFailureText(s, ExceptionText(e));
        } catch (...) {
            failed = true;
            failure = ReaderFailureText(s, "Unknown exception");
        }
        // A file that gives no record (and is no total-station job) changes nothing of the
        // project: it is put back as it was before the open.
        noRecord = !s.flags.totalStationJob && s.listBox1.additions() == additionsBefore;
        if (noRecord)
            PutAsideBack(s, *aside);
        else
            AfterRead(s, file);
    }
    if (failed)
        s.dialogs().showMessage(failure);
    else if (noRecord && !readerSpoke)  // a reader that told why it read nothing has said enough
        MessageBoxWide(s.dialogs(), file + "\r" + NoPointText(s), LangText(s, kTextWarning), mb::OK | mb::IconWarning);
    // Files dropped while this read ran were only queued; unless a drain runs that opens
    // them, they are opened now, one after another.
    if (!s.dispatch.draining && !s.dispatch.dropQueue.empty()) OpenDroppedFiles(s);
}

std::string ExceptionText(const std::exception& e) {
    std::string_view what = e.what();
    if (IsValidUtf8(what)) return std::string(what);
    return Cp1254ToUtf8(what);
}

std::string ReaderFailureText(const Session& s, std::string_view text) {
    std::string where = s.currentFileName;
    if (s.dispatch.readerLine > 0)
        where += ", " + LangText(s, kTextLine) + " " + std::to_string(s.dispatch.readerLine);
    return where + ": " + std::string(text);
}

void ShowReaderFailure(Session& s, std::string_view text) { s.dialogs().showMessage(ReaderFailureText(s, text)); }

void ShowReaderFailure(Session& s, const std::exception& e) { ShowReaderFailure(s, ExceptionText(e)); }

bool AddingToProject(const Session& s) { return s.flags.addMode == 1 || s.dispatch.draining; }

void SetProjectAside(Session& s) { s.dispatch.aside = TakeAside(s, true); }

void RunGuarded(Session& s, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        s.dialogs().showMessage(ExceptionText(e));
    } catch (...) {
        s.dialogs().showMessage("Unknown exception");
    }
}

}  // namespace tv
