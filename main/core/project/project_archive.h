#pragma once
// The project archive ".rtk": a zip holding one entry "doc.txt", the record list as
// CP1254 lines each ended by CR LF. Built and read in memory; no entry is ever extracted
// to disk and no entry name is used as a path.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The entry text of a record list: every line followed by CR LF.
std::string RecordListText(const std::vector<std::string>& lines);

// The archive bytes holding "doc.txt" with the given lines. Raises std::runtime_error
// when the zip library fails.
std::string ProjectArchiveBytes(const std::vector<std::string>& lines);

// The bytes of a zip archive holding one entry of that name (built in memory). Raises
// std::runtime_error when the zip library fails.
std::string OneEntryArchiveBytes(const std::string& name, std::string_view entry);

enum class ArchiveError {
    None,
    NotAnArchive,  // not a readable zip
    Empty,         // no entry
    EmptyEntry,    // the first entry holds nothing
    TooLarge,      // the first entry is larger than the limit
    Unreadable,    // the first entry cannot be read (damaged, encrypted, unknown method)
};

struct ArchiveEntry {
    std::string name;  // as stored; never used as a path
    std::string data;
};

// Reads the first entry of an archive held in memory, at most `limit` bytes of it.
ArchiveError ReadFirstArchiveEntry(std::string_view archive, std::size_t limit, ArchiveEntry& out);

// Writes bytes to a file through a temporary name in the same folder, then renames it over
// the target, so a failed write leaves an existing target untouched. False with the
// system's error text on failure.
bool WriteFileReplacing(const std::filesystem::path& target, std::string_view bytes, std::string& error);

// The same for bytes written piece by piece: the temporary file is opened at once, each
// write appends to it, commit renames it over the target. A writer destroyed without a
// commit (a failure on the way) removes its temporary file and leaves the target alone.
class ReplacingFileWriter {
public:
    explicit ReplacingFileWriter(std::filesystem::path target);
    ~ReplacingFileWriter();
    ReplacingFileWriter(const ReplacingFileWriter&) = delete;
    ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;
    // False once a write failed (the rest is not written; commit tells the error).
    bool write(std::string_view bytes);
    // False with the system's error text when the file could not be opened, written or renamed.
    bool commit(std::string& error);

private:
    std::filesystem::path target_, temp_;
    std::FILE* f_ = nullptr;
    int failure_ = 0;  // errno of the first failure
};

// Replaces a file the user agreed to overwrite: an existing file is first copied to its
// path followed by ".~" (replacing an older backup); only when that backup exists are the
// bytes written over it (see WriteFileReplacing). A failed backup or write leaves the old
// file untouched; false with the error text.
bool ReplaceFileKeepingBackup(const std::filesystem::path& target, std::string_view bytes, std::string& error);

// Saves the record list as a project archive at target (see ReplaceFileKeepingBackup).
bool SaveProjectArchive(const std::vector<std::string>& lines, const std::filesystem::path& target,
                        std::string& error);

}  // namespace tv
