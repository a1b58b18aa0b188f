#include "main/core/ui/program.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <clocale>

#include "main/core/ui/qt_ports.h"
#include "main/readers/reader_table.h"
#include "main/core/ui/file_opener.h"
#include "main/core/ui/tanaform.h"

namespace tv::ui {

int ProgramMain(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Tarvoline");

    QtDialogs dialogs;
    QtStatus status;
    QtBusyCursor cursor;
    QtEventPump events;
    QtSettings settings;
    SystemClock clock;
    SystemRandom random;
    QtProcesses processes;
    Ports ports{&dialogs, &status, &cursor, &events, &settings, &clock, &random, &processes};

    std::filesystem::path programFolder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath().toStdString();
    Session session(ports, programFolder);
    RegisterReaders(session.readers);
    TAnaForm form(session);
    dialogs.setOwner(&form);
    status.setWindow(&form);
    form.show();
    // The command line opens once the window is shown and the event loop runs.
    QTimer::singleShot(0, &form, [&form] { form.fileOpener()->openCommandLine(QCoreApplication::arguments().mid(1)); });
    int rc = app.exec();
    status.setWindow(nullptr);
    return rc;
}

}  // namespace tv::ui
