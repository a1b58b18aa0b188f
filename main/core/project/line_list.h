#pragma once
// A list of text lines that several holders can share: copying a LineList shares its lines
// (no text is copied), and the first change through one holder copies them for that holder
// alone (copy on write). The views that show the record list as it was filled (the RTK
// grid, the raw-line list after a rebuild) hold the record list's own lines this way, so a
// job of 10^6 lines is held once however many views show it.
//
// Reading looks like a const std::vector<std::string>; changes go through edit() or the
// few vector-like changers below, each of which takes the lines for this holder first.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class LineList {
public:
    using Lines = std::vector<std::string>;
    using value_type = std::string;
    using size_type = std::size_t;
    using const_iterator = Lines::const_iterator;
    using iterator = const_iterator;  // reading only; edit() gives the changeable lines

    LineList() : p_(std::make_shared<Lines>()) {}
    LineList(Lines lines) : p_(std::make_shared<Lines>(std::move(lines))) {}
    LineList(std::initializer_list<std::string> lines) : LineList(Lines(lines)) {}
    // Lines of this holder alone are replaced in place, so a reference to lines() taken
    // before (a reader's reference to the raw-line list) sees the new ones, as with a vector.
    LineList& operator=(Lines lines) {
        if (p_ && p_.use_count() == 1) *p_ = std::move(lines);
        else p_ = std::make_shared<Lines>(std::move(lines));
        return *this;
    }
    LineList& operator=(std::initializer_list<std::string> lines) { return *this = Lines(lines); }

    // ---- Reading ----
    const Lines& lines() const { return p_ ? *p_ : Empty(); }
    operator const Lines&() const { return lines(); }
    std::size_t size() const { return p_ ? p_->size() : 0; }
    bool empty() const { return size() == 0; }
    const std::string& operator[](std::size_t i) const { return (*p_)[i]; }
    const std::string& at(std::size_t i) const { return lines().at(i); }
    const std::string& front() const { return p_->front(); }
    const std::string& back() const { return p_->back(); }
    const_iterator begin() const { return lines().begin(); }
    const_iterator end() const { return lines().end(); }
    // Whether this holder shares its lines with another (a change would copy them).
    bool shared() const { return p_ && p_.use_count() > 1; }
    // Whether both hold the very same lines (not merely equal ones).
    bool sameLines(const LineList& o) const { return p_ == o.p_; }

    // ---- Changing ----
    // The lines of this holder alone, to change in place: copied first when shared.
    Lines& edit() {
        if (!p_) p_ = std::make_shared<Lines>();
        else if (p_.use_count() > 1) p_ = std::make_shared<Lines>(*p_);
        return *p_;
    }
    // Empties the list and gives its room back (a raw-line list of 10^7 lines holds hundreds
    // of megabytes of it); shared lines are let go without copying them. Lines of this holder
    // alone are emptied in place, so a reference to lines() taken before stays valid.
    void clear() {
        if (p_ && p_.use_count() == 1) Lines().swap(*p_);
        else p_ = std::make_shared<Lines>();
    }
    void push_back(std::string line) { edit().push_back(std::move(line)); }
    void reserve(std::size_t n) { edit().reserve(n); }
    template <class It>
    void assign(It first, It last) {
        *this = Lines(first, last);
    }

    friend bool operator==(const LineList& a, const LineList& b) { return a.p_ == b.p_ || a.lines() == b.lines(); }
    friend bool operator==(const LineList& a, const Lines& b) { return a.lines() == b; }

private:
    static const Lines& Empty() {
        static const Lines e;
        return e;
    }
    std::shared_ptr<Lines> p_;  // null only once moved from: no lines
};

}  // namespace tv
