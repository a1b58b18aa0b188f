#pragma once
namespace tv::ui {
// The program block: sets up the application, the session and the main window, runs the loop.
int ProgramMain(int argc, char** argv);
}  // namespace tv::ui
