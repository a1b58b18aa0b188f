#pragma once
// Helpers of the reader tests: a reference projection and record-line comparisons.

#include <proj.h>

#include <set>
#include <string>
#include <vector>

namespace tv::test {

// Reference Transverse Mercator of the 3-degree zone at 33 E (k0 = 1, false easting 500 km), from PROJ.
class Tm33 {
public:
    Tm33();
    ~Tm33();
    Tm33(const Tm33&) = delete;
    Tm33& operator=(const Tm33&) = delete;
    // "easting,northing" with three decimals.
    std::string grid(double lat, double lon) const;
    void geographic(double easting, double northing, double& lat, double& lon) const;

private:
    PJ_CONTEXT* ctx_ = nullptr;
    PJ* pj_ = nullptr;
};

// Positions of the reader fixtures: packed field text "LA40.303012 LN33.101010" and the
// decimal degrees the packed texts of the base and the two points stand for.
inline constexpr double kBaseLat = 40.50836667, kBaseLon = 33.16947222;
inline constexpr double kP1Lat = 40.50861111, kP1Lon = 33.16972222;  // LA40.303100 LN33.101100
inline constexpr double kP2Lat = 40.50888889, kP2Lon = 33.17000000;  // LA40.303200 LN33.101200

// Splits a record line at its commas.
std::vector<std::string> Fields(const std::string& line);

// Compares record lines field by field: exactly, except the grid easting and northing
// (fields 3 and 4: three decimals, held against the reference to 1.5 mm) and, when
// angleTolerance > 0, the positions of a point (fields 17, 18) or a base (8, 9).
void ExpectLines(const std::vector<std::string>& got, const std::vector<std::string>& want,
                 double angleTolerance = 0);
// The same with the fields held as numbers named explicitly (positions a reader computes).
void ExpectLinesNear(const std::vector<std::string>& got, const std::vector<std::string>& want,
                     const std::set<std::size_t>& nearFields, double tolerance);

}  // namespace tv::test
