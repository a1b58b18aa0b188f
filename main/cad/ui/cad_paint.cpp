#include "main/cad/ui/cad_paint.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "main/core/text/text.h"

namespace tv::ui {

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr int kMarkCell = 5;        // one mark per this many pixels square
constexpr int kLineCell = 3;        // line ends closer than this many pixels count as one
constexpr int kLabelCellW = 72;     // one label per cell of this size
constexpr int kLabelCellH = 14;
constexpr int kMarkHalf = 4;        // half the size of a fixed point mark, pixels

// A bit per cell of the view.
class CellBits {
public:
    CellBits(int w, int h, int cell) : cell_(cell), cols_(w / cell + 2), rows_(h / cell + 2) {
        bits_.assign((static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_) + 63) / 64, 0);
    }
    // True the first time a cell is asked for.
    bool take(double x, double y) {
        const int c = static_cast<int>(x) / cell_ + 1, r = static_cast<int>(y) / cell_ + 1;
        if (c < 0 || r < 0 || c >= cols_ || r >= rows_) return false;
        const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(c);
        const std::uint64_t m = std::uint64_t{1} << (i & 63);
        if (bits_[i >> 6] & m) return false;
        bits_[i >> 6] |= m;
        return true;
    }

private:
    int cell_, cols_, rows_;
    std::vector<std::uint64_t> bits_;
};

// Lines already drawn, by their two end cells (a hashed bit set: a rare collision only drops a
// line that is drawn over by a near one anyway).
class LineBits {
public:
    LineBits() : bits_(std::size_t{1} << 16, 0) {}
    bool take(QPointF a, QPointF b) {
        auto q = [](double v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(v / kLineCell)) & 0xFFFF); };
        std::uint64_t k = q(a.x()) | q(a.y()) << 16 | q(b.x()) << 32 | q(b.y()) << 48;
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        const std::size_t i = static_cast<std::size_t>(k & ((std::uint64_t{1} << 22) - 1));
        const std::uint64_t m = std::uint64_t{1} << (i & 63);
        if (bits_[i >> 6] & m) return false;
        bits_[i >> 6] |= m;
        return true;
    }

private:
    std::vector<std::uint64_t> bits_;
};

QColor ColourOf(const CadEngineState& e, int index) {
    if (index < 0 || index > 270) index = 7;
    const CadRgb c = e.colours[static_cast<std::size_t>(index)];
    return QColor(c.r, c.g, c.b);
}

// Block-local coordinates to drawing coordinates.
struct Placement {
    double ox = 0, oy = 0, bx = 0, by = 0, c = 1, s = 0;
    void map(double x, double y, double& wx, double& wy) const {
        const double lx = x - bx, ly = y - by;
        wx = ox + c * lx - s * ly;
        wy = oy + s * lx + c * ly;
    }
    double scale() const { return std::hypot(c, s); }
    double angle() const { return std::atan2(s, c); }
};

class Painter {
public:
    Painter(QPainter& p, const CadDrawing& d, const CadEngineState& e, const CadViewTransform& t)
        : p_(p), d_(d), e_(e), t_(t), marks_(t.size.width(), t.size.height(), kMarkCell) {
        labelRows_ = std::max(1, t.size.height() / kLabelCellH + 2);
        labelCells_.assign(static_cast<std::size_t>((t.size.width() / kLabelCellW + 2) * labelRows_), false);
        w_ = t.size.width();
        h_ = t.size.height();
    }

    void run() {
        p_.fillRect(QRect(QPoint(0, 0), t_.size), ColourOf(e_, 0));
        std::vector<bool> selected;
        if (!d_.selection.empty()) {
            selected.assign(d_.model.entities.size(), false);
            for (auto i : d_.selection)
                if (i < selected.size()) selected[i] = true;
        }
        const Placement none;
        for (std::size_t i = 0; i < d_.model.entities.size(); ++i) {
            const CadEntity& en = d_.model.entities[i];
            const int colour = !selected.empty() && selected[i] ? 261 : CadEffectiveColour(d_, en);
            entity(d_.model, en, colour, none, false, 0);
        }
        flush();
    }

    CadPaintStats stats;

private:
    bool inView(QPointF s, double margin) const {
        return s.x() >= -margin && s.y() >= -margin && s.x() <= w_ + margin && s.y() <= h_ + margin;
    }
    QPointF screen(const Placement& pl, bool placed, double x, double y) const {
        if (!placed) return t_.toScreen(x, y);
        double wx, wy;
        pl.map(x, y, wx, wy);
        return t_.toScreen(wx, wy);
    }
    std::vector<QLineF>& linesOf(int colour) { return lines_[colour]; }

    void mark(QPointF s, int colour, const CadPointStyle* st) {
        if (!marks_.take(s.x(), s.y())) return;
        ++stats.marks;
        auto& l = linesOf(colour);
        const double r = kMarkHalf;
        const int kind = st ? st->mark : 0;
        l.emplace_back(s.x() - r, s.y(), s.x() + r, s.y());
        l.emplace_back(s.x(), s.y() - r, s.x(), s.y() + r);
        if (kind == 2) {  // triangle
            const QPointF a(s.x(), s.y() - r - 1), b(s.x() - r, s.y() + r - 1), c(s.x() + r, s.y() + r - 1);
            l.emplace_back(a, b), l.emplace_back(b, c), l.emplace_back(c, a);
        } else if (kind == 3) {  // square
            const QPointF a(s.x() - r, s.y() - r), b(s.x() + r, s.y() - r), c(s.x() + r, s.y() + r),
                dd(s.x() - r, s.y() + r);
            l.emplace_back(a, b), l.emplace_back(b, c), l.emplace_back(c, dd), l.emplace_back(dd, a);
        } else if (kind == 1) {
            circles_[colour].push_back(s);
        }
    }

    void label(QPointF s, int colour, std::string_view text) {
        if (text.empty()) return;
        const QPointF at(s.x() + kMarkHalf + 2, s.y() - 2);
        const int c = static_cast<int>(at.x()) / kLabelCellW + 1, r = static_cast<int>(at.y()) / kLabelCellH + 1;
        const int cols = w_ / kLabelCellW + 2;
        if (c < 0 || r < 0 || c >= cols || r >= labelRows_) return;
        if (labelCells_[static_cast<std::size_t>(r * cols + c)]) return;
        labelCells_[static_cast<std::size_t>(r * cols + c)] = true;
        texts_.push_back({at, colour, QString::fromUtf8(Cp1254ToUtf8(text))});
        ++stats.labels;
    }

    void line(QPointF a, QPointF b, int colour) {
        // Outside the view on one side: nothing to draw.
        if ((a.x() < 0 && b.x() < 0) || (a.y() < 0 && b.y() < 0) || (a.x() > w_ && b.x() > w_) ||
            (a.y() > h_ && b.y() > h_))
            return;
        if (!lineBits_.take(a, b)) return;
        ++stats.lines;
        linesOf(colour).emplace_back(a, b);
    }

    void entity(const CadEntityList& list, const CadEntity& en, int colour, const Placement& pl, bool placed,
                int depth) {
        switch (en.type) {
            case CadEntityType::Point: {
                const QPointF s = screen(pl, placed, en.x, en.y);
                if (!inView(s, 2 * kMarkHalf)) return;
                const CadPointStyle* st = en.style >= 0 && static_cast<std::size_t>(en.style) < d_.pointStyles.size()
                                              ? &d_.pointStyles[static_cast<std::size_t>(en.style)]
                                              : nullptr;
                mark(s, colour, st);
                if (!st || st->drawMode != 1) label(s, colour, list.text(en));
                return;
            }
            case CadEntityType::Line:
                line(screen(pl, placed, en.x, en.y), screen(pl, placed, en.x2, en.y2), colour);
                return;
            case CadEntityType::Polyline: {
                QPolygonF poly;
                QPointF last(-1e9, -1e9);
                const CadSpan sp = list.span(en);
                for (std::uint32_t i = 0; i < sp.count && sp.first + i < list.vertices.size(); ++i) {
                    const CadVertex& v = list.vertices[sp.first + i];
                    const QPointF s = screen(pl, placed, v.x, v.y);
                    if (std::fabs(s.x() - last.x()) < 1 && std::fabs(s.y() - last.y()) < 1) continue;
                    poly << s;
                    last = s;
                }
                if ((en.flags & kCadClosed) && !poly.isEmpty()) poly << poly.front();
                if (poly.size() > 1 && poly.boundingRect().intersects(QRectF(0, 0, w_, h_)))
                    polylines_.push_back({std::move(poly), colour});
                return;
            }
            case CadEntityType::Circle: {
                const QPointF s = screen(pl, placed, en.x, en.y);
                const double r = en.x2 * t_.scale * (placed ? pl.scale() : 1);
                if (!inView(s, r + 2)) return;
                const double start = (en.y2 + (placed ? pl.angle() : 0)) * kDegrees;
                arcs_.push_back({s, r, (en.flags & kCadArc) ? start : 0, (en.flags & kCadArc) ? en.z2 * kDegrees : 360,
                                 colour});
                return;
            }
            case CadEntityType::Text: {
                const QPointF s = screen(pl, placed, en.x, en.y);
                const double px = en.x2 * t_.scale * (placed ? pl.scale() : 1);
                if (px < 4 || px > 4000 || !inView(s, px * 20)) return;
                bigTexts_.push_back({s, px, -(en.y2 + (placed ? pl.angle() : 0)) * kDegrees, colour,
                                     QString::fromUtf8(Cp1254ToUtf8(list.text(en)))});
                return;
            }
            case CadEntityType::Insert: {
                if (en.style < 0 || static_cast<std::size_t>(en.style) >= d_.blocks.size() || depth > 8) return;
                const CadBlock& b = d_.blocks[static_cast<std::size_t>(en.style)];
                Placement inner;
                double ox, oy;
                if (placed) pl.map(en.x, en.y, ox, oy);
                else ox = en.x, oy = en.y;
                const double sc = en.x2 * (placed ? pl.scale() : 1);
                const double an = en.y2 + (placed ? pl.angle() : 0);
                inner.ox = ox, inner.oy = oy, inner.bx = b.base.x, inner.by = b.base.y;
                inner.c = std::cos(an) * sc, inner.s = std::sin(an) * sc;
                const QPointF s = t_.toScreen(ox, oy);
                if (!inView(s, 200)) return;
                for (const CadEntity& e : b.content.entities) {
                    const int c = e.colour == kCadColourByLayer ? colour : e.colour;
                    entity(b.content, e, c, inner, true, depth + 1);
                }
                return;
            }
        }
    }

    void flush() {
        p_.setRenderHint(QPainter::Antialiasing, false);
        for (auto& [colour, lines] : lines_) {
            p_.setPen(QPen(ColourOf(e_, colour), 0));
            p_.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
        p_.setBrush(Qt::NoBrush);
        for (auto& [colour, centres] : circles_) {
            p_.setPen(QPen(ColourOf(e_, colour), 0));
            for (const QPointF& c : centres) p_.drawEllipse(c, kMarkHalf - 1, kMarkHalf - 1);
        }
        for (const auto& pl : polylines_) {
            p_.setPen(QPen(ColourOf(e_, pl.colour), 0));
            p_.drawPolyline(pl.poly);
        }
        for (const auto& a : arcs_) {
            p_.setPen(QPen(ColourOf(e_, a.colour), 0));
            const QRectF box(a.c.x() - a.r, a.c.y() - a.r, 2 * a.r, 2 * a.r);
            if (a.sweep >= 360) p_.drawEllipse(box);
            else p_.drawArc(box, static_cast<int>(std::lround(a.start * 16)), static_cast<int>(std::lround(a.sweep * 16)));
        }
        QFont f = p_.font();
        f.setPixelSize(11);
        p_.setFont(f);
        for (const auto& t : texts_) {
            p_.setPen(ColourOf(e_, t.colour));
            p_.drawText(t.at, t.text);
        }
        for (const auto& t : bigTexts_) {
            QFont bf = f;
            bf.setPixelSize(std::max(1, static_cast<int>(std::lround(t.px))));
            p_.setFont(bf);
            p_.setPen(ColourOf(e_, t.colour));
            p_.save();
            p_.translate(t.at);
            p_.rotate(t.angle);
            p_.drawText(QPointF(0, 0), t.text);
            p_.restore();
        }
        p_.setFont(f);
    }

    struct Label {
        QPointF at;
        int colour;
        QString text;
    };
    struct BigText {
        QPointF at;
        double px, angle;
        int colour;
        QString text;
    };
    struct Poly {
        QPolygonF poly;
        int colour;
    };
    struct Arc {
        QPointF c;
        double r, start, sweep;
        int colour;
    };

    QPainter& p_;
    const CadDrawing& d_;
    const CadEngineState& e_;
    const CadViewTransform& t_;
    int w_ = 0, h_ = 0;
    CellBits marks_;
    LineBits lineBits_;
    int labelRows_ = 1;
    std::vector<bool> labelCells_;
    std::unordered_map<int, std::vector<QLineF>> lines_;
    std::unordered_map<int, std::vector<QPointF>> circles_;
    std::vector<Label> texts_;
    std::vector<BigText> bigTexts_;
    std::vector<Poly> polylines_;
    std::vector<Arc> arcs_;
};

}  // namespace

CadViewTransform WholeDrawingTransform(const CadDrawing& d, QSize size) {
    CadViewTransform t;
    t.size = size;
    const CadExtents e = CadGetExtents(d);
    if (e.empty) return t;
    t.cx = (e.left + e.right) / 2;
    t.cy = (e.bottom + e.top) / 2;
    const double w = std::max(e.right - e.left, 1e-3), h = std::max(e.top - e.bottom, 1e-3);
    t.scale = std::min(std::max(size.width(), 1) / w, std::max(size.height(), 1) / h) * 0.9;
    return t;
}

CadPaintStats PaintDrawing(QPainter& p, const CadDrawing& d, const CadEngineState& engine, const CadViewTransform& t) {
    Painter painter(p, d, engine, t);
    painter.run();
    return painter.stats;
}

}  // namespace tv::ui
