// The real program opening one file from its command line, measured:
//   bench_program_open FILE
// Builds the program as its main does (the same windows, readers and composition, the
// offscreen platform unless another is set, settings in a fresh file of a temp folder, no
// single-instance lock so that runs may overlap), shows the main window and lets the command
// line open the file. Once the RTK grid holds the read's rows and no read runs any more, it
// prints one line and quits:
//   file=... rows=N shown_s=S read_start_s=S grid_filled_s=S peak_rss_kb=K messages=M
// The times are wall seconds from the start of main; the peak resident size is the process's
// (getrusage) when the grid is filled; M the program's messages answered on the way. Exits
// with 1 when the grid stays empty for 15 minutes or a dialog other than a message comes up.
//
// TARVOLINE_RSS_TRACE=1 also prints to stderr, per step of the open (the read, Doldur's own
// part, each later view, GpsGrid and the grid's showing), the resident size at its start and
// end, the highest one sampled during it (every 2 ms) and the heap in use at its end.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "main/app/ui/composition.h"
#include "main/app/ui/program.h"
#include "main/core/project/free_memory.h"
#include "main/core/project/session.h"
#include "main/core/startup/single_instance.h"
#include "main/core/ui/grid_views.h"
#include "main/core/ui/map_view.h"
#include "main/core/ui/qt_ports.h"
#include "main/core/ui/tanaform.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Marks {
    Clock::time_point start = Clock::now();
    double shown = -1, readStart = -1, filled = -1;
    long rows = 0, peakKb = 0;
    double since() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
};

long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Notes the first showing of the main window.
class ShowWatch : public QObject {
public:
    ShowWatch(Marks& m, QObject* parent) : QObject(parent), m_(m) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && m_.shown < 0) m_.shown = m_.since();
        return QObject::eventFilter(o, e);
    }

private:
    Marks& m_;
};

long RssKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The resident size per step of the open, sampled on a thread of its own.
class RssTrace {
public:
    RssTrace() : thread_([this] { run(); }) {}
    ~RssTrace() {
        stop_ = true;
        thread_.join();
    }
    // The steps from here on belong to `name` (until the next mark).
    void mark(const std::string& name) {
        const long now = RssKb();
        const auto heap = mallinfo2();
        std::lock_guard<std::mutex> lock(m_);
        if (!steps_.empty()) {
            steps_.back().end = now;
            steps_.back().hwm = PeakRssKb();
            steps_.back().heapMb = static_cast<double>(heap.uordblks + heap.hblkhd) / (1 << 20);
        }
        steps_.push_back({name, now, now, now, 0, 0});
    }
    void print() {
        mark("end");
        std::lock_guard<std::mutex> lock(m_);
        for (std::size_t i = 0; i + 1 < steps_.size(); ++i) {
            const auto& st = steps_[i];
            std::fprintf(stderr, "rss step=%-14s start_mb=%7.1f max_mb=%7.1f end_mb=%7.1f heap_end_mb=%7.1f peak_mb=%7.1f\n",
                         st.name.c_str(), st.start / 1024.0, st.max / 1024.0, st.end / 1024.0, st.heapMb,
                         st.hwm / 1024.0);
        }
    }

private:
    struct Step {
        std::string name;
        long start, max, end;
        double heapMb;
        long hwm;  // the process's peak so far, at the step's end
    };
    void run() {
        while (!stop_) {
            const long now = RssKb();
            {
                std::lock_guard<std::mutex> lock(m_);
                if (!steps_.empty() && now > steps_.back().max) steps_.back().max = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::mutex m_;
    std::vector<Step> steps_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Wraps a step so that the trace notes its start and the next step after it.
void Traced(RssTrace* trace, std::function<void(tv::Session&)>& step, const std::string& name, const std::string& after) {
    if (!trace || !step) return;
    step = [trace, name, after, inner = step](tv::Session& s) {
        trace->mark(name);
        inner(s);
        trace->mark(after);
    };
}

}  // namespace

int main(int argc, char** argv) {
    Marks marks;
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_program_open FILE\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    using namespace tv;
    using namespace tv::ui;
    SetUpAllocator();
    QCoreApplication::setApplicationName(QString::fromUtf8(kProgramCaption));
    PrepareBrowserEngine();
    QApplication app(argc, argv);
    ForceNumericLocale();
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) return 1;

    QtDialogs dialogs;
    QtStatus status;
    QtBusyCursor cursor;
    QtEventPump events;
    QtSettings settings(QDir(settingsFolder.path()).filePath("settings.ini"));
    SystemClock clock;
    SystemRandom random;
    QtProcesses processes;
    Ports ports{&dialogs, &status, &cursor, &events, &settings, &clock, &random, &processes};
    Session session(ports, QCoreApplication::applicationDirPath().toStdString());
    session.commandLineArguments.push_back(QString::fromLocal8Bit(argv[1]).toStdString());
    RegisterProgramReaders(session);
    // Every reader notes when a read begins (the first one only).
    for (auto& [name, read] : session.readers.byName) {
        read = [&marks, inner = read](Session& s) {
            if (marks.readStart < 0) marks.readStart = marks.since();
            inner(s);
        };
    }

    std::unique_ptr<RssTrace> trace;
    if (std::getenv("TARVOLINE_RSS_TRACE")) {
        trace = std::make_unique<RssTrace>();
        trace->mark("start");
        for (auto& [name, read] : session.readers.byName) Traced(trace.get(), read, "read", "doldur");
    }

    auto form = std::make_unique<TAnaForm>(session);
    dialogs.setOwner(form.get());
    status.setWindow(form.get());
    CreateProgramWindows(*form);
    ComposeMainWindow(*form, session);
    if (trace) {
        auto& later = session.grids.later;
        Traced(trace.get(), later.koordTab, "koordtab", "doldur_after");
        Traced(trace.get(), later.quonCadCizim, "drawing", "doldur_after");
        Traced(trace.get(), later.gogHtm, "gog_htm", "doldur_after");
        Traced(trace.get(), later.kml, "kml", "gpsgrid_shown");
    }
    auto* grid = form->findChild<GridView*>("Grid0Panel");
    if (!grid) {
        std::fprintf(stderr, "no RTK grid\n");
        return 1;
    }
    form->installEventFilter(new ShowWatch(marks, form.get()));

    // The grid is filled when its model is reset with rows; the last such reset counts, and
    // the run ends once no read is running.
    QTimer finish;
    finish.setInterval(10);
    QObject::connect(&finish, &QTimer::timeout, [&] {
        if (session.dispatch.reading || session.dispatch.draining) return;
        finish.stop();
        QCoreApplication::quit();
    });
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, [&] {
        const int rows = grid->model()->rowCount();
        if (rows <= 0) return;
        marks.filled = marks.since();
        marks.rows = rows;
        marks.peakKb = PeakRssKb();
        if (trace) trace->mark("after_fill");
        finish.start();
    });
    QTimer::singleShot(15 * 60 * 1000, [] { QCoreApplication::exit(1); });
    // A message the program shows is answered at once with its default button, as a user
    // would (they are counted); any other dialog ends the run with its title.
    int messages = 0;
    QTimer dialogWatch;
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ++messages;
            std::fprintf(stderr, "message answered: %s\n", box->text().toUtf8().constData());
            if (QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->escapeButton()) b->click();
            else box->done(QDialog::Accepted);
            return;
        }
        std::fprintf(stderr, "a dialog came up: %s (%s)\n", modal->windowTitle().toUtf8().constData(),
                     modal->metaObject()->className());
        std::_Exit(1);
    });
    dialogWatch.start(10);

    form->show();
    const int rc = app.exec();
    std::printf("file=%s rows=%ld shown_s=%.3f read_start_s=%.3f grid_filled_s=%.3f peak_rss_kb=%ld messages=%d\n",
                argv[1], marks.rows, marks.shown, marks.readStart, marks.filled, marks.peakKb, messages);
    std::fflush(stdout);
    if (trace) trace->print();
    status.setWindow(nullptr);
    dialogs.setOwner(nullptr);
    // The windows and the session are left to the end of the process: tearing 10^6 rows down
    // is not part of the open.
    std::_Exit(rc != 0 || marks.rows == 0 ? 1 : 0);
}
