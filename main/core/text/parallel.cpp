#include "main/core/text/parallel.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace tv {

namespace {
constexpr std::size_t kMostWorkers = 8;
}

std::size_t PieceCountFor(std::size_t n, int workers, std::size_t grain) {
    std::size_t most = workers > 0 ? static_cast<std::size_t>(workers)
                                   : std::min<std::size_t>(kMostWorkers, std::max(1u, std::thread::hardware_concurrency()));
    if (grain == 0) grain = 1;
    const std::size_t byGrain = std::max<std::size_t>(1, n / grain);
    return std::max<std::size_t>(1, std::min(most, byGrain));
}

PieceRange PieceOf(std::size_t n, std::size_t pieces, std::size_t piece) {
    if (pieces == 0) pieces = 1;
    const std::size_t base = n / pieces, extra = n % pieces;
    PieceRange r;
    r.piece = piece;
    r.begin = piece * base + std::min(piece, extra);
    r.end = r.begin + base + (piece < extra ? 1 : 0);
    return r;
}

void RunPieces(std::size_t n, std::size_t pieces, const std::function<void(const PieceRange&)>& fn) {
    if (pieces <= 1) {
        fn(PieceOf(n, 1, 0));
        return;
    }
    std::vector<std::exception_ptr> errors(pieces);
    auto run = [&](std::size_t p) {
        try {
            fn(PieceOf(n, pieces, p));
        } catch (...) {
            errors[p] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(pieces - 1);
    try {
        for (std::size_t p = 0; p + 1 < pieces; ++p) threads.emplace_back(run, p);
    } catch (...) {
        // No thread to be had: the pieces not started run here.
        for (std::size_t p = threads.size(); p + 1 < pieces; ++p) run(p);
    }
    run(pieces - 1);
    for (auto& t : threads) t.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace tv
