#include "main/readers/exchange/gpx_reader.h"
#include "main/readers/common/reader_common.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

#include "main/core/text/datetime.h"
#include "main/core/files/dispatcher.h"
#include "main/core/project/ports.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/settings/settings.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

// Appends an attribute's value with the characters that would end or break it escaped.
void AppendEscapedAttribute(std::string& out, const char* value) {
    for (const char* p = value; *p; ++p) {
        switch (*p) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\r': out += "&#13;"; break;
            case '\n': out += "&#10;"; break;
            case '\t': out += "&#9;"; break;
            default: out += *p;
        }
    }
}

// The element's own text: its character data and CDATA children joined, line breaks and tabs
// made blanks, trimmed.
std::string ElementText(const pugi::xml_node& element) {
    std::string text;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
    for (char& ch : text)
        if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
    const std::string_view trimmed = TrimView(text);
    if (trimmed.size() == text.size()) return text;
    return std::string(trimmed);
}

// The value of the attribute of this name in a start-tag line of the layout (attributes are
// written name="value"); empty when the tag has none.
std::string TagAttribute(const std::string& tag, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    const std::size_t to = tag.find('"', from);
    return tag.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

bool HasChildElement(const pugi::xml_node& element) {
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return true;
    return false;
}

}  // namespace

XmlLineLayout LayOutXmlFile(const std::filesystem::path& file) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_file(file.c_str(), pugi::parse_default, pugi::encoding_auto);
    if (!result)
        throw std::runtime_error("\"" + PathToUtf8(file) + "\": " + result.description() + " (offset " +
                                 std::to_string(result.offset) + ")");
    XmlLineLayout out;
    // The layout is somewhat longer than the file (deeper indentation, texts on lines of their
    // own); room reserved but never written costs no memory.
    std::error_code sizeError;
    const auto fileSize = std::filesystem::file_size(file, sizeError);
    if (!sizeError) out.lines.reserve(0, static_cast<std::size_t>(fileSize) * 2 + 4096);
    auto add = [&out](const std::string& line, bool text) {
        out.lines.push_back(line);
        out.textLine.push_back(text);
    };
    add("<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>", false);
    // Depth-first without recursion: a deep file cannot exhaust the stack. A frame is an
    // element whose end tag is still to come.
    struct Frame {
        pugi::xml_node element;
        pugi::xml_node next;  // the next child to look at
        std::size_t depth;
    };
    std::vector<Frame> stack;
    auto open = [&](const pugi::xml_node& e, std::size_t depth) {
        std::string tag(2 * depth, ' ');
        tag += '<';
        tag += e.name();
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            tag += ' ';
            tag += a.name();
            tag += "=\"";
            AppendEscapedAttribute(tag, a.value());
            tag += '"';
        }
        const std::string text = ElementText(e);
        const bool children = HasChildElement(e);
        if (text.empty() && !children) {
            tag += "/>";
            add(std::move(tag), false);
            return;
        }
        tag += '>';
        add(std::move(tag), false);
        if (!text.empty()) {
            std::string line(2 * depth + 2, ' ');
            line += text;
            add(std::move(line), true);
        }
        stack.push_back({e, e.first_child(), depth});
    };
    for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling())
        if (top.type() == pugi::node_element) open(top, 0);
    // Only the document element is taken; it is opened above (a document has one).
    while (!stack.empty()) {
        Frame& f = stack.back();
        pugi::xml_node c = f.next;
        while (c && c.type() != pugi::node_element) c = c.next_sibling();
        if (!c) {
            std::string close(2 * f.depth, ' ');
            close += "</";
            close += f.element.name();
            close += '>';
            add(std::move(close), false);
            stack.pop_back();
            continue;
        }
        f.next = c.next_sibling();
        const std::size_t depth = f.depth + 1;
        open(c, depth);  // may grow the stack: f is not used after this
    }
    return out;
}

void gpxdosya(Session& s) {
    CurrentRecord& r = s.rec;
    s.cursor().setBusy(true);
    const XmlLineLayout layout = LayOutXmlFile(PathFromUtf8(s.currentFileName));
    // The layout's lines are walked where they are (in one block, not as 10^7 strings of the
    // raw-line list), each taken in the code page when it is read; an ASCII line is the same
    // in both.
    const TextLines& lines = layout.lines;
    const std::size_t n = lines.size();
    auto line = [&](std::size_t i) {
        const std::string_view l = lines[i];
        if (std::all_of(l.begin(), l.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return std::string(l);
        return Utf8ToCp1254(l);
    };
    long long trackCounter = 0;
    bool inTrack = false;
    auto value = [&](std::size_t i) { return i + 1 < n ? line(i + 1) : std::string(); };
    // Every point of one read has the read's time: the clock is asked once, not per line.
    const DateTime readTime = s.clock().now();
    const std::string readDate = FormatDate(readTime), readClock = FormatTime(readTime);
    for (std::size_t i = 0; i < n; ++i) {
        ReportLineProgress(s, i, n);
        SetNavigationPointValues(r, readDate, readClock);
        // An element's text is a value, never a tag: "<wpt " in a name starts no point.
        if (layout.textLine[i]) continue;
        std::string buffer = line(i);
        // Latitude and longitude are the start tag's attributes of those names, in any order.
        auto position = [&](bool track) {
            r.latitude = Trim(TagAttribute(buffer, "lat"));
            r.longitude = Trim(TagAttribute(buffer, "lon"));
            inTrack = track;
        };
        if (Contains(buffer, "<wpt ")) position(false);
        if (Contains(buffer, "<trkseg>")) {
            ++trackCounter;
            buffer = PadLeftZeros(std::to_string(trackCounter), 4);
            r.baseName = "TRK" + buffer;
            r.pointName = r.baseName;
        }
        if (Contains(buffer, "<trkpt ")) position(true);
        if (Contains(buffer, "<ele>")) {
            buffer = value(i);
            r.ellHeight = NextToken(buffer);
            r.height = r.ellHeight;
        }
        if (Contains(buffer, "<name>")) {
            // The whole name; a comma would split the record's name field.
            r.baseName = Trim(ReplaceAll(value(i), ",", " "));
            r.pointName = r.baseName;
        }
        if (Contains(buffer, "<cmt>")) {
            buffer = inTrack ? std::string() : value(i);
            // A comma would split the record's code field (and ",," drop the record).
            r.code = "," + Trim(ReplaceAll(buffer, ",", " "));
        }
        // A waypoint or track point without children is one self-closed line.
        // (Only ASCII is looked at: the same in the file's encoding and in the code page.)
        std::string_view start = lines[i];
        while (!start.empty() && static_cast<unsigned char>(start.front()) <= ' ') start.remove_prefix(1);
        const bool selfClosed =
            (start.starts_with("<wpt ") || start.starts_with("<trkpt ")) && lines[i].ends_with("/>");
        if (Contains(buffer, "</wpt>") || Contains(buffer, "</trkpt>") || selfClosed) {
            // No elevation read yet (in this read or one before): the point lies at 0, as the
            // composer would place it, instead of failing the zone set-up of the first point.
            if (r.ellHeight.empty()) {
                r.ellHeight = "0";
                r.height = r.ellHeight;
            }
            Stryaz(s);
        }
    }
    s.listBox0.clear();
}

}  // namespace tv
