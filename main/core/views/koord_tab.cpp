#include "main/core/views/koord_tab.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string_view>

#include "main/core/settings/language.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/project/shared_helpers.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

constexpr long double kWgs84A = 6378137.0L;
constexpr long double kWgs84F = 1.0L / 298.257223563L;
constexpr long double kRadToDeg = 57.295779513082320873L;
constexpr int kTextMeridian = 79;  // "Dilim Orta Mer."

long double SecondsToRadians(long double seconds) { return seconds / 3600.0L / kRadToDeg; }

// ListBox2 as a sorted list box keeps it: ascending, ASCII case ignored, duplicates kept.
bool LessNoCase(const std::string& x, const std::string& y) {
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char a = static_cast<unsigned char>(x[i]), b = static_cast<unsigned char>(y[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b) return a < b;
    }
    return x.size() < y.size();
}

// The lines in LessNoCase order, equal lines in their order: as std::stable_sort with
// LessNoCase, but most comparisons are of the first 16 folded bytes held as two numbers.
void SortNoCase(std::vector<std::string>& lines) {
    struct Key {
        std::uint64_t head[2];
        std::size_t index;
    };
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; };
    std::vector<Key> keys(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        Key& k = keys[i];
        k.index = i;
        for (int w = 0; w < 2; ++w) {
            std::uint64_t v = 0;
            for (std::size_t b = 0; b < 8; ++b) {
                const std::size_t at = static_cast<std::size_t>(w) * 8 + b;
                v = v << 8 | (at < l.size() ? fold(static_cast<unsigned char>(l[at])) : 0u);
            }
            k.head[w] = v;
        }
    }
    // Heads that differ order the lines as LessNoCase does (a line that ends reads as zero
    // bytes, which sort first as the shorter line does); equal heads take the full comparison.
    std::sort(keys.begin(), keys.end(), [&lines](const Key& a, const Key& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        if (LessNoCase(lines[a.index], lines[b.index])) return true;
        if (LessNoCase(lines[b.index], lines[a.index])) return false;
        return a.index < b.index;
    });
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    for (const Key& k : keys) sorted.push_back(std::move(lines[k.index]));
    lines.swap(sorted);
}

// The text with ",", ";" and '"' made blanks, as NextToken leaves the rest of a line.
void AppendBlanked(std::string& out, std::string_view text) {
    for (char c : text) out.push_back(c == ',' || c == ';' || c == '"' ? ' ' : c);
}

// The parts one after another with the separator between them, built in one allocation.
std::string Join(std::string_view separator, std::initializer_list<std::string_view> parts) {
    std::size_t n = separator.size() * parts.size();
    for (auto p : parts) n += p.size();
    std::string out;
    out.reserve(n);
    bool first = true;
    for (auto p : parts) {
        if (!first) out += separator;
        out += p;
        first = false;
    }
    return out;
}


// The custom datum's shift parameters as the dialog gives them.
long double Number(const std::string& text) { return StrToFloatL(text); }

// The working state of one conversion: a copy of the project's state switched to the
// output datum and zone. The project's state itself is never written.
ProjectionState OutputState(const Session& s) {
    ProjectionState w = s.proj;
    const KoordinatTabState& k = s.koord;
    OutputDatum d;
    if (k.cbDatum == KoordEd50) d = Ed50Datum();
    if (k.cbDatum == KoordCustom && s.koordTab.customSet) d = s.koordTab.custom;
    w.a = d.a;
    w.f = d.f;
    w.outputShift = d.shift;
    if (d.ownFalseEasting) {
        w.falseEasting = d.falseEasting;
        w.falseNorthing = d.falseNorthing;
    }
    w.centralMeridian = s.koordTab.outputMeridian;
    w.projectionSet = true;
    PrepareEllipsoid(w, k.rgDilim == 1 ? 0.9996L : 1.0L);
    return w;
}

std::string GpxHeader() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n"
           "<gpx\r\n"
           "\txmlns=\"http://www.topografix.com/GPX/1/1\"\r\n"
           "\tcreator=\"Draviq\" version=\"1.1\"\r\n"
           "\txmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
           "\txsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\r\n"
           "\t<metadata>\r\n"
           "\t\t<link href=\"https://draviq.example/\"><text>Draviq</text></link>\r\n"
           "\t</metadata>\r\n";
}

// One point of a geographic list line, cut by NextToken.
struct Point {
    std::string name;  // PadLeft(name, 10)
    long double lat = 0, lon = 0, h = 0;
    std::string code;
};

// The composer of the output lines for one run of Cevir.
class Composer {
public:
    Composer(Session& s, ProjectionState& w, bool shifted) : s_(s), w_(w), k_(s.koord), shifted_(shifted) {}

    std::string line(const Point& p) {
        const std::string& P = p.name;
        constexpr std::string_view C = " 0 \"";
        std::string l;
        l.reserve(96 + P.size() + p.code.size());
        auto tail = [&] {
            if (!shifted_) return;
            l += C;
            l += p.code;
            l += '"';
        };
        switch (k_.cbTip) {
            case KoordGeographic: {
                const std::string_view ns = p.lat >= 0 ? " N  " : " S  ";
                const std::string_view ew = p.lon >= 0 ? " E  " : " W  ";
                l += P;
                l += "  ";
                if (k_.rgDer == KoordDecimal) {
                    AppendFixed(l, p.lat, 11, 8);
                    l += ns;
                    AppendFixed(l, p.lon, 11, 8);
                } else {
                    // Degrees, minutes and seconds of the angle's size; the hemisphere gives the sign.
                    l += AngleToDms(true, std::fabs(p.lat));
                    l += ns;
                    l += AngleToDms(true, std::fabs(p.lon));
                }
                l += ew;
                AppendFixed(l, p.h, 11, 4);
                tail();
                return l;
            }
            case KoordCartesian:
                GeodeticToCartesian(w_, static_cast<double>(p.lat), static_cast<double>(p.lon), static_cast<double>(p.h));
                l += P;
                for (long double v : {w_.x, w_.y, w_.z}) {
                    l += "  ";
                    AppendFixed(l, v, 12, 4);
                }
                tail();
                return l;
            default: {
                gridOf(p);
                const long double E = w_.easting, N = w_.northing, H = p.h;
                auto numbers = [&](long double a, long double b, long double c) {
                    AppendFixed(l, a, 11, 3);
                    l += "  ";
                    AppendFixed(l, b, 11, 3);
                    l += "  ";
                    AppendFixed(l, c, 11, 3);
                };
                if (k_.rgTip == KoordENhPt) {
                    numbers(E, N, H);
                    l += "  ";
                    l += P;
                    return l;
                }
                l += P;
                l += "  ";
                if (k_.rgTip == KoordPtNEh) {
                    numbers(N, E, H);
                    return l;
                }
                numbers(E, N, H);
                l += C;
                l += p.code;
                l += '"';
                return l;
            }
        }
    }

private:
    void gridOf(const Point& p) {
        if (s_.proj.zoneMode == ZoneCustom) {
            ProjForward(s_.projEngine, w_, s_.proj.projString, p.lat, p.lon);
        } else {
            PrepareEllipsoid(w_, k_.rgDilim == 1 ? 0.9996L : 1.0L);
            TmForward(w_, p.lat, p.lon);
        }
    }
    Session& s_;
    ProjectionState& w_;
    const KoordinatTabState& k_;
    bool shifted_;
};

void Changed(Session& s) {
    if (s.koordTab.changed) s.koordTab.changed(s);
}

bool HasZ(const std::string& zoneText) { return zoneText.find('Z') != std::string::npos; }

// The enabled states of the zone list, zone width, order and degree format for the type.
void ApplyTypeEnables(Session& s) {
    KoordinatTabState& k = s.koord;
    switch (k.cbTip) {
        case KoordGeographic:
            k.cbZonEnabled = k.rgDilimEnabled = k.rgTipEnabled = false;
            k.rgDerEnabled = true;
            break;
        case KoordCartesian:
            k.cbZonEnabled = k.rgDilimEnabled = k.rgTipEnabled = k.rgDerEnabled = false;
            break;
        default: {
            k.cbZonEnabled = k.rgTipEnabled = true;
            k.rgDerEnabled = false;
            const std::string zone = SelectedZoneText(s);
            k.rgDilimEnabled = zone.empty() || HasZ(zone);
            break;
        }
    }
}

// A zone width of 6° needs a 6° zone centre in the zone list.
void CheckZoneWidth(Session& s) {
    const std::string zone = SelectedZoneText(s);
    if (s.koord.rgDilim == 1 && !zone.empty() && !HasZ(zone)) s.koord.rgDilim = 0;
}

void ConvertWhenLoaded(Session& s) {
    if (!s.koordTab.lb0.empty()) Cevir(s);
    Changed(s);
}

// The output zone starts as the project's zone: the zone list around its meridian.
void OutputZoneFromProject(Session& s) {
    const long double cm = s.proj.centralMeridian;
    s.koordTab.outputMeridian = cm;
    if (s.proj.zoneMode != ZoneCustom && std::isfinite(cm)) {
        NarrowZoneList(s.koord, cm);
        const std::string zone = SelectedZoneText(s);
        if (!zone.empty()) s.koordTab.outputMeridian = ZoneTextMeridian(zone);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Datums

OutputDatum Ed50Datum() {
    OutputDatum d;
    d.a = 6378388.0L;
    d.f = 1.0L / 297.0L;
    d.shift.rx = SecondsToRadians(-0.1715L);
    d.shift.ry = 0;
    d.shift.rz = SecondsToRadians(0.3995L);
    d.shift.scale = 1.0L - 1.0454e-6L;
    d.shift.dx = 84.831L;
    d.shift.dy = 103.972L;
    d.shift.dz = 127.449L;
    return d;
}

OutputDatum CustomDatumFromSettings(const CustomDatumSettings& v) {
    OutputDatum d;
    d.a = Number(v.radius);
    const long double inverseFlattening = Number(v.flattening);
    if (!(d.a > 0) || !(inverseFlattening > 1) || !std::isfinite(d.a) || !std::isfinite(inverseFlattening))
        throw MathError("Invalid floating point operation (datum ellipsoid)");
    d.f = 1.0L / inverseFlattening;
    d.shift.rx = SecondsToRadians(Number(v.rx));
    d.shift.ry = SecondsToRadians(Number(v.ry));
    d.shift.rz = SecondsToRadians(Number(v.rz));
    d.shift.scale = 1.0L + Number(v.scaleDifference) * 1e-6L;
    d.shift.dx = Number(v.dx);
    d.shift.dy = Number(v.dy);
    d.shift.dz = Number(v.dz);
    d.ownFalseEasting = true;
    d.falseEasting = Number(v.falseEasting);
    d.falseNorthing = Number(v.falseNorthing);
    d.scaleFactor = Number(v.scale);
    return d;
}

// ---------------------------------------------------------------------------------------
// Zone list texts

long double ZoneTextMeridian(const std::string& zoneText) {
    const std::size_t deg = zoneText.find('\xB0');
    const std::string number = Trim(zoneText.substr(0, deg));
    auto v = ParseInt(number);
    long double cm = v ? static_cast<long double>(*v) : 0.0L;
    if (zoneText.find('W') != std::string::npos) cm = -cm;
    return cm;
}

std::string SelectedZoneText(const Session& s) {
    const KoordinatTabState& k = s.koord;
    if (k.cbZonIndex < 0 || static_cast<std::size_t>(k.cbZonIndex) >= k.cbZon.size()) return {};
    return k.cbZon[static_cast<std::size_t>(k.cbZonIndex)];
}

// ---------------------------------------------------------------------------------------
// KoordTab and Cevir

void KoordTab(Session& s) {
    KoordinatTabState& k = s.koord;
    KoordTabData& t = s.koordTab;
    // 1: the default choices; no conversion of the old lists.
    k.rgTip = KoordPtENh;
    k.cbTip = KoordGrid;
    k.cbDatum = KoordItrf;
    OutputZoneFromProject(s);
    CheckZoneWidth(s);
    ApplyTypeEnables(s);

    // 2: the grid list.
    t.lb0.clear();
    t.lb0.reserve(s.listBox2.size());
    for (const std::string& entry : s.listBox2) {
        // The name is the first comma field, trimmed, its blanks made '_'; then three tokens
        // and what is left after them, its separators made blanks.
        const std::string_view whole = entry;
        const std::size_t comma = whole.find(',');
        const std::string_view name = entry.empty() ? std::string_view("0") : TrimView(whole.substr(0, comma));
        TokenCursor tokens(comma == std::string_view::npos ? std::string_view() : whole.substr(comma + 1));
        const std::string_view e = tokens.next(), n = tokens.next(), h = tokens.next();
        std::string line;
        line.reserve(entry.size() + 8);
        for (char c : name) line.push_back(c == ' ' ? '_' : c);
        for (std::string_view part : {e, n, h}) {
            line.push_back(',');
            line += part;
        }
        line.push_back(',');
        AppendBlanked(line, tokens.rest());
        t.lb0.push_back(std::move(line));
    }
    // 3
    s.listBox2.clear();
    t.lb2.clear();
    t.lb3.clear();
    t.lb5.clear();
    t.lb2.reserve(t.lb0.size());
    t.lb3.reserve(t.lb0.size());

    // 4: geographic and geocentric lists, inverted in the project's zone (the zone of the
    // records, which a zone-mode switch leaves in place until the next read).
    ProjectionState w = s.proj;
    w.a = kWgs84A;
    w.f = kWgs84F;
    const bool custom = s.proj.zoneMode == ZoneCustom;
    if (!custom) PrepareEllipsoid(w, w.zoneScale);
    std::string code;
    for (const std::string& entry : t.lb0) {
        TokenCursor tokens(entry);
        const std::string_view name = tokens.next(), e = tokens.next(), n = tokens.next(), h = tokens.next();
        tokens.next();  // the "0" before the code
        code.clear();
        AppendBlanked(code, tokens.rest());
        code.assign(TrimView(code));
        try {
            const long double easting = StrToFloatL(e), northing = StrToFloatL(n), height = StrToFloatL(h);
            if (custom) {
                ProjInverse(s.projEngine, w, easting, northing);
            } else {
                TmInverse(w, easting, northing, w.centralMeridian);
            }
            const long double lat = w.latitude, lon = w.longitude;
            GeodeticToCartesian(w, static_cast<double>(lat), static_cast<double>(lon), static_cast<double>(height));
            // name,a,b,c,code with the name padded to 10 and the numbers to 11.
            auto listLine = [&](long double a, long double b, long double c) {
                std::string l;
                l.reserve(64 + name.size() + code.size());
                if (name.size() < 10) l.append(10 - name.size(), ' ');
                l += name;
                l += ',';
                AppendFixed(l, a, 11, 8);
                l += ',';
                AppendFixed(l, b, 11, 8);
                l += ',';
                AppendFixed(l, c, 11, 4);
                l += ',';
                l += code;
                return l;
            };
            t.lb2.push_back(listLine(lat, lon, height));
            t.lb3.push_back(listLine(w.x, w.y, w.z));
        } catch (const std::exception&) {
            // A line whose numbers cannot be converted stays out of the working lists.
        }
    }
    // 5
    Cevir(s);
    Changed(s);
}

void Cevir(Session& s) {
    const KoordinatTabState& k = s.koord;
    KoordTabData& t = s.koordTab;
    std::vector<std::string> out;
    const bool counted = k.rgTip == KoordENhPt;
    bool sorted = !counted;
    if (counted) out.push_back(std::to_string(t.lb2.size()));
    t.lb5.clear();

    ProjectionState w = OutputState(s);
    const bool gpx = k.cbTip == KoordGeographic && k.rgDer == KoordGpx;
    // The GPX document: written only when it is the output (nothing else reads it).
    std::vector<std::string> gpxLines;
    CurrentRecord scratch;  // GpxPointLine's scratch fields; CurrentRecord is left alone
    auto gpxPoint = [&](const Point& p) {
        if (!gpx) return;
        gpxLines.push_back(Cp1254ToUtf8(GpxPointLine(p.name + "  " + FormatFixed(p.lat, 11, 8) + "," + FormatFixed(p.lon, 11, 8) + "," +
                                                         FormatFixed(p.h, 11, 4),
                                                     s.clock(), scratch)));
    };

    if (k.cbDatum == KoordItrf) {
        Composer compose(s, w, false);
        out.reserve(out.size() + t.lb2.size());
        Point p;
        for (const std::string& entry : t.lb2) {
            TokenCursor tokens(entry);
            p.name = PadLeft(tokens.next(), 10);
            p.lat = StrToFloatL(tokens.next());
            p.lon = StrToFloatL(tokens.next());
            p.h = StrToFloatL(tokens.next());
            p.code.clear();
            AppendBlanked(p.code, tokens.rest());
            p.code.assign(TrimView(p.code));
            if (p.code == "0") p.code.clear();
            if (p.code == "REF") continue;
            gpxPoint(p);
            if (!gpx) out.push_back(compose.line(p));
        }
    } else {
        const ProjectionState::OutputShift& sh = w.outputShift;
        const std::size_t n = std::min(t.lb2.size(), t.lb3.size());
        t.lb5.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            TokenCursor tokens(t.lb2[i]);
            Point p;
            p.name = PadLeft(tokens.next(), 10);
            p.lat = StrToFloatL(tokens.next());
            p.lon = StrToFloatL(tokens.next());
            p.h = StrToFloatL(tokens.next());
            p.code = tokens.next();
            gpxPoint(p);
            TokenCursor cart(t.lb3[i]);
            cart.next();
            const long double X = StrToFloatL(cart.next());
            const long double Y = StrToFloatL(cart.next());
            const long double Z = StrToFloatL(cart.next());
            const long double mx = sh.scale * X, my = sh.scale * Y, mz = sh.scale * Z;
            const long double X2 = sh.dx + mx + sh.rz * my - sh.ry * mz;
            const long double Y2 = sh.dy + my + sh.rx * mz - sh.rz * mx;
            const long double Z2 = sh.dz + mz + sh.ry * mx - sh.rx * my;
            if (p.code == "REF") continue;
            CartesianToGeodetic(w, static_cast<double>(X2), static_cast<double>(Y2), static_cast<double>(Z2));
            t.lb5.push_back(Join("  ", {p.name, FormatFixed(w.latitude, 11, 8), FormatFixed(w.longitude, 11, 8),
                                        FormatFixed(w.heightL, 11, 4), p.code}));
        }
        if (!gpx) {
            Composer compose(s, w, true);
            out.reserve(out.size() + t.lb5.size());
            for (const std::string& entry : t.lb5) {
                TokenCursor tokens(entry);
                Point p;
                p.name = PadLeft(tokens.next(), 10);
                p.lat = StrToFloatL(tokens.next());
                p.lon = StrToFloatL(tokens.next());
                p.h = StrToFloatL(tokens.next());
                p.code = tokens.next();
                if (p.code == "REF") continue;
                out.push_back(compose.line(p));
            }
        }
    }

    t.listUtf8 = gpx;
    if (gpx) {
        sorted = false;
        out.clear();
        const std::string header = GpxHeader();
        for (std::string_view rest = header; !rest.empty();) {
            const std::size_t end = rest.find("\r\n");
            out.emplace_back(rest.substr(0, end));
            rest.remove_prefix(end + 2);
        }
        // Waypoints first, then the track points as one track: GPX 1.1 takes a trkpt only
        // inside trk/trkseg, and wpt elements must come before trk.
        std::vector<std::string> track;
        for (auto& l : gpxLines) {
            if (StartsWith(l, "\t<trkpt")) track.push_back("\t\t" + std::move(l));
            else out.push_back(std::move(l));
        }
        if (!track.empty()) {
            out.push_back("\t<trk>");
            out.push_back("\t\t<trkseg>");
            for (auto& l : track) out.push_back(std::move(l));
            out.push_back("\t\t</trkseg>");
            out.push_back("\t</trk>");
        }
        out.push_back("</gpx>");
    }
    if (sorted) SortNoCase(out);
    t.listSorted = sorted;
    s.listBox2 = std::move(out);
}

// ---------------------------------------------------------------------------------------
// Handlers of the choices

void cbDatumChange(Session& s) {
    KoordinatTabState& k = s.koord;
    k.rgTip = KoordPtENh;
    if (k.cbDatum == KoordCustom) {
        CustomDatumSettings values = ReadCustomDatumSettings(s);
        const bool ok = s.koordTab.askDatumParameters && s.koordTab.askDatumParameters(s, values);
        if (!ok) {
            k.cbDatum = KoordItrf;
        } else {
            try {
                s.koordTab.custom = CustomDatumFromSettings(values);
            } catch (...) {
                // Back to the datum the choice now shows, with the list converted for it, so
                // the list and a save never hold another datum's values under its label.
                k.cbDatum = KoordItrf;
                std::exception_ptr failure = std::current_exception();
                ConvertWhenLoaded(s);
                std::rethrow_exception(failure);
            }
            s.koordTab.customSet = true;
            const OutputDatum& d = s.koordTab.custom;
            SettingsPort& st = s.settings();
            st.write("cFE", GeneralNumber(d.falseEasting));
            st.write("cFN", GeneralNumber(d.falseNorthing));
            st.write("cSF", GeneralNumber(d.scaleFactor));
            st.write("cRadius", GeneralNumber(d.a));
            st.write("cFlat", GeneralNumber(StrToFloatL(values.flattening)));
            st.write("cRX", GeneralNumber(StrToFloatL(values.rx)));
            st.write("cRY", GeneralNumber(StrToFloatL(values.ry)));
            st.write("cRZ", GeneralNumber(StrToFloatL(values.rz)));
            st.write("cDX", GeneralNumber(d.shift.dx));
            st.write("cDY", GeneralNumber(d.shift.dy));
            st.write("cDZ", GeneralNumber(d.shift.dz));
            st.write("cScale", GeneralNumber(StrToFloatL(values.scaleDifference)));
        }
    }
    ConvertWhenLoaded(s);
}

void cbTipChange(Session& s) {
    KoordinatTabState& k = s.koord;
    k.rgTip = KoordPtENh;
    if (k.cbTip == KoordGeographic && k.rgDer == KoordGpx) k.rgDer = KoordDecimal;
    ApplyTypeEnables(s);
    ConvertWhenLoaded(s);
}

void cbZonChange(Session& s) {
    KoordinatTabState& k = s.koord;
    k.rgTip = KoordPtENh;
    const std::string zone = SelectedZoneText(s);
    if (!HasZ(zone)) {
        k.rgDilim = 0;
        k.rgDilimEnabled = false;
    } else {
        k.rgDilimEnabled = true;
    }
    // Only the output zone follows the choice: the project's zone stays as it is.
    if (!zone.empty()) s.koordTab.outputMeridian = ZoneTextMeridian(zone);
    ConvertWhenLoaded(s);
}

void rgDilimClick(Session& s) {
    s.koord.rgTip = KoordPtENh;
    CheckZoneWidth(s);
    ConvertWhenLoaded(s);
}

void rgDerClick(Session& s) { ConvertWhenLoaded(s); }
void rgTipClick(Session& s) { ConvertWhenLoaded(s); }

// ---------------------------------------------------------------------------------------
// Tab change

void KoordinatShown(Session& s) {
    KoordinatTabState& k = s.koord;
    KoordTabData& t = s.koordTab;
    if (t.lb0.empty()) {
        KoordTab(s);
    } else {
        if (s.listBox2.empty() || s.listBox2.front().starts_with('\t')) {
            s.listBox2 = t.lb0;
            t.listSorted = false;
            t.listUtf8 = false;
        }
        // Back to the default choices; the list is converted again when any of them changed,
        // so that it always shows what the choices say.
        bool changed = false;
        auto set = [&changed](int& choice, int value) {
            if (choice != value) {
                choice = value;
                changed = true;
            }
        };
        set(k.rgTip, KoordPtENh);
        set(k.cbTip, KoordGrid);
        set(k.cbDatum, KoordItrf);
        if (s.proj.zoneScale != 1) {
            const int before = k.rgDilim;
            k.rgDilim = 1;
            CheckZoneWidth(s);
            if (k.rgDilim != before) changed = true;
        }
        ApplyTypeEnables(s);
        if (changed) Cevir(s);
        Changed(s);
    }
    if (t.focusList) t.focusList(s);
}

void ResetOutputChoices(Session& s) {
    s.koord.cbDatum = KoordItrf;
    s.koord.cbTip = KoordGrid;
    ApplyTypeEnables(s);
    Changed(s);
}

void InstallKoordTab(Session& s) {
    s.grids.later.koordTab = [](Session& x) { KoordTab(x); };
    s.grids.later.koordinatShown = [](Session& x) { KoordinatShown(x); };
    s.grids.later.resetOutputChoices = [](Session& x) { ResetOutputChoices(x); };
}

// ---------------------------------------------------------------------------------------
// domsor

bool domsor(Session& s) {
    const std::string caption = LangText(s, kTextMeridian);
    long long value = 0;
    while (true) {
        std::string answer;
        if (!s.dialogs().inputBox(caption, caption + ":", answer)) return false;
        auto v = ParseInt(answer);
        value = v ? *v : -180;
        if (value % 3 == 0 && value >= -177 && value <= 180) break;
    }
    ProjectionState& p = s.proj;
    p.centralMeridian = static_cast<long double>(value);
    std::string status;
    auto meridianText = [](const char* prefix, long long cm) {
        return std::string(prefix) + std::to_string(cm > 0 ? cm : -cm) + "\xC2\xB0" + (cm > 0 ? "E" : "W");
    };
    switch (s.live.zoneChoice) {
        case ZoneTm3:
            p.falseNorthing = 0;
            p.falseEasting = 500000;
            p.zoneScale = 1;
            p.zoneWidth = 3;
            status = meridianText("ITRF TM 3\xC2\xB0 ", value);
            break;
        case ZoneUtm6: {
            p.falseNorthing = 10000000;
            p.falseEasting = 500000;
            p.zoneScale = 0.9996L;
            p.zoneWidth = 6;
            if (value % 6 == 0) {
                // Not a 6° zone centre: the nearer of the two neighbours to the last longitude
                // (east on a tie), distances taken round the globe.
                const long double lon = p.longitude;
                const long double west = std::fabs(WrapLongitude(lon - static_cast<long double>(value - 3)));
                const long double east = std::fabs(WrapLongitude(lon - static_cast<long double>(value + 3)));
                value += west >= east ? 3 : -3;
                value = static_cast<long long>(WrapLongitude(static_cast<long double>(value)));
            }
            p.centralMeridian = static_cast<long double>(value);
            status = meridianText("ITRF UTM 6\xC2\xB0 ", value);
            break;
        }
        default:
            regoku(s);
            status = "CUSTOM";
            break;
    }
    s.status().setPanelText(1, status);
    return true;
}

}  // namespace tv
