#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "main/core/text/parallel.h"

namespace tv {
namespace {

TEST(Parallel, PiecesCoverEveryItemOnceInOrder) {
    struct Case {
        std::size_t n;
        int workers;
        std::size_t grain, pieces;
    } cases[] = {{0, 4, 10, 1}, {5, 4, 10, 1}, {25, 4, 10, 2}, {100, 4, 10, 4}, {100, 1, 10, 1}, {7, 8, 1, 7}};
    for (const Case& c : cases) {
        const std::size_t pieces = PieceCountFor(c.n, c.workers, c.grain);
        EXPECT_EQ(pieces, c.pieces) << c.n;
        std::size_t next = 0;
        for (std::size_t p = 0; p < pieces; ++p) {
            const PieceRange r = PieceOf(c.n, pieces, p);
            EXPECT_EQ(r.begin, next);
            EXPECT_LE(r.end - r.begin, c.n / pieces + 1);
            next = r.end;
        }
        EXPECT_EQ(next, c.n);
    }
    EXPECT_GE(PieceCountFor(1000000, 0), 1u);
    EXPECT_LE(PieceCountFor(1000000, 0), 8u);
}

TEST(Parallel, JoinedPiecesEqualOnePassAndErrorsComeBack) {
    const std::size_t n = 10007;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < n; ++i)
        if (i % 3) expected.push_back(std::to_string(i * i));
    const std::size_t pieces = PieceCountFor(n, 5, 100);
    ASSERT_EQ(pieces, 5u);
    std::vector<std::vector<std::string>> parts(pieces);
    RunPieces(n, pieces, [&](const PieceRange& r) {
        for (std::size_t i = r.begin; i < r.end; ++i)
            if (i % 3) parts[r.piece].push_back(std::to_string(i * i));
    });
    std::vector<std::string> joined{"x"};
    AppendPieces(joined, parts);
    ASSERT_EQ(joined.size(), expected.size() + 1);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), joined.begin() + 1));

    // The first failing piece's error is the one raised, after every piece ran.
    std::vector<int> ran(pieces, 0);
    try {
        RunPieces(n, pieces, [&](const PieceRange& r) {
            ran[r.piece] = 1;
            if (r.piece >= 2) throw std::runtime_error("piece " + std::to_string(r.piece));
        });
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "piece 2");
    }
    EXPECT_EQ(std::accumulate(ran.begin(), ran.end(), 0), 5);
}

// Made pieces are taken in order on the calling thread, each once it is made, with the same
// result for any number of workers; an error of make comes back at its piece's turn, after
// the pieces before it were taken, and an error of take stops the pieces not yet begun.
TEST(Parallel, StreamedPiecesAreTakenInOrderOnTheCallingThread) {
    const std::size_t n = 5000, pieces = 40;
    const std::thread::id caller = std::this_thread::get_id();
    for (int workers : {1, 2, 5}) {
        std::vector<std::vector<std::size_t>> made(pieces);
        std::vector<std::size_t> taken;
        bool takenElsewhere = false;
        StreamPieces(
            n, pieces, workers,
            [&](const PieceRange& r) {
                for (std::size_t i = r.begin; i < r.end; ++i) made[r.piece].push_back(i * 3);
            },
            [&](const PieceRange& r) {
                takenElsewhere |= std::this_thread::get_id() != caller;
                taken.insert(taken.end(), made[r.piece].begin(), made[r.piece].end());
            });
        ASSERT_EQ(taken.size(), n) << workers;
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(taken[i], i * 3) << workers;
        EXPECT_FALSE(takenElsewhere);

        std::vector<std::size_t> order;
        try {
            StreamPieces(
                n, pieces, workers,
                [&](const PieceRange& r) {
                    if (r.piece == 7) throw std::runtime_error("made 7");
                },
                [&](const PieceRange& r) { order.push_back(r.piece); });
            FAIL() << "no error raised";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "made 7");
        }
        EXPECT_EQ(order.size(), 7u);

        std::atomic<std::size_t> begun{0};
        try {
            StreamPieces(
                n, pieces, workers, [&](const PieceRange&) { ++begun; },
                [&](const PieceRange& r) {
                    if (r.piece == 0) throw std::runtime_error("taken 0");
                });
            FAIL() << "no error raised";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "taken 0");
        }
        EXPECT_LE(begun.load(), pieces);
        if (workers == 1) EXPECT_EQ(begun.load(), 1u);
    }
}

}  // namespace
}  // namespace tv
