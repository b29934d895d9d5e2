// Block references and their SEQEND in DWG, DXF, R12 DXF and result-buffer lists; the ATTRIB
// sequence after a DXF INSERT, block names resolved after a DXF load, and the audit.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeContext.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <numbers>

namespace {

const OdChar kBlockReferenceMarker[] = u"AcDbBlockReference";
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The rotation as the readers normalise it (|angle| > 1e15 becomes 0).
double normalizedAngle(double angle) {
  // The comparison is negated on purpose: every comparison with NaN is false, so NaN also ends up
  // as 0.
  if (!(std::fabs(angle) <= 1e15))
    return 0.0;
  if (angle > kTwoPi)
    return std::fmod(angle, kTwoPi);
  // fmod keeps the sign of its first argument, so a full turn is added: -90 degrees becomes 270.
  // The result lies between 0 and a full turn with both ends possible, since exactly one full turn
  // passes through unchanged.
  if (angle < 0.0)
    return std::fmod(angle, kTwoPi) + kTwoPi;
  return angle;
}

bool isValidFactor(double factor) {
  // The size alone is judged, so negative factors, which mirror the block, are valid: -1 passes,
  // while 0, 1e-20 and infinity do not.
  const double size = std::fabs(factor);
  return size > 1e-15 && size < 1e99; // false for NaN too
}

OdDbHostAppServices* hostOf(OdDbDatabase* database) {
  return database ? database->appServices() : nullptr;
}

// The block named `name` in the database's block table, erased records excluded; null when
// there is none.
OdDbObjectId findBlock(OdDbDatabase* database, const OdString& name) {
  if (!database || name.isEmpty())
    return OdDbObjectId();
  return oddbSymbolTableGetAt(database->getBlockTableId(), name);
}

// Packed scale of the DWG bit stream from AC1500 on: a bit for "all three equal", a bit for
// "x is exactly 1.0", then what the two leave open.
void writePackedScale(OdDwgStream* stream, const OdGeScale3d& scale) {
  // The comparisons are exact, since a bit that is set leaves the value out of the file. (1, 1, 1)
  // takes the two bits alone, (2, 2, 2) takes the bits and one raw double, and (1, 2, 3) takes the
  // bits and two doubles with default 1.
  const bool xIsOne = scale.sx == 1.0;
  const bool allEqual = scale.sy == scale.sx && scale.sz == scale.sx;
  stream->writeBool(allEqual);
  stream->writeBool(xIsOne);
  if (allEqual && xIsOne)
    return;
  if (xIsOne) {
    stream->writeDoubleWithDefault(scale.sy, 1.0);
    stream->writeDoubleWithDefault(scale.sz, 1.0);
    return;
  }
  stream->writeRawDouble(scale.sx);
  if (allEqual)
    return;
  // The y and z factors are coded against x, so x has to be in the stream before them.
  stream->writeDoubleWithDefault(scale.sy, scale.sx);
  stream->writeDoubleWithDefault(scale.sz, scale.sx);
}

OdGeScale3d readPackedScale(OdDwgStream* stream) {
  // Must mirror writePackedScale bit for bit, in the same order. A difference would shift whatever
  // is read after the scale.
  const bool allEqual = stream->readBool();
  const bool xIsOne = stream->readBool();
  if (allEqual && xIsOne)
    return OdGeScale3d(1.0, 1.0, 1.0);
  if (xIsOne) {
    const double y = stream->readDoubleWithDefault(1.0);
    const double z = stream->readDoubleWithDefault(1.0);
    return OdGeScale3d(1.0, y, z);
  }
  const double x = stream->readRawDouble();
  if (allEqual)
    return OdGeScale3d(x, x, x);
  // The default has to be the x just read, because the writer coded y and z against it.
  const double y = stream->readDoubleWithDefault(x);
  const double z = stream->readDoubleWithDefault(x);
  return OdGeScale3d(x, y, z);
}

// The bit stream of a file filer from AC1500 on, where the scale is packed; null for the plain
// form. OdError 63 for such a filer that is no bit stream.
OdDwgStreamPtr packedScaleStream(OdDbDwgFiler* filer) {
  // Reader and writer both ask here, so they agree on the form. Copying, undo and other filers
  // that are not file filers use the plain scale whatever their version.
  if (filer->filerType() != OdDb::kFileFiler || filer->dwgVersion() < OdDb::kAC1500)
    return OdDwgStreamPtr();
  OdDwgStreamPtr stream = OdDwgStream::cast(filer);
  if (!stream)
    throw OdError(eNotThatKindOfClass);
  return stream;
}

// The name of the block record at the id, read even when erased; empty when there is none.
OdString blockName(const OdDbObjectId& blockId) {
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(blockId.openObjectOrNull(OdDb::kForRead, true).get());
  return record ? record->getName() : OdString();
}

// The groups 66, 2, 10, 41-43, 50 and 210 that DXF and R12 DXF share; the bag filer writes all
// after 10 and adds the array groups.
void writeInsertGroups(const OdDbBlockReferenceImpl* impl, OdDbDxfFiler* filer, bool bagForm) {
  // Group 66 announces the entities that follow an INSERT. A SEQEND without attributes counts too,
  // since it also needs to be read back as part of the sequence.
  const bool sequence = impl->hasAttributes() || !impl->sequenceEndId().isNull();
  filer->writeInt16UnlessDefault(66, sequence ? 1 : 0, 0);
  filer->writeString(2, blockName(impl->m_blockRecordId));
  // The position is filed in the coordinate system given by the normal, not in world coordinates,
  // so it belongs together with group 210 below.
  filer->writePoint3d(10, impl->ocsPosition());
  if (bagForm) {
    filer->writeDouble(41, impl->m_scale.sx);
    filer->writeDouble(42, impl->m_scale.sy);
    filer->writeDouble(43, impl->m_scale.sz);
    filer->writeAngle(50, impl->m_rotation);
    // The bag form describes a single insertion: one column, one row and no spacing. These are
    // fixed values and not taken from the reference.
    filer->writeInt16(70, 1);
    filer->writeInt16(71, 1);
    filer->writeDouble(44, 0.0);
    filer->writeDouble(45, 0.0);
    filer->writeVector3d(210, impl->m_normal, 16);
    return;
  }
  // Left-out groups stand for these defaults: scale 1, rotation 0 and the Z axis as normal. An
  // unscaled, unrotated reference in the world plane thus writes none of them.
  filer->writeDoubleUnlessDefault(41, impl->m_scale.sx, 1.0);
  filer->writeDoubleUnlessDefault(42, impl->m_scale.sy, 1.0);
  filer->writeDoubleUnlessDefault(43, impl->m_scale.sz, 1.0);
  filer->writeAngleUnlessDefault(50, impl->m_rotation, 0.0);
  filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis, 16);
}

// Resolves a block name an R12 INSERT used before the block was read: the block found then, or
// a new block of that name (of a fresh anonymous name for "*" names), reported as created.
class BlockNameDxfLoadResolver : public DxfLoadResolver {
public:
  // The audit information is the loader's, which outlives its resolvers.
  static DxfLoadResolverPtr create(const OdDbObjectId& referenceId, const OdString& name,
                                   OdAuditInfo* auditInfo) {
    OdSmartPtr<BlockNameDxfLoadResolver> resolver =
        OdRxObjectImpl<BlockNameDxfLoadResolver>::createObject();
    // The reference is kept by id and opened again in resolve, so it can be closed, or even
    // erased, in the meantime.
    resolver->m_referenceId = referenceId;
    resolver->m_name = name;
    resolver->m_pAuditInfo = auditInfo;
    return resolver;
  }

  void resolve() override {
    // A reference erased since the resolver was queued needs no block, and none is created for it.
    if (m_referenceId.isErased())
      return;
    const OdDbBlockReferencePtr reference =
        OdDbBlockReference::castChecked(m_referenceId.openObjectOrThrow(OdDb::kForWrite).get());
    OdDbDatabase* database = reference->database();
    // The name is looked up again because the block may have been read since. This also lets a
    // second reference to the same missing ordinary name find the block the first one created,
    // without a second report.
    OdDbObjectId blockId = findBlock(database, m_name);
    if (blockId.isNull() && database) {
      const OdDbBlockTablePtr table = OdDbBlockTable::castChecked(
          database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      OdString name = m_name;
      // An anonymous name is cut to its first two characters before the table gets it, so "*U12"
      // becomes "*U". A lone "*" is kept as it is.
      if (name.length() > 1 && name.charAt(0) == u'*')
        name = name.leftPart(2);
      block->setName(name);
      blockId = table->add(block.get());
      report(reference.get(), database, name);
    }
    reference->setBlockTableRecord(blockId);
  }

private:
  void report(OdDbBlockReference* reference, OdDbDatabase* database, const OdString& name) const {
    OdDbHostAppServices* host = hostOf(database);
    const OdString message = oddbFormatMessage(host, eBlockTableRecordIsMissing, name);
    OdAuditInfo* auditInfo = m_pAuditInfo;
    // With audit information the error is counted as found and fixed together, because the block
    // already exists when this is called. Without it a warning goes to the host application, and
    // with neither the creation passes silently.
    if (auditInfo) {
      auditInfo->printError(reference, message, oddbFormatMessage(host, eInvalid),
                            oddbFormatMessage(host, eCreated));
      auditInfo->addErrorsFound(1);
      auditInfo->addErrorsFixed(1);
    } else if (host) {
      OdString text = oddbFormatObject(reference);
      text += u": ";
      text += message;
      text += u" - ";
      text += oddbFormatMessage(host, eCreated);
      host->warning(text);
    }
  }

  OdDbObjectId m_referenceId;
  OdString m_name;
  OdAuditInfo* m_pAuditInfo = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDbBlockReferenceImpl: scale check and audit

void OdDbBlockReferenceImpl::validateScale(OdAuditInfo* auditInfo) {
  if (isValidFactor(m_scale.sx) && isValidFactor(m_scale.sy) && isValidFactor(m_scale.sz))
    return;
  OdDbHostAppServices* host = hostOf(database());
  // The message is put together before the factors are replaced below, so it shows the values as
  // they were found.
  const OdString value =
      oddbFormatMessage(host, eScaleHasZeroComponent, m_scale.sx, m_scale.sy, m_scale.sz);
  // The object may not be openable, for instance when the reference has no id yet. The report then
  // names the id in place of the object.
  const OdDbObjectPtr object = objectId().openObjectOrNull(OdDb::kForRead, true);
  if (auditInfo) {
    // Counts one error however many factors are bad, and counts it as fixed whatever the audit
    // mode, since the replacement below does not depend on the mode.
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    if (object)
      auditInfo->printError(object.get(), value,
                            oddbFormatMessage(host, eScaleMustHaveNoZeroComponents),
                            OdString(u"1.0"));
    else
      auditInfo->printError(oddbFormatObjectId(objectId()), value,
                            oddbFormatMessage(host, eScaleMustHaveNoZeroComponents),
                            OdString(u"1.0"));
  } else if (host) {
    OdString text = object ? oddbFormatObject(object.get()) : oddbFormatObjectId(objectId());
    text += u":\n";
    text += value;
    host->warning(text);
  }
  // Replaces the bad factors and leaves the good ones alone: (0, 2, -3) becomes (1, 2, -3).
  for (double* factor : {&m_scale.sx, &m_scale.sy, &m_scale.sz}) {
    if (!isValidFactor(*factor))
      *factor = 1.0;
  }
}

void OdDbBlockReferenceImpl::audit(OdAuditInfo* auditInfo) {
  // The owned attributes and the block record are audited for a reference in a database only. The
  // scale is checked for any reference, and also when no audit information is given.
  if (isResident())
    OdEntitySeqEndContainer::audit(auditInfo);
  validateScale(auditInfo);
  if (!auditInfo || !isResident())
    return;
  OdDbDatabase* db = database();
  OdDbHostAppServices* host = hostOf(db);
  const bool fix = auditInfo->isFixMode();
  const OdDbObjectPtr self = objectId().openObjectOrNull(OdDb::kForRead, true);
  OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(m_blockRecordId.openObjectOrNull().get());
  bool error = false;
  if (block.isNull()) {
    error = true;
    // The first open refuses erased records, so a second one that accepts them tells an erased
    // block from one that does not exist. The two cases get different messages and different
    // repairs.
    const OdDbBlockTableRecordPtr erased =
        OdDbBlockTableRecord::cast(m_blockRecordId.openObjectOrNull(OdDb::kForRead, true).get());
    const OdString message =
        erased ? oddbFormatMessage(host, eBlockTableRecordIsErased, oddbFormatObject(erased.get()))
               : oddbFormatMessage(host, eBlockTableRecord, oddbFormatObjectId(m_blockRecordId));
    const OdString action = oddbFormatMessage(host, erased ? eUnErased : eCreated);
    auditInfo->printError(self.get(), message, oddbFormatMessage(host, eInvalid), action);
    if (fix && erased) {
      // The record was opened for reading, so it has to be upgraded before it can be unerased.
      erased->upgradeToWrite();
      erased->erase(false);
    } else if (fix && db) {
      // The name is derived from the missing id. References that share the same lost block
      // therefore arrive at the same name, and the later ones find the block that the first one
      // created.
      const OdString name = oddbAuditGeneratedNameForId(m_blockRecordId);
      const OdDbBlockTablePtr table = OdDbBlockTable::castChecked(
          db->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
      const OdDbObjectId existing = table->getAt(name);
      if (!existing.isNull()) {
        m_blockRecordId = existing;
      } else {
        const OdDbBlockTableRecordPtr created = OdDbBlockTableRecord::createObject();
        created->setName(name);
        if (!m_blockRecordId.isNull() && table->has(m_blockRecordId)) {
          // The table lists the id but its object is gone: the new record takes that id.
          m_blockRecordId.bindObject(created.get());
          // This record does not go through the table's add, because its id is already listed. Its
          // owner therefore has to be set by hand.
          OdDbObjectImpl::getImpl(created.get())->setOwnerId(table->objectId());
        } else {
          m_blockRecordId = table->add(created.get());
        }
        // The new block holds its own name as a text, so that references to it show something in
        // the drawing.
        const OdDbTextPtr text = OdDbText::createObject();
        text->setDatabaseDefaults(db);
        text->setTextString(name);
        created->appendEntity(text.get());
      }
    }
  }
  if (fix) {
    // The record is opened afresh because the repair above may have changed the id. Removing the
    // reference before adding it keeps the block from listing it twice. This runs in fix mode even
    // when no error was found.
    const OdDbBlockTableRecordPtr record =
        OdDbBlockTableRecord::cast(m_blockRecordId.openObjectOrNull(OdDb::kForWrite).get());
    if (record) {
      record->removeBlockReferenceId(objectId());
      m_registered = record->addBlockReferenceId(objectId());
    }
  }
  // The missing block counts as one error in either mode, and as fixed in fix mode.
  if (error) {
    auditInfo->addErrorsFound(1);
    if (fix)
      auditInfo->addErrorsFixed(1);
  }
}

// ---------------------------------------------------------------------------------------------
// The position as filed

OdGePoint3d OdDbBlockReferenceImpl::ocsPosition() const {
  // The point as it was read is passed along when there is one, since a conversion to world
  // coordinates and back can change the last digits.
  return oddbWorldToOcsAsFiled(m_position, m_normal,
                               m_hasFiledPosition ? &m_filedPosition : nullptr);
}

void OdDbBlockReferenceImpl::setOcsPosition(const OdGePoint3d& point) {
  // Keeps the filed point beside the world position computed from it. The normal must have its
  // final value by now, which is why the readers call this after all their fields.
  m_filedPosition = point;
  m_hasFiledPosition = true;
  m_position = oddbOcsToWorld(point, m_normal);
}

// ---------------------------------------------------------------------------------------------
// OdDbBlockReference: DWG

void OdDbBlockReference::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  const OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  // The order of these fields is the format itself, and readDwgFields takes them in the same
  // order.
  filer->writePoint3d(impl->ocsPosition());
  if (const OdDwgStreamPtr stream = packedScaleStream(filer))
    writePackedScale(stream.get(), impl->m_scale);
  else
    filer->writeScale3d(impl->m_scale);
  filer->writeDouble(impl->m_rotation);
  oddbWriteNormal(filer, impl->m_normal);
  filer->writeHardPointerId(impl->m_blockRecordId);
  const bool attributes = impl->hasAttributes();
  // The reader decides by this flag whether the attribute fields follow, so the flag and the
  // branch below must rest on the same value.
  filer->writeBool(attributes);
  if (attributes)
    impl->dwgOutFields(filer);
}

OdResult OdDbBlockReference::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  // The point waits in a local variable, because it can be converted to world coordinates only
  // after the normal, which comes later in the stream.
  const OdGePoint3d point = filer->readPoint3d();
  if (const OdDwgStreamPtr stream = packedScaleStream(filer))
    impl->m_scale = readPackedScale(stream.get());
  else
    impl->m_scale = filer->readScale3d();
  // Bad factors are replaced as soon as they are read, so the reference does not leave this method
  // with a zero or NaN scale.
  impl->validateScale(filer->getAuditInfo());
  impl->m_rotation = normalizedAngle(filer->readDouble());
  OdGeVector3d normal;
  oddbReadNormal(filer, normal);
  impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
  impl->m_blockRecordId = filer->readHardPointerId();
  if (filer->readBool())
    impl->dwgInFields(filer);
  impl->setOcsPosition(point);

  const bool resident = impl->isResident();
  switch (filer->filerType()) {
  case OdDb::kFileFiler:
    // m_registered tells whether the block record lists this reference. After a file read that is
    // assumed for a reference in a database and for versions above AC1014.
    impl->m_registered = resident && filer->dwgVersion() > OdDb::kAC1014;
    break;
  case OdDb::kCopyFiler:
  case OdDb::kDeepCloneFiler:
    // A copy is a reference of its own, and the block lists the original and not the copy.
    impl->m_registered = false;
    break;
  case OdDb::kIdXlateFiler:
    // Translating ids can leave the reference pointing at another block, so a set flag is checked
    // against the list of the block it points to now. If that block does not open, the list stays
    // empty and the flag is cleared.
    if (impl->m_registered) {
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(impl->m_blockRecordId.openObjectOrNull().get());
      OdArray<OdDbObjectId> references;
      if (block)
        block->getBlockReferenceIds(references);
      OdUInt32 index = 0;
      impl->m_registered = references.find(objectId(), index);
    }
    break;
  case OdDb::kIdFiler:
  case OdDb::kPurgeFiler:
    // Id and purge filers leave the flag as it was.
    break;
  default:
    impl->m_registered = resident;
    break;
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbBlockReference: DXF

void OdDbBlockReference::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kBlockReferenceMarker));
  writeInsertGroups(OdDbBlockReferenceImpl::getImpl(this), filer,
                    filer->filerType() == OdDb::kBagFiler);
}

OdResult OdDbBlockReference::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the block reference marker there is nothing more to read here. That counts as success,
  // and the fields keep the values they had.
  if (!filer->atSubclassData(OdLiteralString(kBlockReferenceMarker)))
    return eOk;
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  // A reference that is not yet in a database uses the filer's database to look up block names.
  OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
  OdGePoint3d point;
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 2:
      setBlockTableRecord(findBlock(database, filer->readStringValue()));
      break;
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
    case 50:
      impl->m_rotation = filer->readAngle();
      break;
    case 44:
    case 45:
      // Array groups have no place in a single reference. Their values are still read, so that the
      // filer moves on to the next group, and then dropped.
      filer->readDouble();
      break;
    case 66:
    case 70:
    case 71:
      filer->readInt16();
      break;
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      // Goes straight into the normal, while the position stays in a local variable until the loop
      // ends. The groups may thus come in any order.
      impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
      break;
    }
    default:
      impl->readDxfGroup(this, filer, groupCode, graphics);
      break;
    }
  }
  // Scale and rotation are checked once after the loop. Checking single factors as they arrive
  // could report one reference several times.
  impl->validateScale(filer->getAuditInfo());
  impl->m_rotation = normalizedAngle(impl->m_rotation);
  impl->setOcsPosition(point);
  return eOk;
}

void OdDbBlockReference::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFieldsR12(filer);
  writeInsertGroups(OdDbBlockReferenceImpl::getImpl(this), filer, false);
}

OdResult OdDbBlockReference::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
  // The zero vector stands for "not given", which lets the code after the loop keep the
  // reference's normal when the groups 210, 220 and 230 are absent.
  OdGeVector3d normal(0.0, 0.0, 0.0);
  OdGePoint3d point;
  double elevation = 0.0;
  bool zGiven = false;
  OdBinaryData dropped;
  if (!filer->atEndOfObject()) {
    // No subclass markers are looked for here: the groups run on until extended data begins or the
    // object ends.
    while (!filer->atExtendedData()) {
      const int groupCode = filer->nextItem();
      switch (groupCode) {
      case 2: {
        const OdString name = filer->readStringValue();
        const OdDbObjectId found = findBlock(database, name);
        // A block may be inserted before its definition has been read. During a DXF load the name
        // then goes to a resolver that runs later. Under any other controller the block record is
        // left as it was.
        if (!found.isNull())
          setBlockTableRecord(found);
        else if (OdDbDxfLoader::cast(filer->controller()))
          filer->controller()->addLoadResolver(
              BlockNameDxfLoadResolver::create(objectId(), name, filer->getAuditInfo()).get());
        break;
      }
      case 10:
        // Each coordinate arrives as a group of its own, so the point and the normal are put
        // together piece by piece.
        point.x = filer->readDouble();
        break;
      case 20:
        point.y = filer->readDouble();
        break;
      case 30:
        point.z = filer->readDouble();
        zGiven = true;
        break;
      case 38:
        elevation = filer->readDouble();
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
      case 50:
        impl->m_rotation = filer->readAngle();
        break;
      case 44:
        // Unlike readDxfFields, which drops the array values, this form passes spacings and counts
        // on to the setters.
        impl->setColumnSpacing(filer->readDouble());
        break;
      case 45:
        impl->setRowSpacing(filer->readDouble());
        break;
      case 70:
        impl->setColumnCount(OdUInt16(filer->readInt16()));
        break;
      case 71:
        impl->setRowCount(OdUInt16(filer->readInt16()));
        break;
      case 210:
        normal.x = filer->readDouble();
        break;
      case 220:
        normal.y = filer->readDouble();
        break;
      case 230:
        normal.z = filer->readDouble();
        break;
      default:
        impl->readDxfGroup(this, filer, groupCode, dropped);
        break;
      }
      // Tested after each group because an object need not carry extended data, and the loop
      // condition alone would not notice its end.
      if (filer->atEndOfObject())
        break;
    }
  }
  if (!normal.isZeroLength())
    impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
  // The elevation of group 38 stands in for a missing z. With x, y and an elevation of 5 the point
  // gets z = 5, but a group 30 wins even when it holds 0.
  if (std::fabs(elevation) > 1e-10 && !zGiven)
    point.z = elevation;
  impl->validateScale(filer->getAuditInfo());
  impl->m_rotation = normalizedAngle(impl->m_rotation);
  impl->setOcsPosition(point);
  return eOk;
}

void OdDbBlockReference::writeDxf(OdDbDxfFiler* filer) const {
  OdDbEntity::writeDxf(filer);
  // The attributes and the SEQEND are entities of their own and must follow directly after the
  // reference, where readDxfSequence expects them.
  OdDbBlockReferenceImpl::getImpl(this)->writeEntitiesDxf(filer);
}

OdResult OdDbBlockReference::readDxf(OdDbDxfFiler* filer) {
  const OdResult result = OdDbEntity::readDxf(filer);
  // A result-buffer list describes one object, so no sequence is read after it.
  if (result != eOk || filer->filerType() == OdDb::kBagFiler)
    return result;
  return OdDbBlockReferenceImpl::getImpl(this)->readDxfSequence(this, filer);
}

OdResult OdDbBlockReferenceImpl::readDxfSequence(OdDbBlockReference* reference,
                                                 OdDbDxfFiler* filer) {
  // Looks at the type of each following object and puts it back before deciding. Attributes are
  // loaded and appended to the reference, SEQEND is taken over and ends the loop, and any other
  // type ends it under a DXF loader.
  OdDbBlockReferenceImpl* impl = this;
  OdDbFilerController* controller = filer->controller();
  const OdDbDxfLoaderPtr loader = OdDbDxfLoader::cast(controller);
  OdRxClass* attributeClass = OdDbAttribute::classDescriptor();
  for (;;) {
    // Between two objects the next group has to be the 0 that names a type. Anything else means
    // the position in the file is lost, and the load is broken off.
    if (filer->nextItem() != 0)
      throw OdError(eBadDxfSequence);
    const OdString type = filer->readStringValue();
    // Put back because loadObject, or whoever reads the next entity, has to see the type again.
    filer->pushBackItem();
    if (type.compareIgnoringCase(u"SEQEND") == 0) {
      const OdDbObjectPtr object = controller ? controller->loadObject() : OdDbObjectPtr();
      if (const OdDbEntityPtr sequenceEnd = OdDbEntity::cast(object.get())) {
        impl->setSequenceEndId(sequenceEnd->objectId());
        // The SEQEND is not among the appended entities, so its owner is set here by hand.
        OdDbObjectImpl::getImpl(sequenceEnd.get())->setOwnerId(reference->objectId());
      }
      return eOk;
    }
    if (loader) {
      // Only attributes belong to the reference: anything else is read as an entity of its own.
      OdRxClass* entityClass = loader->classByDxfName(type);
      // The type is still in the filer, so the next read begins with this entity. A reference
      // without attributes ends here at once.
      if (!entityClass || !attributeClass || !entityClass->isDerivedFrom(attributeClass))
        return eOk;
    }
    const OdDbObjectPtr object = controller ? controller->loadObject() : OdDbObjectPtr();
    // A DXF loader has read the record it could not make; another controller (or none) may
    // have read nothing, and the sequence ends there.
    if (object.isNull()) {
      if (!loader)
        return eOk;
      continue;
    }
    const OdDbEntityPtr entity = OdDbEntity::castChecked(object.get());
    // The owner recorded while loading is cleared first, so that appendEntity takes the attribute
    // as one without an owner.
    OdDbObjectImpl::getImpl(entity.get())->setOwnerId(OdDbObjectId());
    impl->appendEntity(entity.get());
  }
}

// ---------------------------------------------------------------------------------------------
// OdDbSequenceEnd

void OdDbSequenceEnd::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbEntity::writeDxfFields(filer);
  // The owner is written as group -2 in the bag form alone, and readDxfFields below takes the same
  // group back.
  if (filer->filerType() == OdDb::kBagFiler)
    filer->writeObjectId(-2, ownerId());
}

OdResult OdDbSequenceEnd::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  // The entity's own reader is passed over, because the AcDbEntity section is read below, where
  // group -2 has to be caught before the general entity groups.
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdLiteralString(u"AcDbEntity")))
    return eOk;
  OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(this);
  impl->m_graphicsDataSize = 0;
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    if (groupCode == -2)
      impl->setOwnerId(filer->readObjectId());
    else
      impl->readDxfGroup(this, filer, groupCode, graphics);
  }
  // Graphics data is replaced only if the groups delivered some; otherwise the earlier data stays.
  if (!graphics.isEmpty())
    impl->m_graphicsData = graphics;
  return eOk;
}

OdResult OdDbSequenceEnd::handleErase(bool erasing) {
  // Undo replays what happened to the owner's list, the SEQEND's creation included.
  if (isUndoing())
    return eOk;
  // Outside undo a SEQEND refuses to be erased on its own, while unerasing is let through.
  return erasing ? eObjectCantBeErased : eOk;
}

void OdDbSequenceEndImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                         OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  // Runs after the base class has finished its own composing, and relies on the object being an
  // entity, which the static cast does not check.
  restoreFromScaleLayer(static_cast<OdDbEntity*>(object));
}
