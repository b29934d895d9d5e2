/*
 * Draws raster images and wipeouts and measures their extents. For an image, the world pass either
 * draws the frame itself or answers false, and the viewport pass then draws the picture, or the
 * source file name in its place, with the frame above or below it. A wipeout is finished in the
 * world pass: a fill in the background colour, then the frame. Both take their outline from
 * getVertices, which also fits the stored pixel vectors and clip boundary to a picture of another
 * size, so code that reads those members for drawing has to run after it.
 */
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdDbRasterVariables.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "database/entities/raster/OdDbRasterImageDef.h"
#include "database/entities/raster/OdDbRasterImageImpl.h"
#include "database/entities/raster/OdDbWipeoutVariables.h"
#include "geometry/polygon/OdGePolygon.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"

#include <optional>
#include <vector>

namespace {

OdDbRasterImageImpl* imageImpl(const OdDbRasterImage* image) {
  return OdDbRasterImageImpl::getImpl(image);
}

// A drawing without a context or without a database gives null, which callers treat as "no
// settings to look up". A database object of another class throws instead of passing for a missing
// one.
OdDbDatabase* contextDatabase(const OdGiCommonDraw* draw) {
  OdGiContext* context = draw->context();
  OdRxObject* database = context ? context->database() : nullptr;
  if (!database)
    return nullptr;
  OdDbDatabase* typed = OdDbDatabase::cast(database).get();
  if (!typed)
    throw OdError_NotThatKindOfClass(database->getRxClass(), OdDbDatabase::classDescriptor());
  return typed;
}

// A null id and an object that cannot be opened both give a null pointer, so callers need a single
// isNull test.
OdDbRasterImageDefPtr openDefinition(const OdDbObjectId& id) {
  if (id.isNull())
    return OdDbRasterImageDefPtr();
  const OdDbObjectPtr object = id.openObjectOrNull();
  return object.isNull() ? OdDbRasterImageDefPtr() : OdDbRasterImageDef::castChecked(object);
}

// Fewer than two points draw nothing, so the viewport pass can hand over the array it left empty.
void drawPolyline(OdGiGeometry& geometry, const OdGePoint3dArray& points) {
  if (points.length() >= 2)
    geometry.polyline(OdInt32(points.length()), points.asArrayPtr(), nullptr, -1);
}

// The first record of the drawing's text style table as a drawing style.
void standardTextStyle(OdDbDatabase* database, OdGiTextStyle& style) {
  // When the table is missing, of another class or empty, the style stays as the caller made it.
  const OdDbObjectPtr table = database->getTextStyleTableId().openObjectOrNull();
  const OdDbSymbolTablePtr symbols = OdDbSymbolTable::cast(table.get());
  if (symbols.isNull())
    return;
  const OdDbSymbolTableIteratorPtr it = symbols->newIterator();
  if (!it->done())
    oddbGetGiTextStyle(it->getRecordId(), style);
}

} // namespace

// Decides whether image frames are drawn. Without a variables object the setting counts as 1 and
// the frame shows; 1 and 2 show it, 3 shows it except while plotting, and other values hide it.
// The raw setting goes out through frameSetting because the caller needs to tell 2 (frame below
// the picture) from 1.
bool oddbRasterFrameShown(OdDbDatabase* database, const OdGiContext* context,
                          OdInt32* frameSetting) {
  OdDbRasterVariablesPtr variables;
  if (database) {
    const OdDbDictionaryPtr named =
        OdDbDictionary::castChecked(database->getNamedObjectsDictionaryId().openObjectOrThrow());
    // An entry of another class (a damaged record a read kept as a proxy) sets nothing.
    variables = OdDbRasterVariables::cast(named->openEntryByName(u"ACAD_IMAGE_VARS"));
  }
  if (variables.isNull()) {
    if (frameSetting)
      *frameSetting = 1;
    return true;
  }
  const OdInt32 setting = variables->imageFrame();
  if (frameSetting)
    *frameSetting = setting;
  switch (setting) {
  case 1:
  case 2:
    return true;
  // A null context counts as not plotting, so the frame shows.
  case 3:
    return !(context && context->isPlotGeneration());
  default:
    return false;
  }
}

// Appends the closed model-space outline without emptying the array first. Although const, it may
// rewrite the image's size, pixel vectors and clip boundary.
void OdDbRasterImage::getVertices(OdGePoint3dArray& vertices) const {
  requireOpenForRead();
  OdDbRasterImageImpl* impl = imageImpl(this);
  // Held to the end, so the rescaling and the reading of the outline happen as one step under the
  // lock.
  const OdDbObjectMutexLock lock(impl, database());
  if (const OdDbRasterImageDefPtr definition = openDefinition(impl->m_imageDefId);
      !definition.isNull() && definition->isLoaded() && !definition->image(true).isNull() &&
      !definition->size().isEqualTo(impl->m_size)) {
    // A picture of another pixel size fills the same frame: the pixel vectors and the clip
    // boundary scale to its pixels.
    const OdGeVector2d size = definition->size();
    // With a stored size of 40 × 20 and a picture of 80 × 40 both factors are 2. A stored size of
    // zero gives factor 1 instead of a division by zero.
    const double sx = impl->m_size.x > 0.0 ? size.x / impl->m_size.x : 1.0;
    const double sy = impl->m_size.y > 0.0 ? size.y / impl->m_size.y : 1.0;
    if (sx > 0.0 && sy > 0.0) {
      // The pixel vector shrinks as the pixel count grows: u goes from 1 to 0.5, and 80 × 0.5 is
      // still 40 units. Clip points are shifted by half a pixel before scaling because the image
      // edge lies at -0.5: 4.5 becomes (4.5 + 0.5) × 2 - 0.5 = 9.5, while -0.5 stays -0.5.
      impl->m_u /= sx;
      impl->m_v /= sy;
      for (OdGePoint2d& point : impl->m_clipBoundary)
        point.set((point.x + 0.5) * sx - 0.5, (point.y + 0.5) * sy - 0.5);
    }
    // Storing the new size makes the next call find equal sizes, so the vectors are not scaled a
    // second time.
    impl->m_size = size;
    if (impl->clipType() == kInvalid)
      impl->setWholeImageClip();
  }
  // Fetched after the rescaling, since the transform depends on the vectors and size changed
  // above.
  OdGeMatrix3d matrix;
  getPixelToModelTransform(matrix);
  const double w = impl->m_size.x;
  const double h = impl->m_size.y;
  OdGePoint2dArray outline;
  if (impl->m_clipping && impl->clipType() != kInvalid && (impl->m_displayOptions & kClip)) {
    outline = impl->clipOutline();
  } else {
    // The whole image as five points, the first repeated to close the outline. It starts at the
    // corner that maps to the image origin.
    outline.append(OdGePoint2d(-0.5, h - 0.5));
    outline.append(OdGePoint2d(w - 0.5, h - 0.5));
    outline.append(OdGePoint2d(w - 0.5, -0.5));
    outline.append(OdGePoint2d(-0.5, -0.5));
    outline.append(OdGePoint2d(-0.5, h - 0.5));
  }
  for (const OdGePoint2d& point : outline)
    vertices.append(matrix * OdGePoint3d(point.x, point.y, 0.0));
}

// With the clip option on, the box encloses the outline from getVertices; otherwise it encloses
// the full image.
OdResult OdDbRasterImage::subGetGeomExtents(OdGeExtents3d& extents) const {
  requireOpenForRead();
  const OdDbRasterImageImpl* impl = imageImpl(this);
  extents = OdGeExtents3d();
  if (impl->m_displayOptions & kClip) {
    OdGePoint3dArray points;
    getVertices(points);
    for (const OdGePoint3d& point : points)
      extents.addPoint(point);
  } else {
    // Starting from the origin, the first expansion covers one edge and the second sweeps that
    // edge along the other, so the four corners end up inside even for a rotated image.
    extents.addPoint(impl->m_origin);
    extents.expandBy(impl->m_u * impl->m_size.x);
    extents.expandBy(impl->m_v * impl->m_size.y);
  }
  return eOk;
}

// True means the drawing is complete; false asks for the viewport pass, which the picture needs
// because its alignment depends on the view.
bool OdDbRasterImage::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  const OdDbRasterImageImpl* impl = imageImpl(this);
  if (!impl->m_imageDefId.isValid())
    return true;
  const OdGiRegenType regen = worldDraw->regenType();
  // Proxy graphics and extents get the outline here even if the picture is switched on.
  if (regen != kOdGiRegenForProxyGraphics && regen != kOdGiRegenForExtents &&
      (impl->m_displayOptions & kShow))
    return false;
  if (OdDbDatabase* database = contextDatabase(worldDraw))
    if (!oddbRasterFrameShown(database, worldDraw->context()))
      return true;
  OdGePoint3dArray points;
  getVertices(points);
  drawPolyline(worldDraw->geometry(), points);
  return true;
}

// Draws in back-to-front order: a frame with setting 2, then the picture or file name, then a
// frame with another setting.
void OdDbRasterImage::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  OdDbRasterImageImpl* impl = imageImpl(this);
  OdDbDatabase* database = contextDatabase(viewportDraw);
  // Without a database this stays -1, which is not 2, so the frame comes last, as for setting 1.
  OdInt32 setting = -1;
  const bool frame =
      database ? oddbRasterFrameShown(database, viewportDraw->context(), &setting) : true;
  const bool show = (impl->m_displayOptions & kShow) != 0;
  OdGiViewportGeometry& geometry = viewportDraw->geometry();
  OdGePoint3dArray points;
  // Also needed when the frame is hidden but the picture shows: the call fits m_u, m_v, m_size and
  // the clip boundary to the picture, and the code below reads them.
  if (frame || show)
    getVertices(points);
  if (frame && setting == 2)
    drawPolyline(geometry, points);

  if (show) {
    const OdDbRasterImageDefPtr definition = openDefinition(impl->m_imageDefId);
    OdGiRasterImagePtr image;
    // Kept apart from the image pointer: a loaded definition without a picture gets its file name
    // drawn, an unloaded one nothing but the frame.
    const bool loaded = !definition.isNull() && definition->isLoaded();
    if (loaded)
      image = definition->image(true);
    if (!image.isNull()) {
      bool aligned = true;
      if (!(impl->m_displayOptions & kShowUnAligned)) {
        const OdGeMatrix3d toEye = viewportDraw->viewport().getWorldToEyeTransform();
        OdGeVector3d u = impl->m_u;
        OdGeVector3d v = impl->m_v;
        u.transformBy(toEye);
        v.transformBy(toEye);
        // Either pairing of the axes passes, and opposite directions count as parallel, so views
        // turned by 90° or 180° keep the picture while 30° drops it.
        aligned = (u.isParallelTo(OdGeVector3d::kXAxis) && v.isParallelTo(OdGeVector3d::kYAxis)) ||
                  (v.isParallelTo(OdGeVector3d::kXAxis) && u.isParallelTo(OdGeVector3d::kYAxis));
      }
      if (aligned) {
        OdGePoint2dArray boundary;
        // An empty boundary goes out as a null pointer, meaning no clipping. An inverted clip is
        // passed as a keyhole polygon built from the current boundary.
        if (impl->m_displayOptions & kClip) {
          if (impl->m_clipInverted) {
            impl->computeInvertedClipBoundary(impl->m_invertedClipBoundary);
            boundary = impl->m_invertedClipBoundary;
          } else {
            boundary = impl->m_clipBoundary;
          }
        }
        geometry.rasterImageDc(impl->m_origin, impl->m_u, impl->m_v, image.get(),
                               boundary.isEmpty() ? nullptr : boundary.asArrayPtr(),
                               boundary.length(), (impl->m_displayOptions & kTransparent) != 0,
                               double(impl->m_brightness), double(impl->m_contrast),
                               double(impl->m_fade));
      }
    } else if (loaded && viewportDraw->regenType() == kOdGiRegenStandardDisplay &&
               this->database()) {
      const OdString name = definition->sourceFileName();
      if (!name.isEmpty()) {
        const OdGeVector3d uAll = impl->m_u * impl->m_size.x;
        const OdGeVector3d vAll = impl->m_v * impl->m_size.y;
        // One character is allotted a height of image width divided by name length: 140 units and
        // 14 characters give 10.
        const double height = uAll.length() / double(name.length());
        OdGiTextStyle style;
        standardTextStyle(this->database(), style);
        // Set after the table's style has been loaded, which could replace it, and before the text
        // is measured with it.
        style.setTextSize(height);
        OdGePoint3d minPoint;
        OdGePoint3d maxPoint;
        viewportDraw->context()->textExtentsByVectorizing(style, name.wideChars(), name.length(), 0,
                                                          minPoint, maxPoint);
        const double half = (maxPoint.x - minPoint.x) / 2.0;
        const OdGeVector3d direction = uAll.normal();
        const OdGeVector3d up = vAll.normal();
        const OdGeVector3d normal = direction.crossProduct(up).normal();
        // From the image centre, back by half the text width and down by half its height: a 60
        // unit high image with text height 10 puts the baseline at 30 - 5 = 25.
        const OdGePoint3d position =
            impl->m_origin + uAll / 2.0 + vAll / 2.0 - direction * half - up * (height / 2.0);
        geometry.text(position, normal, direction, name.wideChars(), name.length(), false, &style);
      }
    }
  }
  if (frame && setting != 2)
    drawPolyline(geometry, points);
}

// Fills the outline with the background colour to cover what lies beneath. A self-crossing clip
// polygon is filled as a triangulated shell, other outlines as one polygon.
bool OdDbWipeout::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  OdDbRasterImageImpl* impl = imageImpl(this);
  const OdGiRegenType regen = worldDraw->regenType();
  OdGeIntArray faces;
  OdGePoint3dArray shellPoints;
  bool shell = false;
  if (regen != kOdGiRegenForExtents && impl->clipType() == kPoly) {
    const OdDbObjectMutexLock lock(impl, database());
    const OdUInt32 stored = impl->m_clipBoundary.length();
    // The stored polygon repeats its first point, hence stored - 1. A triangle is stored as four
    // points and cannot cross itself, so the test starts at five.
    if (stored > 4 && odgeIsSelfIntersecting2d(impl->m_clipBoundary.asArrayPtr(), stored - 1)) {
      OdGeMatrix3d matrix;
      getPixelToModelTransform(matrix);
      // The strips come back already in model space through the matrix. If no triangles result,
      // the fill falls back to the polygon.
      shell = odgeTriangulateByStrips(impl->m_clipBoundary.asArrayPtr(), stored - 1, faces,
                                      shellPoints, matrix) > 0;
    }
  }
  OdDbDatabase* database = contextDatabase(worldDraw);
  // For extents the outline is drawn whatever the frame setting, since no fill is drawn then.
  bool frame = regen == kOdGiRegenForExtents;
  if (!frame) {
    OdDbWipeoutVariablesPtr variables;
    try {
      variables = OdDbWipeoutVariables::openWipeoutVariables(database, OdDb::kForRead);
    } catch (const OdError_NotThatKindOfClass&) {
      // An entry of another class (a damaged record a read kept as a proxy) sets nothing.
    }
    // Without a variables object, which includes drawing without a database, the frame shows.
    frame = variables.isNull() || variables->displayFrame();
  }
  OdGePoint3dArray points;
  if (frame || regen == kOdGiRegenForExtents || !shell)
    getVertices(points);
  OdGiGeometry& geometry = worldDraw->geometry();
  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  auto* context = dynamic_cast<OdGiContextForDbDatabase*>(worldDraw->context());
  if (regen != kOdGiRegenForExtents && context) {
    // The fill is drawn as on screen; the context's flag, which a threaded pass shares, stays.
    std::optional<OdGiContextForDbDatabase::PlotGenerationHeldOff> screenFill;
    if (context->isPlotGeneration())
      screenFill.emplace();
    // The lowest byte is red: 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
    const OdUInt32 background = context->backgroundColor();
    OdCmPackedColor fill;
    fill.setRGB(OdUInt8(background & 0xFF), OdUInt8((background >> 8) & 0xFF),
                OdUInt8((background >> 16) & 0xFF));
    traits.setTrueColor(fill);
    traits.setFillType(kOdGiFillAlways);
    traits.setSelectionFlags(1);
    traits.setDrawFlags(traits.drawFlags() + 0x10000);
    if (shell)
      geometry.shell(OdInt32(shellPoints.length()), shellPoints.asArrayPtr(),
                     OdInt32(faces.length()), faces.asArrayPtr());
    else if (points.length() > 1)
      geometry.polygon(OdInt32(points.length() - 1), points.asArrayPtr());
    // Ended before the frame, which is drawn under the context's own plot state again.
    screenFill.reset();
    if (frame) {
      traits.setTrueColor(entityColor());
      traits.setSelectionFlags(0);
    }
  }
  if (frame)
    drawPolyline(geometry, points);
  return true;
}
