// The readers of the R12 entity kinds: the common part of every record, then the fields of each
// kind into the entity of its class. The loader installs them in its reader table at start-up.

#include "fileio/dwg/r12/OdDwgR12EntityReaders.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbStandardStyleIds.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/objects/OdDbViewportImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "fileio/dwg/OdDwgR12Tables.h"
#include "fileio/dwg/r12/OdDwgR12FileLoader.h"
#include "fileio/dwg/r12/OdDwgR12XDataIterator.h"
#include "fileio/dwg/r12/OdR12DwgFiler.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

// Values of dwgVersion() at which the record layout changes. They are ordered, so `<` and `>=`
// pick whole ranges of versions: a loader at 13 passes `>= kAC1005` but not `>= kAC1007`. The
// readers test them together with the option bits, because a bit can announce a field in one
// version and be ignored, or mean something else, in another.
constexpr OdInt32 kAC1003 = 10;
constexpr OdInt32 kAC1005 = 12;
constexpr OdInt32 kAC1006 = 13;
constexpr OdInt32 kAC1007 = 14;
constexpr OdInt32 kAC1009 = 16;

// The cast is unchecked, so the caller must already know the class of the object, here from having
// created it or cast it first.
template <class Impl>
Impl* implOf(const OdDbObject* object) {
  return static_cast<Impl*>(OdDbObjectImpl::getImpl(object));
}

// A new entity of the class registered under the name (OdError 254 when there is none).
template <class Entity>
OdSmartPtr<Entity> createEntity(const OdChar* className) {
  const OdRxObjectPtr object = odrxCreateObjectByClassName(OdString(className));
  if (object.isNull())
    throw OdError(eNotInitializedYet);
  // Guards against a name that is registered for a class outside Entity; the error carries both
  // the actual and the expected class.
  const OdSmartPtr<Entity> entity = Entity::cast(object);
  if (entity.isNull())
    throw OdError_NotThatKindOfClass(object->getRxClass(), Entity::classDescriptor());
  return entity;
}

// Tests the option word of the current record. The optional fields carry no tags and lie in a
// fixed order, so a reader must test the bits in that order and consume each announced value even
// when it has no use for it.
bool has(const OdDwgR12FileLoader& loader, OdUInt16 option) {
  return (loader.m_entityWord & option) != 0;
}

OdGePoint2d readPoint2d(OdR12DwgFiler& filer) {
  return filer.readPoint2d();
}

// A normal as the file gives it, validated (a near-zero one becomes (0, 0, 1)).
OdGeVector3d readNormal(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer) {
  // The null id stands for the entity, which has not been added to the database at the time its
  // normal is read.
  return oddbValidateNormal(filer.readVector3d(), loader.getAuditInfo(), OdDbObjectId());
}

// A point of x, y and, from `zFrom` on, z; otherwise the elevation is its z.
OdGePoint3d readPointFrom(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdInt32 zFrom) {
  // The version decides whether three or two doubles are consumed, so a wrong `zFrom` would shift
  // the later fields of the record. The short form needs the elevation, hence readEntityCommon
  // must have run.
  if (loader.dwgVersion() >= zFrom)
    return filer.readPoint3d();
  const OdGePoint2d point = filer.readPoint2d();
  return OdGePoint3d(point.x, point.y, loader.m_entityElevation);
}

OdDbObjectId recordId(OdDwgR12FileLoader& loader, int table, OdInt32 index) {
  OdDbObjectId id;
  loader.getR12RecordId(table, index, id);
  return id;
}

// --- the kinds ---

void readLine(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
  OdDbLineImpl* impl = implOf<OdDbLineImpl>(line);
  const OdInt32 version = loader.dwgVersion();
  const bool kind3dLine = loader.m_entityType == 21;
  // Kinds 1 and 21 make the same class but differ in layout below kAC1005: kind 21 can have a z
  // for each end point, while kind 1 takes the elevation for both. From kAC1005 on the two are
  // read alike.
  if (kind3dLine && version < kAC1003) {
    // The record files nothing of the line.
  } else if (kind3dLine && version < kAC1005) {
    const OdGePoint2d start = readPoint2d(filer);
    // Each z follows its own x and y directly. With an option word of 0x02 the start takes the
    // elevation as its z and the end reads a third double.
    const double startZ = has(loader, 0x01) ? filer.readDouble() : loader.m_entityElevation;
    const OdGePoint2d end = readPoint2d(filer);
    const double endZ = has(loader, 0x02) ? filer.readDouble() : loader.m_entityElevation;
    impl->m_startPoint = OdGePoint3d(start.x, start.y, startZ);
    impl->m_endPoint = OdGePoint3d(end.x, end.y, endZ);
  } else if (version < kAC1005) {
    const OdGePoint2d start = readPoint2d(filer);
    const OdGePoint2d end = readPoint2d(filer);
    impl->m_startPoint = OdGePoint3d(start.x, start.y, loader.m_entityElevation);
    impl->m_endPoint = OdGePoint3d(end.x, end.y, loader.m_entityElevation);
  } else {
    // From kAC1005 on, flag 0x04 of a line says that both z values are left out and are zero, so
    // the points take four doubles instead of six. readEntityCommon reads no elevation for these
    // kinds then.
    const bool flat = (loader.m_entityFlags & 0x04) != 0;
    // x and y are read in a statement of their own because C++ does not fix the order in which the
    // arguments of a call are evaluated; z must be consumed after them.
    const auto point = [&] {
      const OdGePoint2d xy = readPoint2d(filer);
      return OdGePoint3d(xy.x, xy.y, flat ? 0.0 : filer.readDouble());
    };
    impl->m_startPoint = point();
    impl->m_endPoint = point();
    if (has(loader, 0x01))
      impl->m_normal = readNormal(loader, filer);
  }
  impl->m_thickness = loader.m_entityThickness;
  // Adding the line also applies the color, layer, linetype and extended data that
  // readEntityCommon gathered. `result` is set last, so a read that throws leaves the caller's
  // pointer as it was.
  loader.addR12Entity(line);
  result = line;
}

// The position has three doubles from kAC1005 on unless flag 0x04 is set; otherwise two are read
// and the loader's elevation completes the point. The normal and the x-axis angle are looked for
// from kAC1005 on, in that order.
void readPoint(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdSmartPtr<OdDbPoint> point = OdDbPoint::createObject();
  OdDbPointImpl* impl = OdDbPointImpl::getImpl(point);
  // Flag 0x04 leaves the z out, as it does for lines.
  if (loader.dwgVersion() < kAC1005 || (loader.m_entityFlags & 0x04)) {
    const OdGePoint2d xy = readPoint2d(filer);
    impl->m_position = OdGePoint3d(xy.x, xy.y, loader.m_entityElevation);
  } else {
    impl->m_position = filer.readPoint3d();
  }
  if (loader.dwgVersion() >= kAC1005) {
    if (has(loader, 0x01))
      impl->m_normal = readNormal(loader, filer);
    if (has(loader, 0x02))
      impl->m_xAxisAngle = filer.readDouble();
  }
  impl->m_thickness = loader.m_entityThickness;
  loader.addR12Entity(point);
  result = point;
}

// Serves circles (kind 3) and arcs (kind 8). An arc is filled through the circle's implementation
// for the shared fields, and its two angles lie in the record between the radius and the normal.
void readCircleOrArc(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                     OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const bool arc = loader.m_entityType == 8;
  const OdSmartPtr<OdDbCircle> circle =
      arc ? OdSmartPtr<OdDbCircle>(OdDbArc::createObject()) : OdDbCircle::createObject();
  OdDbCircleImpl* impl = implOf<OdDbCircleImpl>(circle);
  const OdGePoint2d center = readPoint2d(filer);
  const double radius = filer.readDouble();
  // A negative radius becomes zero, so such a record yields a degenerate circle and no error.
  impl->m_radius = radius < 0.0 ? 0.0 : radius;
  if (arc) {
    OdDbArcImpl* arcImpl = implOf<OdDbArcImpl>(circle);
    arcImpl->m_startAngle = filer.readDouble();
    arcImpl->m_endAngle = filer.readDouble();
  }
  if (has(loader, 0x01) && loader.dwgVersion() >= kAC1005)
    impl->m_normal = readNormal(loader, filer);
  // The centre is in the coordinate system of the normal.
  impl->m_center = OdGePoint3d(center.x, center.y, loader.m_entityElevation);
  // The normal comes after the center in the record, which is why the center is built this late.
  // With a normal of (0, 0, -1), an elevation of 5 becomes z = -5 in world coordinates; for the z
  // axis the two systems coincide and the transform is skipped.
  if (impl->m_normal != OdGeVector3d::kZAxis)
    impl->m_center.transformBy(OdGeMatrix3d::planeToWorld(impl->m_normal));
  impl->m_thickness = loader.m_entityThickness;
  loader.addR12Entity(circle);
  result = circle;
}

// Position, size and shape number are fixed fields; the others follow where their bits are set.
// With an option word of 0x06 the style byte comes next and then the width factor, while rotation
// and oblique angle keep the values the new entity was created with.
void readShape(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdSmartPtr<OdDbShape> shape = OdDbShape::createObject();
  OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(shape);
  const OdGePoint2d position = readPoint2d(filer);
  impl->m_position = OdGePoint3d(position.x, position.y, loader.m_entityElevation);
  impl->m_size = filer.readDouble();
  impl->m_shapeNumber = filer.readUInt8();
  if (has(loader, 0x01))
    impl->m_rotation = filer.readDouble();
  if (has(loader, 0x02))
    impl->m_styleId = recordId(loader, DwgR12FileInfo::kTextStyleTable, filer.readUInt8());
  if (has(loader, 0x04))
    impl->m_widthFactor = filer.readDouble();
  if (has(loader, 0x08))
    impl->m_oblique = filer.readDouble();
  if (has(loader, 0x10) && loader.dwgVersion() >= kAC1005)
    impl->m_normal = readNormal(loader, filer);
  impl->m_thickness = loader.m_entityThickness;
  loader.addR12Entity(shape);
  result = shape;
}

// Kinds 7, 15 and 16 share position, height, string and the text options. Kinds 15 and 16 have a
// tag, a flags byte and an optional field length between the string and the options, and kind 15
// has its prompt ahead of the tag.
void readText(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdUInt8 kind = loader.m_entityType;
  // An attribute belongs to the block reference whose sequence is open; any other is dropped.
  if (kind == 16 && OdDbBlockReference::cast(loader.m_sequenceOwner.openObjectOrNull()).isNull())
    return;
  const OdChar* className = kind == 7    ? u"AcDbText"
                            : kind == 15 ? u"AcDbAttributeDefinition"
                                         : u"AcDbAttribute";
  const OdSmartPtr<OdDbText> text = createEntity<OdDbText>(className);
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(text);
  impl->m_position = readPoint2d(filer);
  impl->m_height = filer.readDouble();
  impl->m_text = filer.readString();
  if (kind != 7) {
    OdDbAttributeImpl* attribute = OdDbAttributeImpl::getImpl(text);
    if (kind == 15)
      implOf<OdDbAttributeDefinitionImpl>(text)->m_prompt = filer.readString();
    attribute->m_tag = filer.readString();
    attribute->m_attributeFlags =
        static_cast<OdUInt8>(filer.readUInt8() & OdDbAttributeImpl::kFlagsMask);
    if (has(loader, 0x01))
      attribute->m_fieldLength = filer.readUInt8();
  }
  // In the records with a tag, option bit 0x01 is taken by the field length, so their text options
  // start one bit higher: the rotation is bit 0x01 for kind 7 and 0x02 for kinds 15 and 16.
  loader.readTextOptions(filer, text, kind == 7 ? 1 : 2);
  impl->m_elevation = loader.m_entityElevation;
  impl->m_thickness = loader.m_entityThickness;
  loader.addR12Entity(text);
  result = text;
}

// Kind 11 makes a solid and kind 9 a trace from the same layout, both filled through
// OdDbTraceImpl. The record has x and y for the four corners and one elevation that serves as z
// for them.
void readTraceOrSolid(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                      OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdSmartPtr<OdDbEntity> entity = loader.m_entityType == 11
                                            ? OdSmartPtr<OdDbEntity>(OdDbSolid::createObject())
                                            : OdSmartPtr<OdDbEntity>(OdDbTrace::createObject());
  OdDbTraceImpl* impl = OdDbTraceImpl::getImpl(entity);
  OdGePoint3d corners[4];
  for (OdGePoint3d& corner : corners) {
    const OdGePoint2d xy = readPoint2d(filer);
    corner = OdGePoint3d(xy.x, xy.y, loader.m_entityElevation);
  }
  if (has(loader, 0x01) && loader.dwgVersion() >= kAC1005)
    impl->m_normal = readNormal(loader, filer);
  impl->m_thickness = loader.m_entityThickness;
  impl->setOcsPoints(corners);
  loader.addR12Entity(entity);
  result = entity;
}

// The block record of the blocks-section list being read, open for write; null for a list of
// the spaces.
OdDbBlockTableRecordPtr currentBlock(OdDwgR12FileLoader& loader) {
  // m_owners holds the same id twice while the list of one block is read, and two different ids
  // for the spaces. A block that cannot be opened gives null as well, so callers treat both cases
  // as nothing to fill.
  if (loader.m_owners[0] != loader.m_owners[1])
    return OdDbBlockTableRecordPtr();
  return OdDbBlockTableRecord::cast(loader.m_owners[0].openObjectOrNull(OdDb::kForWrite));
}

// The BLOCK record gives the block its base point and external-reference path; the block's
// marker entities take the handles of the BLOCK and ENDBLK records.
void readBlockBegin(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                    OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdGePoint2d base = readPoint2d(filer);
  const OdInt32 version = loader.dwgVersion();
  // This double is read and dropped; without the read, the path and the base name behind it would
  // be taken from the wrong place.
  if (has(loader, 0x01) && version >= kAC1005)
    filer.readDouble();
  OdString path;
  if (has(loader, 0x02) && version >= kAC1007)
    path = filer.readString();
  OdString baseName;
  if (has(loader, 0x04))
    baseName = filer.readString();
  const OdDbBlockTableRecordPtr block = currentBlock(loader);
  if (block.isNull())
    return;
  block->setOrigin(OdGePoint3d(base.x, base.y, loader.m_entityElevation));
  if (!path.isEmpty())
    block->setPathName(path);
  // With a full name of "*U12" and a base name of "*U" the kept name becomes "*U". It is cut from
  // m_fullName, so the spelling of the table record survives; a base name as long as the full
  // name, or one without a star, changes nothing.
  OdDbBlockTableRecordImpl* blockImpl = implOf<OdDbBlockTableRecordImpl>(block);
  // The second form of a star name is the base its table record's name numbers ("*PAPER_SPACE"
  // of "*PAPER_SPACE0"): kept, the name is numbered the same way when the drawing is saved.
  if (baseName.length() > 1 && baseName.charAt(0) == u'*' &&
      baseName.length() < blockImpl->m_fullName.length() &&
      blockImpl->m_fullName.leftPart(baseName.length()).compareIgnoringCase(baseName) == 0)
    blockImpl->m_name = blockImpl->m_fullName.leftPart(baseName.length());
  // A block that already has its opening marker keeps it; a repeated record then changes no more
  // than the origin, path and name above.
  if (!blockImpl->m_blockBeginId.isNull())
    return;
  const OdSmartPtr<OdDbEntity> begin = OdSmartPtr<OdDbEntity>(OdDbBlockBegin::createObject());
  loader.addR12Entity(begin);
  begin->setOwnerId(block->objectId());
  blockImpl->m_blockBeginId = begin->objectId();
  result = begin;
}

// Counterpart of readBlockBegin for the closing marker. The record has no fields of its own, and a
// second one for the same block, or one in a list of the spaces, adds nothing.
void readBlockEnd(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                  OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdDbBlockTableRecordPtr block = currentBlock(loader);
  if (block.isNull())
    return;
  OdDbBlockTableRecordImpl* blockImpl = implOf<OdDbBlockTableRecordImpl>(block);
  if (!blockImpl->m_blockEndId.isNull())
    return;
  const OdSmartPtr<OdDbEntity> end = OdSmartPtr<OdDbEntity>(OdDbBlockEnd::createObject());
  loader.addR12Entity(end);
  end->setOwnerId(block->objectId());
  blockImpl->m_blockEndId = end->objectId();
  result = end;
}

void readInsert(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  // Any of the array bits 0x10 to 0x80 makes an array insert: the low byte is then at least 0x10,
  // while the scale and rotation bits together reach 0x0F. The mask keeps the normal's bit out,
  // since 0x100 & 0xFF is 0.
  const bool array = (loader.m_entityWord & 0xFF) >= 0x10;
  const OdSmartPtr<OdDbBlockReference> reference =
      array ? OdSmartPtr<OdDbBlockReference>(OdDbMInsertBlock::createObject())
            : OdDbBlockReference::createObject();
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(reference);
  const OdInt16 block = filer.readInt16();
  const OdGePoint2d position = readPoint2d(filer);
  if (has(loader, 0x01))
    impl->m_scale.sx = filer.readDouble();
  if (has(loader, 0x02))
    impl->m_scale.sy = filer.readDouble();
  if (has(loader, 0x04))
    impl->m_rotation = filer.readDouble();
  // The z factor lies behind the rotation in the record, so the three scale factors cannot be read
  // together.
  if (has(loader, 0x08))
    impl->m_scale.sz = filer.readDouble();
  if (array) {
    OdDbMInsertBlockImpl* arrayImpl = implOf<OdDbMInsertBlockImpl>(reference);
    arrayImpl->m_columns = has(loader, 0x10) ? filer.readInt16() : OdInt16(0);
    arrayImpl->m_rows = has(loader, 0x20) ? filer.readInt16() : OdInt16(0);
    // A count that is absent or zero becomes 1. An insert with bit 0x40 alone is thus an array of
    // one column and one row.
    if (arrayImpl->m_columns == 0)
      arrayImpl->m_columns = 1;
    if (arrayImpl->m_rows == 0)
      arrayImpl->m_rows = 1;
    if (has(loader, 0x40))
      arrayImpl->m_columnSpacing = filer.readDouble();
    if (has(loader, 0x80))
      arrayImpl->m_rowSpacing = filer.readDouble();
  }
  if (has(loader, 0x100) && loader.dwgVersion() >= kAC1005)
    impl->m_normal = readNormal(loader, filer);
  impl->setOcsPosition(OdGePoint3d(position.x, position.y, loader.m_entityElevation));
  // A negative index means that the insert names no block; the reference is then added without
  // one.
  const OdDbObjectId blockId =
      block >= 0 ? recordId(loader, DwgR12FileInfo::kBlockTable, block) : OdDbObjectId();
  // Flag 0x80 of an insert says that attribute records follow it, up to the record that ends their
  // sequence.
  loader.m_attributesFollow = (loader.m_entityFlags & 0x80) != 0;
  loader.addR12Entity(reference);
  // Factors not strictly between 1e-15 and 1e99 in size become 1.0, reported to the audit or the
  // host.
  impl->validateScale(filer.getAuditInfo());
  if (!blockId.isNull())
    reference->setBlockTableRecord(blockId);
  result = reference;
}

// Ends a run of vertices or attributes. The address is optional and has no bit to announce it, so
// the length decides: with fewer than 32 bits left, reading it would run past the end of the
// record.
void readSequenceEnd(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                     OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  // The address of the record that opened the sequence, when one did; nothing needs it.
  if (filer.bitsLeft() >= 32)
    filer.readInt32();
  const OdSmartPtr<OdDbEntity> end = OdSmartPtr<OdDbEntity>(OdDbSequenceEnd::createObject());
  loader.addR12Entity(end);
  result = end;
}

// One layout serves four classes, and the class is known only from the flags byte. The fields are
// therefore read into locals in record order, including those the chosen class has no use for, and
// the entity is created afterwards.
void readPolyline(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                  OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdUInt8 flags = has(loader, 0x01) ? filer.readUInt8() : OdUInt8(0);
  const double startWidth = has(loader, 0x02) ? filer.readDouble() : 0.0;
  const double endWidth = has(loader, 0x04) ? filer.readDouble() : 0.0;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  if (has(loader, 0x08) && loader.dwgVersion() >= kAC1005)
    normal = readNormal(loader, filer);
  const OdInt16 mCount = has(loader, 0x10) ? filer.readInt16() : OdInt16(0);
  const OdInt16 nCount = has(loader, 0x20) ? filer.readInt16() : OdInt16(0);
  const OdInt16 mDensity = has(loader, 0x40) ? filer.readInt16() : OdInt16(0);
  const OdInt16 nDensity = has(loader, 0x80) ? filer.readInt16() : OdInt16(0);
  const OdUInt16 smoothType = has(loader, 0x100) ? OdUInt16(filer.readInt16()) : OdUInt16(0);

  OdSmartPtr<OdDbEntity> polyline;
  // The order of the tests settles a byte with several class bits: 0x50 makes a polyface mesh and
  // 0x18 a polygon mesh. A byte with none of the three makes a 2D polyline, as does a record
  // without the byte.
  if (flags & 0x40) {
    polyline = OdSmartPtr<OdDbEntity>(OdDbPolyFaceMesh::createObject());
    OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(polyline);
    impl->m_numVertices = OdUInt16(mCount);
    impl->m_numFaces = OdUInt16(nCount);
  } else if (flags & 0x10) {
    polyline = OdSmartPtr<OdDbEntity>(OdDbPolygonMesh::createObject());
    OdDbPolygonMeshImpl* impl = OdDbPolygonMeshImpl::getImpl(polyline);
    impl->m_mCount = mCount;
    impl->m_nCount = nCount;
    impl->m_mDensity = mDensity;
    impl->m_nDensity = nDensity;
  } else if (flags & 0x08) {
    polyline = OdSmartPtr<OdDbEntity>(OdDb3dPolyline::createObject());
  } else {
    polyline = OdSmartPtr<OdDbEntity>(OdDb2dPolyline::createObject());
    OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(OdDb2dPolyline::cast(polyline));
    // These defaults matter beyond this record: readVertex falls back on them for a vertex that
    // gives no width of its own.
    impl->m_defaultStartWidth = startWidth;
    impl->m_defaultEndWidth = endWidth;
    impl->m_normal = normal;
    impl->m_elevation = loader.m_entityElevation;
    impl->m_thickness = loader.m_entityThickness;
  }
  OdPolylineBaseImpl* base = OdPolylineBaseImpl::getImpl(polyline);
  base->m_polyFlags = flags;
  base->m_smoothType = smoothType;
  loader.addR12Entity(polyline);
  result = polyline;
}

// The class of the vertex follows from the polyline whose sequence is open, so that owner is
// opened first; without a polyline or mesh there, no entity is made. The fields are read into
// locals before the class is chosen, as in readPolyline.
void readVertex(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdDbEntityPtr owner = OdDbEntity::cast(loader.m_sequenceOwner.openObjectOrNull());
  if (owner.isNull() ||
      !(!OdDb2dPolyline::cast(owner).isNull() || !OdDb3dPolyline::cast(owner).isNull() ||
        !OdDbPolyFaceMesh::cast(owner).isNull() || !OdDbPolygonMesh::cast(owner).isNull())) {
    loader.reportStrayVertex();
    return;
  }
  const OdInt32 version = loader.dwgVersion();
  // Bit 0x4000 marks a face of a polyface mesh. In kAC1009 such a record has no x and y, and `xy`
  // keeps its default; in the other versions the pair is present and must be consumed.
  const bool faceRecord = has(loader, 0x4000);
  OdGePoint2d xy;
  if (!(version == kAC1009 && faceRecord))
    xy = readPoint2d(filer);
  const OdGePoint3d position(xy.x, xy.y, loader.m_entityElevation);
  const bool startGiven = has(loader, 0x01);
  const double startWidth = startGiven ? filer.readDouble() : 0.0;
  const bool endGiven = has(loader, 0x02);
  const double endWidth = endGiven ? filer.readDouble() : 0.0;
  const double bulge = has(loader, 0x04) ? filer.readDouble() : 0.0;
  // The mask drops the three upper bits, which tell the class of the vertex; they are set again
  // below from the owner's class. A stored 0xC0 becomes 0 here and 0xC0 again in a polyface mesh.
  const OdUInt8 flags = has(loader, 0x08) ? OdUInt8(filer.readUInt8() & 0x1F) : OdUInt8(0);
  const double tangent = has(loader, 0x10) ? filer.readDouble() : 0.0;
  OdInt16 indices[4] = {0, 0, 0, 0};
  // Bits 0x20, 0x40, 0x80 and 0x100 announce the four vertex numbers of a face one by one, and an
  // absent number stays 0. Otherwise, from kAC1005 on, bit 0x20 announces a vector, which is read
  // and dropped.
  if (version >= kAC1007 && faceRecord) {
    for (int i = 0; i < 4; ++i) {
      if (has(loader, OdUInt16(0x20 << i)))
        indices[i] = filer.readInt16();
    }
  } else if (version >= kAC1005 && has(loader, 0x20)) {
    filer.readVector3d();
  }

  OdSmartPtr<OdDbEntity> vertex;
  if (!OdDbPolyFaceMesh::cast(owner).isNull()) {
    if (faceRecord) {
      vertex = OdSmartPtr<OdDbEntity>(OdDbFaceRecord::createObject());
      OdDbFaceRecordImpl* impl = OdDbFaceRecordImpl::getImpl(vertex);
      for (int i = 0; i < 4; ++i)
        impl->m_indices[i] = indices[i];
    } else {
      vertex = OdSmartPtr<OdDbEntity>(OdDbPolyFaceMeshVertex::createObject());
      OdDb3dPolylineVertexImpl* impl = OdDb3dPolylineVertexImpl::getImpl(vertex);
      impl->m_vertexFlags = OdUInt8(flags | 0xC0);
      impl->m_position = position;
    }
  } else if (!OdDbPolygonMesh::cast(owner).isNull()) {
    vertex = OdSmartPtr<OdDbEntity>(OdDbPolygonMeshVertex::createObject());
    OdDb3dPolylineVertexImpl* impl = OdDb3dPolylineVertexImpl::getImpl(vertex);
    impl->m_vertexFlags = OdUInt8(flags | 0x40);
    impl->m_position = position;
  } else if (!OdDb3dPolyline::cast(owner).isNull()) {
    vertex = OdSmartPtr<OdDbEntity>(OdDb3dPolylineVertex::createObject());
    OdDb3dPolylineVertexImpl* impl = OdDb3dPolylineVertexImpl::getImpl(vertex);
    impl->m_vertexFlags = OdUInt8(flags | 0x20);
    impl->m_position = position;
  } else {
    vertex = OdSmartPtr<OdDbEntity>(OdDb2dVertex::createObject());
    OdDb2dVertexImpl* impl = OdDb2dVertexImpl::getImpl(OdDb2dVertex::cast(vertex));
    const OdDb2dPolylineImpl* polyline = OdDb2dPolylineImpl::getImpl(OdDb2dPolyline::cast(owner));
    impl->m_vertexFlags = flags;
    impl->m_position = position;
    // Presence is tested and not the value, so a width given as 0 stays 0 and does not turn into
    // the polyline's default.
    impl->m_startWidth = startGiven ? startWidth : polyline->m_defaultStartWidth;
    impl->m_endWidth = endGiven ? endWidth : polyline->m_defaultEndWidth;
    impl->m_bulge = bulge;
    impl->m_tangent = tangent;
  }
  loader.addR12Entity(vertex);
  result = vertex;
}

// From kAC1006 on the corners have a z each, or none has one when flag 0x04 is set. In earlier
// versions bits 0x01 to 0x08 announce the z corner by corner, with the elevation as the
// substitute. Bit 0x01 thus has two meanings, and it announces the edge flags from kAC1006 on.
void readFace(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdSmartPtr<OdDbFace> face = OdDbFace::createObject();
  OdDbFaceImpl* impl = implOf<OdDbFaceImpl>(face);
  const OdInt32 version = loader.dwgVersion();
  for (int i = 0; i < 4; ++i) {
    const OdGePoint2d xy = readPoint2d(filer);
    double z = 0.0;
    if (version >= kAC1006)
      z = (loader.m_entityFlags & 0x04) ? 0.0 : filer.readDouble();
    else
      z = has(loader, OdUInt16(1 << i)) ? filer.readDouble() : loader.m_entityElevation;
    impl->m_corners[i] = OdGePoint3d(xy.x, xy.y, z);
  }
  if (version >= kAC1006 && has(loader, 0x01))
    impl->m_invisibleEdges = static_cast<OdUInt8>(filer.readInt16() & 0x0F);
  loader.addR12Entity(face);
  result = face;
}

// kClasses is indexed by the low five bits of the type byte, so its order is part of the format;
// the upper three bits are kept as flags. A byte of 0x21 gives AcDbAlignedDimension with flags
// 0x20, and a record without the byte gives the rotated dimension.
void readDimension(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                   OdSmartPtr<OdDbEntity>& result) {
  static constexpr const OdChar* kClasses[7] = {
      u"AcDbRotatedDimension",   u"AcDbAlignedDimension", u"AcDb2LineAngularDimension",
      u"AcDbDiametricDimension", u"AcDbRadialDimension",  u"AcDb3PointAngularDimension",
      u"AcDbOrdinateDimension"};
  loader.readEntityCommon(filer);
  const OdInt32 version = loader.dwgVersion();
  // The common fields first, into values of the record; the class follows from the type byte.
  OdDbDimensionValues values;
  const OdInt16 block = filer.readInt16();
  values.m_dimLinePoint = readPointFrom(loader, filer, kAC1005);
  const OdGePoint2d text = readPoint2d(filer);
  values.m_textPosition = OdGePoint3d(text.x, text.y, loader.m_entityElevation);
  if (has(loader, 0x01))
    values.m_cloneInsertionPoint = readPoint2d(filer);
  const OdUInt8 type = has(loader, 0x02) ? filer.readUInt8() : OdUInt8(0);
  values.m_typeFlags = OdUInt8(type & 0xE0);
  if (has(loader, 0x04))
    values.m_dimensionText = filer.readString();
  for (int i = 0; i < 3; ++i) {
    if (has(loader, OdUInt16(0x08 << i)))
      values.m_definitionPoints[i] = readPointFrom(loader, filer, kAC1005);
  }
  if (has(loader, 0x40)) {
    const OdGePoint2d arc = readPoint2d(filer);
    values.m_arcPoint = OdGePoint3d(arc.x, arc.y, loader.m_entityElevation);
  }
  if (has(loader, 0x80))
    values.m_leaderLength = filer.readDouble();
  if (has(loader, 0x100))
    values.m_rotation = filer.readDouble();
  if (version >= kAC1007) {
    if (has(loader, 0x200))
      values.m_obliqueAngle = filer.readDouble();
    if (has(loader, 0x400))
      values.m_textRotation = filer.readDouble();
    // The value of bit 0x800 is not kept, but it must be consumed for the following fields to be
    // read from their places.
    if (has(loader, 0x800))
      filer.readDouble();
    if (has(loader, 0x1000))
      values.m_group54Value = filer.readDouble();
  }
  if (version >= kAC1005) {
    if (has(loader, 0x2000))
      values.m_horizontalRotation = filer.readDouble();
    if (has(loader, 0x4000))
      values.m_normal = readNormal(loader, filer);
  }
  // -1 stands for a record without a style, since 0 is a usable index.
  OdInt16 style = -1;
  if (version >= kAC1007 && has(loader, 0x8000))
    style = filer.readInt16();
  // Checked before the table is indexed: five bits can reach 31, but kClasses has seven entries.
  if ((type & 0x1F) > 6)
    throw OdError_InvalidIndex();

  const OdSmartPtr<OdDbEntity> dimension = createEntity<OdDbEntity>(kClasses[type & 0x1F]);
  OdDbDimensionImpl* impl = implOf<OdDbDimensionImpl>(dimension);
  // The cast selects the base part, so the gathered values are copied and the rest of the
  // implementation is left alone. The block id is among those values and must be set after this
  // assignment, which would overwrite it.
  static_cast<OdDbDimensionValues&>(*impl) = values;
  if (block >= 0)
    impl->m_dimBlockId = recordId(loader, DwgR12FileInfo::kBlockTable, block);
  if (style >= 0)
    impl->m_dimStyleId = recordId(loader, DwgR12FileInfo::kDimStyleTable, style);
  loader.addR12Entity(dimension);
  result = dimension;
}

// A paper-space viewport: bound to the VX record that carries its file address.
void readViewport(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                  OdSmartPtr<OdDbEntity>& result) {
  loader.readEntityCommon(filer);
  const OdSmartPtr<OdDbViewport> viewport = OdDbViewport::createObject();
  OdDbViewportImpl* impl = OdDbViewportImpl::getImpl(viewport);
  impl->m_centerPoint = filer.readPoint3d();
  impl->m_width = filer.readDouble();
  impl->m_height = filer.readDouble();
  const OdInt16 number = filer.readInt16();
  // The viewport is added and returned before its header is searched for, so it stays in the
  // drawing even when no VX record matches.
  loader.addR12Entity(viewport);
  result = viewport;

  OdDbObjectId headerId;
  // Finds the VX record by the file address of this entity record; if an address occurs twice, the
  // last entry wins.
  for (const auto& [address, id] : loader.m_viewportHeaders) {
    if (address == loader.m_entityStart)
      headerId = id;
  }
  const OdDbVXTableRecordPtr header =
      OdDbVXTableRecord::cast(headerId.openObjectOrNull(OdDb::kForWrite));
  if (header.isNull())
    return;
  // The number the VX record was named after links it to the record of that position.
  const OdString name = header->getName();
  // Takes the leading digits of the name: "12" gives 1 and then 12, and a name that starts with
  // another character gives 0, which means no link. The bound at 100000 stops the growth long
  // before an int would overflow.
  int linked = 0;
  for (int i = 0; i < name.length() && name.charAt(i) >= u'0' && name.charAt(i) <= u'9'; ++i)
    linked = linked < 100000 ? linked * 10 + (name.charAt(i) - u'0') : linked;
  if (linked != 0) {
    const DwgR12FileInfo::RecordList& headers = loader.m_records[10];
    // A record named "1" for its viewport's number 1 is no link to itself.
    if (linked > 0 && OdUInt32(linked) < headers.ids.length() &&
        headers.ids[OdUInt32(linked)] != header->objectId())
      header->setNextRecordId(headers.ids[OdUInt32(linked)]);
    // The name served to carry the link, so it is cleared once a number was found, even when no
    // record has that position.
    header->setName(OdString());
  }
  // Must follow the clearing above, which would otherwise erase this name again.
  if (number == 1)
    header->setName(OdString(u"1"));
  header->setViewportId(viewport->objectId());
  if (header->isOn())
    viewport->setOn();
  else
    viewport->setOff();
}

} // namespace

// Reads the optional common fields in record order into the loader's members, from which the kind
// readers and addR12Entity take them. Type, flags, option word, layer index and extended data must
// be in the loader already. Color, linetype and extended data are reset here, while elevation and
// thickness are assigned only when the record has them.
void OdDwgR12FileLoader::readEntityCommon(OdR12DwgFiler& filer) {
  const OdInt32 version = dwgVersion();
  const OdUInt8 kind = m_entityType;
  OdDbDatabase* db = database();
  m_entityColor = -1;
  m_entityLinetypeId = OdDbObjectId();
  m_entityXDataChain.release();
  if (m_entityLayer < 0)
    m_entityLayerId = db->getLayerZeroId();
  else
    getR12RecordId(DwgR12FileInfo::kLayerTable, m_entityLayer, m_entityLayerId);
  if (!m_entityXData.isEmpty())
    m_entityXDataChain = oddwgDecodeR12XData(m_entityXData, this, db);
  if (m_entityFlags & 0x01)
    m_entityColor = filer.readUInt8();
  if (m_entityFlags & 0x02) {
    OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
    // The index is one byte up to kAC1006 and two bytes later, and the special values change with
    // the size: 255 or 32766 means ByBlock. 32767 leaves the id null, which addR12Entity turns
    // into ByLayer.
    if (version <= kAC1006) {
      const OdUInt8 linetype = filer.readUInt8();
      if (linetype == 255)
        m_entityLinetypeId = dbImpl->m_linetypeByBlockId;
      else
        getR12RecordId(DwgR12FileInfo::kLinetypeTable, linetype, m_entityLinetypeId);
    } else {
      const OdInt16 linetype = filer.readInt16();
      if (linetype == 32766)
        m_entityLinetypeId = dbImpl->m_linetypeByBlockId;
      else if (linetype != 32767)
        getR12RecordId(DwgR12FileInfo::kLinetypeTable, linetype, m_entityLinetypeId);
    }
  }
  // For lines, points and faces (kinds 1, 2, 21 and 22) flag 0x04 says from kAC1005 on that z
  // values are left out, so there is no elevation to read. In older versions it announces an
  // elevation for them too.
  const bool elevationKind = !(kind == 1 || kind == 2 || kind == 21 || kind == 22);
  if ((m_entityFlags & 0x04) && (elevationKind || version < kAC1005))
    m_entityElevation = filer.readDouble();
  if (m_entityFlags & 0x08)
    m_entityThickness = filer.readDouble();
  if ((m_entityFlags & 0x20) && version >= kAC1005) {
    const OdUInt8 count = filer.readUInt8();
    // Both limits are checked before the read: more than eight bytes fit neither the buffer nor a
    // 64-bit handle, and the announced bytes must lie within the record.
    if (count > 8 || OdUInt64(count) * 8 > filer.bitsLeft())
      throw OdError(eInvalidInput);
    OdUInt8 bytes[8] = {};
    if (count > 0)
      filer.readBytes(bytes, count);
    OdUInt64 handle = 0;
    // The most significant byte comes first: 1A 2B gives 0x1A and then 0x1A2B. A count of 0 gives
    // the handle 0.
    for (OdUInt8 i = 0; i < count; ++i)
      handle = (handle << 8) | bytes[i];
    m_entityHandle = handle;
  }
  if ((m_entityExtraFlags & 0x04) && version >= kAC1007)
    m_paperSpace = (filer.readInt16() & 1) != 0;
}

// Applies what readEntityCommon gathered, so that call must belong to the same record. A color of
// -1 or a null layer id leaves the entity's own value, while a null linetype id becomes ByLayer.
void OdDwgR12FileLoader::addR12Entity(OdDbEntity* entity) {
  if (m_entityColor >= 0)
    entity->setColorIndex(OdUInt16(m_entityColor), false);
  addR12Object(entity, OdDbHandle(m_entityHandle));
  if (!m_entityLayerId.isNull())
    entity->setLayerId(m_entityLayerId, false);
  entity->setLinetypeId(m_entityLinetypeId.isNull()
                            ? OdDbDatabaseImpl::getImpl(database())->m_linetypeByLayerId
                            : m_entityLinetypeId,
                        false);
  if (!m_entityXDataChain.isNull())
    entity->setXData(m_entityXDataChain);
}

// `first` is the bit of the rotation, and step n is the bit `first << n`. With `first` = 2 the
// style (step 3) is bit 0x10 and the vertical mode (step 8) is 0x200. The steps run in the order
// of the fields and must stay in it.
void OdDwgR12FileLoader::readTextOptions(OdR12DwgFiler& filer, OdDbEntity* entity, OdUInt16 first) {
  OdDbTextImpl* impl = implOf<OdDbTextImpl>(entity);
  const auto has = [&](int step) { return (m_entityWord & OdUInt16(first << step)) != 0; };
  const OdInt32 version = dwgVersion();
  if (has(0))
    impl->m_rotation = filer.readDouble();
  if (has(1))
    impl->m_widthFactor = filer.readDouble();
  if (has(2))
    impl->m_oblique = filer.readDouble();
  if (has(3))
    getR12RecordId(DwgR12FileInfo::kTextStyleTable, filer.readUInt8(), impl->m_textStyleId);
  else
    impl->m_textStyleId = oddbStandardTextStyleId(database());
  if (has(4)) {
    const OdUInt8 generation = filer.readUInt8();
    // Replaces bits 0x06 of the entity's flags and keeps the others; further bits in the stored
    // byte are dropped.
    impl->m_generationFlags = OdUInt8((impl->m_generationFlags & ~0x06) | (generation & 0x06));
  }
  if (has(5))
    impl->m_horizontalMode = filer.readUInt8();
  if (has(6))
    impl->m_alignmentPoint = filer.readPoint2d();
  if (has(7) && version >= kAC1005)
    impl->m_normal = oddbValidateNormal(filer.readVector3d(), getAuditInfo(), OdDbObjectId());
  if (has(8) && version >= kAC1007)
    impl->m_verticalMode = filer.readUInt8();
}

void OdDwgR12FileLoader::reportStrayVertex() {}

namespace {

// Indexed by the kind itself, so slot 0 is a filler. Several kinds share a reader that tells them
// apart by m_entityType: 1 and 21, 3 and 8, 9 and 11, and 7, 15 and 16.
constexpr OdDwgR12EntityReader kKindReaders[25] = {
    nullptr,     &readLine,         &readPoint,       &readCircleOrArc, &readShape,
    nullptr,     nullptr,           &readText,        &readCircleOrArc, &readTraceOrSolid,
    nullptr,     &readTraceOrSolid, &readBlockBegin,  &readBlockEnd,    &readInsert,
    &readText,   &readText,         &readSequenceEnd, nullptr,          &readPolyline,
    &readVertex, &readLine,         &readFace,        &readDimension,   &readViewport,
};

} // namespace

OdDwgR12EntityReader oddwgR12KindReader(OdInt32 kind) {
  return kind >= 1 && kind <= 24 ? kKindReaders[kind] : nullptr;
}

// Null slots are passed on as well, so installing also clears what the loader's table held for
// kinds 5, 6, 10 and 18.
void oddwgInstallR12EntityReaders() {
  for (OdInt32 kind = 1; kind <= 24; ++kind)
    oddwgSetR12EntityReader(kind, kKindReaders[kind]);
}

void oddwgRemoveR12EntityReaders() {
  for (OdInt32 kind = 1; kind <= 24; ++kind)
    oddwgSetR12EntityReader(kind, nullptr);
}
