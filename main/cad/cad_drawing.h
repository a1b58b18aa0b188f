#pragma once
// The drawing engine's model: layers, point and text styles, the dimension style, blocks,
// entities, the vertex list, the selection and the engine's settings (profile, colour table,
// menus). Plain data plus the engine calls the program makes, named as the program calls
// them (CadAddLayer, CadAddPoint, ...). Handles are 1-based integers; 0 or less is none.
//
// Texts are code-page-1254 bytes, except menu labels (UTF-8, they come from the language
// table). Coordinates are x easting, y northing, z height; angles are radians.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

enum class CadEntityType : std::uint8_t { Point = 1, Line = 2, Polyline = 3, Circle = 4, Text = 5, Insert = 6 };

inline constexpr int kCadColourByLayer = 256;
inline constexpr int kCadLineTypeByLayer = -1;
inline constexpr int kCadLineTypeByBlock = -2;

// Entity flags.
inline constexpr std::uint8_t kCadLocked = 1;
inline constexpr std::uint8_t kCadClosed = 2;  // polyline
inline constexpr std::uint8_t kCadFitted = 4;  // polyline
inline constexpr std::uint8_t kCadArc = 8;     // circle entity that is an arc

struct CadVertex {
    double x = 0, y = 0, z = 0;
    friend bool operator==(const CadVertex&, const CadVertex&) = default;
};

// One entity. The geometry fields mean, by type:
//   point     x y z; style = point style index; text = label
//   line      x y z to x2 y2 z2
//   polyline  a span of its list's vertex pool
//   circle    centre x y z, radius x2, start angle y2, sweep z2 (arcs only)
//   text      insertion x y z, height x2, angle y2; style = text style index; align; text
//   insert    insertion x y z, scale x2, angle y2; style = block index; text = block name
// Texts, vertex spans and user data live in the entity's list (CadEntityList::text, span,
// userData), so an entity is a small fixed record: a drawing of 10^6 points holds 10^6 of
// them without a string each.
struct CadEntity {
    CadEntityType type = CadEntityType::Point;
    std::uint8_t flags = 0;
    std::uint8_t align = 0;
    std::int16_t lineType = kCadLineTypeByLayer;
    std::int32_t layerId = 0;
    std::int32_t colour = kCadColourByLayer;
    std::int32_t style = 0;
    // Points, texts and inserts: the text's number in the list's text store (0: no text);
    // polylines: the span's number in the list's span store (0: no vertices).
    std::uint32_t ref = 0;
    double x = 0, y = 0, z = 0;
    double x2 = 0, y2 = 0, z2 = 0;
};

// The vertices [first, first + count) of a list's vertex pool.
struct CadSpan {
    std::uint32_t first = 0, count = 0;
    friend bool operator==(const CadSpan&, const CadSpan&) = default;
};

// Entities with what they refer to: the pool their polylines' vertices live in, their texts
// (one byte store for all), the polylines' spans and the user data set on some of them.
// Two lists are equal when their entities are, field by field, with the same texts, spans
// and user data (the store numbers themselves do not count).
class CadEntityList {
public:
    std::vector<CadEntity> entities;
    std::vector<CadVertex> vertices;

    // The entity's text ("" for none, and for kinds without one).
    std::string_view text(const CadEntity& e) const;
    // Sets the text of e, an entity of this list or one still to be added to it. Replacing a
    // text leaves the old bytes in the store until the list is cleared.
    void setText(CadEntity& e, std::string_view text);
    // The polyline's vertices ({} for other kinds).
    CadSpan span(const CadEntity& e) const;
    void setSpan(CadEntity& e, CadSpan span);
    // The user data of entity `index` (0 unless set).
    std::int64_t userData(std::size_t index) const;
    void setUserData(std::size_t index, std::int64_t value);

    // Moves the entities of `piece` onto the end of this list, with their texts, spans,
    // vertices and user data. The piece is left empty, its room kept for its next use.
    void append(CadEntityList&& piece);
    // Room for n more entities holding some `textBytes` bytes of text.
    void reserve(std::size_t n, std::size_t textBytes = 0);
    void clear() { *this = CadEntityList(); }
    // The bytes the list holds (entities, vertices and the stores), by capacity.
    std::size_t heapBytes() const;

    friend bool operator==(const CadEntityList& a, const CadEntityList& b);

private:
    std::string textBytes_;
    std::vector<std::uint32_t> textEnds_;  // text k (1-based) ends at textEnds_[k - 1]
    std::vector<CadSpan> spans_;
    std::vector<std::pair<std::uint32_t, std::int64_t>> userData_;  // by entity index, values not 0
};

struct CadLayer {
    std::string name;
    int colour = 7;
    int arg1 = 0, arg2 = 5;  // the further arguments of CadAddLayer (kept and saved)
    friend bool operator==(const CadLayer&, const CadLayer&) = default;
};

struct CadPointStyle {
    std::string name;
    int mark = 0;           // the mark's kind: 0 cross, 1 circle with cross, 2 triangle, 3 square
    double size = 1.0;      // mark size (pixels x 6 with a fixed screen size, else drawing units)
    std::string font;       // label font file
    double labelHeight = 1.0;
    double labelGap = 0.5;
    int drawMode = 0;       // 1 mark only, 3 mark and label
    bool fixed = false;     // the mark keeps its screen size at every zoom
    friend bool operator==(const CadPointStyle&, const CadPointStyle&) = default;
};

struct CadTextStyle {
    std::string name, font, ttfName;
    friend bool operator==(const CadTextStyle&, const CadTextStyle&) = default;
};

// The current dimension style: each value kept by its slot number.
struct CadDimStyle {
    std::array<int, 8> colour{};
    std::array<int, 8> units{};
    int separator = 0;
    std::array<int, 8> precision{};
    std::array<int, 8> zeroSuppress{};
    std::array<int, 8> arrow{};
    friend bool operator==(const CadDimStyle&, const CadDimStyle&) = default;
};

struct CadBlock {
    std::string name;
    CadVertex base;
    CadEntityList content;
    friend bool operator==(const CadBlock&, const CadBlock&) = default;
};

struct CadRgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const CadRgb&, const CadRgb&) = default;
};

struct CadExtents {
    double left = 0, bottom = 0, right = 0, top = 0;
    bool empty = true;
};

struct CadMenuItem {
    std::string label;  // UTF-8; "-" with command 0 is a separator
    int command = 0;
};

// The drawing. Layer 0 ("0") always exists; a layer's id is its index.
struct CadDrawing {
    CadDrawing();
    std::vector<CadLayer> layers;
    std::vector<CadPointStyle> pointStyles;
    int currentPointStyle = 0;  // index into pointStyles; -1 none
    std::vector<CadTextStyle> textStyles;
    CadDimStyle dimStyle;
    std::vector<CadBlock> blocks;
    CadEntityList model;
    std::vector<std::uint32_t> selection;  // entity indexes
    int pointMode = 0;
    bool snapOn = false;
    int snapMode = 0;
    // Counts every change; the view redraws when it moved on.
    std::uint64_t revision = 0;
    friend bool operator==(const CadDrawing& a, const CadDrawing& b);
};

// The engine's settings around the one drawing: the folder and profile, the colour table,
// the window's menus and the requests the view carries out.
struct CadEngineState {
    std::filesystem::path defaultDir;
    std::string profileName;      // the loaded profile's name (its line 2)
    std::string colourTableName;  // the colour table the profile names (its line 44)
    std::array<CadRgb, 271> colours{};
    std::array<std::vector<CadMenuItem>, 10> menus;  // menus 0 to 9
    bool showCross = false;
    bool defaultAccelerators = false;
    int pendingCommand = 0;       // a command the view still has to carry out (102: show whole)
    CadEngineState();
};

// The built-in colour table (the colours of "noname.vcp" as start-up writes it).
std::array<CadRgb, 271> CadDefaultColours();

// ---- Engine calls ----

void CadPurge(CadDrawing& d, int mode);  // 0: entities and layers; 1: also blocks and styles
void CadUpdate(CadDrawing& d);

int CadAddLayer(CadDrawing& d, const std::string& name, int colour, int arg1, int arg2);
int CadLayerGetID(int layer);  // handle -> id
int CadLayerByName(const CadDrawing& d, const std::string& name);  // handle or 0

int CadAddPntStyle(CadDrawing& d, const std::string& name, int mark, double size, const std::string& font,
                   double labelHeight, double labelGap);
void CadPntStylePutDrawMode(CadDrawing& d, int style, int mode);
void CadPntStylePutFixed(CadDrawing& d, int style, int fixed);
bool CadSetCurPntStyleByName(CadDrawing& d, const std::string& name);  // false: no such style

int CadGetFirstTStyle(CadDrawing& d);
void CadTStylePutFont(CadDrawing& d, int style, const std::string& font);
int CadAddTStyle(CadDrawing& d, const std::string& name, const std::string& font);
void CadTStylePutTTFName(CadDrawing& d, int style, const std::string& name);

void CadDimStylePutColor(CadDrawing& d, int slot, int value);
void CadDimStylePutUnits(CadDrawing& d, int slot, int value);
void CadDimStylePutSeparator(CadDrawing& d, int value);
void CadDimStylePutPrecision(CadDrawing& d, int slot, int value);
void CadDimStylePutZeroSup(CadDrawing& d, int slot, int value);
void CadDimStylePutArrow(CadDrawing& d, int slot, int value);

int CadGetBlockByName(const CadDrawing& d, const std::string& name);  // handle or 0
// Copies a block (and the blocks it inserts) from a block-library drawing file. 0 when the
// file cannot be read or holds no such block; the drawing is then unchanged.
int CadAddBlockFromFile(CadDrawing& d, const std::filesystem::path& file, const std::string& name);
// The same from a library drawing already read.
int CadAddBlockFromDrawing(CadDrawing& d, const CadDrawing& library, const std::string& name);

int CadAddPoint(CadDrawing& d, double x, double y, double z);  // in the current point style
void CadPointPutText(CadDrawing& d, int entity, std::string_view label);
int CadAddLine(CadDrawing& d, double x1, double y1, double z1, double x2, double y2, double z2);
int CadAddCircle(CadDrawing& d, double x, double y, double z, double r);
int CadAddArc(CadDrawing& d, double x, double y, double z, double r, double start, double sweep);
int CadAddText(CadDrawing& d, std::string_view text, double x, double y, double z, double height, double angle,
               int align);
int CadAddBlockInsert(CadDrawing& d, int block, double x, double y, double z, double scale, double angle);

// The vertex list that the next polyline goes through.
struct CadVertexList {
    std::vector<CadVertex> v;
};
void CadClearVertices(CadVertexList& list);
void CadAddVertex(CadVertexList& list, double x, double y, double z);
int CadAddPolyline(CadDrawing& d, const CadVertexList& list, int fitted, int closed);

void CadEntityPutLayerID(CadDrawing& d, int entity, int layerId);
void CadEntityPutColor(CadDrawing& d, int entity, int colour);
void CadEntityPutLocked(CadDrawing& d, int entity, int locked);
void CadEntityPutLineType(CadDrawing& d, int entity, int lineType);
void CadEntityPutUserData(CadDrawing& d, int entity, std::int64_t value);
void CadSelClear(CadDrawing& d);

// ---- Queries ----

CadExtents CadGetExtents(const CadDrawing& d);
CadExtents CadBlockExtents(const CadDrawing& d, int blockIndex);
// The entities of each layer, in drawing order: one walk over the model.
std::vector<std::vector<std::uint32_t>> CadEntitiesByLayer(const CadDrawing& d);
inline bool CadLinetypeIsByLayer(const CadEntity& e) { return e.lineType == kCadLineTypeByLayer; }
inline bool CadLinetypeIsByBlock(const CadEntity& e) { return e.lineType == kCadLineTypeByBlock; }
// The colour an entity shows in (its own, or its layer's), and that colour's RGB.
int CadEffectiveColour(const CadDrawing& d, const CadEntity& e);

// ---- Engine settings ----

void CadSetDefaultDir(CadEngineState& st, const std::filesystem::path& folder);
// Loads "name.prf" from the default folder and the colour table the profile names. False
// (settings unchanged) when the profile is missing or not a profile; a missing or damaged
// colour table keeps the built-in colours.
bool CadProfileLoad(CadEngineState& st, const std::string& name);
void CadMenuClear(CadEngineState& st, int menu);
void CadMenuAdd(CadEngineState& st, int menu, const std::string& label, int command);
void CadExecute(CadEngineState& st, int command);

}  // namespace tv
