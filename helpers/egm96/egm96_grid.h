#pragma once
// A vertical grid in the GTX layout: a 40-byte big-endian header (south latitude, west
// longitude, latitude step, longitude step as doubles; rows, columns as 32-bit integers),
// then rows x columns big-endian floats, southern row first, west to east.

#include <filesystem>
#include <optional>
#include <vector>

namespace egm96 {

class GtxGrid {
public:
    // Reads a grid; nullopt when the file is missing or not a complete grid.
    static std::optional<GtxGrid> Load(const std::filesystem::path& path);
    // Bilinear interpolation at a position in degrees; nullopt outside the grid.
    std::optional<double> Value(double latitude, double longitude) const;

private:
    double south_ = 0, west_ = 0, dLat_ = 0, dLon_ = 0;
    int rows_ = 0, cols_ = 0;
    bool global_ = false;  // the columns go once round the globe
    std::vector<float> values_;
    double at(int row, int col) const { return values_[static_cast<size_t>(row) * cols_ + col]; }
};

}  // namespace egm96
