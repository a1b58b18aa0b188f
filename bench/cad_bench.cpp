// The drawing on 10^6 records: building the project drawing after Doldur (base lines and
// detail points), the memory an entity takes, and full repaints of 10^6 labelled points onto
// an offscreen image at several zooms.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <random>

#include "main/cad/project_drawing.h"
#include "main/cad/ui/cad_paint.h"
#include "main/core/views/grids.h"
#include "support/bench_world.h"

namespace {

using namespace tv;
using namespace tv::bench;

World& Built() {
    static World w;
    static bool filled = false;
    if (!filled) {
        FillRecords(*w.s, 1000000);
        Doldur(*w.s);  // the grids the drawing reads
        InstallProjectDrawing(*w.s);
        filled = true;
    }
    return w;
}

void BM_QuonCADCizim_1e6(benchmark::State& st) {
    World& w = Built();
    ProjectDrawing& pd = *SessionDrawing(*w.s);
    for (auto _ : st) {
        QuonCADCizim(*w.s, pd);
        benchmark::DoNotOptimize(pd.drawing.model.entities.size());
    }
    const auto n = pd.drawing.model.entities.size();
    st.counters["records"] = static_cast<double>(w.s->listBox1.size());
    st.counters["entities"] = static_cast<double>(n);
    st.counters["bytes_per_entity"] =
        static_cast<double>(pd.drawing.model.heapBytes()) / static_cast<double>(n);
}
BENCHMARK(BM_QuonCADCizim_1e6)->Unit(benchmark::kMillisecond)->Iterations(3);

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "cad_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// 10^6 labelled points spread over 10 km square, in the styles of the project drawing.
struct Points {
    CadDrawing d;
    CadEngineState e;
    Points() {
        const int det = CadLayerGetID(CadAddLayer(d, "Det", 8, 0, 5));
        const int st = CadAddPntStyle(d, "Pnt", 0, 1.0, "Draviq.vcf", 1.0, 0.5);
        CadPntStylePutDrawMode(d, st, 3);
        CadPntStylePutFixed(d, st, 1);
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> u(0, 10000);
        d.model.entities.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) {
            const int p = CadAddPoint(d, 400000 + u(gen), 4400000 + u(gen), 100);
            CadPointPutText(d, p, "P" + std::to_string(i));
            CadEntityPutLayerID(d, p, det);
        }
    }
};

Points& Shared() {
    static Points p;
    return p;
}

// Zoom 0: the whole drawing; each further step shows a tenth of the width before it.
void BM_Paint_1e6Points(benchmark::State& st) {
    App();
    Points& p = Shared();
    QImage image(1147, 600, QImage::Format_RGB32);
    tv::ui::CadViewTransform t = tv::ui::WholeDrawingTransform(p.d, image.size());
    for (int i = 0; i < st.range(0); ++i) t.scale *= 10;
    tv::ui::CadPaintStats stats;
    for (auto _ : st) {
        QPainter painter(&image);
        stats = tv::ui::PaintDrawing(painter, p.d, p.e, t);
    }
    st.counters["marks"] = static_cast<double>(stats.marks);
    st.counters["labels"] = static_cast<double>(stats.labels);
}
BENCHMARK(BM_Paint_1e6Points)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
