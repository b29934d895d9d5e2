// Text, shapes, glyph outlines and raster images.

#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "graphics/vectorise/simplifier/OdGiTtfPolyDrawConverter.h"

#include "geometry/polygon/OdGePolygon.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiShellFaces.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/extents/OdGiTextExtents.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <vector>

namespace {

// With this draw flag a filled polygon comes out as a fill in the secondary colour followed by an
// outline, so ImageFrameScope takes the flag off while an image frame is drawn.
constexpr OdUInt32 kContourFill = 0x8000;
constexpr OdUInt32 kTypefaceGlyphs = 0x100000;
// A font flag: its glyphs stay filled when the text has no extrusion.
constexpr OdUInt32 kFilledGlyphsFont = 0x200;
const OdCmPackedColor kImageFrameColor(0xC2FFFFFFu);

// The typeface-glyph traits (fill type, draw flag 0x100000, the drawing-text flag) for the
// duration of a text, set back on every way out.
class TypefaceTextScope {
public:
  // The drawing-text flag goes up even when there are no traits. The fill type and the glyph bit
  // are both changed before the one onTraitsModified call, so the context is not told of a
  // half-made state.
  TypefaceTextScope(OdGiConveyorContext* drawContext, OdGiSubEntityTraits* traits,
                    OdUInt8& drawingText, bool filled)
      : m_pDrawCtx(drawContext), m_pTraits(traits), m_drawingText(drawingText) {
    m_drawingText = 1;
    if (!m_pTraits)
      return;
    m_fillType = m_pTraits->fillType();
    m_pTraits->setFillType(filled ? kOdGiFillAlways : kOdGiFillNever);
    m_pTraits->setDrawFlags(m_pTraits->drawFlags() | kTypefaceGlyphs);
    if (m_pDrawCtx)
      m_pDrawCtx->onTraitsModified();
  }
  ~TypefaceTextScope() {
    m_drawingText = 0;
    if (!m_pTraits)
      return;
    m_pTraits->setFillType(m_fillType);
    // Works on the flags as they are now, not on a saved copy, so other draw flags changed while
    // the text was drawn are kept.
    m_pTraits->setDrawFlags(m_pTraits->drawFlags() & ~kTypefaceGlyphs);
    if (m_pDrawCtx)
      m_pDrawCtx->onTraitsModified();
  }
  // A copy would run the destructor a second time and could put the old fill type back in the
  // middle of a text.
  TypefaceTextScope(const TypefaceTextScope&) = delete;
  TypefaceTextScope& operator=(const TypefaceTextScope&) = delete;

private:
  OdGiConveyorContext* m_pDrawCtx;
  OdGiSubEntityTraits* m_pTraits;
  OdUInt8& m_drawingText;
  OdGiFillType m_fillType = kOdGiFillNever;
};

// The white image-frame traits and render mode 0, set back on every way out.
class ImageFrameScope {
public:
  // The mode is taken as a reference and also copied into m_savedMode before the body overwrites
  // it, so the destructor can put it back in the simplifier.
  ImageFrameScope(OdGiConveyorContext* drawContext, OdGiSubEntityTraits* traits,
                  OdInt32& renderMode)
      : m_pDrawCtx(drawContext), m_pTraits(traits), m_renderMode(renderMode),
        m_savedMode(renderMode) {
    if (m_pTraits) {
      m_color = m_pTraits->trueColor();
      m_fillType = m_pTraits->fillType();
      m_selectionFlags = m_pTraits->selectionFlags();
      m_pTraits->setTrueColor(kImageFrameColor);
      m_pTraits->setFillType(kOdGiFillAlways);
      const OdUInt32 drawFlags = m_pTraits->drawFlags();
      // m_contourFill remembers that the flag was really set; without it the destructor would give
      // the flag to traits that never had it.
      if (drawFlags & kContourFill) {
        m_pTraits->setDrawFlags(drawFlags & ~kContourFill);
        m_contourFill = true;
      }
      // Flags already at 1 are not written. The destructor makes the same test on the saved value,
      // so it writes back only what was changed here.
      if (m_selectionFlags != 1)
        m_pTraits->setSelectionFlags(1);
      if (m_pDrawCtx)
        m_pDrawCtx->onTraitsModified();
    }
    // Stands outside the traits block because the frame is drawn in mode 0 even when there are no
    // traits.
    m_renderMode = 0;
  }
  ~ImageFrameScope() {
    m_renderMode = m_savedMode;
    if (!m_pTraits)
      return;
    m_pTraits->setTrueColor(m_color);
    m_pTraits->setFillType(m_fillType);
    if (m_contourFill)
      m_pTraits->setDrawFlags(m_pTraits->drawFlags() | kContourFill);
    if (m_selectionFlags != 1)
      m_pTraits->setSelectionFlags(m_selectionFlags);
    if (m_pDrawCtx)
      m_pDrawCtx->onTraitsModified();
  }
  ImageFrameScope(const ImageFrameScope&) = delete;
  ImageFrameScope& operator=(const ImageFrameScope&) = delete;

private:
  OdGiConveyorContext* m_pDrawCtx;
  OdGiSubEntityTraits* m_pTraits;
  OdInt32& m_renderMode;
  OdInt32 m_savedMode;
  OdCmPackedColor m_color;
  OdGiFillType m_fillType = kOdGiFillNever;
  OdUInt8 m_selectionFlags = 0;
  bool m_contourFill = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Text and shapes

void OdGiGeometrySimplifier::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                      const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                      bool raw, const OdGiTextStyle* style,
                                      const OdGeVector3d* extrusion) {
  if (!m_pDrawCtx || !style)
    return;
  // Comes before the check of the GiContext, so the draw context hears of the text position even
  // when nothing is drawn afterwards.
  m_pDrawCtx->onTextProcessing(position, u, v);
  OdGiContext* context = m_pDrawCtx->giContext();
  if (!context)
    return;
  // textProc and textProcEx call each other. This test sends the text on only with a style, a
  // context, render mode 0 and quick text; textProcEx sends it back only when one of these is
  // lacking. The two conditions must stay exact opposites, or the calls would never end.
  if (m_renderMode == 0 && context->quickTextMode()) {
    textProcEx(position, u, v, text, length, raw, style, extrusion, nullptr);
    return;
  }
  if (style->isShxFont()) {
    OdGiFillTraitsSaver saver(m_pDrawCtx, m_pTraits, OdDb::LineWeight(0), kOdGiFillNever);
    const OdFont* font = style->font();
    // The current line weight is passed in again, so only the fill changes. Extruded text keeps
    // its fill type, and a style without a font counts as one whose glyphs are not filled. The
    // saver restores the traits when it leaves this block, after drawText has returned.
    if (m_pTraits && !extrusion && (!font || !(font->flags() & kFilledGlyphsFont)))
      saver.set(m_pTraits->lineWeight(), kOdGiFillNever, nullptr);
    context->drawText(this, position, u, v, text, length, raw, style, extrusion);
    return;
  }
  // For typeface fonts the context's text fill mode decides the fill, whatever the entity's own
  // fill type is. The scope has to live until drawText returns, since the glyphs are drawn inside
  // that call.
  TypefaceTextScope scope(m_pDrawCtx, m_pTraits, m_drawingText, context->textFillMode());
  context->drawText(this, position, u, v, text, length, raw, style, extrusion);
}

void OdGiGeometrySimplifier::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                        const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                        bool raw, const OdGiTextStyle* style,
                                        const OdGeVector3d* extrusion,
                                        const OdGeExtents3d* extents) {
  // Without a draw context this becomes null, and the call ends in textProc, which returns at
  // once.
  OdGiContext* context = m_pDrawCtx ? m_pDrawCtx->giContext() : nullptr;
  if (!style || !context || m_renderMode != 0 || !context->quickTextMode()) {
    textProc(position, u, v, text, length, raw, style, extrusion);
    return;
  }
  OdGePoint3d low;
  OdGePoint3d high;
  // Given extents spare the measuring. They are in the text's own axes, x along u and y along v;
  // their z values are not used.
  if (extents) {
    low = extents->minPoint();
    high = extents->maxPoint();
  } else {
    odgiTextExtents(*m_pDrawCtx, *style, text, length, raw ? OdGiContext::kTextRaw : 0, low, high);
  }
  // With position (5,5,0), unit u and v along x and y, low (0,0) and high (10,2), the corners are
  // (5,5), (5,7), (15,7) and (15,5). Longer u and v scale the box with the text.
  const OdGePoint3d origin = position + u * low.x + v * low.y;
  const OdGeVector3d across = u * (high.x - low.x);
  const OdGeVector3d up = v * (high.y - low.y);
  const OdGePoint3d corners[4] = {origin, origin + up, origin + across + up, origin + across};
  // Only the box of SHX text gets a thickness; the box of typeface text stays flat even when an
  // extrusion is given.
  const OdGeVector3d* boxExtrusion = extrusion && style->isShxFont() ? extrusion : nullptr;
  // Nothing has to change for text that is already unfilled, so the context gets no
  // onTraitsModified calls here.
  if (!m_pTraits || m_pTraits->fillType() == kOdGiFillNever) {
    polygonProc(4, corners, nullptr, boxExtrusion);
    return;
  }
  // The box is never filled; the fill type is set back on every way out.
  struct Unfilled {
    OdGiConveyorContext* drawContext;
    OdGiSubEntityTraits* traits;
    OdGiFillType fillType;
    ~Unfilled() {
      traits->setFillType(fillType);
      // Neither pointer needs a null check: the GiContext found above came from the draw context,
      // and the branch before this one has returned when there are no traits.
      drawContext->onTraitsModified();
    }
  } unfilled{m_pDrawCtx, m_pTraits, m_pTraits->fillType()};
  m_pTraits->setFillType(kOdGiFillNever);
  m_pDrawCtx->onTraitsModified();
  polygonProc(4, corners, nullptr, boxExtrusion);
}

void OdGiGeometrySimplifier::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                       const OdGeVector3d& v, int shapeNumber,
                                       const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  if (!m_pDrawCtx || !style)
    return;
  m_pDrawCtx->onTextProcessing(position, u, v);
  OdGiContext* context = m_pDrawCtx->giContext();
  if (!context)
    return;
  OdGiFillTraitsSaver saver(m_pDrawCtx, m_pTraits, OdDb::LineWeight(0), kOdGiFillNever);
  // Unlike textProc, no font flag is asked: a shape without extrusion is always drawn unfilled,
  // while an extruded one keeps the entity's fill type.
  if (m_pTraits && !extrusion)
    saver.set(m_pTraits->lineWeight(), kOdGiFillNever, nullptr);
  context->drawShape(this, position, u, v, shapeNumber, style, extrusion);
}

// ---------------------------------------------------------------------------------------------
// Glyph outlines

OdInt32 OdGiTtfPolyDrawConverter::bezierSegmentCount(double deviation, const OdGePoint3d& p0,
                                                     const OdGePoint3d& p1, const OdGePoint3d& p2,
                                                     const OdGePoint3d& p3) {
  // For control points at x = 0, 1, 2 and 3 the root is 1.732 and the length 0.0866; a deviation
  // of 0.01 then gives ceil(8.66) = 9 segments.
  const double length =
      0.05 * std::sqrt((p1 - p0).lengthSqrd() + (p2 - p1).lengthSqrd() + (p3 - p2).lengthSqrd());
  if (deviation <= 0.0)
    return length == 0.0 ? 2 : 1000;
  double step = deviation;
  // This floor holds the count to about 100000 however small the deviation is, so the cast to
  // OdInt32 at the end cannot overflow for a finite length.
  if (1e-5 * length > step)
    step = 1e-5 * length;
  if (step < 5e-10)
    step = 5e-10;
  const double count = std::ceil(length / step);
  return count < 2.0 ? 2 : OdInt32(count);
}

OdGePoint3d OdGiTtfPolyDrawConverter::bezierPoint(double t, const OdGePoint3d& p0,
                                                  const OdGePoint3d& p1, const OdGePoint3d& p2,
                                                  const OdGePoint3d& p3) {
  // The four weights add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125, so control
  // points at x = 0, 1, 2 and 3 give 1.5.
  const double s = 1.0 - t;
  const double a = s * s * s;
  const double b = 3.0 * t * s * s;
  const double c = 3.0 * t * t * s;
  const double d = t * t * t;
  return OdGePoint3d(a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                     a * p0.y + b * p1.y + c * p2.y + d * p3.y,
                     a * p0.z + b * p1.z + c * p2.z + d * p3.z);
}

bool OdGiTtfPolyDrawConverter::isSamePoint(const OdGePoint3d& a, const OdGePoint3d& b) {
  return std::fabs(a.x - b.x) <= 1e-10 && std::fabs(a.y - b.y) <= 1e-10 &&
         std::fabs(a.z - b.z) <= 1e-10;
}

void OdGiTtfPolyDrawConverter::splitContours(OdInt32 numVertices, OdInt32 faceListSize,
                                             const OdInt32* faceList, const OdUInt8* pointTypes) {
  m_contours.clear();
  odgiWalkShellLoops(numVertices, faceListSize, faceList,
                     [&](OdInt32 count, const OdInt32* indices, OdInt32 size) {
                       // The contour's vertices run on from its first index.
                       const OdInt32 first = indices[0];
                       // The sum is made in 64 bits because a large first index plus the size
                       // could overflow 32 bits and slip past the test.
                       if (OdInt64(first) + size > numVertices)
                         throw OdError(eInvalidIndex);
                       OdInt32 bezier = 0;
                       // Starts at 1 because the first vertex is the starting point whatever its
                       // type. A later move-to (6) also contains bit 4 and sets the mark;
                       // addContour then tells the two apart point by point.
                       for (OdInt32 i = 1; pointTypes && i < size && !bezier; ++i)
                         if (pointTypes[first + i] & kBezierTo)
                           bezier = 1;
                       m_contours.append(Contour{count < 0 ? -1 : 1, first, size, bezier});
                       return true;
                     });
}

void OdGiTtfPolyDrawConverter::appendPoint(const OdGePoint3d& point, OdUInt32 contourStart,
                                           bool always) {
  OdGePoint3dArray& points = *m_pPoints;
  // All contours share one array, so the length is compared with contourStart first: a contour's
  // first point must not be dropped for matching the last point of the contour before it.
  if (always || points.length() == contourStart || !isSamePoint(points.last(), point))
    points.append(point);
}

void OdGiTtfPolyDrawConverter::addContour(const Contour& contour, const OdGePoint3d* vertexList,
                                          const OdUInt8* pointTypes, double deviation) {
  OdGePoint3dArray& points = *m_pPoints;
  const OdUInt32 start = points.length();
  const OdGePoint3d* vertices = vertexList + contour.firstVertex;
  const OdUInt8* types = pointTypes ? pointTypes + contour.firstVertex : nullptr;
  // Contours of straight lines are copied as they are, repeated neighbours included; only a last
  // point equal to the first is removed, since a face closes by itself.
  if (!contour.hasBezier || !types) {
    for (OdInt32 i = 0; i < contour.vertexCount; ++i)
      points.append(vertices[i]);
    if (points.length() - start > 1 && isSamePoint(points.last(), points[start]))
      points.resize(points.length() - 1);
  } else {
    points.append(vertices[0]);
    OdGePoint3d pending[3];
    int collected = 0;
    for (OdInt32 i = 1; i < contour.vertexCount; ++i) {
      const OdUInt8 type = types[i];
      // Move-to is 6 and so has the Bezier bit too; without the second test it would be collected
      // as a control point.
      if ((type & kBezierTo) && type != kMoveTo) {
        pending[collected++] = vertices[i];
        if (collected == 3) {
          // Held as a copy, because the loop below appends points while the curve must keep
          // starting here.
          const OdGePoint3d p0 = points.last();
          const OdInt32 segments =
              bezierSegmentCount(deviation, p0, pending[0], pending[1], pending[2]);
          // Stops short of t = 1: with 4 segments it adds t = 0.25, 0.5 and 0.75, and the end
          // point is then taken from the outline itself, free of rounding.
          for (OdInt32 k = 1; k < segments; ++k)
            appendPoint(bezierPoint(double(k) / segments, p0, pending[0], pending[1], pending[2]),
                        start, false);
          appendPoint(pending[2], start, false);
          collected = 0;
        }
      } else {
        // An unfinished Bezier run ends in straight lines.
        for (int k = 0; k < collected; ++k)
          appendPoint(pending[k], start, false);
        collected = 0;
        appendPoint(vertices[i], start, false);
      }
      // The loop can drop several points lying on the start, but the first test always leaves one
      // point in the contour.
      if (type & kCloseFigure)
        while (points.length() - start > 1 && isSamePoint(points.last(), points[start]))
          points.resize(points.length() - 1);
    }
    // The outline may end after one or two points of a Bezier triple; these are kept as corners
    // instead of being lost.
    for (int k = 0; k < collected; ++k)
      appendPoint(pending[k], start, false);
  }
  OdUInt32 count = points.length() - start;
  if (count == 0)
    return;
  // Has to come before the face entry is written, because added crossing points change the count.
  // The indices below rely on the contour filling consecutive places from start.
  if (odgeIsSelfIntersecting3d(points.asArrayPtr() + start, count))
    count = odgeInsertSelfCrossings(points, start, count);
  // A hole of 4 points starting at index 10 gives -4, 10, 11, 12, 13.
  m_faceList.append(contour.sign * OdInt32(count));
  for (OdUInt32 i = 0; i < count; ++i)
    m_faceList.append(OdInt32(start + i));
}

void OdGiTtfPolyDrawConverter::convert(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                       OdInt32 faceListSize, const OdInt32* faceList,
                                       const OdUInt8* pointTypes, double deviation) {
  // Cleared before the input is checked, so bad input leaves an empty result and not the points of
  // the previous glyph.
  m_pPoints->clear();
  m_faceList.clear();
  if (!vertexList || numVertices <= 0)
    return;
  // All contours are checked before the first point is added, so a bad index throws while the
  // point array is still empty.
  splitContours(numVertices, faceListSize, faceList, pointTypes);
  for (OdUInt32 i = 0; i < m_contours.length(); ++i)
    addContour(m_contours[i], vertexList, pointTypes, deviation);
}

void OdGiGeometrySimplifier::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                             OdInt32 faceListSize, const OdInt32* faceList,
                                             const OdUInt8* pointTypes,
                                             const OdGiFaceData* faceData) {
  if (numVertices <= 0 || !vertexList)
    return;
  // One deviation, taken at the first vertex, serves the whole outline. The check above makes sure
  // that this vertex exists.
  const double chordDeviation = deviation(1, vertexList[0]);
  // The points go into a member of the simplifier, which convert clears at each call, while the
  // face list lives only as long as the converter.
  OdGiTtfPolyDrawConverter converter(m_glyphPoints);
  converter.convert(numVertices, vertexList, faceListSize, faceList, pointTypes, chordDeviation);
  if (m_glyphPoints.isEmpty() || converter.faceList().isEmpty())
    return;
  shellProc(OdInt32(m_glyphPoints.length()), m_glyphPoints.asArrayPtr(),
            OdInt32(converter.faceList().length()), converter.faceList().asArrayPtr(), nullptr,
            faceData, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Raster images

void OdGiGeometrySimplifier::imageTextureBegin(const OdGePoint3d&, const OdGeVector3d&,
                                               const OdGeVector3d&, const OdGiRasterImage*, bool,
                                               double, double, double) {}

void OdGiGeometrySimplifier::imageTextureEnd() {}

void OdGiGeometrySimplifier::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                             const OdGeVector3d& v, const OdGiRasterImage* image,
                                             const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                             bool transparency, double brightness, double contrast,
                                             double fade) {
  if (!image || image->scanLineSize() == 0)
    return;
  imageTextureBegin(origin, u, v, image, transparency, brightness, contrast, fade);
  // Declared before the frame scope and so destroyed after it: the texture ends once the traits
  // are back, also on the early return below and when something throws.
  struct EndHook {
    OdGiGeometrySimplifier& owner;
    ~EndHook() { owner.imageTextureEnd(); }
  } endHook{*this};

  const double width = image->pixelWidth();
  const double height = image->pixelHeight();
  OdGeMatrix3d pixelToWorld;
  // Pixel rows run downwards, so the origin moves to the top and y follows -v. With height 100 and
  // v = (0,1,0), pixel (0,0) lands 100 above the origin and (0,100) on it. The zero z axis does no
  // harm, as the frame points have z = 0.
  pixelToWorld.setCoordSystem(origin + v * height, u, -v, OdGeVector3d(0.0, 0.0, 0.0));
  // The frame in pixel coordinates, each point moved by half a pixel.
  std::vector<OdGePoint2d> frame;
  if (!boundary || numBoundary < 2) {
    // After the half-pixel shift a 640 by 480 image gets the corners (0,0), (0,480), (640,480) and
    // (640,0). With y pointing down, this order runs anticlockwise around u × v, matching the
    // normal below.
    frame = {OdGePoint2d(-0.5, -0.5), OdGePoint2d(-0.5, height - 0.5),
             OdGePoint2d(width - 0.5, height - 0.5), OdGePoint2d(width - 0.5, -0.5)};
  } else if (numBoundary == 2) {
    // Two points are opposite corners of a rectangle.
    const OdGePoint2d& a = boundary[0];
    const OdGePoint2d& b = boundary[1];
    frame = {OdGePoint2d(a.x, a.y), OdGePoint2d(a.x, b.y), OdGePoint2d(b.x, b.y),
             OdGePoint2d(b.x, a.y)};
  } else {
    OdUInt32 count = numBoundary;
    // A repeated closing point would add an edge of no length to the face.
    if (boundary[count - 1].isEqualTo(boundary[0]))
      --count;
    // Mapping y to -v turns the direction of travel around, and taking the points backwards makes
    // up for it.
    for (OdUInt32 i = count; i > 0; --i)
      frame.push_back(boundary[i - 1]);
  }
  for (OdGePoint2d& point : frame)
    point.set(point.x + 0.5, point.y + 0.5);

  ImageFrameScope scope(m_pDrawCtx, m_pTraits, m_renderMode);
  const OdGeVector3d normal = u.crossProduct(v);
  OdGePoint3dArray points;
  OdGeIntArray faces;
  std::vector<OdGeVector3d> normals;
  OdGePoint3dArray world;
  for (const OdGePoint2d& point : frame)
    world.append(pixelToWorld * OdGePoint3d(point.x, point.y, 0.0));
  // Three points cannot cross themselves, so the test starts at four. A crossing frame is drawn as
  // triangles, each with its own normal; any other frame is a single face with one normal.
  if (frame.size() > 3 && odgeIsSelfIntersecting2d(frame.data(), OdUInt32(frame.size()))) {
    const OdUInt32 triangles =
        odgeTriangulateByStrips(frame.data(), OdUInt32(frame.size()), faces, points, pixelToWorld);
    if (triangles == 0)
      return;
    normals.assign(triangles, normal);
  } else {
    points = world;
    faces.append(OdInt32(frame.size()));
    for (OdUInt32 i = 0; i < frame.size(); ++i)
      faces.append(OdInt32(i));
    normals.assign(1, normal);
  }
  OdGiFaceData faceData;
  // Gives a bare pointer into the vector, so normals must already hold one entry per face and must
  // not grow before shellProc returns.
  faceData.setNormals(normals.data());
  shellProc(OdInt32(points.length()), points.asArrayPtr(), OdInt32(faces.length()),
            faces.asArrayPtr(), nullptr, &faceData, nullptr);
}
