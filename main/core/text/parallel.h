#pragma once
// Per-item work over large lists on several threads, with results in the list's order.
//
// The items [0, n) are cut into contiguous pieces; each piece runs on its own thread (the
// calling thread takes the last one) and writes only what belongs to it. Joining the pieces'
// results in piece order gives exactly what one pass over the items would give, so a caller
// that keeps per-piece outputs and appends them in order is byte for byte the same as a
// plain loop. Work of fewer than `grain` items per piece runs on the calling thread alone.

#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

namespace tv {

struct PieceRange {
    std::size_t piece = 0, begin = 0, end = 0;
};

// How many pieces n items are cut into: at most `workers` (0: the machine's threads, at most
// 8), and no piece smaller than `grain` items (at least one piece).
std::size_t PieceCountFor(std::size_t n, int workers, std::size_t grain = 4096);

// The bounds of piece `piece` of `pieces` over n items (the first n % pieces are one longer).
PieceRange PieceOf(std::size_t n, std::size_t pieces, std::size_t piece);

// Runs fn for every piece of n items cut into `pieces`, each on its own thread, and waits for
// all of them. The first exception a piece throws (in piece order) is thrown again once every
// piece is done.
void RunPieces(std::size_t n, std::size_t pieces, const std::function<void(const PieceRange&)>& fn);

// Makes the pieces of n items cut into `pieces` on other threads (up to `workers` threads in
// all, as in PieceCountFor; the pieces are begun in order as threads come free) and hands
// each one to take(range) on the calling thread in piece order as soon as it is made, so a
// last step that must stay on the calling thread runs while later pieces are still being
// made. The calling thread makes a piece itself when no thread has begun it by its turn;
// with one worker every piece is made and taken there in turn. An exception from make
// (raised at its piece's turn) or from take stops the pieces not yet begun, waits for the
// running ones, and is raised again.
void StreamPieces(std::size_t n, std::size_t pieces, int workers, const std::function<void(const PieceRange&)>& make,
                  const std::function<void(const PieceRange&)>& take);

// Moves the pieces' lists, in piece order, onto the end of out.
template <class T>
void AppendPieces(std::vector<T>& out, std::vector<std::vector<T>>& pieces) {
    std::size_t total = out.size();
    for (const auto& p : pieces) total += p.size();
    out.reserve(total);
    for (auto& p : pieces) {
        out.insert(out.end(), std::make_move_iterator(p.begin()), std::make_move_iterator(p.end()));
        std::vector<T>().swap(p);
    }
}

}  // namespace tv
