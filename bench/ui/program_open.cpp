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
#include <sys/resource.h>

#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "main/app/ui/composition.h"
#include "main/app/ui/program.h"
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

    auto form = std::make_unique<TAnaForm>(session);
    dialogs.setOwner(form.get());
    status.setWindow(form.get());
    CreateProgramWindows(*form);
    ComposeMainWindow(*form, session);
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
    status.setWindow(nullptr);
    dialogs.setOwner(nullptr);
    // The windows and the session are left to the end of the process: tearing 10^6 rows down
    // is not part of the open.
    std::_Exit(rc != 0 || marks.rows == 0 ? 1 : 0);
}
