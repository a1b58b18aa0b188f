// The Koordinat tab's lists built in pieces on several threads are the lists one thread
// builds, byte for byte: a job big enough to be cut into several pieces, with the lines that
// take the odd paths (unreadable numbers, bases, names that sort alike), for the datums,
// types and orders whose lines are computed point by point.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/core/project/session.h"
#include "main/core/text/parallel.h"
#include "main/core/text/text.h"
#include "main/core/views/koord_tab.h"
#include "support/fakes.h"

namespace tv {
namespace {

constexpr std::size_t kPoints = 24000;

// The coordinate list as Doldur writes it: points over the 33° zone around 39-41° N, names
// that differ only in case (ties of the sort), bases, empty and "0" codes, and lines whose
// numbers cannot be read or inverted.
std::vector<std::string> CoordinateList() {
    std::vector<std::string> lines;
    lines.reserve(kPoints);
    unsigned seed = 2024;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffu; };
    for (std::size_t i = 0; i < kPoints; ++i) {
        const double e = 380000 + next() * 3.7 + next() % 1000 * 0.001;
        const double n = 4300000 + next() * 3.1 + next() % 1000 * 0.001;
        const double h = 50 + next() % 200000 * 0.01;
        std::string name = (i % 5 == 0 ? "p" : "P") + std::to_string(i % 9000);
        std::string code = i % 11 == 0 ? "" : i % 13 == 0 ? "0" : "KOD " + std::to_string(i % 7);
        if (i % 997 == 0) name = code = "REF";
        std::string line = PadLeft(name, 10) + "," + FormatFixed(e, 0, 3) + "," + FormatFixed(n, 0, 3) + "," +
                           FormatFixed(h, 0, 3) + " 0 \"" + code + "\"";
        if (i % 1500 == 7) line = PadLeft("BAD" + std::to_string(i), 10) + ",abc,4400000.000,1.000 0 \"\"";
        if (i % 2500 == 9) line = "  N 1 ;x ,1e30,4400000,12.5 0 \"K,O;D\"";
        lines.push_back(std::move(line));
    }
    return lines;
}

struct Outputs {
    std::vector<std::string> lb0, lb2, lb3;
    std::vector<std::vector<std::string>> shown, shifted;  // ListBox2 and LB5 per choice
};

struct Choice {
    int datum, type, order, degree, zoneWidth;
};

// Every choice whose lines Cevir computes point by point.
const std::vector<Choice>& Choices() {
    static const std::vector<Choice> choices = {
        {KoordItrf, KoordGrid, KoordPtENh, KoordDecimal, 0},      {KoordItrf, KoordGrid, KoordPtNEh, KoordDecimal, 1},
        {KoordItrf, KoordGrid, KoordENhPt, KoordDecimal, 0},      {KoordItrf, KoordGeographic, KoordPtENh, KoordDecimal, 0},
        {KoordItrf, KoordGeographic, KoordPtENh, KoordDms, 0},    {KoordItrf, KoordCartesian, KoordPtENh, KoordDecimal, 0},
        {KoordEd50, KoordGrid, KoordPtENh, KoordDecimal, 0},      {KoordEd50, KoordGeographic, KoordPtENh, KoordDecimal, 0},
        {KoordCustom, KoordCartesian, KoordPtENh, KoordDecimal, 0}, {KoordCustom, KoordGrid, KoordENhPt, KoordDecimal, 1},
    };
    return choices;
}

Outputs Build(int workers) {
    test::TestSession t;
    Session& s = t.s();
    s.workers = workers;
    s.live.zoneChoice = ZoneTm3;
    ProjectionState& p = s.proj;
    p.zoneMode = ZoneTm3;
    p.centralMeridian = 33;
    p.projectionSet = true;
    PrepareEllipsoid(p, 1);
    InstallKoordTab(s);
    CustomDatumSettings custom;
    custom.radius = "6378137";
    custom.flattening = "298.257222101";
    custom.dx = "-120.5";
    custom.falseEasting = "400000";
    s.koordTab.custom = CustomDatumFromSettings(custom);
    s.koordTab.customSet = true;

    s.listBox2 = CoordinateList();
    KoordTab(s);
    Outputs o;
    o.lb0 = s.koordTab.lb0.strings();
    o.lb2 = s.koordTab.lb2.strings();
    o.lb3 = s.koordTab.lb3.strings();
    o.shown.push_back(s.listBox2);
    o.shifted.push_back(s.koordTab.lb5);
    for (const Choice& c : Choices()) {
        s.koord.cbDatum = c.datum;
        s.koord.cbTip = c.type;
        s.koord.rgTip = c.order;
        s.koord.rgDer = c.degree;
        s.koord.rgDilim = c.zoneWidth;
        Cevir(s);
        o.shown.push_back(s.listBox2);
        o.shifted.push_back(s.koordTab.lb5);
    }
    return o;
}

// The first line where two lists differ, for a readable failure.
void ExpectSameLines(const std::vector<std::string>& one, const std::vector<std::string>& pieces, const std::string& what) {
    ASSERT_EQ(one.size(), pieces.size()) << what;
    for (std::size_t i = 0; i < one.size(); ++i) ASSERT_EQ(one[i], pieces[i]) << what << ", line " << i;
}

TEST(KoordTabPieces, FourThreadsGiveWhatOneGives) {
    // The job is cut into four pieces, so the joins between pieces are crossed.
    ASSERT_EQ(PieceCountFor(kPoints, 4, 4096), 4u);
    const Outputs one = Build(1), four = Build(4);
    ExpectSameLines(one.lb0, four.lb0, "LB0");
    ExpectSameLines(one.lb2, four.lb2, "LB2");
    ExpectSameLines(one.lb3, four.lb3, "LB3");
    // Every entry has its grid line; the unreadable ones are left out of the others.
    EXPECT_EQ(one.lb0.size(), kPoints);
    EXPECT_LT(one.lb2.size(), kPoints);
    EXPECT_GT(one.lb2.size(), kPoints - 40);
    ASSERT_EQ(one.shown.size(), Choices().size() + 1);
    for (std::size_t c = 0; c < one.shown.size(); ++c) {
        const std::string what = "choice " + std::to_string(c);
        ExpectSameLines(one.shown[c], four.shown[c], what + " ListBox2");
        ExpectSameLines(one.shifted[c], four.shifted[c], what + " LB5");
        EXPECT_GT(one.shown[c].size(), kPoints - 100) << what;
    }
    // The shifted datums fill LB5, ITRF leaves it empty.
    EXPECT_TRUE(one.shifted[1].empty());
    EXPECT_FALSE(one.shifted[7].empty());
}

// The working lists' store: pieces (an empty one, an empty line) joined after the list's own
// lines keep every line and its order; the copy for the shown list has the same lines.
TEST(TextLines, PiecesJoinedInOrder) {
    TextLines l{"a,1", ""};
    std::vector<TextLines> pieces(3);
    pieces[0].push_back("b,2");
    pieces[2].push_back("");
    pieces[2].push_back("c,3");
    l.appendPieces(pieces);
    const std::vector<std::string> want = {"a,1", "", "b,2", "", "c,3"};
    ASSERT_EQ(l.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(l[i], want[i]) << i;
    EXPECT_EQ(l.strings(), want);
    EXPECT_TRUE(pieces[2].empty());
    EXPECT_EQ(l, (TextLines{"a,1", "", "b,2", "", "c,3"}));
    EXPECT_FALSE(l == (TextLines{"a,1", "b,2", "", "", "c,3"}));
}

}  // namespace
}  // namespace tv
