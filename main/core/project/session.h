#pragma once
// The session: one object that owns the state the program keeps for one running main
// window (projection state, current record, record and helper lists, flags, settings
// mirrors) and the ports it reaches the outside through. No mutable globals: everything
// a routine reads or writes is reached from here. Two sessions can live side by side.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "main/core/edit/edit_state.h"
#include "main/core/files/dispatcher.h"
#include "main/core/geodesy/geodesy.h"
#include "main/core/views/grids.h"
#include "main/core/views/koord_tab.h"
#include "main/core/views/total_station_tab.h"
#include "main/core/views/web_map.h"
#include "main/core/settings/language.h"
#include "main/core/project/ports.h"
#include "main/core/project/records.h"
#include "main/core/project/text_lines.h"

namespace tv {

class FrameViewPort;  // settings.h
class Session;
struct GeoidStore;  // geoid.cpp: the nodes of "Geoid.dat", read once

// What the engine asks of the main window's views. Every method has a harmless default,
// so a session without windows (tests, tools) works as it is; ui/ overrides them.
class MainViewPort {
public:
    virtual ~MainViewPort() = default;
    // Tabs: 0 start page, 1 "RTK", 2 Poligon, 3 Detay, 4 Koordinat, 5 drawing, 6 "Yandex".
    virtual void setTabVisible(int tab, bool visible) {}
    virtual void setActiveTab(int tab) {}
    virtual int activeTab() const { return 0; }
    virtual void setTabControlEnabled(bool enabled) {}
    virtual void setCaption(const std::string& caption) {}
    // The record grids and lists changed and should be shown again.
    virtual void recordsChanged() {}
    // Grid 0 (RTK), 1 (Poligon) or 2 (Detay) was rebuilt or re-sorted (Session::grids).
    virtual void gridChanged(int grid) {}
    virtual void focusGrid(int grid) {}
    // The save button "Kaydet" and the "Proc." button "PrcBtn".
    virtual void setKaydetVisible(bool visible) {}
    virtual void setKaydetEnabled(bool enabled) {}
    virtual void setPrcBtnVisible(bool visible) {}
};

// The save formats of the project drawing.
enum class DrawingFormat { Vec, Dxf, Plt };

// The project drawing as the core's commands reach it. The drawing engine implements it and
// the program's composition sets it; a session without one (tests of the core, tools) has no
// drawing, and saving the drawing tells that it is not available.
class DrawingPort {
public:
    virtual ~DrawingPort() = default;
    // Empties the drawing: the dispatcher before every read, the apply-edits command after it.
    virtual void purge(Session& s) = 0;
    // The drawing's file in one of the save formats; raises std::runtime_error when it cannot
    // be made.
    virtual std::string fileBytes(Session& s, DrawingFormat format) = 0;
};

// Antenna constants "Radius", "L1", "SHMP" as texts.
struct AntennaConstants {
    std::string radius = "0";
    std::string l1 = "0";
    std::string shmp = "0";
};

// The settings dialog's controls that other routines read directly.
struct LiveSettings {
    int zoneChoice = ZoneTm3;  // RG1: kept equal to ZoneMode
    bool fixOnly = true;       // Cb1 "Fix"
    bool autoSelect = false;   // CB3 "Otomatik Ayıkla"
};

// Mirrors of the settings store.
struct SettingsMirror {
    int editionIndex = 0;
    int language = 0;
    double distanceCriterion = 0.07;
    int hour = 1, minute = 0, second = 0;
    double readingDifference = 0;
    std::string editionText;       // the edition's text (status panel 3)
};

// Job flags of the RW5 reader: set from the marker lines of a job's first pass, read by the
// RW5 sub-readers and the own reading. Cleared at the start of every read (with the RW5 flags
// that ProgramFlags and CurrentRecord hold themselves: see ClearRw5JobFlags).
struct Rw5JobFlags {
    bool hiSurveyJob = false;      // "--Hi-Survey Version"
    bool mSurveyJob = false;       // "--M-Survey Version"
    bool rtkGoJob = false;         // "--RTK GO", "--SurvStar"
    bool fjdJob = false;           // "[FJD"
    bool satlabJob = false;        // "Satlab Geosolutions,"
    bool stonexJob = false;        // "--Stonex Cube"
    bool zoltJob = false;          // "ZOLT"
    bool geoSurvJob = false;       // "--GeoSurv Version"
    bool surPadJob = false;        // "SurPad Ver"
    bool dateFromGpsTime = false;  // the job's times come from its "--GT" lines
};

// Flags of the whole program.
struct ProgramFlags {
    bool totalStationJob = false;
    bool viewsStale = false;
    int addMode = 0;
    bool tg20HeightFlag = false;
    bool vrsAsRtkFlag = false;
    bool nuwaJob = false;
    bool decimalCommaJob = false;
    bool landStarJob = false;
    bool pendingChange1 = false;
    bool pendingChange2 = false;
    double timeShift = 0;
    Rw5JobFlags rw5;
};

class Session {
public:
    explicit Session(Ports ports, std::filesystem::path programFolder = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Ports ports;
    DialogPort& dialogs() { return *ports.dialogs; }
    StatusPort& status() { return *ports.status; }
    BusyCursorPort& cursor() { return *ports.cursor; }
    EventPumpPort& events() { return *ports.events; }
    SettingsPort& settings() { return *ports.settings; }
    const ClockPort& clock() const { return *ports.clock; }
    RandomPort& random() { return *ports.random; }
    ProcessPort& processes() { return *ports.processes; }

    MainViewPort& views() { return *views_; }
    void setViews(MainViewPort* v) { views_ = v ? v : &noViews_; }

    // Folders: the program's own folder, the private temp folder, the per-user data folder.
    std::filesystem::path programFolder;
    std::filesystem::path tempFolder;
    std::filesystem::path userDataFolder;

    // Projection: the project's zone (see geodesy.h) and the PROJ engine.
    ProjectionState proj;
    ProjEngine projEngine;
    std::shared_ptr<GeoidStore> geoidStore;  // created on first use

    // Records.
    CurrentRecord rec;
    RecordList listBox1;                 // the record list
    LineList listBox0;                   // raw-line list; after a rebuild the record list's lines
    std::vector<std::string> listBox2;   // coordinate list
    KmlDocument listBox3;                // KML lines (UTF-8, web_map.h)
    WebMapState webMap;                  // the southern flag (web_map.h)
    std::vector<std::string> listBox4, listBox5, listBox6, listBox7;  // reader scratch lists
    BlockLines listBox10, listBox11;     // NCN lines, in one block each (the KML lines share them)
    std::vector<std::string> listBox12, listBox13;  // total-station lists / queues
    TotalStationJob totalStation;  // the total-station job beside its lists (total_station_tab.h)
    std::vector<std::string> listBox14;             // deletion queue
    ToolPointArrays toolPoints;
    EditState edit;   // the editing commands' flags, popup items and dialogs (edit/)
    GridViews grids;  // Grid0, Grid1, Grid2 and the selection dialog (grids.h)
    std::shared_ptr<DrawingPort> drawing;  // the project drawing; null without one

    std::string currentFileName;  // UTF-8 path of the file being read

    // The program's command-line arguments (UTF-8), without the program's own name.
    std::vector<std::string> commandLineArguments;

    // The readers by routine name; the dispatcher calls them.
    ReaderTable readers;
    // The open dialog, the opening commands' and the dispatcher's state, the Koordinat tab's choices.
    OpenDialogState od1;
    DispatchState dispatch;
    KoordinatTabState koord;
    KoordTabData koordTab;  // the Koordinat tab's working lists (koord_tab.h)

    AntennaConstants antenna;
    LiveSettings live;
    SettingsMirror mirror;
    ProgramFlags flags;

    // The active language list (LLB1) that LangText asks; Turkish until a language is loaded.
    std::vector<std::string> llb1 = BuiltInLanguageList(kLanguageTurkish);
    // Windows that take the language when ApplyLanguage runs (language.h).
    LanguageTargets languageTargets;
    // The windows the settings steps reach (menu, settings dialog, ...); none without windows.
    FrameViewPort* frameView = nullptr;

    // Threads that per-record work over a whole job (the views' rebuild) may use; 0: as many
    // as the machine has, at most 8. 1 runs everything on the calling thread.
    int workers = 0;

    // The Stryaz event pump runs once every this many calls.
    int pumpEvery = 256;
    int pumpCounter = 0;

private:
    MainViewPort noViews_;
    MainViewPort* views_ = &noViews_;
};

// Clears every RW5 job flag: those of Rw5JobFlags, the shared landStarJob, nuwaJob and
// decimalCommaJob, and the reader flags keepBaseHeight, keepTime1, keepTime2 of CurrentRecord.
inline void ClearRw5JobFlags(Session& s) {
    s.flags.rw5 = Rw5JobFlags{};
    s.flags.landStarJob = false;
    s.flags.nuwaJob = false;
    s.flags.decimalCommaJob = false;
    s.rec.keepBaseHeight = false;
    s.rec.keepTime1 = false;
    s.rec.keepTime2 = false;
}

}  // namespace tv
