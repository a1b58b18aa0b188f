#pragma once
// The road of one file to its reader: file kinds, the open commands and the dispatcher.

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace tv {

class Session;

// A reader reads Session::currentFileName (and, for some kinds, Session::listBox0)
// into the project through CurrentRecord and Stryaz.
using ReaderFn = std::function<void(Session&)>;

// Readers by their routine name ("rw5dosya", "jxldosya", "rw2dosya", ...). The readers
// library fills it (RegisterReaders, main/readers/reader_table.h); a name without a row
// is refused as an unknown file.
struct ReaderTable {
    std::map<std::string, ReaderFn> byName;
    const ReaderFn* find(const std::string& name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : &it->second;
    }
};

// The kind of a file by its extension (0 = unsupported).
int FileKindOfExtension(const std::filesystem::path& file);
// Opens a file without resetting the project (dropped files, the command line, after Open1Click).
void OpenByName(Session& s, const std::filesystem::path& file);
// The dispatcher: prepares the views, calls the reader of the current file's kind, rebuilds the views.
void yukle(Session& s);

}  // namespace tv
