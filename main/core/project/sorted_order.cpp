#include "main/core/project/sorted_order.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "main/core/project/records.h"
#include "main/core/text/parallel.h"

namespace tv {

namespace {

// The sort runs on small keys: 24 folded bytes of each text, packed so that integer order is
// byte order, and the text's position (32 bytes a key). The bytes are taken after the longest
// folded prefix all the texts share (the record and detail lines of a GPX job all begin with
// the same date and time), so that equal keys, where the texts themselves are compared, are
// rare. A key is valid where it disagrees: the first differing folded byte decides
// RecordList::compareText, and a text that ended reads as zero bytes, below any byte of a
// longer text that goes on (an equal prefix that ends first sorts first). Equal keys fall back
// to RecordList::less, and equal texts to their position, so the order is total: every correct
// sort of it is the one stable sort by RecordList::less.

constexpr std::size_t kSortKeyWords = 3;
constexpr std::size_t kSortGrain = 4096;

struct SortKey {
    std::uint64_t k[kSortKeyWords];
    std::uint32_t index;
};

unsigned char FoldByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// The length of the longest prefix every text has, equal in every text once folded.
std::size_t SharedFoldedPrefix(const std::vector<const std::string*>& texts, std::size_t pieces) {
    if (texts.empty()) return 0;
    const std::string& first = *texts.front();
    std::vector<std::size_t> lens(pieces, first.size());
    RunPieces(texts.size(), pieces, [&](const PieceRange& r) {
        std::size_t len = first.size();
        for (std::size_t i = r.begin; i < r.end && len > 0; ++i) {
            const std::string& t = *texts[i];
            len = std::min(len, t.size());
            std::size_t j = 0;
            while (j < len && FoldByte(t[j]) == FoldByte(first[j])) ++j;
            len = j;
        }
        lens[r.piece] = len;
    });
    return *std::min_element(lens.begin(), lens.end());
}

SortKey SortKeyOf(const std::string& t, std::size_t from, std::uint32_t index) {
    SortKey key;
    for (std::size_t w = 0; w < kSortKeyWords; ++w) {
        std::uint64_t v = 0;
        for (std::size_t j = from + w * 8; j < from + w * 8 + 8; ++j)
            v = (v << 8) | (j < t.size() ? FoldByte(t[j]) : 0u);
        key.k[w] = v;
    }
    key.index = index;
    return key;
}

struct SortKeyLess {
    const std::vector<const std::string*>* texts;
    CaseTies ties;
    bool operator()(const SortKey& x, const SortKey& y) const {
        for (std::size_t w = 0; w < kSortKeyWords; ++w)
            if (x.k[w] != y.k[w]) return x.k[w] < y.k[w];
        const std::string& a = *(*texts)[x.index];
        const std::string& b = *(*texts)[y.index];
        const int c = RecordList::compareText(a, b);
        if (c != 0) return c < 0;
        // Equal but for letter case: the bytes decide, as in RecordList::less, or the place.
        if (ties == CaseTies::ByBytes && a != b) return a < b;
        return x.index < y.index;
    }
};

}  // namespace

// Contiguous pieces are sorted on their own threads; then the sorted runs are merged straight
// into the order, cut by splitter keys into pieces of the output that are merged on their own
// threads too (no second list of keys: the merge needs no more room than the order itself).
std::vector<std::size_t> SortedOrder(const std::vector<const std::string*>& texts, int workers, CaseTies ties) {
    const std::size_t n = texts.size();
    if (n > UINT32_MAX) throw std::length_error("too many texts to sort");
    const std::size_t pieces = PieceCountFor(n, workers, kSortGrain);
    const std::size_t from = SharedFoldedPrefix(texts, pieces);
    const SortKeyLess less{&texts, ties};
    std::vector<SortKey> keys(n);
    RunPieces(n, pieces, [&](const PieceRange& r) {
        for (std::size_t i = r.begin; i < r.end; ++i) keys[i] = SortKeyOf(*texts[i], from, static_cast<std::uint32_t>(i));
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(r.begin), keys.begin() + static_cast<std::ptrdiff_t>(r.end),
                  less);
    });
    std::vector<std::size_t> order(n);
    if (pieces == 1) {
        for (std::size_t i = 0; i < n; ++i) order[i] = keys[i].index;
        return order;
    }
    struct Run {
        const SortKey* begin;
        const SortKey* end;
    };
    std::vector<Run> runs(pieces);
    for (std::size_t p = 0; p < pieces; ++p) {
        const PieceRange r = PieceOf(n, pieces, p);
        runs[p] = {keys.data() + r.begin, keys.data() + r.end};
    }
    // Splitters from evenly spaced samples of every run: output piece p takes the keys from
    // splitter p - 1 (included) to splitter p (excluded). The order is total, so a key goes to
    // the same output piece whichever run holds it, and a piece's place in the order is the
    // number of keys below its first splitter.
    constexpr std::size_t kSamplesPerRun = 64;
    std::vector<SortKey> samples;
    for (const Run& run : runs) {
        const std::size_t size = static_cast<std::size_t>(run.end - run.begin);
        for (std::size_t k = 0; k < kSamplesPerRun && size > 0; ++k) samples.push_back(run.begin[k * size / kSamplesPerRun]);
    }
    std::sort(samples.begin(), samples.end(), less);
    std::vector<SortKey> splitters;
    for (std::size_t p = 1; p < pieces; ++p) splitters.push_back(samples[p * samples.size() / pieces]);
    // cut[p][r]: where output piece p begins in run r.
    std::vector<std::vector<const SortKey*>> cut(pieces + 1, std::vector<const SortKey*>(pieces));
    for (std::size_t r = 0; r < pieces; ++r) {
        cut[0][r] = runs[r].begin;
        cut[pieces][r] = runs[r].end;
        for (std::size_t p = 1; p < pieces; ++p)
            cut[p][r] = std::lower_bound(cut[p - 1][r], runs[r].end, splitters[p - 1], less);
    }
    RunPieces(pieces, pieces, [&](const PieceRange& piece) {
        const std::size_t p = piece.piece;
        std::size_t out = 0;
        std::vector<Run> heads;
        for (std::size_t r = 0; r < pieces; ++r) {
            out += static_cast<std::size_t>(cut[p][r] - runs[r].begin);
            if (cut[p][r] != cut[p + 1][r]) heads.push_back({cut[p][r], cut[p + 1][r]});
        }
        while (!heads.empty()) {
            std::size_t best = 0;
            for (std::size_t h = 1; h < heads.size(); ++h)
                if (less(*heads[h].begin, *heads[best].begin)) best = h;
            order[out++] = heads[best].begin->index;
            if (++heads[best].begin == heads[best].end) heads.erase(heads.begin() + static_cast<std::ptrdiff_t>(best));
        }
    });
    return order;
}

}  // namespace tv
