#include "main/readers/exchange/gpx_reader.h"
#include "main/readers/common/reader_common.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// A read is cut into pieces of at least this many piece starts (elements), and into about
// this many pieces per thread, so the first pieces are ready soon.
constexpr std::size_t kStartsPerPiece = 16;
constexpr std::size_t kPiecesPerWorker = 8;

// Appends an attribute's value with the characters that would end or break it escaped.
void AppendEscapedAttribute(std::string& out, const char* value) {
    for (const char* p = value;; ++p) {
        const char* plain = p;  // the run of characters that stay as they are
        while (*p && *p != '&' && *p != '<' && *p != '>' && *p != '"' && *p != '\r' && *p != '\n' && *p != '\t') ++p;
        out.append(plain, static_cast<std::size_t>(p - plain));
        switch (*p) {
            case '\0': return;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\r': out += "&#13;"; break;
            case '\n': out += "&#10;"; break;
            default: out += "&#9;"; break;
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
        run({});
    }

    // The lines from the start tag of `start` to the start tag of `stop`, an element after it
    // in document order, which is not written (its tag line is the lookahead), or to the end
    // of the document when stop is null. For a document of one top element.
    void stretch(const pugi::xml_node& start, const pugi::xml_node& stop) {
        std::vector<pugi::xml_node> chain;  // the ancestors, innermost first
        for (pugi::xml_node a = start.parent(); a && a.type() == pugi::node_element; a = a.parent()) chain.push_back(a);
        for (std::size_t k = chain.size(); k-- > 0;) {
            const pugi::xml_node below = k == 0 ? start : chain[k - 1];
            stack_.push_back({chain[k], below.next_sibling(), chain.size() - 1 - k});
        }
        open(start, chain.size());
        run(stop);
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
    // element whose end tag is still to come. Stops at the element `stop`, whose start tag
    // becomes the lookahead.
    void run(const pugi::xml_node& stop) {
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
            if (c == stop) return lookahead(c, depth);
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

// The tags the reader looks for in a line, each a bit of what TagsIn finds.
enum : unsigned {
    kWptTag = 1,
    kTrksegTag = 2,
    kTrkptTag = 4,
    kEleTag = 8,
    kNameTag = 16,
    kCmtTag = 32,
    kWptEndTag = 64,
    kTrkptEndTag = 128,
};

// Which of those tags occur anywhere in the text (a tag line holds one '<', an element's
// text any number).
unsigned TagsIn(std::string_view text) {
    static constexpr std::string_view kTags[] = {"<wpt ", "<trkseg>", "<trkpt ", "<ele>", "<name>", "<cmt>", "</wpt>", "</trkpt>"};
    unsigned found = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const std::string_view rest = text.substr(at);
        for (std::size_t k = 0; k < std::size(kTags); ++k)
            if (rest.starts_with(kTags[k])) found |= 1u << k;
    }
    return found;
}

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
        if (a.size() > UINT32_MAX || b.size() > UINT32_MAX) throw std::length_error("GPX value longer than 4 GB");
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
        unsigned tags = TagsIn(buffer);
        // Latitude and longitude are the start tag's attributes of those names, in any order.
        auto position = [&](GpxStepKind kind) {
            add(kind, TrimView(TagAttribute(buffer, " lat=\"")), TrimView(TagAttribute(buffer, " lon=\"")));
        };
        if (tags & kWptTag) position(GpxStepKind::Waypoint);
        if (tags & kTrksegTag) {
            add(GpxStepKind::Segment);
            tags = 0;  // the segment's number: no tag
        }
        if (tags & kTrkptTag) position(GpxStepKind::TrackPoint);
        if (tags & kEleTag) {
            token_ = next;
            const std::string height = NextToken(token_);
            add(GpxStepKind::Elevation, height);
            tags = TagsIn(token_);  // what is left of the text after the height
        }
        // The whole name; a comma would split the record's name field.
        if (tags & kNameTag) add(GpxStepKind::Name, TrimView(ReplaceAll(next, ",", " ")));
        bool comment = false;
        if (tags & kCmtTag) {
            // A comma would split the record's code field (and ",," drop the record).
            std::string code = ",";
            code += TrimView(ReplaceAll(next, ",", " "));
            add(GpxStepKind::Comment, code);
            comment = true;
            tags = TagsIn(next);  // a waypoint's; a track point's comment is read as empty
        }
        // A waypoint or track point without children is one self-closed line.
        std::string_view start = line;
        while (!start.empty() && static_cast<unsigned char>(start.front()) <= ' ') start.remove_prefix(1);
        const bool selfClosed = (start.starts_with("<wpt ") || start.starts_with("<trkpt ")) && line.ends_with("/>");
        const bool endTag = (tags & (kWptEndTag | kTrkptEndTag)) != 0;
        if (selfClosed || (endTag && !comment))
            add(GpxStepKind::Close);
        else if (endTag)
            add(GpxStepKind::CloseOutsideTrack);
    }

    GpxPiece& out_;
    std::string current_, incoming_, token_;
    bool currentText_ = false, has_ = false;
};

// Where the pieces of a read start: elements in document order, the document element first.
// The levels of the tree are taken from the top until there are enough to cut the read
// into even pieces (a waypoint file: the waypoints; a track: its points), at most 16 levels
// (a deep narrow tree costs no more than that). Empty for a document of several top
// elements, which is read in one piece.
std::vector<pugi::xml_node> PieceStarts(const pugi::xml_document& doc) {
    std::vector<pugi::xml_node> starts;
    for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling())
        if (top.type() == pugi::node_element) starts.push_back(top);
    if (starts.size() != 1) return {};
    constexpr std::size_t kEnough = 4096;
    constexpr int kLevels = 16;
    std::vector<char> opened{0};  // whether an element's children are in the list already
    for (int level = 0; level < kLevels && starts.size() < kEnough; ++level) {
        std::vector<pugi::xml_node> wider;
        std::vector<char> widerOpened;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            wider.push_back(starts[k]);
            widerOpened.push_back(1);
            if (opened[k]) continue;
            // The children follow their parent, before its next sibling: document order.
            for (pugi::xml_node c = FirstChildElement(starts[k]); c; c = NextSiblingElement(c)) {
                wider.push_back(c);
                widerOpened.push_back(0);
            }
        }
        const bool grew = wider.size() > starts.size();
        starts.swap(wider);
        opened.swap(widerOpened);
        if (!grew) break;
    }
    return starts;
}

// Shows the read's progress by where its steps stand among the pieces' starts, once a
// whole percent.
class PieceProgress {
public:
    PieceProgress(Session& s, std::size_t starts) : s_(s), starts_(static_cast<double>(std::max<std::size_t>(starts, 1))) {}
    void at(double start) {
        const int percent = static_cast<int>(std::lround(start * 100.0 / starts_));
        if (percent == shown_) return;
        shown_ = percent;
        sbarpercent(s_, percent);
    }
    void done() { at(starts_); }

private:
    Session& s_;
    double starts_;
    int shown_ = -1;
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
    pugi::xml_document doc;
    LoadXmlInto(doc, PathFromUtf8(s.currentFileName));
    s.listBox0.clear();
    // The layout lines are read into steps in pieces on several threads; this thread takes
    // the pieces' steps in order, as they are ready, and alone writes the records.
    const std::vector<pugi::xml_node> starts = PieceStarts(doc);
    const std::size_t threads = PieceCountFor(starts.size(), s.workers, kStartsPerPiece);
    const std::size_t pieceCount = threads <= 1 ? 1 : std::min(starts.size() / kStartsPerPiece, kPiecesPerWorker * threads);
    std::vector<GpxPiece> pieces(pieceCount);
    auto make = [&](const PieceRange& range) {
        GpxPiece& piece = pieces[range.piece];
        GpxLineReader reader(piece);
        LayoutWriter<GpxLineReader> writer(reader);
        if (range.piece == 0) reader.line(kDeclarationLine, false);
        if (starts.empty())
            writer.whole(doc);
        else
            writer.stretch(starts[range.begin], range.end < starts.size() ? starts[range.end] : pugi::xml_node());
        reader.finish();
    };
    PieceProgress progress(s, starts.size());
    progress.at(0);
    long long trackCounter = 0;
    bool inTrack = false;
    // Every point of one read has the read's time: the clock is asked once, not per line.
    const DateTime readTime = s.clock().now();
    const std::string readDate = FormatDate(readTime), readClock = FormatTime(readTime);
    bool lastLineClosed = false;
    auto take = [&](const PieceRange& range) {
        GpxPiece& piece = pieces[range.piece];
        const bool lastPiece = range.piece + 1 == pieceCount;
        const double width = static_cast<double>(range.end - range.begin) / static_cast<double>(std::max<std::size_t>(piece.lines, 1));
        for (const GpxStep& step : piece.steps) {
            progress.at(static_cast<double>(range.begin) + width * static_cast<double>(step.line));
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
                    // Every line of the layout sets these before it is read; only a point's
                    // last line reads them.
                    SetNavigationPointValues(r, readDate, readClock);
                    // No elevation read yet (in this read or one before): the point lies at 0, as
                    // the composer would place it, instead of failing the zone set-up of the first
                    // point.
                    if (r.ellHeight.empty()) {
                        r.ellHeight = "0";
                        r.height = r.ellHeight;
                    }
                    lastLineClosed = lastPiece && step.line + 1 == piece.lines;
                    Stryaz(s);
                    break;
            }
        }
        std::vector<GpxStep>().swap(piece.steps);
        std::string().swap(piece.texts);
    };
    StreamPieces(std::max<std::size_t>(starts.size(), 1), pieceCount, s.workers, make, take);
    progress.done();
    // The last line of the layout leaves the navigation values as it set them.
    if (!lastLineClosed) SetNavigationPointValues(r, readDate, readClock);
    s.listBox0.clear();
}

}  // namespace tv
