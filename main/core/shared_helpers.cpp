#include "main/core/shared_helpers.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

namespace {
std::filesystem::path EnsurePrivateFolder(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    ::chmod(p.c_str(), 0700);
    return p;
}
}  // namespace

std::filesystem::path TempPath() {
    // A per-user folder only its user can read; the fixed scratch names live inside it.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path base;
    if (runtime && *runtime && std::filesystem::is_directory(runtime))
        base = std::filesystem::path(runtime) / "tarvoline";
    else
        base = std::filesystem::temp_directory_path() / ("tarvoline-" + std::to_string(::getuid()));
    EnsurePrivateFolder(base);
    return base / "";
}

std::filesystem::path UserDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base;
    if (xdg && *xdg)
        base = std::filesystem::path(xdg) / "tarvoline";
    else if (home && *home)
        base = std::filesystem::path(home) / ".local" / "share" / "tarvoline";
    else
        base = TempPath() / "data";
    EnsurePrivateFolder(base);
    return base / "";
}

}  // namespace tv
