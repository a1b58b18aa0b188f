/*
 * Reads .xls workbooks through FreeXL, giving either the list of sheet names or the cells of one
 * sheet as text. Both entry points clear their output, then construct an XlsFile, which walks the
 * compound file's directory with its own byte reads before handing the path to freexl_open. A null
 * handle afterwards means the open failed and the error text is already set, so the callers just
 * return false. The handle stays open until the XlsFile leaves scope, and names and cell texts are
 * copied into std::string before that. On failure the output list is left empty.
 */
#include "main/core/files/xls_sheet.h"

#include <freexl.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "main/core/text/text.h"

namespace tv {

namespace {

constexpr unsigned int kXlsMaxRows = 65536;
constexpr unsigned short kXlsMaxColumns = 256;

// Reads four bytes, lowest first. Each goes through unsigned char so that values from 0x80 up are
// not sign-extended, and is widened before the shift so that the top byte cannot reach an int's
// sign bit. There is no bounds check: the caller must ensure that at + 3 lies inside b.
std::uint32_t Le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t Le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// A workbook is a compound file whose directory entries name its streams. The workbook library
// converts each name with the length the entry gives, into a buffer of the name field's 64
// bytes, so a damaged length would be read past that buffer. The directory is walked here
// first (header, allocation table, directory chain) and a file whose structure does not hold,
// or whose names are longer than their field, is refused before the library sees it.
bool CompoundDirectorySound(const std::filesystem::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "it cannot be opened";
        return false;
    }
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The size test comes first because the signature comparison and all the fixed header reads
    // below rely on at least 512 bytes being present.
    if (b.size() < 512 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin(),
                                      [](unsigned char a, char c) { return a == static_cast<unsigned char>(c); })) {
        why = "it is not a compound file";
        return false;
    }
    // The header holds the sector size as a power of two: 9 gives 512 bytes, 12 gives 4096.
    const unsigned shift = Le16(b, 0x1E);
    if (shift != 9 && shift != 12) {
        why = "its sector size is not 512 or 4096 bytes";
        return false;
    }
    const std::size_t sector = std::size_t{1} << shift;
    const std::size_t sectors = b.size() / sector;  // the header is sector "-1"
    auto sectorAt = [&](std::uint32_t n) -> std::size_t { return (static_cast<std::size_t>(n) + 1) * sector; };
    // Sector n starts one sector further on because the header takes the first place. In a
    // 1024-byte file with 512-byte sectors, sector 0 covers bytes 512 to 1023 and passes, while
    // sector 1 would end at 1536 and is refused. Sector numbers taken from the file must pass this
    // before their bytes are read.
    auto inFile = [&](std::uint32_t n) { return n < sectors && sectorAt(n) + sector <= b.size(); };
    constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;

    // The allocation table's sectors: 109 in the header, the rest in the chain of extra sectors.
    std::vector<std::uint32_t> fatSectors;
    const std::uint32_t fatCount = Le32(b, 0x2C);
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Le32(b, 0x4C + 4 * i));
    std::uint32_t extra = Le32(b, 0x44);
    // Sector numbers already visited. A repeated one means the chain loops, and refusing it
    // guarantees that the walk ends.
    std::unordered_set<std::uint32_t> seen;
    while (fatSectors.size() < fatCount && extra != kEnd && extra != kFree) {
        if (!inFile(extra) || !seen.insert(extra).second) {
            why = "its allocation table is damaged";
            return false;
        }
        const std::size_t at = sectorAt(extra);
        // The last four bytes of an extra sector link to the next one, so they are not taken as a
        // table entry: a 512-byte sector gives at most 127 entries, then the link.
        for (std::size_t i = 0; i + 1 < sector / 4 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Le32(b, at + 4 * i));
        extra = Le32(b, at + sector - 4);
    }
    if (fatSectors.size() < fatCount) {
        why = "its allocation table is damaged";
        return false;
    }
    const std::size_t perSector = sector / 4;
    // Looks up which sector follows n in its chain. With 512-byte sectors a table sector holds 128
    // entries, so n = 300 is entry 44 of the table's sector at index 2. The numbers gathered in
    // fatSectors have not been checked yet, hence the inFile test here. False means the link
    // cannot be read.
    auto next = [&](std::uint32_t n, std::uint32_t& out) {
        const std::size_t index = n / perSector;
        if (index >= fatSectors.size() || !inFile(fatSectors[index])) return false;
        out = Le32(b, sectorAt(fatSectors[index]) + 4 * (n % perSector));
        return true;
    };

    // The directory chain: every entry's name length (in bytes, with its terminator) must fit.
    seen.clear();
    // Follows the directory from its first sector until the end mark. Any other value, the free
    // mark included, has to be a sector inside the file that was not visited before.
    for (std::uint32_t n = Le32(b, 0x30); n != kEnd;) {
        if (!inFile(n) || !seen.insert(n).second) {
            why = "its directory is damaged";
            return false;
        }
        const std::size_t at = sectorAt(n);
        // Directory entries are 128 bytes each, with the name in the first 64 and its length in
        // the two bytes after it. A 512-byte sector therefore holds four entries, and unused ones
        // are checked as well.
        for (std::size_t e = 0; e < sector; e += 128) {
            if (Le16(b, at + e + 64) > 64) {
                why = "a name in its directory is longer than its field";
                return false;
            }
        }
        // Passing n as both input and output works because next computes the index and reads the
        // entry before it assigns the result.
        if (!next(n, n)) {
            why = "its directory is damaged";
            return false;
        }
    }
    return true;
}

// Opens the workbook for its lifetime.
class XlsFile {
public:
    // Does not throw on a refused workbook: it fills error and leaves the handle null, so get()
    // must be tested before use. On success error is not touched.
    XlsFile(const std::filesystem::path& file, std::string& error) {
        const std::string name = file.string();
        std::string why;
        if (!CompoundDirectorySound(file, why)) {
            error = name + ": not an Excel 97-2003 workbook (.xls), or it is damaged: " + why;
            return;
        }
        const int rc = freexl_open(name.c_str(), &handle_);
        if (rc != FREEXL_OK) {
            // Reset so that the destructor does not close a workbook that was never opened.
            handle_ = nullptr;
            error = name + ": not an Excel 97-2003 workbook (.xls), or it cannot be read (" + std::to_string(rc) + ")";
        }
    }
    ~XlsFile() {
        if (handle_) freexl_close(handle_);
    }
    // Copying is disabled because two owners would close the same handle twice.
    XlsFile(const XlsFile&) = delete;
    XlsFile& operator=(const XlsFile&) = delete;
    const void* get() const { return handle_; }

private:
    const void* handle_ = nullptr;
};

// Turns a cell into text. FreeXL delivers dates and times as strings already, so they share the
// text branch; empty cells and types not listed become an empty string. The text is copied, since
// the library's pointer belongs to the open workbook.
std::string CellText(const FreeXL_CellValue& v) {
    switch (v.type) {
        case FREEXL_CELL_INT: return std::to_string(v.value.int_value);
        case FREEXL_CELL_DOUBLE: return GeneralNumber(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: return v.value.text_value ? std::string(v.value.text_value) : std::string();
        default: return {};
    }
}

}  // namespace

// Fills names in workbook order, so a position in the list is the sheet index that ReadXlsSheet
// takes.
bool XlsSheetNames(const std::filesystem::path& file, std::vector<std::string>& names, std::string& error) {
    names.clear();
    XlsFile x(file, error);
    if (!x.get()) return false;
    unsigned int count = 0;
    if (freexl_get_info(x.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        error = file.string() + ": the sheets cannot be read";
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        // A sheet whose name cannot be read still gets an entry, its number counted from 1, so the
        // later names keep their positions.
        if (freexl_get_worksheet_name(x.get(), static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
            names.push_back(std::to_string(i + 1));
        else
            names.emplace_back(name);
    }
    return true;
}

// Reads at most maxRows rows from the top of the sheet, whose index counts from 0; the error
// message shows it counted from 1. Every row returned has the sheet's full column count, so
// callers can index columns without checking each row's length.
bool ReadXlsSheet(const std::filesystem::path& file, int sheet, std::size_t maxRows,
                  std::vector<std::vector<std::string>>& rows, std::string& error) {
    rows.clear();
    XlsFile x(file, error);
    if (!x.get()) return false;
    // Selecting the sheet has to come before the size and cell calls, which work on the active
    // worksheet.
    if (sheet < 0 || freexl_select_active_worksheet(x.get(), static_cast<unsigned short>(sheet)) != FREEXL_OK) {
        error = file.string() + ": the workbook has no sheet " + std::to_string(sheet + 1);
        return false;
    }
    unsigned int nrows = 0;
    unsigned short ncols = 0;
    if (freexl_worksheet_dimensions(x.get(), &nrows, &ncols) != FREEXL_OK) {
        error = file.string() + ": the sheet's size cannot be read";
        return false;
    }
    // The size comes from the file: one beyond what a workbook of this kind can hold (65536
    // rows of 256 columns) is refused before anything is made of it.
    if (nrows > kXlsMaxRows || ncols > kXlsMaxColumns) {
        error = file.string() + ": the sheet's size (" + std::to_string(nrows) + " rows, " + std::to_string(ncols) +
                " columns) is beyond what an Excel 97-2003 sheet holds";
        return false;
    }
    // The limit is applied after the size check, so an oversized sheet is refused even when only a
    // few rows were asked for. A sheet of 500 rows with maxRows 20 yields 20.
    const std::size_t n = std::min<std::size_t>(nrows, maxRows);
    rows.reserve(n);
    for (std::size_t r = 0; r < n; ++r) {
        std::vector<std::string> row(ncols);
        for (unsigned short c = 0; c < ncols; ++c) {
            FreeXL_CellValue v{};
            // A cell that cannot be read stays an empty string and does not fail the whole sheet.
            if (freexl_get_cell_value(x.get(), static_cast<unsigned int>(r), c, &v) == FREEXL_OK) row[c] = CellText(v);
        }
        rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace tv
