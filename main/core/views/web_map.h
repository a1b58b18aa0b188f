#pragma once
// The web map: the page the map tab shows ("tmp.html" in the private temp folder) and the
// KML lines (ListBox3) that the map tab's save packs as KMZ. Both take their points from the
// Poligon and Detay NCN lists (ListBox10, ListBox11) and turn the grid coordinates back into
// latitude and longitude in the project's zone.
//
// Names are the surveyor's own text and may hold any character: they are escaped for XML in
// the KML and written as quoted JavaScript strings (their markup escaped, since the map shows
// a hint as markup) in the page. Both outputs are built whole before anything is replaced,
// so an unreadable number raises ConversionError and leaves the previous page and KML as
// they were.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "main/core/project/line_list.h"
#include "main/core/project/text_lines.h"

namespace tv {

class Session;

struct GeoPosition {
    long double latitude = 0, longitude = 0;
};

// The KML document as Kml leaves it (ListBox3), UTF-8 lines. The point placemarks, 17 lines
// a point, are written out only when the lines are asked for (the KMZ save): the document
// keeps the NCN lines they come from (shared with ListBox10 and ListBox11, not copied) and
// the positions Kml worked out for them; every other line is held as it is.
class KmlDocument {
public:
    KmlDocument() = default;
    KmlDocument(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    KmlDocument(std::initializer_list<std::string> lines) : lines_(lines) {}

    bool empty() const { return lines_.empty() && placemarks_.empty(); }
    std::size_t size() const;  // lines
    void clear() { *this = KmlDocument(); }
    // Every line in order.
    void forEachLine(const std::function<void(std::string_view)>& f) const;
    std::vector<std::string> lines() const;
    // The lines, each followed by CR LF: the KMZ's entry.
    std::string text() const;
    friend bool operator==(const KmlDocument& a, const KmlDocument& b) { return a.lines() == b.lines(); }

    // Building: lines, then the placemarks of one NCN list (mean: the Poligon points with
    // style "#default0", else the Detay points with "#default1") at the current end.
    void addLine(std::string line) { lines_.push_back(std::move(line)); }
    void addPlacemarks(BlockLines ncn, std::vector<GeoPosition> positions, bool mean);

private:
    struct Placemarks {
        std::size_t at = 0;  // written before lines_[at]
        BlockLines ncn;
        std::vector<GeoPosition> positions;
        bool mean = false;
    };
    std::vector<std::string> lines_;
    std::vector<Placemarks> placemarks_;
};

// The map tab's own state besides ListBox3.
struct WebMapState {
    // The southern flag: the project's zone lies in the southern hemisphere (its northings
    // carry 10 000 000). Set by Gog_Htm, read by both writers.
    bool southern = false;
    // The positions Gog_Htm converted (Poligon points, then Detay points); the Kml that
    // follows it uses them instead of converting every point again.
    std::vector<GeoPosition> positions;
    bool positionsFresh = false;
};

// The map service's script address (setting "MapScript"): the page loads "/2.1/" of it.
inline constexpr const char* kDefaultMapScriptAddress = "https://api-maps.yandex.ru";
std::string MapScriptAddress(const Session& s);

// A point of the page: name (UTF-8) and position in degrees.
struct MapPoint {
    std::string name;
    long double latitude = 0, longitude = 0;
};

// The page (UTF-8, every line ended by CR LF) for a centre and the points in order.
std::string MapPageText(const std::string& scriptAddress, GeoPosition centre, const std::vector<MapPoint>& points);
// The text of a single-quoted JavaScript string literal of a UTF-8 text, quotes included;
// it holds no quote, backslash, line break or "<" of its own, so it is safe in a script element.
std::string JsQuoted(std::string_view utf8);
// Text for HTML element content or a quoted attribute ("&", "<", ">", '"', "'" as entities).
std::string HtmlEscaped(std::string_view utf8);

// Writes the web-map page; sets the southern flag.
void Gog_Htm(Session& s);
// Builds the KML document into ListBox3 (UTF-8 lines).
void Kml(Session& s);
// The KML document as Kml puts it into ListBox3, and its lines (UTF-8).
KmlDocument KmlDocumentOf(Session& s);
std::vector<std::string> KmlLines(Session& s);
// The point placemarks of one NCN list (mean: ListBox10 with style "#default0", else
// ListBox11 with "#default1"), appended to out.
void nokdon(Session& s, bool mean, std::vector<std::string>& out);
// The track placemark through all record lines, appended to out.
void cizdon(Session& s, std::vector<std::string>& out);

// The KMZ: a zip with one entry "doc.kml", the lines each followed by CR LF, bytes unchanged.
// Raises std::runtime_error when the zip library fails.
std::string KmzBytes(const std::vector<std::string>& lines);
std::string KmzBytes(const KmlDocument& document);

// Makes Doldur write the page and the KML after every rebuild that leaves records.
void InstallWebMap(Session& s);

}  // namespace tv
