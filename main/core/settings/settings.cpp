#include "main/core/settings/settings.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "main/core/files/dispatcher.h"
#include "main/core/settings/edition.h"
#include "main/core/geodesy/geodesy.h"
#include "main/core/views/grids.h"
#include "main/core/settings/language.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/project/shared_helpers.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

constexpr long double kWgs84A = 6378137.0L;
constexpr long double kWgs84F = 1.0L / 298.257223563L;

// A real setting; a missing or unreadable value gives the default.
double ReadReal(const Session& s, const std::string& key, double def) {
    auto v = s.ports.settings->read(key);
    if (!v) return def;
    auto n = ParseReal(*v);
    return n ? *n : def;
}

int ZoneModeSetting(const Session& s) {
    int zw = s.ports.settings->readInt("ZW", ZoneTm3);
    return (zw >= ZoneTm3 && zw <= ZoneCustom) ? zw : ZoneTm3;
}

void SetZoneMode(Session& s, int mode) {
    s.proj.zoneMode = mode;
    s.live.zoneChoice = mode;
}

void SetWgs84(ProjectionState& p) {
    p.k0 = 1;
    p.a = kWgs84A;
    p.f = kWgs84F;
}

// Comma field k of a line (0-based), or empty.
std::string_view CommaField(std::string_view line, int k) {
    size_t start = 0;
    for (int i = 0; i < k; ++i) {
        size_t c = line.find(',', start);
        if (c == std::string_view::npos) return {};
        start = c + 1;
    }
    size_t end = line.find(',', start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Fixes the project's zone again from the records' own positions: the first record line
// with a readable latitude and longitude gives the zone, as the first point of a read does.
void RefixZoneFromRecords(Session& s) {
    s.proj.projectionSet = false;
    for (const std::string& line : s.listBox1.lines()) {
        bool base = IsBaseLine(line);
        std::string lat = Trim(CommaField(line, base ? 8 : 17));
        std::string lon = Trim(CommaField(line, base ? 9 : 18));
        if (!ParseReal(lat) || !ParseReal(lon)) continue;
        std::string savedLat = s.rec.latitude, savedLon = s.rec.longitude, savedH = s.rec.ellHeight;
        s.rec.latitude = lat;
        s.rec.longitude = lon;
        s.rec.ellHeight = Trim(CommaField(line, 5));
        if (!ParseReal(s.rec.ellHeight)) s.rec.ellHeight = "0";
        try {
            SetupProjection(s);
        } catch (...) {
            s.rec.latitude = savedLat;
            s.rec.longitude = savedLon;
            s.rec.ellHeight = savedH;
            throw;
        }
        s.rec.latitude = savedLat;
        s.rec.longitude = savedLon;
        s.rec.ellHeight = savedH;
        return;
    }
}

std::string WholeNumber(long double v) { return std::to_string(std::llround(static_cast<double>(v))); }

}  // namespace


CustomDatumSettings ReadCustomDatumSettings(const Session& s) {
    CustomDatumSettings d;
    const SettingsPort& st = *s.ports.settings;
    d.falseEasting = st.readString("cFE", d.falseEasting);
    d.falseNorthing = st.readString("cFN", d.falseNorthing);
    d.scale = st.readString("cSF", d.scale);
    d.radius = st.readString("cRadius", d.radius);
    d.flattening = st.readString("cFlat", d.flattening);
    d.rx = st.readString("cRX", d.rx);
    d.ry = st.readString("cRY", d.ry);
    d.rz = st.readString("cRZ", d.rz);
    d.scaleDifference = st.readString("cScale", d.scaleDifference);
    d.dx = st.readString("cDX", d.dx);
    d.dy = st.readString("cDY", d.dy);
    d.dz = st.readString("cDZ", d.dz);
    return d;
}

double ReadingDifference(int hour, int minute, int second) {
    // In double: values edited in the store can be any integer.
    return std::fabs(hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

void TntFormShow(Session& s, bool openCommandLine) {
    SettingsPort& st = s.settings();
    FrameViewPort& frame = FrameView(s);
    // 1-2: the projection defaults when "Datum" is missing.
    s.flags.tg20HeightFlag = false;
    auto datum = st.read("Datum");
    if (!datum || datum->empty()) {
        st.write("Latitude", "40");
        st.write("Longitude", "33");
        st.write("Datum", kDefaultDatum);
    }
    // 3
    for (int tab = 1; tab <= 6; ++tab) s.views().setTabVisible(tab, false);
    SetZoneMode(s, ZoneModeSetting(s));
    s.live.fixOnly = true;
    s.flags.viewsStale = true;
    // 4
    frame.applyGeometry(st.readInt("Top", 0), st.readInt("Left", 0), st.readInt("Height", 0), st.readInt("Width", 0));
    // 5
    s.proj.zoneScale = 1;
    // 6: the edition
    s.mirror.editionIndex = st.readInt("Brand", 0);
    frame.setDnsButtonVisible(s.mirror.editionIndex == 9);
    st.writeInt("Brand", s.mirror.editionIndex);
    MarkaKontrol(s);
    // 7: an unreadable criterion falls back to its default
    s.mirror.distanceCriterion = ReadReal(s, "Criteria", 0.07);
    st.write("Criteria", FormatFixed(s.mirror.distanceCriterion, 4, 2));
    // 8: storage is not reserved ahead (the lists grow as needed)
    s.dispatch.rowPopupVisible = false;
    frame.setRowPopupEntriesVisible(false);
    s.status().setPanelText(1, NoticeText());
    s.views().setActiveTab(0);
    // 9-10: the language files in the temp folder and the active language
    // A temp folder that cannot take the files is told and the showing goes on with the
    // built-in texts (the zone list stays in the session as well).
    s.mirror.language = st.readInt("Lang", 0);
    RunGuarded(s, [&s] {
        WriteLanguageFiles(s);
        LoadLanguageFile(s, s.mirror.language);
    });
    frame.applyLanguage();
    // 12-13
    RunGuarded(s, [&s] { SaveZoneList(s); });
    frame.setCustomDatumValues(ReadCustomDatumSettings(s));
    // 14
    SetZoneMode(s, ZoneModeSetting(s));
    regoku(s);
    // 15: live box "Otomatik" and the reading difference
    s.live.autoSelect = st.readInt("Auto", 0) != 0;
    s.mirror.hour = st.readInt("Hour", 1);
    s.mirror.minute = st.readInt("Minute", 0);
    s.mirror.second = st.readInt("Second", 0);
    s.mirror.readingDifference = ReadingDifference(s.mirror.hour, s.mirror.minute, s.mirror.second);
    // 16
    SetWgs84(s.proj);
    // 17
    frame.setAcceptDrops(true);
    s.views().setCaption("Tarvoline");
    frame.setStartTabCaption(ProgramVersionText());
    // 18
    frame.prepareDatumTree(s.tempFolder / "1.txt");
    // 19
    s.rec.code = ",";
    s.status().setPanelText(2, s.mirror.editionIndex != 0 ? NoticeText() : std::string());
    s.status().repaint();
    s.listBox1.clear();
    // 20: the command line, once
    if (openCommandLine) OpenCommandLine(s);
    // 21
    s.flags.viewsStale = false;
}

void SaveZoneList(Session& s) {
    if (s.koord.zoneListFull.empty()) s.koord.zoneListFull = ZoneListItems();
    std::string bytes;
    for (const auto& item : s.koord.zoneListFull) bytes += item + "\r\n";
    std::filesystem::path file = s.tempFolder / "zon.txt";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("Cannot create file \"" + file.string() + "\".");
}

void regoku(Session& s) {
    s.proj.projString = s.settings().readString("Datum", kDefaultDatum);
    s.proj.latitude = ReadReal(s, "Latitude", 40);
    s.proj.longitude = ReadReal(s, "Longitude", 33);
    if (s.proj.projString.find("+proj=") == std::string::npos) regyaz(s);
    regUpdate(s);
}

void regyaz(Session& s) {
    s.proj.latitude = 40;
    s.proj.longitude = 33;
    s.settings().write("Latitude", "40");
    s.settings().write("Longitude", "33");
    s.settings().write("Datum", s.proj.projString);
}

void regUpdate(Session& s) {
    ProjectionState& p = s.proj;
    if (p.zoneMode == ZoneTm3 || p.zoneMode == ZoneUtm6) {
        bool six = p.zoneMode == ZoneUtm6;
        SetWgs84(p);
        p.zoneWidth = six ? 6 : 3;
        p.zoneScale = six ? 0.9996L : 1.0L;
        p.falseNorthing = six ? 10000000 : 0;
        p.falseEasting = 500000;
        PrepareEllipsoid(p, p.zoneScale);
    } else if (p.zoneMode == ZoneCustom) {
        ReadEllipsoidFromProj(p);
    }
    // A 3° meridian in every mode; the first point read fixes the real zone.
    p.centralMeridian = 3 * std::floor(p.longitude / 3 + 0.5L);
    s.settings().write("Datum", p.projString);
    Sbyaz(s);
}

void KriterClick(Session& s) {
    SettingsPort& st = s.settings();
    SettingsDialogValues v;
    v.hour = st.readInt("Hour", 1);
    v.minute = st.readInt("Minute", 0);
    v.second = st.readInt("Second", 0);
    v.autoSelect = st.readInt("Auto", 0) != 0;
    v.language = st.readInt("Lang", 0);
    v.distance = s.mirror.distanceCriterion;
    v.fixOnly = s.live.fixOnly;
    v.radius = s.antenna.radius;
    v.l1 = s.antenna.l1;
    v.shmp = s.antenna.shmp;
    if (!FrameView(s).showSettingsDialog(v)) return;

    s.flags.viewsStale = true;
    s.antenna.radius = v.radius;
    s.antenna.l1 = v.l1;
    s.antenna.shmp = v.shmp;
    st.write("Radius", v.radius);
    st.write("L1", v.l1);
    st.write("SHMP", v.shmp);
    s.mirror.hour = v.hour;
    s.mirror.minute = v.minute;
    s.mirror.second = v.second;
    s.mirror.language = v.language;
    s.mirror.distanceCriterion = v.distance;
    s.mirror.readingDifference = ReadingDifference(v.hour, v.minute, v.second);
    s.live.fixOnly = v.fixOnly;
    s.live.autoSelect = v.autoSelect;

    st.write("Auto", v.autoSelect ? "1" : "0");
    st.writeInt("Hour", v.hour);
    st.writeInt("Minute", v.minute);
    st.writeInt("Second", v.second);
    st.writeInt("Lang", v.language);
    st.write("Criteria", FormatFixed(s.mirror.distanceCriterion, 4, 2));

    LoadLanguageFile(s, s.mirror.language);
    FrameView(s).applyLanguage();
    Sbyaz(s);
}

void RG1Click(Session& s, int item) {
    ProjectionState& p = s.proj;
    // The zone the records' grid coordinates were made in: they move through unchanged, so
    // they keep it; the new mode applies from the next read on.
    const bool dataZoneKnown = !s.listBox1.empty() && (p.projectionSet || p.zoneMode == ZoneCustom);
    const ZoneDefinition dataZone = p.projectionSet ? p.projectZone : CurrentZone(p);
    SetWgs84(p);
    if (item == ZoneTm3 || item == ZoneUtm6) {
        bool six = item == ZoneUtm6;
        SetZoneMode(s, item);
        p.zoneWidth = six ? 6 : 3;
        p.zoneScale = six ? 0.9996L : 1.0L;
        p.centralMeridian = 0;
        p.falseNorthing = six ? 10000000 : 0;
        p.falseEasting = 500000;
        s.settings().write("ZW", six ? "1" : "0");
    } else if (item == ZoneCustom) {
        SetZoneMode(s, item);
        p.zoneWidth = 3;
        p.zoneScale = 1;
        regoku(s);
        s.settings().write("ZW", "2");
        FrameView(s).showDatumPicker();
    } else {
        return;
    }
    PrepareEllipsoid(p, p.zoneScale);
    p.projectionSet = false;
    if (!s.listBox1.empty()) {
        s.listBox0 = s.listBox1.shared();
        s.listBox1.clear();
        gpsdosya(s);
        if (dataZoneKnown) {
            ApplyZone(p, dataZone);
            p.projectZone = dataZone;
            p.projectionSet = true;
        } else {
            // No zone was fixed for these records yet: fix it from their positions as a read would.
            RefixZoneFromRecords(s);
        }
        Doldur(s);
        GpsGrid(s);
        Sbyaz(s);
    }
}

void Sbyaz(Session& s) {
    s.status().setPanelText(0, "Cri.:" + FormatFixed(s.mirror.distanceCriterion, 3, 2) + "m " +
                                   (s.live.fixOnly ? "[FIX]" : "[ALL]"));
    long double cm = s.proj.centralMeridian;
    if (cm == 0) return;
    std::string side = cm > 0 ? " E" : " W";
    switch (s.live.zoneChoice) {
        case ZoneTm3: s.status().setPanelText(1, "ITRF-TM 3\xC2\xB0" + WholeNumber(cm) + "\xC2\xB0" + side); break;
        case ZoneUtm6: s.status().setPanelText(1, "ITRF-UTM 6\xC2\xB0" + WholeNumber(cm) + "\xC2\xB0" + side); break;
        case ZoneCustom: s.status().setPanelText(1, "CUSTOM"); break;
        default: break;
    }
}

void sbarpercent(Session& s, int value) { s.status().setProgress(value < 0 ? 0 : (value > 100 ? 100 : value)); }

}  // namespace tv
