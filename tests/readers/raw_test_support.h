#pragma once
// Shared by the RAW reader tests: a reference Transverse Mercator (PROJ) for the grid fields
// and a field-by-field comparison of record lines.

#include <gtest/gtest.h>
#include <proj.h>

#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "main/core/text.h"

namespace tv::rawtest {

using Lines = std::vector<std::string>;

// The 3-degree zone at 33 E (k0 = 1, false easting 500 km), as the session sets it up for
// the positions of the fixtures.
class Tm33 {
public:
    Tm33() {
        ctx_ = proj_context_create();
        pj_ = proj_create(ctx_, "+proj=tmerc +lat_0=0 +lon_0=33 +k=1 +x_0=500000 +y_0=0 +ellps=WGS84 +units=m +no_defs");
    }
    ~Tm33() {
        proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    Tm33(const Tm33&) = delete;
    Tm33& operator=(const Tm33&) = delete;
    // "easting,northing" with three decimals.
    std::string grid(double lat, double lon) const {
        PJ_COORD c = proj_trans(pj_, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
        return Fixed3(c.xy.x) + "," + Fixed3(c.xy.y);
    }

private:
    static std::string Fixed3(double v) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
        return std::string(buf, r.ptr);
    }
    PJ_CONTEXT* ctx_ = nullptr;
    PJ* pj_ = nullptr;
};

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto p = line.find(',', start);
        out.push_back(line.substr(start, p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// Compares record lines field by field: exactly, except the grid easting and northing
// (fields 3 and 4), held to 1.5 mm with three decimals, and the fields named in nearFields,
// held to 1e-11 as numbers (positions a reader computes).
inline void ExpectLines(const Lines& got, const Lines& want, const std::set<std::size_t>& nearFields = {}) {
    ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
    for (std::size_t k = 0; k < got.size(); ++k) {
        auto g = Fields(got[k]), w = Fields(want[k]);
        ASSERT_EQ(g.size(), w.size()) << got[k];
        for (std::size_t i = 0; i < g.size(); ++i) {
            if (i == 3 || i == 4) {
                EXPECT_EQ(g[i].find('.'), g[i].size() - 4) << "three decimals: " << got[k];
                EXPECT_NEAR(StrToFloat(g[i]), StrToFloat(w[i]), 0.0015) << "field " << i << " of " << got[k];
            } else if (nearFields.count(i)) {
                EXPECT_NEAR(StrToFloat(g[i]), StrToFloat(w[i]), 1e-11) << "field " << i << " of " << got[k];
            } else {
                EXPECT_EQ(g[i], w[i]) << "field " << i << " of " << got[k];
            }
        }
    }
}

}  // namespace tv::rawtest
