// Layer records: DWG and DXF filing and the binding of linetypes named before the linetype table.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

using Impl = OdDbLayerTableRecordImpl;

// Replaces an index outside 1 to 255, and a by-block colour or index 0 read from DWG.
constexpr OdInt16 kDefaultColorIndex = 7;

// Bits of the DWG flags word of AC1500 and later.
constexpr OdInt16 kWordFrozen = 0x01;
constexpr OdInt16 kWordOff = 0x02;
constexpr OdInt16 kWordFrozenInNewViewports = 0x04;
constexpr OdInt16 kWordLocked = 0x08;
constexpr OdInt16 kWordPlottable = 0x10;
// The lineweight code sits in bits 5 to 9, above the five flags. A plottable layer with code 31
// and no other flag gives 31 << 5 = 992, plus 16, so 1008.
constexpr int kWordLineWeightShift = 5;
constexpr OdInt16 kWordLineWeightMask = 0x1F;

// The flags word's lineweight code: the shared lineweight codes, except that codes 24 to 27 read
// as lineweight 0 and a lineweight outside the table is written as the default code (31), so
// that bits 10-15 of the word stay clear.
constexpr OdInt16 kDefaultCode = 31;

// Expects a code already masked to 0 to 31.
OdInt16 lineWeightFromCode(OdInt16 code) {
  if (code >= 24 && code <= 27)
    return 0;
  return static_cast<OdInt16>(oddbIndexToLineWeight(static_cast<OdUInt32>(code)));
}

OdInt16 codeOfLineWeight(OdInt16 lineWeight) {
  // Converting the code back shows whether the lineweight is really in the table: if the result
  // differs from the input, the default code is used instead.
  const OdUInt8 code = oddbLineWeightToIndex(lineWeight);
  return oddbIndexToLineWeight(code) == lineWeight ? static_cast<OdInt16>(code) : kDefaultCode;
}

Impl* implOf(const OdDbLayerTableRecord* record) {
  return Impl::getImpl(record);
}

// Binds the linetype a layer named once loading ends, when the linetype table is complete.
class LinetypeDxfLoadResolver : public DxfLoadResolver {
public:
  void resolve() override {
    // The layer may have been erased between reading its linetype name and the end of loading.
    if (m_layerId.isErased())
      return;
    const OdDbLayerTableRecordPtr layer =
        OdDbLayerTableRecord::castChecked(m_layerId.openObjectOrThrow(OdDb::kForWrite).get());
    Impl::getImpl(layer)->setLinetypeId(
        oddbLayerLinetypeIdByName(m_linetypeName, m_layerId.database()));
  }

  // Both fields are filled by oddbNewLinetypeDxfLoadResolver right after creation. The layer is
  // kept by id and reopened in resolve(), so it need not stay open meanwhile.
  OdDbObjectId m_layerId;
  OdString m_linetypeName;
};

// The off state travels as the sign of the colour index.
void readSignedColor(Impl* impl, OdDbDxfFiler* filer, OdDbLayerTableRecord* layer) {
  OdInt16 index = filer->readInt16();
  // Set either way, so a positive index also turns a layer on. For example, -3 gives off with
  // index 3, while 0 gives on and is then replaced by 7.
  impl->m_isOff = index < 0;
  if (index < 0)
    index = static_cast<OdInt16>(-index);
  oddbLayerCheckColorIndex(index, filer, layer);
  impl->m_color.setColorIndex(static_cast<OdUInt16>(index));
}

void readLinetypeName(Impl* impl, OdDbDxfFiler* filer, OdDbLayerTableRecord* layer) {
  OdString name;
  filer->readString(name);
  OdDbDatabase* database = filer->database() ? filer->database() : impl->database();
  const OdDbSymbolTablePtr linetypes =
      database ? OdDbSymbolTable::cast(database->getLinetypeTableId().openObjectOrNull())
               : OdDbSymbolTablePtr();
  // When the linetype table can be opened, the name is looked up at once. Otherwise it is handed
  // to the loader, and without a loader the layer keeps the linetype it has.
  if (!linetypes.isNull()) {
    impl->setLinetypeId(linetypes->getAt(name));
    return;
  }
  const OdDbDxfLoaderPtr loader = OdDbDxfLoader::cast(filer->controller());
  if (loader.isNull())
    return;
  loader->addLoadResolver(oddbNewLinetypeDxfLoadResolver(layer->objectId(), name).get());
}

} // namespace

// --- helpers ---

void oddbLayerCheckColorIndex(OdInt16& colorIndex, OdDbDxfFiler* filer, OdDbObject* layer) {
  // Index 256 is already out of range here and is replaced by 7. Both filer and layer may be null
  // while the database is being determined.
  if (colorIndex >= 1 && colorIndex <= 255)
    return;
  OdDbDatabase* database = filer ? filer->database() : nullptr;
  if (!database && layer)
    database = layer->database();
  const OdString value = oddbAuditText(database, eColorIndex, OdInt32(colorIndex));
  // The problem goes to the audit report when an audit is running, and to the host as a warning
  // otherwise, not to both.
  if (OdAuditInfo* audit = filer ? filer->getAuditInfo() : nullptr) {
    OdDbAuditReport report(layer, audit, database);
    report.error(value, report.text(eNot1255),
                 report.text(eSetTo_503, OdInt32(kDefaultColorIndex)));
  } else if (database && database->appServices()) {
    database->appServices()->warning(oddbFormatObject(layer) + OdString(u": ") + value);
  }
  // The index is replaced whether or not anything could be reported, so callers always continue
  // with a value in range.
  colorIndex = kDefaultColorIndex;
}

OdDbObjectId oddbLayerLinetypeIdByName(const OdString& name, OdDbDatabase* database) {
  // A missing database or linetype table gives a null id rather than an error.
  if (!database)
    return OdDbObjectId();
  const OdDbSymbolTablePtr linetypes =
      OdDbSymbolTable::cast(database->getLinetypeTableId().openObjectOrNull());
  return linetypes.isNull() ? OdDbObjectId() : linetypes->getAt(name);
}

OdSmartPtr<DxfLoadResolver> oddbNewLinetypeDxfLoadResolver(const OdDbObjectId& layerId,
                                                           const OdString& linetypeName) {
  OdSmartPtr<LinetypeDxfLoadResolver> resolver =
      OdRxObjectImpl<LinetypeDxfLoadResolver>::createObject();
  resolver->m_layerId = layerId;
  resolver->m_linetypeName = linetypeName;
  return resolver;
}

// --- DWG ---

void OdDbLayerTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  // DWG fields carry no tags, so the order and version limits here must stay in step with
  // readDwgFields; a field added to one side only would shift everything read after it.
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDwgFields(filer);
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version <= OdDb::kAC1014) {
    filer->writeBool(impl->isFrozen());
    filer->writeBool(impl->m_isOff);
    filer->writeBool((impl->m_flags & Impl::kFrozenInNewViewports) != 0);
    filer->writeBool(impl->isLocked());
  } else {
    // The code is at most 31, so the shifted value is at most 992 and the sign bit is never
    // reached.
    OdInt16 word =
        static_cast<OdInt16>(codeOfLineWeight(impl->m_lineWeight) << kWordLineWeightShift);
    if (impl->isFrozen())
      word |= kWordFrozen;
    if (impl->m_isOff)
      word |= kWordOff;
    if ((impl->m_flags & Impl::kFrozenInNewViewports) != 0)
      word |= kWordFrozenInNewViewports;
    if (impl->isLocked())
      word |= kWordLocked;
    if (impl->isPlottable())
      word |= kWordPlottable;
    filer->writeInt16(word);
    filer->writeHardPointerId(impl->plotStyleNameId());
  }
  impl->m_color.dwgOutColor(filer);
  if (version > OdDb::kAC1018b)
    filer->writeHardPointerId(impl->materialId());
  filer->writeHardPointerId(impl->linetypeId());
  if (version > OdDb::kAC1024)
    filer->writeHardPointerId(impl->m_extraHardPointerId);
}

OdResult OdDbLayerTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // A failure in the base class part ends reading before any layer field is touched.
  if (const OdResult result = OdDbSymbolTableRecord::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = implOf(this);
  const OdDb::DwgVersion version = filer->dwgVersion();
  // Changes one bit of m_flags and keeps the others, including those set before this call.
  const auto setFlag = [impl](OdUInt8 bit, bool on) {
    impl->m_flags = static_cast<OdUInt8>(on ? (impl->m_flags | bit) : (impl->m_flags & ~bit));
  };
  // Lineweight, plottability and plot style are not in these files and keep their present values;
  // composeForLoad may restore them later from the round-trip xrecord.
  if (version <= OdDb::kAC1014) {
    setFlag(Impl::kFrozen, filer->readBool());
    impl->m_isOff = filer->readBool();
    setFlag(Impl::kFrozenInNewViewports, filer->readBool());
    setFlag(Impl::kLocked, filer->readBool());
  } else {
    const OdInt16 word = filer->readInt16();
    setFlag(Impl::kFrozen, (word & kWordFrozen) != 0);
    impl->m_isOff = (word & kWordOff) != 0;
    setFlag(Impl::kFrozenInNewViewports, (word & kWordFrozenInNewViewports) != 0);
    setFlag(Impl::kLocked, (word & kWordLocked) != 0);
    impl->m_isPlottable = (word & kWordPlottable) != 0;
    // The mask also removes the sign bits that the shift brings in when the word is negative. For
    // the word 1008, the shift gives 31 and the mask keeps 31.
    impl->m_lineWeight = lineWeightFromCode(
        static_cast<OdInt16>((word >> kWordLineWeightShift) & kWordLineWeightMask));
    impl->m_plotStyleNameId = filer->readHardPointerId();
  }
  impl->m_color.dwgInColor(filer);
  // By-block and index 0 are not kept as a layer's colour; both become index 7.
  if (impl->m_color.isByBlock() || (impl->m_color.isByACI() && impl->m_color.colorIndex() == 0))
    impl->m_color.setColorIndex(kDefaultColorIndex);
  if (version > OdDb::kAC1018b)
    impl->m_materialId = filer->readHardPointerId();
  OdDbObjectId linetypeId = filer->readHardPointerId();
  // A null linetype is replaced by the database's ByLayer linetype, and reported through the audit
  // or as a warning. With neither a filer nor a layer database, the id stays null.
  if (linetypeId.isNull()) {
    OdDbDatabase* database = filer->database() ? filer->database() : impl->database();
    if (database)
      linetypeId = database->getLinetypeByLayerId();
    if (OdAuditInfo* audit = filer->getAuditInfo()) {
      OdDbAuditReport report(this, audit, database);
      report.error(report.text(eLineTypeId, oddbFormatObjectId(OdDbObjectId())),
                   report.text(eInvalid), report.text(eSetToDefaultLineType, OdString(u"ByLayer")));
      report.finish();
      // The record is repaired as it is read: the error counts as fixed in any mode.
      if (!audit->isFixMode())
        audit->addErrorsFixed(1);
    } else if (database && database->appServices()) {
      database->appServices()->warning(nullptr, eUndefinedLineType, objectId());
    }
  }
  impl->setLinetypeId(linetypeId);
  if (version > OdDb::kAC1024)
    impl->m_extraHardPointerId = filer->readHardPointerId();
  return eOk;
}

// --- DXF ---

void OdDbLayerTableRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDxfFields(filer);
  const OdDb::DwgVersion version = filer->dwgVersion();
  // The sign carries the off state, matching readSignedColor: an off layer with index 3 is written
  // as -3.
  filer->writeInt16(62, impl->signedColorIndex(/*negateWhenOff=*/true));
  if (version > OdDb::kAC1015 && impl->m_color.isByColor()) {
    // Only the low 24 bits, the colour components, are written; the top byte is masked off, so
    // 0xC2FF0000 goes out as 0x00FF0000.
    filer->writeInt32(420, static_cast<OdInt32>(impl->m_color.color() & 0x00FFFFFFu));
    if (!impl->m_color.colorName().isEmpty())
      filer->writeString(430, impl->m_color.bookAndNameKey());
  }
  filer->writeString(6, impl->linetypeName());
  // Groups 290, 370, 390, 347 and 348 are left out for these releases.
  if (version <= OdDb::kAC1014)
    return;
  // A bag filer gets group 290 in any case; other filers get it only for a non-plottable layer,
  // since true is the default.
  if (filer->filerType() == OdDb::kBagFiler)
    filer->writeBool(290, impl->isPlottable());
  else
    filer->writeBoolUnlessDefault(290, impl->isPlottable(), true);
  // DXF holds the lineweight itself, not the table code packed into the DWG flags word.
  filer->writeInt16(370, impl->m_lineWeight);
  filer->writeObjectId(390, impl->plotStyleNameId());
  if (version > OdDb::kAC1018b)
    filer->writeObjectId(347, impl->materialId());
  if (version > OdDb::kAC1024)
    filer->writeObjectId(348, impl->m_extraHardPointerId);
}

OdResult OdDbLayerTableRecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDxfFields(filer); result != eOk)
    return result;
  // Without this subclass section the layer keeps its present values, and that counts as success.
  if (!filer->atSubclassData(OdString(u"AcDbLayerTableRecord")))
    return eOk;
  Impl* impl = implOf(this);
  // Groups may come in any order, and a repeated group overwrites the earlier value. Groups
  // without a case are skipped.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 2: {
      OdString name;
      filer->readString(name);
      impl->setNameRaw(name);
      break;
    }
    case 6:
      readLinetypeName(impl, filer, this);
      break;
    case 62:
      readSignedColor(impl, filer, this);
      break;
    case 70:
      // Only the low byte of group 70 reaches the layer's flags.
      impl->setFlags(static_cast<OdUInt8>(filer->readInt16()));
      break;
    case 290:
      impl->m_isPlottable = filer->readBool();
      break;
    case 347:
      impl->m_materialId = filer->readObjectId();
      break;
    case 348:
      impl->m_extraHardPointerId = filer->readObjectId();
      break;
    case 370:
      impl->m_lineWeight = filer->readInt16();
      break;
    case 390:
      impl->m_plotStyleNameId = filer->readObjectId();
      break;
    case 420:
      // dxfInColor reads the group itself, so the item just taken has to go back first. Coming
      // after group 62, as writeDxfFields places it, the true colour replaces the index set there.
      filer->pushBackItem();
      impl->m_color.dxfInColor(filer, 0);
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbLayerTableRecord::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  // The R12 form has no true colour, lineweight, plot style or material: beyond the base class
  // part, only the signed colour index and linetype name are written.
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDxfFieldsR12(filer);
  filer->writeInt16(62, impl->signedColorIndex(/*negateWhenOff=*/true));
  filer->writeString(6, impl->linetypeName());
}

OdResult OdDbLayerTableRecord::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  Impl* impl = implOf(this);
  // An object with no groups left is accepted as it is.
  if (filer->atEndOfObject())
    return eOk;
  // Unlike readDxfFields, this does not call the base class, so name and flags are read here.
  // Extended data ends the loop and is left in the filer.
  while (!filer->atExtendedData() && !filer->atEndOfObject()) {
    switch (filer->nextItem()) {
    case 2: {
      OdString name;
      filer->readString(name);
      impl->setNameRaw(name);
      break;
    }
    case 6: {
      OdString name;
      filer->readString(name);
      // The lookup happens at once, with no resolver for later, so the linetype must already be in
      // the table when the layer is read.
      impl->setLinetypeId(oddbLayerLinetypeIdByName(name, filer->database()));
      break;
    }
    case 62:
      readSignedColor(impl, filer, this);
      break;
    case 70:
      impl->setFlags(static_cast<OdUInt8>(filer->readInt16()));
      break;
    default:
      break;
    }
  }
  return eOk;
}
