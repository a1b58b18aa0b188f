#include "main/cad/cad_drawing.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "main/cad/vec_file.h"
#include "main/core/startup/cad_start_files.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

CadEntity* EntityOf(CadDrawing& d, int entity) {
    if (entity <= 0 || static_cast<std::size_t>(entity) > d.model.entities.size()) return nullptr;
    return &d.model.entities[static_cast<std::size_t>(entity - 1)];
}

template <class T>
T* ItemOf(std::vector<T>& v, int handle) {
    if (handle <= 0 || static_cast<std::size_t>(handle) > v.size()) return nullptr;
    return &v[static_cast<std::size_t>(handle - 1)];
}

void PutSlot(std::array<int, 8>& a, int slot, int value) {
    if (slot >= 0 && slot < static_cast<int>(a.size())) a[static_cast<std::size_t>(slot)] = value;
}

int Added(CadDrawing& d, CadEntity e) {
    e.layerId = 0;
    d.model.entities.push_back(std::move(e));
    ++d.revision;
    return static_cast<int>(d.model.entities.size());
}

// Splits a colour-table line "idx r g b name" into its four numbers.
bool ColourLine(const std::string& line, int& idx, CadRgb& c) {
    std::string rest = line;
    int v[4];
    for (int& x : v) {
        std::string t = NextToken(rest);
        auto n = ParseInt(t);
        if (!n || *n < 0 || *n > 270) return false;
        x = static_cast<int>(*n);
    }
    if (v[1] > 255 || v[2] > 255 || v[3] > 255) return false;
    idx = v[0];
    c = {static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[3])};
    return true;
}

std::vector<std::string> ReadLines(const std::filesystem::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    ok = static_cast<bool>(in);
    std::vector<std::string> lines;
    std::string l;
    while (ok && std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(std::move(l));
    }
    return lines;
}

struct Box {
    double l = 0, b = 0, r = 0, t = 0;
    bool empty = true;
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (empty) {
            l = r = x;
            b = t = y;
            empty = false;
            return;
        }
        l = std::min(l, x);
        r = std::max(r, x);
        b = std::min(b, y);
        t = std::max(t, y);
    }
};

void AddListBox(const CadDrawing& d, const CadEntityList& list, Box& box, int depth);

void AddEntityBox(const CadDrawing& d, const CadEntityList& list, const CadEntity& e, Box& box, int depth) {
    switch (e.type) {
        case CadEntityType::Point:
        case CadEntityType::Text: box.add(e.x, e.y); break;
        case CadEntityType::Line:
            box.add(e.x, e.y);
            box.add(e.x2, e.y2);
            break;
        case CadEntityType::Polyline: {
            const CadSpan sp = list.span(e);
            for (std::uint32_t i = 0; i < sp.count && sp.first + i < list.vertices.size(); ++i)
                box.add(list.vertices[sp.first + i].x, list.vertices[sp.first + i].y);
            break;
        }
        case CadEntityType::Circle:
            box.add(e.x - e.x2, e.y - e.x2);
            box.add(e.x + e.x2, e.y + e.x2);
            break;
        case CadEntityType::Insert: {
            if (e.style < 0 || static_cast<std::size_t>(e.style) >= d.blocks.size() || depth > 8) {
                box.add(e.x, e.y);
                break;
            }
            const CadBlock& b = d.blocks[static_cast<std::size_t>(e.style)];
            Box inner;
            AddListBox(d, b.content, inner, depth + 1);
            if (inner.empty) {
                box.add(e.x, e.y);
                break;
            }
            const double c = std::cos(e.y2) * e.x2, s = std::sin(e.y2) * e.x2;
            const double xs[2] = {inner.l - b.base.x, inner.r - b.base.x};
            const double ys[2] = {inner.b - b.base.y, inner.t - b.base.y};
            for (double px : xs)
                for (double py : ys) box.add(e.x + c * px - s * py, e.y + s * px + c * py);
            break;
        }
    }
}

void AddListBox(const CadDrawing& d, const CadEntityList& list, Box& box, int depth) {
    for (const CadEntity& e : list.entities) AddEntityBox(d, list, e, box, depth);
}

CadExtents ToExtents(const Box& b) { return {b.l, b.b, b.r, b.t, b.empty}; }

}  // namespace

namespace {

bool HasText(CadEntityType t) {
    return t == CadEntityType::Point || t == CadEntityType::Text || t == CadEntityType::Insert;
}

}  // namespace

std::string_view CadEntityList::text(const CadEntity& e) const {
    if (!HasText(e.type) || e.ref == 0 || e.ref > textEnds_.size()) return {};
    const std::uint32_t begin = e.ref > 1 ? textEnds_[e.ref - 2] : 0;
    return std::string_view(textBytes_).substr(begin, textEnds_[e.ref - 1] - begin);
}

void CadEntityList::setText(CadEntity& e, std::string_view text) {
    if (!HasText(e.type)) return;
    if (text.empty()) {
        e.ref = 0;
        return;
    }
    // Offsets are 32-bit: a drawing's texts stay below 4 GiB.
    if (textBytes_.size() + text.size() > UINT32_MAX || textEnds_.size() >= UINT32_MAX)
        throw std::length_error("the drawing's texts exceed 4 GiB");
    textBytes_ += text;
    textEnds_.push_back(static_cast<std::uint32_t>(textBytes_.size()));
    e.ref = static_cast<std::uint32_t>(textEnds_.size());
}

CadSpan CadEntityList::span(const CadEntity& e) const {
    if (e.type != CadEntityType::Polyline || e.ref == 0 || e.ref > spans_.size()) return {};
    return spans_[e.ref - 1];
}

void CadEntityList::setSpan(CadEntity& e, CadSpan span) {
    if (e.type != CadEntityType::Polyline) return;
    if (e.ref != 0 && e.ref <= spans_.size()) {
        spans_[e.ref - 1] = span;
        return;
    }
    spans_.push_back(span);
    e.ref = static_cast<std::uint32_t>(spans_.size());
}

std::int64_t CadEntityList::userData(std::size_t index) const {
    const auto it = std::lower_bound(userData_.begin(), userData_.end(), index,
                                     [](const auto& p, std::size_t i) { return p.first < i; });
    return it != userData_.end() && it->first == index ? it->second : 0;
}

void CadEntityList::setUserData(std::size_t index, std::int64_t value) {
    const auto it = std::lower_bound(userData_.begin(), userData_.end(), index,
                                     [](const auto& p, std::size_t i) { return p.first < i; });
    const bool present = it != userData_.end() && it->first == index;
    if (value == 0) {
        if (present) userData_.erase(it);
    } else if (present) {
        it->second = value;
    } else {
        userData_.insert(it, {static_cast<std::uint32_t>(index), value});
    }
}

void CadEntityList::append(CadEntityList&& piece) {
    if (textBytes_.size() + piece.textBytes_.size() > UINT32_MAX)
        throw std::length_error("the drawing's texts exceed 4 GiB");
    const auto textBase = static_cast<std::uint32_t>(textEnds_.size());
    const auto byteBase = static_cast<std::uint32_t>(textBytes_.size());
    const auto spanBase = static_cast<std::uint32_t>(spans_.size());
    const auto vertexBase = static_cast<std::uint32_t>(vertices.size());
    const auto entityBase = static_cast<std::uint32_t>(entities.size());
    entities.reserve(entities.size() + piece.entities.size());
    for (CadEntity e : piece.entities) {
        if (e.ref != 0) e.ref += e.type == CadEntityType::Polyline ? spanBase : HasText(e.type) ? textBase : 0;
        entities.push_back(e);
    }
    vertices.insert(vertices.end(), piece.vertices.begin(), piece.vertices.end());
    textBytes_ += piece.textBytes_;
    textEnds_.reserve(textEnds_.size() + piece.textEnds_.size());
    for (std::uint32_t end : piece.textEnds_) textEnds_.push_back(end + byteBase);
    for (CadSpan sp : piece.spans_) spans_.push_back({sp.first + vertexBase, sp.count});
    for (const auto& [index, value] : piece.userData_) userData_.push_back({index + entityBase, value});
    piece.entities.clear();
    piece.vertices.clear();
    piece.textBytes_.clear();
    piece.textEnds_.clear();
    piece.spans_.clear();
    piece.userData_.clear();
}

void CadEntityList::reserve(std::size_t n, std::size_t textBytes) {
    entities.reserve(entities.size() + n);
    if (textBytes) {
        textBytes_.reserve(textBytes_.size() + textBytes);
        textEnds_.reserve(textEnds_.size() + n);
    }
}

std::size_t CadEntityList::heapBytes() const {
    return entities.capacity() * sizeof(CadEntity) + vertices.capacity() * sizeof(CadVertex) +
           textBytes_.capacity() + textEnds_.capacity() * sizeof(std::uint32_t) + spans_.capacity() * sizeof(CadSpan) +
           userData_.capacity() * sizeof(userData_[0]);
}

bool operator==(const CadEntityList& a, const CadEntityList& b) {
    if (a.entities.size() != b.entities.size() || a.vertices != b.vertices || a.userData_ != b.userData_) return false;
    for (std::size_t i = 0; i < a.entities.size(); ++i) {
        const CadEntity& x = a.entities[i];
        const CadEntity& y = b.entities[i];
        if (x.type != y.type || x.flags != y.flags || x.align != y.align || x.lineType != y.lineType ||
            x.layerId != y.layerId || x.colour != y.colour || x.style != y.style || x.x != y.x || x.y != y.y ||
            x.z != y.z || x.x2 != y.x2 || x.y2 != y.y2 || x.z2 != y.z2 || a.text(x) != b.text(y) ||
            a.span(x) != b.span(y))
            return false;
    }
    return true;
}

CadDrawing::CadDrawing() { layers.push_back(CadLayer{"0", 7, 0, 5}); }

bool operator==(const CadDrawing& a, const CadDrawing& b) {
    return a.layers == b.layers && a.pointStyles == b.pointStyles && a.currentPointStyle == b.currentPointStyle &&
           a.textStyles == b.textStyles && a.dimStyle == b.dimStyle && a.blocks == b.blocks && a.model == b.model &&
           a.pointMode == b.pointMode && a.snapOn == b.snapOn && a.snapMode == b.snapMode;
}

std::array<CadRgb, 271> CadDefaultColours() {
    std::array<CadRgb, 271> c{};
    for (const std::string& line : CadColourTableLines()) {
        int idx = 0;
        CadRgb rgb;
        if (ColourLine(line, idx, rgb)) c[static_cast<std::size_t>(idx)] = rgb;
    }
    return c;
}

CadEngineState::CadEngineState() : colours(CadDefaultColours()) {}

void CadPurge(CadDrawing& d, int mode) {
    d.model = {};
    d.selection.clear();
    d.layers.resize(1);
    if (mode == 1) {
        d.blocks.clear();
        d.pointStyles.clear();
        d.textStyles.clear();
        d.currentPointStyle = -1;
        d.dimStyle = {};
    }
    ++d.revision;
}

void CadUpdate(CadDrawing& d) { ++d.revision; }

int CadAddLayer(CadDrawing& d, const std::string& name, int colour, int arg1, int arg2) {
    int h = CadLayerByName(d, name);
    if (h == 0) {
        d.layers.push_back({});
        h = static_cast<int>(d.layers.size());
    }
    d.layers[static_cast<std::size_t>(h - 1)] = CadLayer{name, colour, arg1, arg2};
    ++d.revision;
    return h;
}

int CadLayerGetID(int layer) { return layer > 0 ? layer - 1 : 0; }

int CadLayerByName(const CadDrawing& d, const std::string& name) {
    for (std::size_t i = 0; i < d.layers.size(); ++i)
        if (d.layers[i].name == name) return static_cast<int>(i + 1);
    return 0;
}

int CadAddPntStyle(CadDrawing& d, const std::string& name, int mark, double size, const std::string& font,
                   double labelHeight, double labelGap) {
    CadPointStyle st{name, mark, size, font, labelHeight, labelGap, 0, false};
    for (std::size_t i = 0; i < d.pointStyles.size(); ++i)
        if (d.pointStyles[i].name == name) {
            d.pointStyles[i] = st;
            return static_cast<int>(i + 1);
        }
    d.pointStyles.push_back(st);
    if (d.currentPointStyle < 0) d.currentPointStyle = 0;
    return static_cast<int>(d.pointStyles.size());
}

void CadPntStylePutDrawMode(CadDrawing& d, int style, int mode) {
    if (auto* p = ItemOf(d.pointStyles, style)) p->drawMode = mode;
}

void CadPntStylePutFixed(CadDrawing& d, int style, int fixed) {
    if (auto* p = ItemOf(d.pointStyles, style)) p->fixed = fixed != 0;
}

bool CadSetCurPntStyleByName(CadDrawing& d, const std::string& name) {
    for (std::size_t i = 0; i < d.pointStyles.size(); ++i)
        if (d.pointStyles[i].name == name) {
            d.currentPointStyle = static_cast<int>(i);
            return true;
        }
    return false;  // the current style stays
}

int CadGetFirstTStyle(CadDrawing& d) {
    if (d.textStyles.empty()) d.textStyles.push_back(CadTextStyle{"Standard", "", ""});
    return 1;
}

void CadTStylePutFont(CadDrawing& d, int style, const std::string& font) {
    if (auto* t = ItemOf(d.textStyles, style)) t->font = font;
}

int CadAddTStyle(CadDrawing& d, const std::string& name, const std::string& font) {
    for (std::size_t i = 0; i < d.textStyles.size(); ++i)
        if (d.textStyles[i].name == name) {
            d.textStyles[i].font = font;
            return static_cast<int>(i + 1);
        }
    d.textStyles.push_back(CadTextStyle{name, font, ""});
    return static_cast<int>(d.textStyles.size());
}

void CadTStylePutTTFName(CadDrawing& d, int style, const std::string& name) {
    if (auto* t = ItemOf(d.textStyles, style)) t->ttfName = name;
}

void CadDimStylePutColor(CadDrawing& d, int slot, int value) { PutSlot(d.dimStyle.colour, slot, value); }
void CadDimStylePutUnits(CadDrawing& d, int slot, int value) { PutSlot(d.dimStyle.units, slot, value); }
void CadDimStylePutSeparator(CadDrawing& d, int value) { d.dimStyle.separator = value; }
void CadDimStylePutPrecision(CadDrawing& d, int slot, int value) { PutSlot(d.dimStyle.precision, slot, value); }
void CadDimStylePutZeroSup(CadDrawing& d, int slot, int value) { PutSlot(d.dimStyle.zeroSuppress, slot, value); }
void CadDimStylePutArrow(CadDrawing& d, int slot, int value) { PutSlot(d.dimStyle.arrow, slot, value); }

int CadGetBlockByName(const CadDrawing& d, const std::string& name) {
    for (std::size_t i = 0; i < d.blocks.size(); ++i)
        if (d.blocks[i].name == name) return static_cast<int>(i + 1);
    return 0;
}

namespace {

// Copies block `name` of `lib` (and, first, the blocks its inserts use) into d.
int CopyBlock(CadDrawing& d, const CadDrawing& lib, const std::string& name, int depth) {
    if (int h = CadGetBlockByName(d, name)) return h;
    const int src = CadGetBlockByName(lib, name);
    if (src == 0 || depth > 8) return 0;
    CadBlock b = lib.blocks[static_cast<std::size_t>(src - 1)];
    for (CadEntity& e : b.content.entities) {
        if (e.type != CadEntityType::Insert) continue;
        const int inner = CopyBlock(d, lib, std::string(b.content.text(e)), depth + 1);
        e.style = inner > 0 ? inner - 1 : -1;
    }
    // Layers of the library that the block's entities name are brought along by name.
    for (CadEntity& e : b.content.entities) {
        const std::size_t id = static_cast<std::size_t>(e.layerId);
        if (id < lib.layers.size()) {
            const CadLayer& l = lib.layers[id];
            int h = CadLayerByName(d, l.name);
            if (h == 0) h = CadAddLayer(d, l.name, l.colour, l.arg1, l.arg2);
            e.layerId = CadLayerGetID(h);
        } else {
            e.layerId = 0;
        }
    }
    d.blocks.push_back(std::move(b));
    ++d.revision;
    return static_cast<int>(d.blocks.size());
}

}  // namespace

int CadAddBlockFromFile(CadDrawing& d, const std::filesystem::path& file, const std::string& name) {
    if (int h = CadGetBlockByName(d, name)) return h;
    CadDrawing lib;
    std::string error;
    if (!ReadVecFile(file, lib, error)) return 0;
    return CadAddBlockFromDrawing(d, lib, name);
}

int CadAddBlockFromDrawing(CadDrawing& d, const CadDrawing& library, const std::string& name) {
    if (int h = CadGetBlockByName(d, name)) return h;
    if (CadGetBlockByName(library, name) == 0) return 0;
    return CopyBlock(d, library, name, 0);
}

int CadAddPoint(CadDrawing& d, double x, double y, double z) {
    CadEntity e;
    e.type = CadEntityType::Point;
    e.style = d.currentPointStyle;
    e.x = x, e.y = y, e.z = z;
    return Added(d, std::move(e));
}

void CadPointPutText(CadDrawing& d, int entity, std::string_view label) {
    if (auto* e = EntityOf(d, entity)) d.model.setText(*e, label);
}

int CadAddLine(CadDrawing& d, double x1, double y1, double z1, double x2, double y2, double z2) {
    CadEntity e;
    e.type = CadEntityType::Line;
    e.x = x1, e.y = y1, e.z = z1, e.x2 = x2, e.y2 = y2, e.z2 = z2;
    return Added(d, std::move(e));
}

int CadAddCircle(CadDrawing& d, double x, double y, double z, double r) {
    CadEntity e;
    e.type = CadEntityType::Circle;
    e.x = x, e.y = y, e.z = z, e.x2 = r;
    return Added(d, std::move(e));
}

int CadAddArc(CadDrawing& d, double x, double y, double z, double r, double start, double sweep) {
    CadEntity e;
    e.type = CadEntityType::Circle;
    e.flags = kCadArc;
    e.x = x, e.y = y, e.z = z, e.x2 = r, e.y2 = start, e.z2 = sweep;
    return Added(d, std::move(e));
}

int CadAddText(CadDrawing& d, std::string_view text, double x, double y, double z, double height, double angle,
               int align) {
    CadEntity e;
    e.type = CadEntityType::Text;
    d.model.setText(e, text);
    e.x = x, e.y = y, e.z = z, e.x2 = height, e.y2 = angle;
    e.align = static_cast<std::uint8_t>(std::clamp(align, 0, 255));
    return Added(d, std::move(e));
}

int CadAddBlockInsert(CadDrawing& d, int block, double x, double y, double z, double scale, double angle) {
    if (block <= 0 || static_cast<std::size_t>(block) > d.blocks.size()) return 0;
    CadEntity e;
    e.type = CadEntityType::Insert;
    e.style = block - 1;
    d.model.setText(e, d.blocks[static_cast<std::size_t>(block - 1)].name);
    e.x = x, e.y = y, e.z = z, e.x2 = scale, e.y2 = angle;
    return Added(d, std::move(e));
}

void CadClearVertices(CadVertexList& list) { list.v.clear(); }
void CadAddVertex(CadVertexList& list, double x, double y, double z) { list.v.push_back({x, y, z}); }

int CadAddPolyline(CadDrawing& d, const CadVertexList& list, int fitted, int closed) {
    CadEntity e;
    e.type = CadEntityType::Polyline;
    e.flags = static_cast<std::uint8_t>((fitted ? kCadFitted : 0) | (closed ? kCadClosed : 0));
    d.model.setSpan(e, {static_cast<std::uint32_t>(d.model.vertices.size()), static_cast<std::uint32_t>(list.v.size())});
    d.model.vertices.insert(d.model.vertices.end(), list.v.begin(), list.v.end());
    return Added(d, std::move(e));
}

void CadEntityPutLayerID(CadDrawing& d, int entity, int layerId) {
    if (auto* e = EntityOf(d, entity))
        if (layerId >= 0 && static_cast<std::size_t>(layerId) < d.layers.size()) e->layerId = layerId;
}
void CadEntityPutColor(CadDrawing& d, int entity, int colour) {
    if (auto* e = EntityOf(d, entity)) e->colour = colour;
}
void CadEntityPutLocked(CadDrawing& d, int entity, int locked) {
    if (auto* e = EntityOf(d, entity))
        e->flags = static_cast<std::uint8_t>(locked ? (e->flags | kCadLocked) : (e->flags & ~kCadLocked));
}
void CadEntityPutLineType(CadDrawing& d, int entity, int lineType) {
    if (auto* e = EntityOf(d, entity)) e->lineType = static_cast<std::int16_t>(lineType);
}
void CadEntityPutUserData(CadDrawing& d, int entity, std::int64_t value) {
    if (EntityOf(d, entity)) d.model.setUserData(static_cast<std::size_t>(entity - 1), value);
}

void CadSelClear(CadDrawing& d) {
    if (d.selection.empty()) return;
    d.selection.clear();
    ++d.revision;
}

CadExtents CadGetExtents(const CadDrawing& d) {
    Box b;
    AddListBox(d, d.model, b, 0);
    return ToExtents(b);
}

CadExtents CadBlockExtents(const CadDrawing& d, int blockIndex) {
    Box b;
    if (blockIndex >= 0 && static_cast<std::size_t>(blockIndex) < d.blocks.size())
        AddListBox(d, d.blocks[static_cast<std::size_t>(blockIndex)].content, b, 1);
    return ToExtents(b);
}

std::vector<std::vector<std::uint32_t>> CadEntitiesByLayer(const CadDrawing& d) {
    std::vector<std::vector<std::uint32_t>> by(d.layers.size());
    for (std::size_t i = 0; i < d.model.entities.size(); ++i) {
        const auto id = static_cast<std::size_t>(d.model.entities[i].layerId);
        by[id < by.size() ? id : 0].push_back(static_cast<std::uint32_t>(i));
    }
    return by;
}

int CadEffectiveColour(const CadDrawing& d, const CadEntity& e) {
    if (e.colour != kCadColourByLayer) return e.colour;
    const auto id = static_cast<std::size_t>(e.layerId);
    return id < d.layers.size() ? d.layers[id].colour : 7;
}

void CadSetDefaultDir(CadEngineState& st, const std::filesystem::path& folder) { st.defaultDir = folder; }

bool CadProfileLoad(CadEngineState& st, const std::string& name) {
    bool ok = false;
    const auto lines = ReadLines(st.defaultDir / (name + ".prf"), ok);
    // A profile starts with its mark and holds at least the colour-table line.
    if (!ok || lines.size() < 44 || lines[0] != CadProfileLines()[0]) return false;
    st.profileName = lines[1];
    st.colourTableName = lines[43];
    st.colours = CadDefaultColours();
    const auto table = ReadLines(st.defaultDir / st.colourTableName, ok);
    if (!ok) return true;
    auto colours = st.colours;
    for (const std::string& line : table) {
        int idx = 0;
        CadRgb c;
        if (Trim(line).empty()) continue;
        if (!ColourLine(line, idx, c)) return true;  // damaged: the built-in colours stay
        colours[static_cast<std::size_t>(idx)] = c;
    }
    st.colours = colours;
    return true;
}

void CadMenuClear(CadEngineState& st, int menu) {
    if (menu >= 0 && menu < static_cast<int>(st.menus.size())) st.menus[static_cast<std::size_t>(menu)].clear();
}

void CadMenuAdd(CadEngineState& st, int menu, const std::string& label, int command) {
    if (menu >= 0 && menu < static_cast<int>(st.menus.size()))
        st.menus[static_cast<std::size_t>(menu)].push_back({label, command});
}

void CadExecute(CadEngineState& st, int command) { st.pendingCommand = command; }

}  // namespace tv
