#include "main/readers/import/table_sources.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <mdbtools.h>
#include <shapefil.h>

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include "main/core/files/dispatcher.h"
#include "main/core/files/xls_sheet.h"
#include "main/core/text/text.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

bool ReadBytes(const fs::path& file, std::string& bytes, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = PathToUtf8(file) + ": the file cannot be opened";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

bool IsUtf8(std::string_view t) {
    bool high = false;
    for (std::size_t i = 0; i < t.size();) {
        const auto c = static_cast<unsigned char>(t[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > t.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
        high = high || len > 1;
        i += len;
    }
    return high;
}

// A text file's bytes as CP1254: UTF-8 (with or without its mark) is converted.
std::string TextAsCp1254(std::string bytes) {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return Utf8ToCp1254(bytes.substr(3));
    return IsUtf8(bytes) ? Utf8ToCp1254(bytes) : bytes;
}

// Collapses runs of white space into one blank and trims.
std::string Squeeze(std::string_view t) {
    std::string out;
    bool space = false;
    for (char c : t) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::vector<std::string> NumberedColumns(std::size_t n) {
    std::vector<std::string> c;
    for (std::size_t i = 0; i < n; ++i) c.push_back(std::to_string(i + 1));
    return c;
}

// Rows of cells into a table: the first row as the names when asked, every row made as
// long as the widest.
void FillTable(std::vector<std::vector<std::string>> rows, bool headerRow, SourceTable& table) {
    std::size_t width = 0;
    for (const auto& r : rows) width = std::max(width, r.size());
    for (auto& r : rows) r.resize(width);
    if (headerRow && !rows.empty()) {
        table.columns = rows.front();
        for (std::size_t i = 0; i < width; ++i)
            if (Trim(table.columns[i]).empty()) table.columns[i] = std::to_string(i + 1);
        rows.erase(rows.begin());
    } else {
        table.columns = NumberedColumns(width);
    }
    table.rows = std::move(rows);
}

bool ReadText(const fs::path& file, const TableSourceOptions& o, SourceTable& table, std::string& error) {
    std::string bytes;
    if (!ReadBytes(file, bytes, error)) return false;
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : SplitTextLines(TextAsCp1254(std::move(bytes)))) {
        if (Trim(line).empty()) continue;
        rows.push_back(SplitDelimitedLine(line, o.delimiter));
    }
    FillTable(std::move(rows), o.headerRow, table);
    return true;
}

bool ReadXls(const fs::path& file, const TableSourceOptions& o, SourceTable& table, std::string& error) {
    std::vector<std::vector<std::string>> rows;
    if (!ReadXlsSheet(file, o.part, static_cast<std::size_t>(-1), rows, error)) return false;
    std::vector<std::vector<std::string>> kept;
    for (auto& r : rows) {
        bool any = false;
        for (auto& c : r) {
            c = Utf8ToCp1254(c);
            any = any || !Trim(c).empty();
        }
        if (any) kept.push_back(std::move(r));
    }
    FillTable(std::move(kept), o.headerRow, table);
    return true;
}

bool ReadDbf(const fs::path& file, SourceTable& table, std::string& error) {
    const std::string name = file.string();
    DBFHandle h = DBFOpen(name.c_str(), "rb");
    if (!h) {
        error = PathToUtf8(file) + ": not a dBASE table, or it cannot be read";
        return false;
    }
    const int fields = DBFGetFieldCount(h);
    const int records = DBFGetRecordCount(h);
    // The header's record count is checked against the file: a table cut short (or a count
    // that is no count) would otherwise be read record by record past the file's end.
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    const std::uintmax_t room =
        !ec && h->nHeaderLength >= 0 && size > static_cast<std::uintmax_t>(h->nHeaderLength) ? size - h->nHeaderLength : 0;
    const std::uintmax_t held = h->nRecordLength > 0 ? room / static_cast<std::uintmax_t>(h->nRecordLength) : 0;
    if (records < 0 || static_cast<std::uintmax_t>(records) > held) {
        DBFClose(h);
        error = PathToUtf8(file) + ": the dBASE table is cut short (its header counts " + std::to_string(records) +
                " records, the file holds " + std::to_string(held) + ")";
        return false;
    }
    table.columns.clear();
    for (int i = 0; i < fields; ++i) {
        char fieldName[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h, i, fieldName, &width, &decimals);
        table.columns.emplace_back(fieldName);
    }
    table.rows.clear();
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(h, r)) continue;
        std::vector<std::string> row(static_cast<std::size_t>(fields));
        for (int i = 0; i < fields; ++i) {
            if (DBFIsAttributeNULL(h, r, i)) continue;
            const char* v = DBFReadStringAttribute(h, r, i);
            if (v) row[static_cast<std::size_t>(i)] = Trim(v);
        }
        table.rows.push_back(std::move(row));
    }
    DBFClose(h);
    return true;
}

// The Access database for its lifetime.
struct MdbFile {
    MdbHandle* h = nullptr;
    explicit MdbFile(const fs::path& file) {
        const std::string name = file.string();
        h = mdb_open(name.c_str(), MDB_NOFLAGS);
    }
    ~MdbFile() {
        if (h) mdb_close(h);
    }
};

bool MdbTables(MdbFile& m, std::vector<std::string>& names) {
    if (!mdb_read_catalog(m.h, MDB_TABLE)) return false;
    for (unsigned int i = 0; i < m.h->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m.h->catalog, i));
        if (e->object_type == MDB_TABLE && !mdb_is_system_table(e)) names.emplace_back(e->object_name);
    }
    return true;
}

bool ReadMdb(const fs::path& file, const TableSourceOptions& o, SourceTable& table, std::string& error) {
    MdbFile m(file);
    std::vector<std::string> names;
    if (!m.h || !MdbTables(m, names)) {
        error = PathToUtf8(file) + ": not an Access database, or it cannot be read";
        return false;
    }
    if (o.part < 0 || o.part >= static_cast<int>(names.size())) {
        error = PathToUtf8(file) + ": the database has no table " + std::to_string(o.part + 1);
        return false;
    }
    std::string tableName = names[static_cast<std::size_t>(o.part)];
    MdbTableDef* t = mdb_read_table_by_name(m.h, tableName.data(), MDB_TABLE);
    if (!t) {
        error = PathToUtf8(file) + ": the table " + tableName + " cannot be read";
        return false;
    }
    mdb_read_columns(t);
    mdb_rewind_table(t);
    const unsigned int n = t->num_cols;
    std::vector<std::vector<char>> bound(n, std::vector<char>(MDB_BIND_SIZE));
    std::vector<int> lengths(n, 0);
    table.columns.clear();
    for (unsigned int j = 0; j < n; ++j) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, j));
        table.columns.push_back(Utf8ToCp1254(col->name));
        mdb_bind_column(t, static_cast<int>(j + 1), bound[j].data(), &lengths[j]);
    }
    table.rows.clear();
    while (mdb_fetch_row(t)) {
        std::vector<std::string> row(n);
        for (unsigned int j = 0; j < n; ++j) {
            const auto len = static_cast<std::size_t>(std::clamp(lengths[j], 0, MDB_BIND_SIZE - 1));
            row[j] = Trim(Utf8ToCp1254(std::string(bound[j].data(), len)));
        }
        table.rows.push_back(std::move(row));
    }
    mdb_free_tabledef(t);
    return true;
}

// The element whose children are the most repeated same-named elements is the record list;
// each record's child elements and attributes are its fields.
bool ReadXml(const fs::path& file, SourceTable& table, std::string& error) {
    pugi::xml_document doc;
    const auto res = doc.load_file(file.c_str());
    if (!res) {
        error = PathToUtf8(file) + ": not an XML document (" + res.description() + ")";
        return false;
    }
    pugi::xml_node best;
    std::string bestName;
    std::size_t bestCount = 0;
    std::vector<pugi::xml_node> todo{doc.document_element()};
    while (!todo.empty()) {
        const pugi::xml_node n = todo.back();
        todo.pop_back();
        std::map<std::string, std::size_t> counts;
        for (auto c : n.children()) {
            if (c.type() != pugi::node_element) continue;
            todo.push_back(c);
            if (c.first_child().type() == pugi::node_element || c.first_attribute()) ++counts[c.name()];
        }
        for (const auto& [name, count] : counts)
            if (count > bestCount) {
                best = n;
                bestName = name;
                bestCount = count;
            }
    }
    if (!best) {
        error = PathToUtf8(file) + ": the document holds no list of records";
        return false;
    }
    std::map<std::string, std::size_t> index;
    std::vector<std::vector<std::pair<std::size_t, std::string>>> cells;
    auto column = [&](const std::string& name) {
        auto [it, added] = index.emplace(name, table.columns.size());
        if (added) table.columns.push_back(Utf8ToCp1254(name));
        return it->second;
    };
    table.columns.clear();
    for (auto rec : best.children(bestName.c_str())) {
        std::vector<std::pair<std::size_t, std::string>> row;
        for (auto a : rec.attributes()) row.emplace_back(column(a.name()), Utf8ToCp1254(Squeeze(a.value())));
        for (auto f : rec.children())
            if (f.type() == pugi::node_element) row.emplace_back(column(f.name()), Utf8ToCp1254(Squeeze(f.text().get())));
        cells.push_back(std::move(row));
    }
    table.rows.clear();
    for (auto& row : cells) {
        std::vector<std::string> r(table.columns.size());
        for (auto& [c, v] : row) r[c] = std::move(v);
        table.rows.push_back(std::move(r));
    }
    return true;
}

// ---- HTML tables (libxml2's HTML parser) ----

struct HtmlDoc {
    htmlDocPtr doc = nullptr;
    HtmlDoc(const fs::path& file, std::string& error) {
        std::string bytes;
        if (!ReadBytes(file, bytes, error)) return;
        const std::string url = file.string();
        doc = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), url.c_str(), nullptr,
                             HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        if (!doc) error = PathToUtf8(file) + ": not an HTML page";
    }
    ~HtmlDoc() {
        if (doc) xmlFreeDoc(doc);
    }
};

bool IsElement(xmlNodePtr n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

void CollectTables(xmlNodePtr n, std::vector<xmlNodePtr>& tables) {
    for (xmlNodePtr c = n; c; c = c->next) {
        if (IsElement(c, "table")) tables.push_back(c);
        if (c->children) CollectTables(c->children, tables);
    }
}

// The rows of one table, not those of a table inside it.
void CollectRows(xmlNodePtr n, std::vector<xmlNodePtr>& rows) {
    for (xmlNodePtr c = n; c; c = c->next) {
        if (IsElement(c, "table")) continue;
        if (IsElement(c, "tr")) {
            rows.push_back(c);
            continue;
        }
        if (c->children) CollectRows(c->children, rows);
    }
}

std::string NodeText(xmlNodePtr n) {
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return Squeeze(s);
}

std::vector<xmlNodePtr> HtmlTables(const HtmlDoc& h) {
    std::vector<xmlNodePtr> tables;
    CollectTables(xmlDocGetRootElement(h.doc), tables);
    return tables;
}

bool ReadHtml(const fs::path& file, const TableSourceOptions& o, SourceTable& table, std::string& error) {
    HtmlDoc h(file, error);
    if (!h.doc) return false;
    const auto tables = HtmlTables(h);
    if (o.part < 0 || o.part >= static_cast<int>(tables.size())) {
        error = PathToUtf8(file) + ": the page has no table " + std::to_string(o.part + 1);
        return false;
    }
    std::vector<xmlNodePtr> trs;
    CollectRows(tables[static_cast<std::size_t>(o.part)]->children, trs);
    std::vector<std::vector<std::string>> rows;
    for (xmlNodePtr tr : trs) {
        std::vector<std::string> row;
        for (xmlNodePtr c = tr->children; c; c = c->next)
            if (IsElement(c, "td") || IsElement(c, "th")) row.push_back(Utf8ToCp1254(NodeText(c)));
        if (!row.empty()) rows.push_back(std::move(row));
    }
    FillTable(std::move(rows), o.headerRow, table);
    return true;
}

}  // namespace

TableSourceKind TableSourceKindOf(const fs::path& file) {
    const std::string ext = AsciiUpper(PathToUtf8(file.extension()));
    if (ext == ".XLS") return TableSourceKind::Xls;
    if (ext == ".DBF") return TableSourceKind::Dbf;
    if (ext == ".MDB") return TableSourceKind::Mdb;
    if (ext == ".XML") return TableSourceKind::Xml;
    if (ext == ".HTM" || ext == ".HTML") return TableSourceKind::Html;
    return TableSourceKind::Text;
}

std::vector<std::string> SplitDelimitedLine(const std::string& text, char delimiter) {
    // With blanks as the separator, runs of blanks count as one and the line's own leading
    // and trailing blanks separate nothing.
    const std::string line = delimiter == ' ' ? Trim(text) : text;
    std::vector<std::string> out;
    std::string cell;
    bool inQuotes = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuotes) {
            if (c != '"') cell += c;
            else if (i + 1 < line.size() && line[i + 1] == '"') cell += line[++i];
            else inQuotes = false;
        } else if (c == '"' && Trim(cell).empty()) {
            cell.clear();
            inQuotes = true;
        } else if (c == delimiter) {
            out.push_back(Trim(cell));
            cell.clear();
            if (delimiter == ' ')
                while (i + 1 < line.size() && line[i + 1] == ' ') ++i;
        } else {
            cell += c;
        }
    }
    out.push_back(Trim(cell));
    return out;
}

bool TableSourceParts(const fs::path& file, TableSourceKind kind, std::vector<std::string>& parts, std::string& error) {
    parts.clear();
    switch (kind) {
        case TableSourceKind::Xls: {
            std::vector<std::string> utf8;
            if (!XlsSheetNames(file, utf8, error)) return false;
            for (auto& n : utf8) parts.push_back(Utf8ToCp1254(n));
            return true;
        }
        case TableSourceKind::Mdb: {
            MdbFile m(file);
            std::vector<std::string> utf8;
            if (!m.h || !MdbTables(m, utf8)) {
                error = PathToUtf8(file) + ": not an Access database, or it cannot be read";
                return false;
            }
            for (auto& n : utf8) parts.push_back(Utf8ToCp1254(n));
            return true;
        }
        case TableSourceKind::Html: {
            HtmlDoc h(file, error);
            if (!h.doc) return false;
            const std::size_t n = HtmlTables(h).size();
            for (std::size_t i = 0; i < n; ++i) parts.push_back(std::to_string(i + 1));
            return true;
        }
        default: return true;
    }
}

bool ReadSourceTable(const fs::path& file, const TableSourceOptions& o, SourceTable& table, std::string& error) {
    table = SourceTable{};
    error.clear();
    switch (o.kind) {
        case TableSourceKind::Text: return ReadText(file, o, table, error);
        case TableSourceKind::Xls: return ReadXls(file, o, table, error);
        case TableSourceKind::Dbf: return ReadDbf(file, table, error);
        case TableSourceKind::Mdb: return ReadMdb(file, o, table, error);
        case TableSourceKind::Xml: return ReadXml(file, table, error);
        case TableSourceKind::Html: return ReadHtml(file, o, table, error);
    }
    return false;
}

}  // namespace tv
