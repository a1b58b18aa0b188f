// The drawing tab: the demo job's drawing shown in the drawing window (and left as
// drawing.png in the artifacts), and the window's tools.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <set>
#include <string>

#include "main/app/ui/composition.h"
#include "main/cad/project_drawing.h"
#include "main/cad/ui/cad_view.h"
#include "main/core/files/dispatcher.h"
#include "main/core/startup/cad_start_files.h"
#include "main/core/ui/tanaform.h"
#include "main/readers/common/reader_table.h"
#include "support/fakes.h"
#include "support/qt_app.h"

namespace tv::ui {
namespace {

namespace fs = std::filesystem;

struct DrawingTab {
    DrawingTab() {
        test::QtApp();
        Session& s = t.s();
        test::WriteFileBytes(s.programFolder / kCadProfileFile, CadProfileText());
        test::WriteFileBytes(s.programFolder / kCadColourTableFile, CadColourTableText());
        test::WriteFileBytes(s.programFolder / "Sm.vec",
                             test::ReadFileBytes(fs::path(TARVOLINE_SOURCE_DIR) / "data" / "Sm.vec"));
        demo = t.folder / "samples" / "demo.rw5";
        const std::string script = std::string("bash '") + TARVOLINE_SOURCE_DIR + "/scripts/make-demo-job.sh' '" +
                                   PathToUtf8(demo) + "' >/dev/null";
        ok = std::system(script.c_str()) == 0;
        RegisterReaders(s.readers);
        form = std::make_unique<TAnaForm>(s);
        ComposeMainWindow(*form, s);
        form->resize(1147, 652);
        form->show();
        view = form->drawingArea()->findChild<CadView*>();
    }
    ~DrawingTab() { form.reset(); }
    QColor Colour(int index) {
        const CadRgb c = SessionDrawing(t.s())->engine.colours[static_cast<std::size_t>(index)];
        return QColor(c.r, c.g, c.b);
    }
    test::TestSession t;
    fs::path demo;
    bool ok = false;
    std::unique_ptr<TAnaForm> form;
    CadView* view = nullptr;
};

TEST(CadView, TheDemoJobsDrawingIsShownWithItsBaseLinesAndPoints) {
    DrawingTab f;
    ASSERT_TRUE(f.ok);
    ASSERT_NE(f.view, nullptr);
    OpenByName(f.t.s(), f.demo);
    ASSERT_EQ(f.t.s().listBox1.size(), 9u);
    f.form->page()->setCurrentIndex(TAnaForm::TabDrawing);  // as the user does: the tab change runs
    QApplication::processEvents();
    ASSERT_TRUE(f.view->isVisible());
    const QImage shot = f.form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(shot.save(QString::fromStdString(test::ArtifactPath("drawing.png").string())));

    // The base lines (layer "Baz", colour 191), the base (layer "Pol", colour 1) and the points
    // (layer "Det", colour 8, or 5 for the long occupations) are all on the screen.
    const QImage img = f.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> seen;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) seen.insert(img.pixel(x, y) & 0xFFFFFF);
    for (int colour : {191, 1, 8})
        EXPECT_TRUE(seen.count(f.Colour(colour).rgb() & 0xFFFFFF)) << "colour " << colour;

    // The block library is shipped beside the program by the build.
    const fs::path shipped = fs::path(TARVOLINE_PROGRAM).parent_path() / "Sm.vec";
    ASSERT_TRUE(fs::exists(shipped));
    EXPECT_EQ(test::ReadFileBytes(shipped), test::ReadFileBytes(fs::path(TARVOLINE_SOURCE_DIR) / "data" / "Sm.vec"));

    // The menu of the right button, in the active language.
    const auto items = f.view->menuItems();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].first, QString::fromUtf8("Genel"));
    EXPECT_EQ(items[1].first, QString::fromUtf8("Büyüt"));
    EXPECT_EQ(items[6].first, QString::fromUtf8("Mesafe"));
}

TEST(CadView, ToolsMeasureDrawAndZoom) {
    DrawingTab f;
    f.form->page()->setTabVisible(TAnaForm::TabDrawing, true);
    f.form->page()->setCurrentIndex(TAnaForm::TabDrawing);
    QApplication::processEvents();
    CadView* v = f.view;
    ASSERT_NE(v, nullptr);
    CadViewTransform t;
    t.cx = 0, t.cy = 0, t.scale = 10;  // 10 pixels a metre, the origin in the middle
    v->setTransform(t);
    auto at = [&](double x, double y) { return v->transform().toScreen(x, y).toPoint(); };
    std::string result;
    v->onResult = [&](const std::string& r) { result = r; };

    v->execute(952);
    QTest::mouseClick(v, Qt::LeftButton, {}, at(0, 0));
    QTest::mouseClick(v, Qt::LeftButton, {}, at(3, 4));
    EXPECT_EQ(result, "dY=3.000 dX=4.000 D=5.000 m");
    EXPECT_EQ(v->activeTool(), 0);

    v->execute(953);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}) QTest::mouseClick(v, Qt::LeftButton, {}, at(x, y));
    QTest::mouseClick(v, Qt::LeftButton, {}, at(0, 10));
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(result, "A=100.000 m2 U=40.000 m");

    ProjectDrawing& pd = *SessionDrawing(f.t.s());
    const std::size_t before = pd.drawing.model.entities.size();
    v->execute(205);
    QTest::mouseClick(v, Qt::LeftButton, {}, at(1, 1));
    QTest::mouseClick(v, Qt::LeftButton, {}, at(2, 3));
    ASSERT_EQ(pd.drawing.model.entities.size(), before + 1);
    EXPECT_EQ(pd.drawing.model.entities.back().type, CadEntityType::Line);
    EXPECT_NEAR(pd.drawing.model.entities.back().y2, 3, 0.1);

    v->askText = [](std::string& text) { text = "\xC3\x87\x61y"; return true; };  // "Çay"
    v->execute(245);
    QTest::mouseClick(v, Qt::LeftButton, {}, at(5, 5));
    EXPECT_EQ(pd.drawing.model.text(pd.drawing.model.entities.back()), "\xC7\x61y");

    // The cursor position goes to status panel 0.
    QMouseEvent move(QEvent::MouseMove, QPointF(at(2, -1)), v->mapToGlobal(QPointF(at(2, -1))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &move);
    double wx = 0, wy = 0;
    v->transform().toWorld(QPointF(at(2, -1)), wx, wy);
    EXPECT_NEAR(wx, 2, 0.1);
    EXPECT_EQ(f.t.status.panels[0], CadCursorText(wx, wy));

    // Show the whole drawing: everything drawn so far fits in the window.
    v->execute(102);
    const CadExtents e = CadGetExtents(pd.drawing);
    const QPointF lo = v->transform().toScreen(e.left, e.bottom), hi = v->transform().toScreen(e.right, e.top);
    EXPECT_GE(lo.x(), 0);
    EXPECT_LE(hi.x(), v->width());
    EXPECT_GE(hi.y(), 0);
    EXPECT_LE(lo.y(), v->height());

    // The wheel zooms around the cursor: the drawing point under it stays there.
    v->setTransform(t);
    const QPointF cursor(at(3, 2));
    double bx = 0, by = 0;
    v->transform().toWorld(cursor, bx, by);
    QWheelEvent wheel(cursor, v->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &wheel);
    EXPECT_NEAR(v->transform().scale, 12.5, 1e-9);
    double ax = 0, ay = 0;
    v->transform().toWorld(cursor, ax, ay);
    EXPECT_NEAR(ax, bx, 1e-9);
    EXPECT_NEAR(ay, by, 1e-9);

    // Zoom window: a rectangle dragged around (1,1)-(2,2) fills the window.
    v->setTransform(t);
    v->execute(106);
    QTest::mousePress(v, Qt::LeftButton, {}, at(1, 2));
    QTest::mouseMove(v, at(2, 1));
    QTest::mouseRelease(v, Qt::LeftButton, {}, at(2, 1));
    EXPECT_NEAR(v->transform().cx, 1.5, 0.2);
    EXPECT_GT(v->transform().scale, 50);
}

}  // namespace
}  // namespace tv::ui

namespace tv::ui {
namespace {

TEST(CadView, ALargeDrawingTellsItsRegenerationOutsideThePaint) {
    test::QtApp();
    auto pd = std::make_shared<ProjectDrawing>();
    std::vector<std::pair<int, int>> phases;
    pd->events.regen = [&](int phase, int percent) { phases.emplace_back(phase, percent); };
    for (int i = 0; i < 100000; ++i) CadAddPoint(pd->drawing, i % 1000, i / 1000, 0);
    CadView view(pd);
    view.resize(400, 300);
    view.show();
    pd->notify();
    ASSERT_TRUE(QTest::qWaitFor([&] { return phases.size() >= 3; }, 10000));
    EXPECT_EQ(phases[0], (std::pair{0, 0}));
    EXPECT_EQ(phases[1], (std::pair{1, 100}));
    EXPECT_EQ(phases[2], (std::pair{2, 0}));
}

}  // namespace
}  // namespace tv::ui
