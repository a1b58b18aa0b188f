// The sorted record list and the base-line test.
//
// Lines are appended to an unsorted tail; the first look at the list (size, index,
// lines) stable-sorts the tail and merges it into the sorted head. A read that appends
// n lines and looks once costs O(n log n); lines that compare equal keep the order in
// which they were added.

#include <algorithm>
#include <stdexcept>

#include "main/core/records.h"

namespace tv {

namespace {

inline unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace

int RecordList::compareText(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = Fold(static_cast<unsigned char>(a[i]));
        unsigned char cb = Fold(static_cast<unsigned char>(b[i]));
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

void RecordList::settle() const {
    if (sortedPrefix_ >= lines_.size()) return;
    auto cmp = [](const std::string& x, const std::string& y) { return less(x, y); };
    auto mid = lines_.begin() + static_cast<std::ptrdiff_t>(sortedPrefix_);
    std::stable_sort(mid, lines_.end(), cmp);
    if (sortedPrefix_ > 0) std::inplace_merge(lines_.begin(), mid, lines_.end(), cmp);
    sortedPrefix_ = lines_.size();
}

void RecordList::add(std::string line) { lines_.push_back(std::move(line)); }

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
    return lines_;
}

void RecordList::removeAt(std::size_t i) {
    settle();
    if (i >= lines_.size()) throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    sortedPrefix_ = lines_.size();
}

void RecordList::reserve(std::size_t n) { lines_.reserve(n); }

void RecordList::assign(std::vector<std::string> lines) {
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
    std::size_t out = 0, k = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (k < indices.size() && indices[k] == i) {
            ++k;
            continue;
        }
        if (out != i) lines_[out] = std::move(lines_[i]);
        ++out;
    }
    lines_.resize(out);
    sortedPrefix_ = lines_.size();
}

void RecordList::replaceAt(std::size_t i, std::string line) {
    removeAt(i);
    auto cmp = [](const std::string& x, const std::string& y) { return less(x, y); };
    // After the equal lines already present, as an appended line would land.
    auto pos = std::upper_bound(lines_.begin(), lines_.end(), line, cmp);
    lines_.insert(pos, std::move(line));
    sortedPrefix_ = lines_.size();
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
