#include "main/cad/dxf_export.h"

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tv {

namespace {

constexpr double kDegrees = 57.29577951308232;

// Horizontal and vertical justification of the engine's alignment codes 0 to 8.
void Justification(int align, int& h, int& v) {
    static const int hs[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    static const int vs[9] = {0, 0, 0, 3, 2, 3, 2, 1, 1};
    if (align < 0 || align > 8) align = 0;
    h = hs[align];
    v = vs[align];
}

class Writer {
public:
    Writer(const CadDrawing& d, DL_Dxf& dxf, DL_WriterA& dw) : d_(d), dxf_(dxf), dw_(dw) {}

    void entities(const CadEntityList& list) {
        for (const CadEntity& e : list.entities) entity(list, e);
    }

private:
    DL_Attributes attrib(const CadEntity& e) const {
        const auto id = static_cast<std::size_t>(e.layerId);
        const std::string& layer = id < d_.layers.size() ? d_.layers[id].name : d_.layers[0].name;
        return DL_Attributes(layer, e.colour, 0, "BYLAYER", 1.0);
    }

    void text(const DL_Attributes& a, std::string_view t, double x, double y, double z, double height, double angle,
              int align) {
        int h = 0, v = 0;
        Justification(align, h, v);
        dxf_.writeText(dw_, DL_TextData(x, y, z, x, y, z, height, 1.0, 0, h, v, std::string(t), "STANDARD", angle * kDegrees), a);
    }

    void entity(const CadEntityList& list, const CadEntity& e) {
        const DL_Attributes a = attrib(e);
        switch (e.type) {
            case CadEntityType::Point: {
                dxf_.writePoint(dw_, DL_PointData(e.x, e.y, e.z), a);
                const std::string_view label = list.text(e);
                if (label.empty()) break;
                double height = 1.0, gap = 0.5;
                if (e.style >= 0 && static_cast<std::size_t>(e.style) < d_.pointStyles.size()) {
                    height = d_.pointStyles[static_cast<std::size_t>(e.style)].labelHeight;
                    gap = d_.pointStyles[static_cast<std::size_t>(e.style)].labelGap;
                }
                text(a, label, e.x + gap, e.y + gap, e.z, height, 0, 0);
                break;
            }
            case CadEntityType::Line:
                dxf_.writeLine(dw_, DL_LineData(e.x, e.y, e.z, e.x2, e.y2, e.z2), a);
                break;
            case CadEntityType::Polyline: {
                // Flag 8: a 3D polyline, so every vertex keeps its height; 1: closed.
                const int flags = 8 | ((e.flags & kCadClosed) ? 1 : 0);
                const CadSpan sp = list.span(e);
                dxf_.writePolyline(dw_, DL_PolylineData(static_cast<int>(sp.count), 0, 0, flags), a);
                for (std::uint32_t i = 0; i < sp.count; ++i) {
                    const CadVertex& v = list.vertices[sp.first + i];
                    dxf_.writeVertex(dw_, DL_VertexData(v.x, v.y, v.z, 0));
                }
                dxf_.writePolylineEnd(dw_);
                break;
            }
            case CadEntityType::Circle:
                if (e.flags & kCadArc) {
                    double s = e.y2, en = e.y2 + e.z2;
                    if (s > en) std::swap(s, en);
                    dxf_.writeArc(dw_, DL_ArcData(e.x, e.y, e.z, e.x2, s * kDegrees, en * kDegrees), a);
                } else {
                    dxf_.writeCircle(dw_, DL_CircleData(e.x, e.y, e.z, e.x2), a);
                }
                break;
            case CadEntityType::Text: text(a, list.text(e), e.x, e.y, e.z, e.x2, e.y2, e.align); break;
            case CadEntityType::Insert:
                if (e.style < 0 || static_cast<std::size_t>(e.style) >= d_.blocks.size()) break;
                dxf_.writeInsert(dw_,
                                 DL_InsertData(d_.blocks[static_cast<std::size_t>(e.style)].name, e.x, e.y, e.z, e.x2,
                                               e.x2, e.x2, e.y2 * kDegrees, 1, 1, 0, 0),
                                 a);
                break;
        }
    }

    const CadDrawing& d_;
    DL_Dxf& dxf_;
    DL_WriterA& dw_;
};

}  // namespace

std::string DxfFileBytes(const CadDrawing& d, const std::filesystem::path& scratch) {
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    {
        DL_Dxf dxf;
        const DL_Codes::version version = DL_Codes::AC1009;
        std::unique_ptr<DL_WriterA> dw(dxf.out(scratch.string().c_str(), version));
        if (!dw || dw->openFailed()) throw std::runtime_error(scratch.string() + ": cannot be written");

        dxf.writeHeader(*dw);
        dw->dxfString(9, "$DWGCODEPAGE");
        dw->dxfString(3, "ANSI_1254");
        const CadExtents ext = CadGetExtents(d);
        dw->dxfString(9, "$EXTMIN");
        dw->dxfReal(10, ext.left), dw->dxfReal(20, ext.bottom), dw->dxfReal(30, 0.0);
        dw->dxfString(9, "$EXTMAX");
        dw->dxfReal(10, ext.right), dw->dxfReal(20, ext.top), dw->dxfReal(30, 0.0);
        dw->sectionEnd();

        dw->sectionTables();
        dxf.writeVPort(*dw);
        dw->tableLinetypes(1);
        dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
        dw->tableEnd();
        dw->tableLayers(static_cast<int>(d.layers.size()));
        for (const CadLayer& l : d.layers) {
            const int colour = l.colour >= 1 && l.colour <= 255 ? l.colour : 7;
            dxf.writeLayer(*dw, DL_LayerData(l.name, 0), DL_Attributes("", colour, 0, "CONTINUOUS", 1.0));
        }
        dw->tableEnd();
        dw->tableStyle(1);
        dxf.writeStyle(*dw, DL_StyleData("STANDARD", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
        dw->tableEnd();
        dxf.writeView(*dw);
        dxf.writeUcs(*dw);
        dw->tableAppid(1);
        dxf.writeAppid(*dw, "ACAD");
        dw->tableEnd();
        dw->sectionEnd();

        Writer w(d, dxf, *dw);
        dw->sectionBlocks();
        for (const CadBlock& b : d.blocks) {
            dxf.writeBlock(*dw, DL_BlockData(b.name, 0, b.base.x, b.base.y, b.base.z));
            w.entities(b.content);
            dxf.writeEndBlock(*dw, b.name);
        }
        dw->sectionEnd();

        dw->sectionEntities();
        w.entities(d.model);
        dw->sectionEnd();
        dw->dxfEOF();
        dw->close();
    }
    std::ifstream in(scratch, std::ios::binary);
    if (!in) throw std::runtime_error(scratch.string() + ": cannot be read back");
    std::ostringstream ss;
    ss << in.rdbuf();
    const bool bad = in.bad();
    in.close();
    std::filesystem::remove(scratch, ec);
    if (bad) throw std::runtime_error(scratch.string() + ": cannot be read back");
    return ss.str();
}

}  // namespace tv
