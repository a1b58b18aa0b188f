#include "egm96_grid.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <fstream>

namespace egm96 {

namespace {

std::uint64_t Be64(const unsigned char* b) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
    return v;
}
std::uint32_t Be32(const unsigned char* b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}
double BeDouble(const unsigned char* b) {
    std::uint64_t u = Be64(b);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
float BeFloat(const unsigned char* b) {
    std::uint32_t u = Be32(b);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

}  // namespace

std::optional<GtxGrid> GtxGrid::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    unsigned char h[40];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    GtxGrid g;
    g.south_ = BeDouble(h);
    g.west_ = BeDouble(h + 8);
    g.dLat_ = BeDouble(h + 16);
    g.dLon_ = BeDouble(h + 24);
    g.rows_ = static_cast<int>(Be32(h + 32));
    g.cols_ = static_cast<int>(Be32(h + 36));
    if (!(g.dLat_ > 0) || !(g.dLon_ > 0) || g.rows_ < 2 || g.cols_ < 2 || g.rows_ > 100000 || g.cols_ > 100000 ||
        !std::isfinite(g.south_) || !std::isfinite(g.west_))
        return std::nullopt;
    size_t count = static_cast<size_t>(g.rows_) * g.cols_;
    std::vector<unsigned char> raw(count * 4);
    if (!in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()))) return std::nullopt;
    g.values_.resize(count);
    for (size_t i = 0; i < count; ++i) g.values_[i] = BeFloat(raw.data() + 4 * i);
    g.global_ = std::fabs(g.cols_ * g.dLon_ - 360.0) < 1e-9;
    return g;
}

std::optional<double> GtxGrid::Value(double latitude, double longitude) const {
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) return std::nullopt;
    double y = (latitude - south_) / dLat_;
    double x = (longitude - west_) / dLon_;
    if (global_) {
        x = std::fmod(x, static_cast<double>(cols_));
        if (x < 0) x += cols_;
    }
    if (y < 0 || y > rows_ - 1) return std::nullopt;
    if (!global_ && (x < 0 || x > cols_ - 1)) return std::nullopt;
    int r0 = std::min(static_cast<int>(std::floor(y)), rows_ - 2);
    int c0 = static_cast<int>(std::floor(x));
    if (!global_) c0 = std::min(c0, cols_ - 2);
    int c1 = global_ ? (c0 + 1) % cols_ : c0 + 1;
    double fy = y - r0, fx = x - c0;
    double v = at(r0, c0) * (1 - fx) * (1 - fy) + at(r0, c1) * fx * (1 - fy) + at(r0 + 1, c0) * (1 - fx) * fy +
               at(r0 + 1, c1) * fx * fy;
    if (!std::isfinite(v) || std::fabs(v) > 1000) return std::nullopt;  // no-data nodes
    return v;
}

}  // namespace egm96
