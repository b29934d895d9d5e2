#include "platform/gdi/internal/PainterSurface.h"

#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinPaintTarget.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <vector>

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

// Where an image lands on the shown pixel grid: its destination in shown pixels, and the cells
// (whole shown pixels) it touches.
struct ShownCells {
  double left, top, right, bottom;
  int firstColumn, firstRow, columns, rows;
};

ShownCells shownCellsOf(double left, double top, double right, double bottom) {
  // A bound within a millionth of a pixel of a grid line lies on it.
  constexpr double kOnLine = 1e-6;
  ShownCells cells{left, top, right, bottom, 0, 0, 0, 0};
  cells.firstColumn = static_cast<int>(std::floor(left + kOnLine));
  cells.firstRow = static_cast<int>(std::floor(top + kOnLine));
  cells.columns = static_cast<int>(std::ceil(right - kOnLine)) - cells.firstColumn;
  cells.rows = static_cast<int>(std::ceil(bottom - kOnLine)) - cells.firstRow;
  return cells;
}

// The image gathered into the cells: each pixel goes into the cell that holds its centre, each
// cell is the darkest of its pixels channel by channel (and the most opaque), so a line one pixel
// wide stays whole; a cell no pixel falls into is `empty`.
QImage reducedOnCells(const QImage& source, const ShownCells& cells, QRgb empty) {
  const QImage straight = source.convertToFormat(QImage::Format_ARGB32);
  const auto cellsOf = [](int count, double from, double to, int first, int cellCount) {
    std::vector<int> cell(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const double centre = from + (i + 0.5) * (to - from) / count;
      cell[static_cast<std::size_t>(i)] =
          std::clamp(static_cast<int>(std::floor(centre)) - first, 0, cellCount - 1);
    }
    return cell;
  };
  const std::vector<int> columnCell =
      cellsOf(straight.width(), cells.left, cells.right, cells.firstColumn, cells.columns);
  const std::vector<int> rowCell =
      cellsOf(straight.height(), cells.top, cells.bottom, cells.firstRow, cells.rows);
  QImage reduced(cells.columns, cells.rows, QImage::Format_ARGB32);
  reduced.fill(empty);
  std::vector<bool> filled(static_cast<std::size_t>(cells.columns) * cells.rows, false);
  for (int y = 0; y < straight.height(); ++y) {
    const int row = rowCell[static_cast<std::size_t>(y)];
    const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(row));
    for (int x = 0; x < straight.width(); ++x) {
      const int column = columnCell[static_cast<std::size_t>(x)];
      const std::size_t at = static_cast<std::size_t>(row) * cells.columns + column;
      const QRgb pixel = in[x];
      if (!filled[at]) {
        filled[at] = true;
        out[column] = pixel;
        continue;
      }
      const QRgb held = out[column];
      out[column] =
          qRgba(std::min(qRed(held), qRed(pixel)), std::min(qGreen(held), qGreen(pixel)),
                std::min(qBlue(held), qBlue(pixel)), std::max(qAlpha(held), qAlpha(pixel)));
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
      if (transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0 &&
          width > 0 && height > 0 && drawOnShownGrid(x, y, width, height, image, transform, rop))
        return;
      const int shownColumns = static_cast<int>(
          std::ceil(width * m_shownScale * std::hypot(transform.m11(), transform.m12())));
      const int shownRows = static_cast<int>(
          std::ceil(height * m_shownScale * std::hypot(transform.m21(), transform.m22())));
      if (shownColumns > 0 && shownRows > 0 && shownColumns < columns && shownRows < rows)
        image = reducedKeepingLines(image, shownColumns, shownRows);
    }
    setRopMode(rop);
    if (width == image.width() && height == image.height())
      m_painter.drawImage(QPointF(x, y), image);
    else
      m_painter.drawImage(QRectF(x, y, width, height), image);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }

private:
  void setRopMode(std::uint8_t rop) {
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
      m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      break;
    }
  }

  // An image shown smaller than its pixels, unturned, reduced on the grid of the pixels it is
  // shown in (the device's origin on a shown pixel's corner): each reduced pixel is drawn onto
  // exactly one shown pixel, so images drawn side by side (a page printed in tiles) meet without
  // a pixel lost or sampled twice. A shown pixel the image covers only in part keeps the darker
  // of the image's part and what is under it, for the rest of it belongs to a neighbour. False
  // when the image is not shown smaller.
  bool drawOnShownGrid(double x, double y, double width, double height, const QImage& image,
                       const QTransform& transform, std::uint8_t rop) {
    const double scaleX = transform.m11() * m_shownScale;
    const double scaleY = transform.m22() * m_shownScale;
    const double originX = transform.dx() * m_shownScale;
    const double originY = transform.dy() * m_shownScale;
    const ShownCells cells =
        shownCellsOf(x * scaleX + originX, y * scaleY + originY, (x + width) * scaleX + originX,
                     (y + height) * scaleY + originY);
    if (cells.columns <= 0 || cells.rows <= 0 || cells.columns >= image.width() ||
        cells.rows >= image.height())
      return false;
    // Cells no pixel falls into change nothing: transparent, or white where the image is ANDed.
    const QImage reduced = reducedOnCells(image, cells, rop == 0x88 ? 0xFFFFFFFFu : 0u);
    // Reduced columns [c0, c1) and rows [r0, r1) onto their shown pixels.
    const auto draw = [&](int c0, int r0, int c1, int r1) {
      if (c1 <= c0 || r1 <= r0)
        return;
      const double left = (cells.firstColumn + c0 - originX) / scaleX;
      const double top = (cells.firstRow + r0 - originY) / scaleY;
      const double right = (cells.firstColumn + c1 - originX) / scaleX;
      const double bottom = (cells.firstRow + r1 - originY) / scaleY;
      m_painter.drawImage(QRectF(left, top, right - left, bottom - top), reduced,
                          QRectF(c0, r0, c1 - c0, r1 - r0));
    };
    constexpr double kOnLine = 1e-6;
    const int partLeft = cells.left > cells.firstColumn + kOnLine ? 1 : 0;
    const int partTop = cells.top > cells.firstRow + kOnLine ? 1 : 0;
    const int partRight =
        cells.columns > partLeft && cells.right < cells.firstColumn + cells.columns - kOnLine ? 1
                                                                                              : 0;
    const int partBottom =
        cells.rows > partTop && cells.bottom < cells.firstRow + cells.rows - kOnLine ? 1 : 0;
    setRopMode(rop);
    draw(partLeft, partTop, cells.columns - partRight, cells.rows - partBottom);
    if (rop != 0x88)
      m_painter.setCompositionMode(QPainter::CompositionMode_Darken);
    if (partTop)
      draw(0, 0, cells.columns, 1);
    if (partBottom)
      draw(0, cells.rows - 1, cells.columns, cells.rows);
    if (partLeft)
      draw(0, partTop, 1, cells.rows - partBottom);
    if (partRight)
      draw(cells.columns - 1, partTop, cells.columns, cells.rows - partBottom);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
  }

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
