#include "main/cad/vec_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "main/core/text/text.h"

namespace tv {

namespace {

constexpr std::string_view kMagic = "TVVEC";

// ---- Writing ----

class Out {
public:
    std::string s;
    Out& word(std::string_view w) {
        sep();
        s += w;
        return *this;
    }
    Out& num(double v) {
        sep();
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        s.append(buf, r.ptr);
        return *this;
    }
    Out& num(long long v) {
        sep();
        s += std::to_string(v);
        return *this;
    }
    Out& num(int v) { return num(static_cast<long long>(v)); }
    Out& text(std::string_view t) {
        sep();
        s += '"';
        for (char c : t) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                s += '\\';
                s += c;
            } else if (u < 32) {
                static const char* hex = "0123456789ABCDEF";
                s += "\\x";
                s += hex[u >> 4];
                s += hex[u & 15];
            } else {
                s += c;
            }
        }
        s += '"';
        return *this;
    }
    void end() {
        s += "\r\n";
        first_ = true;
    }

private:
    void sep() {
        if (!first_) s += ' ';
        first_ = false;
    }
    bool first_ = true;
};

void WriteEntities(Out& o, const CadEntityList& list) {
    for (std::size_t index = 0; index < list.entities.size(); ++index) {
        const CadEntity& e = list.entities[index];
        static const char letters[] = {'?', 'P', 'L', 'W', 'C', 'T', 'I'};
        const char letter[2] = {letters[static_cast<int>(e.type)], 0};
        o.word(letter).num(e.layerId).num(e.colour).num(e.lineType).num(static_cast<int>(e.flags)).num(
            static_cast<long long>(list.userData(index)));
        switch (e.type) {
            case CadEntityType::Point: o.num(e.style).num(e.x).num(e.y).num(e.z).text(list.text(e)); break;
            case CadEntityType::Line: o.num(e.x).num(e.y).num(e.z).num(e.x2).num(e.y2).num(e.z2); break;
            case CadEntityType::Polyline: {
                const CadSpan sp = list.span(e);
                o.num(static_cast<long long>(sp.count));
                for (std::uint32_t i = 0; i < sp.count; ++i) {
                    const CadVertex& v = list.vertices[sp.first + i];
                    o.num(v.x).num(v.y).num(v.z);
                }
                break;
            }
            case CadEntityType::Circle: o.num(e.x).num(e.y).num(e.z).num(e.x2).num(e.y2).num(e.z2); break;
            case CadEntityType::Text:
                o.num(e.style).num(static_cast<int>(e.align)).num(e.x).num(e.y).num(e.z).num(e.x2).num(e.y2).text(
                    list.text(e));
                break;
            case CadEntityType::Insert: o.num(e.x).num(e.y).num(e.z).num(e.x2).num(e.y2).text(list.text(e)); break;
        }
        o.end();
    }
}

void Slots(Out& o, const std::array<int, 8>& a) {
    for (int v : a) o.num(v);
}

// ---- Reading ----

class Fault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One record's fields: bare words and quoted texts.
struct Fields {
    std::vector<std::string> f;
    std::vector<bool> quoted;
    std::size_t next = 0;
};

Fields Split(std::string_view line) {
    Fields r;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= line.size()) throw Fault("a text ends inside an escape");
                    char e = line[i++];
                    if (e == 'x') {
                        if (i + 2 > line.size()) throw Fault("a text ends inside an escape");
                        unsigned v = 0;
                        auto res = std::from_chars(line.data() + i, line.data() + i + 2, v, 16);
                        if (res.ptr != line.data() + i + 2) throw Fault("a bad escape in a text");
                        w += static_cast<char>(v);
                        i += 2;
                    } else if (e == '"' || e == '\\') {
                        w += e;
                    } else {
                        throw Fault("a bad escape in a text");
                    }
                    continue;
                }
                w += c;
            }
            if (!closed) throw Fault("a text is not closed");
            r.f.push_back(std::move(w));
            r.quoted.push_back(true);
            continue;
        }
        while (i < line.size() && line[i] != ' ') w += line[i++];
        r.f.push_back(std::move(w));
        r.quoted.push_back(false);
    }
    return r;
}

const std::string& Word(Fields& f) {
    if (f.next >= f.f.size()) throw Fault("a field is missing");
    if (f.quoted[f.next]) throw Fault("a number was expected");
    return f.f[f.next++];
}

double Real(Fields& f) {
    auto v = ParseReal(Word(f));
    if (!v || !std::isfinite(*v)) throw Fault("a number cannot be read");
    return *v;
}

long long Int(Fields& f, long long lo, long long hi) {
    auto v = ParseInt(Word(f));
    if (!v || *v < lo || *v > hi) throw Fault("a whole number cannot be read or is out of range");
    return *v;
}

std::string Text(Fields& f) {
    if (f.next >= f.f.size()) throw Fault("a text is missing");
    if (!f.quoted[f.next]) throw Fault("a quoted text was expected");
    return f.f[f.next++];
}

void NoMore(const Fields& f) {
    if (f.next != f.f.size()) throw Fault("the record has fields too many");
}

void ReadSlots(Fields& f, std::array<int, 8>& a) {
    for (int& v : a) v = static_cast<int>(Int(f, -1000000, 1000000));
}

// Reads one entity record into list; the layer id is checked against the layer count.
void ReadEntity(Fields& f, char type, CadEntityList& list, std::size_t layerCount) {
    CadEntity e;
    switch (type) {
        case 'P': e.type = CadEntityType::Point; break;
        case 'L': e.type = CadEntityType::Line; break;
        case 'W': e.type = CadEntityType::Polyline; break;
        case 'C': e.type = CadEntityType::Circle; break;
        case 'T': e.type = CadEntityType::Text; break;
        case 'I': e.type = CadEntityType::Insert; break;
        default: throw Fault("an unknown record");
    }
    e.layerId = static_cast<std::int32_t>(Int(f, 0, static_cast<long long>(layerCount) - 1));
    e.colour = static_cast<std::int32_t>(Int(f, 0, 100000));
    e.lineType = static_cast<std::int16_t>(Int(f, -2, 32767));
    e.flags = static_cast<std::uint8_t>(Int(f, 0, 255));
    const std::int64_t userData = Int(f, INT64_MIN, INT64_MAX);
    switch (e.type) {
        case CadEntityType::Point:
            e.style = static_cast<std::int32_t>(Int(f, -1, 1000000));
            e.x = Real(f), e.y = Real(f), e.z = Real(f);
            list.setText(e, Text(f));
            break;
        case CadEntityType::Line:
        case CadEntityType::Circle:
            e.x = Real(f), e.y = Real(f), e.z = Real(f), e.x2 = Real(f), e.y2 = Real(f), e.z2 = Real(f);
            break;
        case CadEntityType::Polyline: {
            const auto n = static_cast<std::size_t>(Int(f, 0, 100000000));
            if (f.f.size() - f.next != 3 * n) throw Fault("the vertex count does not match the vertices");
            list.setSpan(e, {static_cast<std::uint32_t>(list.vertices.size()), static_cast<std::uint32_t>(n)});
            for (std::size_t i = 0; i < n; ++i) {
                CadVertex v;
                v.x = Real(f), v.y = Real(f), v.z = Real(f);
                list.vertices.push_back(v);
            }
            break;
        }
        case CadEntityType::Text:
            e.style = static_cast<std::int32_t>(Int(f, -1, 1000000));
            e.align = static_cast<std::uint8_t>(Int(f, 0, 255));
            e.x = Real(f), e.y = Real(f), e.z = Real(f), e.x2 = Real(f), e.y2 = Real(f);
            list.setText(e, Text(f));
            break;
        case CadEntityType::Insert:
            e.x = Real(f), e.y = Real(f), e.z = Real(f), e.x2 = Real(f), e.y2 = Real(f);
            list.setText(e, Text(f));
            break;
    }
    NoMore(f);
    list.setUserData(list.entities.size(), userData);
    list.entities.push_back(e);
}

// Inserts name their block; the index is found once all blocks are read.
void ResolveInserts(CadDrawing& d, CadEntityList& list) {
    for (CadEntity& e : list.entities)
        if (e.type == CadEntityType::Insert) {
            const std::string name(list.text(e));
            const int h = CadGetBlockByName(d, name);
            if (h == 0) throw Fault("an insert names a block the file does not hold: " + Cp1254ToUtf8(name));
            e.style = h - 1;
        }
}

void ReadAll(std::string_view bytes, CadDrawing& d) {
    std::size_t pos = 0;
    std::size_t lineNo = 0;
    bool ended = false;
    CadBlock* block = nullptr;
    bool sawLayer = false;
    while (pos < bytes.size()) {
        std::size_t eol = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? bytes.size() : eol + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++lineNo;
        try {
            if (ended) {
                if (!line.empty()) throw Fault("text after the end record");
                continue;
            }
            Fields f = Split(line);
            if (lineNo == 1) {
                if (f.f.size() != 2 || f.f[0] != kMagic) throw Fault("not a drawing file");
                auto v = ParseInt(f.f[1]);
                if (!v || *v < 1) throw Fault("not a drawing file");
                if (*v > kVecVersion)
                    throw Fault("written by a later version (" + std::to_string(*v) + ") of the program");
                continue;
            }
            if (f.f.empty()) continue;
            const std::string tag = f.f[0];
            f.next = 1;
            if (tag == "END") {
                if (block) throw Fault("a block is not closed");
                NoMore(f);
                ended = true;
            } else if (tag == "LAYER") {
                if (block) throw Fault("a layer inside a block");
                CadLayer l;
                l.colour = static_cast<int>(Int(f, 0, 100000));
                l.arg1 = static_cast<int>(Int(f, -1000000, 1000000));
                l.arg2 = static_cast<int>(Int(f, -1000000, 1000000));
                l.name = Text(f);
                NoMore(f);
                if (!sawLayer) d.layers.clear();
                sawLayer = true;
                d.layers.push_back(std::move(l));
            } else if (tag == "PSTYLE") {
                CadPointStyle p;
                p.name = Text(f);
                p.mark = static_cast<int>(Int(f, -1000000, 1000000));
                p.size = Real(f);
                p.font = Text(f);
                p.labelHeight = Real(f);
                p.labelGap = Real(f);
                p.drawMode = static_cast<int>(Int(f, -1000000, 1000000));
                p.fixed = Int(f, 0, 1) != 0;
                NoMore(f);
                d.pointStyles.push_back(std::move(p));
            } else if (tag == "CURPSTYLE") {
                d.currentPointStyle = static_cast<int>(Int(f, -1, 1000000));
                NoMore(f);
            } else if (tag == "TSTYLE") {
                CadTextStyle t;
                t.name = Text(f);
                t.font = Text(f);
                t.ttfName = Text(f);
                NoMore(f);
                d.textStyles.push_back(std::move(t));
            } else if (tag == "DIM") {
                d.dimStyle.separator = static_cast<int>(Int(f, -1000000, 1000000));
                ReadSlots(f, d.dimStyle.colour);
                ReadSlots(f, d.dimStyle.units);
                ReadSlots(f, d.dimStyle.precision);
                ReadSlots(f, d.dimStyle.zeroSuppress);
                ReadSlots(f, d.dimStyle.arrow);
                NoMore(f);
            } else if (tag == "MODE") {
                d.pointMode = static_cast<int>(Int(f, -1000000, 1000000));
                d.snapOn = Int(f, 0, 1) != 0;
                d.snapMode = static_cast<int>(Int(f, -1000000, 1000000));
                NoMore(f);
            } else if (tag == "BLOCK") {
                if (block) throw Fault("a block inside a block");
                CadBlock b;
                b.name = Text(f);
                b.base.x = Real(f), b.base.y = Real(f), b.base.z = Real(f);
                NoMore(f);
                if (CadGetBlockByName(d, b.name)) throw Fault("a block name twice: " + Cp1254ToUtf8(b.name));
                d.blocks.push_back(std::move(b));
                block = &d.blocks.back();
            } else if (tag == "ENDBLOCK") {
                if (!block) throw Fault("a block end without its start");
                NoMore(f);
                block = nullptr;
            } else if (tag.size() == 1) {
                ReadEntity(f, tag[0], block ? block->content : d.model, d.layers.size());
            } else {
                throw Fault("an unknown record");
            }
        } catch (const Fault& e) {
            throw Fault("line " + std::to_string(lineNo) + ": " + e.what());
        }
    }
    if (lineNo == 0) throw Fault("the file is empty");
    if (!ended) throw Fault("the file ends before its end record (truncated)");
    for (CadBlock& b : d.blocks) ResolveInserts(d, b.content);
    ResolveInserts(d, d.model);
    if (d.currentPointStyle >= static_cast<int>(d.pointStyles.size())) throw Fault("the current point style is missing");
}

}  // namespace

std::string VecFileBytes(const CadDrawing& d) {
    Out o;
    o.s.reserve(64 + d.model.entities.size() * 72 + d.model.vertices.size() * 40);
    o.word(kMagic).num(kVecVersion);
    o.end();
    for (const CadLayer& l : d.layers) {
        o.word("LAYER").num(l.colour).num(l.arg1).num(l.arg2).text(l.name);
        o.end();
    }
    for (const CadPointStyle& p : d.pointStyles) {
        o.word("PSTYLE").text(p.name).num(p.mark).num(p.size).text(p.font).num(p.labelHeight).num(p.labelGap).num(
            p.drawMode).num(p.fixed ? 1 : 0);
        o.end();
    }
    o.word("CURPSTYLE").num(d.currentPointStyle);
    o.end();
    for (const CadTextStyle& t : d.textStyles) {
        o.word("TSTYLE").text(t.name).text(t.font).text(t.ttfName);
        o.end();
    }
    o.word("DIM").num(d.dimStyle.separator);
    Slots(o, d.dimStyle.colour);
    Slots(o, d.dimStyle.units);
    Slots(o, d.dimStyle.precision);
    Slots(o, d.dimStyle.zeroSuppress);
    Slots(o, d.dimStyle.arrow);
    o.end();
    o.word("MODE").num(d.pointMode).num(d.snapOn ? 1 : 0).num(d.snapMode);
    o.end();
    for (const CadBlock& b : d.blocks) {
        o.word("BLOCK").text(b.name).num(b.base.x).num(b.base.y).num(b.base.z);
        o.end();
        WriteEntities(o, b.content);
        o.word("ENDBLOCK");
        o.end();
    }
    WriteEntities(o, d.model);
    o.word("END");
    o.end();
    return std::move(o.s);
}

bool ReadVecBytes(std::string_view bytes, CadDrawing& out, std::string& error) {
    error.clear();
    CadDrawing d;
    d.pointStyles.clear();
    d.currentPointStyle = -1;
    try {
        ReadAll(bytes, d);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    d.revision = out.revision + 1;
    out = std::move(d);
    return true;
}

bool ReadVecFile(const std::filesystem::path& file, CadDrawing& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be opened";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = file.string() + ": cannot be read";
        return false;
    }
    if (!ReadVecBytes(ss.str(), out, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

}  // namespace tv
