#include "tests/fuzz/harness.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "main/core/files/dispatcher.h"
#include "main/core/project/ports.h"
#include "main/core/project/project_archive.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"
#include "main/core/views/grids.h"
#include "main/core/views/koord_tab.h"
#include "main/readers/common/reader_table.h"
#include "main/readers/import/table_import.h"
#include "main/readers/import/table_sources.h"
#include "sorvane/adjustment.h"
#include "sorvane/formats.h"

namespace tv::fuzz {

namespace {

// Ports that answer at once and keep nothing but the settings.
class QuietDialogs : public DialogPort {
public:
    int messageBoxWide(const std::string&, const std::string&, unsigned flags) override {
        // Questions are answered with their first button (OK or Yes).
        const unsigned buttons = flags & mb::ButtonMask;
        return buttons == mb::YesNo || buttons == mb::YesNoCancel ? IDYES : IDOK;
    }
    void showMessage(const std::string&) override {}
    bool inputBox(const std::string&, const std::string&, std::string& value) override {
        value = "33";  // grid files ask for their central meridian
        return true;
    }
};

class QuietStatus : public StatusPort {
public:
    std::string panels[4];
    void setPanelText(int panel, const std::string& text) override {
        if (panel >= 0 && panel < 4) panels[panel] = text;
    }
    std::string panelText(int panel) const override { return panel >= 0 && panel < 4 ? panels[panel] : ""; }
    void setProgress(int) override {}
};

class QuietCursor : public BusyCursorPort {
public:
    void setBusy(bool) override {}
};

class QuietEvents : public EventPumpPort {
public:
    void processPendingEvents() override {}
};

class MapSettings : public SettingsPort {
public:
    std::map<std::string, std::string> values;
    std::optional<std::string> read(const std::string& key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void write(const std::string& key, const std::string& value) override { values[key] = value; }
    void remove(const std::string& key) override { values.erase(key); }
};

class FixedClock : public ClockPort {
public:
    double now() const override { return 46000.5; }
};

class CountingRandom : public RandomPort {
public:
    unsigned state = 1;
    int next(int range) override {
        state = state * 1103515245u + 12345u;
        return range > 0 ? static_cast<int>((state >> 8) % static_cast<unsigned>(range)) : 0;
    }
};

// No outside program runs: every start fails, as on a machine without it.
class NoProcesses : public ProcessPort {
public:
    ProcessResult run(const ProcessRequest&) override { return {}; }
    bool startDetached(const ProcessRequest&) override { return false; }
    bool openUrl(const std::string&) override { return false; }
};

// The import dialog as a user who takes what it presets: the source's kind by its extension,
// the delimiter, header row and part the input chose, the first five columns in order.
class PresetImportDialog : public ImportDialogPort {
public:
    std::filesystem::path source;  // empty: the file being opened
    TableSourceOptions options;
    int part = 0;
    std::optional<ImportGrid> run(Session&, const std::filesystem::path& opened) override {
        const std::filesystem::path& file = source.empty() ? opened : source;
        TableSourceOptions o = options;
        o.kind = TableSourceKindOf(file);
        std::vector<std::string> parts;
        std::string error;
        // A source that cannot be read leaves the dialog's grid empty.
        if (!TableSourceParts(file, o.kind, parts, error)) return ImportGrid{};
        o.part = parts.empty() ? 0 : std::min(part, static_cast<int>(parts.size()) - 1);
        SourceTable table;
        if (!ReadSourceTable(file, o, table, error)) return ImportGrid{};
        return BuildImportGrid(table, ImportMapping{});
    }
};

// The table kinds of the import target, by the input's first byte; the delimiters the
// dialog offers for text tables.
constexpr const char* kImportExtensions[] = {".txt", ".csv", ".xls", ".dbf", ".mdb", ".xml", ".html"};
constexpr char kImportDelimiters[] = {',', ';', '\t', ' ', '|'};

constexpr const char* kCustomDefinition =
    "+proj=tmerc +lat_0=0 +lon_0=33 +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m +no_defs";

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"rw5", InputKind::File, ".rw5"},          {"raw", InputKind::File, ".raw"},
        {"rtk-archive", InputKind::File, ".rtk"},  {"rtk-entry", InputKind::ArchiveEntry, ".rtk"},
        {"gps", InputKind::File, ".gps"},          {"cst", InputKind::File, ".cst"},
        {"gpx", InputKind::File, ".gpx"},          {"upt", InputKind::File, ".upt"},
        {"log", InputKind::File, ".log"},          {"ncn", InputKind::File, ".ncn"},
        {"xyz", InputKind::File, ".xyz"},          {"csv", InputKind::File, ".csv"},
        {"sat", InputKind::File, ".sat"},          {"jxl", InputKind::File, ".jxl"},
        {"tsj", InputKind::File, ".tsj"},          {"pd", InputKind::File, ".pd"},
        {"db", InputKind::File, ".db"},            {"yjob", InputKind::File, ".yjob"},
        {"sorvane", InputKind::SorvaneInput, ""},  {"views", InputKind::Views, ""},
        {"koordinat", InputKind::Koordinat, ""},  {"import", InputKind::TableImport, ".txt"},
    };
    return targets;
}

const Target* FindTarget(const std::string& name) {
    for (const auto& t : Targets())
        if (t.name == name) return &t;
    return nullptr;
}

struct Harness::State {
    Target target;
    QuietDialogs dialogs;
    QuietStatus status;
    QuietCursor cursor;
    QuietEvents events;
    MapSettings settings;
    FixedClock clock;
    CountingRandom random;
    NoProcesses processes;
    PresetImportDialog importDialog;
    std::filesystem::path folder;
    std::filesystem::path input;
    std::size_t records = 0, coordinateLines = 0;
    std::vector<std::string> violations;

    // The converted working lists hold "name,number,number,number,..." lines, every number
    // computed by a conversion (the grid list only carries the records' own texts).
    void checkNumbers(const std::vector<std::string>& lines, const char* list) {
        for (const std::string& line : lines) {
            std::string rest = line;
            NextCommaField(rest);
            for (int i = 0; i < 3; ++i) {
                const std::string field = Trim(NextCommaField(rest));
                auto v = ParseRealL(field);
                if (!v || !std::isfinite(*v)) {
                    violations.push_back(std::string(list) + ": " + line);
                    return;
                }
            }
        }
    }

    Ports ports() {
        return Ports{&dialogs, &status, &cursor, &events, &settings, &clock, &random, &processes};
    }

    // One session per zone mode, made once: the PROJ engine and the reader table are kept,
    // the project's state is reset before every input.
    std::unique_ptr<Session> sessions[3];
    const std::vector<std::string> zoneList = ZoneListItems();

    // The session of the zone mode, as fresh as a new one: nothing of an earlier input is left.
    Session& freshSession(int zoneMode) {
        settings.values.clear();
        settings.values["ZW"] = std::to_string(zoneMode);
        settings.values["Datum"] = kCustomDefinition;
        std::unique_ptr<Session>& slot = sessions[zoneMode];
        if (!slot) {
            slot = std::make_unique<Session>(ports(), folder / "program");
            slot->tempFolder = folder / "temp" / "";
            slot->userDataFolder = folder / "data" / "";
            RegisterReaders(slot->readers);
            // The program wires the import with its dialog; the harness with the preset one.
            slot->readers.byName["dosyaimport"] = [this](Session& x) { dosyaimport(x, importDialog); };
        }
        Session& s = *slot;
        s.proj = ProjectionState{};
        s.rec = CurrentRecord{};
        s.listBox1.clear();
        for (auto* l : {&s.listBox2, &s.listBox4, &s.listBox5, &s.listBox6, &s.listBox7, &s.listBox12, &s.listBox13,
                        &s.listBox14})
            l->clear();
        s.listBox0.clear();
        s.listBox10.clear();
        s.listBox11.clear();
        s.listBox3.clear();
        s.grids = GridViews{};
        s.currentFileName.clear();
        s.od1 = OpenDialogState{};
        s.dispatch = DispatchState{};
        s.koord = KoordinatTabState{};
        s.koord.zoneListFull = zoneList;  // the program builds it once
        s.koordTab = KoordTabData{};
        s.antenna = AntennaConstants{};
        s.mirror = SettingsMirror{};
        s.flags = ProgramFlags{};
        s.live = LiveSettings{};
        s.live.zoneChoice = zoneMode;
        s.live.fixOnly = (zoneMode % 2) == 0;
        s.rec.ellHeight = "0";
        InstallKoordTab(s);
        random.state = 1;
        return s;
    }

    void writeInput(std::string_view bytes) {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    void open(Session& s) {
        const std::string name = PathToUtf8(input);
        RunGuarded(s, [&] { Open1Click(s, [&](const OpenDialogRequest&) { return std::optional<std::string>(name); }); });
    }

    void views(Session& s, std::string_view bytes, bool koordinat) {
        RunGuarded(s, [&] {
            std::vector<std::string> lines = SplitLines(bytes);
            s.listBox1.assign(lines);
            s.grids.grid0.lines = std::move(lines);
            Doldur(s);
            GpsGrid(s);
            if (!koordinat) return;
            for (int datum : {KoordItrf, KoordEd50, KoordCustom})
                for (int type : {KoordGeographic, KoordCartesian, KoordGrid}) {
                    RunGuarded(s, [&] {
                        s.koord.cbDatum = datum;
                        cbDatumChange(s);
                        s.koord.cbTip = type;
                        cbTipChange(s);
                        for (int degree : {KoordDecimal, KoordDms, KoordGpx}) {
                            s.koord.rgDer = degree;
                            rgDerClick(s);
                        }
                    });
                }
        });
    }
};

Harness::Harness(const Target& target) : state_(std::make_unique<State>()) {
    state_->target = target;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    state_->folder = (ec ? std::filesystem::path("/tmp") : base) /
                     ("tarvoline-fuzz-" + target.name + "-" + std::to_string(::getpid()));
    for (const char* sub : {"program", "temp", "data"}) std::filesystem::create_directories(state_->folder / sub);
    state_->input = state_->folder / ("input" + target.extension);
    // The custom datum of the Koordinat tab: a usable set, so its conversions run.
    state_->settings.values.clear();
}

Harness::~Harness() {
    std::error_code ec;
    std::filesystem::remove_all(state_->folder, ec);
}

void Harness::run(const std::uint8_t* data, std::size_t size, bool allZoneModes) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    State& st = *state_;
    st.violations.clear();
    switch (st.target.kind) {
        case InputKind::File:
            st.writeInput(bytes);
            break;
        case InputKind::ArchiveEntry: {
            std::string archive;
            try {
                archive = ProjectArchiveBytes(SplitLines(bytes));
            } catch (const std::exception&) {
                return;
            }
            st.writeInput(archive);
            break;
        }
        case InputKind::SorvaneInput: {
            // Sorvane works alone: no session, no zone.
            try {
                sorvane::SorvaneReadResult r = sorvane::ReadSorvaneInput(bytes);
                if (r.ok) (void)sorvane::FitSorvaneInput(r.input);
            } catch (const std::exception&) {
            }
            return;
        }
        case InputKind::TableImport: {
            // The project opens a text table (the import's road); the dialog reads the source
            // of the kind the first byte chose: that same file, or one of another kind.
            if (bytes.empty()) return;
            const auto choice = static_cast<unsigned>(data[0]);
            constexpr unsigned kinds = std::size(kImportExtensions), delimiters = std::size(kImportDelimiters);
            const std::string extension = kImportExtensions[choice % kinds];
            st.importDialog.options.delimiter = kImportDelimiters[choice / kinds % delimiters];
            st.importDialog.options.headerRow = choice / (kinds * delimiters) % 2 == 0;
            st.importDialog.part = static_cast<int>(choice / (kinds * delimiters * 2));
            if (extension == st.target.extension) {
                st.importDialog.source.clear();
                st.writeInput(bytes.substr(1));
            } else {
                st.importDialog.source = st.folder / ("source" + extension);
                std::ofstream(st.importDialog.source, std::ios::binary | std::ios::trunc)
                    .write(bytes.data() + 1, static_cast<std::streamsize>(bytes.size() - 1));
                st.writeInput("");
            }
            break;
        }
        case InputKind::Views:
        case InputKind::Koordinat:
            break;
    }
    // The mode of a single run: a hash of the bytes, so the same input always takes it.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    const int first = allZoneModes ? 0 : static_cast<int>(hash % 3);
    const int last = allZoneModes ? 2 : first;
    for (int zoneMode = first; zoneMode <= last; ++zoneMode) {
        Session& s = st.freshSession(zoneMode);
        if (st.target.kind == InputKind::Views || st.target.kind == InputKind::Koordinat)
            st.views(s, bytes, st.target.kind == InputKind::Koordinat);
        else
            st.open(s);
        st.checkNumbers(s.koordTab.lb2.strings(), "geographic list");
        st.checkNumbers(s.koordTab.lb3.strings(), "geocentric list");
        st.records = s.listBox1.size();
        st.coordinateLines = s.listBox2.size();
    }
}

const std::vector<std::string>& Harness::violations() const { return state_->violations; }
std::size_t Harness::lastRecords() const { return state_->records; }
std::size_t Harness::lastCoordinateLines() const { return state_->coordinateLines; }

}  // namespace tv::fuzz
