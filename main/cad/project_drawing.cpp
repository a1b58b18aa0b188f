#include "main/cad/project_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "main/cad/dxf_export.h"
#include "main/cad/plt_export.h"
#include "main/cad/vec_file.h"
#include "main/core/files/dispatcher.h"
#include "main/core/views/grids.h"
#include "main/core/settings/language.h"
#include "main/core/project/ports.h"
#include "main/core/startup/program_files.h"
#include "main/core/project/records.h"
#include "main/core/text/parallel.h"
#include "main/core/text/text.h"

namespace tv {

namespace {

constexpr const char* kBlockLibrary = "Sm.vec";
constexpr const char* kBlocks[] = {"076", "084", "008"};

// Language-table texts of the drawing window's menu.
constexpr int kTextGenel = 11;
constexpr int kTextBuyut = 12;
constexpr int kTextMesafe = 19;
constexpr int kTextAlan = 109;

// One build: the drawing and the engine settings made aside, and the vertex list.
struct Build {
    CadDrawing d;
    CadEngineState e;
    CadVertexList vertices;
    int pol = 0, det = 0, trk = 0, baz = 0;  // layer ids
};

// A drawing holding the definitions of `from` (blocks, styles) but nothing else, as a purge
// with 0 leaves it.
CadDrawing PurgedCopy(const CadDrawing& from) {
    CadDrawing d;
    d.pointStyles = from.pointStyles;
    d.currentPointStyle = from.currentPointStyle;
    d.textStyles = from.textStyles;
    d.dimStyle = from.dimStyle;
    d.blocks = from.blocks;
    d.revision = from.revision;
    return d;
}

int PointStyle(CadDrawing& d, const char* name, int mark, const char* font, int drawMode) {
    const int st = CadAddPntStyle(d, name, mark, 1.0, font, 1.0, 0.5);
    CadPntStylePutDrawMode(d, st, drawMode);
    CadPntStylePutFixed(d, st, 1);
    return st;
}

// The set-up both builds share.
void SetUp(Session& s, Build& b, bool gnss) {
    CadDrawing& d = b.d;
    CadPurge(d, 0);
    const auto profile = FindBesideProgram(s, "Default.prf");
    CadSetDefaultDir(b.e, profile.empty() ? s.programFolder : profile.parent_path());
    CadProfileLoad(b.e, "Default");

    CadDimStylePutColor(d, 1, 40);
    CadDimStylePutColor(d, 2, 9);
    CadDimStylePutColor(d, 3, 41);
    CadDimStylePutUnits(d, 1, 12);
    CadDimStylePutSeparator(d, 0);
    CadDimStylePutPrecision(d, 1, 4);
    CadDimStylePutPrecision(d, 0, 3);
    CadDimStylePutZeroSup(d, 1, 0);
    CadDimStylePutZeroSup(d, 0, 0);
    CadDimStylePutArrow(d, 4, 2);
    CadDimStylePutArrow(d, 5, 2);
    CadDimStylePutArrow(d, 6, 2);

    PointStyle(d, "Pnt", 0, "Draviq.vcf", 3);
    // The block library: a missing or unreadable one leaves the blocks and the further
    // styles out, and the points are drawn in "Pnt".
    const auto library = FindBesideProgram(s, kBlockLibrary);
    CadDrawing lib;
    std::string error;
    if (!library.empty() && ReadVecFile(library, lib, error)) {
        for (const char* name : kBlocks)
            if (CadGetBlockByName(d, name) == 0) CadAddBlockFromDrawing(d, lib, name);
        PointStyle(d, "Nir", 1, "Romanctw.vcf", 3);
        PointStyle(d, "Pol", 2, "Romanctw.vcf", 3);
        PointStyle(d, "Bal", 3, "Draviq.vcf", gnss ? 1 : 3);
    }

    CadTStylePutFont(d, CadGetFirstTStyle(d), "Draviq.vcf");
    for (const char* name : {"Courier New", "Arial", "Romanctw"}) {
        const int t = CadAddTStyle(d, name, name);
        CadTStylePutTTFName(d, t, name);
    }

    d.pointMode = 32;
    d.snapOn = true;
    d.snapMode = 1;
    CadUpdate(d);

    for (int m = 1; m <= 9; ++m) CadMenuClear(b.e, m);
    CadMenuAdd(b.e, 3, LangText(s, kTextGenel), 102);
    CadMenuAdd(b.e, 3, LangText(s, kTextBuyut), 106);
    CadMenuAdd(b.e, 3, "-", 0);
    CadMenuAdd(b.e, 3, "Line", 205);
    CadMenuAdd(b.e, 3, "Text", 245);
    CadMenuAdd(b.e, 3, "-", 0);
    CadMenuAdd(b.e, 3, LangText(s, kTextMesafe), 952);
    CadMenuAdd(b.e, 3, LangText(s, kTextAlan), 953);

    b.pol = CadLayerGetID(CadAddLayer(d, "Pol", 1, 0, 5));
    b.det = CadLayerGetID(CadAddLayer(d, "Det", 8, 0, 5));
    if (gnss) {
        b.trk = CadLayerGetID(CadAddLayer(d, "Trk", 8, 0, 5));
        b.baz = CadLayerGetID(CadAddLayer(d, "Baz", 191, 0, 5));
    }
    CadClearVertices(b.vertices);
}

int LabelledPoint(CadDrawing& d, const char* style, int layer, double x, double y, double z, const std::string& name) {
    CadSetCurPntStyleByName(d, style);
    const int ent = CadAddPoint(d, x, y, z);
    CadPointPutText(d, ent, name);
    CadEntityPutLayerID(d, ent, layer);
    return ent;
}

double Coordinate(std::string& rest) { return StrToFloat(NextToken(rest)); }

// The record list is cut as NextCommaField and NextToken cut a copy of each line, but on a
// view of it (10^6 lines are cut per build): date, time and name by commas, then blank
// tokens, where ',', ';' and '"' count as blanks.
bool IsSeparator(char c) { return c == ' ' || c == ',' || c == ';' || c == '"'; }

std::string_view CommaField(std::string_view& v) {
    const std::size_t pos = v.find(',');
    if (pos == std::string_view::npos) {
        if (v.empty()) return "0";
        const std::string_view f = v;
        v = {};
        return f;
    }
    const std::string_view f = v.substr(0, pos);
    v.remove_prefix(pos + 1);
    return f;
}

// " VRS " in the rest of a line once its separators are blanks.
bool HoldsVrs(std::string_view rest) {
    for (std::size_t pos = rest.find("VRS"); pos != std::string_view::npos; pos = rest.find("VRS", pos + 1))
        if (pos > 0 && IsSeparator(rest[pos - 1]) && pos + 3 < rest.size() && IsSeparator(rest[pos + 3])) return true;
    return false;
}

// A drawing to build one piece of the entities in: the layers and point styles of the
// build, no entities. Its model is moved onto the build's afterwards.
CadDrawing PieceDrawing(const CadDrawing& d) {
    CadDrawing p;
    p.layers = d.layers;
    p.pointStyles = d.pointStyles;
    p.currentPointStyle = d.currentPointStyle;
    return p;
}

// Moves the pieces' entities onto the end of d's, in piece order. The current point style
// ends as one pass over all the items would leave it: the last piece's that set one.
void JoinParts(CadDrawing& d, std::vector<CadDrawing>& parts, std::size_t count) {
    const int start = d.currentPointStyle;
    std::size_t total = d.model.entities.size();
    for (std::size_t i = 0; i < count; ++i) total += parts[i].model.entities.size();
    d.model.reserve(total - d.model.entities.size());
    for (std::size_t i = 0; i < count; ++i) {
        CadDrawing& p = parts[i];
        d.model.append(std::move(p.model));
        if (p.currentPointStyle != start) d.currentPointStyle = p.currentPointStyle;
    }
}

// Items [0, n) a batch at a time: each batch is cut into pieces that draw(d, range) builds on
// several threads, each into a drawing of its own, joined onto the build's drawing in order
// after the batch. before(begin, count, pieces) runs on the calling thread ahead of each
// batch. A batch at a time keeps what is held twice (the pieces and the drawing they join)
// to an eighth of the whole; batches no smaller than the pieces' grain keep the threads'
// start-ups and waits few.
constexpr std::size_t kGrainPerPiece = 4096;
constexpr std::size_t kMostBatches = 8;
constexpr std::size_t kTextBytesPerItem = 16;  // room for a point's name

template <class Before, class Draw>
void DrawInBatches(Session& s, Build& b, std::size_t n, Before&& before, Draw&& draw) {
    const std::size_t most = PieceCountFor(n, s.workers, kGrainPerPiece);
    const std::size_t batch = std::max(most * kGrainPerPiece, (n + kMostBatches - 1) / kMostBatches);
    std::vector<CadDrawing> parts;
    for (std::size_t begin = 0; begin < n || begin == 0; begin += batch) {
        const std::size_t count = most <= 1 ? n : std::min(batch, n - begin);
        const std::size_t pieces = PieceCountFor(count, s.workers, kGrainPerPiece);
        before(begin, count, pieces);
        if (pieces <= 1) {
            draw(b.d, PieceRange{0, begin, begin + count});
        } else {
            // The pieces' drawings are used again batch after batch, their room kept.
            if (parts.size() < pieces) parts.resize(pieces, PieceDrawing(b.d));
            // Their room is taken here, on the calling thread, so it comes back to the
            // program's own heap when the build is done.
            for (std::size_t p = 0; p < pieces; ++p) {
                const PieceRange r = PieceOf(count, pieces, p);
                parts[p].model.reserve(r.end - r.begin, kTextBytesPerItem * (r.end - r.begin));
                parts[p].currentPointStyle = b.d.currentPointStyle;
            }
            RunPieces(count, pieces, [&](const PieceRange& r) {
                draw(parts[r.piece], PieceRange{r.piece, begin + r.begin, begin + r.end});
            });
            JoinParts(b.d, parts, pieces);
        }
        if (most <= 1) break;
    }
}

// A record line cut for the drawing: the name and the position, and the text after them.
struct RecordCut {
    std::string_view name, rest;
    double e = 0, n = 0, h = 0;
};

RecordCut CutRecord(std::string_view line) {
    RecordCut r;
    r.rest = line;
    CommaField(r.rest);  // date
    CommaField(r.rest);  // time
    r.name = CommaField(r.rest);
    TokenCursor tokens(r.rest);
    r.e = StrToFloat(tokens.next());
    r.n = StrToFloat(tokens.next());
    r.h = StrToFloat(tokens.next());
    r.rest = tokens.rest();
    return r;
}

struct BasePosition {
    double e = 0, n = 0, h = 0;
};

// Base points and base lines of records [begin, end), the latest base before them given.
template <class Lines>
void DrawRecordRange(CadDrawing& d, const Build& b, const Lines& records, std::size_t begin, std::size_t end,
                     BasePosition base) {
    for (std::size_t i = begin; i < end; ++i) {
        const std::string& line = records[i];
        const RecordCut r = CutRecord(line);
        if (IsBaseLine(line)) {
            base = {r.e, r.n, r.h};
            LabelledPoint(d, "Nir", b.pol, r.e, r.n, r.h, DrawingBaseName(TrimView(r.name)));
            continue;
        }
        // No base yet, or a network solution: no base line.
        if (std::fabs(base.e) <= 0.0005 || HoldsVrs(r.rest)) continue;
        const int ent = CadAddLine(d, base.e, base.n, base.h, r.e, r.n, r.h);
        CadEntityPutLayerID(d, ent, b.baz);
        CadEntityPutLocked(d, ent, 1);
    }
}

// Base points and base lines from the record list, in pieces on several threads. A base
// line holds for the lines after it, so each piece first learns the latest base before it.
template <class Lines>
void DrawRecords(Session& s, Build& b, const Lines& records) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    BasePosition latest;  // the latest base before the batch
    std::vector<BasePosition> baseAt;
    std::vector<std::size_t> lastBase;
    auto before = [&](std::size_t begin, std::size_t count, std::size_t pieces) {
        baseAt.assign(pieces, latest);
        if (pieces <= 1 && begin + count == records.size()) return;  // one piece, nothing after it
        lastBase.assign(pieces, kNone);
        RunPieces(count, pieces, [&](const PieceRange& r) {
            for (std::size_t i = begin + r.end; i > begin + r.begin; --i)
                if (IsBaseLine(records[i - 1])) {
                    lastBase[r.piece] = i - 1;
                    break;
                }
        });
        for (std::size_t p = 0; p < pieces; ++p) {
            baseAt[p] = latest;
            if (lastBase[p] == kNone) continue;
            try {
                const RecordCut r = CutRecord(records[lastBase[p]]);
                latest = {r.e, r.n, r.h};
            } catch (const std::exception&) {
                // The piece holding this line stops at it with the error, before any later piece.
            }
        }
    };
    DrawInBatches(s, b, records.size(), before, [&](CadDrawing& d, const PieceRange& r) {
        DrawRecordRange(d, b, records, r.begin, r.end, baseAt[r.piece]);
    });
}

void DrawPoligon(Build& b, const std::vector<AveragedPoint>& points) {
    for (const AveragedPoint& p : points) {
        const std::string name = Trim(p.name);
        LabelledPoint(b.d, Contains(name, "N.") ? "Nir" : "Pol", b.pol, StrToFloat(p.meanE), StrToFloat(p.meanN),
                      StrToFloat(p.meanH), name);
    }
}

// What the drawing takes of a detail line, cut as DetayRow cuts it (comma fields, "0" past
// the end of the line): the name of column 0 trimmed (field 2 trimmed, blanks as "_"), the
// epochs of column 2 (field 3) and the position of columns 10 to 12 (fields 11 to 13).
struct DetailCut {
    std::string name;
    long long epochs = 0;
    double x = 0, y = 0, z = 0;
};

DetailCut CutDetail(std::string_view line) {
    constexpr std::size_t kFields = 14;
    std::array<std::string_view, kFields> f;
    f.fill("0");
    std::size_t pos = 0;
    for (std::size_t i = 0; i < kFields; ++i) {
        const std::size_t c = line.find(',', pos);
        if (c == std::string_view::npos) {
            f[i] = line.substr(pos);
            break;
        }
        f[i] = line.substr(pos, c - pos);
        pos = c + 1;
    }
    DetailCut d;
    const std::string_view name = TrimView(f[2]);
    d.name = name.find(' ') == std::string_view::npos ? std::string(name) : ReplaceAll(name, " ", "_");
    d.epochs = StrToInt(TrimView(f[3]));
    d.x = StrToFloat(f[11]);
    d.y = StrToFloat(f[12]);
    d.z = StrToFloat(f[13]);
    return d;
}

// The detail points of lines [begin, end); the track's vertices go to `track`.
void DrawDetayRange(CadDrawing& d, const Build& b, const std::vector<std::string>& lines, std::size_t begin,
                    std::size_t end, std::vector<CadVertex>& track) {
    for (std::size_t i = begin; i < end; ++i) {
        const DetailCut p = CutDetail(lines[i]);
        if (Contains(p.name, "TRK_")) {
            track.push_back({p.x, p.y, p.z});
            continue;
        }
        const int ent = CadAddPoint(d, p.x, p.y, p.z);
        CadPointPutText(d, ent, p.name);
        CadEntityPutLayerID(d, ent, b.det);
        if (p.epochs > 1) CadEntityPutColor(d, ent, 5);
    }
}

void DrawDetay(Session& s, Build& b, const std::vector<std::string>& lines) {
    CadSetCurPntStyleByName(b.d, "Pnt");
    std::vector<std::vector<CadVertex>> tracks;  // each piece's track points
    DrawInBatches(
        s, b, lines.size(),
        [&](std::size_t, std::size_t, std::size_t pieces) {
            AppendPieces(b.vertices.v, tracks);  // the batch before's
            tracks.assign(pieces, {});
        },
        [&](CadDrawing& d, const PieceRange& r) {
            DrawDetayRange(d, b, lines, r.begin, r.end, tracks[r.piece]);
        });
    AppendPieces(b.vertices.v, tracks);
    if (!b.vertices.v.empty()) {
        const int ent = CadAddPolyline(b.d, b.vertices, 0, 0);
        CadEntityPutLayerID(b.d, ent, b.trk);
        CadClearVertices(b.vertices);
    }
}

// Puts a finished build in place of the session's drawing.
void PutInPlace(ProjectDrawing& pd, Build& b) {
    CadUpdate(b.d);
    CadExecute(b.e, 102);
    b.d.revision = pd.drawing.revision + 1;
    b.e.showCross = pd.engine.showCross;
    b.e.defaultAccelerators = pd.engine.defaultAccelerators;
    pd.drawing = std::move(b.d);
    pd.engine = std::move(b.e);
    pd.notify();
}

// Runs a build from a drawing hook; a failure is shown and leaves the drawing as it was.
void Guarded(Session& s, void (*build)(Session&, ProjectDrawing&)) {
    ProjectDrawing* pd = SessionDrawing(s);
    if (!pd) return;
    try {
        build(s, *pd);
    } catch (const std::exception& e) {
        s.dialogs().showMessage(ExceptionText(e));
    }
}

}  // namespace

std::string DrawingBaseName(std::string_view name) {
    std::string n(name);
    if (AsciiUpper(n.substr(0, 2)) == "N.") return n;
    if (AsciiUpper(n.substr(0, 2)) == "P.") n.erase(0, 2);
    return "N." + n;
}

void QuonCADCizim(Session& s, ProjectDrawing& pd) {
    Build b{PurgedCopy(pd.drawing), pd.engine, {}};
    SetUp(s, b, true);
    b.d.model.reserve(s.listBox1.size() + s.grids.grid1.points.size() + s.grids.grid2.lines.size());
    // Whether base lines are drawn is decided from the record list itself, so the same job
    // always gives the same drawing (the RTK grid is filled only after this build).
    DrawRecords(s, b, s.listBox1.lines());
    DrawPoligon(b, s.grids.grid1.points);
    DrawDetay(s, b, s.grids.grid2.lines);
    PutInPlace(pd, b);
}

void QuonCADCizim1(Session& s, ProjectDrawing& pd) {
    Build b{PurgedCopy(pd.drawing), pd.engine, {}};
    SetUp(s, b, false);
    for (std::size_t i = 0; i < s.listBox13.size(); ++i) {
        std::string rest = s.listBox13[i];
        const std::string name = NextToken(rest);
        const double e = Coordinate(rest), n = Coordinate(rest), h = Coordinate(rest);
        if (i < 2)
            LabelledPoint(b.d, "Nir", b.pol, e, n, h, name);
        else
            LabelledPoint(b.d, "Bal", b.det, e, n, h, name);
    }
    PutInPlace(pd, b);
}

void ProjectDrawing::purge(Session& s) {
    CadPurge(drawing, 0);
    notify();
}

std::string ProjectDrawing::fileBytes(Session& s, DrawingFormat format) {
    if (events.loadSave) events.loadSave(0, 0);
    std::string bytes;
    switch (format) {
        case DrawingFormat::Vec: bytes = VecFileBytes(drawing); break;
        case DrawingFormat::Dxf: {
            const auto folder = s.tempFolder.empty() ? std::filesystem::temp_directory_path() : s.tempFolder;
            bytes = DxfFileBytes(drawing, folder / "doc.dxf");
            break;
        }
        case DrawingFormat::Plt: bytes = ExportPltBytes(drawing, [&s] { s.events().processPendingEvents(); }); break;
    }
    if (events.loadSave) {
        events.loadSave(1, 100);
        events.loadSave(2, 0);
    }
    return bytes;
}

ProjectDrawing* SessionDrawing(Session& s) { return dynamic_cast<ProjectDrawing*>(s.drawing.get()); }

ProjectDrawing& InstallProjectDrawing(Session& s) {
    auto pd = std::make_shared<ProjectDrawing>();
    Session* sp = &s;  // the drawing is owned by the session and never outlives it
    pd->events.mouseDown = [sp](CadDrawing& d) { OnCadMouseDown(*sp, d); };
    pd->events.mouseMove = [sp](double x, double y) { OnCadMouseMove(*sp, x, y); };
    pd->events.loadSave = [sp](int phase, int percent) { OnCadLoadSave(*sp, phase, percent); };
    pd->events.regen = [sp](int phase, int percent) { OnCadRegen(*sp, phase, percent); };
    pd->events.paint = [sp] { OnCadPaint(*sp); };
    pd->engine.defaultAccelerators = true;  // CadAccelSetDefault
    pd->engine.showCross = true;            // CadSetShowCross(1)
    s.drawing = pd;
    s.grids.later.quonCadCizim = [](Session& x) { Guarded(x, QuonCADCizim); };
    s.grids.later.quonCadCizim1 = [](Session& x) { Guarded(x, QuonCADCizim1); };
    s.grids.later.cadExecute914 = [](Session& x) {
        if (ProjectDrawing* p = SessionDrawing(x)) {
            CadExecute(p->engine, 914);
            p->notify();
        }
    };
    return *pd;
}

void OnCadMouseDown(Session& s, CadDrawing& d) { CadSelClear(d); }

std::string CadCursorText(double x, double y) {
    return PadLeft(FormatFixed(x, 0, 3), 10) + ", " + PadLeft(FormatFixed(y, 0, 3), 10);
}

std::string CadProgressText(int phase, int percent) {
    if (phase == 0) return " 0%";
    if (phase == 1) return std::to_string(percent) + "%";
    return " ";
}

void OnCadMouseMove(Session& s, double x, double y) { s.status().setPanelText(0, CadCursorText(x, y)); }

void OnCadLoadSave(Session& s, int phase, int percent) { s.status().setPanelText(0, CadProgressText(phase, percent)); }

void OnCadRegen(Session& s, int phase, int percent) {
    s.status().setPanelText(0, CadProgressText(phase, percent));
    s.status().repaint();
}

void OnCadPaint(Session&) {}

}  // namespace tv
