#pragma once
// The Qt application object of a GUI test program, created on first use (so listing the
// tests needs no display) on the offscreen platform unless another one is asked for.

#include <QApplication>
#include <cstdlib>

namespace tv::test {

inline QApplication& QtApp() {
    static int argc = 1;
    static char name[] = "tarvoline-test";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);  // lives until the process ends
    return *app;
}

}  // namespace tv::test
