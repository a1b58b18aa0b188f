// Text lines held in one block, and the raw-line list giving its room back.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "main/core/project/line_list.h"
#include "main/core/project/text_lines.h"

namespace tv {
namespace {

// Every line comes back as it was given, empty lines and lines built in parts included, and
// the block reads like a list of strings.
TEST(TextLines, HoldsTheLinesAsGiven) {
    TextLines t;
    EXPECT_TRUE(t.empty());
    t.push_back("first");
    t.push_back("");
    t.append(2, ' ');
    t.append("<ele>");
    t.append('!');
    t.endLine();
    t.push_back(std::string("with\0nul", 8));
    const std::vector<std::string> want = {"first", "", "  <ele>!", std::string("with\0nul", 8)};
    EXPECT_EQ(t.size(), 4u);
    EXPECT_EQ(t, want);
    EXPECT_EQ(t.strings(), want);
    EXPECT_EQ(t.front(), "first");
    EXPECT_EQ(t.back(), want.back());
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.end()), want);
    EXPECT_EQ(t.end() - t.begin(), 4);
    EXPECT_EQ(*(t.begin() + 2), "  <ele>!");
    EXPECT_FALSE(t == std::vector<std::string>(want.begin(), want.begin() + 3));
    EXPECT_EQ(t, (TextLines{"first", "", "  <ele>!", std::string_view("with\0nul", 8)}));
    t.clear();
    EXPECT_TRUE(t.empty());
    t.push_back("again");
    EXPECT_EQ(t, std::vector<std::string>{"again"});
}

// Line ends are kept in fewer bits than the block's size needs: the far-end bookkeeping gives
// them back exactly, also for lines longer than one step and ends right on a step (here a
// step of 16 bytes stands for the 4 GiB of the real list).
TEST(TextLines, EndsBeyondTheirBitsComeBackExactly) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        BasicTextLines<4> t;
        std::vector<std::string> want;
        for (int i = 0; i < 200; ++i) {
            const int len = round % 2 ? static_cast<int>(random() % 40) : (i % 5 == 0 ? 16 : static_cast<int>(random() % 7));
            std::string l;
            for (int k = 0; k < len; ++k) l += static_cast<char>('a' + (i + k) % 26);
            t.push_back(l);
            want.push_back(l);
        }
        ASSERT_EQ(t, want) << "round " << round;
    }
}

// Holders share one block; a change through one of them copies it for that holder alone, and
// strings handed over are let go once their bytes are in.
TEST(BlockLines, SharedUntilOneHolderChanges) {
    std::vector<std::string> given = {"        P1,1.000,2.000,3.000 0 \"\"", std::string(40, 'x')};
    BlockLines a(std::move(given));
    EXPECT_TRUE(given.empty());
    EXPECT_EQ(given.capacity(), 0u);
    BlockLines b = a;
    EXPECT_TRUE(b.sameLines(a));
    b.push_back("P2");
    EXPECT_FALSE(b.sameLines(a));
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(b, (std::vector<std::string>{"        P1,1.000,2.000,3.000 0 \"\"", std::string(40, 'x'), "P2"}));
    BlockLines c = b;
    b.clear();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(c.size(), 3u);
    EXPECT_EQ(c.back(), "P2");
    EXPECT_EQ(BlockLines{}, std::vector<std::string>{});
}

// Emptying the raw-line list gives its room back, and a reference to its lines taken before
// (as the readers hold it) stays valid.
TEST(LineList, ClearGivesTheRoomBackInPlace) {
    LineList l(std::vector<std::string>(1000, std::string(40, 'x')));
    const std::vector<std::string>& held = l.lines();
    l.clear();
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(held.capacity(), 0u);
    EXPECT_EQ(&held, &l.lines());
    // Shared lines are let go, not emptied for the other holder.
    LineList a(std::vector<std::string>{"p", "q"});
    LineList b = a;
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b, (std::vector<std::string>{"p", "q"}));
}

}  // namespace
}  // namespace tv
