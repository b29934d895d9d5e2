// The R12 entity records as the writer writes them: the record frame with its CRC, the common
// part with its optional fields and extended data, and the fields of each kind.

#include "fileio/dwg/r12/OdDwgR12FileWriter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbStandardStyleIds.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/objects/OdDbViewportImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "database/services/OdDbProxy.h"
#include "fileio/dwg/OdDwgR12Tables.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/r12/OdDwgR12XDataIterator.h"
#include "fileio/dwg/r12/OdR12DwgFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <algorithm>
#include <vector>

namespace {

// The extended data group whose value is the handle of another object; computeEntityFlags looks
// for it.
constexpr int kXDataHandle = 1005;
constexpr double kPi = 3.14159265358979323846;

template <class Impl>
Impl* implOf(const OdDbObject* object) {
  return static_cast<Impl*>(OdDbObjectImpl::getImpl(object));
}

// Whether the normal is not (0, 0, 1) within the global tolerance: only then are points moved
// into the entity's coordinate system and the normal written.
bool tilted(const OdGeVector3d& normal) {
  return normal != OdGeVector3d::kZAxis;
}

// The inverse of the step readCircleOrArc takes for its center: with a normal of (0, 0, -1), a
// world z of -5 becomes an elevation of 5.
OdGePoint3d toEcs(OdGePoint3d point, const OdGeVector3d& normal) {
  if (tilted(normal))
    point.transformBy(OdGeMatrix3d::worldToPlane(normal));
  return point;
}

// The option word belongs to the common part, which writeEntity builds after the field writer has
// run. A writer can therefore announce a field at the moment it writes it.
void option(OdDwgR12FileWriter& writer, OdUInt16 bit) {
  writer.m_entityWord = OdUInt16(writer.m_entityWord | bit);
}

void writeXy(OdR12DwgFiler& filer, const OdGePoint3d& point) {
  filer.writePoint2d(OdGePoint2d(point.x, point.y));
}

// A text style as its one-byte index: 0 above 255.
OdUInt8 styleByte(OdDwgR12FileWriter& writer, const OdDbObjectId& styleId) {
  if (styleId.isNull())
    return 0;
  const OdInt16 index = writer.recordIndex(DwgR12FileInfo::kTextStyleTable, styleId);
  // An index such as 300 does not fit the byte, and cutting it off would give 44, the index of
  // another style.
  return index > 255 ? OdUInt8(0) : OdUInt8(index);
}

// --- the kinds ---

void writeLine(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdDbLineImpl* impl = implOf<OdDbLineImpl>(OdDbLine::castChecked(entity));
  OdR12DwgFiler& filer = *writer.fieldFiler();
  // The test is for exact zeros. Flag 0x04 covers both ends, so one z that is not zero makes the
  // record hold both; readLine sets them to 0 when the flag is present.
  const bool flat = impl->m_startPoint.z == 0.0 && impl->m_endPoint.z == 0.0;
  if (flat)
    writer.m_entityFlags |= 0x04;
  for (const OdGePoint3d& point : {impl->m_startPoint, impl->m_endPoint}) {
    writeXy(filer, point);
    if (!flat)
      filer.writeDouble(point.z);
  }
  if (tilted(impl->m_normal)) {
    option(writer, 0x01);
    filer.writeVector3d(impl->m_normal);
  }
  // Thickness and elevation are not put among the fields: they go to the writer's members, from
  // which computeEntityFlags and writeEntityCommon place them in the common part.
  writer.m_entityThickness = impl->m_thickness;
}

// Writes the three doubles and leaves flag 0x04 unset, so readPoint takes the z from the position
// and needs no elevation.
void writePoint(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdDbPointImpl* impl = OdDbPointImpl::getImpl(OdDbPoint::castChecked(entity));
  OdR12DwgFiler& filer = *writer.fieldFiler();
  filer.writePoint3d(impl->m_position);
  if (tilted(impl->m_normal)) {
    option(writer, 0x01);
    filer.writeVector3d(impl->m_normal);
  }
  if (impl->m_xAxisAngle != 0.0) {
    option(writer, 0x02);
    filer.writeDouble(impl->m_xAxisAngle);
  }
  writer.m_entityThickness = impl->m_thickness;
}

// Serves kinds 3 and 8. The class is checked ahead of implOf, whose cast checks nothing.
void writeCircleOrArc(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const bool arc = writer.m_entityType == 8;
  if (arc ? OdDbArc::cast(entity).isNull() : OdDbCircle::cast(entity).isNull())
    throw OdError_NotThatKindOfClass(entity->getRxClass(), arc ? OdDbArc::classDescriptor()
                                                               : OdDbCircle::classDescriptor());
  const OdDbCircleImpl* impl = implOf<OdDbCircleImpl>(entity);
  OdR12DwgFiler& filer = *writer.fieldFiler();
  // The record has the center in the plane of the normal: x and y become fields and z becomes the
  // elevation.
  const OdGePoint3d center = toEcs(impl->m_center, impl->m_normal);
  writeXy(filer, center);
  writer.m_entityElevation = center.z;
  filer.writeDouble(impl->m_radius);
  if (arc) {
    const OdDbArcImpl* arcImpl = implOf<OdDbArcImpl>(entity);
    filer.writeDouble(arcImpl->m_startAngle);
    filer.writeDouble(arcImpl->m_endAngle);
  }
  if (tilted(impl->m_normal)) {
    option(writer, 0x01);
    filer.writeVector3d(impl->m_normal);
  }
  writer.m_entityThickness = impl->m_thickness;
}

// Angles of 0 and a width factor of 1 are left out, with their bits unset. The remaining fields
// must keep the order in which readShape consumes them.
void writeShape(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdDbShapeImpl* impl = OdDbShapeImpl::getImpl(OdDbShape::castChecked(entity));
  OdR12DwgFiler& filer = *writer.fieldFiler();
  writeXy(filer, impl->m_position);
  writer.m_entityElevation = impl->m_position.z;
  filer.writeDouble(impl->m_size);
  filer.writeUInt8(OdUInt8(impl->m_shapeNumber));
  if (impl->m_rotation != 0.0) {
    option(writer, 0x01);
    filer.writeDouble(impl->m_rotation);
  }
  // The style byte, announced by option 0x02 as the release's own files do.
  option(writer, 0x02);
  filer.writeUInt8(styleByte(writer, impl->m_styleId));
  if (impl->m_widthFactor != 1.0) {
    option(writer, 0x04);
    filer.writeDouble(impl->m_widthFactor);
  }
  if (impl->m_oblique != 0.0) {
    option(writer, 0x08);
    filer.writeDouble(impl->m_oblique);
  }
  if (tilted(impl->m_normal)) {
    option(writer, 0x10);
    filer.writeVector3d(impl->m_normal);
  }
  writer.m_entityThickness = impl->m_thickness;
}

// The text options from option bit `first` on.
void writeTextOptions(OdDwgR12FileWriter& writer, const OdDbTextImpl* impl, OdUInt16 first) {
  OdR12DwgFiler& filer = *writer.fieldFiler();
  // Step n is the bit `first << n`, as in readTextOptions, and the steps must run in the same
  // order. A text of kind 7 with a rotation, a style and a horizontal mode gets 0x01, 0x08 and
  // 0x20, an option word of 0x29.
  const auto set = [&](int step) { option(writer, OdUInt16(first << step)); };
  if (impl->m_rotation != 0.0) {
    set(0);
    filer.writeDouble(impl->m_rotation);
  }
  if (impl->m_widthFactor != 1.0) {
    set(1);
    filer.writeDouble(impl->m_widthFactor);
  }
  if (impl->m_oblique != 0.0) {
    set(2);
    filer.writeDouble(impl->m_oblique);
  }
  // A text without a style is written with the standard one, which is also what readTextOptions
  // supplies when the style is missing.
  const OdDbObjectId styleId = impl->m_textStyleId.isNull()
                                   ? oddbStandardTextStyleId(writer.database())
                                   : impl->m_textStyleId;
  if (!styleId.isNull()) {
    set(3);
    filer.writeUInt8(styleByte(writer, styleId));
  }
  if (impl->m_generationFlags & 0x06) {
    set(4);
    filer.writeUInt8(OdUInt8(impl->m_generationFlags & 0x06));
  }
  if (impl->m_horizontalMode != 0) {
    set(5);
    filer.writeUInt8(impl->m_horizontalMode);
  }
  if (impl->m_alignmentPoint.x != 0.0 || impl->m_alignmentPoint.y != 0.0) {
    set(6);
    filer.writePoint2d(impl->m_alignmentPoint);
  }
  if (tilted(impl->m_normal)) {
    set(7);
    filer.writeVector3d(impl->m_normal);
  }
  if (impl->m_verticalMode != 0) {
    set(8);
    filer.writeUInt8(impl->m_verticalMode);
  }
}

// The position is a 2D point whose z is kept apart as the elevation. Prompt (kind 15), tag, flags
// byte and optional field length go between the string and the text options, as readText expects
// them.
void writeText(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdDbTextImpl* impl = OdDbTextImpl::getImpl(OdDbText::castChecked(entity));
  OdR12DwgFiler& filer = *writer.fieldFiler();
  const OdUInt8 kind = writer.m_entityType;
  filer.writePoint2d(impl->m_position);
  writer.m_entityElevation = impl->m_elevation;
  filer.writeDouble(impl->m_height);
  filer.writeString(impl->m_text);
  if (kind != 7) {
    const OdDbAttributeImpl* attribute = OdDbAttributeImpl::getImpl(entity);
    if (kind == 15)
      filer.writeString(implOf<OdDbAttributeDefinitionImpl>(entity)->m_prompt);
    filer.writeString(attribute->m_tag);
    filer.writeUInt8(OdUInt8(attribute->m_attributeFlags & OdDbAttributeImpl::kFlagsMask));
    if (attribute->m_fieldLength != 0) {
      option(writer, 0x01);
      filer.writeUInt8(OdUInt8(attribute->m_fieldLength));
    }
  }
  writeTextOptions(writer, impl, kind == 7 ? 1 : 2);
  writer.m_entityThickness = impl->m_thickness;
}

void writeTraceOrSolid(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdDbTraceImpl* impl = OdDbTraceImpl::getImpl(entity);
  if (OdDbTrace::cast(entity).isNull() && OdDbSolid::cast(entity).isNull())
    throw OdError_NotThatKindOfClass(entity->getRxClass(), OdDbSolid::classDescriptor());
  OdR12DwgFiler& filer = *writer.fieldFiler();
  OdGePoint3d corner;
  for (OdUInt16 k = 0; k < 4; ++k) {
    corner = impl->ocsPointAt(k);
    writeXy(filer, corner);
  }
  // The record has room for one elevation. It is taken from the last corner, which `corner` still
  // holds after the loop.
  writer.m_entityElevation = corner.z;
  if (tilted(impl->m_normal)) {
    option(writer, 0x01);
    filer.writeVector3d(impl->m_normal);
  }
  writer.m_entityThickness = impl->m_thickness;
}

// The data of a BLOCK record come from the block record that owns the marker, not from the marker
// itself, so an entity whose owner is no block record is refused.
void writeBlockBegin(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(entity->ownerId().openObjectOrNull());
  if (block.isNull())
    throw OdError_InvalidIndex();
  const OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(block);
  OdR12DwgFiler& filer = *writer.fieldFiler();
  writeXy(filer, impl->m_origin);
  writer.m_entityElevation = impl->m_origin.z;
  const OdString path = block->pathName();
  if (!path.isEmpty()) {
    option(writer, 0x02);
    filer.writeString(path);
  }
  const OdString name = block->getName();
  // The base name is written when it differs from the name. For a block named "*U12" with the base
  // "*U", option 0x04 is set and readBlockBegin can restore the base.
  if (!impl->baseName().isEmpty() && impl->baseName() != name) {
    option(writer, 0x04);
    filer.writeString(impl->baseName());
  }
}

// Writes the container's address stored by openSequence and closes the sequence. Without an open
// one the record gets no fields, a case readSequenceEnd tells by the bits left.
void writeSequenceEnd(OdDwgR12FileWriter& writer, OdDbEntity*) {
  if (!writer.m_sequenceOpen)
    return;
  writer.fieldFiler()->writeInt32(OdInt32(writer.m_sequenceStart));
  writer.m_sequenceOpen = false;
}

// Notes the address of the record being written as the start of a sequence, so m_recordPosition
// must be set, which writeEntity does before it calls a field writer. There is one pair of members
// for this: a new call replaces the sequence noted before.
void openSequence(OdDwgR12FileWriter& writer) {
  writer.m_sequenceOpen = true;
  writer.m_sequenceStart = OdUInt32(writer.addressOf(writer.m_recordPosition));
}

void writeInsert(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::castChecked(entity);
  const OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(reference);
  OdR12DwgFiler& filer = *writer.fieldFiler();
  filer.writeInt16(impl->m_blockRecordId.isNull()
                       ? OdInt16(0)
                       : writer.recordIndex(DwgR12FileInfo::kBlockTable, impl->m_blockRecordId));
  const OdGePoint3d position = impl->ocsPosition();
  writeXy(filer, position);
  writer.m_entityElevation = position.z;
  if (impl->m_scale.sx != 1.0) {
    option(writer, 0x01);
    filer.writeDouble(impl->m_scale.sx);
  }
  if (impl->m_scale.sy != 1.0) {
    option(writer, 0x02);
    filer.writeDouble(impl->m_scale.sy);
  }
  if (impl->m_rotation != 0.0) {
    option(writer, 0x04);
    filer.writeDouble(impl->m_rotation);
  }
  // The z factor goes behind the rotation, where readInsert looks for it.
  if (impl->m_scale.sz != 1.0) {
    option(writer, 0x08);
    filer.writeDouble(impl->m_scale.sz);
  }
  // Both counts are written even when they are 1, because it is a bit from 0x10 to 0x80 that makes
  // readInsert create an array insert and not a plain one.
  if (!OdDbMInsertBlock::cast(entity).isNull()) {
    const OdDbMInsertBlockImpl* array = implOf<OdDbMInsertBlockImpl>(entity);
    option(writer, 0x10);
    filer.writeInt16(array->m_columns);
    option(writer, 0x20);
    filer.writeInt16(array->m_rows);
    if (array->m_columnSpacing != 0.0) {
      option(writer, 0x40);
      filer.writeDouble(array->m_columnSpacing);
    }
    if (array->m_rowSpacing != 0.0) {
      option(writer, 0x80);
      filer.writeDouble(array->m_rowSpacing);
    }
  }
  if (tilted(impl->m_normal)) {
    option(writer, 0x100);
    filer.writeVector3d(impl->m_normal);
  }
  // The first attribute that is not erased settles the matter. If there is none, flag 0x80 stays
  // off and no sequence is opened.
  bool attributes = false;
  for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done() && !attributes;
       it->step())
    attributes = !it->objectId().isErased();
  if (attributes) {
    writer.m_entityFlags |= 0x80;
    openSequence(writer);
  }
}

// The class of the entity decides the class bit of the flags byte, whatever the stored flags say:
// 0x08 for a 3D polyline, 0x40 for a polyface mesh, 0x10 for a polygon mesh. readPolyline has
// nothing but this byte to choose the class by.
void writePolyline(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdPolylineBaseImpl* base = OdPolylineBaseImpl::getImpl(entity);
  OdR12DwgFiler& filer = *writer.fieldFiler();
  const OdUInt8 flags = OdUInt8(base->m_polyFlags);
  // Zero is left out, because readPolyline takes a missing value as 0.
  const auto put16 = [&](OdUInt16 bit, OdInt32 value) {
    if (value != 0) {
      option(writer, bit);
      filer.writeInt16(OdInt16(value));
    }
  };
  if (const OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(entity)) {
    const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(polyline);
    // The byte is left out when it is 0, or when it holds one of the three class bits, since such
    // a bit would bring the 2D polyline back as another class.
    if (flags != 0 && (flags & (0x08 | 0x10 | 0x40)) == 0) {
      option(writer, 0x01);
      filer.writeUInt8(flags);
    }
    if (impl->m_defaultStartWidth != 0.0) {
      option(writer, 0x02);
      filer.writeDouble(impl->m_defaultStartWidth);
    }
    if (impl->m_defaultEndWidth != 0.0) {
      option(writer, 0x04);
      filer.writeDouble(impl->m_defaultEndWidth);
    }
    if (tilted(impl->m_normal)) {
      option(writer, 0x08);
      filer.writeVector3d(impl->m_normal);
    }
    writer.m_entityElevation = impl->m_elevation;
    writer.m_entityThickness = impl->m_thickness;
  } else if (!OdDb3dPolyline::cast(entity).isNull()) {
    option(writer, 0x01);
    filer.writeUInt8(OdUInt8(flags | 0x08));
  } else if (const OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(entity)) {
    option(writer, 0x01);
    filer.writeUInt8(OdUInt8(flags | 0x40));
    put16(0x10, mesh->numVertices());
    put16(0x20, mesh->numFaces());
  } else {
    const OdDbPolygonMeshImpl* impl =
        OdDbPolygonMeshImpl::getImpl(OdDbPolygonMesh::castChecked(entity));
    option(writer, 0x01);
    filer.writeUInt8(OdUInt8(flags | 0x10));
    put16(0x10, impl->m_mCount);
    put16(0x20, impl->m_nCount);
    put16(0x40, impl->m_mDensity);
    put16(0x80, impl->m_nDensity);
  }
  put16(0x100, base->m_smoothType);
  openSequence(writer);
}

void writeVertex(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  OdR12DwgFiler& filer = *writer.fieldFiler();
  if (const OdDbFaceRecordPtr face = OdDbFaceRecord::cast(entity)) {
    const OdDbFaceRecordImpl* impl = OdDbFaceRecordImpl::getImpl(face);
    // Bit 0x4000 marks the face, whose record has no x and y. The flags byte comes next and then
    // the vertex numbers that are not 0: a triangle with a 0 in fourth place sets bits 0x20, 0x40
    // and 0x80 but not 0x100.
    option(writer, 0x4000);
    option(writer, 0x08);
    filer.writeUInt8(0x80);
    for (int i = 0; i < 4; ++i) {
      if (impl->m_indices[i] != 0) {
        option(writer, OdUInt16(0x20 << i));
        filer.writeInt16(impl->m_indices[i]);
      }
    }
    return;
  }
  if (const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(entity)) {
    const OdDb2dVertexImpl* impl = OdDb2dVertexImpl::getImpl(vertex);
    writeXy(filer, impl->m_position);
    writer.m_entityElevation = impl->m_position.z;
    // A missing width reads back as the polyline's default width: a width is written whenever
    // it differs from that default.
    double defaultStart = 0.0;
    double defaultEnd = 0.0;
    if (const OdDb2dPolylinePtr owner =
            OdDb2dPolyline::cast(entity->ownerId().openObjectOrNull())) {
      defaultStart = owner->defaultStartWidth();
      defaultEnd = owner->defaultEndWidth();
    }
    // `omitted` is the value the reader fills in by itself. With a default width of 2.5, a vertex
    // width of 2.5 is left out and a width of 0 is written.
    const auto putDouble = [&](OdUInt16 bit, double value, double omitted) {
      if (value != omitted) {
        option(writer, bit);
        filer.writeDouble(value);
      }
    };
    putDouble(0x01, impl->m_startWidth, defaultStart);
    putDouble(0x02, impl->m_endWidth, defaultEnd);
    putDouble(0x04, impl->m_bulge, 0.0);
    if (impl->m_vertexFlags != 0) {
      option(writer, 0x08);
      filer.writeUInt8(impl->m_vertexFlags);
    }
    putDouble(0x10, impl->m_tangent, 0.0);
    return;
  }
  const OdDb3dPolylineVertexImpl* impl = OdDb3dPolylineVertexImpl::getImpl(entity);
  if (OdDb3dPolylineVertex::cast(entity).isNull() && OdDbPolygonMeshVertex::cast(entity).isNull() &&
      OdDbPolyFaceMeshVertex::cast(entity).isNull())
    throw OdError_NotThatKindOfClass(entity->getRxClass(), OdDbVertex::classDescriptor());
  writeXy(filer, impl->m_position);
  writer.m_entityElevation = impl->m_position.z;
  // The flags byte is written without a test, class bits included; readVertex masks these off and
  // sets them anew from the owner.
  option(writer, 0x08);
  filer.writeUInt8(impl->m_vertexFlags);
}

void writeFace(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdDbFaceImpl* impl = implOf<OdDbFaceImpl>(OdDbFace::castChecked(entity));
  OdR12DwgFiler& filer = *writer.fieldFiler();
  // One z that is not zero among the corners makes the record hold four of them; otherwise flag
  // 0x04 replaces them and readFace sets the four to 0.
  bool flat = true;
  for (const OdGePoint3d& corner : impl->m_corners)
    flat = flat && corner.z == 0.0;
  if (flat)
    writer.m_entityFlags |= 0x04;
  for (const OdGePoint3d& corner : impl->m_corners) {
    writeXy(filer, corner);
    if (!flat)
      filer.writeDouble(corner.z);
  }
  if (impl->m_invisibleEdges != 0) {
    option(writer, 0x01);
    filer.writeInt16(impl->m_invisibleEdges);
  }
}

// The fields of a DIMENSION record from the values of the type.
void writeDimensionValues(OdDwgR12FileWriter& writer, const OdDbDimensionValues& values,
                          const OdDbObjectId& styleId, OdUInt8 type) {
  // Works on plain values and not on an entity, because writeEntity also calls it for proxies,
  // from whose groups the values were collected. Bits rise in the order of the fields, as
  // readDimension consumes them.
  const OdDbDimensionValues* impl = &values;
  OdR12DwgFiler& filer = *writer.fieldFiler();
  // -1 marks a missing block: readDimension takes an index of 0 or more as a record of the block
  // table.
  filer.writeInt16(impl->m_dimBlockId.isNull()
                       ? OdInt16(-1)
                       : writer.recordIndex(DwgR12FileInfo::kBlockTable, impl->m_dimBlockId));
  filer.writePoint3d(impl->m_dimLinePoint);
  writeXy(filer, impl->m_textPosition);
  writer.m_entityElevation = impl->m_textPosition.z;
  if (impl->m_cloneInsertionPoint.x != 0.0 || impl->m_cloneInsertionPoint.y != 0.0) {
    option(writer, 0x01);
    filer.writePoint2d(impl->m_cloneInsertionPoint);
  }
  option(writer, 0x02);
  filer.writeUInt8(OdUInt8(type | impl->m_typeFlags));
  if (!impl->m_dimensionText.isEmpty()) {
    option(writer, 0x04);
    filer.writeString(impl->m_dimensionText);
  }
  // The type selects which values are written. A two-line angular dimension can have the three
  // definition points and the arc point, while a radial one has the third point and the leader
  // length; values set for other types are left out.
  const bool linear = type == OdDbDimensionImpl::kRotated || type == OdDbDimensionImpl::kAligned ||
                      type == OdDbDimensionImpl::kOrdinate;
  const bool angular =
      type == OdDbDimensionImpl::kTwoLineAngular || type == OdDbDimensionImpl::kThreePointAngular;
  const bool radial = type == OdDbDimensionImpl::kDiametric || type == OdDbDimensionImpl::kRadial;
  const auto putPoint = [&](OdUInt16 bit, const OdGePoint3d& point) {
    if (point.x != 0.0 || point.y != 0.0 || point.z != 0.0) {
      option(writer, bit);
      filer.writePoint3d(point);
    }
  };
  const auto putDouble = [&](OdUInt16 bit, double value) {
    if (value != 0.0) {
      option(writer, bit);
      filer.writeDouble(value);
    }
  };
  if (linear || angular) {
    putPoint(0x08, impl->m_definitionPoints[0]);
    putPoint(0x10, impl->m_definitionPoints[1]);
  }
  if (angular || radial)
    putPoint(0x20, impl->m_definitionPoints[2]);
  if (type == OdDbDimensionImpl::kTwoLineAngular) {
    // The arc point is kept in world coordinates; the record has it in the plane of the normal.
    const OdGePoint3d arc = toEcs(impl->m_arcPoint, impl->m_normal);
    if (arc.x != 0.0 || arc.y != 0.0) {
      option(writer, 0x40);
      writeXy(filer, arc);
    }
  }
  if (radial)
    putDouble(0x80, impl->m_leaderLength);
  if (type == OdDbDimensionImpl::kRotated)
    putDouble(0x100, impl->m_rotation);
  if (type == OdDbDimensionImpl::kRotated || type == OdDbDimensionImpl::kAligned)
    putDouble(0x200, impl->m_obliqueAngle);
  putDouble(0x400, impl->m_textRotation);
  putDouble(0x1000, impl->m_group54Value);
  putDouble(0x2000, impl->m_horizontalRotation);
  if (tilted(impl->m_normal)) {
    option(writer, 0x4000);
    filer.writeVector3d(impl->m_normal);
  }
  if (!styleId.isNull()) {
    option(writer, 0x8000);
    filer.writeInt16(writer.recordIndex(DwgR12FileInfo::kDimStyleTable, styleId));
  }
}

void writeDimension(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdDbDimensionImpl* impl = implOf<OdDbDimensionImpl>(OdDbDimension::castChecked(entity));
  writeDimensionValues(writer, *impl, impl->m_dimStyleId, impl->dimensionType());
}

// The id of the record of that name in the table; null for none.
OdDbObjectId recordNamed(const OdDbObjectId& tableId, const OdString& name) {
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrNull());
  return table.isNull() || name.isEmpty() ? OdDbObjectId() : table->getAt(name);
}

// A dimension proxy that keeps the groups of a DXF file: the values of its DIMENSION record. Its
// block is the one its hard pointer reaches (anonymous names are numbered afresh on loading),
// else the one its group 2 names. False for any other entity.
bool proxyDimensionValues(OdDbEntity* entity, OdDbDimensionValues& values, OdDbObjectId& styleId,
                          OdUInt8& type) {
  // The proxy's data must be DXF groups, and its original class must be known and derived from
  // OdDbDimension. When the answer is false, the output arguments have not been touched.
  const OdProxyStuff* stuff = oddbProxyStuff(entity);
  if (!stuff || !stuff->m_dataIsDxfFormat || stuff->m_dxfGroups.isEmpty() ||
      !stuff->originalClass() ||
      !stuff->originalClass()->isDerivedFrom(OdDbDimension::classDescriptor()))
    return false;
  OdDbDatabase* db = entity->database();
  OdString blockName;
  OdString styleName;
  OdGePoint3d arc;
  bool hasArc = false;
  type = 0;
  for (const OdResBufPtr& group : stuff->m_dxfGroups) {
    if (group.isNull())
      continue;
    // Each group has a try of its own, so a group with an unsuitable value costs that value and
    // not the whole dimension.
    try {
      switch (group->groupCode()) {
      case 1:
        values.m_dimensionText = group->getString();
        break;
      case 2:
        blockName = group->getString();
        break;
      case 3:
        styleName = group->getString();
        break;
      case 10:
        values.m_dimLinePoint = group->getPoint3d();
        break;
      case 11:
        values.m_textPosition = group->getPoint3d();
        break;
      case 12:
        values.m_cloneInsertionPoint = OdGePoint2d(group->getPoint3d().x, group->getPoint3d().y);
        break;
      case 13:
      case 14:
      case 15:
        // Codes 13, 14 and 15 become the indices 0, 1 and 2.
        values.m_definitionPoints[group->groupCode() - 13] = group->getPoint3d();
        break;
      case 16:
        arc = group->getPoint3d();
        hasArc = true;
        break;
      case 40:
        values.m_leaderLength = group->getDouble();
        break;
      case 50:
        // DXF groups hold angles in degrees, the dimension values in radians: 90 becomes about
        // 1.5708. The same goes for groups 51 to 53.
        values.m_rotation = group->getDouble() * kPi / 180.0;
        break;
      case 51:
        values.m_horizontalRotation = group->getDouble() * kPi / 180.0;
        break;
      case 52:
        values.m_obliqueAngle = group->getDouble() * kPi / 180.0;
        break;
      case 53:
        values.m_textRotation = group->getDouble() * kPi / 180.0;
        break;
      case 70:
        // The group holds both the type and the flags: 33 is 0x21, which gives type 1 and flags
        // 0x20.
        type = OdUInt8(group->getInt16() & 0x0F);
        values.m_typeFlags = OdUInt8(group->getInt16() & 0xE0);
        break;
      case 210: {
        const OdGePoint3d normal = group->getPoint3d();
        values.m_normal = OdGeVector3d(normal.x, normal.y, normal.z);
        break;
      }
      default:
        break;
      }
    } catch (const OdError&) {
      // A group of another kind than its code names is left out.
    }
  }
  // The mask above lets values up to 15 through. Those past the ordinate type become a rotated
  // dimension, because readDimension rejects type numbers above 6.
  if (type > OdDbDimensionImpl::kOrdinate)
    type = OdDbDimensionImpl::kRotated;
  // The arc point is kept in world coordinates, the file has it in the plane of the normal.
  if (hasArc) {
    // Done after the loop because the normal, group 210, may come after the arc point, group 16,
    // and the transform needs it.
    values.m_arcPoint = arc;
    if (tilted(values.m_normal))
      values.m_arcPoint.transformBy(OdGeMatrix3d::planeToWorld(values.m_normal));
  }
  // The first reference of this kind that opens as a block record is taken. The block name is used
  // as a fallback just when the id is still null afterwards.
  for (const OdProxyStuff::Reference& reference : stuff->m_references) {
    if (reference.kind == 1 &&
        !OdDbBlockTableRecord::cast(reference.id.openObjectOrNull()).isNull()) {
      values.m_dimBlockId = reference.id;
      break;
    }
  }
  if (values.m_dimBlockId.isNull() && db)
    values.m_dimBlockId = recordNamed(db->getBlockTableId(), blockName);
  if (db)
    styleId = recordNamed(db->getDimStyleTableId(), styleName);
  return true;
}

void writeViewport(OdDwgR12FileWriter& writer, OdDbEntity* entity) {
  const OdDbViewportImpl* impl = OdDbViewportImpl::getImpl(OdDbViewport::castChecked(entity));
  OdR12DwgFiler& filer = *writer.fieldFiler();
  filer.writePoint3d(impl->m_centerPoint);
  filer.writeDouble(impl->m_width);
  filer.writeDouble(impl->m_height);
  // Numbers follow the order of writing: the record gets the counter's present value and the next
  // viewport the one after it.
  const OdInt16 number = writer.m_viewportCounter++;
  filer.writeInt16(number);
  // The current viewport: the first written that is the database's current one, or the first
  // written when the database names none.
  if (writer.m_currentViewportWritten == 0 &&
      (writer.m_currentViewportId.isNull() || entity->objectId() == writer.m_currentViewportId))
    writer.m_currentViewportWritten = number;
  // readViewport finds the VX record of a viewport by the address of the entity record, so the
  // position of this record is passed on here.
  writer.patchViewportAddress(entity->objectId(), writer.m_recordPosition);
}

// Indexed by the kind, in parallel with kKindReaders. Slot 13, the ENDBLK, is null although the
// kind is written: writeEntity then makes a record of the common part alone.
constexpr OdDwgR12FieldWriter kFieldWriters[25] = {
    nullptr,           &writeLine,
    &writePoint,       &writeCircleOrArc,
    &writeShape,       nullptr,
    nullptr,           &writeText,
    &writeCircleOrArc, &writeTraceOrSolid,
    nullptr,           &writeTraceOrSolid,
    &writeBlockBegin,  nullptr,
    &writeInsert,      &writeText,
    &writeText,        &writeSequenceEnd,
    nullptr,           &writePolyline,
    &writeVertex,      &writeLine,
    &writeFace,        &writeDimension,
    &writeViewport,
};

// The kind of the entity's record: 0 for a proxy or a class R12 has no record for.
OdInt32 recordKindOf(OdDbEntity* entity) {
  // Proxies keep no data of their class that R12 could carry.
  if (OdDbObjectImpl::getImpl(entity)->isProxy())
    return 0;
  const OdRxClass* saveAs = entity->classForFiling(entity->getRxClass());
  const OdDwgR12EntityWriterRow* row =
      saveAs ? oddwgR12FindEntityWriter(saveAs->name().wideChars()) : nullptr;
  const OdInt32 kind = row ? row->entityCode : 0;
  // A row that gives 5, 6 or 10 counts as no record; the tables of readers and writers are empty
  // for these kinds.
  return kind <= 0 || kind > 24 || kind == 5 || kind == 6 || kind == 10 ? 0 : kind;
}

} // namespace

OdDwgR12FieldWriter oddwgR12FieldWriter(OdInt32 kind) {
  return kind >= 1 && kind <= 24 ? kFieldWriters[kind] : nullptr;
}

// Builds the record in memory, the fields first: their writers set the option word, the elevation,
// the thickness and some flags, which the common part needs although it stands earlier in the
// file. So the calls must stay in this order: reset, fields, computeEntityFlags,
// writeEntityCommon, frame. An entity without a record kind is noted as not saved.
void OdDwgR12FileWriter::writeEntity(OdDbEntity* entity) {
  if (!entity)
    return;
  if (OdDbHostAppProgressMeter* progressMeter = meter())
    progressMeter->meterProgress();
  resetCurrentEntity();
  // A dimension proxy from a DXF file writes its groups' values as a DIMENSION record.
  OdDbDimensionValues dimension;
  OdDbObjectId dimensionStyle;
  OdUInt8 dimensionType = 0;
  const bool proxyDimension =
      proxyDimensionValues(entity, dimension, dimensionStyle, dimensionType);
  const OdInt32 kind = proxyDimension ? 23 : recordKindOf(entity);
  if (kind == 0) {
    noteEntityNotSaved(entity);
    return;
  }
  m_entityType = OdUInt8(kind);
  OdStreamBuf* file = stream();
  // Noted before the field writer runs, because openSequence and writeViewport use the position of
  // the record.
  m_recordPosition = file->tell();
  addressOf(m_recordPosition);

  const OdSmartPtr<OdMemoryStream> fields = OdMemoryStream::createWithPageSize(1024);
  OdStaticRxObject<OdR12DwgFiler> fieldFiler;
  fieldFiler.attach(fields, this);
  fieldFiler.setSubject(entity);
  m_pFieldFiler = &fieldFiler;
  // m_pFieldFiler points to a filer on this function's stack, so it must be cleared on every way
  // out, exceptions included.
  struct FilerScope {
    OdR12DwgFiler*& filer;
    ~FilerScope() { filer = nullptr; }
  } scope{m_pFieldFiler};
  if (proxyDimension)
    writeDimensionValues(*this, dimension, dimensionStyle, dimensionType);
  else if (const OdDwgR12FieldWriter fieldWriter = kFieldWriters[kind])
    fieldWriter(*this, entity);
  computeEntityFlags(entity);

  const OdSmartPtr<OdMemoryStream> common = OdMemoryStream::createWithPageSize(256);
  OdStaticRxObject<OdR12DwgFiler> commonFiler;
  commonFiler.attach(common, this);
  writeEntityCommon(commonFiler, entity);

  // The 6 stands for the four head bytes and the two CRC bytes: 14 bytes of common part and 40 of
  // fields give 60. The limit, the largest signed 16-bit value, is tested before the first byte
  // goes to the file, so a record that is too long leaves no partial one behind.
  const OdUInt64 length = common->length() + fields->length() + 6;
  if (length > 0x7FFF)
    throw OdError(eOutOfRange);
  // stream() must be an OdStreamWithCrc16, as the cast checks nothing. The CRC is restarted for
  // each record ahead of the head, so it covers the head, the common part and the fields.
  OdStreamWithCrc16* crc = static_cast<OdStreamWithCrc16*>(file);
  crc->setCrc(0xC0C1);
  const OdUInt8 head[4] = {m_entityType, m_entityFlags, OdUInt8(length), OdUInt8(length >> 8)};
  file->putBytes(head, 4);
  std::vector<OdUInt8> bytes;
  for (OdMemoryStream* part : {common.get(), fields.get()}) {
    bytes.resize(std::size_t(part->length()));
    part->rewind();
    if (!bytes.empty()) {
      part->getBytes(bytes.data(), OdUInt32(bytes.size()));
      file->putBytes(bytes.data(), OdUInt32(bytes.size()));
    }
  }
  // Taken before the two bytes are put out, since writing them through the same stream would
  // change the CRC. The low byte goes first, as in the length.
  const OdUInt16 value = crc->crc();
  const OdUInt8 stored[2] = {OdUInt8(value), OdUInt8(value >> 8)};
  file->putBytes(stored, 2);
}

// Climbs from the object through its owners to a block record. For a vertex the first round meets
// the polyline as owner and the second the block record. An object that is no entity, or has no
// record kind, ends the climb with false; a null handle counts as written and so stays as it is.
bool OdDwgR12FileWriter::writesWithHandle(const OdDbHandle& handle) const {
  if (handle.isNull())
    return true;
  OdDbObjectId id = database()->getObjectIdByHandle(handle);
  // A vertex or attribute is written when its container is.
  for (int depth = 0; depth < 4; ++depth) {
    const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrNull());
    if (entity.isNull())
      return false;
    const OdInt32 kind = recordKindOf(entity);
    if (kind == 0)
      return false;
    id = entity->ownerId();
    if (const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(id.openObjectOrNull())) {
      // The spaces write their entities but not their BLOCK and ENDBLK; an external reference
      // only those two.
      if (kind == kBlockBegin || kind == kBlockEnd)
        return !isLayoutBlock(id);
      return isLayoutBlock(id) || !OdDbBlockTableRecordImpl::getImpl(block)->isXref();
    }
  }
  // Reached when four levels of owners have led to no block record.
  return false;
}

// Must run after the field writer, which supplies elevation and thickness, and before
// writeEntityCommon, which follows the bits set here. Bits are added with |=, so those of the
// field writers, such as 0x80 of an insert, remain.
void OdDwgR12FileWriter::computeEntityFlags(OdDbEntity* entity) {
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  const OdUInt8 kind = m_entityType;
  // Index 256 means ByLayer and does not fit the byte that holds the color, so it is expressed by
  // leaving the field out.
  if (entity->colorIndex() < 256)
    m_entityFlags |= 0x01;
  const OdDbObjectId linetypeId = entity->linetypeId();
  if (!linetypeId.isNull() && linetypeId != dbImpl->m_linetypeByLayerId)
    m_entityFlags |= 0x02;
  // For kinds 1, 2, 21 and 22 flag 0x04 means that z values are left out. Setting it for an
  // elevation would make the reader expect fewer doubles than were written.
  if (m_entityElevation != 0.0 && kind != 1 && kind != 2 && kind != 21 && kind != 22)
    m_entityFlags |= 0x04;
  if (m_entityThickness != 0.0)
    m_entityFlags |= 0x08;
  m_entityFlags |= 0x20;
  m_entityHandle = OdUInt64(entity->objectId().getHandle());
  m_highestHandle = std::max(m_highestHandle, m_entityHandle);
  m_entityXData.clear();
  if (const OdResBufPtr xdata = entity->getXData()) {
    // Only entities keep their handles in an R12 file: a handle of any other object would point
    // at nothing, or at a record the reader numbers from the handle seed.
    for (OdResBufPtr item = xdata; !item.isNull(); item = item->next()) {
      // The item itself stays and gets a null handle, so the list keeps its shape.
      if (item->groupCode() == kXDataHandle && !writesWithHandle(item->getHandle()))
        item->setHandle(OdDbHandle());
    }
    oddwgEncodeR12XData(xdata, this, database(), m_entityXData);
  }
  if (!m_entityXData.isEmpty())
    m_entityExtraFlags |= 0x02;
  if (m_writingPaperSpace)
    m_entityExtraFlags |= 0x04;
  // Flag 0x40 announces the byte of extra flags, so it is decided after both of its bits.
  if (m_entityExtraFlags != 0)
    m_entityFlags |= 0x40;
}

// Layer, option word, extra flags and extended data come first; then follow the fields that
// readEntityCommon reads, in its order. The conditions must agree with the bits of
// computeEntityFlags, for the reader has no other sign of what is present.
void OdDwgR12FileWriter::writeEntityCommon(OdR12DwgFiler& filer, OdDbEntity* entity) {
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  const OdUInt8 kind = m_entityType;
  const OdDbObjectId layerId = entity->layerId();
  filer.writeInt16(layerId.isNull() ? OdInt16(0)
                                    : recordIndex(DwgR12FileInfo::kLayerTable, layerId));
  filer.writeInt16(OdInt16(m_entityWord));
  if (m_entityFlags & 0x40) {
    filer.writeUInt8(m_entityExtraFlags);
    if (m_entityExtraFlags & 0x02) {
      // The length is stored as a signed 16-bit number, so it is bounded before the cast.
      if (m_entityXData.length() > 0x7FFF)
        throw OdError(eOutOfRange);
      filer.writeInt16(OdInt16(m_entityXData.length()));
      if (!m_entityXData.isEmpty())
        filer.writeBytes(m_entityXData.asArrayPtr(), m_entityXData.length());
    }
  }
  if (m_entityFlags & 0x01)
    filer.writeUInt8(OdUInt8(entity->colorIndex()));
  if (m_entityFlags & 0x02) {
    const OdDbObjectId linetypeId = entity->linetypeId();
    // 32766 stands for ByBlock, as in the reader. A ByLayer linetype does not get here, because
    // computeEntityFlags leaves flag 0x02 off for it.
    filer.writeInt16(linetypeId == dbImpl->m_linetypeByBlockId
                         ? OdInt16(32766)
                         : recordIndex(DwgR12FileInfo::kLinetypeTable, linetypeId));
  }
  // For the excluded kinds the flag may have come from writeLine or writeFace, where no elevation
  // goes with it.
  if ((m_entityFlags & 0x04) && kind != 1 && kind != 2 && kind != 21 && kind != 22)
    filer.writeDouble(m_entityElevation);
  if (m_entityFlags & 0x08)
    filer.writeDouble(m_entityThickness);
  if (m_entityFlags & 0x20) {
    OdUInt8 bytes[8];
    int count = 0;
    // Skips the leading zero bytes but keeps the last byte in any case: 0x1A2B gives a count of 2
    // with 1A 2B, and 0 gives a count of 1 with 00.
    for (int shift = 56; shift >= 0; shift -= 8) {
      const OdUInt8 byte = OdUInt8(m_entityHandle >> shift);
      if (count == 0 && byte == 0 && shift != 0)
        continue;
      bytes[count++] = byte;
    }
    filer.writeUInt8(OdUInt8(count));
    filer.writeBytes(bytes, OdUInt32(count));
  }
  // The value has its lowest bit set, which readEntityCommon takes as paper space.
  if (m_entityExtraFlags & 0x04)
    filer.writeInt16(1);
}
