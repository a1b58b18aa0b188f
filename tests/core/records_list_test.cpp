// The sorted record list and the base-line predicate.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "main/core/project/records.h"

namespace tv {
namespace {

std::vector<std::string> Lines(const RecordList& l) { return l.lines(); }

TEST(RecordList, SortsCaseInsensitivelyWithAsciiFoldingAndKeepsDuplicates) {
    RecordList l;
    l.add("2024-05-03,10:00:00,     bravo");
    l.add("2024-05-03,10:00:00,     Alpha");
    l.add("2024-05-02,23:59:59,         z");
    l.add("2024-05-03,10:00:00,     alpha");
    l.add("2024-05-03,10:00:00,     Alpha");
    EXPECT_EQ(l.size(), 5u);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{
                            "2024-05-02,23:59:59,         z",
                            "2024-05-03,10:00:00,     Alpha",
                            "2024-05-03,10:00:00,     Alpha",
                            "2024-05-03,10:00:00,     alpha",
                            "2024-05-03,10:00:00,     bravo",
                        }));
    // ASCII folding only: "I" and "i" are one letter, CP1254 dotted / dotless i (0xDD, 0xFD) are not.
    EXPECT_EQ(RecordList::compareText("I", "i"), 0);
    EXPECT_NE(RecordList::compareText("\xDD", "i"), 0);
    EXPECT_NE(RecordList::compareText("\xFD", "I"), 0);
    // Bytes above 0x7F sort after ASCII; "_" sorts before letters (folding goes to lower case).
    EXPECT_TRUE(RecordList::less("z", "\xC7"));
    EXPECT_TRUE(RecordList::less("_", "A"));
    EXPECT_TRUE(RecordList::less("ab", "ABC"));
    EXPECT_FALSE(RecordList::less("abc", "abc"));
}

TEST(RecordList, LooksSortedBetweenBatchesOfAppends) {
    RecordList l;
    l.add("c");
    l.add("a");
    EXPECT_EQ(l[0], "a");
    l.add("b");
    l.add("0");
    EXPECT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "0");
    EXPECT_EQ(l[2], "b");
    EXPECT_EQ(l.indexOf("c"), 3);
    EXPECT_EQ(l.indexOf("C"), -1);  // byte-exact
    l.removeAt(0);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "b", "c"}));
    l.replaceAt(0, "d");
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"b", "c", "d"}));
    l.add("a");
    l.removeIndices({2, 0, 2});
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"b", "d"}));
    EXPECT_THROW(l[2], std::out_of_range);
    EXPECT_THROW(l.removeAt(5), std::out_of_range);
    l.clear();
    EXPECT_TRUE(l.empty());
    l.add("x");
    EXPECT_EQ(l[0], "x");
}

TEST(RecordList, RandomBatchesMatchAStableSortOfEverything) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> ch(0, 6), pre(0, 3);
    const std::string alphabet[] = {"a", "A", "b", "B", "_", "\xC7", std::string(1, '\0')};
    // Prefixes around the lengths the sort treats specially, in both letter cases.
    const std::string prefixes[] = {"", "2024-05-03,10:15:30,   ", "2024-05-03,10:15:30,        P1,3",
                                    "2024-05-03,10:15:30,        p1,3"};
    RecordList l;
    std::vector<std::string> all;
    for (int batch = 0; batch < 20; ++batch) {
        int n = batch * 37 % 101;
        for (int i = 0; i < n; ++i) {
            std::string s = prefixes[pre(gen)];
            for (int k = 0; k < 3; ++k) s += alphabet[ch(gen)];
            l.add(s);
            all.push_back(s);
        }
        if (batch % 3 == 0) (void)l.size(), (void)l.lines();
    }
    std::stable_sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
        return RecordList::less(a, b);
    });
    EXPECT_EQ(Lines(l), all);
    RecordList m;
    m.assign(all);
    std::reverse(all.begin(), all.end());
    RecordList r;
    r.assign(all);
    EXPECT_EQ(r.lines(), m.lines());
}

// The lines handed out by shared() are held, not copied: every change of the list afterwards
// (through each of its changers) leaves what a holder was given as it was, and the list
// shows its change.
TEST(RecordList, ChangesLeaveTheSharedLinesAsTheyWere) {
    const std::vector<std::string> start{"a", "c", "e"};
    struct Case {
        const char* change;
        std::function<void(RecordList&)> apply;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases{
        {"add", [](RecordList& l) { l.add("b"); }, {"a", "b", "c", "e"}},
        {"removeAt", [](RecordList& l) { l.removeAt(1); }, {"a", "e"}},
        {"removeIndices", [](RecordList& l) { l.removeIndices({0, 2}); }, {"c"}},
        {"replaceAt", [](RecordList& l) { l.replaceAt(0, "d"); }, {"c", "d", "e"}},
        {"assign", [](RecordList& l) { l.assign({"z", "y"}); }, {"y", "z"}},
        {"clear", [](RecordList& l) { l.clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        RecordList l;
        for (const auto& line : start) l.add(line);
        const LineList held = l.shared();
        LineList second = held;
        ASSERT_TRUE(held.sameLines(l.shared()));
        c.apply(l);
        EXPECT_EQ(Lines(l), c.after);
        EXPECT_EQ(held, start);
        EXPECT_EQ(second, start);
        // A holder's own change is its own too.
        second.push_back("x");
        EXPECT_EQ(held, start);
        EXPECT_EQ(second.back(), "x");
    }
}

TEST(IsBaseLine, TestsCommaField7Exactly) {
    struct Case {
        const char* line;
        bool base;
    } cases[] = {
        {"2024-05-04,00:00:01,       REF,450000.000,4400000.000,  95.123,2.000,RTK_REF,39.7,32.8", true},
        {"a,b,c,d,e,f,g,RTK_REF", true},
        {"2024-05-03,10:00:00,        P1,450000.000,4400000.000,  95.123,  1, 1,07,0.010,0.015,"
         "1.20,RTCM31,RTK,FIX,MEAS,2.000,39.7,32.8,RTK_REF",
         false},  // a code holding the marker is not a base
        {"a,b,c,d,e,f,g,RTK_REFX", false},
        {"a,b,c,d,e,f,g, RTK_REF", false},
        {"a,b,c,d,e,f,RTK_REF,h", false},
        {"MY_REF,b,c", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBaseLine(c.line), c.base) << c.line;
}

// A line that kept the room it grew to while composed is held at its size; the bytes stay.
TEST(RecordList, HoldsLinesWithoutTheRoomTheyGrewTo) {
    std::string line = "2024-05-03,10:00:00,     alpha";
    line.reserve(1000);
    RecordList l;
    l.add(line);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], line);
    EXPECT_LT(l[0].capacity(), 100u);
}

}  // namespace
}  // namespace tv
