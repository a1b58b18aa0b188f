// The views' rebuild cut into pieces on several threads gives what one thread gives: the
// order of texts by RecordList::less, and Doldur's lists and grids on a generated job.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "main/core/views/grids.h"
#include "main/core/project/session.h"
#include "main/core/project/sorted_order.h"
#include "main/core/text/text.h"
#include "support/fakes.h"

namespace tv {
namespace {

std::vector<std::size_t> StableOrder(const std::vector<std::string>& texts) {
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return RecordList::less(texts[a], texts[b]); });
    return order;
}

std::vector<const std::string*> Pointers(const std::vector<std::string>& texts) {
    std::vector<const std::string*> p;
    for (const auto& t : texts) p.push_back(&t);
    return p;
}

// Texts whose order hangs on what the sort keys fold and pad: ASCII case (folded, the bytes
// deciding between texts equal but for case), CP1254 letters (never folded: "Ç" 0xC7 and
// "ç" 0xE7 are two letters, both above every ASCII letter), digits before letters, a text
// that is a prefix of another, equal texts, and differences before, inside and after the
// bytes a sort key holds past the prefix every text shares.
std::vector<std::string> TrickyTexts(const std::string& shared, std::size_t copies) {
    const std::vector<std::string> tails = {
        "",          "a",          "A",          "B",          "b",           "0",           "9",
        "\xC7",      "\xE7",       "\xDD",       "\xFD",       "i",           "I",           "Z",
        "z",         "[",          "_",          "`",          "{",           "\x7F",        "\xFF",
        "P1",        "p1",         "P10",        "P1,",        "P1 ",         "P1\xC7",      "p1\xE7",
        "   P12,a",  "   p12,a",   "   P12,A",   "   P12",     "   P12,",     "  P12",       "\xC7IT",
        "\xE7it",    "\xC7it",     "cit",        "CIT",
        "0123456789012345678901234567890123456789aB", "0123456789012345678901234567890123456789Ab",
        "0123456789012345678901234567890123456789ab", "0123456789012345678901234567890123456789",
        "0123456789012345678901234567890123456789a",  "0123456789012345678901234567890A",
        "0123456789012345678901234567890a",           "0123456789012345678901234567890",
    };
    std::vector<std::string> out;
    for (std::size_t k = 0; k < copies; ++k)
        for (std::size_t t = 0; t < tails.size(); ++t) {
            // Every tail many times over, in a scrambled arrival order, so that equal texts
            // come from different pieces.
            const std::size_t pick = (t * 7 + k * 13) % tails.size();
            out.push_back(shared + tails[pick]);
            if (k % 5 == 0) out.push_back(shared + std::to_string(k) + tails[pick]);
        }
    return out;
}

TEST(SortedOrder, EqualsTheStableSortByRecordListLessOnAnyNumberOfThreads) {
    // A prefix every text shares (a GPX job's date and time), one that ends in letters of
    // either case, and none.
    for (const std::string& shared : {std::string("2024-05-14,04:30:10,"), std::string("2024-05-14,PnT"), std::string()}) {
        std::vector<std::string> texts = TrickyTexts(shared, 500);  // ~27 000 texts
        if (shared == "2024-05-14,PnT")
            for (std::size_t i = 0; i < texts.size(); i += 3) texts[i][11] = 'p';  // folded equal
        const auto expected = StableOrder(texts);
        const auto ptrs = Pointers(texts);
        for (int workers : {1, 3, 4, 8}) EXPECT_EQ(SortedOrder(ptrs, workers), expected) << shared << " " << workers;
        // The record list sorts a read's lines the same way, on the machine's threads.
        RecordList list;
        for (const auto& t : texts) list.add(t);
        std::vector<std::string> sorted;
        for (std::size_t i : expected) sorted.push_back(texts[i]);
        EXPECT_EQ(list.lines(), sorted) << shared;
    }
    // Short lists and an empty text among them.
    for (const std::vector<std::string>& texts :
         {std::vector<std::string>{}, std::vector<std::string>{"x"}, std::vector<std::string>{"b", "", "B", "a", ""}}) {
        EXPECT_EQ(SortedOrder(Pointers(texts), 4), StableOrder(texts));
    }
}

// ---- Doldur on a generated job ----

struct Spot {
    std::string date = "2024-05-03", time = "10:00:00", name;
    double e = 0, n = 0, h = 0;
    int epochs = 1;
    std::string status = "FIX", kind = "MEAS";
    double lat = 0, lon = 0;
    std::string code;
};

std::string Line(const Spot& p) {
    return p.date + "," + p.time + "," + PadLeft(p.name, 10) + "," + FormatFixed(p.e, 0, 3) + "," +
           FormatFixed(p.n, 0, 3) + "," + PadLeft(FormatFixed(p.h, 0, 3), 8) + "," +
           PadLeft(std::to_string(p.epochs), 3) + ", 1,12,0.010,0.015,1.20,RTCM31,RTK," + p.status + "," + p.kind +
           ",1.800," + FormatFixed(p.lat, 0, 9) + "," + FormatFixed(p.lon, 0, 9) + "," + p.code;
}

std::string Base(int k) {
    return "2024-05-03,09:59:" + PadLeftZeros(std::to_string(k % 60), 2) + ",      B" + std::to_string(k) +
           "," + FormatFixed(500100.0 + k, 0, 3) + ",4400100.000,  950.000,1.500,RTK_REF," +
           FormatFixed(39.76 + k * 1e-4, 0, 7) + ",32.8100000";
}

// About 30 000 record lines: single points (most sharing one date and time, as a GPX job's
// do), long occupations twice at a spot two hours apart (averaged), half an hour apart (two
// detail points) and three times (the first and the last count), bases, FLOAT points,
// duplicated lines, names and codes differing only in case, CP1254 letters, and lines that
// cannot be read.
std::vector<std::string> GeneratedJob() {
    const char* codes[] = {"YOL", "yol", "\xC7" "E\xDD" "T", "\xE7" "e\xFD" "t", "KOD DUVAR", "", "A;B", "\"T\""};
    std::vector<std::string> lines;
    for (int i = 0; i < 24000; ++i) {
        Spot p;
        p.name = (i % 7 == 3 ? "p" : "P") + std::to_string(i / 2);  // pairs of names equal but for case
        if (i % 11 == 0) p.name = "N\xD0" + std::to_string(i);
        p.e = 500000.0 + (i % 300) * 3.25;
        p.n = 4400000.0 + (i / 300) * 2.5;
        p.h = 100.0 + (i % 17) * 0.125;
        p.lat = 39.5 + (i % 300) * 3e-5;
        p.lon = 32.5 + (i / 300) * 3e-5;
        p.epochs = 1 + i % 5;
        if (i % 9 == 0) p.time = "10:" + PadLeftZeros(std::to_string(i % 60), 2) + ":" + PadLeftZeros(std::to_string(i % 47), 2);
        if (i % 13 == 0) p.status = "FLOAT";
        p.code = codes[i % 8];
        lines.push_back(Line(p));
        if (i % 97 == 0) lines.push_back(Line(p));  // the same line twice
    }
    for (int i = 0; i < 2400; ++i) {
        Spot p;
        p.name = (i % 2 ? "S" : "s") + std::to_string(i);
        p.e = 600000.0 + i * 1.5;
        p.n = 4500000.0 + (i % 40) * 0.75;
        p.h = 200.0;
        p.lat = 40.1 + i * 2e-5;
        p.lon = 33.1 + (i % 40) * 2e-5;
        p.epochs = 10 + i % 20;
        p.kind = "MEAN";
        p.code = codes[i % 8];
        p.time = "08:" + PadLeftZeros(std::to_string(i % 60), 2) + ":00";
        lines.push_back(Line(p));
        const int repeats = i % 10 == 0 ? 2 : 1;
        for (int k = 1; k <= repeats; ++k) {
            Spot q = p;
            q.time = (i % 4 == 1 ? "08:" : k == 1 ? "10:" : "11:") + PadLeftZeros(std::to_string((i + 30) % 60), 2) + ":00";
            q.e += 0.03 * k;
            q.n -= 0.02;
            q.h += 0.01;
            if (i % 3 == 0) q.name = (i % 2 ? "s" : "S") + std::to_string(i);
            lines.push_back(Line(q));
        }
    }
    for (int k = 0; k < 12; ++k) lines.push_back(Base(k));
    lines.push_back("2024-05-03,10:00:00,       BAD,5x0000.000,4400000.000,100.000, 1, 1,12");
    lines.push_back("2024-05-03,10:00:00");
    lines.push_back("2024-05-03,09:59:00,      BBAD,1,2,3,1.500,RTK_REF,north,east");
    return lines;
}

struct Views {
    std::vector<std::string> lb2, lb10, lb11, grid2;
    std::vector<std::array<std::string, 2>> grid1Lines;
    std::vector<std::string> grid1Texts;
    std::array<std::vector<std::size_t>, 3> order;
};

Views Rebuild(const std::vector<std::string>& job, int workers, bool fixOnly) {
    test::TestSession t;
    Session& s = t.s();
    s.mirror.distanceCriterion = 0.07;
    s.mirror.readingDifference = 1.0 / 24;
    s.live.fixOnly = fixOnly;
    s.live.autoSelect = false;
    s.rec.ellHeight = "0";
    s.workers = workers;
    for (const auto& l : job) s.listBox1.add(l);
    Doldur(s);
    Views v;
    v.lb2 = s.listBox2;
    v.lb10 = s.listBox10;
    v.lb11 = s.listBox11;
    v.grid2 = s.grids.grid2.lines;
    for (const auto& p : s.grids.grid1.points) {
        v.grid1Lines.push_back(p.lines);
        v.grid1Texts.push_back(p.name + "|" + p.meanE + "|" + p.meanN + "|" + p.meanH);
    }
    v.order = s.grids.order;
    return v;
}

bool SortedByLess(const std::vector<std::string>& v) {
    return std::is_sorted(v.begin(), v.end(), [](const std::string& a, const std::string& b) { return RecordList::less(a, b); });
}

TEST(DoldurInPieces, FourThreadsGiveWhatOneGives) {
    const std::vector<std::string> job = GeneratedJob();
    for (bool fixOnly : {true, false}) {
        SCOPED_TRACE(fixOnly ? "FIX only" : "every status");
        const Views one = Rebuild(job, 1, fixOnly);
        const Views four = Rebuild(job, 4, fixOnly);
        // The job is big enough to be cut, and each kind of output is there.
        EXPECT_GT(one.grid2.size(), 16000u);
        EXPECT_GT(one.grid1Lines.size(), 1000u);
        EXPECT_GE(one.lb2.size(), one.grid2.size() + one.grid1Lines.size() + 12);
        EXPECT_EQ(one.lb2, four.lb2);
        EXPECT_EQ(one.lb10, four.lb10);
        EXPECT_EQ(one.lb11, four.lb11);
        EXPECT_EQ(one.grid2, four.grid2);
        EXPECT_EQ(one.grid1Lines, four.grid1Lines);
        EXPECT_EQ(one.grid1Texts, four.grid1Texts);
        EXPECT_EQ(one.order, four.order);
        // The sorted lists stand in RecordList::less order, the Detay lines once each.
        EXPECT_TRUE(SortedByLess(one.grid2));
        EXPECT_TRUE(std::adjacent_find(one.grid2.begin(), one.grid2.end()) == one.grid2.end());
        EXPECT_TRUE(SortedByLess(one.lb10));
        EXPECT_TRUE(SortedByLess(one.lb11));
        // The bases lead the coordinate list in record order; the unreadable one is left out.
        EXPECT_EQ(one.lb2[0].substr(0, 11), "        B0,");
        EXPECT_EQ(one.lb2[11].substr(0, 11), "       B11,");
        EXPECT_EQ(one.lb2[12].find("BBAD"), std::string::npos);
    }
}

}  // namespace
}  // namespace tv
