// lumdex-shxfonts: writes the program's SHX fonts.
//   lumdex-shxfonts text OUT            the built-in text font as a shape file
//   lumdex-shxfonts bigfont FONT OUT    a GB 2312 big font from the outline font FONT
//   lumdex-shxfonts shapes OUT          the shapes of the standard complex line types
// The big font holds every character of GB 2312 (the 682 symbols of rows 1-9 and the 6,763 hanzi)
// under its code-page-936 code. Each glyph is the outline of the character: its contours,
// flattened onto the font's grid, drawn as closed polylines of vector bytes and code-9 runs. The
// output depends only on the input font file.

#include "database/entities/fonts/OdBuiltInFontData.h"
#include "runtime/text/OdCodePage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The big font's cell: the outline font's line (ascender to descender) maps onto this many grid
// steps. At 128 the thin strokes of the densest characters stay apart from their neighbours.
constexpr int kCellHeight = 128;
// The largest distance, in grid steps, between a curve and its flattening.
constexpr double kFlatness = 0.4;

// SHX pen codes.
constexpr std::uint8_t kPenDown = 1;
constexpr std::uint8_t kPenUp = 2;
constexpr std::uint8_t kMove = 8;
constexpr std::uint8_t kMoves = 9;

constexpr char kBigFontHeader[] = "AutoCAD-86 bigfont 1.0\r\n\x1A";
// GB 2312 rows 1-9 (symbols) and 16-87 (hanzi): lead bytes 0xA1-0xA9 and 0xB0-0xF7.
constexpr int kFirstLead = 0xA1;
constexpr int kLastLead = 0xF7;

void put16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(Bytes& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

std::uint8_t signedByte(int value) {
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(value));
}

// One shape of a file: its number and its definition (name and bytes).
struct Shape {
  unsigned code;
  Bytes definition;
};

bool writeFile(const std::string& path, const Bytes& bytes) {
  // Written beside the target and renamed, so a failed run leaves no half file behind.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "lumdex-shxfonts: cannot write %s\n", temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "lumdex-shxfonts: cannot rename %s\n", temporary.c_str());
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// ---- The text font.

// The built-in text font's data is the image of a shape file padded with zero bytes; the file
// ends with the last definition its index counts.
int writeTextFont(const std::string& outPath) {
  const std::uint8_t* image = odBuiltInDefaultFont + 6 * odBuiltInDefaultFontShapeCount;
  const std::size_t imageSize = sizeof(odBuiltInDefaultFont) - 6 * odBuiltInDefaultFontShapeCount;
  const auto* headerEnd = static_cast<const std::uint8_t*>(std::memchr(image, 0x1A, 40));
  if (!headerEnd) {
    std::fprintf(stderr, "lumdex-shxfonts: the built-in font has no shape-file header\n");
    return 1;
  }
  std::size_t position = static_cast<std::size_t>(headerEnd - image) + 1;
  const auto word = [&](std::size_t at) { return unsigned(image[at] | (image[at + 1] << 8)); };
  const unsigned count = word(position + 4);
  position += 6;
  std::size_t definitions = 0;
  for (unsigned i = 0; i < count; ++i)
    definitions += word(position + 4 * i + 2);
  const std::size_t size = position + 4 * count + definitions;
  if (size > imageSize) {
    std::fprintf(stderr, "lumdex-shxfonts: the built-in font's index runs past its data\n");
    return 1;
  }
  return writeFile(outPath, Bytes(image, image + size)) ? 0 : 1;
}

// ---- The big font.

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// The contours of one glyph on the grid: font units scaled, curves flattened, points rounded,
// repeated points and straight runs merged.
class ContourCollector {
public:
  ContourCollector(double scale, double yOffset) : m_scale(scale), m_yOffset(yOffset) {}

  bool collect(FT_Outline& outline) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
      static_cast<ContourCollector*>(user)->moveTo(*to);
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
      static_cast<ContourCollector*>(user)->lineTo(*to);
      return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
      static_cast<ContourCollector*>(user)->conicTo(*control, *to);
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* first, const FT_Vector* second, const FT_Vector* to,
                        void* user) {
      static_cast<ContourCollector*>(user)->cubicTo(*first, *second, *to);
      return 0;
    };
    m_contours.clear();
    const bool decomposed = FT_Outline_Decompose(&outline, &funcs, this) == 0;
    finishContour();
    return decomposed;
  }

  const std::vector<std::vector<Point>>& contours() const { return m_contours; }

private:
  struct Exact {
    double x;
    double y;
  };

  Exact onGrid(const FT_Vector& v) const {
    return {static_cast<double>(v.x) * m_scale, (static_cast<double>(v.y) - m_yOffset) * m_scale};
  }

  void moveTo(const FT_Vector& to) {
    finishContour();
    m_current = onGrid(to);
    m_points.push_back(rounded(m_current));
  }
  void lineTo(const FT_Vector& to) { addPoint(onGrid(to)); }
  void conicTo(const FT_Vector& control, const FT_Vector& to) {
    const Exact p0 = m_current;
    const Exact p1 = onGrid(control);
    const Exact p2 = onGrid(to);
    const double deviation = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y) / 4;
    const int steps = stepsFor(deviation);
    for (int i = 1; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const double u = 1 - t;
      addPoint({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
  }
  void cubicTo(const FT_Vector& first, const FT_Vector& second, const FT_Vector& to) {
    const Exact p0 = m_current;
    const Exact p1 = onGrid(first);
    const Exact p2 = onGrid(second);
    const Exact p3 = onGrid(to);
    const double deviation =
        0.75 * std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                        std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    const int steps = stepsFor(deviation);
    for (int i = 1; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const double u = 1 - t;
      addPoint({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
    }
  }

  static int stepsFor(double deviation) {
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation / kFlatness))), 1, 64);
  }
  static Point rounded(const Exact& p) {
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
  }

  void addPoint(const Exact& exact) {
    m_current = exact;
    const Point p = rounded(exact);
    if (m_points.empty() || !(m_points.back() == p))
      m_points.push_back(p);
  }

  void finishContour() {
    std::vector<Point> points = std::move(m_points);
    m_points.clear();
    if (points.size() > 1 && points.back() == points.front())
      points.pop_back();
    // A point in the middle of a straight run adds nothing.
    std::vector<Point> kept;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Point& previous = kept.empty() ? points[points.size() - 1] : kept.back();
      const Point& here = points[i];
      const Point& next = points[(i + 1) % points.size()];
      const long ax = here.x - previous.x, ay = here.y - previous.y;
      const long bx = next.x - here.x, by = next.y - here.y;
      if (points.size() > 2 && ax * by - ay * bx == 0 && ax * bx + ay * by > 0)
        continue;
      kept.push_back(here);
    }
    // Fewer than three corners enclose nothing at this size.
    if (kept.size() >= 3)
      m_contours.push_back(std::move(kept));
  }

  double m_scale;
  double m_yOffset;
  Exact m_current{0, 0};
  std::vector<Point> m_points;
  std::vector<std::vector<Point>> m_contours;
};

// The byte code of one shape: pen moves with the pen tracked on the grid.
class ShapeProgram {
public:
  ShapeProgram() { m_bytes.push_back(0); } // no shape name

  // A closed polyline through the points.
  void contour(const std::vector<Point>& points) {
    penUp();
    moveTo(points.front());
    penDown();
    for (std::size_t i = 1; i <= points.size(); ++i)
      drawTo(points[i % points.size()],
             i == points.size() ? nullptr : &points[(i + 1) % points.size()]);
    closeRun();
  }
  // Ends the shape with the pen up at the next character's start.
  Bytes finish(const Point& advance) {
    penUp();
    moveTo(advance);
    m_bytes.push_back(0);
    return std::move(m_bytes);
  }

private:
  // A move as one vector byte (length 1-15 in one of the 16 directions), or 0.
  static std::uint8_t vectorByte(int dx, int dy) {
    static constexpr int kDirections[16][2] = {
        {2, 0},  {2, 1},   {2, 2},   {1, 2},   {0, 2},  {-1, 2}, {-2, 2}, {-2, 1},
        {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {2, -1}};
    // Directions are stored doubled so that the half steps stay whole.
    const int length = std::max(std::abs(dx), std::abs(dy));
    if (length < 1 || length > 15)
      return 0;
    for (int index = 0; index < 16; ++index) {
      if (kDirections[index][0] * length == 2 * dx && kDirections[index][1] * length == 2 * dy)
        return static_cast<std::uint8_t>((length << 4) | index);
    }
    return 0;
  }

  void penUp() {
    closeRun();
    if (m_penDown)
      m_bytes.push_back(kPenUp);
    m_penDown = false;
  }
  void penDown() {
    m_bytes.push_back(kPenDown);
    m_penDown = true;
  }
  void closeRun() {
    if (!m_inRun)
      return;
    m_bytes.push_back(0);
    m_bytes.push_back(0);
    m_inRun = false;
  }

  // Pen-up travel: vector bytes where they fit, else code-8 steps of at most 127.
  void moveTo(const Point& target) {
    int dx = target.x - m_pen.x;
    int dy = target.y - m_pen.y;
    while (dx != 0 || dy != 0) {
      if (const std::uint8_t vector = vectorByte(dx, dy)) {
        m_bytes.push_back(vector);
        break;
      }
      const int stepX = std::clamp(dx, -127, 127);
      const int stepY = std::clamp(dy, -127, 127);
      m_bytes.push_back(kMove);
      m_bytes.push_back(signedByte(stepX));
      m_bytes.push_back(signedByte(stepY));
      dx -= stepX;
      dy -= stepY;
    }
    m_pen = target;
  }

  // A pen-down segment: a vector byte where it fits (unless that breaks a code-9 run for one
  // segment only), else displacement pairs inside a code-9 run.
  void drawTo(const Point& target, const Point* following) {
    const int dx = target.x - m_pen.x;
    const int dy = target.y - m_pen.y;
    const std::uint8_t vector = vectorByte(dx, dy);
    const bool nextFits =
        following && vectorByte(following->x - target.x, following->y - target.y) != 0;
    if (vector && (!m_inRun || nextFits)) {
      closeRun();
      m_bytes.push_back(vector);
    } else {
      if (!m_inRun) {
        m_bytes.push_back(kMoves);
        m_inRun = true;
      }
      // Long segments are cut into equal parts of at most 127 each way.
      const int parts = (std::max(std::abs(dx), std::abs(dy)) + 126) / 127;
      int doneX = 0;
      int doneY = 0;
      for (int part = 1; part <= parts; ++part) {
        const int x = static_cast<int>(std::lround(static_cast<double>(dx) * part / parts));
        const int y = static_cast<int>(std::lround(static_cast<double>(dy) * part / parts));
        m_bytes.push_back(signedByte(x - doneX));
        m_bytes.push_back(signedByte(y - doneY));
        doneX = x;
        doneY = y;
      }
    }
    m_pen = target;
  }

  Bytes m_bytes;
  Point m_pen;
  bool m_penDown = true; // a shape starts with the pen down
  bool m_inRun = false;
};

// The GB 2312 codes in ascending order: glibc's EUC-CN converter knows exactly that set.
bool gb2312Codes(std::vector<unsigned>& codes) {
  iconv_t converter = iconv_open("UTF-32LE", "GB2312");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "lumdex-shxfonts: iconv knows no GB2312\n");
    return false;
  }
  for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char out[4];
      char* inCursor = in;
      char* outCursor = out;
      std::size_t inLeft = sizeof(in);
      std::size_t outLeft = sizeof(out);
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      if (iconv(converter, &inCursor, &inLeft, &outCursor, &outLeft) !=
              static_cast<std::size_t>(-1) &&
          inLeft == 0)
        codes.push_back(static_cast<unsigned>((lead << 8) | trail));
    }
  }
  iconv_close(converter);
  return true;
}

struct FreeType {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeType() {
    if (face)
      FT_Done_Face(face);
    if (library)
      FT_Done_FreeType(library);
  }
};

int writeBigFont(const std::string& fontPath, const std::string& outPath) {
  std::vector<unsigned> codes;
  if (!gb2312Codes(codes))
    return 1;
  FreeType freeType;
  if (FT_Init_FreeType(&freeType.library) != 0 ||
      FT_New_Face(freeType.library, fontPath.c_str(), 0, &freeType.face) != 0) {
    std::fprintf(stderr, "lumdex-shxfonts: cannot open the font %s\n", fontPath.c_str());
    return 1;
  }
  FT_Face face = freeType.face;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || face->ascender <= face->descender) {
    std::fprintf(stderr, "lumdex-shxfonts: %s has no Unicode outlines\n", fontPath.c_str());
    return 1;
  }
  // The font's line, descender to ascender, fills the cell from the baseline up.
  const double scale = static_cast<double>(kCellHeight) / (face->ascender - face->descender);
  const int cellWidth = static_cast<int>(std::lround(face->units_per_EM * scale));
  ContourCollector collector(scale, face->descender);

  std::vector<Shape> shapes;
  // The font information: a name, then height, 0, modes (horizontal only), width, 0.
  Bytes information = {'h', 'z', 't', 'x', 't', 0};
  information.insert(information.end(),
                     {std::uint8_t(kCellHeight), 0, 0, std::uint8_t(cellWidth), 0});
  shapes.push_back({0, information});
  for (unsigned code : codes) {
    OdChar unit = 0;
    const FT_UInt glyph =
        odrxCodeToWideChar(code, CP_ANSI_936, unit) == eOk ? FT_Get_Char_Index(face, unit) : 0;
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
        !collector.collect(face->glyph->outline)) {
      std::fprintf(stderr, "lumdex-shxfonts: %s has no outline for GB 2312 code %04X\n",
                   fontPath.c_str(), code);
      return 1;
    }
    ShapeProgram program;
    for (const std::vector<Point>& contour : collector.contours())
      program.contour(contour);
    const int advance = static_cast<int>(std::lround(face->glyph->advance.x * scale));
    Bytes definition = program.finish({advance, 0});
    if (definition.size() > 0xFFFF) {
      std::fprintf(stderr, "lumdex-shxfonts: code %04X needs %zu bytes\n", code, definition.size());
      return 1;
    }
    shapes.push_back({code, std::move(definition)});
  }

  // Header; the header word, the index count and one escape range; the index {code, length,
  // file offset}; the definitions.
  Bytes file(kBigFontHeader, kBigFontHeader + sizeof(kBigFontHeader) - 1);
  put16(file, static_cast<unsigned>(shapes.size()));
  put16(file, static_cast<unsigned>(shapes.size()));
  put16(file, 1);
  put16(file, kFirstLead);
  put16(file, kLastLead);
  std::uint32_t offset = static_cast<std::uint32_t>(file.size() + 8 * shapes.size());
  for (const Shape& shape : shapes) {
    put16(file, shape.code);
    put16(file, static_cast<unsigned>(shape.definition.size()));
    put32(file, offset);
    offset += static_cast<std::uint32_t>(shape.definition.size());
  }
  for (const Shape& shape : shapes)
    file.insert(file.end(), shape.definition.begin(), shape.definition.end());
  return writeFile(outPath, file) ? 0 : 1;
}

// ---- The line-type shapes.

// The shapes the standard complex line types draw, under the numbers drawings store for them.
// Each starts at the line's point, one unit wide along the line, and ends where it started; the
// lengths are hundredths of a unit (code 3 divides by 100).
int writeLineTypeShapes(const std::string& outPath) {
  constexpr char kShapesHeader[] = "AutoCAD-86 shapes 1.0\r\n\x1A";
  constexpr std::uint8_t kArc = 12;
  constexpr std::uint8_t kDivide = 3;
  const auto b = [](int value) { return signedByte(value); };
  const std::uint8_t semicircleLeft = signedByte(-127);
  const Shape shapes[] = {
      // A bar across the line, half a unit each side.
      {130, {'T', 'R',    'A',      'C',   'K', '1', 0,      kDivide, 100, kPenUp, kMove,
             0,   b(-50), kPenDown, kMove, 0,   100, kPenUp, kMove,   0,   b(-50), 0}},
      // A peak: up half a unit and down again over the unit.
      {131,
       {'Z', 'I', 'G', 0, kDivide, 100, kPenDown, kMove, 50, 50, kMove, 50, b(-50), kPenUp, kMove,
        b(-100), 0, 0}},
      // A square of one unit standing on the line's middle.
      {132, {'B',      'O',   'X',     0,      kDivide, 100, kPenUp, kMove, 0,       b(-50),
             kPenDown, kMove, 100,     0,      kMove,   0,   100,    kMove, b(-100), 0,
             kMove,    0,     b(-100), kPenUp, kMove,   0,   50,     0}},
      // A circle of one unit's diameter through the line's point.
      {133,
       {'C', 'I', 'R', 'C', '1', 0, kDivide, 100, kPenDown, kArc, 100, 0, 127, kArc, b(-100), 0,
        127, 0}},
      // Half a circle over the line.
      {134,
       {'B', 'A', 'T', 0, kDivide, 100, kPenDown, kArc, 100, 0, semicircleLeft, kPenUp, kMove,
        b(-100), 0, 0}},
  };
  Bytes file(kShapesHeader, kShapesHeader + sizeof(kShapesHeader) - 1);
  put16(file, shapes[0].code);
  put16(file, shapes[std::size(shapes) - 1].code);
  put16(file, static_cast<unsigned>(std::size(shapes)));
  for (const Shape& shape : shapes) {
    put16(file, shape.code);
    put16(file, static_cast<unsigned>(shape.definition.size()));
  }
  for (const Shape& shape : shapes)
    file.insert(file.end(), shape.definition.begin(), shape.definition.end());
  return writeFile(outPath, file) ? 0 : 1;
}

int usage() {
  std::fprintf(stderr, "usage: lumdex-shxfonts text OUT\n"
                       "       lumdex-shxfonts bigfont OUTLINE-FONT OUT\n"
                       "       lumdex-shxfonts shapes OUT\n");
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "text") == 0)
    return writeTextFont(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "shapes") == 0)
    return writeLineTypeShapes(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "bigfont") == 0)
    return writeBigFont(argv[2], argv[3]);
  return usage();
}
