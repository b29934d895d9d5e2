// Array insert: rows and columns of a block reference, drawn, filed, transformed and audited.

#include "database/entities/blocks/OdDbBlockReference.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

// Writer and reader share this one constant: writeDxfFields puts it out as the subclass marker and
// readDxfFields looks for it before taking a group, so a changed text would make existing files
// read as if they held no array data.
const OdChar kMInsertMarker[] = u"AcDbMInsertBlock";

// The cast is unchecked, so it relies on an insert of this class having been created with this
// implementation type.
OdDbMInsertBlockImpl* insertImpl(const OdDbMInsertBlock* insert) {
  return static_cast<OdDbMInsertBlockImpl*>(OdDbObjectImpl::getImpl(insert));
}

// The block record of the name in the database's block table; null when there is none.
OdDbObjectId findBlock(OdDbDatabase* database, const OdString& name) {
  // A missing database and a block table that cannot be opened both end as a null id, so
  // readDxfFields can pass the result on without a check of its own.
  if (!database)
    return OdDbObjectId();
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull().get());
  return table ? table->getAt(name) : OdDbObjectId();
}

// The most copies one draw of an array places: a larger array draws every n-th row and column
// (the last ones too) with the array's outline, so that its cost stays bounded whatever counts a
// file gives.
constexpr OdInt64 kMaxDrawnCopies = OdInt64(1) << 16;

// The array's counts (at least 1) and its steps in block space: the spacings divided by the scale
// factors (of the current annotation scale's context where there is one).
struct ArrayLayout {
  OdInt32 rows = 1;
  OdInt32 columns = 1;
  double rowStep = 0.0;
  double columnStep = 0.0;
  // Every stride-th row and column is drawn.
  OdInt32 stride = 1;

  // Columns run along x and rows along y of block space. With a columnStep of 5 and a rowStep of
  // 2, row 3, column 1 lies at (5, 6, 0).
  OdGeVector3d offset(OdInt32 row, OdInt32 column) const {
    return OdGeVector3d(column * columnStep, row * rowStep, 0.0);
  }
};

// Drawing and extents both take their layout from here, so they agree on clamped counts, on steps
// and on the scale in use. The result is a snapshot and has to be taken again after a change to
// the insert.
ArrayLayout arrayLayout(const OdDbMInsertBlock* insert) {
  const OdDbMInsertBlockImpl* impl = insertImpl(insert);
  OdGeScale3d scale = impl->m_scale;
  if (const OdDbBlkRefObjectContextDataPtr context =
          OdDbBlkRefObjectContextData::cast(impl->getCurrentContextData(insert).get()))
    scale = context->scaleFactors();
  ArrayLayout layout;
  // The step is later multiplied by the scale again when the block transform is applied, so the
  // spacing comes out as stored: 10 at a scale of 2 is a step of 5. A zero scale gives a step of
  // 0, which stacks the copies in place of dividing by zero.
  layout.columnStep = scale.sx != 0.0 ? impl->m_columnSpacing / scale.sx : 0.0;
  layout.rowStep = scale.sy != 0.0 ? impl->m_rowSpacing / scale.sy : 0.0;
  // Counts of 0 or below can be stored by the setters and by the readers, so they are raised to 1
  // here and the first copy still appears.
  layout.rows = std::max<OdInt32>(impl->m_rows, 1);
  layout.columns = std::max<OdInt32>(impl->m_columns, 1);
  // The product is widened to 64 bits before the comparison, so large counts cannot overflow it.
  if (OdInt64(layout.rows) * layout.columns <= kMaxDrawnCopies)
    return layout;
  // The rows and columns drawn, the last ones included, stay within the bound; the search starts
  // near the stride the bound asks for.
  const auto drawn = [](OdInt64 count, OdInt64 stride) {
    // Rounds count / stride up and adds one for the last index, which may be off the stride. It
    // can be one too high, never too low: 1000 at stride 3 gives 335 although 334 are drawn,
    // because index 999 is itself on the stride.
    return (count + stride - 1) / stride + 1;
  };
  const double area = double(layout.rows) * double(layout.columns);
  // For 1000 by 1000 the root of 1000000 / 65536 is about 3.9, so the search starts at 3. There
  // 335 * 335 = 112225 is over the bound; at 4, 251 * 251 = 63001 fits and the stride is 4.
  layout.stride = std::max<OdInt32>(OdInt32(std::sqrt(area / double(kMaxDrawnCopies))), 1);
  // The loop ends because drawn() falls to 2 once the stride reaches the count, and 2 * 2 is far
  // below the bound.
  while (drawn(layout.rows, layout.stride) * drawn(layout.columns, layout.stride) > kMaxDrawnCopies)
    ++layout.stride;
  return layout;
}

// The rows (or columns) drawn of `count`: every stride-th and the last.
template <class Step>
void forEachDrawn(OdInt32 count, OdInt32 stride, const Step& step) {
  // The index is 64 bits wide so that adding the stride near the top of the OdInt32 range cannot
  // wrap. A step that returns false ends the walk, and the last index is then not visited either.
  for (OdInt64 index = 0; index < count; index += stride) {
    if (!step(OdInt32(index)))
      return;
  }
  // The last index is added only when the loop missed it, so it is not visited twice. Of 1000 at
  // stride 4 the loop ends on 996 and this adds 999.
  if ((count - 1) % stride != 0)
    step(count - 1);
}

// An id that opens to no symbol table record gives an empty string, and writeDxfFields then writes
// an empty group 2.
OdString blockName(const OdDbObjectId& blockId) {
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(blockId.openObjectOrNull(OdDb::kForRead, true).get());
  return record ? record->getName() : OdString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Data

void OdDbMInsertBlockImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  // The base audit runs first, so the array's own messages follow those of the plain block
  // reference.
  OdDbBlockReferenceImpl::audit(entity, auditInfo);
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  // The count is taken by reference so that a repair lands in the field itself. A count of -3 is
  // counted and printed in either mode, but becomes 1 and is counted as fixed only in fix mode.
  auto check = [&](OdInt16& count, OdUInt32 message) {
    if (count >= 1)
      return;
    auditInfo->addErrorsFound(1);
    auditInfo->printError(entity, oddbFormatMessage(host, message, OdInt32(count)),
                          oddbFormatMessage(host, eNot0),
                          oddbFormatMessage(host, eSetTo_503, OdInt32(1)));
    if (auditInfo->isFixMode()) {
      count = 1;
      auditInfo->addErrorsFixed(1);
    }
  };
  check(m_rows, eNumberOfRows);
  check(m_columns, eNumberOfColumns);
}

OdInt16 OdDbMInsertBlock::rows() const {
  requireOpenForRead();
  return insertImpl(this)->m_rows;
}

// The value is stored as given, without a range check. Zero or a negative count is tolerated by
// arrayLayout, which takes it as 1, and is reported by the audit.
void OdDbMInsertBlock::setRows(OdInt16 rows) {
  requireOpenForWrite();
  insertImpl(this)->m_rows = rows;
}

OdInt16 OdDbMInsertBlock::columns() const {
  requireOpenForRead();
  return insertImpl(this)->m_columns;
}

void OdDbMInsertBlock::setColumns(OdInt16 columns) {
  requireOpenForWrite();
  insertImpl(this)->m_columns = columns;
}

double OdDbMInsertBlock::rowSpacing() const {
  requireOpenForRead();
  return insertImpl(this)->m_rowSpacing;
}

// The spacing is kept in the units outside the block, before the division by the scale in
// arrayLayout. It may be negative, which lays the rows out the other way.
void OdDbMInsertBlock::setRowSpacing(double spacing) {
  requireOpenForWrite();
  insertImpl(this)->m_rowSpacing = spacing;
}

double OdDbMInsertBlock::columnSpacing() const {
  requireOpenForRead();
  return insertImpl(this)->m_columnSpacing;
}

void OdDbMInsertBlock::setColumnSpacing(double spacing) {
  requireOpenForWrite();
  insertImpl(this)->m_columnSpacing = spacing;
}

// ---------------------------------------------------------------------------------------------
// Entity operations

OdResult OdDbMInsertBlock::subTransformBy(const OdGeMatrix3d& transform) {
  // The base class may refuse the transform. The spacings are then left alone, so the reference
  // and its array do not get out of step.
  const OdResult result = OdDbBlockReference::subTransformBy(transform);
  if (result != eOk)
    return result;
  OdDbMInsertBlockImpl* impl = insertImpl(this);
  // One factor serves both directions: a transform whose scale() is 2 turns spacings of 10 and 4
  // into 20 and 8.
  const double scale = transform.scale();
  impl->m_columnSpacing *= scale;
  impl->m_rowSpacing *= scale;
  return eOk;
}

// An array insert is not taken apart. The output array is left untouched, so a caller must go by
// the result and not by an empty array.
OdResult OdDbMInsertBlock::subExplode(OdRxObjectPtrArray&) const {
  return eNotApplicable;
}

OdResult OdDbMInsertBlock::explodeToBlock(OdDbBlockTableRecord*, OdDbObjectIdArray*) {
  return eCanNotExplodeEntity;
}

// Works in two passes over the same rows and columns: first the block's contents inside the block
// transform, then the attributes outside it. In both, the abort flag is asked before each copy, so
// a long array can be given up midway with its pushed transforms popped again.
bool OdDbMInsertBlock::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  const OdDbMInsertBlockImpl* impl = insertImpl(this);
  const OdDbBlockTableRecordPtr block = impl->blockRecord();
  // Without a block record there is nothing to place, and the draw still counts as done.
  if (block.isNull())
    return true;
  OdGiGeometry& geometry = worldDraw->geometry();
  const OdGeMatrix3d transform = blockTransform();
  const ArrayLayout layout = arrayLayout(this);

  geometry.pushModelTransform(transform);
  // The result is kept because the boundary is popped at the very end, and only if one was pushed.
  // It therefore stays in force while the attributes are drawn.
  const bool clipped = impl->pushSpatialClip(worldDraw, geometry);
  if (layout.stride > 1) {
    // Too many copies to draw each: the outline of the array's extents in block space.
    OdGeExtents3d part;
    if (block->getGeomExtents(part) == eOk) {
      const OdGeVector3d base = block->origin() - OdGePoint3d::kOrigin;
      const OdGeVector3d far = layout.offset(layout.rows - 1, layout.columns - 1);
      OdGePoint3d low = part.minPoint() + base;
      OdGePoint3d high = part.maxPoint() + base;
      // Both the first and the last copy are compared on each side, because with a negative
      // spacing the last copy lies to the left of or below the first.
      for (const OdGeVector3d& corner : {OdGeVector3d(), far}) {
        low.x = std::min(low.x, part.minPoint().x + base.x + corner.x);
        low.y = std::min(low.y, part.minPoint().y + base.y + corner.y);
        high.x = std::max(high.x, part.maxPoint().x + base.x + corner.x);
        high.y = std::max(high.y, part.maxPoint().y + base.y + corner.y);
      }
      // The first corner is repeated as the fifth point to close the polyline. All points take the
      // low z, so the outline is flat.
      const OdGePoint3d outline[5] = {low, OdGePoint3d(high.x, low.y, low.z),
                                      OdGePoint3d(high.x, high.y, low.z),
                                      OdGePoint3d(low.x, high.y, low.z), low};
      geometry.polyline(5, outline);
    }
  }
  forEachDrawn(layout.rows, layout.stride, [&](OdInt32 row) {
    forEachDrawn(layout.columns, layout.stride, [&](OdInt32 column) {
      // Nothing is pushed yet at this point, so leaving here keeps the transform stack balanced.
      if (worldDraw->regenAbort())
        return false;
      geometry.pushModelTransform(OdGeMatrix3d::translation(layout.offset(row, column)));
      geometry.draw(block.get());
      geometry.popModelTransform();
      return true;
    });
    // The inner walk does not report that it was cut short, so the flag is asked again to stop the
    // rows as well.
    return !worldDraw->regenAbort();
  });
  geometry.popModelTransform();

  // Attributes hold their own positions and are not part of the block's contents, so they are
  // drawn after the block transform has been popped. A regeneration for explode leaves them out.
  if (worldDraw->regenType() != kOdGiRegenForExplode && impl->hasAttributes()) {
    worldDraw->geometry().beginAttributeSegment();
    forEachDrawn(layout.rows, layout.stride, [&](OdInt32 row) {
      forEachDrawn(layout.columns, layout.stride, [&](OdInt32 column) {
        if (worldDraw->regenAbort())
          return false;
        OdGeVector3d offset = layout.offset(row, column);
        // The step is in block space while the attributes lie outside it, so the vector is carried
        // over first. That brings in the scale and rotation; as a vector it does not pick up the
        // insertion point.
        offset.transformBy(transform);
        geometry.pushModelTransform(OdGeMatrix3d::translation(offset));
        // The iterator is used up by one copy, so a fresh one is made for each.
        for (OdDbObjectIteratorPtr it = attributeIterator();
             !it->done() && !worldDraw->regenAbort(); it->step()) {
          const OdDbObjectPtr attribute = it->entity();
          // An entry that is null or not drawable gives a null pointer here and is passed over.
          if (const OdGiDrawable* drawable = dynamic_cast<const OdGiDrawable*>(attribute.get()))
            geometry.draw(drawable);
        }
        geometry.popModelTransform();
        return true;
      });
      return !worldDraw->regenAbort();
    });
  }
  if (clipped)
    geometry.popClipBoundary();
  return true;
}

OdResult OdDbMInsertBlock::subGetGeomExtents(OdGeExtents3d& extents) const {
  // One copy's extents moved to the array's four corners: the copies between lie within.
  OdGeExtents3d one;
  // The base class gives the extents of the copy at row 0, column 0. On failure the caller's
  // extents stay as they were, since the result is gathered in a separate variable.
  const OdResult result = OdDbBlockReference::subGetGeomExtents(one);
  if (result != eOk)
    return result;
  const ArrayLayout layout = arrayLayout(this);
  const OdGeMatrix3d transform = blockTransform();
  OdGeExtents3d total;
  // With 3 columns at a spacing of 10 the corner offsets are 0 and 20 before rotation. For a
  // single row both values are 0 and the same points are added twice, which does no harm.
  for (const OdInt32 row : {0, layout.rows - 1}) {
    for (const OdInt32 column : {0, layout.columns - 1}) {
      OdGeVector3d offset = layout.offset(row, column);
      offset.transformBy(transform);
      total.addPoint(one.minPoint() + offset);
      total.addPoint(one.maxPoint() + offset);
    }
  }
  extents = total;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbMInsertBlock::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockReference::writeDwgFields(filer);
  const OdDbMInsertBlockImpl* impl = insertImpl(this);
  // The values carry no tags, so their order is the format: columns before rows, for the counts
  // and again for the spacings. readDwgFields must take them in the same order, or rows and
  // columns trade places.
  filer->writeInt16(impl->m_columns);
  filer->writeInt16(impl->m_rows);
  filer->writeDouble(impl->m_columnSpacing);
  filer->writeDouble(impl->m_rowSpacing);
}

OdResult OdDbMInsertBlock::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockReference::readDwgFields(filer);
  // After a failed base read the filer's position cannot be relied on, so the array fields are
  // left unread.
  if (result != eOk)
    return result;
  OdDbMInsertBlockImpl* impl = insertImpl(this);
  impl->m_columns = filer->readInt16();
  impl->m_rows = filer->readInt16();
  impl->m_columnSpacing = filer->readDouble();
  impl->m_rowSpacing = filer->readDouble();
  return eOk;
}

void OdDbMInsertBlock::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  // This calls the entity's writer and not the block reference's, because the reference's groups
  // have to appear under this class's marker. They are therefore written out here one by one, and
  // readDxfFields takes them in likewise.
  OdDbEntity::writeDxfFields(filer);
  const OdDbMInsertBlockImpl* impl = insertImpl(this);
  filer->writeSubclassMarker(OdString(kMInsertMarker));
  filer->writeInt16UnlessDefault(66, impl->hasAttributes() ? 1 : 0, 0);
  filer->writeString(2, blockName(impl->m_blockRecordId));
  // Group 10 is in the object coordinate system that belongs to the normal of group 210, hence the
  // counterpart setOcsPosition on reading.
  filer->writePoint3d(10, impl->ocsPosition());
  filer->writeDoubleUnlessDefault(41, impl->m_scale.sx, 1.0);
  filer->writeDoubleUnlessDefault(42, impl->m_scale.sy, 1.0);
  // Only the place of the rotation depends on the release: ahead of group 43 before AC1010, behind
  // it from then on. The reader goes by group code and accepts either.
  const bool rotationFirst = filer->dwgVersion() < OdDb::kAC1010;
  if (rotationFirst)
    filer->writeAngleUnlessDefault(50, impl->m_rotation, 0.0);
  filer->writeDoubleUnlessDefault(43, impl->m_scale.sz, 1.0);
  if (!rotationFirst)
    filer->writeAngleUnlessDefault(50, impl->m_rotation, 0.0);
  // The counts are written even when they are 1, while spacings of 0 are left out.
  filer->writeInt16(70, impl->m_columns);
  filer->writeInt16(71, impl->m_rows);
  filer->writeDoubleUnlessDefault(44, impl->m_columnSpacing, 0.0);
  filer->writeDoubleUnlessDefault(45, impl->m_rowSpacing, 0.0);
  filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis);
}

OdResult OdDbMInsertBlock::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Data under another marker is not an error: the entity part has been read and the array fields
  // keep their values.
  if (!filer->atSubclassData(OdString(kMInsertMarker)))
    return eOk;
  OdDbMInsertBlockImpl* impl = insertImpl(this);
  // An insert that is not yet in a database falls back to the filer's, so that the block name can
  // still be looked up.
  OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
  // The point is held back until the loop ends, because turning it into a position needs the
  // normal and group 210 may come after group 10.
  OdGePoint3d point;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 2: {
      OdString name;
      filer->readString(name);
      // A name the block table does not know sets a null id, and the read goes on.
      setBlockTableRecord(findBlock(database, name));
      break;
    }
    case 10:
      filer->readPoint3d(point);
      break;
    case 41:
      impl->m_scale.sx = filer->readDouble();
      break;
    case 42:
      impl->m_scale.sy = filer->readDouble();
      break;
    case 43:
      impl->m_scale.sz = filer->readDouble();
      break;
    case 44:
      impl->m_columnSpacing = filer->readDouble();
      break;
    case 45:
      impl->m_rowSpacing = filer->readDouble();
      break;
    case 50:
      impl->m_rotation = filer->readAngle();
      break;
    case 70:
      impl->m_columns = filer->readInt16();
      break;
    case 71:
      impl->m_rows = filer->readInt16();
      break;
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      // The normal is checked before it is stored; the audit information and the object's id are
      // handed over for a report.
      impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
      break;
    }
    // Group 66 from the writer also ends up here. Its value is not needed, since hasAttributes()
    // supplies it on writing.
    default:
      break;
    }
  }
  impl->setOcsPosition(point);
  return eOk;
}
