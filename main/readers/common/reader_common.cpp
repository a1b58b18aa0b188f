#include "main/readers/common/reader_common.h"

#include "main/core/settings/settings.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace tv {

void SetNavigationPointValues(CurrentRecord& r, DateTime now) { SetNavigationPointValues(r, FormatDate(now), FormatTime(now)); }

void SetNavigationPointValues(CurrentRecord& r, std::string_view date, std::string_view time) {
    r.method = "NIL";
    r.correction = "SPP";
    r.antennaHeight = "0.000";
    r.pdop = "0.000";
    r.hRms = "0.000";
    r.vRms = "0.000";
    r.epochs = "1";
    r.satellites = "10";
    r.measureKind = "MEAS";
    r.status = "FIX";
    r.baseRecord = false;
    r.date = date;
    r.time = time;
}

void EmptyRecordsForOwnFile(Session& s) {
    if (AddingToProject(s)) return;
    s.listBox1.clear();
    s.rec.previousBase.clear();
}

std::vector<std::string> LoadTextLines(const std::filesystem::path& file) { return SplitTextLines(LoadFileBytes(file)); }

std::string LoadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + PathToUtf8(file) + "\".");
    // One read into a buffer of the file's size; a stream without a size is read in pieces.
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    } else {
        in.clear();
        char buffer[1 << 16];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
            bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw std::runtime_error("Cannot read file \"" + PathToUtf8(file) + "\".");
    return bytes;
}

int ReadPercent(std::size_t index, std::size_t count) {
    return static_cast<int>(std::lround(static_cast<double>(index) * 100.0 / static_cast<double>(count)));
}

void ReportLineProgress(Session& s, std::size_t index, std::size_t count) {
    if (count == 0) return;
    int percent = ReadPercent(index, count);
    if (index == 0 || ReadPercent(index - 1, count) != percent) sbarpercent(s, percent);
}

}  // namespace tv
