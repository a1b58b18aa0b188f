// The RTK grid of a job saved as an .xlsx workbook against zip of the same text, in pairs:
//   bench_xlsx_save [--pairs N] JOB FOLDER
// Opens JOB through the engine (every reader registered), writes the grid's cells as text
// (tab between cells, CR LF after each row, UTF-8) to FOLDER/grid.txt and keeps the cells as
// the workbook holds them (numbers with their formats, texts in UTF-8). Then N times in turn:
// saves the grid to FOLDER/grid.xlsx (the program's save command, as "Kaydet" runs it for the
// RTK tab's Excel format: the workbook in the scratch folder, then put in place), writes the kept cells with
// libxlsxwriter alone to FOLDER/floor.xlsx (what the library costs for this workbook, with
// nothing of ours per cell) and runs "zip -q grid.zip grid.txt" (zip's default level), each
// timed in wall seconds. Prints per pair
//   pair=I rows=R xlsx_s=S floor_s=S zip_s=S text_bytes=B xlsx_bytes=B
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <xlsxwriter.h>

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

// The grid's cells as the workbook holds them, packed: per cell its column and either a
// number with the index of its format or the offset of its UTF-8 text in `texts`.
struct KeptCells {
    struct Cell {
        double value;
        std::uint32_t text;
        std::uint16_t column;
        std::int16_t format;  // -1: a text
    };
    std::vector<std::string> titles;
    std::vector<Cell> cells;
    std::vector<std::size_t> rowStart;  // of each row in `cells`, and the end
    std::string texts;
    std::vector<std::string> formats;
    std::map<std::pair<std::size_t, std::size_t>, std::int16_t> formatIndex;

    void add(std::size_t column, const std::string& cp1254) {
        if (cp1254.empty()) return;
        Cell c{0, 0, static_cast<std::uint16_t>(column), -1};
        if (const auto n = tv::XlsxNumberOfCell(cp1254)) {
            auto [it, added] = formatIndex.try_emplace({n->places, n->decimals}, static_cast<std::int16_t>(formats.size()));
            if (added) formats.push_back(n->format());
            c.value = n->value;
            c.format = it->second;
        } else {
            c.text = static_cast<std::uint32_t>(texts.size());
            texts += tv::Cp1254ToUtf8(cp1254);
            texts += '\0';
        }
        cells.push_back(c);
    }

    // Writes the cells with libxlsxwriter as the save does (constant memory); false on an error.
    bool write(const std::filesystem::path& file) const {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        std::string tmpdir = file.parent_path().string();
        options.tmpdir = tmpdir.data();
        lxw_workbook* wb = workbook_new_opt(file.c_str(), &options);
        if (!wb) return false;
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        std::vector<lxw_format*> made;
        for (const std::string& f : formats) {
            made.push_back(workbook_add_format(wb));
            format_set_num_format(made.back(), f.c_str());
        }
        lxw_error err = LXW_NO_ERROR;
        for (std::size_t c = 0; c < titles.size(); ++c)
            if (!titles[c].empty()) err = worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), titles[c].c_str(), nullptr);
        for (std::size_t r = 0; r + 1 < rowStart.size() && err == LXW_NO_ERROR; ++r) {
            for (std::size_t k = rowStart[r]; k < rowStart[r + 1] && err == LXW_NO_ERROR; ++k) {
                const Cell& c = cells[k];
                const auto row = static_cast<lxw_row_t>(r + 1);
                err = c.format < 0 ? worksheet_write_string(ws, row, c.column, texts.c_str() + c.text, nullptr)
                                   : worksheet_write_number(ws, row, c.column, c.value,
                                                            made[static_cast<std::size_t>(c.format)]);
            }
        }
        return workbook_close(wb) == LXW_NO_ERROR && err == LXW_NO_ERROR;
    }
};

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
        s.tempFolder = folder / "scratch";  // the program's private temp folder
        fs::create_directories(s.tempFolder);
        tv::OpenByName(s, job);
        const std::size_t rows = tv::GridRowCount(s, tv::Grid0);
        if (rows == 0) {
            std::fprintf(stderr, "%s: the grid is empty\n", job.c_str());
            return 1;
        }
        const fs::path text = folder / "grid.txt", xlsx = folder / "grid.xlsx", zip = folder / "grid.zip",
                       floor = folder / "floor.xlsx";
        KeptCells kept;
        kept.titles = tv::GridTitles(s, tv::Grid0);
        {
            tv::bench::OutFile out(text);
            std::string line;
            for (std::size_t r = 0; r < rows; ++r) {
                const tv::GridRow row = tv::GridRowAt(s, tv::Grid0, r);
                line.clear();
                kept.rowStart.push_back(kept.cells.size());
                for (std::size_t c = 0; c < row.cells.size(); ++c) {
                    if (c) line += '\t';
                    line += tv::Cp1254ToUtf8(row.cells[c]);
                    kept.add(c, row.cells[c]);
                }
                line += "\r\n";
                out.put(line);
            }
            kept.rowStart.push_back(kept.cells.size());
            out.close();
        }
        const std::string zipCommand = "zip -q '" + zip.string() + "' '" + text.string() + "'";
        for (int i = 1; i <= pairs; ++i) {
            fs::remove(xlsx);
            fs::remove(zip);
            double t0 = Now();
            if (tv::SaveByTab(s, tv::SaveTabRtk, 3, xlsx.string()) != tv::SaveOutcome::Saved) {
                std::fprintf(stderr, "%s: the save failed\n", xlsx.c_str());
                return 1;
            }
            const double xlsxSeconds = Now() - t0;
            fs::remove(floor);
            t0 = Now();
            if (!kept.write(floor)) {
                std::fprintf(stderr, "%s: libxlsxwriter failed\n", floor.c_str());
                return 1;
            }
            const double floorSeconds = Now() - t0;
            t0 = Now();
            if (std::system(zipCommand.c_str()) != 0) {
                std::fprintf(stderr, "zip failed\n");
                return 1;
            }
            const double zipSeconds = Now() - t0;
            std::printf("pair=%d rows=%zu xlsx_s=%.3f floor_s=%.3f zip_s=%.3f text_bytes=%ju xlsx_bytes=%ju\n", i, rows,
                        xlsxSeconds, floorSeconds, zipSeconds, static_cast<std::uintmax_t>(fs::file_size(text)),
                        static_cast<std::uintmax_t>(fs::file_size(xlsx)));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
