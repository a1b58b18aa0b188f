#pragma once
// A session set up as the program sets up its own, without its windows: every reader, the
// main window's start steps and the hooks of the Koordinat tab, the web map, the drawing and
// the editing commands, on quiet ports with the program's files (TARVOLINE_PROGRAM_DIR).
// Input boxes (the central meridian of grid files) are answered "33"; messages are counted.

#include <memory>
#include <string>

#include "bench/quiet_ports.h"
#include "main/cad/project_drawing.h"
#include "main/core/edit/editing.h"
#include "main/core/project/session.h"
#include "main/core/settings/settings.h"
#include "main/core/startup/main_window.h"
#include "main/core/views/koord_tab.h"
#include "main/core/views/web_map.h"
#include "main/readers/common/reader_table.h"
#include "main/readers/totalstation/total_station_reader.h"

namespace tv::bench {

struct AnsweringDialogs : DialogPort {
    int messages = 0;
    std::string first;  // the first message's text
    void note(const std::string& text) {
        if (messages++ == 0) first = text;
    }
    int messageBoxWide(const std::string& text, const std::string&, unsigned) override {
        note(text);
        return IDOK;
    }
    void showMessage(const std::string& text) override { note(text); }
    bool inputBox(const std::string&, const std::string&, std::string& value) override {
        value = "33";
        return true;
    }
};

struct ProgramSession {
    QuietPorts quiet;
    AnsweringDialogs answers;
    std::unique_ptr<Session> s;
    // The dialogs go to `dialogs` when given, else to `answers`.
    explicit ProgramSession(AnsweringDialogs* dialogs = nullptr) {
        Ports ports = quiet.ports();
        ports.dialogs = dialogs ? dialogs : &answers;
        s = std::make_unique<Session>(ports, TARVOLINE_PROGRAM_DIR);
        RegisterReaders(s->readers);
        InstallTotalStationJob(*s);
        MainWindowCreate(*s);
        InstallKoordTab(*s);
        InstallWebMap(*s);
        InstallEditing(*s);
        InstallProjectDrawing(*s);
        TntFormShow(*s, false);
    }
};

}  // namespace tv::bench
