/*
 * Writes annotation entities into a drawing's model space and erases them again. Each Add function
 * makes sure that the mark layer exists, builds one entity and hands it to AppendMarkEntity, which
 * appends it and puts it on that layer. The layer is the only link between them: EraseMarkUp takes
 * whatever entity lies on it for mark-up.
 */
#include "app/drawing/MarkUp.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGePoint2d.h"

namespace lumdex::app {

namespace {

// Defaults of the database, appended to model space, on the mark-up layer in colour ByLayer.
OdDbObjectId AppendMarkEntity(OdDbDatabase* database, OdDbEntity* entity) {
  const OdDbBlockTableRecordPtr modelSpace = OdDbBlockTableRecord::castChecked(
      database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  // The defaults come first: they set layer and colour from the database's current settings and
  // would overwrite the calls below. The layer must exist by then, so callers run EnsureMarkLayer
  // beforehand.
  entity->setDatabaseDefaults(database);
  const OdDbObjectId id = modelSpace->appendEntity(entity);
  entity->setLayerByName(kMarkLayerName);
  entity->setColorIndex(256);
  return id;
}

} // namespace

OdDbObjectId EnsureMarkLayer(OdDbDatabase* database) {
  const OdDbSymbolTablePtr layers =
      OdDbSymbolTable::castChecked(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
  // A layer found by name is returned untouched, so it keeps its own colour and repeated calls add
  // no duplicate.
  const OdDbObjectId existing = layers->getAt(kMarkLayerName);
  if (!existing.isNull())
    return existing;
  const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  // The table looks records up by name, so the name is set before the record is added.
  layer->setName(kMarkLayerName);
  layer->setColorIndex(1);
  return layers->add(layer.get());
}

OdDbObjectId GetMarkTextStyle(OdDbDatabase* database, const OdString& fontFile,
                              const OdString& faceName, double textSize, double widthFactor,
                              double priorSize, double obliquingAngle, const OdString& styleName) {
  const OdDbSymbolTablePtr styles = OdDbSymbolTable::castChecked(
      database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite));
  const OdDbObjectId existing = styles->getAt(styleName);
  if (!existing.isNull())
    return existing;
  const OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
  style->setName(styleName);
  style->setIsShapeFile(false);
  const OdDbObjectId id = styles->add(style.get());
  style->setTextSize(textSize);
  style->setXScale(widthFactor);
  style->setLastHeightUsed(priorSize);
  style->setObliquingAngle(obliquingAngle);
  style->setFileName(fontFile);
  if (!faceName.isEmpty())
    style->setFont(faceName, false, false, 0, 34);
  return id;
}

OdDbObjectId AddPenMarkUp(OdDbDatabase* database, const OdArray<OdGePoint3d>& points) {
  // A polyline of fewer than two vertices is no valid entity.
  if (points.length() < 2)
    return OdDbObjectId();
  EnsureMarkLayer(database);
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  // Each vertex goes in at the current count, so its index is valid for setWidthsAt right after.
  // Bulge 0.0 gives straight segments, and z is dropped.
  for (OdUInt32 i = 0; i < points.length(); ++i) {
    polyline->addVertexAt(i, OdGePoint2d(points[i].x, points[i].y), 0.0);
    polyline->setWidthsAt(i, 1.0, 1.0);
  }
  return AppendMarkEntity(database, polyline.get());
}

OdDbObjectId AddLineMarkUp(OdDbDatabase* database, const OdGePoint3d& first,
                           const OdGePoint3d& second) {
  EnsureMarkLayer(database);
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(second);
  line->setEndPoint(first);
  return AppendMarkEntity(database, line.get());
}

OdDbObjectId AddRectangleMarkUp(OdDbDatabase* database, const OdGePoint3d& first,
                                const OdGePoint3d& second) {
  EnsureMarkLayer(database);
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  // For first (0, 0) and second (4, 2) the corners run (4, 2), (4, 0), (0, 0), (0, 2). Closing the
  // polyline draws the fourth side, so no fifth vertex is needed.
  const OdGePoint2d corners[4] = {
      {second.x, second.y}, {second.x, first.y}, {first.x, first.y}, {first.x, second.y}};
  for (OdUInt32 i = 0; i < 4; ++i) {
    polyline->addVertexAt(i, corners[i], 0.0);
    polyline->setWidthsAt(i, 1.0, 1.0);
  }
  polyline->setClosed(true);
  return AppendMarkEntity(database, polyline.get());
}

OdDbObjectId AddTextMarkUp(OdDbDatabase* database, const OdString& text,
                           const OdGePoint3d& position, double height, const OdString& faceName) {
  OdString trimmed = text;
  trimmed.trimLeadingSet(u" \t\r\n\v\f");
  trimmed.trimTrailingSet(u" \t\r\n\v\f");
  // Blank text ends here, before the layer or the style is made, so the drawing stays unchanged.
  if (trimmed.isEmpty())
    return OdDbObjectId();
  EnsureMarkLayer(database);
  const OdDbTextPtr entity = OdDbText::createObject();
  const OdDbObjectId id = AppendMarkEntity(database, entity.get());
  // Text size 0.0 leaves the height open in the style, so setHeight below decides it for each
  // text. The style is shared: once it exists, a different faceName has no effect.
  entity->setTextStyle(
      GetMarkTextStyle(database, kMarkFontFile, faceName, 0.0, 1.0, 0.2, 0.0, kMarkTextStyleName));
  entity->setPosition(position);
  // Text aligned other than left on the baseline is placed by its alignment point, so that is set
  // as well as the position.
  entity->setAlignmentPoint(position);
  entity->setHeight(height);
  entity->setWidthFactor(1.0);
  entity->setTextString(trimmed);
  entity->setHorizontalMode(OdDb::kTextLeft);
  entity->setVerticalMode(OdDb::kTextTop);
  entity->setRotation(0.0);
  return id;
}

bool EraseMarkUp(const OdDbObjectId& id) {
  const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrNull(OdDb::kForWrite).get());
  // An id that does not open as an entity gives false. The layer test keeps the drawing's other
  // entities from being erased.
  if (entity.isNull() || entity->layer() != OdString(kMarkLayerName))
    return false;
  entity->erase();
  return true;
}

} // namespace lumdex::app
