#include "main/app/ui/program.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QWebEngineProfile>
#include <clocale>
#include <exception>
#include <memory>

#include "main/app/ui/composition.h"
#include "main/tools/ui/datum_picker_window.h"
#include "main/core/project/free_memory.h"
#include "main/core/project/shared_helpers.h"
#include "main/core/startup/single_instance.h"
#include "main/core/ui/map_view.h"
#include "main/core/ui/qt_ports.h"
#include "main/core/ui/tanaform.h"

namespace tv::ui {

namespace {

// No exception reaches Qt's event loop: one that a command let through is shown with its
// text, as an unhandled error, and the program goes on.
class TarvolineApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override {
        try {
            return QApplication::notify(receiver, e);
        } catch (const std::exception& ex) {
            ShowError(QString::fromUtf8(ex.what()));
        } catch (...) {
            ShowError(QStringLiteral("Unknown error."));
        }
        return false;
    }

private:
    static void ShowError(const QString& text) {
        QMessageBox::critical(QApplication::activeWindow(), QString::fromUtf8(kProgramCaption), text);
    }
};

// The browser's cache folder: "cache" in the private temp folder.
void SetBrowserCacheFolder() {
    const std::filesystem::path temp = TempPath();
    if (temp.empty()) return;  // no private folder: the engine keeps its own default
    QWebEngineProfile::defaultProfile()->setCachePath(QString::fromStdString((temp / "cache").string()));
}

}  // namespace

void ForceNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

void CreateProgramWindows(TAnaForm& form) {
    // After the main window, in this order (each window joins where it stands, owned by the
    // main window): TFormRef, TFormEdit, TFormParam, TFormAbout, TFormZaman, TFormDegis,
    // TForm_Polsec, TForm11, TForm16, TForm4, TForm3, TfmImpDlg, TDunyaf, TFormKoord,
    // TDunyaf_p.
    (void)form;
}

int ProgramMain(int argc, char** argv) {
    SetUpAllocator();
    // 4 comes first here: the title "Tarvoline" is the application's name, which is also the
    // main window's window class and names the browser's profile folders, so it is set before
    // anything reads it.
    QCoreApplication::setApplicationName(QString::fromUtf8(kProgramCaption));

    // 1. Browser engine.
    PrepareBrowserEngine();
    TarvolineApplication app(argc, argv);
    SetBrowserCacheFolder();

    // 2. Numbers.
    ForceNumericLocale();

    // 3. One running copy per user; the lock lives until the process ends.
    QtDialogs dialogs;
    SingleInstanceLock instance;
    if (!StartSingleInstance(instance, dialogs, TempPath())) return 0;

    // 5. The session, the main window, the other windows.
    QtStatus status;
    QtBusyCursor cursor;
    QtEventPump events;
    QtSettings settings;
    SystemClock clock;
    SystemRandom random;
    QtProcesses processes;
    Ports ports{&dialogs, &status, &cursor, &events, &settings, &clock, &random, &processes};

    Session session(ports, QCoreApplication::applicationDirPath().toStdString());
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) session.commandLineArguments.push_back(args[i].toStdString());
    RegisterProgramReaders(session);

    std::unique_ptr<TAnaForm> form;
    try {
        form = std::make_unique<TAnaForm>(session);
        dialogs.setOwner(form.get());
        status.setWindow(form.get());
        CreateProgramWindows(*form);
        ComposeMainWindow(*form, session);
        // The datum picker's globe must be there: the World control is registered beforehand.
        if (auto* picker = form->findChild<DatumPickerWindow*>(); picker && !picker->globe())
            throw std::runtime_error(picker->globeError());
    } catch (const std::exception& e) {
        // A window that cannot be created stops the start.
        status.setWindow(nullptr);
        dialogs.setOwner(nullptr);
        form.reset();
        dialogs.messageBoxWide(e.what(), kProgramCaption, mb::OK | mb::IconError);
        return 1;
    }
    form->show();

    // 6. The message loop, until the main window closes.
    const int rc = app.exec();
    status.setWindow(nullptr);
    dialogs.setOwner(nullptr);
    form.reset();
    return rc;
}

}  // namespace tv::ui
