#pragma once
// The fuzzing harness: one input through the program's real roads, in a session whose ports
// answer at once. The same harness runs under libFuzzer (tests/fuzz/targets) and replays the
// regression inputs in the ordinary test build (tests/fuzz/replay_test.cpp).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tv::fuzz {

// What an input is.
enum class InputKind {
    File,         // a file of the given extension, opened as a new project
    ArchiveEntry, // the text of a project archive's first entry, packed into an archive
    SorvaneInput, // Sorvane's input file
    Views,        // record-list lines: the grids built from them
    Koordinat,    // record-list lines: the Koordinat tab's conversions in all datums
    TableImport,  // a point table for the import: the first byte picks its kind and options
};

struct Target {
    std::string name;       // "rw5", "rtk-entry", "views", ...
    InputKind kind = InputKind::File;
    std::string extension;  // for File and ArchiveEntry inputs
};

// Every fuzz target, in a fixed order.
const std::vector<Target>& Targets();
// The target of a name, or nullptr.
const Target* FindTarget(const std::string& name);

// One harness per process: a scratch folder, fake ports and the reader table. Each input
// gets a fresh project state, so an input's outcome never depends on the ones before it.
class Harness {
public:
    explicit Harness(const Target& target);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Runs one input. Exceptions the program would show to the user are fine; anything
    // undefined is for the sanitizers to find. With allZoneModes the input runs in each of the
    // three zone modes (the regression replay); otherwise in the one its bytes choose, so a
    // campaign spreads its inputs over the modes at a third of the cost.
    void run(const std::uint8_t* data, std::size_t size, bool allZoneModes = false);
    // What the last input broke of the program's promises (no silent NaN: every number the
    // Koordinat tab's conversions wrote is finite); empty when nothing. The fuzz targets abort on
    // a broken promise, so libFuzzer reports it like a sanitizer's finding.
    const std::vector<std::string>& violations() const;
    // The records and Koordinat-list lines the last zone mode of the last input gave.
    std::size_t lastRecords() const;
    std::size_t lastCoordinateLines() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tv::fuzz
