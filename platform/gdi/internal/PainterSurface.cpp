#include "platform/gdi/internal/PainterSurface.h"

#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinPaintTarget.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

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

// The image reduced to `columns` x `rows`, each pixel the darkest of its block channel by channel
// (and the most opaque): a line one pixel wide on paper stays whole, where sampling drops it.
QImage reducedKeepingLines(const QImage& source, int columns, int rows) {
  const QImage straight = source.convertToFormat(QImage::Format_ARGB32);
  QImage reduced(columns, rows, QImage::Format_ARGB32);
  const int width = straight.width();
  const int height = straight.height();
  for (int row = 0; row < rows; ++row) {
    const int top = static_cast<int>(static_cast<std::int64_t>(row) * height / rows);
    const int bottom =
        std::max(top + 1, static_cast<int>(static_cast<std::int64_t>(row + 1) * height / rows));
    auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(row));
    for (int column = 0; column < columns; ++column) {
      const int left = static_cast<int>(static_cast<std::int64_t>(column) * width / columns);
      const int right = std::max(
          left + 1, static_cast<int>(static_cast<std::int64_t>(column + 1) * width / columns));
      int red = 255, green = 255, blue = 255, alpha = 0;
      for (int y = top; y < bottom; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = left; x < right; ++x) {
          const QRgb pixel = in[x];
          red = std::min(red, qRed(pixel));
          green = std::min(green, qGreen(pixel));
          blue = std::min(blue, qBlue(pixel));
          alpha = std::max(alpha, qAlpha(pixel));
        }
      }
      out[column] = qRgba(red, green, blue, alpha);
    }
  }
  return reduced;
}

class QtSurface final : public PainterSurface {
public:
  QtSurface(QPainter& painter, const ClipRegion* clip, double shownScale)
      : m_painter(painter), m_shownScale(shownScale) {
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
    QImage image = QImage(reinterpret_cast<const uchar*>(pixels.data()), columns, rows, columns * 4,
                          kind == Pixels::Opaque          ? QImage::Format_RGB32
                          : kind == Pixels::Premultiplied ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_ARGB32)
                       .copy();
    // Shown smaller than its pixels (drawn over or ANDed): reduced to the pixels it is shown in.
    if (m_shownScale < 1.0 && rop != 0xEE && rop != 0x66) {
      const QTransform transform = m_painter.combinedTransform();
      const int shownColumns = static_cast<int>(
          std::ceil(width * m_shownScale * std::hypot(transform.m11(), transform.m12())));
      const int shownRows = static_cast<int>(
          std::ceil(height * m_shownScale * std::hypot(transform.m21(), transform.m22())));
      if (shownColumns > 0 && shownRows > 0 && shownColumns < columns && shownRows < rows)
        image = reducedKeepingLines(image, shownColumns, shownRows);
    }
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
    if (width == image.width() && height == image.height())
      m_painter.drawImage(QPointF(x, y), image);
    else
      m_painter.drawImage(QRectF(x, y, width, height), image);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }

private:
  QPainter& m_painter;
  double m_shownScale;
};

} // namespace

std::unique_ptr<PainterSurface> PainterTarget::openSurface(const ClipRegion* clip) {
  QPainter* painter = this->painter();
  if (!painter || !painter->isActive() || !painter->device())
    return nullptr;
  return std::make_unique<QtSurface>(*painter, clip, shownScale());
}

} // namespace lumdex::gdi
