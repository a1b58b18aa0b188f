#pragma once
// The program block: sets up the browser engine, the numeric locale and the single-instance
// lock, creates the session and the windows, and runs the message loop.

namespace tv::ui {

class TAnaForm;

int ProgramMain(int argc, char** argv);

// Creates the windows that follow the main window, in their fixed order, owned by it.
void CreateProgramWindows(TAnaForm& form);

}  // namespace tv::ui
