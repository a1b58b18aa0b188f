// Writes big field jobs of the same realistic points, one file per kind:
//   bench_make_jobs [--points N] FOLDER [KIND...]     (every kind when none is named)
// Each goes to FOLDER/job-KIND.EXT; the names of the written files are printed.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/big_jobs.h"

int main(int argc, char** argv) {
    long points = 1000000;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--points") {
        points = std::strtol(args[1].c_str(), nullptr, 10);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || points <= 0) {
        std::fprintf(stderr, "usage: bench_make_jobs [--points N] FOLDER [KIND...]\nkinds:");
        for (const auto& k : tv::bench::JobKinds()) std::fprintf(stderr, " %s", k.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const std::filesystem::path folder = args[0];
    std::vector<const tv::bench::JobKind*> kinds;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto* k = tv::bench::FindJobKind(args[i]);
        if (!k) {
            std::fprintf(stderr, "unknown kind: %s\n", args[i].c_str());
            return 2;
        }
        kinds.push_back(k);
    }
    if (kinds.empty())
        for (const auto& k : tv::bench::JobKinds()) kinds.push_back(&k);
    try {
        std::filesystem::create_directories(folder);
        for (const auto* k : kinds) {
            const auto file = folder / (std::string("job-") + k->name + "." + k->extension);
            k->write(file, points);
            std::printf("%s\n", file.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
