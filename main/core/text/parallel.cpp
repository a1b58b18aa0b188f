/*
 * Splits a count of items into contiguous index ranges and runs callbacks over them on short-lived
 * threads. PieceCountFor picks the number of pieces, and both runners get each range from PieceOf
 * when it is needed, so no range is shared. RunPieces starts a thread for each piece but the last,
 * while StreamPieces lets a few threads claim pieces from a counter and the calling thread consume
 * them in order. Exceptions travel back through one slot per piece, and started threads are joined
 * before either runner returns or throws.
 */
#include "main/core/text/parallel.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tv {

namespace {
constexpr std::size_t kMostWorkers = 8;

// How many threads `workers` stands for (0: the machine's threads, at most 8).
std::size_t MostThreads(int workers) {
    return workers > 0 ? static_cast<std::size_t>(workers)
                       : std::min<std::size_t>(kMostWorkers, std::max(1u, std::thread::hardware_concurrency()));
}
}  // namespace

std::size_t PieceCountFor(std::size_t n, int workers, std::size_t grain) {
    const std::size_t most = MostThreads(workers);
    if (grain == 0) grain = 1;
    // Rounding down keeps pieces from falling below the grain: 10000 items at grain 4096 give 2
    // pieces, not 3.
    const std::size_t byGrain = std::max<std::size_t>(1, n / grain);
    return std::max<std::size_t>(1, std::min(most, byGrain));
}

PieceRange PieceOf(std::size_t n, std::size_t pieces, std::size_t piece) {
    if (pieces == 0) pieces = 1;
    const std::size_t base = n / pieces, extra = n % pieces;
    PieceRange r;
    r.piece = piece;
    // Each longer piece before this one shifts it by one: 10 items in 3 pieces give [0,4), [4,7),
    // [7,10).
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
        // An exception leaving a thread's function would end the process, so it is kept in the
        // piece's own slot, which needs no lock because it is read only after the joins.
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

void StreamPieces(std::size_t n, std::size_t pieces, int workers, const std::function<void(const PieceRange&)>& make,
                  const std::function<void(const PieceRange&)>& take) {
    if (pieces == 0) pieces = 1;
    const std::size_t helpers = std::min(MostThreads(workers), pieces) - 1;  // threads besides this one
    if (helpers == 0) {
        for (std::size_t p = 0; p < pieces; ++p) {
            make(PieceOf(n, pieces, p));
            take(PieceOf(n, pieces, p));
        }
        return;
    }
    std::mutex mutex;
    std::condition_variable made;
    std::vector<char> done(pieces, 0);
    std::vector<std::exception_ptr> errors(pieces);
    std::size_t next = 0;  // the first piece no thread has begun
    bool stop = false;
    auto makeOne = [&](std::size_t p) {
        std::exception_ptr error;
        try {
            make(PieceOf(n, pieces, p));
        } catch (...) {
            error = std::current_exception();
        }
        {
            // Error and flag are set under one lock, so whoever sees done[p] set also sees its
            // error.
            std::lock_guard<std::mutex> lock(mutex);
            errors[p] = error;
            done[p] = 1;
        }
        made.notify_all();
    };
    auto work = [&] {
        for (;;) {
            std::size_t p;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stop || next >= pieces) return;
                p = next++;
            }
            makeOne(p);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    try {
        for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
    } catch (...) {
        // Fewer threads to be had: this thread makes what they do not.
    }
    auto finish = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        for (auto& t : threads) t.join();
    };
    try {
        for (std::size_t p = 0; p < pieces; ++p) {
            bool here = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Earlier turns left every piece before p claimed, so next is never below p here.
                if (next == p) {
                    ++next;
                    here = true;
                } else {
                    made.wait(lock, [&] { return done[p] != 0; });
                }
            }
            // Runs after the lock is released, because makeOne takes the same mutex.
            if (here) makeOne(p);
            if (errors[p]) std::rethrow_exception(errors[p]);
            take(PieceOf(n, pieces, p));
        }
    } catch (...) {
        // Destroying a joinable std::thread ends the process, and the workers use this function's
        // locals, so they are joined before the exception leaves.
        finish();
        throw;
    }
    finish();
}

}  // namespace tv
