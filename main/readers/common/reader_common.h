#pragma once
// Small steps several readers share.

#include "main/core/text/datetime.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The lines of a file as a text list holds them: split at CR LF, LF or a lone CR; a final
// line break gives no empty last line. Raises std::runtime_error when the file cannot be read.
std::vector<std::string> LoadTextLines(const std::filesystem::path& file);
// The bytes of a file. Raises std::runtime_error when the file cannot be read.
std::string LoadFileBytes(const std::filesystem::path& file);


// For the readers whose file replaces the project's records: empties the record list and
// previousBase (the base lines that went with the records no longer stand in the way of the
// file's own). A file added to the project (the add command, dropped files) empties nothing.
void EmptyRecordsForOwnFile(Session& s);

// The fixed values of a navigation-receiver point (GPX, UPT and LOG files): no network,
// single-point positions, no precision figures, ten satellites, stamped with the given time.
void SetNavigationPointValues(CurrentRecord& r, DateTime now);
// The same with the date and time texts of that time ("yyyy-mm-dd", "hh:mm:ss") made once.
void SetNavigationPointValues(CurrentRecord& r, std::string_view date, std::string_view time);

// The progress of a read at item index of count, in whole percent.
int ReadPercent(std::size_t index, std::size_t count);
// Shows the progress of a read by lines (sbarpercent) when line index starts a new whole
// percent, so that a long read pays for the status bar a hundred times, not once a line.
void ReportLineProgress(Session& s, std::size_t index, std::size_t count);

// Shows the hourglass for its lifetime: the default cursor comes back however a read ends.
class BusyCursor {
public:
    explicit BusyCursor(Session& s) : s_(s) { s_.cursor().setBusy(true); }
    ~BusyCursor() { s_.cursor().setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Session& s_;
};

}  // namespace tv
