// The DWG, DXF and R12 DXF forms of the dimensions: the common data, then the points of the kind.

#include "database/entities/dimensions/OdDbDimension.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdAnsiString.h"

#include <cmath>

namespace {

using Impl = OdDbDimensionImpl;

// The name of the symbol table record; empty for none.
OdString recordName(const OdDbObjectId& id) {
  // A null, unopenable or differently typed id gives the empty name, which callers use to leave
  // out a group.
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObjectOrNull());
  return record.isNull() ? OdString() : record->getName();
}

// Without a database or a name no lookup is made and the id is null.
OdDbObjectId blockIdByName(OdDbDatabase* database, const OdString& name) {
  if (!database || name.isEmpty())
    return OdDbObjectId();
  return oddbSymbolTableGetAt(database->getBlockTableId(), name);
}

// The comparison works within the geometry library's tolerance, so a normal that is off by
// rounding still counts as the Z axis and skips the transformation.
bool isZAxis(const OdGeVector3d& normal) {
  return normal.isEqualTo(OdGeVector3d::kZAxis);
}

// Works on a copy, because transformBy changes the point it is called on. For a Z-axis normal,
// plane and world coordinates agree and the point comes back as it was.
OdGePoint3d toPlane(const OdGePoint3d& point, const OdGeVector3d& normal) {
  OdGePoint3d mapped = point;
  return isZAxis(normal) ? mapped : mapped.transformBy(OdGeMatrix3d::worldToPlane(normal));
}

OdGePoint3d toWorld(const OdGePoint3d& point, const OdGeVector3d& normal) {
  OdGePoint3d mapped = point;
  return isZAxis(normal) ? mapped : mapped.transformBy(OdGeMatrix3d::planeToWorld(normal));
}

// The block insertion point as the world point that DXF group 12 carries.
OdGePoint3d insertionInWorld(const Impl* impl) {
  // The insertion point is stored in two dimensions, within the dimension's plane; its height is
  // that of the text. With insertion (2, 3), text z 5 and a Z-axis normal the result is (2, 3, 5).
  OdGePoint3d point(impl->m_cloneInsertionPoint.x, impl->m_cloneInsertionPoint.y,
                    impl->m_textPosition.z);
  return point.transformBy(OdGeMatrix3d::planeToWorld(impl->m_normal));
}

// The reverse of insertionInWorld, with the height dropped. It depends on the normal, so the DXF
// readers collect the world point in a local and call this only after their loop, when group 210
// can no longer change the normal.
void setInsertionFromWorld(Impl* impl, const OdGePoint3d& world) {
  OdGePoint3d point = world;
  point.transformBy(OdGeMatrix3d::worldToPlane(impl->m_normal));
  impl->m_cloneInsertionPoint.set(point.x, point.y);
}

// The user text as files of the filer's release keep it: narrow below AC1021, through the
// fonts of the dimension's effective DIMTXSTY.
OdString filedText(const OdDbDimension* dimension, const Impl* impl, const OdDbFiler* filer,
                   bool alwaysNarrow = false) {
  // Filers that do not write a file get the text unchanged, so nothing is lost in converting it.
  // The R12 writer passes `alwaysNarrow` to have the conversion whatever release the filer
  // reports.
  if (impl->m_dimensionText.isEmpty() || filer->filerType() != OdDb::kFileFiler ||
      (!alwaysNarrow && filer->dwgVersion() >= OdDb::kAC1021))
    return impl->m_dimensionText;
  OdDbObjectId textStyle;
  // A style that cannot be resolved must not stop the save; the text is then converted with a null
  // text style.
  try {
    textStyle = oddbDimtxsty(impl->m_dimStyleId, dimension);
  } catch (const OdError&) {
    textStyle.setNull();
  }
  // A dimension that is not in a database borrows the filer's.
  OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
  return OdString(oddbConvertToNarrowText(impl->m_dimensionText, database, textStyle));
}

// The kind sits in the low bits and three flags in the top ones (32, 64 and 128). Kind 1 with
// flags 0xA0 gives 0xA1, which is 161.
OdInt16 groupSeventy(const Impl* impl) {
  return OdInt16(impl->dimensionType() | (impl->m_typeFlags & 0xE0));
}

// Only the flags are taken; 161 leaves 0xA0. The kind is fixed by the object's class and is not
// changed by what the file says.
void readGroupSeventy(Impl* impl, OdInt16 value) {
  impl->setTypeFlags(OdUInt8(value & 0xE0));
}

// --- DWG: the kind's record after the common one ---

void readKindDwg(Impl* impl, OdDbDwgFiler* filer) {
  // DWG data carries no group codes, so each case has to read the same fields in the same order
  // and width as its case in writeKindDwg. One value more or less shifts everything read after it.
  OdGePoint3d* points = impl->m_definitionPoints;
  switch (impl->dimensionType()) {
  case Impl::kOrdinate:
    impl->m_dimLinePoint = filer->readPoint3d();
    points[0] = filer->readPoint3d();
    points[1] = filer->readPoint3d();
    // Only the lowest bit counts; the writer puts 1 for an X ordinate and 0 for a Y one.
    impl->setOrdinateX((filer->readUInt8() & 1) != 0);
    break;
  case Impl::kRotated:
  case Impl::kAligned:
    points[0] = filer->readPoint3d();
    points[1] = filer->readPoint3d();
    impl->m_dimLinePoint = filer->readPoint3d();
    impl->m_obliqueAngle = filer->readDouble();
    // The rotated kind is the aligned record with one more double at its end.
    if (impl->dimensionType() == Impl::kRotated)
      impl->m_rotation = filer->readDouble();
    break;
  case Impl::kThreePointAngular:
    // Here the definition point leads the record, while the two-line angular kind has it last.
    impl->m_dimLinePoint = filer->readPoint3d();
    points[0] = filer->readPoint3d();
    points[1] = filer->readPoint3d();
    points[2] = filer->readPoint3d();
    break;
  case Impl::kTwoLineAngular: {
    // The file holds this point as x and y in the dimension's plane. The height comes from the
    // text position, which the common part has read by now.
    const OdGePoint2d arc = filer->readPoint2d();
    impl->m_arcPoint.set(arc.x, arc.y, impl->m_textPosition.z);
    points[0] = filer->readPoint3d();
    points[1] = filer->readPoint3d();
    points[2] = filer->readPoint3d();
    impl->m_dimLinePoint = filer->readPoint3d();
    // In memory the arc point is in world coordinates, so it is converted here. The normal, also
    // read in the common part, must be set first.
    oddbR12ArcPointToWorld(impl);
    break;
  }
  case Impl::kRadial:
    // Radial and diametric records hold the same three fields, but with the two points in opposite
    // order, so the cases cannot be merged.
    impl->m_dimLinePoint = filer->readPoint3d();
    points[2] = filer->readPoint3d();
    impl->m_leaderLength = filer->readDouble();
    break;
  case Impl::kDiametric:
    points[2] = filer->readPoint3d();
    impl->m_dimLinePoint = filer->readPoint3d();
    impl->m_leaderLength = filer->readDouble();
    break;
  case Impl::kArcLength: {
    // The cast relies on the kind: an object that reports kArcLength has to be an
    // OdDbArcDimensionImpl.
    auto* arc = static_cast<OdDbArcDimensionImpl*>(impl);
    impl->m_arcPoint = filer->readPoint3d();
    // The record has one point for both fields, and the writer files only the arc point. Both have
    // to agree for the common code that uses the definition point.
    impl->m_dimLinePoint = impl->m_arcPoint;
    points[0] = filer->readPoint3d();
    points[1] = filer->readPoint3d();
    points[2] = filer->readPoint3d();
    arc->m_partial = filer->readBool();
    arc->m_startParameter = filer->readDouble();
    arc->m_endParameter = filer->readDouble();
    arc->m_leaderShown = filer->readBool();
    arc->m_leader1 = filer->readPoint3d();
    arc->m_leader2 = filer->readPoint3d();
    break;
  }
  case Impl::kJoggedRadius:
    impl->m_arcPoint = filer->readPoint3d();
    // As for the arc length, one filed point fills both fields.
    impl->m_dimLinePoint = impl->m_arcPoint;
    points[2] = filer->readPoint3d();
    filer->readDouble(); // kept as 0.0 by every writer
    points[0] = filer->readPoint3d();
    points[1] = filer->readPoint3d();
    break;
  default:
    break;
  }
}

// The mirror of readKindDwg; a change to a case here needs the same change there.
void writeKindDwg(const Impl* impl, OdDbDwgFiler* filer) {
  const OdGePoint3d* points = impl->m_definitionPoints;
  switch (impl->dimensionType()) {
  case Impl::kOrdinate:
    filer->writePoint3d(impl->m_dimLinePoint);
    filer->writePoint3d(points[0]);
    filer->writePoint3d(points[1]);
    filer->writeUInt8(impl->isOrdinateX() ? 1 : 0);
    break;
  case Impl::kRotated:
  case Impl::kAligned:
    filer->writePoint3d(points[0]);
    filer->writePoint3d(points[1]);
    filer->writePoint3d(impl->m_dimLinePoint);
    filer->writeDouble(impl->m_obliqueAngle);
    if (impl->dimensionType() == Impl::kRotated)
      filer->writeDouble(impl->m_rotation);
    break;
  case Impl::kThreePointAngular:
    filer->writePoint3d(impl->m_dimLinePoint);
    filer->writePoint3d(points[0]);
    filer->writePoint3d(points[1]);
    filer->writePoint3d(points[2]);
    break;
  case Impl::kTwoLineAngular: {
    // Turns the world point back into plane coordinates; its z is dropped because the reader takes
    // it from the text position.
    const OdGePoint3d arc = toPlane(impl->m_arcPoint, impl->m_normal);
    filer->writePoint2d(OdGePoint2d(arc.x, arc.y));
    filer->writePoint3d(points[0]);
    filer->writePoint3d(points[1]);
    filer->writePoint3d(points[2]);
    filer->writePoint3d(impl->m_dimLinePoint);
    break;
  }
  case Impl::kRadial:
    filer->writePoint3d(impl->m_dimLinePoint);
    filer->writePoint3d(points[2]);
    filer->writeDouble(impl->m_leaderLength);
    break;
  case Impl::kDiametric:
    filer->writePoint3d(points[2]);
    filer->writePoint3d(impl->m_dimLinePoint);
    filer->writeDouble(impl->m_leaderLength);
    break;
  case Impl::kArcLength: {
    const auto* arc = static_cast<const OdDbArcDimensionImpl*>(impl);
    filer->writePoint3d(impl->m_arcPoint);
    filer->writePoint3d(points[0]);
    filer->writePoint3d(points[1]);
    filer->writePoint3d(points[2]);
    filer->writeBool(arc->m_partial);
    filer->writeDouble(arc->m_startParameter);
    filer->writeDouble(arc->m_endParameter);
    filer->writeBool(arc->m_leaderShown);
    filer->writePoint3d(arc->m_leader1);
    filer->writePoint3d(arc->m_leader2);
    break;
  }
  case Impl::kJoggedRadius:
    filer->writePoint3d(impl->m_arcPoint);
    filer->writePoint3d(points[2]);
    // Keeps the place of the value that the reader reads and drops.
    filer->writeDouble(0.0);
    filer->writePoint3d(points[0]);
    filer->writePoint3d(points[1]);
    break;
  default:
    break;
  }
}

// --- DXF: the kind's section after "AcDbDimension" ---

const OdChar* kindMarker(OdUInt8 type) {
  // The rotated kind opens with the aligned marker and gets its own marker later, in writeKindDxf.
  // The ordinate marker also serves any kind not listed.
  switch (type) {
  case Impl::kRotated:
  case Impl::kAligned:
    return u"AcDbAlignedDimension";
  case Impl::kTwoLineAngular:
    return u"AcDb2LineAngularDimension";
  case Impl::kDiametric:
    return u"AcDbDiametricDimension";
  case Impl::kRadial:
    return u"AcDbRadialDimension";
  case Impl::kThreePointAngular:
    return u"AcDb3PointAngularDimension";
  case Impl::kArcLength:
    return u"AcDbArcDimension";
  case Impl::kJoggedRadius:
    return u"AcDbRadialDimensionLarge";
  default:
    return u"AcDbOrdinateDimension";
  }
}

void writeKindDxf(const Impl* impl, OdDbDxfFiler* filer) {
  // A bag filer is also given groups that the kind does not use, filled with zeros and origins. A
  // file gets none of those, apart from the constant group 40 of the jogged radius.
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  const OdUInt8 type = impl->dimensionType();
  const OdGePoint3d* points = impl->m_definitionPoints;
  filer->writeSubclassMarker(OdString(kindMarker(type)));
  switch (type) {
  case Impl::kRotated:
  case Impl::kAligned:
    filer->writePoint3d(13, points[0]);
    filer->writePoint3d(14, points[1]);
    if (bag) {
      filer->writePoint3d(15, OdGePoint3d::kOrigin);
      filer->writePoint3d(16, OdGePoint3d::kOrigin);
      filer->writeDouble(40, 0.0);
    }
    if (type == Impl::kRotated) {
      // A file leaves out a zero rotation; readKindDxf then meets no group 50 and leaves the field
      // as it is.
      if (bag || impl->m_rotation != 0.0)
        filer->writeAngle(50, impl->m_rotation);
      // The second marker comes after group 50, because readKindDxf looks for the rotation in the
      // first section and for this marker only after it.
      filer->writeSubclassMarker(OdString(u"AcDbRotatedDimension"));
    } else if (bag) {
      filer->writeAngle(50, 0.0);
    }
    break;
  case Impl::kTwoLineAngular:
  case Impl::kThreePointAngular:
    filer->writePoint3d(13, points[0]);
    filer->writePoint3d(14, points[1]);
    filer->writePoint3d(15, points[2]);
    // Group 16 carries plane coordinates for the two-line kind, and readKindDxf converts them back
    // after its loop.
    if (type == Impl::kTwoLineAngular)
      filer->writePoint3d(16, toPlane(impl->m_arcPoint, impl->m_normal));
    else if (bag)
      filer->writePoint3d(16, OdGePoint3d::kOrigin);
    if (bag) {
      filer->writeAngle(40, 0.0);
      filer->writeAngle(50, 0.0);
    }
    break;
  case Impl::kRadial:
  case Impl::kDiametric:
    if (bag) {
      filer->writePoint3d(13, OdGePoint3d::kOrigin);
      filer->writePoint3d(14, OdGePoint3d::kOrigin);
    }
    filer->writePoint3d(15, points[2]);
    if (bag)
      filer->writePoint3d(16, OdGePoint3d::kOrigin);
    // The unused group 50 goes before group 40 for the diametric kind and after it for the radial
    // one.
    if (bag && type == Impl::kDiametric)
      filer->writeDouble(50, 0.0);
    filer->writeDouble(40, impl->m_leaderLength);
    if (bag && type == Impl::kRadial)
      filer->writeDouble(50, 0.0);
    break;
  case Impl::kArcLength: {
    // Groups 40, 41, 70 and 71 have a meaning of their own in this section, so readNewKindDxf
    // handles them apart from the older kinds.
    const auto* arc = static_cast<const OdDbArcDimensionImpl*>(impl);
    filer->writePoint3d(13, points[0]);
    filer->writePoint3d(14, points[1]);
    filer->writePoint3d(15, points[2]);
    filer->writeInt16(70, arc->m_partial ? 1 : 0);
    filer->writeDouble(40, arc->m_startParameter);
    filer->writeDouble(41, arc->m_endParameter);
    filer->writeInt16(71, arc->m_leaderShown ? 1 : 0);
    filer->writePoint3d(16, arc->m_leader1);
    filer->writePoint3d(17, arc->m_leader2);
    break;
  }
  case Impl::kJoggedRadius:
    filer->writePoint3d(13, points[0]);
    filer->writePoint3d(14, points[1]);
    filer->writePoint3d(15, points[2]);
    if (bag)
      filer->writePoint3d(16, OdGePoint3d::kOrigin);
    // A constant; readNewKindDxf reads group 40 of this kind and drops it.
    filer->writeDouble(40, 0.0);
    break;
  default:
    // Ordinate dimensions end up here, and so does any kind not listed above.
    filer->writePoint3d(13, points[0]);
    filer->writePoint3d(14, points[1]);
    if (bag) {
      filer->writePoint3d(15, OdGePoint3d::kOrigin);
      filer->writePoint3d(16, OdGePoint3d::kOrigin);
      filer->writeDouble(40, 0.0);
      filer->writeDouble(50, 0.0);
    }
    break;
  }
}

// The section of an arc-length or jogged-radius dimension (its marker read); unknown groups are
// skipped. The definition point read before becomes the first field.
void readNewKindDxf(Impl* impl, OdDbDxfFiler* filer) {
  OdGePoint3d* points = impl->m_definitionPoints;
  // `arc` is null for the jogged radius, and the tests on it below keep the fields of the arc
  // length from being touched for that kind.
  const bool arcLength = impl->dimensionType() == Impl::kArcLength;
  auto* arc = arcLength ? static_cast<OdDbArcDimensionImpl*>(impl) : nullptr;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    // Takes the value of a group 16 that the jogged radius has no field for.
    OdGePoint3d dropped;
    switch (code) {
    case 13:
    case 14:
    case 15:
      // Codes 13, 14 and 15 map to indexes 0, 1 and 2.
      filer->readPoint3d(points[code - 13]);
      break;
    case 16:
      filer->readPoint3d(arc ? arc->m_leader1 : dropped);
      break;
    case 17:
      if (arc)
        filer->readPoint3d(arc->m_leader2);
      break;
    case 40:
      if (arc)
        arc->m_startParameter = filer->readDouble();
      else
        filer->readDouble();
      break;
    case 41:
      if (arc)
        arc->m_endParameter = filer->readDouble();
      break;
    case 70:
      if (arc)
        arc->m_partial = filer->readInt16() != 0;
      break;
    case 71:
      if (arc)
        arc->m_leaderShown = filer->readInt16() != 0;
      break;
    default:
      break;
    }
  }
  // Group 10 of the common section was read into the definition point, so the copy makes both
  // fields agree, as they do after a DWG read.
  impl->m_arcPoint = impl->m_dimLinePoint;
}

// Needs the common section to be read first, since the arc point is converted with the normal.
// When the next section is not the one for this kind, nothing is consumed and the kind's fields
// stay as they were.
void readKindDxf(OdDbDimension* dimension, Impl* impl, OdDbDxfFiler* filer) {
  const OdUInt8 type = impl->dimensionType();
  if (!filer->atSubclassData(OdString(kindMarker(type))))
    return;
  OdGePoint3d* points = impl->m_definitionPoints;
  if (type == Impl::kArcLength || type == Impl::kJoggedRadius) {
    readNewKindDxf(impl, filer);
    return;
  }
  OdBinaryData graphics;
  // The conversion after the loop may run only on a point that was read here; an arc point already
  // in world coordinates would otherwise be transformed again.
  bool arcRead = false;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    const bool linear = type == Impl::kRotated || type == Impl::kAligned;
    const bool angular = type == Impl::kTwoLineAngular || type == Impl::kThreePointAngular;
    const bool radial = type == Impl::kRadial || type == Impl::kDiametric;
    // The order of these branches matters: group 50 of a rotated dimension must be met as its
    // rotation before the later branch that drops 40 and 50 for linear kinds.
    if ((code == 13 || code == 14) && !radial) {
      filer->readPoint3d(points[code - 13]);
    } else if (code == 15 && (angular || radial)) {
      filer->readPoint3d(points[2]);
    } else if (code == 16 && type == Impl::kTwoLineAngular) {
      filer->readPoint3d(impl->m_arcPoint);
      arcRead = true;
    } else if (code == 40 && radial) {
      impl->m_leaderLength = filer->readDouble();
    } else if (code == 50 && type == Impl::kRotated) {
      impl->m_rotation = filer->readAngle();
    } else if (code == 52 && linear) {
      impl->m_obliqueAngle = filer->readAngle();
    } else if (linear && (code == 12 || code == 15 || code == 16)) {
      // These are the points that writeKindDxf adds for a bag filer. They are consumed here so
      // that they do not reach the common group reader.
      OdGePoint3d ignored;
      filer->readPoint3d(ignored);
    } else if (linear && (code == 40 || code == 50)) {
      filer->readDouble();
    } else if (type == Impl::kAligned) {
      // Unknown groups of the aligned section are skipped.
    } else {
      impl->readDxfGroup(dimension, filer, code, graphics);
    }
  }
  // Done after the loop, when group 16 has been read in full.
  if (type == Impl::kTwoLineAngular && arcRead)
    oddbR12ArcPointToWorld(impl);
  // The rotated kind has a second section, and whatever groups it holds go to the common group
  // reader.
  if (type == Impl::kRotated && filer->atSubclassData(OdLiteralString(u"AcDbRotatedDimension"))) {
    while (!filer->atSubclassDataEnd())
      impl->readDxfGroup(dimension, filer, filer->nextItem(), graphics);
  }
}

// Binds an R12 dimension to its block once the whole file is read.
class DxfLoadResolverForDimension : public DxfLoadResolver {
public:
  void resolve() override {
    // A dimension may be erased between the reading of its groups and this call; it then needs no
    // block.
    if (m_dimensionId.isErased())
      return;
    const OdDbDimensionPtr dimension =
        OdDbDimension::castChecked(m_dimensionId.openObjectOrThrow(OdDb::kForWrite).get());
    // The name is looked up only now, when blocks that follow the dimension in the file are also
    // in the table. An empty name gives a null id.
    dimension->setDimBlockId(blockIdByName(dimension->database(), m_blockName), true);
  }

  // readDxfFieldsR12 fills both fields when it meets group 2. The dimension is kept by id and
  // opened again in resolve(), so it need not stay open during the load.
  OdDbObjectId m_dimensionId;
  OdString m_blockName;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// DWG

OdResult OdDbDimension::readDwgFields(OdDbDwgFiler* filer) {
  // Reads the common data in the order writeDwgFields puts it, then the record of the kind. Each
  // version test here has its twin there; fields that a release does not file keep the value they
  // had.
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  Impl* impl = Impl::getImpl(this);
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version > OdDb::kAC1021)
    impl->m_dimVersion = filer->readUInt8();
  oddbReadNormal(filer, impl->m_normal);
  // The text position is filed as x and y followed by the elevation. It has to be set before
  // readKindDwg, which takes the height of a two-line dimension's arc point from it.
  const OdGePoint2d text = filer->readPoint2d();
  const double elevation = filer->readDouble();
  impl->m_textPosition.set(text.x, text.y, elevation);
  const OdUInt8 flags = filer->readUInt8();
  // Bit 1 is stored inverted: set means the text is not placed by the user. With flags 11 (8 + 2 +
  // 1) the text is at its default place and the block is the dimension's own.
  impl->setUserPositioned((flags & 1) == 0);
  // A deep clone is read without the ownership flag, so the copy does not count the block of its
  // source as its own.
  impl->setOwnBlock((flags & 2) != 0 && filer->filerType() != OdDb::kDeepCloneFiler);
  impl->m_dwgFlag64 = (flags & 64) != 0;
  impl->m_dimensionText = filer->readString();
  impl->m_textRotation = filer->readDouble();
  impl->m_horizontalRotation = filer->readDouble();
  for (double& scale : impl->m_blockScale)
    scale = filer->readDouble();
  impl->m_group54Value = filer->readDouble();
  if (version > OdDb::kAC1014) {
    impl->m_attachment = filer->readInt32();
    impl->m_lineSpacingStyle = filer->readInt32();
    impl->m_lineSpacingFactor = filer->readDouble();
    impl->m_measurement = filer->readDouble();
  }
  if (int(version) > 25) {
    const bool inverted = filer->readBool();
    impl->m_firstArrowFlipped = filer->readBool();
    const bool second = filer->readBool();
    // The leading flag inverts the second arrow's value: true and true give "not flipped", true
    // and false give "flipped".
    impl->m_secondArrowFlipped = inverted ? !second : second;
  }
  impl->m_cloneInsertionPoint = filer->readPoint2d();
  impl->m_dimStyleId = filer->readHardPointerId();
  impl->setDimBlockId(filer->readHardPointerId());
  // Comes last, because the cases use the normal and the text position read above.
  readKindDwg(impl, filer);
  return eOk;
}

void OdDbDimension::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  const Impl* impl = Impl::getImpl(this);
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version > OdDb::kAC1021)
    filer->writeUInt8(impl->m_dimVersion);
  oddbWriteNormal(filer, impl->m_normal);
  filer->writePoint2d(OdGePoint2d(impl->m_textPosition.x, impl->m_textPosition.y));
  filer->writeDouble(impl->m_textPosition.z);
  // Composes the byte that readDwgFields takes apart. Bit 8 is set in every record and ignored by
  // that reader. User-placed text with a shared block gives 8, default text with an own block
  // gives 11.
  filer->writeUInt8(OdUInt8((impl->isUserPositioned() ? 0 : 1) | (impl->isOwnBlock() ? 2 : 0) | 8 |
                            (impl->m_dwgFlag64 ? 64 : 0)));
  filer->writeString(filedText(this, impl, filer));
  filer->writeDouble(impl->m_textRotation);
  filer->writeDouble(impl->m_horizontalRotation);
  for (const double scale : impl->m_blockScale)
    filer->writeDouble(scale);
  filer->writeDouble(impl->m_group54Value);
  if (version > OdDb::kAC1014) {
    filer->writeInt32(impl->m_attachment);
    filer->writeInt32(impl->m_lineSpacingStyle);
    filer->writeDouble(impl->m_lineSpacingFactor);
    filer->writeDouble(impl->m_measurement);
  }
  if (int(version) > 25) {
    // No inversion is written, so the second arrow's flag below is filed as it is and the reader's
    // rule gives it back unchanged.
    filer->writeBool(false);
    filer->writeBool(impl->m_firstArrowFlipped);
    filer->writeBool(impl->m_secondArrowFlipped);
  }
  filer->writePoint2d(impl->m_cloneInsertionPoint);
  // In a file a null style id is replaced by the standard style. This works on a local copy: the
  // dimension keeps its null id, and filers of other types get the null itself.
  OdDbObjectId styleId = impl->m_dimStyleId;
  if (styleId.isNull() && database() && filer->filerType() == OdDb::kFileFiler)
    styleId = database()->getDimStyleStandardId();
  filer->writeHardPointerId(styleId);
  filer->writeHardPointerId(impl->m_dimBlockId);
  writeKindDwg(impl, filer);
}

// ---------------------------------------------------------------------------------------------
// DXF

OdResult OdDbDimension::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  Impl* impl = Impl::getImpl(this);
  // Cleared so that a kind left from an earlier read cannot pass the test after the loop when
  // group 70 is missing.
  impl->m_dxfKindRead = 0;
  // Without the common section the read still succeeds, and the dimension's own fields stay as
  // they were.
  if (!filer->atSubclassData(OdLiteralString(u"AcDbDimension")))
    return eOk;
  OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
  bool kindRead = false;
  bool secondFlipInverted = false;
  // The world insertion point waits here until the normal is known, since group 210 may follow
  // group 12. Without a group 12 it stays at the origin, which gives the insertion (0, 0).
  OdGePoint3d insertion;
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    switch (code) {
    case 1:
      filer->readString(impl->m_dimensionText);
      break;
    case 2: {
      OdString name;
      filer->readString(name);
      // The block is looked up at once here, while the R12 reader puts this off during a file
      // load.
      impl->setDimBlockId(blockIdByName(database, name));
      break;
    }
    case 3: {
      OdString name;
      filer->readString(name);
      impl->m_dimStyleId = oddbDimStyleIdByName(database, name);
      break;
    }
    case 10:
      filer->readPoint3d(impl->m_dimLinePoint);
      break;
    case 11:
      filer->readPoint3d(impl->m_textPosition);
      break;
    case 12:
      filer->readPoint3d(insertion);
      break;
    case 41:
      impl->m_lineSpacingFactor = filer->readDouble();
      break;
    case 42:
      impl->m_measurement = filer->readDouble();
      break;
    case 51:
      impl->m_horizontalRotation = filer->readAngle();
      break;
    case 52:
      impl->m_obliqueAngle = filer->readAngle();
      break;
    case 53:
      impl->m_textRotation = filer->readAngle();
      break;
    case 54:
      impl->m_group54Value = filer->readAngle();
      break;
    case 70: {
      const OdInt16 value = filer->readInt16();
      // Only the first group 70 tells the kind; a later one can still change the flags. A value of
      // 33 gives kind 1 and flag 32.
      if (!kindRead)
        impl->m_dxfKindRead = OdUInt8(value & 0x0F);
      kindRead = true;
      readGroupSeventy(impl, value);
      break;
    }
    case 71:
      impl->m_attachment = filer->readInt16();
      break;
    case 72:
      impl->m_lineSpacingStyle = filer->readInt16();
      break;
    case 73:
      // Takes effect only on a group 75 that comes later, so the order in which writeDxfFields
      // puts 73 before 75 matters.
      secondFlipInverted = filer->readInt16() != 0;
      break;
    case 74:
      impl->m_firstArrowFlipped = filer->readInt16() != 0;
      break;
    case 75:
      // The same rule as in the DWG form: the arrow is flipped when the two values differ, so 73 =
      // 1 with 75 = 1 means not flipped.
      impl->m_secondArrowFlipped = (filer->readInt16() != 0) != secondFlipInverted;
      break;
    case 210:
      impl->m_normal = oddbReadDxfExtrusion(filer, objectId());
      break;
    case 280:
      impl->m_dimVersion = OdUInt8(filer->readInt16());
      break;
    default:
      impl->readDxfGroup(this, filer, code, graphics);
      break;
    }
  }
  // With `m_stopAtOtherKind` set, a mismatch ends the read before the kind's section is touched,
  // so fields of another kind are never read into this object.
  if (impl->m_stopAtOtherKind && impl->m_dxfKindRead != impl->dimensionType())
    return eWrongObjectType;
  // Must come before nothing that sets the normal: the loop is over and the normal is final here.
  setInsertionFromWorld(impl, insertion);
  readKindDxf(this, impl, filer);
  return eOk;
}

void OdDbDimension::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  const Impl* impl = Impl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  const OdDb::DwgVersion version = filer->dwgVersion();
  // A filer that asks for default values also gets the line spacing groups that are otherwise left
  // out.
  const bool defaults = filer->includesDefaultValues();
  filer->writeSubclassMarker(OdString(u"AcDbDimension"));
  if (version > OdDb::kAC1021)
    filer->writeInt16(280, impl->m_dimVersion);
  // An erased block is not named, because its name would point the reader at a block that is no
  // longer there.
  if (impl->m_dimBlockId.isValid() && !impl->m_dimBlockId.isErased())
    filer->writeString(2, recordName(impl->m_dimBlockId));
  // The arc-length and jogged-radius kinds file their first field as the definition point.
  const bool newKind =
      impl->dimensionType() == Impl::kArcLength || impl->dimensionType() == Impl::kJoggedRadius;
  // readNewKindDxf copies group 10 back into the arc point, which closes the round trip for these
  // two kinds.
  filer->writePoint3d(10, newKind ? impl->m_arcPoint : impl->m_dimLinePoint);
  filer->writePoint3d(11, impl->m_textPosition);
  // A file leaves out an insertion at the origin, and the reader starts from the same value.
  if (bag || !OdGePoint2d::kOrigin.isEqualTo(impl->m_cloneInsertionPoint))
    filer->writePoint3d(12, insertionInWorld(impl));
  // Always written: a missing 70 reads as an own block, which a shared block is not.
  filer->writeInt16(70, groupSeventy(impl));
  if (bag || !impl->m_dimensionText.isEmpty())
    filer->writeString(1, filedText(this, impl, filer));
  if (version > OdDb::kAC1014) {
    filer->writeInt16(71, OdInt16(impl->m_attachment));
    // Style 1 and factor 1.0 are the values taken as default; a file carries them only on request.
    if (bag || impl->m_lineSpacingStyle != 1 || defaults)
      filer->writeInt16(72, OdInt16(impl->m_lineSpacingStyle));
    if (bag || impl->m_lineSpacingFactor != 1.0 || defaults)
      filer->writeDouble(41, impl->m_lineSpacingFactor);
    filer->writeDouble(42, impl->m_measurement);
  }
  if (int(version) > 25) {
    // Always 0, so group 75 holds the second arrow's flag directly. It stands before 75 because
    // the reader needs it first.
    filer->writeInt16(73, 0);
    filer->writeInt16(74, impl->m_firstArrowFlipped ? 1 : 0);
    filer->writeInt16(75, impl->m_secondArrowFlipped ? 1 : 0);
  }
  // A bag gets each angle and the normal whatever their values; a file gets only those that differ
  // from the default, and in another order.
  if (bag) {
    filer->writeAngle(52, impl->m_obliqueAngle);
    filer->writeAngle(53, impl->m_textRotation);
    filer->writeAngle(54, impl->m_group54Value);
    filer->writeAngle(51, impl->m_horizontalRotation);
    filer->writeVector3d(210, impl->m_normal);
  } else {
    filer->writeAngleUnlessDefault(54, impl->m_group54Value, 0.0);
    filer->writeAngleUnlessDefault(51, impl->m_horizontalRotation, 0.0);
    filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis);
    filer->writeAngleUnlessDefault(52, impl->m_obliqueAngle, 0.0);
    filer->writeAngleUnlessDefault(53, impl->m_textRotation, 0.0);
  }
  // A null or unopenable style has no name, and group 3 is then left out.
  const OdString style = recordName(impl->m_dimStyleId);
  if (!style.isEmpty())
    filer->writeString(3, style);
  writeKindDxf(impl, filer);
}

// ---------------------------------------------------------------------------------------------
// R12 DXF

OdResult OdDbDimension::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  Impl* impl = Impl::getImpl(this);
  const OdUInt8 type = impl->dimensionType();
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
  OdGePoint3d insertion;
  OdDbR12ExtrusionReader extrusion;
  double elevation = 0.0;
  bool hasZ = false;
  OdGePoint3d* points = impl->m_definitionPoints;
  OdBinaryData dropped;
  // This form has no section markers, so common groups and those of the kind come mixed in one
  // loop that ends at the object's end or at its extended data. The kind therefore decides, group
  // by group, what a code means.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int code = filer->nextItem();
    const bool linear = type == Impl::kRotated || type == Impl::kAligned;
    const bool radial = type == Impl::kRadial || type == Impl::kDiametric;
    // Each helper returns true when it has taken the group, and the loop then goes on to the next
    // one. The switch below sees only groups that none of them took.
    if (oddbReadR12PointGroup(filer, code, 10, bag, impl->m_dimLinePoint, hasZ) ||
        oddbReadR12PointGroup(filer, code, 11, bag, impl->m_textPosition, hasZ) ||
        oddbReadR12PointGroup(filer, code, 12, bag, insertion, hasZ) ||
        extrusion.readGroup(filer, code, bag))
      continue;
    bool kindZ = false;
    // The radial kinds have no points 13 and 14; for them these codes fall through to the switch.
    if (!radial && (oddbReadR12PointGroup(filer, code, 13, bag, points[0], kindZ) ||
                    oddbReadR12PointGroup(filer, code, 14, bag, points[1], kindZ)))
      continue;
    if ((radial || type == Impl::kTwoLineAngular || type == Impl::kThreePointAngular) &&
        oddbReadR12PointGroup(filer, code, 15, bag, points[2], kindZ))
      continue;
    if (type == Impl::kTwoLineAngular &&
        oddbReadR12PointGroup(filer, code, 16, bag, impl->m_arcPoint, kindZ))
      continue;
    switch (code) {
    case 1:
      filer->readString(impl->m_dimensionText);
      break;
    case 2: {
      OdString name;
      filer->readString(name);
      // While a DXF file is being loaded, the block may not be in the table yet, so a resolver
      // keeps the name and binds it at the end. With any other controller the lookup is made right
      // away.
      if (OdDbDxfLoader::cast(filer->controller())) {
        const OdSmartPtr<DxfLoadResolverForDimension> resolver =
            OdRxObjectImpl<DxfLoadResolverForDimension>::createObject();
        resolver->m_dimensionId = objectId();
        resolver->m_blockName = name;
        filer->controller()->addLoadResolver(resolver.get());
      } else {
        impl->setDimBlockId(blockIdByName(database, name));
      }
      break;
    }
    case 3: {
      OdString name;
      filer->readString(name);
      impl->setDimensionStyleByName(name, database);
      break;
    }
    // Only noted here and applied after the loop, since the points it affects may come later.
    case 38:
      elevation = filer->readDouble();
      break;
    case 51:
      impl->m_horizontalRotation = filer->readAngle();
      break;
    case 53:
      impl->m_textRotation = filer->readAngle();
      break;
    case 54:
      impl->m_group54Value = filer->readAngle();
      break;
    case 70:
      readGroupSeventy(impl, filer->readInt16());
      break;
    default:
      if (code == 40 && radial)
        impl->m_leaderLength = filer->readDouble();
      else if (code == 50 && linear) {
        // The angle is read for both linear kinds so that the group is consumed, but an aligned
        // dimension has no rotation to store it in.
        const double angle = filer->readAngle();
        if (type == Impl::kRotated)
          impl->m_rotation = angle;
      } else if (code == 52 && linear)
        impl->m_obliqueAngle = filer->readAngle();
      else
        impl->readDxfGroup(this, filer, code, dropped);
      break;
    }
  }
  // The normal has to be set first: the conversions of the arc point and of the insertion point
  // below both use it.
  extrusion.applyTo(impl->m_normal, filer, objectId());
  // A group 38 replaces the heights read with the points; with 2.5, text, definition and insertion
  // points all get z 2.5. At zero or when absent, the heights from the points stay.
  if (std::fabs(elevation) > 1e-10) {
    impl->m_textPosition.z = elevation;
    impl->m_dimLinePoint.z = elevation;
    insertion.z = elevation;
  }
  if (type == Impl::kTwoLineAngular)
    oddbR12ArcPointToWorld(impl);
  setInsertionFromWorld(impl, insertion);
  // A file or bag that names no known style leaves the id null; the dimension then takes the
  // database's current style.
  if ((filer->filerType() == OdDb::kFileFiler || bag) && impl->m_dimStyleId.isNull() && database)
    impl->m_dimStyleId = database->getDIMSTYLE();
  return eOk;
}

void OdDbDimension::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFieldsR12(filer);
  const Impl* impl = Impl::getImpl(this);
  const OdUInt8 type = impl->dimensionType();
  const OdDb::DwgVersion version = filer->dwgVersion();
  // For version numbers below 12 points are written as x and y only, and the normal is left out as
  // well.
  const bool flat = int(version) < 12;
  // `always3d` keeps the z even in the flat form; the rotated kind uses it for its points 13 and
  // 14.
  const auto writePoint = [&](int code, const OdGePoint3d& point, bool always3d = false) {
    if (flat && !always3d)
      filer->writePoint2d(code, OdGePoint2d(point.x, point.y));
    else
      filer->writePoint3d(code, point);
  };
  // Group 2 is written here even when the name is empty, unlike in writeDxfFields.
  filer->writeString(2, recordName(impl->m_dimBlockId));
  writePoint(10, impl->m_dimLinePoint);
  writePoint(11, impl->m_textPosition);
  if (flat) {
    if (filer->includesDefaultValues() ||
        !OdGePoint2d::kOrigin.isEqualTo(impl->m_cloneInsertionPoint))
      filer->writePoint2d(12, impl->m_cloneInsertionPoint);
  } else if (!OdGePoint2d::kOrigin.isEqualTo(impl->m_cloneInsertionPoint)) {
    filer->writePoint3d(12, insertionInWorld(impl));
  }
  filer->writeInt16(70, groupSeventy(impl));
  // The last argument forces narrow text, whatever version the filer reports.
  if (!impl->m_dimensionText.isEmpty())
    filer->writeString(1, filedText(this, impl, filer, true));
  if (int(version) > 11) {
    filer->writeAngleUnlessDefault(51, impl->m_horizontalRotation, 0.0);
    filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis);
  }
  filer->writeAngleUnlessDefault(53, impl->m_textRotation, 0.0);
  filer->writeAngleUnlessDefault(54, impl->m_group54Value, 0.0);
  // Style names go out only for version numbers above 13; a reader of an older file falls back on
  // its database's current style.
  if (int(version) > 13) {
    const OdString style = recordName(impl->m_dimStyleId);
    if (!style.isEmpty())
      filer->writeString(3, style);
  }
  const OdGePoint3d* points = impl->m_definitionPoints;
  switch (type) {
  case Impl::kRotated:
    writePoint(13, points[0], true);
    writePoint(14, points[1], true);
    filer->writeAngleUnlessDefault(50, impl->m_rotation, 0.0);
    filer->writeAngleUnlessDefault(52, impl->m_obliqueAngle, 0.0);
    break;
  case Impl::kAligned:
    writePoint(13, points[0]);
    writePoint(14, points[1]);
    filer->writeAngleUnlessDefault(52, impl->m_obliqueAngle, 0.0);
    break;
  case Impl::kTwoLineAngular:
  case Impl::kThreePointAngular:
    writePoint(13, points[0]);
    writePoint(14, points[1]);
    writePoint(15, points[2]);
    // The arc point is written in plane coordinates, and readDxfFieldsR12 turns it back after its
    // loop.
    if (type == Impl::kTwoLineAngular)
      writePoint(16, toPlane(impl->m_arcPoint, impl->m_normal));
    break;
  case Impl::kRadial:
  case Impl::kDiametric:
    writePoint(15, points[2]);
    filer->writeDouble(40, impl->m_leaderLength);
    break;
  // Kinds not named above, the ordinate among them, file just these two points.
  default:
    writePoint(13, points[0]);
    writePoint(14, points[1]);
    break;
  }
}
