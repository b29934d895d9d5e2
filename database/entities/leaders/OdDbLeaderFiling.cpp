// Leaders: DWG and DXF filing, audit, and the conversions of saves to older releases and loads
// from them.

#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/leaders/OdDbLeaderImpl.h"
#include "database/entities/text/OdDbMText.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

// Moves a leader's state through DWG and DXF, repairs it in audit, and converts it for older
// releases. The read and write methods are mirror images: fields carry no names in DWG, so both
// sides must keep the same order and the same release gates. Arrow size, gap and arrow block are
// not stored as leader fields but taken from the effective dimension variables when writing.
// Annotation sizes are lazy: composeForLoad marks them pending, and the writers and the audit
// measure them through measureAnnotationIfPending before they use them or let the annotation go.
const OdChar kSubclass[] = u"AcDbLeader";

// Reservations from group 76 are only a hint: at most this many vertices are reserved.
constexpr OdUInt32 kMaxVertexReserve = 4096;

OdDbLeaderImpl* leaderImpl(const OdDbLeader* leader) {
  return OdDbLeaderImpl::getImpl(leader);
}

// The effective value, or the fallback when the style cannot be read.
template <class F>
auto effectiveOr(F getter, decltype(getter()) fallback) -> decltype(getter()) {
  // Only OdError is caught, so a leader whose style is unreadable can still be written with a
  // plausible value, while other exceptions pass through.
  try {
    return getter();
  } catch (const OdError&) {
    return fallback;
  }
}

// An id that does not open, or opens as something other than a symbol table record, gives the
// empty string rather than an error.
OdString styleName(const OdDbObjectId& styleId) {
  if (const OdDbSymbolTableRecordPtr record =
          OdDbSymbolTableRecord::cast(styleId.openObjectOrNull(OdDb::kForRead));
      !record.isNull())
    return record->getName();
  return OdString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DWG

void OdDbLeader::writeDwgFields(OdDbDwgFiler* filer) const {
  // Every field added or moved here needs the same change in readDwgFields, under the same
  // condition. One value out of step shifts all that follow it, including the two ids at the end.
  requireOpenForRead();
  const OdDbLeaderImpl* impl = leaderImpl(this);
  OdDbCurve::writeDwgFields(filer);
  const OdDb::DwgVersion version = filer->dwgVersion();
  const OdDbLeaderObjectContextDataImpl& data = impl->m_defaultData;
  // The m_fileFlags entries and m_fileShort are written back as they were read; nothing in the
  // filing code interprets them.
  filer->writeBool(impl->m_fileFlags[0]);
  filer->writeInt16(OdInt16(impl->m_annoType));
  filer->writeInt16(impl->m_bSplined ? 1 : 0);
  filer->writeInt32(OdInt32(data.m_vertices.length()));
  for (const OdGePoint3d& vertex : data.m_vertices)
    filer->writePoint3d(vertex);
  filer->writePoint3d(impl->m_planeOrigin);
  oddbWriteNormal(filer, impl->m_normal);
  filer->writeVector3d(data.m_xDirection);
  filer->writeVector3d(data.m_blockOffset);
  if (version > OdDb::kAC1012)
    filer->writeVector3d(data.m_annotationOffset);
  // Releases up to R14 receive sizes already multiplied by DIMSCALE: a gap of 0.09 at scale 2 is
  // written as 0.18. The fallbacks 1.0, 0.09 and 0.18 stand in when the style cannot be read.
  const double scale = effectiveOr([this] { return dimscale(); }, 1.0);
  if (version <= OdDb::kAC1014)
    filer->writeDouble(effectiveOr([this] { return dimgap(); }, 0.09) * scale);
  // Newer drawing files omit the annotation sizes, but filers other than the file filer get them
  // at any release. The pending measurement has to run first, or the sizes from before it would be
  // written.
  if (version <= OdDb::kAC1021 || filer->filerType() != OdDb::kFileFiler) {
    impl->measureAnnotationIfPending();
    filer->writeDouble(impl->m_annoHeight);
    filer->writeDouble(impl->m_annoWidth);
  }
  filer->writeBool(data.m_bHookLineOnXDir);
  filer->writeBool(impl->m_bArrowHeadEnabled);
  const OdDbObjectId arrowBlock = effectiveOr([this] { return dimldrblk(); }, OdDbObjectId());
  OdInt16 arrowKind = 0;
  // The kind is 0 without an arrow block, 4 up to R13 and 8 later. The block is reported to the
  // filer as a reference only when the leader itself overrides it; a block that comes from the
  // style is not. The reader takes no id at this place, just the kind.
  if (!arrowBlock.isNull()) {
    arrowKind = version <= OdDb::kAC1012 ? 4 : 8;
    if (!oddbGetDimVarOverride(this, 341).isNull())
      filer->addReference(arrowBlock, OdDb::kHardPointerRef);
  }
  filer->writeInt16(arrowKind);
  if (version <= OdDb::kAC1014) {
    filer->writeDouble(effectiveOr([this] { return dimasz(); }, 0.18) * scale);
    filer->writeBool(impl->m_fileFlags[1]);
    filer->writeBool(impl->m_fileFlags[2]);
    filer->writeInt16(impl->m_fileShort);
    // 0xFFFF means that no colour was stored, and the entity's own colour index is written
    // instead. The reader casts the signed value back to unsigned, so values above 0x7FFF survive
    // the round trip.
    OdUInt16 color = impl->m_byBlockColor;
    if (color == 0xFFFF)
      color = colorIndex();
    filer->writeInt16(OdInt16(color));
  }
  filer->writeBool(impl->m_fileFlags[3]);
  filer->writeBool(impl->m_fileFlags[4]);
  filer->writeHardPointerId(impl->m_annotationId);
  filer->writeHardPointerId(impl->m_dimStyleId);
}

// Fills the default data in the order of writeDwgFields. Values the leader can work out from its
// dimension variables are read and dropped, since skipping the read would misplace the rest of the
// stream.
OdResult OdDbLeader::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbCurve::readDwgFields(filer); result != eOk)
    return result;
  OdDbLeaderImpl* impl = leaderImpl(this);
  const OdDb::DwgVersion version = filer->dwgVersion();
  OdDbLeaderObjectContextDataImpl& data = impl->m_defaultData;
  impl->m_fileFlags[0] = filer->readBool();
  // 3 means no annotation; the audit and composeForLoad compare with that value.
  impl->m_annoType = OdUInt8(filer->readInt16());
  impl->m_bSplined = filer->readInt16() != 0;
  // A vertex takes at least three bit doubles of two bits each.
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), 6);
  data.m_vertices.resize(count);
  for (OdUInt32 i = 0; i < count; ++i)
    data.m_vertices[i] = filer->readPoint3d();
  impl->m_planeOrigin = filer->readPoint3d();
  oddbReadNormal(filer, impl->m_normal);
  data.m_xDirection = filer->readVector3d();
  data.m_blockOffset = filer->readVector3d();
  if (version > OdDb::kAC1012)
    data.m_annotationOffset = filer->readVector3d();
  // The scaled gap is discarded: dimgap() gets it from the override or the style.
  if (version <= OdDb::kAC1014)
    filer->readDouble();
  // Must stay the same condition as in the writer. Sizes that were read count as measured until
  // composeForLoad decides otherwise.
  if (version <= OdDb::kAC1021 || filer->filerType() != OdDb::kFileFiler) {
    impl->m_annoHeight = filer->readDouble();
    impl->m_annoWidth = filer->readDouble();
    impl->m_annoSizePending = false;
  }
  data.m_bHookLineOnXDir = filer->readBool();
  impl->m_bArrowHeadEnabled = filer->readBool();
  // The arrow kind is dropped; the block itself comes from the dimension variables.
  filer->readInt16();
  if (version <= OdDb::kAC1014) {
    filer->readDouble();
    impl->m_fileFlags[1] = filer->readBool();
    impl->m_fileFlags[2] = filer->readBool();
    impl->m_fileShort = filer->readInt16();
    impl->m_byBlockColor = OdUInt16(filer->readInt16());
  }
  impl->m_fileFlags[3] = filer->readBool();
  impl->m_fileFlags[4] = filer->readBool();
  impl->m_annotationId = filer->readHardPointerId();
  impl->m_dimStyleId = filer->readHardPointerId();
  // DWG does not store the flag itself. It is derived last, when the vertices, annotation type and
  // ids it could depend on are in place.
  impl->updateHookLineFlag(data);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF

void OdDbLeader::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  const OdDbLeaderImpl* impl = leaderImpl(this);
  const OdDbLeaderObjectContextDataImpl& data = impl->m_defaultData;
  OdDbCurve::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeString(3, styleName(impl->m_dimStyleId));
  // A bag filer gets every one of these groups, even at its default value; other filers leave out
  // groups that equal the default. The three lambdas below make that choice for each value type.
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  const auto int16 = [filer, bag](int code, OdInt16 value, OdInt16 defaultValue) {
    if (bag)
      filer->writeInt16(code, value);
    else
      filer->writeInt16UnlessDefault(code, value, defaultValue);
  };
  const auto real = [filer, bag](int code, double value) {
    if (bag)
      filer->writeDouble(code, value);
    else
      filer->writeDoubleUnlessDefault(code, value, 0.0);
  };
  const auto vector = [filer, bag](int code, const OdGeVector3d& value,
                                   const OdGeVector3d& defaultValue) {
    if (bag)
      filer->writeVector3d(code, value);
    else
      filer->writeVector3dUnlessDefault(code, value, defaultValue);
  };
  int16(71, impl->m_bArrowHeadEnabled ? 1 : 0, 1);
  int16(72, impl->m_bSplined ? 1 : 0, 0);
  int16(73, OdInt16(impl->m_annoType), 3);
  int16(74, data.m_bHookLineOnXDir ? 1 : 0, 1);
  int16(75, impl->m_bHasHookLine ? 1 : 0, 0);
  // Has to precede groups 40 and 41, which would otherwise carry sizes that are still waiting to
  // be measured.
  impl->measureAnnotationIfPending();
  real(40, impl->m_annoHeight);
  real(41, impl->m_annoWidth);
  const OdUInt32 count = data.m_vertices.length();
  const bool hook = impl->m_bHasHookLine && count != 0;
  // The count includes the extra hook point: three vertices with a hook line give 76 = 4 and four
  // groups 10.
  filer->writeInt16(76, OdInt16(count + (hook ? 1 : 0)));
  for (OdUInt32 i = 0; i < count; ++i) {
    // The hook point goes just before the last vertex, one arrow size away along the x direction,
    // or against it when the hook is on the other side. With the last vertex at (10, 5, 0), x
    // direction (1, 0, 0) and DIMASZ 0.18 it is (10.18, 5, 0), or (9.82, 5, 0) with the flag off.
    if (hook && i + 1 == count) {
      double length = effectiveOr([this] { return dimasz(); }, 0.18);
      if (!data.m_bHookLineOnXDir)
        length = -length;
      filer->writePoint3d(10, data.m_vertices[i] + data.m_xDirection * length);
    }
    filer->writePoint3d(10, data.m_vertices[i]);
  }
  bool byBlockLines = false;
  // Group 77 is written only when a colour is stored and the effective DIMCLRD is ByBlock; the
  // dimension variable is not looked up when there is no stored colour.
  if (impl->m_byBlockColor != 0xFFFF)
    byBlockLines = effectiveOr([this] { return dimclrd(); }, OdCmColor()).isByBlock();
  if (byBlockLines)
    filer->writeInt16(77, OdInt16(impl->m_byBlockColor));
  if (bag)
    filer->writeObjectId(340, impl->m_annotationId);
  else
    filer->writeObjectIdOptional(340, impl->m_annotationId);
  vector(211, data.m_xDirection, OdGeVector3d::kXAxis);
  vector(210, impl->m_normal, OdGeVector3d::kZAxis);
  vector(212, data.m_blockOffset, OdGeVector3d());
  vector(213, data.m_annotationOffset, OdGeVector3d());
}

// Reads groups in whatever order they come, then fixes up the vertices once all are known. Only
// the vertices are cleared beforehand: a group that is absent leaves its field as it was, which is
// how omitted defaults are meant to be read.
OdResult OdDbLeader::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbCurve::readDxfFields(filer); result != eOk)
    return result;
  // Without the leader's subclass section the call succeeds and leaves the leader's own fields,
  // vertices included, untouched.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbLeaderImpl* impl = leaderImpl(this);
  OdDbLeaderObjectContextDataImpl& data = impl->m_defaultData;
  data.m_vertices.clear();
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 3: {
      OdString name;
      filer->readString(name);
      // The name is looked up in the filer's database, or in the leader's own if the filer has
      // none. With neither, the read throws eNoDatabase; a style table that does not open gives a
      // null style id.
      OdDbDatabase* owningDatabase = filer->database();
      if (!owningDatabase)
        owningDatabase = database();
      if (!owningDatabase)
        throw OdError(eNoDatabase);
      const OdDbSymbolTablePtr table =
          OdDbSymbolTable::cast(owningDatabase->getDimStyleTableId().openObjectOrNull());
      impl->m_dimStyleId = table.isNull() ? OdDbObjectId() : table->getAt(name);
      break;
    }
    case 10: {
      OdGePoint3d vertex;
      filer->readPoint3d(vertex);
      data.m_vertices.append(vertex);
      break;
    }
    case 40:
      // A size given in the file replaces a pending measurement, so a later write does not
      // overwrite it unless composeForLoad asks for measuring again.
      impl->m_annoHeight = filer->readDouble();
      impl->m_annoSizePending = false;
      break;
    case 41:
      impl->m_annoWidth = filer->readDouble();
      impl->m_annoSizePending = false;
      break;
    case 71:
      impl->m_bArrowHeadEnabled = filer->readInt16() != 0;
      break;
    case 72:
      impl->m_bSplined = filer->readInt16() != 0;
      break;
    case 73:
      impl->m_annoType = OdUInt8(filer->readInt16());
      break;
    case 74:
      data.m_bHookLineOnXDir = filer->readInt16() != 0;
      break;
    case 75:
      impl->m_bHasHookLine = filer->readInt16() != 0;
      break;
    case 76: {
      // A negative count becomes 0 and a large one is capped, so 30000 reserves 4096. The number
      // of vertices comes from the groups 10 alone, and the array still grows past the reserve.
      const OdInt16 reserve = filer->readInt16();
      const OdUInt32 wanted =
          std::min<OdUInt32>(OdUInt32(std::max<OdInt16>(reserve, 0)), kMaxVertexReserve);
      if (data.m_vertices.physicalLength() < wanted)
        data.m_vertices.setCapacity(wanted);
      break;
    }
    case 77:
      impl->m_byBlockColor = filer->readUInt16();
      break;
    case 210:
      filer->readVector3d(impl->m_normal);
      break;
    case 211:
      filer->readVector3d(data.m_xDirection);
      break;
    case 212:
      filer->readVector3d(data.m_blockOffset);
      break;
    case 213:
      filer->readVector3d(data.m_annotationOffset);
      break;
    case 340:
      impl->m_annotationId = filer->readObjectId();
      break;
    default:
      // Groups not handled here go to the implementation. The graphics buffer is declared outside
      // the loop so that data spread over several groups can be gathered in it.
      impl->readDxfGroup(this, filer, groupCode, graphics);
      break;
    }
  }
  OdGePoint3dArray& vertices = data.m_vertices;
  if (vertices.isEmpty())
    return eDegenerateGeometry;
  // Undoes the hook point that writeDxfFields inserts: A, hook, B becomes A, B by copying the last
  // point over the one before it and shortening the array. With two points or fewer nothing is
  // removed, so the path does not shrink to a single vertex.
  if (vertices.length() > 2 && impl->m_bHasHookLine) {
    vertices[vertices.length() - 2] = vertices.last();
    vertices.resize(vertices.length() - 1);
  }
  // The first vertex defines the plane, and each vertex then loses its distance from that plane
  // along the normal. With the first vertex at z = 1 and normal (0, 0, 2), the unit normal is (0,
  // 0, 1) and a vertex at z = 4 moves to z = 1. The stored normal keeps its length.
  impl->m_planeOrigin = vertices[0];
  const double length = impl->m_normal.length();
  // A normal of practically zero length has no direction to divide by, so the vertices stay as
  // read.
  if (length > 1e-12) {
    const OdGeVector3d unit = impl->m_normal / length;
    for (OdGePoint3d& vertex : vertices)
      vertex -= unit * (vertex - impl->m_planeOrigin).dotProduct(unit);
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Audit

void OdDbLeader::audit(OdAuditInfo* auditInfo) {
  OdDbCurve::audit(auditInfo);
}

// Checks that annotation type and annotation id agree, that the annotation opens, and that the
// arrow block is a block. Each finding is reported and counted in any mode; only fix mode opens
// the leader for write, changes it and counts a repair.
void OdDbLeaderImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  // The repairs below may let the annotation go: it is measured while it is attached.
  measureAnnotationIfPending();
  DimStyleRef<OdDbCurveImpl>::audit(entity, auditInfo);
  auto* leader = static_cast<OdDbLeader*>(entity);
  OdDbDatabase* owningDatabase = leader->database();
  OdDbHostAppServices* services = owningDatabase ? owningDatabase->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();
  const auto report = [&](const OdString& value, OdUInt32 validation, OdUInt32 defaultText) {
    auditInfo->printError(leader, value, oddbFormatMessage(services, validation),
                          oddbFormatMessage(services, defaultText));
    auditInfo->addErrorsFound(1);
  };
  // A type that promises an annotation but has no id is set to 3. The id is null here, so the
  // checks that follow find nothing more to report about the annotation.
  if (m_annoType != 3 && m_annotationId.isNull()) {
    report(oddbFormatMessage(services, eAnnotationEnabledButIdIsNull), eDisparity,
           eDisableAnnotation);
    if (fix) {
      leader->requireOpenForWrite();
      m_annoType = 3;
      auditInfo->addErrorsFixed(1);
    }
  }
  if (m_annoType == 3 && !m_annotationId.isNull()) {
    report(oddbFormatMessage(services, eAnnotationDisabledButIdIsNotNull), eDisparity,
           eSetToNull_656);
    if (fix) {
      leader->requireOpenForWrite();
      // The annotation is told to drop the leader as reactor before the id is cleared; afterwards
      // there would be no way to reach it. One that does not open is simply let go.
      if (const OdDbObjectPtr annotation = m_annotationId.openObjectOrNull(OdDb::kForWrite);
          !annotation.isNull())
        annotation->removePersistentReactor(leader->objectId());
      m_annotationId = OdDbObjectId();
      auditInfo->addErrorsFixed(1);
    }
  } else if (m_annoType != 3 && !m_annotationId.isNull()) {
    bool opens = false;
    // An open that throws counts the same as one that gives null: the annotation is reported as
    // invalid.
    try {
      opens = !m_annotationId.openObjectOrNull(OdDb::kForRead).isNull();
    } catch (const OdError&) {
      opens = false;
    }
    if (!opens) {
      report(oddbFormatMessage(services, eAnnotationId, oddbFormatObjectId(m_annotationId)),
             eInvalid, eSetToNull_656);
      if (fix) {
        leader->requireOpenForWrite();
        // Id and type are reset together; clearing just one would produce the very mismatch the
        // checks above report.
        m_annotationId = OdDbObjectId();
        m_annoType = 3;
        auditInfo->addErrorsFixed(1);
      }
    }
  }
  // The arrow block: an id that does not open, or opens as another kind of object, is reported
  // and, in fix mode, dropped from the overrides.
  OdDbObjectId arrowBlock;
  try {
    // The effective block is checked, so it may come from the style as well as from the leader's
    // override. If the variable cannot be read, the audit ends here without a finding.
    arrowBlock = leader->dimldrblk();
  } catch (const OdError&) {
    return;
  }
  if (arrowBlock.isNull())
    return;
  bool valid = false;
  try {
    const OdDbObjectPtr block = arrowBlock.openObjectOrNull(OdDb::kForRead);
    valid = !block.isNull() && !OdDbBlockTableRecord::cast(block.get()).isNull();
  } catch (const OdError&) {
    valid = false;
  }
  if (valid)
    return;
  report(oddbFormatMessage(services, eArrowHeadBlock), eInvalid, eSetToNull);
  if (!fix)
    return;
  leader->requireOpenForWrite();
  oddbSetDimldrblk(leader, OdDbObjectId(), false);
  auditInfo->addErrorsFixed(1);
}

// ---------------------------------------------------------------------------------------------
// Release conversion

void OdDbLeaderImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version) {
  auto* leader = static_cast<OdDbLeader*>(object);
  if (OdDbContextDataSubManager* contexts = annotationScaleContexts()) {
    if (const OdDbLeaderObjectContextDataPtr data =
            OdDbLeaderObjectContextData::cast(contexts->getDefaultContextData().get());
        !data.isNull()) {
      // The leader's default data and the default entry among its scale contexts are separate
      // copies; the leader's own is the one that counts and overwrites the other.
      auto* target =
          static_cast<OdDbLeaderObjectContextDataImpl*>(OdDbObjectImpl::getImpl(data.get()));
      target->m_vertices = m_defaultData.m_vertices;
      target->m_annotationOffset = m_defaultData.m_annotationOffset;
      target->m_blockOffset = m_defaultData.m_blockOffset;
      target->m_xDirection = m_defaultData.m_xDirection;
      target->m_bHookLineOnXDir = m_defaultData.m_bHookLineOnXDir;
    }
  }
  DimStyleRef<OdDbCurveImpl>::decomposeForSave(object, format, version);
  if (leader->objectId().isNull())
    return;
  if (version < OdDb::kAC1012) {
    oddbExplodeIntoAnonymousBlock(leader, version, true);
    return;
  }
  if (version > OdDb::kAC1014)
    return;
  OdString name;
  bool sah = false;
  try {
    // With separate arrows on (DIMSAH) the name goes into override 6, otherwise into 5.
    // composeForLoad makes the same choice when it turns the name back into a block, so the two
    // must change together.
    name = oddbArrowBlockDxfName(leader->dimldrblk());
    sah = leader->dimsah();
  } catch (const OdError&) {
    return;
  }
  if (name.isEmpty())
    return;
  name.convertToUpper();
  // An override that already names the block (a leader read from such a release) stays as it
  // is: writing it would mark the leader changed, and closing a changed leader stores DIMSCALE 1
  // for a DIMSCALE of 0.
  const int code = sah ? 6 : 5;
  if (const OdResBufPtr existing = oddbGetDimVarOverride(leader, code);
      !existing.isNull() && existing->groupCode() == 1000) {
    OdString stored = existing->getString();
    if (stored.convertToUpper() == name)
      return;
  }
  oddbSetDimVarOverride(leader, code, OdResBuf::newRbFromOdString(1000, name).get());
}

void OdDbLeaderImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                    OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  // After the base class's work, restores what older files lack: the arrow block from its name,
  // and a decision whether the annotation sizes must be measured.
  DimStyleRef<OdDbCurveImpl>::composeForLoad(object, format, version, auditInfo);
  auto* leader = static_cast<OdDbLeader*>(object);
  OdDbDatabase* owningDatabase = leader->database();
  // An existing 341 override already links the block, and the name is then ignored.
  if (version <= OdDb::kAC1014 && owningDatabase && oddbGetDimVarOverride(leader, 341).isNull()) {
    try {
      const OdResBufPtr name = oddbGetDimVarOverride(leader, leader->dimsah() ? 6 : 5);
      if (!name.isNull()) {
        const OdDbObjectId block = oddbFindOrCreateArrowBlock(name->getString(), owningDatabase);
        if (!block.isNull())
          oddbSetDimldrblk(leader, block, false);
      }
    } catch (const OdError&) {
      // A damaged override leaves the leader's arrow as it is.
    }
  }
  // Without an annotation the sizes are zero, whatever the file contained.
  if (m_annotationId.isNull() || m_annoType == 3) {
    m_annoHeight = m_annoWidth = 0.0;
    m_annoSizePending = false;
    return;
  }
  // The sizes read from the file stay in place until the first write or audit measures the
  // annotation, and remain if that fails.
  m_annoSizePending = true;
}

// Height and width keep the caller's values when the annotation does not open, cannot be measured,
// or is a frame with fewer than four bounding points. Anything other than a multi-line text or a
// frame, such as a block reference, gives 0 for both.
void OdDbLeaderImpl::measureAnnotation(double& height, double& width) const {
  // Erased since the load (the leader hears of it before it lets go): measured as it was read.
  const OdDbObjectPtr annotation = m_annotationId.openObjectOrNull(OdDb::kForRead, true);
  if (annotation.isNull())
    return;
  try {
    if (const OdDbMTextPtr text = OdDbMText::cast(annotation.get()); !text.isNull()) {
      height = text->actualHeight();
      width = text->actualWidth();
    } else if (const OdDbFcfPtr frame = OdDbFcf::cast(annotation.get()); !frame.isNull()) {
      OdGePoint3dArray points;
      frame->getBoundingPoints(points);
      if (points.length() >= 4) {
        // Point 0 to 1 is the height and 0 to 3 the width: corners (0, 0), (0, 2), (5, 2), (5, 0)
        // give height 2 and width 5.
        height = points[0].distanceTo(points[1]);
        width = points[0].distanceTo(points[3]);
      }
    } else {
      height = width = 0.0;
    }
  } catch (const OdError&) {
    // An annotation that cannot be measured leaves the sizes as they are.
  }
}

void OdDbLeaderImpl::measureAnnotationIfPending() const {
  if (!m_annoSizePending)
    return;
  // Cleared before measuring, so there is one attempt per load, even when it fails. Being const,
  // this can run from the const write methods.
  m_annoSizePending = false;
  measureAnnotation(m_annoHeight, m_annoWidth);
}
