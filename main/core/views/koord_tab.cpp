#include "main/core/views/koord_tab.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

#include "main/core/settings/language.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/project/shared_helpers.h"
#include "main/core/project/sorted_order.h"
#include "main/core/text/parallel.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

constexpr long double kWgs84A = 6378137.0L;
constexpr long double kWgs84F = 1.0L / 298.257223563L;
constexpr long double kRadToDeg = 57.295779513082320873L;
constexpr int kTextMeridian = 79;  // "Dilim Orta Mer."
// Lines per piece below which the Koordinat tab's lists are built on the calling thread alone.
constexpr std::size_t kGrain = 4096;

long double SecondsToRadians(long double seconds) { return seconds / 3600.0L / kRadToDeg; }

// ListBox2 as a sorted list box keeps it: ascending, ASCII case ignored, duplicates and lines
// equal but for case in their order. The order is worked out on several threads (`workers`).
void SortNoCase(std::vector<std::string>& lines, int workers) {
    const std::size_t n = lines.size();
    std::vector<const std::string*> texts(n);
    for (std::size_t i = 0; i < n; ++i) texts[i] = &lines[i];
    const std::vector<std::size_t> order = SortedOrder(texts, workers, CaseTies::Kept);
    std::vector<std::string> sorted(n);
    RunPieces(n, PieceCountFor(n, workers, kGrain), [&](const PieceRange& r) {
        for (std::size_t i = r.begin; i < r.end; ++i) sorted[i] = std::move(lines[order[i]]);
    });
    lines.swap(sorted);
}

// The text with ",", ";" and '"' made blanks, as NextToken leaves the rest of a line.
void AppendBlanked(std::string& out, std::string_view text) {
    for (char c : text) out.push_back(c == ',' || c == ';' || c == '"' ? ' ' : c);
}

// The line built in a scratch text, as a text of its own that holds exactly its bytes: the
// shown list keeps 10^6 lines, and a line that kept room reserved for longer ones would
// hold up to half as much again.
std::string Exact(const std::string& scratch) { return std::string(scratch); }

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

// The composer of the output lines for one run of Cevir (or one piece of it): the state is
// the piece's own working copy of the output zone and datum.
class Composer {
public:
    Composer(Session& s, ProjectionState& w, bool shifted) : s_(s), w_(w), k_(s.koord), shifted_(shifted) {}

    // The output line of the point, built in l (its old text goes).
    void line(std::string& l, const Point& p) {
        const std::string& P = p.name;
        constexpr std::string_view C = " 0 \"";
        l.clear();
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
                return;
            }
            case KoordCartesian:
                GeodeticToCartesian(w_, static_cast<double>(p.lat), static_cast<double>(p.lon), static_cast<double>(p.h));
                l += P;
                for (long double v : {w_.x, w_.y, w_.z}) {
                    l += "  ";
                    AppendFixed(l, v, 12, 4);
                }
                tail();
                return;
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
                    return;
                }
                l += P;
                l += "  ";
                if (k_.rgTip == KoordPtNEh) {
                    numbers(N, E, H);
                    return;
                }
                numbers(E, N, H);
                l += C;
                l += p.code;
                l += '"';
                return;
            }
        }
    }

private:
    // The state's ellipsoid and zone scale were fixed once by OutputState, and nothing of a
    // point changes them: each point is only projected.
    void gridOf(const Point& p) {
        if (s_.proj.zoneMode == ZoneCustom) {
            ProjForward(s_.projEngine, w_, s_.proj.projString, p.lat, p.lon);
        } else {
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

namespace {

// The grid list line of a coordinate list entry, built in line: the name is the first comma
// field, trimmed, its blanks made '_'; then three tokens and what is left after them, its
// separators made blanks.
void GridListLine(std::string& line, std::string_view whole) {
    line.clear();
    const std::size_t comma = whole.find(',');
    const std::string_view name = whole.empty() ? std::string_view("0") : TrimView(whole.substr(0, comma));
    TokenCursor tokens(comma == std::string_view::npos ? std::string_view() : whole.substr(comma + 1));
    const std::string_view e = tokens.next(), n = tokens.next(), h = tokens.next();
    for (char c : name) line.push_back(c == ' ' ? '_' : c);
    for (std::string_view part : {e, n, h}) {
        line.push_back(',');
        line += part;
    }
    line.push_back(',');
    AppendBlanked(line, tokens.rest());
}

// name,a,b,c,code with the name padded to 10 and the numbers to 11, built in l.
void ListLine(std::string& l, std::string_view name, long double a, long double b, long double c, std::string_view code) {
    l.clear();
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
}

// The geographic and geocentric lines of the grid list lines [begin, end), inverted with w
// (the project's zone on WGS84; through the PROJ engine when one is given: the custom zone),
// added to lb2 and lb3. A line whose numbers cannot be converted stays out of both.
void InvertGridLines(ProjEngine* engine, ProjectionState& w, const TextLines& lb0, std::size_t begin, std::size_t end,
                     TextLines& lb2, TextLines& lb3) {
    std::string code, geographic, geocentric;
    for (std::size_t i = begin; i < end; ++i) {
        TokenCursor tokens(lb0[i]);
        const std::string_view name = tokens.next(), e = tokens.next(), n = tokens.next(), h = tokens.next();
        tokens.next();  // the "0" before the code
        code.clear();
        AppendBlanked(code, tokens.rest());
        const std::string_view trimmedCode = TrimView(code);
        try {
            const long double easting = StrToFloatL(e), northing = StrToFloatL(n), height = StrToFloatL(h);
            if (engine) {
                ProjInverse(*engine, w, easting, northing);
            } else {
                TmInverse(w, easting, northing, w.centralMeridian);
            }
            const long double lat = w.latitude, lon = w.longitude;
            GeodeticToCartesian(w, static_cast<double>(lat), static_cast<double>(lon), static_cast<double>(height));
            ListLine(geographic, name, lat, lon, height, trimmedCode);
            ListLine(geocentric, name, w.x, w.y, w.z, trimmedCode);
            lb2.push_back(geographic);
            lb3.push_back(geocentric);
        } catch (const std::exception&) {
            // A line whose numbers cannot be converted stays out of the working lists.
        }
    }
}

// The name and numbers of a geographic list line (name,lat,lon,h,...), the cursor left at
// the code.
void ReadPointNumbers(TokenCursor& tokens, Point& p) {
    p.name = PadLeft(tokens.next(), 10);
    p.lat = StrToFloatL(tokens.next());
    p.lon = StrToFloatL(tokens.next());
    p.h = StrToFloatL(tokens.next());
}

// A point of the geographic list for the ITRF output: the code with its separators made
// blanks, trimmed, "0" read as no code.
void ReadItrfPoint(std::string_view entry, Point& p) {
    TokenCursor tokens(entry);
    ReadPointNumbers(tokens, p);
    p.code.clear();
    AppendBlanked(p.code, tokens.rest());
    p.code.assign(TrimView(p.code));
    if (p.code == "0") p.code.clear();
}

// A point of the geographic or shifted geographic list for a shifted output: the code is the
// next token.
void ReadShiftedPoint(std::string_view entry, Point& p) {
    TokenCursor tokens(entry);
    ReadPointNumbers(tokens, p);
    p.code = tokens.next();
}

// The geocentric list line's position moved by the output shift:
// X' = D + mu X + the rotation terms.
void ShiftedGeocentric(const ProjectionState::OutputShift& sh, std::string_view entry, long double& X2, long double& Y2,
                       long double& Z2) {
    TokenCursor cart(entry);
    cart.next();
    const long double X = StrToFloatL(cart.next());
    const long double Y = StrToFloatL(cart.next());
    const long double Z = StrToFloatL(cart.next());
    const long double mx = sh.scale * X, my = sh.scale * Y, mz = sh.scale * Z;
    X2 = sh.dx + mx + sh.rz * my - sh.ry * mz;
    Y2 = sh.dy + my + sh.rx * mz - sh.rz * mx;
    Z2 = sh.dz + mz + sh.ry * mx - sh.rx * my;
}

}  // namespace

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

    // 2: the grid list, one line for each entry. 4: the geographic and geocentric lists,
    // inverted in the project's zone (the zone of the records, which a zone-mode switch
    // leaves in place until the next read). Both go in pieces on several threads: each piece
    // fills lists of its own, with its own working state, and the pieces' lists joined in
    // order are those of one pass. The custom zone's PROJ engine is the session's: its
    // inverse runs on this thread alone.
    const std::size_t n = s.listBox2.size();
    const std::size_t pieces = PieceCountFor(n, s.workers, kGrain);
    std::vector<TextLines> parts(pieces);
    RunPieces(n, pieces, [&s, &parts](const PieceRange& r) {
        std::string line;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            GridListLine(line, s.listBox2[i]);
            parts[r.piece].push_back(line);
        }
    });
    t.lb0.clear();
    t.lb0.appendPieces(parts);
    // 3: the coordinate list is done with before the geographic lists take their room.
    std::vector<std::string>().swap(s.listBox2);
    t.lb2.clear();
    t.lb3.clear();
    t.lb5.clear();
    // 4
    ProjectionState w = s.proj;
    w.a = kWgs84A;
    w.f = kWgs84F;
    const bool custom = s.proj.zoneMode == ZoneCustom;
    if (!custom) PrepareEllipsoid(w, w.zoneScale);
    std::vector<TextLines> lb2(custom ? 1 : pieces), lb3(lb2.size());
    if (custom) {
        InvertGridLines(&s.projEngine, w, t.lb0, 0, n, lb2[0], lb3[0]);
    } else {
        RunPieces(n, pieces, [&](const PieceRange& r) {
            ProjectionState own = w;
            InvertGridLines(nullptr, own, t.lb0, r.begin, r.end, lb2[r.piece], lb3[r.piece]);
        });
    }
    t.lb2.appendPieces(lb2);
    t.lb3.appendPieces(lb3);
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

    const ProjectionState w = OutputState(s);
    const bool gpx = k.cbTip == KoordGeographic && k.rgDer == KoordGpx;
    const bool shifted = k.cbDatum != KoordItrf;
    // The GPX document: written only when it is the output (nothing else reads it). Its
    // points read the clock port, and grid output in the custom zone goes through the
    // session's PROJ engine: both run on this thread alone.
    std::vector<std::string> gpxLines;
    CurrentRecord scratch;  // GpxPointLine's scratch fields; CurrentRecord is left alone
    auto gpxPoint = [&](const Point& p) {
        gpxLines.push_back(Cp1254ToUtf8(GpxPointLine(p.name + "  " + FormatFixed(p.lat, 11, 8) + "," + FormatFixed(p.lon, 11, 8) + "," +
                                                         FormatFixed(p.h, 11, 4),
                                                     s.clock(), scratch)));
    };
    const bool oneThread = gpx || (k.cbTip == KoordGrid && s.proj.zoneMode == ZoneCustom);
    const std::size_t n = shifted ? std::min(t.lb2.size(), t.lb3.size()) : t.lb2.size();
    const std::size_t pieces = oneThread ? 1 : PieceCountFor(n, s.workers, kGrain);
    std::vector<std::vector<std::string>> lines(pieces), lb5(pieces);
    std::vector<char> finished(pieces, 0);
    auto run = [&](const PieceRange& r) {
        ProjectionState own = w;
        Composer compose(s, own, shifted);
        Point p;
        std::string line;
        std::vector<std::string>& o = lines[r.piece];
        if (!shifted) {
            if (!gpx) o.reserve(r.end - r.begin);
            for (std::size_t i = r.begin; i < r.end; ++i) {
                ReadItrfPoint(t.lb2[i], p);
                if (p.code == "REF") continue;
                if (gpx) {
                    gpxPoint(p);
                } else {
                    compose.line(line, p);
                    o.push_back(Exact(line));
                }
            }
        } else {
            std::vector<std::string>& shiftedLines = lb5[r.piece];
            shiftedLines.reserve(r.end - r.begin);
            for (std::size_t i = r.begin; i < r.end; ++i) {
                ReadShiftedPoint(t.lb2[i], p);
                if (gpx) gpxPoint(p);
                long double X, Y, Z;
                ShiftedGeocentric(own.outputShift, t.lb3[i], X, Y, Z);
                if (p.code == "REF") continue;
                CartesianToGeodetic(own, static_cast<double>(X), static_cast<double>(Y), static_cast<double>(Z));
                // name  lat  lon  h  code
                line.clear();
                line += p.name;
                line += "  ";
                AppendFixed(line, own.latitude, 11, 8);
                line += "  ";
                AppendFixed(line, own.longitude, 11, 8);
                line += "  ";
                AppendFixed(line, own.heightL, 11, 4);
                line += "  ";
                line += p.code;
                shiftedLines.push_back(Exact(line));
            }
            if (!gpx) {
                o.reserve(shiftedLines.size());
                for (const std::string& entry : shiftedLines) {
                    ReadShiftedPoint(entry, p);
                    if (p.code == "REF") continue;
                    compose.line(line, p);
                    o.push_back(Exact(line));
                }
            }
        }
        finished[r.piece] = 1;
    };
    try {
        RunPieces(n, pieces, run);
    } catch (...) {
        // The shifted list as one pass leaves it: the lines before the failing one.
        for (std::size_t piece = 0; piece < pieces; ++piece) {
            for (std::string& l : lb5[piece]) t.lb5.push_back(std::move(l));
            if (!finished[piece]) break;
        }
        throw;
    }
    AppendPieces(t.lb5, lb5);
    AppendPieces(out, lines);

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
    if (sorted) SortNoCase(out, s.workers);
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
            s.listBox2 = t.lb0.strings();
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
