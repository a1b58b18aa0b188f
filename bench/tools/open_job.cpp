// Opens a job through a session set up as the program's (bench/support/program_session.h)
// and prints what the read gave: the messages, the RTK grid's row count, the open's wall
// seconds, the process's peak resident size and the first record lines, to check a generated
// job or see what an engine open costs alone:
//   bench_open_job FILE [LINES]          (10 record lines unless LINES says otherwise)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench/support/program_session.h"
#include "main/core/files/dispatcher.h"
#include "main/core/views/grids.h"

namespace {

struct Printing : tv::bench::AnsweringDialogs {
    int messageBoxWide(const std::string& text, const std::string& caption, unsigned flags) override {
        std::printf("message: %s\n", text.c_str());
        return AnsweringDialogs::messageBoxWide(text, caption, flags);
    }
    void showMessage(const std::string& text) override {
        std::printf("message: %s\n", text.c_str());
        AnsweringDialogs::showMessage(text);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_open_job FILE [LINES]\n");
        return 2;
    }
    const std::size_t lines = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 10;
    try {
        Printing dialogs;
        tv::bench::ProgramSession program(&dialogs);
        const auto t0 = std::chrono::steady_clock::now();
        tv::OpenByName(*program.s, argv[1]);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::printf("rows: %zu\nopen_s: %.3f\npeak_rss_kb: %ld\n", tv::GridRowCount(*program.s, tv::Grid0), seconds,
                    u.ru_maxrss);
        const auto& records = program.s->listBox1.lines();
        for (std::size_t i = 0; i < records.size() && i < lines; ++i) std::printf("%s\n", records[i].c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
