#include "platform/gdi/internal/PainterSurface.h"

#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinPaintTarget.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace lumdex::gdi {
namespace {

QColor qColorOf(COLORREF color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QBrush qBrushOf(const Paint& paint) {
  if (paint.solid())
    return QBrush(qColorOf(paint.fore));
  QImage tile(8, 8, QImage::Format_ARGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      QColor color = paint.bit(x, y) ? qColorOf(paint.fore)
                                     : (paint.opaque ? qColorOf(paint.back) : QColor(0, 0, 0, 0));
      tile.setPixelColor(x, y, color);
    }
  return QBrush(tile);
}

QRect qRectOf(const RECT& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

QRegion qRegionOf(const ClipRegion& clip) {
  QRegion region;
  for (std::size_t i = 0; i < clip.rows.size(); ++i)
    for (const ClipRegion::Run& run : clip.rows[i])
      region += QRect(run.left, clip.top + static_cast<int>(i), run.right - run.left, 1);
  return region;
}

class QtSurface final : public PainterSurface {
public:
  QtSurface(QPainter& painter, const ClipRegion* clip) : m_painter(painter) {
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(Qt::NoPen);
    // Within what the target clips to itself (a printer's printable area).
    if (clip)
      m_painter.setClipRegion(qRegionOf(*clip),
                              m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  }
  ~QtSurface() override { m_painter.restore(); }

  int width() const override { return m_painter.device()->width(); }
  int height() const override { return m_painter.device()->height(); }

  void fillPolygons(const std::vector<PointList>& polygons, bool winding,
                    const Paint& paint) override {
    QPainterPath path;
    path.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const PointList& polygon : polygons) {
      if (polygon.empty())
        continue;
      path.moveTo(polygon.front().x, polygon.front().y);
      for (std::size_t i = 1; i < polygon.size(); ++i)
        path.lineTo(polygon[i].x, polygon[i].y);
      path.closeSubpath();
    }
    m_painter.fillPath(path, qBrushOf(paint));
  }

  void strokeCosmetic(const std::vector<Figure>& figures, COLORREF color,
                      const std::vector<DWORD>& pattern) override {
    QPen pen(qColorOf(color));
    pen.setCosmetic(true);
    pen.setWidth(0);
    if (!pattern.empty()) {
      QList<qreal> dashes(pattern.begin(), pattern.end());
      if (dashes.size() % 2 == 1)
        dashes.append(QList<qreal>(dashes));
      pen.setDashPattern(dashes);
    }
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    for (const Figure& figure : figures) {
      QPolygonF polygon;
      for (const PointD& point : figure.points)
        polygon << QPointF(point.x, point.y);
      if (figure.closed)
        m_painter.drawPolygon(polygon);
      else
        m_painter.drawPolyline(polygon);
    }
    m_painter.setPen(Qt::NoPen);
  }

  void fillRect(const RECT& rect, const Paint& paint) override {
    m_painter.fillRect(qRectOf(rect), qBrushOf(paint));
  }

  void invertRect(const RECT& rect) override {
    m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    m_painter.fillRect(qRectOf(rect), Qt::white);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }

  void drawImage(double x, double y, double width, double height,
                 const std::vector<std::uint32_t>& pixels, int columns, int rows, Pixels kind,
                 std::uint8_t rop) override {
    // A deep copy: painters that record (print previews, pictures) keep the image beyond this
    // call, and the pixels are the caller's.
    const QImage image =
        QImage(reinterpret_cast<const uchar*>(pixels.data()), columns, rows, columns * 4,
               kind == Pixels::Opaque          ? QImage::Format_RGB32
               : kind == Pixels::Premultiplied ? QImage::Format_ARGB32_Premultiplied
                                               : QImage::Format_ARGB32)
            .copy();
    switch (rop) {
    case 0x88:
      m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      break;
    case 0xEE:
      m_painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
      break;
    case 0x66:
      m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      break;
    default:
      break;
    }
    if (width == columns && height == rows)
      m_painter.drawImage(QPointF(x, y), image);
    else
      m_painter.drawImage(QRectF(x, y, width, height), image);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }

private:
  QPainter& m_painter;
};

} // namespace

std::unique_ptr<PainterSurface> PainterTarget::openSurface(const ClipRegion* clip) {
  QPainter* painter = this->painter();
  if (!painter || !painter->isActive() || !painter->device())
    return nullptr;
  return std::make_unique<QtSurface>(*painter, clip);
}

} // namespace lumdex::gdi
