#pragma once
// The Koordinat tab's working lists: text lines held one after another in one text, with the
// end of each line. A job of 10^6 points keeps three such lists; as separate strings each
// line would cost its string and a heap block besides its bytes, about twice its length.
//
// Reading looks like a const std::vector<std::string>: line(i) views a line, operator[]
// gives a copy of it. A list is filled once, line by line or from pieces filled apart.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class KoordLines {
public:
    KoordLines() = default;
    KoordLines(std::initializer_list<std::string_view> lines) {
        for (auto l : lines) push_back(l);
    }

    // ---- Reading ----
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view line(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    std::string operator[](std::size_t i) const { return std::string(line(i)); }
    // The lines as separate texts (for a list that shows them).
    std::vector<std::string> strings() const { return std::vector<std::string>(begin(), end()); }
    operator std::vector<std::string>() const { return strings(); }
    // The heap the list holds.
    std::size_t bytes() const { return text_.capacity() + ends_.capacity() * sizeof(std::size_t); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        const_iterator() = default;
        const_iterator(const KoordLines* l, std::size_t i) : l_(l), i_(i) {}
        std::string_view operator*() const { return l_->line(i_); }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const KoordLines* l_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const KoordLines& a, const KoordLines& b) { return a.ends_ == b.ends_ && a.text_ == b.text_; }

    // ---- Filling ----
    void clear() {
        std::string().swap(text_);
        std::vector<std::size_t>().swap(ends_);
    }
    void push_back(std::string_view line) {
        text_ += line;
        ends_.push_back(text_.size());
    }
    // The lines of the pieces, in their order, after the list's own; each piece is let go
    // once taken, and the list holds no spare room.
    void append(std::vector<KoordLines>& pieces) {
        std::size_t bytes = text_.size(), lines = ends_.size();
        for (const KoordLines& p : pieces) bytes += p.text_.size(), lines += p.ends_.size();
        std::string text;
        text.reserve(bytes);
        text += text_;
        std::vector<std::size_t> ends;
        ends.reserve(lines);
        ends.insert(ends.end(), ends_.begin(), ends_.end());
        for (KoordLines& p : pieces) {
            const std::size_t base = text.size();
            text += p.text_;
            for (std::size_t e : p.ends_) ends.push_back(base + e);
            p.clear();
        }
        text_.swap(text);
        ends_.swap(ends);
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;  // the end of each line in text_
};

}  // namespace tv
