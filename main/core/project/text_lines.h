#pragma once
// Text lines held in one block: the bytes of every line one after the other and where each
// line ends. A list of 10^7 short lines costs its bytes and four bytes a line, where a vector
// of strings costs 32 bytes a line and a heap block for every line longer than 15 bytes.
// For lists that are built once, by appending, and then read (the line layout of a file).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// kEndBits: how many bits of a line's end are kept per line (32; tests take fewer to reach
// the far-end bookkeeping with small texts).
template <unsigned kEndBits = 32>
class BasicTextLines {
    static_assert(kEndBits >= 1 && kEndBits <= 32);

public:
    BasicTextLines() = default;
    BasicTextLines(std::initializer_list<std::string_view> lines) {
        for (std::string_view l : lines) push_back(l);
    }

    // ---- Building ----
    // Room for `lines` lines of `bytes` bytes in all, so that building moves nothing.
    void reserve(std::size_t lines, std::size_t bytes) {
        ends_.reserve(lines);
        bytes_.reserve(bytes);
    }
    void push_back(std::string_view line) {
        bytes_.append(line);
        noteEnd();
    }
    // Appends to the line being built; end() closes it (push_back is append + endLine).
    void append(std::string_view part) { bytes_.append(part); }
    void append(std::size_t count, char c) { bytes_.append(count, c); }
    void append(char c) { bytes_.push_back(c); }
    void endLine() { noteEnd(); }
    void clear() {
        bytes_.clear();
        ends_.clear();
        wraps_.clear();
    }
    // The lines of the pieces, in their order, after the list's own; each piece is let go
    // once taken, and the list holds no spare room.
    void appendPieces(std::vector<BasicTextLines>& pieces) {
        std::size_t lines = size(), bytes = bytes_.size();
        for (const BasicTextLines& p : pieces) lines += p.size(), bytes += p.bytes_.size();
        bytes_.reserve(bytes);
        ends_.reserve(lines);
        for (BasicTextLines& p : pieces) {
            for (std::string_view l : p) push_back(l);
            BasicTextLines().swap(p);
        }
    }
    void swap(BasicTextLines& o) noexcept {
        bytes_.swap(o.bytes_);
        ends_.swap(o.ends_);
        wraps_.swap(o.wraps_);
    }
    // Gives back the room reserved beyond what the lines use.
    void shrink_to_fit() {
        bytes_.shrink_to_fit();
        ends_.shrink_to_fit();
    }

    // ---- Reading ----
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : endOf(i - 1);
        return std::string_view(bytes_).substr(from, endOf(i) - from);
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    // The heap the lines hold (block and ends, with their reserved room).
    std::size_t heapBytes() const {
        return bytes_.capacity() + ends_.capacity() * sizeof(std::uint32_t) + wraps_.capacity() * sizeof(std::size_t);
    }
    // Every line as a string of its own.
    std::vector<std::string> strings() const {
        std::vector<std::string> out;
        out.reserve(size());
        for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
        return out;
    }

    class const_iterator;
    using iterator = const_iterator;  // reading only
    using value_type = std::string_view;
    using size_type = std::size_t;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        const_iterator() = default;
        const_iterator(const BasicTextLines* t, std::size_t i) : t_(t), i_(i) {}
        std::string_view operator*() const { return (*t_)[i_]; }
        std::string_view operator[](difference_type n) const { return (*t_)[i_ + static_cast<std::size_t>(n)]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { auto c = *this; ++i_; return c; }
        const_iterator& operator--() { return --i_, *this; }
        const_iterator operator--(int) { auto c = *this; --i_; return c; }
        const_iterator& operator+=(difference_type n) { return i_ += static_cast<std::size_t>(n), *this; }
        const_iterator& operator-=(difference_type n) { return i_ -= static_cast<std::size_t>(n), *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

    private:
        const BasicTextLines* t_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const BasicTextLines& a, const BasicTextLines& b) {
        return a.bytes_ == b.bytes_ && a.ends_ == b.ends_ && a.wraps_ == b.wraps_;
    }
    friend bool operator==(const BasicTextLines& a, const std::vector<std::string>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](std::string_view x, const std::string& y) { return x == y; });
    }

private:
    // The ends are kept in kEndBits bits; past each further 2^kEndBits bytes of the block the
    // first line whose end lies beyond is noted, which gives the end's higher bits back.
    static constexpr std::uint64_t kEndMask = (std::uint64_t{1} << kEndBits) - 1;
    void noteEnd() {
        const std::uint64_t end = bytes_.size();
        while ((end >> kEndBits) > wraps_.size()) wraps_.push_back(ends_.size());
        ends_.push_back(static_cast<std::uint32_t>(end & kEndMask));
    }
    std::size_t endOf(std::size_t i) const {
        std::uint64_t high = 0;
        if (!wraps_.empty())
            high = static_cast<std::uint64_t>(std::upper_bound(wraps_.begin(), wraps_.end(), i) - wraps_.begin());
        return static_cast<std::size_t>((high << kEndBits) | ends_[i]);
    }

    std::string bytes_;
    std::vector<std::uint32_t> ends_;
    std::vector<std::size_t> wraps_;
};

using TextLines = BasicTextLines<>;

// Lines in one block that several holders can share, as LineList shares a vector of strings:
// copying shares the block, and the first change through one holder copies it for that holder
// alone. For the lists of 10^6 short lines that a rebuild makes whole and others then read
// (the NCN lists and the KML placemarks made of them).
class BlockLines {
public:
    using const_iterator = TextLines::const_iterator;
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    BlockLines() = default;
    BlockLines(TextLines lines) : p_(std::make_shared<TextLines>(std::move(lines))) {}
    BlockLines(const std::vector<std::string>& lines) : BlockLines(Of(lines)) {}
    // The strings given are let go once their bytes are in the block.
    BlockLines(std::vector<std::string>&& lines) : BlockLines(Of(lines)) { std::vector<std::string>().swap(lines); }
    BlockLines(std::initializer_list<std::string_view> lines) : BlockLines(TextLines(lines)) {}

    // ---- Reading ----
    const TextLines& lines() const { return p_ ? *p_ : Empty(); }
    std::size_t size() const { return p_ ? p_->size() : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t i) const { return (*p_)[i]; }
    std::string_view front() const { return p_->front(); }
    std::string_view back() const { return p_->back(); }
    const_iterator begin() const { return lines().begin(); }
    const_iterator end() const { return lines().end(); }
    std::vector<std::string> strings() const { return lines().strings(); }
    // Whether both hold the very same block (not merely equal lines).
    bool sameLines(const BlockLines& o) const { return p_ == o.p_; }

    // ---- Changing ----
    // The lines of this holder alone, to append to: copied first when shared.
    TextLines& edit() {
        if (!p_) p_ = std::make_shared<TextLines>();
        else if (p_.use_count() > 1) p_ = std::make_shared<TextLines>(*p_);
        return *p_;
    }
    void push_back(std::string_view line) { edit().push_back(line); }
    // Empties the list; shared lines are let go, not emptied for the other holders.
    void clear() { p_.reset(); }

    friend bool operator==(const BlockLines& a, const BlockLines& b) { return a.p_ == b.p_ || a.lines() == b.lines(); }
    friend bool operator==(const BlockLines& a, const std::vector<std::string>& b) { return a.lines() == b; }

private:
    static TextLines Of(const std::vector<std::string>& lines) {
        std::size_t bytes = 0;
        for (const auto& l : lines) bytes += l.size();
        TextLines t;
        t.reserve(lines.size(), bytes);
        for (const auto& l : lines) t.push_back(l);
        return t;
    }
    static const TextLines& Empty() {
        static const TextLines e;
        return e;
    }
    std::shared_ptr<TextLines> p_;  // null: no lines
};

}  // namespace tv
