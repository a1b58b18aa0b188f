#include "main/core/text.h"

#include <charconv>

namespace tv {

std::string Trim(std::string_view t) {
    size_t b = 0, e = t.size();
    while (b < e && static_cast<unsigned char>(t[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(t[e - 1]) <= ' ') --e;
    return std::string(t.substr(b, e - b));
}

std::optional<long long> ParseInt(std::string_view text) {
    std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    size_t start = (t[0] == '+') ? 1 : 0;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(t.data() + start, t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace tv
