// The end-to-end test's pixel checker: reads the viewer's picture and its map of screen rectangles
// and checks pixel facts. Text places must show glyphs: ink in at least two character cells, no
// cell a hollow rectangle (a missing-glyph box), and not every cell one shape. The drawing view's
// corners must show the model background. A browser tile named "picture:tile.<file>" must show a
// picture in its thumbnail box, one named "text:tile.<file>" only text in the box's middle band.
// "line=", "colour=", "ink=", "tall=", "left=", "rows=", "filled=" and "path=" names check a
// drawing view's picture (see main). Prints each failure; exit status 1 when any.
//   lumdex_e2e_check <picture.png> <ui-map.txt> <name>...

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

int failures = 0;

void fail(const QString& text) {
  std::fprintf(stderr, "e2e: %s\n", text.toUtf8().constData());
  ++failures;
}

// The most frequent colours of the rectangle, most frequent first.
std::vector<QRgb> commonColours(const QImage& image, const QRect& rect) {
  std::map<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      ++counts[image.pixel(x, y) & 0xFFFFFF];
  std::vector<std::pair<int, QRgb>> sorted;
  for (auto [colour, count] : counts)
    sorted.push_back({count, colour});
  std::sort(sorted.rbegin(), sorted.rend());
  std::vector<QRgb> result;
  for (std::size_t i = 0; i < sorted.size() && i < 3; ++i)
    result.push_back(sorted[i].second);
  return result;
}

bool isInk(QRgb pixel, QRgb back) {
  return std::abs(qRed(pixel) - qRed(back)) + std::abs(qGreen(pixel) - qGreen(back)) +
             std::abs(qBlue(pixel) - qBlue(back)) >
         120;
}

// Text drawn on `back`: rows and columns that are nearly all "ink" are other surfaces (borders,
// neighbouring bars, other tabs) and are left out; what remains splits into character cells at
// empty columns. Empty when it holds glyphs, else what is wrong.
QString textProblem(const QImage& image, const QRect& rect, QRgb back) {
  const int w = rect.width();
  const int h = rect.height();
  std::vector<std::vector<bool>> ink(w, std::vector<bool>(h));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      ink[x][y] = isInk(image.pixel(rect.left() + x, rect.top() + y), back);
  std::vector<bool> row(h, true), column(w, false);
  for (int y = 0; y < h; ++y) {
    int count = 0;
    for (int x = 0; x < w; ++x)
      count += ink[x][y];
    row[y] = count * 10 < w * 8;
  }
  const int rows = static_cast<int>(std::count(row.begin(), row.end(), true));
  for (int x = 0; x < w; ++x) {
    int count = 0;
    for (int y = 0; y < h; ++y)
      count += row[y] && ink[x][y];
    column[x] = count > 0 && count * 10 < rows * 8;
    if (!column[x])
      for (int y = 0; y < h; ++y)
        ink[x][y] = false;
  }
  for (int y = 0; y < h; ++y)
    if (!row[y])
      for (int x = 0; x < w; ++x)
        ink[x][y] = false;
  struct Cell {
    int left, right, top, bottom;
  };
  std::vector<Cell> cells;
  const auto addCell = [&](int left, int right) {
    Cell cell{left, right, h, -1};
    for (int cx = left; cx <= right; ++cx)
      for (int y = 0; y < h; ++y)
        if (ink[cx][y]) {
          cell.top = std::min(cell.top, y);
          cell.bottom = std::max(cell.bottom, y);
        }
    cells.push_back(cell);
  };
  for (int x = 0; x < w;) {
    if (!column[x]) {
      ++x;
      continue;
    }
    int left = x;
    int right = x;
    while (x < w && column[x])
      right = x++;
    // Square glyphs that touch (Han characters at small sizes) part at their faintest column.
    while (true) {
      int top = h;
      int bottom = -1;
      for (int cx = left; cx <= right; ++cx)
        for (int y = 0; y < h; ++y)
          if (ink[cx][y]) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      const int height = bottom - top + 1;
      if (height < 6 || (right - left + 1) * 5 < height * 8)
        break;
      int split = -1;
      int least = h + 1;
      for (int cx = left + height * 3 / 5; cx <= right - height * 3 / 5; ++cx) {
        int count = 0;
        for (int y = 0; y < h; ++y)
          count += ink[cx][y];
        if (count < least) {
          least = count;
          split = cx;
        }
      }
      if (split < 0)
        break;
      addCell(left, split - 1);
      left = split + 1;
    }
    addCell(left, right);
  }
  if (cells.size() < 2)
    return QString("%1 character cells").arg(cells.size());
  for (const Cell& cell : cells) {
    if (cell.right - cell.left < 4 || cell.bottom - cell.top < 4)
      continue;
    bool inside = false;
    for (int x = cell.left + 1; x < cell.right && !inside; ++x)
      for (int y = cell.top + 1; y < cell.bottom && !inside; ++y)
        inside = ink[x][y];
    // A box is closed on all four sides; an "L" or a "7" is empty inside too.
    int sides = 0;
    for (int x = cell.left; x <= cell.right; ++x)
      sides += ink[x][cell.top] && ink[x][cell.bottom];
    for (int y = cell.top; y <= cell.bottom; ++y)
      sides += ink[cell.left][y] && ink[cell.right][y];
    const int perimeter = (cell.right - cell.left + 1) + (cell.bottom - cell.top + 1);
    if (!inside && sides * 10 >= perimeter * 8)
      return QString("a hollow rectangle at x %1").arg(rect.left() + cell.left);
  }
  // Cells of different characters differ in a fifth of their pixels; missing-glyph boxes repeat
  // one shape.
  for (std::size_t i = 1; i < cells.size(); ++i) {
    const Cell& a = cells[0];
    const Cell& b = cells[i];
    const int cw = std::max(a.right - a.left, b.right - b.left) + 1;
    const int ch = std::max(a.bottom - a.top, b.bottom - b.top) + 1;
    int different = 0;
    for (int x = 0; x < cw; ++x)
      for (int y = 0; y < ch; ++y) {
        auto at = [&](const Cell& c) {
          const int cx = c.left + x;
          const int cy = c.top + y;
          return cx <= c.right && cy <= c.bottom && ink[cx][cy];
        };
        different += at(a) != at(b);
      }
    if (different * 5 >= cw * ch)
      return QString();
  }
  return "every character cell has one shape";
}

void checkText(const QString& name, const QImage& image, QRect rect) {
  rect = rect.intersected(image.rect());
  if (rect.width() < 4 || rect.height() < 4) {
    fail(name + ": no place");
    return;
  }
  // The text's surface is one of the place's commonest colours.
  QString problem;
  for (QRgb back : commonColours(image, rect)) {
    problem = textProblem(image, rect, back);
    if (problem.isEmpty())
      return;
  }
  fail(name + ": " + problem);
}

// The share of the rectangle's pixels that differ from `back`.
double otherShare(const QImage& image, const QRect& rect, QRgb back) {
  int other = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      other += isInk(image.pixel(x, y), back);
  return rect.isEmpty() ? 0 : double(other) / (rect.width() * rect.height());
}

// A tile of the browser (its thumbnail 6 narrower and 20 lower, 3 from the left, 10 from the top):
// a picture covers a third of the thumbnail box at least, a text tile holds glyphs in its middle
// band and little else.
void checkTile(const QString& name, bool picture, const QImage& image, const QRect& tile) {
  const QRect box = tile.adjusted(3, 10, -3, -10).intersected(image.rect());
  if (box.width() < 8 || box.height() < 8) {
    fail(name + ": no place");
    return;
  }
  // Inside the frame (the list may draw the tile a pixel in from its place).
  const QRgb back = image.pixel(tile.left() + 2, tile.top() + 2) & 0xFFFFFF;
  const double share = otherShare(image, box, back);
  if (picture) {
    if (share < 0.3)
      fail(QString("%1: no picture (%2 of the box)").arg(name).arg(share));
    return;
  }
  if (share > 0.1)
    fail(QString("%1: a picture where text belongs (%2 of the box)").arg(name).arg(share));
  checkText(name, image, QRect(box.left(), tile.center().y() - 12, box.width(), 24));
}

// The view's lit pixels (other than its corner's colour) form one straight line of the given
// screen slope (dy/dx, y down) within 3%: every one within 1.5 px of the line through the two
// farthest apart, and they cover nine tenths of its longer axis.
void checkLine(const QString& name, double slope, const QImage& image, const QRect& rect) {
  const QRgb back = image.pixel(rect.topLeft()) & 0xFFFFFF;
  std::vector<QPoint> lit;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (isInk(image.pixel(x, y), back))
        lit.push_back(QPoint(x, y));
  if (lit.size() < 20) {
    fail(QString("%1: %2 lit pixels, no line").arg(name).arg(lit.size()));
    return;
  }
  const QPoint a = *std::min_element(lit.begin(), lit.end(), [](QPoint p, QPoint q) {
    return p.x() != q.x() ? p.x() < q.x() : p.y() < q.y();
  });
  const QPoint b = *std::max_element(lit.begin(), lit.end(), [](QPoint p, QPoint q) {
    return p.x() != q.x() ? p.x() < q.x() : p.y() < q.y();
  });
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double length = std::hypot(dx, dy);
  if (dx <= 0 || std::abs(dy / dx - slope) > std::abs(slope) * 0.03) {
    fail(QString("%1: slope %2, not %3").arg(name).arg(dx > 0 ? dy / dx : 0.0).arg(slope));
    return;
  }
  for (QPoint p : lit)
    if (std::abs(dx * (a.y() - p.y()) - (a.x() - p.x()) * dy) / length > 1.5) {
      fail(QString("%1: pixel (%2, %3) off the line").arg(name).arg(p.x()).arg(p.y()));
      return;
    }
  if (double(lit.size()) < 0.9 * std::max(std::abs(dx), std::abs(dy)))
    fail(QString("%1: a broken line (%2 pixels)").arg(name).arg(lit.size()));
}

// The view's lit pixels (other than its corner's colour) span a box at least `ratio` times as
// tall as it is wide.
void checkTall(const QString& name, double ratio, const QImage& image, const QRect& rect) {
  const QRgb back = image.pixel(rect.topLeft()) & 0xFFFFFF;
  QRect box;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (isInk(image.pixel(x, y), back))
        box |= QRect(x, y, 1, 1);
  if (box.width() < 10) {
    fail(QString("%1: nothing drawn").arg(name));
    return;
  }
  if (double(box.height()) < ratio * box.width())
    fail(QString("%1: the drawing spans %2 x %3").arg(name).arg(box.width()).arg(box.height()));
}

// Every pixel of the place that differs from its corner's colour lies left of the column at
// `fraction` of its width. Rows and columns lit over half the place or more (the frame of a clip
// boundary, borders) are left out.
void checkLeft(const QString& name, double fraction, const QImage& image, const QRect& rect) {
  const QRgb back = image.pixel(rect.topLeft()) & 0xFFFFFF;
  std::vector<int> rowInk(std::size_t(std::max(rect.height(), 0)));
  std::vector<int> columnInk(std::size_t(std::max(rect.width(), 0)));
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (isInk(image.pixel(x, y), back)) {
        ++rowInk[std::size_t(y - rect.top())];
        ++columnInk[std::size_t(x - rect.left())];
      }
  const int limit = rect.left() + int(std::lround(fraction * rect.width()));
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    if (2 * rowInk[std::size_t(y - rect.top())] >= rect.width())
      continue;
    for (int x = std::max(limit, rect.left()); x <= rect.right(); ++x) {
      if (2 * columnInk[std::size_t(x - rect.left())] >= rect.height())
        continue;
      if (isInk(image.pixel(x, y), back)) {
        fail(QString("%1: lit pixel at (%2, %3)").arg(name).arg(x).arg(y));
        return;
      }
    }
  }
}

// At least `count` pixel rows of the place hold a run of lit pixels (other than its corner's
// colour) `length` px long or longer, all starting and ending in the same columns within 1 px:
// the horizontal lines of a grid.
void checkRows(const QString& name, int count, int length, const QImage& image, const QRect& rect) {
  const QRgb back = image.pixel(rect.topLeft()) & 0xFFFFFF;
  std::vector<std::pair<int, int>> runs;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    int start = -1;
    for (int x = rect.left(); x <= rect.right() + 1; ++x) {
      const bool lit = x <= rect.right() && isInk(image.pixel(x, y), back);
      if (lit && start < 0)
        start = x;
      if (!lit && start >= 0) {
        if (x - start >= length)
          runs.emplace_back(start, x - 1);
        start = -1;
      }
    }
  }
  int best = 0;
  for (const auto& [first, last] : runs) {
    int same = 0;
    for (const auto& [otherFirst, otherLast] : runs)
      same += std::abs(otherFirst - first) <= 1 && std::abs(otherLast - last) <= 1;
    best = std::max(best, same);
  }
  if (best < count)
    fail(QString("%1: %2 rows of one run %3 px long").arg(name).arg(best).arg(length));
}

// At least `count` lit pixels of the place (other than its corner's colour) whose eight
// neighbours are lit too: the inside of filled faces, which lines and strokes a pixel wide lack.
void checkFilled(const QString& name, int count, const QImage& image, const QRect& rect) {
  const QRgb back = image.pixel(rect.topLeft()) & 0xFFFFFF;
  int filled = 0;
  for (int y = rect.top() + 1; y < rect.bottom(); ++y)
    for (int x = rect.left() + 1; x < rect.right(); ++x) {
      bool all = true;
      for (int dy = -1; dy <= 1 && all; ++dy)
        for (int dx = -1; dx <= 1 && all; ++dx)
          all = isInk(image.pixel(x + dx, y + dy), back);
      filled += all;
    }
  if (filled < count)
    fail(QString("%1: %2 filled pixels").arg(name).arg(filled));
}

// Each point along the screen polyline "x,y/x,y/..." (every pixel of its length) has a lit pixel
// of the place (other than its corner's colour) within one pixel.
void checkPath(const QString& name, const QString& points, const QImage& image, const QRect& rect) {
  const QRgb back = image.pixel(rect.topLeft()) & 0xFFFFFF;
  std::vector<QPointF> path;
  for (const QString& point : points.split('/')) {
    const QStringList xy = point.split(',');
    if (xy.size() == 2)
      path.emplace_back(xy[0].toDouble(), xy[1].toDouble());
  }
  if (path.size() < 2) {
    fail(name + ": no path");
    return;
  }
  const auto litNear = [&](QPointF p) {
    for (int y = int(std::lround(p.y())) - 1; y <= int(std::lround(p.y())) + 1; ++y)
      for (int x = int(std::lround(p.x())) - 1; x <= int(std::lround(p.x())) + 1; ++x)
        if (rect.contains(x, y) && isInk(image.pixel(x, y), back))
          return true;
    return false;
  };
  int dark = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const QPointF along = path[i + 1] - path[i];
    const double length = std::hypot(along.x(), along.y());
    for (double s = 0.0; s <= length; s += 1.0)
      dark += !litNear(path[i] + along * (s / std::max(length, 1e-9)));
  }
  if (dark > 0)
    fail(QString("%1: %2 dark points along the path").arg(name).arg(dark));
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s picture.png ui-map.txt name...\n", argv[0]);
    return 2;
  }
  const QImage image =
      QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    fail("no picture");
    return 1;
  }
  QFile file(QString::fromLocal8Bit(argv[2]));
  if (!file.open(QIODevice::ReadOnly)) {
    fail("no map");
    return 1;
  }
  std::map<QString, QRect> places;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QStringList fields = QString::fromUtf8(line).split('\t');
    if (fields.size() == 5)
      places[fields[0]] = QRect(QPoint(fields[1].toInt(), fields[2].toInt()),
                                QPoint(fields[3].toInt() - 1, fields[4].toInt() - 1));
  }
  for (int i = 3; i < argc; ++i) {
    QString name = QString::fromLocal8Bit(argv[i]);
    // "line=<slope>:<place>", "colour=<RRGGBB>:<place>" (5 px inside its top-left corner),
    // "ink=<share>:<place>" (pixels other than its corner's colour), "tall=<ratio>:<place>" (the
    // box of those pixels at least that tall for its width), "left=<fraction>:<place>" (those
    // pixels all left of the column at that fraction of its width, see checkLeft),
    // "rows=<count>x<length>:<place>" (rows of lit pixels of one run, see checkRows),
    // "filled=<count>:<place>" and "path=<x>,<y>/<x>,<y>...:<place>" (see checkFilled, checkPath).
    if (const int colon = name.indexOf(':'); name.contains('=') && colon > 0) {
      const QString kind = name.left(name.indexOf('='));
      const QString value = name.mid(name.indexOf('=') + 1, colon - name.indexOf('=') - 1);
      const auto found = places.find(name.mid(colon + 1));
      if (found == places.end()) {
        fail(name + ": not in the map");
        continue;
      }
      const QRect rect = found->second.intersected(image.rect());
      if (kind == "line") {
        checkLine(name, value.toDouble(), image, rect);
      } else if (kind == "colour") {
        const QRgb seen = image.pixel(rect.topLeft() + QPoint(5, 5)) & 0xFFFFFF;
        if (seen != (value.toUInt(nullptr, 16) & 0xFFFFFF))
          fail(QString("%1: the colour is %2").arg(name).arg(seen, 6, 16, QChar('0')));
      } else if (kind == "left") {
        checkLeft(name, value.toDouble(), image, rect.adjusted(2, 2, -2, -2));
      } else if (kind == "tall") {
        checkTall(name, value.toDouble(), image, rect.adjusted(2, 2, -2, -2));
      } else if (kind == "rows") {
        const QStringList size = value.split('x');
        checkRows(name, size.value(0).toInt(), size.value(1).toInt(), image, rect);
      } else if (kind == "filled") {
        checkFilled(name, value.toInt(), image, rect);
      } else if (kind == "path") {
        checkPath(name, value, image, rect);
      } else if (kind == "ink") {
        const double share = otherShare(image, rect, image.pixel(rect.topLeft()) & 0xFFFFFF);
        if (share < value.toDouble())
          fail(QString("%1: %2 of the place differs from its background").arg(name).arg(share));
      } else {
        fail(name + ": unknown check");
      }
      continue;
    }
    const bool picture = name.startsWith("picture:"), text = name.startsWith("text:");
    if (picture || text)
      name = name.mid(name.indexOf(':') + 1);
    const auto found = places.find(name);
    if (found == places.end()) {
      fail(name + ": not in the map");
      continue;
    }
    if (picture || text) {
      checkTile(name, picture, image, found->second);
      continue;
    }
    if (name == "view") {
      const QRect view = found->second.adjusted(2, 2, -2, -2);
      for (QPoint corner : {view.topLeft(), view.topRight(), view.bottomLeft(), view.bottomRight()})
        if ((image.pixel(corner) & 0xFFFFFF) != 0)
          fail(QString("view: corner (%1, %2) is not black").arg(corner.x()).arg(corner.y()));
      continue;
    }
    checkText(name, image, found->second);
  }
  return failures ? 1 : 0;
}
