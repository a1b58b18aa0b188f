#pragma once
// Project records: the fields a reader fills for one point, the record list, and the
// composition of one record line (Stryaz).

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "main/core/project/line_list.h"
#include "main/core/text/datetime.h"

namespace tv {

class Session;

// The fields a reader fills for one point before it calls Stryaz. Texts are CP1254 bytes.
struct CurrentRecord {
    std::string date;   // "yyyy-mm-dd"
    std::string time;   // "hh:mm:ss"
    std::string pointName;
    std::string easting, northing;
    std::string height;
    std::string ellHeight;
    std::string epochs = "1";
    int interval = 1;
    std::string satellites;
    std::string hRms, vRms;
    std::string pdop;
    std::string correction;
    std::string method;
    std::string status;
    std::string measureKind;
    std::string antennaHeight;
    std::string latitude, longitude;
    std::string code = ",";
    std::string baseName;
    std::string baseAntennaHeight;
    bool baseRecord = false;
    bool realBase = false;
    bool keepBaseHeight = false;
    bool keepTime1 = false;
    bool keepTime2 = false;
    DateTime recordTime = 0;
    std::string line;  // composition buffer; "OFSET" flags an offset point
    std::string previousBase;
    std::string previousBaseEasting, previousBaseNorthing;
    // What GridKoord worked out last. A point's position is projected when its record is
    // composed and again when the next point begins, and the ellipsoid is prepared for every
    // position; both are kept here and used again only while the texts and the zone they were
    // made from are the same (each use compares them), so they give what working them out
    // again gives.
    struct GridMemo {
        // The constants PrepareEllipsoid gave the WGS84 ellipsoid at this scale.
        struct Ellipsoid {
            bool set = false;
            long double scale = 0, k0p3 = 0, c = 0, ep = 0;
        } ellipsoid;
        // A position projected in a zone of the series (not the custom zone), and its results.
        struct Projection {
            bool set = false;
            std::string latitude, longitude;
            long double zoneScale = 0, centralMeridian = 0, falseEasting = 0;
            bool southern = false;
            long double latitudeValue = 0, longitudeValue = 0, easting = 0, northing = 0;
            std::string eastingText, northingText;
        } projection;
    } grid;
};

// The sorted record list (ListBox1): CP1254 lines in ascending order of a deterministic,
// locale-free, case-insensitive comparison; duplicates stay.
// Appends are cheap; the list sorts itself (stably) the first time anyone looks at it,
// so a read of n lines costs O(n log n).
class RecordList {
public:
    void add(std::string line);           // sorted insert
    void clear();
    // How many lines were ever added (add, assign): tells whether a read wrote a record.
    std::size_t additions() const { return additions_; }
    std::size_t size() const;
    bool empty() const;
    const std::string& operator[](std::size_t i) const;
    const std::vector<std::string>& lines() const;  // sorted view
    // The sorted lines to hold beside the list without copying them (see LineList): a later
    // change of the list copies them for the list, the holders keep what they were given.
    const LineList& shared() const;
    void removeAt(std::size_t i);
    void reserve(std::size_t n);
    // The comparison the list sorts by (ASCII case folding, then bytes).
    static bool less(std::string_view a, std::string_view b);
    // Case-insensitive three-way comparison alone (ASCII folding only): <0, 0, >0.
    static int compareText(std::string_view a, std::string_view b);

    // Bulk forms, each O(n log n) or better for the whole batch.
    // Replaces the contents with these lines (sorted).
    void assign(std::vector<std::string> lines);
    // Removes the lines at these indices of the sorted view (any order, duplicates ignored).
    void removeIndices(std::vector<std::size_t> indices);
    // Replaces the line at index i; the new line moves to its sorted place.
    void replaceAt(std::size_t i, std::string line);
    // Index of the first line equal byte for byte to this one, or -1 (binary search).
    std::ptrdiff_t indexOf(std::string_view line) const;

private:
    void settle() const;
    mutable LineList lines_;
    mutable std::size_t sortedPrefix_ = 0;
    std::size_t additions_ = 0;
};

// The one base-line test: comma field 7 is "RTK_REF".
bool IsBaseLine(std::string_view line);

// The process-wide point arrays of the tool windows: 151 slots, 1..150 used.
struct ToolPointArrays {
    static constexpr int kSlots = 151;
    std::array<std::string, kSlots> names1, names2, names3;
    std::array<double, kSlots> x1{}, y1{}, z1{}, x2{}, y2{}, z2{}, x3{}, y3{}, z3{};
    // The 2D fit's working values per common point (x northing, y easting): coordinates
    // reduced to the centroids of system I and II, computed system II coordinates,
    // residuals, cofactor q and test value T.
    std::array<long double, kSlots> reducedX1{}, reducedY1{}, reducedX2{}, reducedY2{};
    std::array<long double, kSlots> computedX{}, computedY{}, vx{}, vy{}, q{}, t{};
    // Empties every name and zeroes every coordinate (the tools' Open and set-up).
    void clear() { *this = ToolPointArrays{}; }
};

struct ProjectionState;

void GridKoord(Session& s);
// What GridKoord leaves in the record's memo for these position texts in the state's zone,
// worked out on a state of the caller's own (a copy of a zone that is set, not the custom
// one) with an ellipsoid memo of its own: so the projection of a position can be worked out
// ahead, on another thread, and handed to the record's memo. Raises where GridKoord raises.
void ProjectInZone(ProjectionState& p, CurrentRecord::GridMemo::Ellipsoid& ellipsoid, const std::string& latitude,
                   const std::string& longitude, CurrentRecord::GridMemo::Projection& out);
void Stryaz(Session& s);
void gpsdosya(Session& s);

// The project's zone is fixed by the first record that is written. While the zone is still
// open, a ZoneTrial around the steps that fix it (GridKoord, SetupProjection) and write the
// record takes the zone back when the record list got no line in the meantime.
class ZoneTrial {
public:
    explicit ZoneTrial(Session& s);
    ~ZoneTrial();
    ZoneTrial(const ZoneTrial&) = delete;
    ZoneTrial& operator=(const ZoneTrial&) = delete;

private:
    Session& s_;
    std::size_t additions_;
    std::unique_ptr<ProjectionState> before_;  // the open state; null when nothing to take back
};

}  // namespace tv
