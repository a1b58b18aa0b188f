#include "main/core/views/web_map.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>

#include "main/core/geodesy/geodesy.h"
#include "main/core/project/project_archive.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/project/shared_helpers.h"
#include "main/core/settings/edition.h"
#include "main/core/text/parallel.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

constexpr long double kWgs84A = 6378137.0L;
constexpr long double kWgs84F = 1.0L / 298.257223563L;

// Grid coordinates of the records back to latitude and longitude: the project's zone on a
// working copy (WGS84 in the TM modes, the definition's own ellipsoid in the custom mode),
// so the map shows the positions the Koordinat tab shows.
class GridToGeographic {
public:
    GridToGeographic(Session& s, bool southern) : s_(s), w_(s.proj), custom_(s.live.zoneChoice == ZoneCustom) {
        if (!custom_) {
            w_.a = kWgs84A;
            w_.f = kWgs84F;
            // The zone's own hemisphere: TmInverse takes the 10 000 000 off itself.
            w_.southern = southern;
            PrepareEllipsoid(w_, w_.zoneScale);
        }
    }
    void convert(long double easting, long double northing) {
        if (custom_)
            ProjInverse(s_.projEngine, w_, easting, northing);
        else
            TmInverse(w_, easting, northing, w_.centralMeridian);
        latitude = w_.latitude;
        longitude = w_.longitude;
    }
    long double latitude = 0, longitude = 0;

private:
    Session& s_;
    ProjectionState w_;
    bool custom_;
};

// One NCN line: the name is its first comma field (a name may hold blanks' stand-ins,
// semicolons or quotes, which the tokeniser would split), then easting, northing, height.
struct NcnPoint {
    std::string name;  // CP1254, trimmed
    long double easting = 0, northing = 0, height = 0;
};

// The first comma field of a line, as NextCommaField cuts it ("0" for an empty line), and
// the text after it.
std::string_view NameField(std::string_view line, std::string_view* rest = nullptr) {
    const std::size_t comma = line.find(',');
    if (rest) *rest = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    if (line.empty()) return "0";
    return line.substr(0, comma);
}

NcnPoint CutNcnLine(std::string_view entry, bool withHeight) {
    std::string_view rest;
    NcnPoint p;
    p.name = TrimView(NameField(entry, &rest));
    TokenCursor tokens(rest);
    p.easting = StrToFloatL(tokens.next());
    p.northing = StrToFloatL(tokens.next());
    if (withHeight) p.height = StrToFloatL(tokens.next());
    return p;
}

const std::string& Tabs(int n) {
    static const std::string kTabs[] = {"", "\t", "\t\t", "\t\t\t", "\t\t\t\t", "\t\t\t\t\t"};
    return kTabs[n];
}

// An angle as degrees, minutes and seconds with five decimals; a negative angle (south,
// west) keeps its sign.
std::string DmsText(long double angle) {
    if (!(angle < 0)) return AngleToDms(true, angle);
    std::string text = AngleToDms(true, -angle);
    text.insert(text.begin(), '-');
    return text;
}

// A character that is the same in CP1254 and UTF-8 and that XML text takes unescaped.
bool PlainXml(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '&' && c != '<' && c != '>' && c != '"';
}

// The same as KML text (UTF-8, the seconds' mark escaped), after a prefix. The angle's text
// holds digits, signs, points, the degree sign and the minutes' and seconds' marks.
std::string DmsXml(std::string_view prefix, long double angle) {
    const std::string dms = DmsText(angle);
    std::string out;
    out.reserve(prefix.size() + dms.size() + 8);
    out += prefix;
    for (char c : dms) {
        if (c == '"')
            out += "&quot;";
        else if (c == '\xB0')
            out += "\xC2\xB0";
        else if (PlainXml(c))
            out.push_back(c);
        else
            return std::string(prefix) + Cp1254ToUtf8(XmlEscaped(dms));
    }
    return out;
}

// The n-th comma field of a record line (0-based); empty when the line has fewer.
std::string_view CommaField(std::string_view line, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t c = line.find(',', pos);
        if (c == std::string_view::npos) return {};
        pos = c + 1;
    }
    const std::size_t end = line.find(',', pos);
    return line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}

// Icon and label style of the point placemarks.
void PointStyle(std::vector<std::string>& out, const char* id, const char* color, const char* scale,
                const std::string& iconHref) {
    out.push_back(Tabs(2) + "<Style id=\"" + id + "\">");
    out.push_back(Tabs(3) + "<IconStyle>");
    out.push_back(Tabs(4) + "<color>" + color + "</color>");
    out.push_back(Tabs(4) + "<scale>" + scale + "</scale>");
    out.push_back(Tabs(4) + "<Icon>");
    out.push_back(Tabs(5) + "<href>" + iconHref + "</href>");
    out.push_back(Tabs(4) + "</Icon>");
    out.push_back(Tabs(3) + "</IconStyle>");
    out.push_back(Tabs(3) + "<LabelStyle>");
    out.push_back(Tabs(4) + "<color>" + color + "</color>");
    out.push_back(Tabs(4) + "<scale>" + scale + "</scale>");
    out.push_back(Tabs(3) + "</LabelStyle>");
    out.push_back(Tabs(2) + "</Style>");
}

std::string Concat(std::initializer_list<std::string_view> parts) {
    std::size_t n = 0;
    for (auto p : parts) n += p.size();
    std::string out;
    out.reserve(n);
    for (auto p : parts) out += p;
    return out;
}

// The NCN line that the i-th position of the page comes from: the Poligon points, then the
// Detay points.
const std::string& PageLine(const Session& s, std::size_t i) {
    const std::size_t means = s.listBox10.size();
    return i < means ? s.listBox10[i] : s.listBox11[i - means];
}

// How many pieces a conversion of n points may be cut into: the custom zone goes through the
// one PROJ engine of the session and so stays on the calling thread.
std::size_t ConversionPieces(const Session& s, std::size_t n) {
    return s.live.zoneChoice == ZoneCustom ? 1 : PieceCountFor(n, s.workers);
}

// The positions of the Poligon points, then the Detay points, as the project's zone gives them.
std::vector<GeoPosition> Positions(Session& s) {
    const GridToGeographic start(s, s.webMap.southern);
    const std::size_t n = s.listBox10.size() + s.listBox11.size();
    std::vector<GeoPosition> out(n);
    RunPieces(n, ConversionPieces(s, n), [&](const PieceRange& r) {
        GridToGeographic geo = start;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            const NcnPoint p = CutNcnLine(PageLine(s, i), false);
            geo.convert(p.easting, p.northing);
            out[i] = {geo.latitude, geo.longitude};
        }
    });
    return out;
}

}  // namespace

std::string MapScriptAddress(const Session& s) {
    return s.ports.settings->readString("MapScript", kDefaultMapScriptAddress);
}

std::string HtmlEscaped(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string JsQuoted(std::string_view utf8) {
    static const char* const kHex = "0123456789abcdef";
    std::string out = "'";
    out.reserve(utf8.size() + 2);
    for (char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || u == 0x7F) {
            out += "\\x";
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        } else {
            out.push_back(c);
        }
    }
    out += "'";
    return out;
}

namespace {

// The two lines of one point of the page.
void AppendPointLines(std::string& t, std::string_view name, long double latitude, long double longitude) {
    // The hint is shown as markup: the name's markup is escaped, then quoted for the script.
    t += "        myPlacemark = new ymaps.Placemark([";
    t += GeneralNumber(latitude);
    t += ", ";
    t += GeneralNumber(longitude);
    t += "], { hintContent: ";
    t += JsQuoted(HtmlEscaped(name));
    t += "});\r\n            myMap.geoObjects.add(myPlacemark);\r\n";
}

// The page's text, piece by piece into `out` (a callable taking std::string_view), with the
// points' lines appended by `points(t)` (a callable taking std::string& and handing it on
// through `out` as it grows).
template <class Out, class Points>
void WriteMapPage(const std::string& scriptAddress, GeoPosition centre, Points&& points, Out&& out) {
    std::string t;
    auto line = [&t](std::initializer_list<std::string_view> parts) {
        for (auto p : parts) t += p;
        t += "\r\n";
    };
    line({"<!DOCTYPE html>"});
    line({"<html xmlns=\"http://www.w3.org/1999/xhtml\">"});
    line({"<head>"});
    line({"    <title>Quick start. Showing an interactive map on a page</title>"});
    line({"    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"});
    line({"    <script src=\"", HtmlEscaped(scriptAddress + "/2.1/?lang=tr_TR"), "\" type=\"text/javascript\"></script>"});
    line({"    <script type=\"text/javascript\">"});
    line({"        ymaps.ready(init);"});
    line({"        var myMap,"});
    line({"            myPlacemark;"});
    line({"        function init(){"});
    line({"            myMap = new ymaps.Map(\"map\", {"});
    line({"                center: [", GeneralNumber(centre.latitude), ", ", GeneralNumber(centre.longitude), "],"});
    line({"                zoom:14"});
    line({"        });"});
    points(t);
    line({"        }"});
    line({"    </script>"});
    line({"\t<style>"});
    line({"        html, body, #map {"});
    line({"            width: 100%; height: 100%; padding: 0; margin: 0;"});
    line({"        }"});
    line({"    </style>"});
    line({"</head>"});
    line({"<body>"});
    line({"<div id=\"map\"></div>"});
    // Without network the map service's script is missing: the page says so itself rather
    // than staying blank.
    line({"<script type=\"text/javascript\">if (typeof ymaps === \"undefined\") document.getElementById(\"map\")"
          ".textContent = \"Harita i\xC3\xA7in a\xC4\x9F ba\xC4\x9Flant\xC4\xB1s\xC4\xB1 gerekir. "
          "The map needs network access.\";</script>"});
    line({"</body>"});
    line({"</html>"});
    out(std::string_view(t));
}

}  // namespace

std::string MapPageText(const std::string& scriptAddress, GeoPosition centre, const std::vector<MapPoint>& points) {
    std::string text;
    text.reserve(1500 + 150 * points.size());
    WriteMapPage(
        scriptAddress, centre,
        [&points](std::string& t) {
            for (const MapPoint& p : points) AppendPointLines(t, p.name, p.latitude, p.longitude);
        },
        [&text](std::string_view piece) { text += piece; });
    return text;
}

void Gog_Htm(Session& s) {
    s.webMap.positionsFresh = false;
    // The project's zone knows its hemisphere; in the custom mode the definition does.
    s.webMap.southern = s.live.zoneChoice == ZoneCustom ? s.proj.latitude < 0 : s.proj.southern;
    std::vector<GeoPosition> positions = Positions(s);
    // The centre: the first Poligon point, then the first Detay point, the last converted.
    GeoPosition centre{s.proj.latitude, s.proj.longitude};
    if (!s.listBox10.empty()) centre = positions.front();
    if (!s.listBox11.empty()) centre = positions[s.listBox10.size()];
    if (s.tempFolder.empty()) throw std::runtime_error("tmp.html: no private temporary folder");
    // The page goes to the file as it is written: the Poligon points, then the Detay points,
    // a batch at a time, each batch's lines made in pieces on several threads and written in
    // order, so a page of 10^6 points is never held whole.
    ReplacingFileWriter file(s.tempFolder / "tmp.html");
    auto write = [&file](std::string_view piece) { file.write(piece); };
    const std::size_t count = positions.size();
    // Batches of at most a sixteenth of the page, and no smaller than the pieces' grain, so
    // the threads' start-ups and waits stay few.
    constexpr std::size_t kGrainPerPiece = 4096, kMostBatches = 16;
    const std::size_t most = PieceCountFor(count, s.workers, kGrainPerPiece);
    const std::size_t batch = std::max(most * kGrainPerPiece, (count + kMostBatches - 1) / kMostBatches);
    WriteMapPage(
        MapScriptAddress(s), centre,
        [&](std::string& head) {
            write(head);
            head.clear();
            // Each piece's text, its room taken here on the calling thread, kept from batch to
            // batch (some 150 bytes a point).
            std::vector<std::string> texts(most);
            for (std::string& t : texts) t.reserve((batch / most + 1) * 160);
            for (std::size_t begin = 0; begin < count; begin += batch) {
                const std::size_t n = std::min(count - begin, batch);
                const std::size_t pieces = PieceCountFor(n, s.workers, kGrainPerPiece);
                RunPieces(n, pieces, [&](const PieceRange& r) {
                    std::string& t = texts[r.piece];
                    t.clear();
                    for (std::size_t i = begin + r.begin; i < begin + r.end; ++i) {
                        const std::string name = Cp1254ToUtf8(TrimView(NameField(PageLine(s, i))));
                        AppendPointLines(t, name, positions[i].latitude, positions[i].longitude);
                    }
                });
                for (std::size_t p = 0; p < pieces; ++p) write(texts[p]);
            }
        },
        write);
    std::string error;
    if (!file.commit(error)) throw std::runtime_error(error);
    // Kml, which follows at once, uses the same positions.
    s.webMap.positions = std::move(positions);
    s.webMap.positionsFresh = true;
}

namespace {

constexpr std::size_t kPlacemarkLines = 17;

// The placemark of one NCN line at its position, line by line.
template <class Emit>
void Placemark(const std::string& ncnLine, const GeoPosition& g, bool mean, Emit&& emit) {
    const char* style = mean ? "<styleUrl>#default0</styleUrl>" : "<styleUrl>#default1</styleUrl>";
    const NcnPoint p = CutNcnLine(ncnLine, true);
    const std::string height = GeneralNumber(p.height);
    emit(Tabs(3) + "<Placemark>");
    // Most names are plain ASCII that XML takes as it is.
    std::string escaped;
    std::string_view name = p.name;
    if (!std::all_of(name.begin(), name.end(), PlainXml)) name = escaped = Cp1254ToUtf8(XmlEscaped(p.name));
    emit(Concat({Tabs(4), "<name>", name, "</name>"}));
    emit(Tabs(4) + "<description>");
    // One text line whose carriage returns make five lines of the list.
    emit(Concat({Tabs(5), "Easting :", FormatFixed(p.easting, 10, 3)}));
    emit("Northing :" + FormatFixed(p.northing, 10, 3));
    emit("Elev. :" + height);
    emit(DmsXml("Latitude :", g.latitude));
    emit(DmsXml("Longitude:", g.longitude));
    emit(Tabs(4) + "</description>");
    emit(Tabs(4) + style);
    emit(Tabs(4) + "<visibility>1</visibility>");
    emit(Tabs(4) + "<open>0</open>");
    emit(Tabs(4) + "<Point>");
    emit(Concat({Tabs(5), "<coordinates>", GeneralNumber(g.longitude), ",", GeneralNumber(g.latitude), ",", height,
                 "</coordinates>"}));
    emit(Tabs(4) + "</Point>");
    emit(Tabs(3) + "</Placemark>");
}

// The positions of one NCN list's placemarks: those Gog_Htm converted when given, else
// converted here. Every line is read as the placemark will read it and every position must
// be writable, so whatever would fail in writing the placemarks fails here, before the
// document replaces the previous one.
std::vector<GeoPosition> PlacemarkPositions(Session& s, const LineList& list, const GeoPosition* positions) {
    const GridToGeographic start(s, s.webMap.southern);
    const std::size_t n = list.size();
    std::vector<GeoPosition> out(n);
    // Given positions are only checked, which any thread may do; converting may need the
    // session's PROJ engine.
    const std::size_t pieces = positions ? PieceCountFor(n, s.workers) : ConversionPieces(s, n);
    RunPieces(n, pieces, [&](const PieceRange& r) {
        GridToGeographic geo = start;
        for (std::size_t k = r.begin; k < r.end; ++k) {
            const NcnPoint p = CutNcnLine(list[k], true);
            GeoPosition g;
            if (positions) {
                g = positions[k];
            } else {
                geo.convert(p.easting, p.northing);
                g = {geo.latitude, geo.longitude};
            }
            if (!std::isfinite(g.latitude) || !std::isfinite(g.longitude)) {
                DmsXml("", g.latitude);  // raises as the placemark's text would
                DmsXml("", g.longitude);
            }
            out[k] = g;
        }
    });
    return out;
}

}  // namespace

std::size_t KmlDocument::size() const {
    std::size_t n = lines_.size();
    for (const auto& p : placemarks_) n += kPlacemarkLines * p.ncn.size();
    return n;
}

void KmlDocument::addPlacemarks(LineList ncn, std::vector<GeoPosition> positions, bool mean) {
    placemarks_.push_back({lines_.size(), std::move(ncn), std::move(positions), mean});
}

void KmlDocument::forEachLine(const std::function<void(std::string_view)>& f) const {
    std::size_t next = 0;
    auto linesUpTo = [&](std::size_t end) {
        for (; next < end; ++next) f(lines_[next]);
    };
    auto emit = [&f](const std::string& line) { f(line); };
    for (const Placemarks& p : placemarks_) {
        linesUpTo(p.at);
        for (std::size_t k = 0; k < p.ncn.size(); ++k) Placemark(p.ncn[k], p.positions[k], p.mean, emit);
    }
    linesUpTo(lines_.size());
}

std::vector<std::string> KmlDocument::lines() const {
    std::vector<std::string> out;
    out.reserve(size());
    forEachLine([&out](std::string_view l) { out.emplace_back(l); });
    return out;
}

std::string KmlDocument::text() const {
    std::string out;
    forEachLine([&out](std::string_view l) {
        out += l;
        out += "\r\n";
    });
    return out;
}

void nokdon(Session& s, bool mean, std::vector<std::string>& out) {
    const LineList& list = mean ? s.listBox10 : s.listBox11;
    const auto positions = PlacemarkPositions(s, list, nullptr);
    out.reserve(out.size() + kPlacemarkLines * list.size());
    for (std::size_t k = 0; k < list.size(); ++k)
        Placemark(list[k], positions[k], mean, [&out](std::string l) { out.push_back(std::move(l)); });
}

void cizdon(Session& s, std::vector<std::string>& out) {
    out.push_back(Tabs(2) + "<Placemark><name>TRACK</name>");
    out.push_back(Tabs(2) + "<description></description>");
    out.push_back(Tabs(2) + "<styleUrl>#linecolour</styleUrl>");
    out.push_back(Tabs(3) + "<LineString>");
    out.push_back(Tabs(3) + "<tessellate>1</tessellate><altitudeMode>clampToGround</altitudeMode>");
    out.push_back(Tabs(4) + "<coordinates>");
    for (const std::string& line : s.listBox1.lines()) {
        const bool base = IsBaseLine(line);
        const long double lat = StrToFloatL(CommaField(line, base ? 8 : 17));
        const long double lon = StrToFloatL(CommaField(line, base ? 9 : 18));
        out.push_back(Tabs(5) + GeneralNumber(lon) + "," + GeneralNumber(lat) + ",0");
    }
    out.push_back(Tabs(4) + "</coordinates>");
    out.push_back(Tabs(3) + "</LineString>");
    out.push_back(Tabs(2) + "</Placemark>");
}

KmlDocument KmlDocumentOf(Session& s) {
    std::vector<std::string> k;
    KmlDocument doc;
    const EditionTexts& edition = EditionConfiguration();
    const EditionOverlay overlay = EditionOverlayOf(s.mirror.editionIndex);
    k.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    k.push_back("<kml xmlns=\"http://www.opengis.net/kml/2.2\">");
    k.push_back(Tabs(1) + "<Document>");
    k.push_back(Tabs(2) + "<name>RTK</name>");
    k.push_back(Tabs(2) + "<open>1</open>");
    const std::string icon = XmlEscaped(edition.makerAddress + "/images/placemark_circle.png");
    PointStyle(k, "default0", "ff00ffff", "0.8", icon);
    PointStyle(k, "default1", "ffffaa55", "0.6", icon);
    k.push_back(Tabs(2) + "<Style id=\"rangecolour\">");
    k.push_back(Tabs(2) + "<LineStyle><color>660000FF</color><width>0.1</width></LineStyle>");
    k.push_back(Tabs(2) + "<PolyStyle><color>660000FF</color></PolyStyle>");
    k.push_back(Tabs(2) + "</Style>");
    k.push_back(Tabs(2) + "<Style id=\"linecolour\">");
    k.push_back(Tabs(2) + "<LineStyle><color>660000FF</color><width>3</width></LineStyle>");
    k.push_back(Tabs(2) + "</Style>");
    k.push_back(Tabs(2) + "<Folder>");
    k.push_back(Tabs(3) + "<name>Logo</name>");
    k.push_back(Tabs(3) + "<ScreenOverlay>");
    k.push_back(Tabs(4) + "<name>" + XmlEscaped(overlay.name) + "</name>");
    k.push_back(Tabs(4) + "<visibility>1</visibility>");
    k.push_back(Tabs(4) + "<Icon>");
    k.push_back(Tabs(5) + "<href>" + XmlEscaped(overlay.logo) + "</href>");
    k.push_back(Tabs(4) + "</Icon>");
    k.push_back(Tabs(4) + "<overlayXY x=\"0\" y=\"1\" xunits=\"fraction\" yunits=\"fraction\"/>");
    k.push_back(Tabs(4) + "<screenXY x=\"0\" y=\"1\" xunits=\"fraction\" yunits=\"fraction\"/>");
    k.push_back(Tabs(4) + "<size x=\"0\" y=\"0\" xunits=\"pixels\" yunits=\"pixels\"/>");
    k.push_back(Tabs(3) + "</ScreenOverlay>");
    k.push_back(Tabs(2) + "</Folder>");

    std::string first = s.listBox1.empty() ? std::string() : s.listBox1[0];
    if (Contains(NextToken(first), "TRK")) {
        k.push_back(Tabs(2) + "<Folder>");
        k.push_back(Tabs(3) + "<name>TRACK</name>");
        cizdon(s, k);
        k.push_back(Tabs(2) + "</Folder>");
    } else {
        // The positions the page was just written with, when they are of these lists.
        const auto& cached = s.webMap.positions;
        const bool fresh = s.webMap.positionsFresh && cached.size() == s.listBox10.size() + s.listBox11.size();
        for (const bool mean : {true, false}) {
            const LineList& list = mean ? s.listBox10 : s.listBox11;
            if (list.empty()) continue;
            k.push_back(Tabs(2) + "<Folder>");
            k.push_back(Tabs(3) + (mean ? "<name>MEAN</name>" : "<name>MEAS</name>"));
            for (auto& line : k) doc.addLine(std::move(line));
            k.clear();
            doc.addPlacemarks(
                list, PlacemarkPositions(s, list, fresh ? cached.data() + (mean ? 0 : s.listBox10.size()) : nullptr),
                mean);
            k.push_back(Tabs(2) + "</Folder>");
        }
    }
    k.push_back(Tabs(1) + "</Document>");
    k.push_back("</kml>");
    for (auto& line : k) doc.addLine(std::move(line));
    return doc;
}

std::vector<std::string> KmlLines(Session& s) { return KmlDocumentOf(s).lines(); }

void Kml(Session& s) {
    // Built whole first: a failure leaves the previous KML lines in place.
    KmlDocument lines;
    try {
        lines = KmlDocumentOf(s);
    } catch (...) {
        s.webMap.positionsFresh = false;
        throw;
    }
    s.webMap.positionsFresh = false;
    s.webMap.positions.clear();
    s.webMap.positions.shrink_to_fit();
    s.listBox3 = std::move(lines);
}

std::string KmzBytes(const std::vector<std::string>& lines) { return OneEntryArchiveBytes("doc.kml", RecordListText(lines)); }
std::string KmzBytes(const KmlDocument& document) { return OneEntryArchiveBytes("doc.kml", document.text()); }

void InstallWebMap(Session& s) {
    s.grids.later.gogHtm = [](Session& x) { Gog_Htm(x); };
    s.grids.later.kml = [](Session& x) { Kml(x); };
}

}  // namespace tv
