/*
 * Gets a glyph's polylines in two ways so that a test can compare them: directly from a font
 * through a conveyor, or by drawing an entity and sorting its polylines by glyph. In the second
 * way, draw runs the drawable against the recorder's world draw, whose text hands the string to
 * the context along with that same world draw. Drawing that comes back through it lands in the
 * glyph opened by the innermost pushed transform. Glyphs accumulate over successive draws.
 */
#include "database/entities/testsupport/OdTestGlyphRecorder.h"

#include "database/entities/fonts/OdShxFont.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdCodePage.h"

#include <algorithm>

namespace {
class PolylineConveyor : public OdGiConveyorGeometry {
public:
  void polylineProc(OdInt32 count, const OdGePoint3d* points, const OdGeVector3d*,
                    const OdGeVector3d*, OdGsMarker) override {
    glyph.polylines.emplace_back(points, points + count);
  }
  void circularArcProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                       const OdGeVector3d*) override {}
  void circleProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  OdTestDrawnGlyph glyph;
};
} // namespace

OdTestDrawnGlyph odTestGlyphOf(OdFont& font, OdUInt16 code) {
  PolylineConveyor conveyor;
  OdGePoint2d advance;
  // A draw that fails midway returns an empty glyph, so polylines already collected are dropped.
  if (!font.hasCharacter(code) ||
      font.drawCharacterToConveyor(code, advance, &conveyor, OdCharProperties()) != eOk)
    return OdTestDrawnGlyph();
  return conveyor.glyph;
}

bool odTestDrawsGlyph(const OdTestDrawnGlyph& drawn, const OdTestDrawnGlyph& glyph) {
  // An empty glyph matches nothing, otherwise a missing character would match any drawing. The
  // size check must come first because std::equal reads as many drawn polylines as the glyph has:
  // 2 glyph polylines match 3 drawn ones if the first two are equal.
  return !glyph.polylines.empty() && drawn.polylines.size() >= glyph.polylines.size() &&
         std::equal(glyph.polylines.begin(), glyph.polylines.end(), drawn.polylines.begin());
}

OdShxFontPtr odTestReadShxFont(const OdString& path) {
  const OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
  file->open(path, OdFile::kDenyNo, OdFile::kRead, OdFile::kOpenExisting);
  return OdShxFont::createFromStream(file.get());
}

OdUInt16 odTestGbkCode(OdChar character) {
  OdUInt32 code = 0;
  return odrxWideCharToCode(character, CP_ANSI_936, code) == eOk ? static_cast<OdUInt16>(code) : 0;
}

OdTestGlyphRecorder::OdTestGlyphRecorder(OdDbDatabase* database) {
  m_context.setDatabase(database);
}

void OdTestGlyphRecorder::draw(const OdGiDrawable* drawable) {
  if (!drawable)
    return;
  drawable->setAttributes(&m_traits);
  drawable->worldDraw(&m_draw);
}

std::vector<OdTestDrawnGlyph> OdTestGlyphRecorder::glyphs() const {
  std::vector<OdTestDrawnGlyph> drawn;
  for (const OdTestDrawnGlyph& glyph : m_glyphs) {
    // A transform with no polylines directly under it, such as one that only encloses others,
    // leaves an empty entry that is skipped here.
    if (!glyph.polylines.empty())
      drawn.push_back(glyph);
  }
  return drawn;
}

void OdTestGlyphRecorder::Geometry::polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                             const OdGeVector3d*, OdGsMarker) {
  // Polylines outside a pushed transform belong to no glyph and are dropped.
  if (m_owner.m_open.empty() || numVertices <= 0)
    return;
  m_owner.m_glyphs[m_owner.m_open.back()].polylines.emplace_back(vertexList,
                                                                 vertexList + numVertices);
}

void OdTestGlyphRecorder::Geometry::text(const OdGePoint3d&, const OdGeVector3d&,
                                         const OdGeVector3d&, const OdChar* text, OdInt32 length,
                                         bool raw, const OdGiTextStyle* style) {
  if (!style)
    return;
  OdGePoint3d end;
  m_owner.m_context.drawText(&m_owner.m_draw, end, text, length, *style,
                             raw ? OdUInt32(OdGiContext::kTextRaw) : 0u);
}

void OdTestGlyphRecorder::Geometry::pushModelTransform(const OdGeMatrix3d&) {
  m_owner.m_glyphs.emplace_back();
  // Keeps an index, since growing m_glyphs may move its elements. After two nested pushes on an
  // empty recorder, lines go to glyph 1, and after one pop to glyph 0 again.
  m_owner.m_open.push_back(m_owner.m_glyphs.size() - 1);
}

void OdTestGlyphRecorder::Geometry::popModelTransform() {
  if (!m_owner.m_open.empty())
    m_owner.m_open.pop_back();
}
