#include "main/readers/exchange/gpx_reader.h"
#include "main/readers/common/reader_common.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/core/text/datetime.h"
#include "main/core/files/dispatcher.h"
#include "main/core/project/ports.h"
#include "main/core/project/records.h"
#include "main/core/project/session.h"
#include "main/core/settings/settings.h"
#include "main/core/text/parallel.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

const char kDeclarationLine[] = "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>";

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

// The element's own text into `text`: its character data and CDATA children joined, line
// breaks and tabs made blanks, trimmed.
void ElementTextInto(const pugi::xml_node& element, std::string& text) {
    text.clear();
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
    for (char& ch : text)
        if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
    const std::string_view trimmed = TrimView(text);
    if (trimmed.size() == text.size()) return;
    const std::size_t from = static_cast<std::size_t>(trimmed.data() - text.data());
    text.erase(from + trimmed.size());
    text.erase(0, from);
}

// The value of the attribute in a start-tag line of the layout (attributes are written
// name="value"; key is ' name="'); empty when the tag has none.
std::string_view TagAttribute(std::string_view tag, std::string_view key) {
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) return {};
    const std::size_t from = at + key.size();
    const std::size_t to = tag.find('"', from);
    return tag.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
}

pugi::xml_node FirstChildElement(const pugi::xml_node& n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return c;
    return {};
}

pugi::xml_node NextSiblingElement(pugi::xml_node n) {
    for (n = n.next_sibling(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) return n;
    return {};
}

// The element after this one in document order (its first child element, else the next
// element after it or after one of its ancestors); null after the last.
pugi::xml_node NextElementInOrder(pugi::xml_node n) {
    if (pugi::xml_node c = FirstChildElement(n)) return c;
    for (; n && n.type() == pugi::node_element; n = n.parent())
        if (pugi::xml_node next = NextSiblingElement(n)) return next;
    return {};
}

void LoadXmlInto(pugi::xml_document& doc, const std::filesystem::path& file) {
    const pugi::xml_parse_result result = doc.load_file(file.c_str(), pugi::parse_default, pugi::encoding_auto);
    if (!result)
        throw std::runtime_error("\"" + PathToUtf8(file) + "\": " + result.description() + " (offset " +
                                 std::to_string(result.offset) + ")");
}

// Writes the line layout of a parsed document, or of one stretch of its elements, line by
// line into a sink: sink.line(text, isElementText) for each line, and sink.lookahead(text)
// for the start-tag line that follows a stretch (the first line of the next one). The lines
// are handed in a buffer that is reused.
template <class Sink>
class LayoutWriter {
public:
    explicit LayoutWriter(Sink& sink) : sink_(sink) {}

    // Every line after the declaration.
    void whole(const pugi::xml_document& doc) {
        for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling())
            if (top.type() == pugi::node_element) open(top, 0);
        // Only the document element is taken; it is opened above (a document has one).
        run(std::numeric_limits<std::size_t>::max());
    }

    // The lines from the start tag of `start` to the start tag of the element `count`
    // elements on in document order, which is not written (its tag line is the lookahead),
    // or to the end of the document. For a document of one top element.
    void stretch(const pugi::xml_node& start, std::size_t count) {
        std::vector<pugi::xml_node> chain;  // the ancestors, innermost first
        for (pugi::xml_node a = start.parent(); a && a.type() == pugi::node_element; a = a.parent()) chain.push_back(a);
        for (std::size_t k = chain.size(); k-- > 0;) {
            const pugi::xml_node below = k == 0 ? start : chain[k - 1];
            stack_.push_back({chain[k], below.next_sibling(), chain.size() - 1 - k});
        }
        if (count == 0) return lookahead(start, chain.size());
        open(start, chain.size());
        run(count - 1);
    }

private:
    struct Frame {
        pugi::xml_node element;
        pugi::xml_node next;  // the next child to look at
        std::size_t depth;
    };

    // The start-tag line into line_ and the element's text into text_; true when the element
    // has neither text nor children and its tag closes itself.
    bool tag(const pugi::xml_node& e, std::size_t depth) {
        line_.assign(2 * depth, ' ');
        line_ += '<';
        line_ += e.name();
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            line_ += ' ';
            line_ += a.name();
            line_ += "=\"";
            AppendEscapedAttribute(line_, a.value());
            line_ += '"';
        }
        ElementTextInto(e, text_);
        const bool selfClosed = text_.empty() && !FirstChildElement(e);
        line_ += selfClosed ? "/>" : ">";
        return selfClosed;
    }

    void open(const pugi::xml_node& e, std::size_t depth) {
        if (tag(e, depth)) {
            sink_.line(line_, false);
            return;
        }
        sink_.line(line_, false);
        if (!text_.empty()) {
            line_.assign(2 * depth + 2, ' ');
            line_ += text_;
            sink_.line(line_, true);
        }
        stack_.push_back({e, e.first_child(), depth});
    }

    void lookahead(const pugi::xml_node& e, std::size_t depth) {
        tag(e, depth);
        sink_.lookahead(line_);
    }

    // Depth-first without recursion: a deep file cannot exhaust the stack. A frame is an
    // element whose end tag is still to come. Opens at most `opens` more elements; the one
    // after them becomes the lookahead.
    void run(std::size_t opens) {
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            pugi::xml_node c = f.next;
            while (c && c.type() != pugi::node_element) c = c.next_sibling();
            if (!c) {
                line_.assign(2 * f.depth, ' ');
                line_ += "</";
                line_ += f.element.name();
                line_ += '>';
                sink_.line(line_, false);
                stack_.pop_back();
                continue;
            }
            const std::size_t depth = f.depth + 1;
            if (opens == 0) return lookahead(c, depth);
            --opens;
            f.next = c.next_sibling();
            open(c, depth);  // may grow the stack: f is not used after this
        }
    }

    Sink& sink_;
    std::vector<Frame> stack_;
    std::string line_, text_;
};

struct LayoutCollector {
    XmlLineLayout& out;
    void line(std::string_view l, bool text) {
        out.lines.emplace_back(l);
        out.textLine.push_back(text);
    }
    void lookahead(std::string_view) {}
};

// What a line of the layout does to the point being read, in the order the line does it.
enum class GpxStepKind : unsigned char {
    Waypoint,           // texts: latitude, longitude; the point is no track point
    TrackPoint,         // the same for a track point
    Segment,            // a new track segment: the point takes its number as name
    Elevation,          // text: the height
    Name,               // text: the name
    Comment,            // text: the code (a waypoint's; a track point's is empty)
    Close,              // the point is written
    CloseOutsideTrack,  // the point is written unless it is a track point
};

struct GpxStep {
    std::size_t line;  // the line's index within its piece
    std::size_t from;  // texts[from, from + size1) and the size2 bytes after them
    std::uint32_t size1, size2;
    GpxStepKind kind;
};

struct GpxPiece {
    std::size_t lines = 0;
    std::vector<GpxStep> steps;
    std::string texts;
};

// Reads the layout lines of one piece into steps: each line is taken with the line after it,
// as the reader's tests need the element's text that follows a start tag. Pure: no session.
class GpxLineReader {
public:
    explicit GpxLineReader(GpxPiece& out) : out_(out) {}
    void line(std::string_view l, bool text) {
        take(l);
        if (has_) evaluate();
        std::swap(current_, incoming_);
        currentText_ = text;
        has_ = true;
    }
    // The first line of the next piece: the line after this piece's last.
    void lookahead(std::string_view l) {
        take(l);
        if (has_) evaluate();
        has_ = false;
    }
    // The end of the piece without a line after it: the document's last line.
    void finish() {
        if (!has_) return;
        incoming_.clear();
        evaluate();
        has_ = false;
    }

private:
    // The line after the current one, in the code page (an ASCII line is the same in both).
    void take(std::string_view l) {
        if (std::all_of(l.begin(), l.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            incoming_ = l;
        else
            incoming_ = Utf8ToCp1254(l);
    }

    void add(GpxStepKind kind, std::string_view a = {}, std::string_view b = {}) {
        out_.steps.push_back({out_.lines, out_.texts.size(), static_cast<std::uint32_t>(a.size()),
                              static_cast<std::uint32_t>(b.size()), kind});
        out_.texts += a;
        out_.texts += b;
    }

    // The line current_ with incoming_ after it (empty after the last line).
    void evaluate() {
        if (!currentText_) evaluateTag();
        ++out_.lines;
    }

    void evaluateTag() {
        const std::string& line = current_;
        const std::string& next = incoming_;
        std::string_view buffer = line;
        // Latitude and longitude are the start tag's attributes of those names, in any order.
        auto position = [&](GpxStepKind kind) {
            add(kind, TrimView(TagAttribute(buffer, " lat=\"")), TrimView(TagAttribute(buffer, " lon=\"")));
        };
        if (Contains(buffer, "<wpt ")) position(GpxStepKind::Waypoint);
        if (Contains(buffer, "<trkseg>")) {
            add(GpxStepKind::Segment);
            buffer = {};  // the segment's number: no tag
        }
        if (Contains(buffer, "<trkpt ")) position(GpxStepKind::TrackPoint);
        if (Contains(buffer, "<ele>")) {
            token_ = next;
            const std::string height = NextToken(token_);
            add(GpxStepKind::Elevation, height);
            buffer = token_;
        }
        // The whole name; a comma would split the record's name field.
        if (Contains(buffer, "<name>")) add(GpxStepKind::Name, TrimView(ReplaceAll(next, ",", " ")));
        bool comment = false;
        if (Contains(buffer, "<cmt>")) {
            // A comma would split the record's code field (and ",," drop the record).
            std::string code = ",";
            code += TrimView(ReplaceAll(next, ",", " "));
            add(GpxStepKind::Comment, code);
            comment = true;
            buffer = next;  // a waypoint's; a track point's comment is read as empty
        }
        // A waypoint or track point without children is one self-closed line.
        std::string_view start = line;
        while (!start.empty() && static_cast<unsigned char>(start.front()) <= ' ') start.remove_prefix(1);
        const bool selfClosed = (start.starts_with("<wpt ") || start.starts_with("<trkpt ")) && line.ends_with("/>");
        const bool endTag = Contains(buffer, "</wpt>") || Contains(buffer, "</trkpt>");
        if (selfClosed || (endTag && !comment))
            add(GpxStepKind::Close);
        else if (endTag)
            add(GpxStepKind::CloseOutsideTrack);
    }

    GpxPiece& out_;
    std::string current_, incoming_, token_;
    bool currentText_ = false, has_ = false;
};

// The steps of the whole file in pieces, in document order (the declaration line is the
// first line of the first piece).
std::vector<GpxPiece> ReadGpxSteps(const pugi::xml_document& doc, int workers) {
    std::size_t tops = 0;
    for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling())
        if (top.type() == pugi::node_element) ++tops;
    // Every kSample-th element in document order: the pieces start at these.
    constexpr std::size_t kSample = 256;
    std::vector<pugi::xml_node> starts;
    std::size_t elements = 0;
    if (tops == 1)
        for (pugi::xml_node e = FirstChildElement(doc); e; e = NextElementInOrder(e), ++elements)
            if (elements % kSample == 0) starts.push_back(e);
    const std::size_t pieces = tops == 1 ? std::min(PieceCountFor(elements, workers), starts.size()) : 1;
    std::vector<GpxPiece> out(pieces);
    RunPieces(starts.size(), pieces, [&](const PieceRange& range) {
        GpxPiece& piece = out[range.piece];
        GpxLineReader reader(piece);
        LayoutWriter<GpxLineReader> writer(reader);
        if (range.piece == 0) reader.line(kDeclarationLine, false);
        if (tops != 1) {
            writer.whole(doc);
        } else {
            const std::size_t first = range.begin * kSample, last = std::min(range.end * kSample, elements);
            writer.stretch(starts[range.begin], last - first);
        }
        reader.finish();
    });
    return out;
}

// Reports progress by lines as ReportLineProgress would over every line, for a walk that
// stops only at some of them: upTo(i) reports each change of the percentage up to line i.
class LineProgress {
public:
    LineProgress(Session& s, std::size_t count) : s_(s), count_(count) {}
    void upTo(std::size_t i) {
        while (next_ <= i && next_ < count_) {
            const int percent = ReadPercent(next_, count_);
            sbarpercent(s_, percent);
            // The first line after next_ with another percentage (ReadPercent never falls).
            const std::size_t after = next_ + 1;
            std::size_t g = std::max(after, static_cast<std::size_t>((percent + 0.5) * static_cast<double>(count_) / 100.0));
            while (g > after && ReadPercent(g - 1, count_) != percent) --g;
            while (g < count_ && ReadPercent(g, count_) == percent) ++g;
            next_ = g;
        }
    }

private:
    Session& s_;
    std::size_t count_, next_ = 0;
};

}  // namespace

XmlLineLayout LayOutXmlFile(const std::filesystem::path& file) {
    pugi::xml_document doc;
    LoadXmlInto(doc, file);
    XmlLineLayout out;
    LayoutCollector collector{out};
    collector.line(kDeclarationLine, false);
    LayoutWriter<LayoutCollector>(collector).whole(doc);
    return out;
}

void gpxdosya(Session& s) {
    CurrentRecord& r = s.rec;
    s.cursor().setBusy(true);
    // The layout lines are read into steps in pieces on several threads; the steps are then
    // taken in order on this thread, which alone writes records.
    std::vector<GpxPiece> pieces;
    {
        pugi::xml_document doc;
        LoadXmlInto(doc, PathFromUtf8(s.currentFileName));
        s.listBox0.clear();
        pieces = ReadGpxSteps(doc, s.workers);
    }
    std::size_t n = 0;
    for (const GpxPiece& p : pieces) n += p.lines;
    LineProgress progress(s, n);
    long long trackCounter = 0;
    bool inTrack = false;
    // Every point of one read has the read's time: the clock is asked once, not per line.
    const DateTime readTime = s.clock().now();
    const std::string readDate = FormatDate(readTime), readClock = FormatTime(readTime);
    std::size_t offset = 0;
    bool lastLineClosed = false;
    for (GpxPiece& piece : pieces) {
        for (const GpxStep& step : piece.steps) {
            const std::size_t line = offset + step.line;
            progress.upTo(line);
            const std::string_view first(piece.texts.data() + step.from, step.size1);
            const std::string_view second(piece.texts.data() + step.from + step.size1, step.size2);
            switch (step.kind) {
                case GpxStepKind::Waypoint:
                case GpxStepKind::TrackPoint:
                    r.latitude = first;
                    r.longitude = second;
                    inTrack = step.kind == GpxStepKind::TrackPoint;
                    break;
                case GpxStepKind::Segment:
                    ++trackCounter;
                    r.baseName = "TRK" + PadLeftZeros(std::to_string(trackCounter), 4);
                    r.pointName = r.baseName;
                    break;
                case GpxStepKind::Elevation:
                    r.ellHeight = first;
                    r.height = r.ellHeight;
                    break;
                case GpxStepKind::Name:
                    r.baseName = first;
                    r.pointName = r.baseName;
                    break;
                case GpxStepKind::Comment:
                    r.code = inTrack ? std::string_view(",") : first;
                    break;
                case GpxStepKind::CloseOutsideTrack:
                    if (inTrack) break;
                    [[fallthrough]];
                case GpxStepKind::Close:
                    SetNavigationPointValues(r, readDate, readClock);
                    // No elevation read yet (in this read or one before): the point lies at 0, as
                    // the composer would place it, instead of failing the zone set-up of the first
                    // point.
                    if (r.ellHeight.empty()) {
                        r.ellHeight = "0";
                        r.height = r.ellHeight;
                    }
                    lastLineClosed = line + 1 == n;
                    Stryaz(s);
                    break;
            }
        }
        offset += piece.lines;
        std::string().swap(piece.texts);
        std::vector<GpxStep>().swap(piece.steps);
    }
    progress.upTo(n == 0 ? 0 : n - 1);
    // Every line sets the navigation values before it is read; the last one leaves them.
    if (n > 0 && !lastLineClosed) SetNavigationPointValues(r, readDate, readClock);
    s.listBox0.clear();
}

}  // namespace tv
