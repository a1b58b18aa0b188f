// The RTK grid of a job saved as an .xlsx workbook against zip of the same text, in pairs:
//   bench_xlsx_save [--pairs N] JOB FOLDER
// Opens JOB through the engine (every reader registered), writes the grid's cells as text
// (tab between cells, CR LF after each row, UTF-8) to FOLDER/grid.txt, then N times in turn
// saves the grid to FOLDER/grid.xlsx and runs "zip -q grid.zip grid.txt" (zip's default
// level), each timed in wall seconds. Prints per pair
//   pair=I rows=R xlsx_s=S zip_s=S text_bytes=B xlsx_bytes=B
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "bench/support/big_jobs.h"
#include "bench/support/bench_world.h"
#include "main/core/files/dispatcher.h"
#include "main/core/files/save_commands.h"
#include "main/core/text/text.h"
#include "main/core/views/grids.h"
#include "main/readers/common/reader_table.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = 3;
    int a = 1;
    if (argc > 2 && std::string(argv[1]) == "--pairs") {
        pairs = std::atoi(argv[2]);
        a = 3;
    }
    if (argc - a != 2 || pairs <= 0) {
        std::fprintf(stderr, "usage: bench_xlsx_save [--pairs N] JOB FOLDER\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path job = argv[a], folder = argv[a + 1];
    try {
        fs::create_directories(folder);
        tv::bench::World w;
        tv::Session& s = *w.s;
        tv::RegisterReaders(s.readers);
        tv::OpenByName(s, job);
        const std::size_t rows = tv::GridRowCount(s, tv::Grid0);
        if (rows == 0) {
            std::fprintf(stderr, "%s: the grid is empty\n", job.c_str());
            return 1;
        }
        const fs::path text = folder / "grid.txt", xlsx = folder / "grid.xlsx", zip = folder / "grid.zip";
        {
            tv::bench::OutFile out(text);
            std::string line;
            for (std::size_t r = 0; r < rows; ++r) {
                const tv::GridRow row = tv::GridRowAt(s, tv::Grid0, r);
                line.clear();
                for (std::size_t c = 0; c < row.cells.size(); ++c) {
                    if (c) line += '\t';
                    line += tv::Cp1254ToUtf8(row.cells[c]);
                }
                line += "\r\n";
                out.put(line);
            }
            out.close();
        }
        const std::string zipCommand = "zip -q '" + zip.string() + "' '" + text.string() + "'";
        for (int i = 1; i <= pairs; ++i) {
            fs::remove(xlsx);
            fs::remove(zip);
            std::string error;
            double t0 = Now();
            if (!tv::WriteGridXlsx(s, tv::Grid0, xlsx, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            const double xlsxSeconds = Now() - t0;
            t0 = Now();
            if (std::system(zipCommand.c_str()) != 0) {
                std::fprintf(stderr, "zip failed\n");
                return 1;
            }
            const double zipSeconds = Now() - t0;
            std::printf("pair=%d rows=%zu xlsx_s=%.3f zip_s=%.3f text_bytes=%ju xlsx_bytes=%ju\n", i, rows, xlsxSeconds,
                        zipSeconds, static_cast<std::uintmax_t>(fs::file_size(text)),
                        static_cast<std::uintmax_t>(fs::file_size(xlsx)));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
