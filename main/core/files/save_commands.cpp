#include "main/core/files/save_commands.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>

#include "main/core/files/dispatcher.h"
#include "main/core/files/excel_report.h"
#include "main/core/views/grids.h"
#include "main/core/views/web_map.h"
#include "main/core/settings/language.h"
#include "main/core/settings/settings.h"
#include "main/core/startup/program_files.h"
#include "main/core/project/ports.h"
#include "main/core/project/project_archive.h"
#include "main/core/project/session.h"
#include "main/core/text/text.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

// Texts of the language table the command shows.
constexpr int kTextOverwrite = 53;
constexpr int kTextNothing = 54;
constexpr int kTextWarning = 55;
constexpr int kTextSaved = 56;

constexpr std::size_t kXlsxRowLimit = 1048576;

void Offer(SaveDialogState& st, const char* ext, std::string filter, int index) {
    st.defaultExtension = ext;
    st.filter = std::move(filter);
    st.filterIndex = index;
}

// The Koordinat tab's single format: extension and filter, or nothing for a choice that
// matches none.
bool KoordinatFormat(const Session& s, const char*& ext, const char*& filter) {
    const auto& k = s.koord;
    if (s.flags.totalStationJob) {
        if (k.rg1 == 0) { ext = "yde"; filter = "YDE *.yde|*.yde"; return true; }
        if (k.rg1 == 1) { ext = "ncn"; filter = "NCN *.ncn|*.ncn"; return true; }
        return false;
    }
    switch (k.cbTip) {
        case 0:  // "Coğrafi"
            if (k.rgDer == 2) { ext = "gpx"; filter = "GPX *.gpx|*.gpx"; return true; }
            ext = "txt";
            filter = "TXT *.txt|*.txt";
            return true;
        case 1:  // "Kartezyen"
            ext = "txt";
            filter = "TXT *.txt|*.txt";
            return true;
        case 2:  // "Grid"
            switch (k.rgTip) {
                case 0: ext = "ncn"; filter = "NCN *.ncn|*.ncn"; return true;
                case 1: ext = "xyz"; filter = "XYZ *.xyz|*.xyz"; return true;
                case 2: ext = "nkt"; filter = "NKT *.nkt|*.nkt"; return true;
                default: return false;
            }
        default: return false;
    }
}

// The template is looked up beside the program, then in the per-user data folder.
bool TemplateExists(const Session& s, const char* name) { return !FindBesideProgram(s, name).empty(); }

void ShowNothingToSave(Session& s) {
    s.dialogs().messageBoxWide(LangText(s, kTextNothing), LangText(s, kTextWarning), mb::OK);
}

void ShowSaved(Session& s, const std::string& path, const char* caption) {
    s.dialogs().messageBoxWide(path + "\r" + LangText(s, kTextSaved), caption, mb::OK | mb::IconInformation);
}

void ShowError(Session& s, const std::string& text) {
    s.dialogs().messageBoxWide(text, LangText(s, kTextWarning), mb::OK | mb::IconError);
}

SaveOutcome NotAvailable(Session& s, const char* format) {
    ShowError(s, std::string(format) + ": " + OwnLangText(s, OwnText::FormatNotAvailable));
    return SaveOutcome::NotAvailable;
}

// Writes bytes through the backup-keeping replacement and tells the result.
SaveOutcome Finish(Session& s, const std::string& path, const std::string& bytes, const char* caption) {
    std::string error;
    if (!ReplaceFileKeepingBackup(fs::path(path), bytes, error)) {
        ShowError(s, error);
        return SaveOutcome::Failed;
    }
    ShowSaved(s, path, caption);
    return SaveOutcome::Saved;
}

// The drawing's branches: the drawing archive (one entry "doc.vec", built in memory), DXF
// and PLT. A drawing that cannot be written is told like every failed write.
SaveOutcome SaveDrawing(Session& s, DrawingFormat format, const std::string& path, const char* caption) {
    if (!s.drawing) return NotAvailable(s, caption);
    std::string bytes;
    try {
        bytes = s.drawing->fileBytes(s, format);
        if (format == DrawingFormat::Vec) bytes = OneEntryArchiveBytes("doc.vec", bytes);
    } catch (const std::exception& e) {
        ShowError(s, path + "\r" + e.what());
        return SaveOutcome::Failed;
    }
    return Finish(s, path, bytes, caption);
}

// A workbook built in the temp folder by `write`, then put in place like every branch.
template <class Write>
SaveOutcome SaveScratchXlsx(Session& s, const std::string& path, const char* caption, Write write) {
    fs::path scratch = s.tempFolder.empty() ? fs::path(path).parent_path() : s.tempFolder;
    scratch /= "tmp.xlsx";
    std::error_code ec;
    fs::remove(scratch, ec);
    std::string error;
    if (!write(scratch, error)) {
        fs::remove(scratch, ec);
        ShowError(s, error);
        return SaveOutcome::Failed;
    }
    std::string bytes;
    const bool read = ReadWholeFile(scratch, bytes, error);
    fs::remove(scratch, ec);
    if (!read) {
        ShowError(s, scratch.string() + ": cannot be read");
        return SaveOutcome::Failed;
    }
    return Finish(s, path, bytes, caption);
}

// The grid's Excel export.
SaveOutcome SaveGridXlsx(Session& s, int grid, const std::string& path) {
    return SaveScratchXlsx(s, path, "Xlsx", [&](const fs::path& file, std::string& error) {
        return WriteGridXlsx(s, grid, file, error);
    });
}

// The template report of the Poligon or Detay grid, with the template's title rows.
SaveOutcome SaveTemplateReport(Session& s, int grid, const std::string& path) {
    sbarpercent(s, 0);
    s.cursor().setBusy(true);
    const SaveOutcome out = SaveScratchXlsx(s, path, "Excel", [&](const fs::path& file, std::string& error) {
        return WriteExcelReport(s, grid, grid == Grid1 ? ReportPoligon : ReportDetay, file, error);
    });
    s.cursor().setBusy(false);
    return out;
}

void AppendEscaped(std::string& out, std::string_view utf8) {
    for (char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

// The extensions ("html") of the filter's patterns ("*.html"), one per filter entry.
std::vector<std::string> FilterExtensions(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<std::string> extensions;
    for (std::size_t i = 1; i < parts.size(); i += 2) {
        const std::string& pattern = parts[i];
        const std::size_t dot = pattern.find('.');
        const std::size_t end = pattern.find(';');
        extensions.push_back(dot == std::string::npos ? std::string()
                                                      : AsciiLower(pattern.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1)));
    }
    return extensions;
}

}  // namespace

std::string XlsxNumber::format() const {
    std::string f(places, '0');
    if (decimals > 0) {
        f += '.';
        f.append(decimals, '0');
    }
    return f;
}

std::optional<XlsxNumber> XlsxNumberOfCell(std::string_view text) {
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const std::size_t intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const std::size_t intDigits = i - intStart;
    std::size_t decimals = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t fracStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        decimals = i - fracStart;
        if (decimals == 0) return std::nullopt;
    }
    if (intDigits == 0 || i != text.size()) return std::nullopt;
    // Significant digits: every digit after the leading zeros.
    std::size_t significant = 0;
    bool leading = true;
    for (std::size_t k = intStart; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '.' || (leading && c == '0')) continue;
        leading = false;
        ++significant;
    }
    if (significant > 15) return std::nullopt;
    // The text is "-?digits[.digits]": read as the nearest double, as ParseReal reads it.
    XlsxNumber n;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n.value, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Leading zeros ("07") are kept by as many integer places in the format.
    n.places = intDigits > 1 && text[intStart] == '0' ? intDigits : 1;
    n.decimals = decimals;
    return n;
}

void FollowChosenFormat(SaveDialogState& st) {
    const std::vector<std::string> extensions = FilterExtensions(st.filter);
    if (extensions.empty() || st.fileName.empty()) return;
    const fs::path name = PathFromUtf8(st.fileName);
    std::string typed = PathToUtf8(name.extension());
    if (!typed.empty()) typed = AsciiLower(typed.substr(1));
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (!typed.empty() && typed == extensions[i]) {
            st.filterIndex = static_cast<int>(i) + 1;
            return;
        }
    }
    if (st.filterIndex < 1 || static_cast<std::size_t>(st.filterIndex) > extensions.size()) st.filterIndex = 1;
    const std::string& chosen = extensions[static_cast<std::size_t>(st.filterIndex) - 1];
    if (!chosen.empty()) st.fileName += "." + chosen;
}

bool SetSaveFormats(const Session& s, int tab, SaveDialogState& st) {
    switch (tab) {
        case SaveTabRtk:
            Offer(st, "rtk", "RTK *.rtk|*.rtk|HTML *.html|*.html|Excel *.xlsx|*.xlsx", 1);
            return true;
        case SaveTabPoligon:
        case SaveTabDetay: {
            std::string filter = "HTML *.html|*.html|NCN *.ncn|*.ncn|Excel *.xlsx|*.xlsx";
            // The report is an .xlsx workbook made from the template's layout.
            if (TemplateExists(s, ReportTemplateName(tab == SaveTabPoligon ? ReportPoligon : ReportDetay)))
                filter += "|\xC5\x9E" "ablon *.xlsx|*.xlsx";
            Offer(st, "html", std::move(filter), 1);
            return true;
        }
        case SaveTabKoordinat: {
            const char* ext = nullptr;
            const char* filter = nullptr;
            if (!KoordinatFormat(s, ext, filter)) return false;
            Offer(st, ext, filter, 1);
            return true;
        }
        case SaveTabDrawing:
            // No DWG writer exists here: the drawing's second format is AutoCAD DXF.
            Offer(st, "dxf", "Draviq *.cad|*.cad|AutoCAD *.dxf|*.dxf|NetCAD *.plt|*.plt", 2);
            return true;
        case SaveTabMap:
            Offer(st, "kmz", "KMZ *.kmz|*.kmz", 1);
            return true;
        default: return false;
    }
}

std::string LinesText(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.size() + 2;
    std::string out;
    out.reserve(n);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::string NcnListText(std::vector<std::string>& lines) {
    for (auto& l : lines) {
        if (l.find(',') == std::string::npos) continue;
        std::string r;
        r.reserve(l.size() + 8);
        for (char c : l) {
            if (c == ',') r += "  ";
            else r += c;
        }
        l = std::move(r);
    }
    return LinesText(lines);
}

std::string GridHtml(const Session& s, int grid) {
    const auto& titles = GridTitles(s, grid);
    std::string out;
    out += "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n</head>\r\n<body>\r\n";
    out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n";
    out += "<tr>";
    for (const auto& t : titles) {
        out += "<th>";
        AppendEscaped(out, t);
        out += "</th>";
    }
    out += "</tr>\r\n";
    const std::size_t rows = GridRowCount(s, grid);
    for (std::size_t r = 0; r < rows; ++r) {
        const GridRow row = GridRowAt(s, grid, r);
        out += "<tr>";
        for (const auto& c : row.cells) {
            out += "<td>";
            AppendEscaped(out, Cp1254ToUtf8(c));
            out += "</td>";
        }
        out += "</tr>\r\n";
    }
    out += "</table>\r\n</body>\r\n</html>\r\n";
    return out;
}

bool WriteGridXlsx(const Session& s, int grid, const fs::path& file, std::string& error) {
    error.clear();
    const std::size_t rows = GridRowCount(s, grid);
    if (rows + 1 > kXlsxRowLimit) {
        error = "Excel: " + std::to_string(rows) + " rows do not fit in one sheet";
        return false;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    std::string tmpdir = file.parent_path().string();
    options.tmpdir = tmpdir.empty() ? nullptr : tmpdir.data();
    const std::string name = file.string();
    lxw_workbook* wb = workbook_new_opt(name.c_str(), &options);
    if (!wb) {
        error = name + ": the workbook cannot be created";
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_error err = ws ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    auto put = [&](std::size_t r, std::size_t c, const char* utf8) {
        if (err != LXW_NO_ERROR || !*utf8) return;
        err = worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), utf8, nullptr);
    };
    // Number formats by their shape, made once per workbook.
    std::map<std::pair<std::size_t, std::size_t>, lxw_format*> formats;
    std::string utf8;
    auto putCell = [&](std::size_t r, std::size_t c, const std::string& cp1254) {
        if (err != LXW_NO_ERROR) return;
        const auto number = XlsxNumberOfCell(cp1254);
        if (!number) {
            // Plain ASCII is the same in both encodings.
            if (std::all_of(cp1254.begin(), cp1254.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
                return put(r, c, cp1254.c_str());
            utf8 = Cp1254ToUtf8(cp1254);
            return put(r, c, utf8.c_str());
        }
        lxw_format*& f = formats[{number->places, number->decimals}];
        if (!f) {
            f = workbook_add_format(wb);
            if (!f) {
                err = LXW_ERROR_MEMORY_MALLOC_FAILED;
                return;
            }
            format_set_num_format(f, number->format().c_str());
        }
        err = worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), number->value, f);
    };
    const auto& titles = GridTitles(s, grid);
    for (std::size_t c = 0; c < titles.size(); ++c) put(0, c, titles[c].c_str());
    for (std::size_t r = 0; r < rows && err == LXW_NO_ERROR; ++r) {
        const GridRow row = GridRowAt(s, grid, r);
        for (std::size_t c = 0; c < row.cells.size(); ++c) putCell(r + 1, c, row.cells[c]);
    }
    const lxw_error closeErr = workbook_close(wb);  // frees the workbook in every case
    if (err == LXW_NO_ERROR) err = closeErr;
    if (err != LXW_NO_ERROR) {
        error = name + ": " + lxw_strerror(err);
        return false;
    }
    return true;
}

SaveOutcome SaveByTab(Session& s, int tab, int filterIndex, const std::string& path) {
    s.currentFileName = path;
    std::error_code ec;
    if (fs::is_regular_file(fs::path(path), ec)) {
        const int answer = s.dialogs().messageBoxWide(path + "\r" + LangText(s, kTextOverwrite),
                                                      LangText(s, kTextWarning), mb::OKCancel | mb::IconQuestion);
        if (answer != IDOK) return SaveOutcome::Cancelled;
        // The backup is made when the new file is written; the old file stays until then.
    }
    switch (tab) {
        case SaveTabRtk: {
            SortGrid(s, Grid0, 0, true, SortMode::Number);  // tells the view itself
            switch (filterIndex) {
                case 1: {
                    if (s.listBox1.empty()) {
                        ShowNothingToSave(s);
                        return SaveOutcome::NothingToSave;
                    }
                    std::string error;
                    if (!SaveProjectArchive(s.listBox1.lines(), fs::path(path), error)) {
                        ShowError(s, error);
                        return SaveOutcome::Failed;
                    }
                    ShowSaved(s, path, "RTK");
                    return SaveOutcome::Saved;
                }
                case 2: return Finish(s, path, GridHtml(s, Grid0), "Html");
                case 3: return SaveGridXlsx(s, Grid0, path);
                default: return NotAvailable(s, "?");
            }
        }
        case SaveTabPoligon:
        case SaveTabDetay: {
            const int grid = tab == SaveTabPoligon ? Grid1 : Grid2;
            if (GridRowCount(s, grid) == 0) {
                ShowNothingToSave(s);
                return SaveOutcome::NothingToSave;
            }
            SortGrid(s, grid, 0, true);
            switch (filterIndex) {
                case 1: return Finish(s, path, GridHtml(s, grid), "Html");
                case 2: {
                    // The save turns the list itself into the file's columns (the KML lines keep theirs).
                    auto& list = tab == SaveTabPoligon ? s.listBox10 : s.listBox11;
                    std::vector<std::string> lines = list.strings();
                    const std::string text = NcnListText(lines);
                    list = BlockLines(lines);
                    return Finish(s, path, text, "NCN");
                }
                case 3: return SaveGridXlsx(s, grid, path);
                case 4: return SaveTemplateReport(s, grid, path);
                default: return NotAvailable(s, "?");
            }
        }
        case SaveTabKoordinat:
            if (s.listBox2.empty()) {
                ShowNothingToSave(s);
                return SaveOutcome::NothingToSave;
            }
            return Finish(s, path, LinesText(s.listBox2), "Text");
        case SaveTabDrawing:
            if (s.listBox2.empty()) {
                ShowNothingToSave(s);
                return SaveOutcome::NothingToSave;
            }
            switch (filterIndex) {
                case 1: return SaveDrawing(s, DrawingFormat::Vec, path, "CAD");
                case 2: return SaveDrawing(s, DrawingFormat::Dxf, path, "DXF");
                case 3: return SaveDrawing(s, DrawingFormat::Plt, path, "PLT");
                default: return NotAvailable(s, "?");
            }
        case SaveTabMap:
            // The map shows the project's records: a project with records has something to save.
            if (s.listBox3.empty() && s.listBox1.empty()) {
                ShowNothingToSave(s);
                return SaveOutcome::NothingToSave;
            }
            return Finish(s, path, KmzBytes(s.listBox3), "KMZ");
        default: return NotAvailable(s, "?");
    }
}

void KaydetClick(Session& s, SaveDialogPort& dialog, SaveDialogState& state) {
    try {
        state.fileName.clear();
        const int tab = s.views().activeTab();
        SetSaveFormats(s, tab, state);
        if (!s.dispatch.saveDialogFolder.empty())
            state.initialFolder = fs::path(s.dispatch.saveDialogFolder).parent_path().string();
        if (!dialog.execute(state)) return;
        FollowChosenFormat(state);
        SaveByTab(s, tab, state.filterIndex, state.fileName);
    } catch (const std::exception& e) {
        s.dialogs().showMessage(e.what());
    }
}

}  // namespace tv
