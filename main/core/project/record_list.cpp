// The sorted record list and the base-line test.
//
// Lines are appended to an unsorted tail; the first look at the list (size, index,
// lines) stable-sorts the tail and merges it into the sorted head. A read that appends
// n lines and looks once costs O(n log n); lines that compare equal keep the order in
// which they were added.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "main/core/project/records.h"
#include "main/core/project/sorted_order.h"

namespace tv {

namespace {

// ASCII letters folded to lower case; every other byte (CP1254 letters included) stays.
constexpr std::array<unsigned char, 256> kFold = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c);
    return t;
}();

}  // namespace

int RecordList::compareText(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    // Record lines share long equal prefixes (date, time): skip equal bytes eight at a time.
    while (i + 8 <= n) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) break;
        i += 8;
    }
    for (; i < n; ++i) {
        unsigned char ca = kFold[static_cast<unsigned char>(a[i])];
        unsigned char cb = kFold[static_cast<unsigned char>(b[i])];
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool RecordList::less(std::string_view a, std::string_view b) {
    int c = compareText(a, b);
    if (c != 0) return c < 0;
    // Equal but for letter case: the bytes decide, so the order never depends on arrival.
    return a < b;  // std::string_view compares as unsigned char
}

namespace {

// Sorts lines[from, end) by RecordList::less, equal lines keeping their order. A long tail
// (a whole read) is sorted on the machine's threads: the order is the same on any number.
void SortTail(std::vector<std::string>& lines, std::size_t from) {
    const std::size_t n = lines.size() - from;
    std::vector<const std::string*> texts(n);
    for (std::size_t i = 0; i < n; ++i) texts[i] = &lines[from + i];
    const std::vector<std::size_t> order = SortedOrder(texts, 0);
    std::vector<std::string> sorted;
    sorted.reserve(n);
    for (std::size_t i : order) sorted.push_back(std::move(lines[from + i]));
    std::move(sorted.begin(), sorted.end(), lines.begin() + static_cast<std::ptrdiff_t>(from));
}

}  // namespace

void RecordList::settle() const {
    if (sortedPrefix_ >= lines_.size()) return;
    if (lines_.size() - sortedPrefix_ > UINT32_MAX) throw std::length_error("record list too long");
    // Never shared here: the list is shared only once settled, and every add takes it back.
    auto& lines = lines_.edit();
    SortTail(lines, sortedPrefix_);
    if (sortedPrefix_ > 0) {
        auto cmp = [](const std::string& x, const std::string& y) { return less(x, y); };
        std::inplace_merge(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(sortedPrefix_), lines.end(), cmp);
    }
    sortedPrefix_ = lines.size();
}

void RecordList::add(std::string line) {
    ++additions_;
    lines_.push_back(std::move(line));
}

const LineList& RecordList::shared() const {
    settle();
    return lines_;
}

void RecordList::clear() {
    lines_.clear();
    sortedPrefix_ = 0;
}

std::size_t RecordList::size() const { return lines_.size(); }

bool RecordList::empty() const { return lines_.empty(); }

const std::string& RecordList::operator[](std::size_t i) const {
    settle();
    if (i >= lines_.size()) throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    return lines_[i];
}

const std::vector<std::string>& RecordList::lines() const {
    settle();
    return lines_.lines();
}

void RecordList::removeAt(std::size_t i) {
    settle();
    if (i >= lines_.size()) throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    auto& lines = lines_.edit();
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    sortedPrefix_ = lines.size();
}

void RecordList::reserve(std::size_t n) { lines_.reserve(n); }

void RecordList::assign(std::vector<std::string> lines) {
    additions_ += lines.size();
    lines_ = std::move(lines);
    sortedPrefix_ = 0;
    settle();
}

void RecordList::removeIndices(std::vector<std::size_t> indices) {
    settle();
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    if (!indices.empty() && indices.back() >= lines_.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(indices.back()) + ")");
    if (indices.empty()) return;
    auto& lines = lines_.edit();
    std::size_t out = 0, k = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (k < indices.size() && indices[k] == i) {
            ++k;
            continue;
        }
        if (out != i) lines[out] = std::move(lines[i]);
        ++out;
    }
    lines.resize(out);
    sortedPrefix_ = lines.size();
}

void RecordList::replaceAt(std::size_t i, std::string line) {
    removeAt(i);
    auto cmp = [](const std::string& x, const std::string& y) { return less(x, y); };
    // After the equal lines already present, as an appended line would land.
    auto& lines = lines_.edit();
    auto pos = std::upper_bound(lines.begin(), lines.end(), line, cmp);
    lines.insert(pos, std::move(line));
    sortedPrefix_ = lines.size();
}

std::ptrdiff_t RecordList::indexOf(std::string_view line) const {
    settle();
    auto it = std::lower_bound(lines_.begin(), lines_.end(), line,
                               [](const std::string& x, std::string_view y) { return less(x, y); });
    if (it != lines_.end() && *it == line) return it - lines_.begin();
    return -1;
}

bool IsBaseLine(std::string_view line) {
    // Skip seven commas; field 7 runs to the next comma or the end.
    std::size_t pos = 0;
    for (int k = 0; k < 7; ++k) {
        std::size_t c = line.find(',', pos);
        if (c == std::string_view::npos) return false;
        pos = c + 1;
    }
    std::size_t end = line.find(',', pos);
    std::string_view field = line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    return field == "RTK_REF";
}

}  // namespace tv
