#include "database/entities/explode/OdGiDrawObjectForExplode.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiShellFaces.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The vector divided by its length; the Z axis for a zero vector.
OdGeVector3d unitOr(const OdGeVector3d& vector) {
  const double length = vector.length();
  return length > OdGeContext::tol.equalVector() ? vector / length : OdGeVector3d::kZAxis;
}

// A record's fonts equal the style's: font file, big font and typeface (letter case ignored).
bool sameFonts(const OdDbTextStyleTableRecord* record, const OdGiTextStyle& style) {
  OdString typeface;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  record->font(typeface, bold, italic, charset, pitch);
  return record->fileName().compareIgnoringCase(style.fontFileName()) == 0 &&
         record->bigFontFileName().compareIgnoringCase(style.bigFontFileName()) == 0 &&
         typeface.compareIgnoringCase(style.typeface()) == 0 &&
         (typeface.isEmpty() || (bold == style.isBold() && italic == style.isItalic()));
}

} // namespace

OdGiDrawObjectForExplode::OdGiDrawObjectForExplode() {
  setContext(&m_context);
  // Every piece is made whatever its layer or visibility; the viewport draw runs when the world
  // draw leaves work to it.
  setVectorizerFlags(kDrawInvisible | kDrawLayerOff | kDrawHidden);
  output().setDestGeometry(*this);
}

OdGiDrawObjectForExplode::~OdGiDrawObjectForExplode() {
  m_entities.clear();
}

OdResult OdGiDrawObjectForExplode::explode(const OdDbEntity* entity, OdRxObjectPtrArray& entities) {
  if (!entity)
    return eNullObjectPointer;
  m_context.m_pDatabase = entity->database();
  m_entities.clear();
  beginVectorization();
  try {
    doDraw(resetTraitsForDrawable(entity), entity);
  } catch (...) {
    endVectorization();
    throw;
  }
  endVectorization();
  if (m_entities.empty())
    return eCanNotExplodeEntity;
  for (OdDbEntityPtr& made : m_entities)
    entities.append(OdRxObjectPtr(made.get()));
  m_entities.clear();
  return eOk;
}

OdGeMatrix3d OdGiDrawObjectForExplode::modelToWorldTransform() const {
  OdGeMatrix3d transform;
  getModelToWorldTransform(transform);
  return transform;
}

void OdGiDrawObjectForExplode::addEntity(OdDbEntity* entity) {
  OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(entity);
  const OdGiSubEntityTraitsValues& traits = pieceTraits();
  if (traits.m_layer)
    impl->setLayerId(OdDbObjectId(traits.m_layer), false);
  if (traits.m_linetype)
    impl->setLinetypeId(OdDbObjectId(traits.m_linetype), false);
  if (traits.m_material)
    impl->setMaterialId(OdDbObjectId(traits.m_material), false);
  impl->m_entityColor = traits.m_color;
  impl->m_transparency = traits.m_transparency;
  impl->m_lineWeight = OdInt16(traits.m_lineWeight);
  impl->m_linetypeScale = traits.m_linetypeScale;
  m_entities.emplace_back(entity);
}

void OdGiDrawObjectForExplode::circleProc(const OdGePoint3d& center, double radius,
                                          const OdGeVector3d& normal, const OdGeVector3d*) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(circle.get());
  impl->m_center = center;
  impl->m_radius = radius;
  impl->m_normal = unitOr(normal);
  impl->m_thickness = pieceTraits().m_thickness;
  addEntity(circle.get());
}

void OdGiDrawObjectForExplode::circleProc(const OdGePoint3d& firstPoint,
                                          const OdGePoint3d& secondPoint,
                                          const OdGePoint3d& thirdPoint,
                                          const OdGeVector3d* extrusion) {
  OdGiArcByCenter arc;
  if (!odgiArcThroughPoints(firstPoint, secondPoint, thirdPoint, arc)) {
    const OdGePoint3d points[3] = {firstPoint, secondPoint, thirdPoint};
    addPolyline(3, points, nullptr, false);
    return;
  }
  circleProc(arc.center, arc.radius, arc.normal, extrusion);
}

void OdGiDrawObjectForExplode::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                               const OdGePoint3d& end, OdGiArcType arcType,
                                               const OdGeVector3d* extrusion) {
  OdGiArcByCenter arc;
  if (!odgiArcThroughPoints(start, point, end, arc)) {
    const OdGePoint3d points[3] = {start, point, end};
    addPolyline(3, points, nullptr, false);
    return;
  }
  circularArcProc(arc.center, arc.radius, arc.normal, arc.startVector, arc.sweep, arcType,
                  extrusion);
}

void OdGiDrawObjectForExplode::circularArcProc(const OdGePoint3d& center, double radius,
                                               const OdGeVector3d& normal,
                                               const OdGeVector3d& startVector, double sweepAngle,
                                               OdGiArcType arcType, const OdGeVector3d*) {
  const OdDbArcPtr arc = OdDbArc::createObject();
  OdDbArcImpl* impl = OdDbArcImpl::getImpl(arc.get());
  impl->m_center = center;
  impl->m_radius = radius;
  impl->m_normal = unitOr(normal);
  impl->m_thickness = pieceTraits().m_thickness;
  OdGeVector3d start = startVector;
  start.transformBy(OdGeMatrix3d::worldToPlane(impl->m_normal));
  double startAngle = std::atan2(start.y, start.x);
  if (startAngle < 0.0)
    startAngle += kTwoPi;
  impl->m_startAngle = startAngle;
  impl->m_endAngle = std::fmod(startAngle + sweepAngle, kTwoPi);
  if (impl->m_endAngle < 0.0)
    impl->m_endAngle += kTwoPi;
  const OdGePoint3d startPoint = impl->pointAtAngle(impl->m_startAngle);
  const OdGePoint3d endPoint = impl->pointAtAngle(impl->m_endAngle);
  addEntity(arc.get());
  if (arcType == kOdGiArcChord) {
    const OdGePoint3d chord[2] = {endPoint, startPoint};
    addPolyline(2, chord, &normal, false);
  } else if (arcType == kOdGiArcSector) {
    const OdGePoint3d sector[3] = {endPoint, center, startPoint};
    addPolyline(3, sector, &normal, false);
  }
}

void OdGiDrawObjectForExplode::addPolyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                           const OdGeVector3d* normal, bool closed) {
  if (numVertices < 2)
    return;
  const OdGeVector3d plane = normal ? unitOr(*normal) : OdGeVector3d::kZAxis;
  if (numVertices == 2 && !closed) {
    const OdDbLinePtr line = OdDbLine::createObject();
    OdDbLineImpl* impl = OdDbLineImpl::getImpl(line.get());
    impl->m_startPoint = vertexList[0];
    impl->m_endPoint = vertexList[1];
    impl->m_normal = plane;
    impl->m_thickness = pieceTraits().m_thickness;
    addEntity(line.get());
    return;
  }
  // One lightweight polyline when the points lie in a plane of the normal, else lines.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(plane);
  OdGePoint3d first = vertexList[0];
  first.transformBy(toPlane);
  bool planar = true;
  for (OdInt32 index = 1; index < numVertices && planar; ++index) {
    OdGePoint3d point = vertexList[index];
    point.transformBy(toPlane);
    planar = std::fabs(point.z - first.z) <= OdGeContext::tol.equalPoint();
  }
  if (!planar) {
    for (OdInt32 index = 0; index + 1 < numVertices; ++index)
      addPolyline(2, vertexList + index, normal, false);
    if (closed) {
      const OdGePoint3d closing[2] = {vertexList[numVertices - 1], vertexList[0]};
      addPolyline(2, closing, normal, false);
    }
    return;
  }
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(polyline.get());
  impl->m_normal = plane;
  impl->m_elevation = first.z;
  impl->m_closed = closed ? 1 : 0;
  impl->m_thickness = pieceTraits().m_thickness;
  for (OdInt32 index = 0; index < numVertices; ++index) {
    OdGePoint3d point = vertexList[index];
    point.transformBy(toPlane);
    impl->m_vertices.append(OdGePoint2d(point.x, point.y));
  }
  addEntity(polyline.get());
}

void OdGiDrawObjectForExplode::polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                            const OdGeVector3d* normal, const OdGeVector3d*,
                                            OdGsMarker) {
  addPolyline(numVertices, vertexList, normal, false);
}

void OdGiDrawObjectForExplode::polygonProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                           const OdGeVector3d*, const OdGeVector3d*) {
  addPolyline(numVertices, vertexList, nullptr, true);
}

void OdGiDrawObjectForExplode::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                        const OdGePoint3d* vertexList, const OdGiEdgeData*,
                                        const OdGiFaceData* faceData,
                                        const OdGiVertexData* vertexData) {
  if (numRows < 2 || numColumns < 2 || !vertexList)
    return;
  const OdArray<OdInt32> faces = odgiMeshCellFaces(numRows, numColumns);
  shellProc(numRows * numColumns, vertexList, OdInt32(faces.length()), faces.asArrayPtr(), nullptr,
            faceData, vertexData);
}

void OdGiDrawObjectForExplode::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                         OdInt32 faceListSize, const OdInt32* faceList,
                                         const OdGiEdgeData*, const OdGiFaceData*,
                                         const OdGiVertexData*) {
  odgiForEachShellFace(numVertices, vertexList, faceListSize, faceList,
                       [this](const OdArray<OdGePoint3d>& loop) {
                         if (loop.length() >= 3)
                           addPolyline(OdInt32(loop.length()), loop.asArrayPtr(), nullptr, true);
                       });
}

void OdGiDrawObjectForExplode::plineProc(const OdGiPolyline& view, const OdGeMatrix3d* transform,
                                         OdUInt32 fromIndex, OdUInt32 numSegs) {
  const OdUInt32 count = view.numVerts();
  if (fromIndex >= count)
    return;
  // A new polyline of the vertices, bulges and widths of the segments drawn.
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(polyline.get());
  impl->m_normal = view.normal();
  impl->m_elevation = view.elevation();
  impl->m_thickness = view.thickness();
  impl->m_constantWidth = view.getConstantWidth();
  impl->m_plinegen = view.hasPlinegen() ? 1 : 0;
  const OdUInt32 segments = view.isClosed() ? count : count - 1;
  const OdUInt32 last = numSegs ? std::min(segments, fromIndex + numSegs) : segments;
  // A closed polyline drawn whole stays closed; a run of segments ends at its last vertex.
  const bool closed = view.isClosed() && fromIndex == 0 && last == segments;
  const OdUInt32 stop = closed ? count - 1 : last;
  for (OdUInt32 index = fromIndex; index <= stop; ++index) {
    OdGePoint2d point;
    view.getPointAt(index % count, point);
    double startWidth = 0.0;
    double endWidth = 0.0;
    const bool segment = index < last;
    if (segment)
      view.getWidthsAt(index, startWidth, endWidth);
    impl->insertVertex(impl->m_vertices.length(), point, segment ? view.getBulgeAt(index) : 0.0,
                       startWidth, endWidth, 0);
  }
  impl->m_closed = closed ? 1 : 0;
  if (transform && polyline->transformBy(*transform) != eOk)
    return;
  addEntity(polyline.get());
}

void OdGiDrawObjectForExplode::rayProc(const OdGePoint3d& basePoint,
                                       const OdGePoint3d& throughPoint) {
  const OdDbRayPtr ray = OdDbRay::createObject();
  auto* impl = static_cast<OdDbRayImpl*>(OdDbEntityImpl::getImpl(ray.get()));
  impl->m_basePoint = basePoint;
  impl->m_unitDir = unitOr(throughPoint - basePoint);
  addEntity(ray.get());
}

void OdGiDrawObjectForExplode::xlineProc(const OdGePoint3d& firstPoint,
                                         const OdGePoint3d& secondPoint) {
  const OdDbXlinePtr xline = OdDbXline::createObject();
  auto* impl = static_cast<OdDbXlineImpl*>(OdDbEntityImpl::getImpl(xline.get()));
  impl->m_basePoint = firstPoint;
  impl->m_unitDir = unitOr(secondPoint - firstPoint);
  addEntity(xline.get());
}

void OdGiDrawObjectForExplode::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                                    const OdGeVector3d& direction, double height, double width,
                                    double obliquingAngle, const OdString& message) {
  OdGiWorldGeometry::text(position, normal, direction, height, width, obliquingAngle, message);
}

void OdGiDrawObjectForExplode::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                                    const OdGeVector3d& direction, const OdChar* text,
                                    OdInt32 length, bool raw, const OdGiTextStyle* style) {
  if (!text || !style)
    return;
  OdString string = length < 0 ? OdString(text) : OdString(text, length);
  string.trimTrailingSpaces();
  if (string.isEmpty())
    return;
  if (raw)
    string.replaceSubstring(u"%%", u"%%%%");
  OdString prefix;
  if (style->isUnderlined())
    prefix += u"%%U";
  if (style->isOverlined())
    prefix += u"%%O";
  const OdGeVector3d plane = unitOr(normal);
  OdGeVector3d inPlane = direction;
  inPlane.transformBy(OdGeMatrix3d::worldToPlane(plane));
  const double rotation = inPlane.isZeroLength() ? 0.0 : std::atan2(inPlane.y, inPlane.x);

  const OdDbTextPtr made = OdDbText::createObject();
  made->setNormal(plane);
  made->setPosition(position);
  made->setRotation(rotation < 0.0 ? rotation + kTwoPi : rotation);
  if (style->textSize() > 0.0)
    made->setHeight(style->textSize());
  if (style->xScale() > 0.0)
    made->setWidthFactor(style->xScale());
  try {
    made->setOblique(style->obliquingAngle());
  } catch (const OdError&) {
    // Beyond the slant a text can take: drawn upright.
  }
  made->mirrorInX(style->isBackward());
  made->mirrorInY(style->isUpsideDown());
  made->setThickness(pieceTraits().m_thickness);
  made->setTextString(prefix + string);
  OdDbObjectId styleId = textStyleIdFor(*style);
  if (styleId.isNull())
    if (OdDbDatabase* database = OdDbDatabase::cast(m_context.m_pDatabase).get())
      styleId = database->getTextStyleStandardId();
  if (!styleId.isNull())
    made->setTextStyle(styleId);
  // Text is taken before the conveyor, in the drawable's coordinates.
  const OdGeMatrix3d toWorld = modelToWorldTransform();
  if (!toWorld.isEqualTo(OdGeMatrix3d::kIdentity) && made->transformBy(toWorld) != eOk)
    return;
  addEntity(made.get());
}

OdDbObjectId OdGiDrawObjectForExplode::textStyleIdFor(const OdGiTextStyle& style) {
  OdDbDatabase* database = OdDbDatabase::cast(m_context.m_pDatabase).get();
  if (!database)
    return OdDbObjectId();
  const OdDbTextStyleTablePtr table =
      OdDbTextStyleTable::cast(database->getTextStyleTableId().openObjectOrNull().get());
  if (table.isNull())
    return OdDbObjectId();
  if (!style.styleName().isEmpty()) {
    const OdDbObjectId named = table->getAt(style.styleName());
    if (!named.isNull()) {
      const OdDbTextStyleTableRecordPtr record =
          OdDbTextStyleTableRecord::cast(named.openObjectOrNull().get());
      if (!record.isNull() && sameFonts(record.get(), style))
        return named;
    }
  }
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbTextStyleTableRecordPtr record =
        OdDbTextStyleTableRecord::cast(it->getRecord().get());
    if (!record.isNull() && !record->isShapeFile() && sameFonts(record.get(), style))
      return it->getRecordId();
  }
  return OdDbObjectId();
}

OdDbObjectId OdGiDrawObjectForExplode::findOrMakeTextStyle(const OdGiTextStyle& style) {
  const OdDbObjectId found = OdGiDrawObjectForExplode::textStyleIdFor(style);
  OdDbDatabase* database = OdDbDatabase::cast(m_context.m_pDatabase).get();
  if (!found.isNull() || !database)
    return found;
  const OdDbTextStyleTablePtr table = OdDbTextStyleTable::cast(
      database->getTextStyleTableId().openObjectOrNull(OdDb::kForWrite).get());
  if (table.isNull())
    return found;
  const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::createObject();
  OdString fileName = style.fontFileName();
  if (style.isShxFont() && fileName.isEmpty())
    fileName = style.typeface();
  record->setFileName(fileName);
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  const OdString typeface = style.typeface(bold, italic, charset, pitch);
  if (!typeface.isEmpty() && !style.isShxFont())
    record->setFont(typeface, bold, italic, charset, pitch);
  record->setBigFontFileName(style.bigFontFileName());
  record->setIsVertical(style.isVertical());
  record->setIsUpsideDown(style.isUpsideDown());
  record->setIsBackwards(style.isBackward());
  for (int number = 0;; ++number) {
    OdString name;
    name.format(u"EXPLODED%d", number);
    if (table->has(name))
      continue;
    record->setName(name);
    try {
      return table->add(record.get());
    } catch (const OdError& error) {
      if (error.code() != eDuplicateRecordName)
        throw;
    }
  }
}

void OdGiDrawObjectForExplode::draw(const OdGiDrawable* drawable) {
  drawNested(drawable);
}

void OdGiDrawObjectForExplode::drawNested(const OdGiDrawable* drawable) {
  if (const OdDbEntityPtr nested = OdDbEntity::cast(drawable)) {
    if (const OdDbEntityPtr copy = OdDbEntity::cast(nested->cloneObject().get())) {
      const OdGeMatrix3d toWorld = modelToWorldTransform();
      if (toWorld.isEqualTo(OdGeMatrix3d::kIdentity) || copy->transformBy(toWorld) == eOk)
        m_entities.push_back(copy);
      return;
    }
  }
  OdGiBaseVectorizer::draw(drawable);
}

void OdGiDrawObjectForExplodeGeometry::drawNested(const OdGiDrawable* drawable) {
  OdGiBaseVectorizer::draw(drawable);
}

void OdGiDrawObjectForExplodePolylineGeometry::polylineProc(OdInt32 numVertices,
                                                            const OdGePoint3d* vertexList,
                                                            const OdGeVector3d* normal,
                                                            const OdGeVector3d*, OdGsMarker) {
  for (OdInt32 index = 0; index + 1 < numVertices; ++index)
    addPolyline(2, vertexList + index, normal, false);
}

void OdGiDrawObjectForExplodePolylineGeometry::polygonProc(OdInt32 numVertices,
                                                           const OdGePoint3d* vertexList,
                                                           const OdGeVector3d*,
                                                           const OdGeVector3d*) {
  polylineProc(numVertices, vertexList, nullptr, nullptr, -1);
  if (numVertices > 2) {
    const OdGePoint3d closing[2] = {vertexList[numVertices - 1], vertexList[0]};
    addPolyline(2, closing, nullptr, false);
  }
}

void OdGiDrawObjectForExplodePolylineGeometry::plineProc(const OdGiPolyline& view,
                                                         const OdGeMatrix3d* transform,
                                                         OdUInt32 fromIndex, OdUInt32 numSegs) {
  const OdUInt32 count = view.numVerts();
  const OdUInt32 last = numSegs ? std::min(count, fromIndex + numSegs) : count;
  OdGeVector3d normal = view.normal();
  if (transform)
    normal.transformBy(*transform);
  for (OdUInt32 index = fromIndex; index < last; ++index) {
    switch (view.segType(index)) {
    case OdGiPolyline::kLine: {
      OdGeLineSeg3d segment;
      view.getLineSegAt(index, segment);
      if (transform)
        segment.transformBy(*transform);
      const OdGePoint3d ends[2] = {segment.startPoint(), segment.endPoint()};
      addPolyline(2, ends, &normal, false);
      break;
    }
    case OdGiPolyline::kArc: {
      OdGeCircArc3d arc;
      view.getArcSegAt(index, arc);
      if (transform)
        arc.transformBy(*transform);
      // Arcs run counter-clockwise about the polyline's normal: a clockwise segment starts at
      // its end.
      const bool reversed = arc.normal().dotProduct(normal) < 0.0;
      const OdGePoint3d start = reversed ? arc.endPoint() : arc.startPoint();
      circularArcProc(arc.center(), arc.radius(), normal, start - arc.center(),
                      arc.endAng() - arc.startAng(), kOdGiArcSimple, nullptr);
      break;
    }
    case OdGiPolyline::kCoincident:
    case OdGiPolyline::kPoint:
    case OdGiPolyline::kEmpty:
      break;
    }
  }
}

OdResult OdGiDrawObjectForExplodeAsR12::explode(const OdDbEntity* entity,
                                                OdRxObjectPtrArray& entities) {
  const OdUInt32 first = entities.length();
  const OdResult result = OdGiDrawObjectForExplode::explode(entity, entities);
  for (OdUInt32 index = first; index < entities.length(); ++index) {
    if (const OdDbPolylinePtr made = OdDbPolyline::cast(entities[index].get()))
      entities[index] = OdRxObjectPtr(made->convertTo(false).get());
  }
  return result;
}

OdResult OdGiDrawObjectForExplodeBlockRefGeometry::explode(const OdDbEntity* reference,
                                                           OdRxObjectPtrArray& entities) {
  const OdUInt32 first = entities.length();
  const OdResult result = OdGiDrawObjectForExplode::explode(reference, entities);
  for (OdUInt32 index = first; index < entities.length(); ++index) {
    if (const OdDbEntityPtr piece = OdDbEntity::cast(entities[index].get()))
      inheritProperties(piece.get(), reference);
  }
  return result;
}

void OdGiDrawObjectForExplodeBlockRefGeometry::inheritProperties(OdDbEntity* piece,
                                                                 const OdDbEntity* reference) {
  OdDbEntityImpl* pieceImpl = OdDbEntityImpl::getImpl(piece);
  OdDbEntityImpl* referenceImpl = OdDbEntityImpl::getImpl(reference);
  if (OdDbDatabase* database = referenceImpl->database()) {
    const OdDbObjectId layer = pieceImpl->m_layerId;
    if (layer.isNull() || layer == database->getLayerZeroId())
      pieceImpl->setLayerId(referenceImpl->layerId(), false);
    if (pieceImpl->m_linetypeId == database->getLinetypeByBlockId())
      pieceImpl->setLinetypeId(referenceImpl->linetypeId(), false);
  }
  if (pieceImpl->m_entityColor.colorMethod() == OdCmPackedColor::kByBlock)
    pieceImpl->m_entityColor = referenceImpl->m_entityColor;
  if (pieceImpl->m_lineWeight == OdDb::kLnWtByBlock)
    pieceImpl->m_lineWeight = referenceImpl->m_lineWeight;
}
