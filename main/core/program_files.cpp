#include "main/core/program_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "main/core/session.h"

namespace tv {

bool IsWritableFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path FindBesideProgram(const Session& s, const std::string& name) {
    std::error_code ec;
    for (const auto& folder : {s.programFolder, s.userDataFolder}) {
        if (folder.empty()) continue;
        auto p = folder / name;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return {};
}

std::filesystem::path FolderForProgramFiles(const Session& s) {
    if (IsWritableFolder(s.programFolder)) return s.programFolder;
    return s.userDataFolder;
}

void WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    auto fail = [&](int err) {
        throw std::runtime_error("Cannot create file \"" + path.string() + "\". " + std::strerror(err));
    };
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) fail(errno ? errno : EACCES);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            int err = errno ? errno : EIO;
            out.close();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            fail(err);
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        fail(ec.value());
    }
}

}  // namespace tv
