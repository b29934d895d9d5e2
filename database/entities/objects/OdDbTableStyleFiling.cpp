// The DWG and DXF records of table styles, their round trip through older releases and the
// margin conversion after a load.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/objects/OdDbTableStyleImpl.h"
#include "database/entities/tables/OdDbCellStyleMap.h"

namespace {

const OdChar kSubclass[] = u"AcDbTableStyle";
const OdChar kRoundTrip[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kPre2007[] = u"ACAD_ROUNDTRIP_PRE2007_TABLESTYLE";
// Serves twice: as the key of the map in the extension dictionary and as the text of the 102 item
// that introduces a map inside the round-trip record.
const OdChar kCellStyleMap[] = u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP";
// Release codes: the 2007 format and the first with the whole cell styles.
constexpr int kRelease2007 = 27;
constexpr int kRelease2010 = 29;

OdDbTableStyleImpl* styleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbTableStyleImpl*>(impl);
}

// Guards the fixed indices 0 to 2 that the filing code uses without further checks.
void requireStandardStyles(const OdDbTableStyleImpl* impl) {
  if (impl->m_cellStyles.length() < 3)
    throw OdError_InvalidIndex();
}

// The indices of the standard cell styles in filing order: "_DATA", "_TITLE", "_HEADER".
constexpr OdUInt32 kOldFormOrder[] = {0, 1, 2};

// The direction is held twice, as a number and as a bit in the flags of "Table", and both must
// change together: the old form files the number, while the whole form files only the flags and
// derives the number from them on reading. The check comes first, so a rejected value changes
// neither.
void applyFlowDirection(OdDbTableStyleImpl* impl, OdInt32 flowDirection) {
  if (flowDirection != 0 && flowDirection != 1)
    throw OdError(eInvalidInput);
  impl->m_flowDirection = flowDirection;
  if (flowDirection)
    impl->m_tableStyle.mergeFlags |= kOdCellPropFlowDirection;
  else
    impl->m_tableStyle.mergeFlags &= ~OdUInt32(kOdCellPropFlowDirection);
}

void reportBadFlowDirection(OdDbTableStyle* style, OdDbDxfFiler* filer, OdInt16 value) {
  OdString found;
  found.format(u"Flow direction %d", int(value));
  oddbReportReadDefault(style, filer->database(), filer->getAuditInfo(), found);
}

// readCellStyleEntry takes the same four parts in the same order; the two must be changed
// together.
void writeCellStyleEntry(OdDbDwgFiler* filer, const OdCellStyle& style) {
  dwgOutTableFormat(filer, style);
  filer->writeInt32(style.cellStyleId);
  filer->writeInt32(style.cellStyleClass);
  filer->writeString(style.cellStyleName);
}

void readCellStyleEntry(OdDbDwgFiler* filer, OdCellStyle& style) {
  dwgInTableFormat(filer, style);
  style.cellStyleId = filer->readInt32();
  style.cellStyleClass = filer->readInt32();
  style.cellStyleName = filer->readString();
}

void writeOldCellStyle(OdDbDwgFiler* filer, const OdCellStyle& style, int version) {
  filer->writeSoftPointerId(style.contentFormat.textStyleId);
  filer->writeDouble(style.contentFormat.textHeight);
  filer->writeInt16(OdInt16(style.contentFormat.alignment));
  style.contentFormat.contentColor.dwgOutFullColor(filer);
  style.backgroundColor.dwgOutFullColor(filer);
  filer->writeBool(style.backgroundEnabled);
  for (const OdGridFormat& grid : style.gridFormats) {
    filer->writeInt16(OdInt16(grid.lineWeight));
    // Filed in the opposite sense: visibility 0 is written as true. Reading turns true back into 0
    // and false into 1, so a visibility of, say, 2 would return as 1.
    filer->writeBool(grid.visibility == 0);
    grid.color.dwgOutFullColor(filer);
  }
  // Releases up to 25 have no place for these three values; decomposeForSave puts them in an
  // extension record instead, with the matching limit of release <= 25.
  if (version >= 26) {
    filer->writeInt32(style.contentFormat.dataType);
    filer->writeInt32(style.contentFormat.unitType);
    filer->writeString(style.contentFormat.valueFormat);
  }
}

void readOldCellStyle(OdDbDwgFiler* filer, OdCellStyle& style, int version) {
  style.contentFormat.textStyleId = filer->readHardPointerId();
  style.contentFormat.textHeight = filer->readDouble();
  style.contentFormat.alignment = filer->readInt16();
  style.contentFormat.contentColor.dwgInFullColor(filer);
  style.backgroundColor.dwgInFullColor(filer);
  style.backgroundEnabled = filer->readBool();
  for (OdGridFormat& grid : style.gridFormats) {
    grid.lineWeight = filer->readInt16();
    grid.visibility = filer->readBool() ? 0 : 1;
    grid.color.dwgInFullColor(filer);
  }
  // In an older record the three values stay as they are here and are filled in later by
  // composeForLoad, if the extension record is there.
  if (version >= 26) {
    style.contentFormat.dataType = filer->readInt32();
    style.contentFormat.unitType = filer->readInt32();
    style.contentFormat.valueFormat = filer->readString();
  }
}

// The name of a text style record; empty for a null id or one that does not open.
OdString textStyleName(const OdDbObjectId& id) {
  if (id.isNull())
    return OdString();
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObjectOrNull().get());
  return record.isNull() ? OdString() : record->getName();
}

// The text style of the name that is no shape file; null otherwise.
OdDbObjectId findTextStyle(OdDbDatabase* database, const OdString& name) {
  if (!database)
    return OdDbObjectId();
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getTextStyleTableId().openObjectOrNull());
  if (table.isNull())
    return OdDbObjectId();
  const OdDbObjectId id = table->getAt(name);
  const OdDbTextStyleTableRecordPtr record =
      OdDbTextStyleTableRecord::cast(id.openObjectOrNull().get());
  // A name that leads to no text style record gives the same null id as a shape file, so callers
  // test one result for both.
  return record.isNull() || record->isShapeFile() ? OdDbObjectId() : id;
}

bool saveRoundTrip(const OdDbDatabase* database) {
  const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  // Without a database or host services the answer is false, and decomposeForSave then takes the
  // style out for releases 17 to 23.
  return host && host->getSAVEROUNDTRIP();
}

bool isListedForRecompose(OdDbDatabase* database, const OdDbObjectId& id) {
  if (!database)
    return false;
  // An error while asking counts as "not listed", so a load goes on without the stored cell style
  // map instead of failing.
  try {
    return OdDbDatabaseImpl::getImpl(database)->isListedForRecompose(id);
  } catch (const OdError&) {
    return false;
  }
}

// An integer item of 32, 16 or 8 bits.
OdInt32 integerOf(const OdResBuf& item) {
  // The widths are tried from wide to narrow, a thrown OdError meaning "not this one". The last
  // attempt is not caught, so an item that fits none of the three passes its error on to the
  // caller.
  try {
    return item.getInt32();
  } catch (const OdError&) {
  }
  try {
    return item.getInt16();
  } catch (const OdError&) {
  }
  return item.getInt8();
}

// Turns the one filed pair into four margins: vertical at indices 0 and 2, horizontal at 1 and 3.
// With 0.06 and 0.1 the first four become 0.06, 0.1, 0.06, 0.1. Indices 4 and 5 are left to the
// caller.
void spreadFiledMargins(OdCellStyle& style, double vertical, double horizontal) {
  style.margins[0] = vertical;
  style.margins[2] = vertical;
  style.margins[1] = horizontal;
  style.margins[3] = horizontal;
}

} // namespace

void OdDbTableStyle::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbTableStyleImpl* impl = styleImpl(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  requireStandardStyles(impl);
  const int version = filer->dwgVersion();
  const bool file = filer->filerType() == OdDb::kFileFiler;
  // Filers other than files take the whole form whatever their release, because the old form would
  // lose the cell styles beyond the first three.
  if (version > kRelease2007 || !file) {
    filer->writeInt8(impl->m_tableStyleByte);
    filer->writeString(impl->m_description);
    filer->writeInt32(impl->m_tableStyleIntA);
    filer->writeInt32(impl->m_tableStyleIntB);
    filer->writeHardOwnershipId(impl->m_tableStyleOwnedId);
    writeCellStyleEntry(filer, impl->m_tableStyle);
    const OdUInt32 count = impl->m_cellStyles.length();
    filer->writeInt32(OdInt32(count));
    OdInt32 sequence = 0;
    // In the array the data style comes first, but here title, header and data are written, which
    // is the order of their ids 1, 2 and 3. The numbers 1, 2, 3 put before them therefore match
    // those ids.
    for (const OdUInt32 index : {1u, 2u, 0u}) {
      filer->writeInt32(++sequence);
      writeCellStyleEntry(filer, impl->m_cellStyles[index]);
    }
    // Cell styles beyond the standard three follow in array order, numbered from 4.
    for (OdUInt32 index = 3; index < count; ++index) {
      filer->writeInt32(++sequence);
      writeCellStyleEntry(filer, impl->m_cellStyles[index]);
    }
    if (!file) {
      // What the file form leaves out, so that copies and undo keep it.
      filer->writeInt16(OdInt16(impl->m_flags));
      filer->writeDouble(impl->m_filedHorizontalMargin);
      filer->writeDouble(impl->m_filedVerticalMargin);
      filer->writeBool(impl->m_titleSuppressed);
      filer->writeBool(impl->m_headerSuppressed);
    }
    return;
  }
  filer->writeString(impl->m_description);
  filer->writeInt16(OdInt16(impl->m_flowDirection));
  filer->writeInt16(OdInt16(impl->m_flags));
  filer->writeDouble(impl->m_filedHorizontalMargin);
  filer->writeDouble(impl->m_filedVerticalMargin);
  filer->writeBool(impl->m_titleSuppressed);
  filer->writeBool(impl->m_headerSuppressed);
  // Only the three standard cell styles fit here. Further ones reach such a file through the map
  // that decomposeForSave stores in the extension dictionary.
  for (const OdUInt32 index : kOldFormOrder)
    writeOldCellStyle(filer, impl->m_cellStyles[index], version);
}

OdResult OdDbTableStyle::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbTableStyleImpl* impl = styleImpl(m_pImpl);
  const int version = filer->dwgVersion();
  const bool file = filer->filerType() == OdDb::kFileFiler;
  if (version > kRelease2007 || !file) {
    impl->m_tableStyleByte = filer->readInt8();
    impl->m_description = filer->readString();
    impl->m_tableStyleIntA = filer->readInt32();
    impl->m_tableStyleIntB = filer->readInt32();
    impl->m_tableStyleOwnedId = filer->readHardOwnershipId();
    readCellStyleEntry(filer, impl->m_tableStyle);
    // The whole form has no field for the direction, so it is taken from the flags just read.
    impl->m_flowDirection = (impl->m_tableStyle.mergeFlags & kOdCellPropFlowDirection) ? 1 : 0;
    // Cuts off cell styles left from before the read, which would otherwise stand ahead of the
    // appended ones. The three standard places stay and are overwritten by id, so one that the
    // record does not contain keeps its present values.
    impl->m_cellStyles.resize(3);
    const OdInt32 count = filer->readInt32();
    // Zero is accepted and leaves just the three standard places.
    if (count < 0)
      throw OdError(eObjectImproperlyRead);
    for (OdInt32 i = 0; i < count; ++i) {
      // The running number is read only to move past it; the place of an entry follows from its
      // cell style id.
      filer->readInt32();
      OdCellStyle style;
      readCellStyleEntry(filer, style);
      impl->placeCellStyle(style);
    }
    if (!file) {
      impl->m_flags = OdUInt16(filer->readInt16());
      impl->m_filedHorizontalMargin = filer->readDouble();
      impl->m_filedVerticalMargin = filer->readDouble();
      impl->m_titleSuppressed = filer->readBool();
      impl->m_headerSuppressed = filer->readBool();
    }
    return eOk;
  }
  impl->m_description = filer->readString();
  // A direction other than 0 and 1 throws here and ends the read, whereas the DXF reader reports
  // it and goes on with 0.
  applyFlowDirection(impl, filer->readInt16());
  impl->m_flags = OdUInt16(filer->readInt16());
  impl->m_filedHorizontalMargin = filer->readDouble();
  impl->m_filedVerticalMargin = filer->readDouble();
  impl->m_titleSuppressed = filer->readBool();
  impl->m_headerSuppressed = filer->readBool();
  requireStandardStyles(impl);
  for (const OdUInt32 index : kOldFormOrder)
    readOldCellStyle(filer, impl->m_cellStyles[index], version);
  return eOk;
}

void OdDbTableStyle::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbTableStyleImpl* impl = styleImpl(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  requireStandardStyles(impl);
  const int version = filer->dwgVersion();
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeString(3, impl->m_description);
  filer->writeInt16(70, OdInt16(impl->m_flowDirection));
  filer->writeInt16(71, OdInt16(impl->m_flags));
  filer->writeDouble(40, impl->m_filedHorizontalMargin);
  filer->writeDouble(41, impl->m_filedVerticalMargin);
  filer->writeInt8(280, impl->m_titleSuppressed ? 1 : 0);
  filer->writeInt8(281, impl->m_headerSuppressed ? 1 : 0);
  // Group 7 must come first in each block, since the reader moves to the next cell style when it
  // meets one.
  for (const OdUInt32 index : kOldFormOrder) {
    const OdCellStyle& style = impl->m_cellStyles[index];
    filer->writeString(7, textStyleName(style.contentFormat.textStyleId));
    filer->writeDouble(140, style.contentFormat.textHeight);
    filer->writeInt16(170, OdInt16(style.contentFormat.alignment));
    // The second argument counts from group 62, as the reader's code - 62 shows: 0 is the text
    // colour (62) and 1 the fill (63).
    style.contentFormat.contentColor.dxfOutColor(filer, 0);
    style.backgroundColor.dxfOutColor(filer, 1);
    filer->writeInt8(283, style.backgroundEnabled ? 1 : 0);
    if (version > 25) {
      filer->writeInt32(90, style.contentFormat.dataType);
      filer->writeInt32(91, style.contentFormat.unitType);
      filer->writeString(1, style.contentFormat.valueFormat);
    }
    // The grid line index shifts all three codes alike. For k = 3 the lineweight goes to 277, the
    // visibility to 287 and the colour to index 5, group 67.
    for (int k = 0; k < OdTableFormat::kGridCount; ++k) {
      const OdGridFormat& grid = style.gridFormats[k];
      filer->writeInt16(274 + k, OdInt16(grid.lineWeight));
      filer->writeInt8(284 + k, grid.visibility == 0 ? 1 : 0);
      grid.color.dxfOutColor(filer, k + 2);
    }
  }
}

OdResult OdDbTableStyle::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbTableStyleImpl* impl = styleImpl(m_pImpl);
  requireStandardStyles(impl);
  // Groups of a cell style that come before the first group 7 go to the data style, because
  // current starts at 0. The separate counter is needed to tell "no group 7 yet" from "in the
  // first style", which both have current 0.
  OdUInt32 current = 0;
  int textStyles = 0;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    // Bound afresh for each item. Case 7 changes current after this line and so must index the
    // array again instead of using this reference.
    OdCellStyle& style = impl->m_cellStyles[current];
    switch (code) {
    case 7: {
      if (textStyles >= 3)
        throw OdError_InvalidIndex();
      // The old count becomes the index: the first group 7 selects 0, the second 1, the third 2.
      current = OdUInt32(textStyles++);
      OdString name;
      filer->readString(name);
      // DXF names the text style where the object holds an id. An unknown name, a shape file or a
      // filer without a database stores a null id.
      impl->m_cellStyles[current].contentFormat.textStyleId =
          findTextStyle(filer->database(), name);
      break;
    }
    case 62:
    case 63:
    case 64:
    case 65:
    case 66:
    case 67:
    case 68:
    case 69: {
      // dxfInColor reads the colour group itself, so the item already taken has to go back first.
      filer->pushBackItem();
      // Group 62 is the text, 63 the fill and 64 to 69 the six grid lines: 66, for example, is
      // gridFormats[2], read with colour index 4.
      OdCmColor& color = code == 62   ? style.contentFormat.contentColor
                         : code == 63 ? style.backgroundColor
                                      : style.gridFormats[code - 64].color;
      color.dxfInColor(filer, code - 62);
      break;
    }
    case 70: {
      // A value other than 0 (down) and 1 (up) reads as 0, with a finding.
      const OdInt16 flowDirection = filer->readInt16();
      if (flowDirection != 0 && flowDirection != 1)
        reportBadFlowDirection(this, filer, flowDirection);
      applyFlowDirection(impl, flowDirection == 1 ? 1 : 0);
      break;
    }
    case 71:
      impl->m_flags = OdUInt16(filer->readInt16());
      break;
    case 280:
      impl->m_titleSuppressed = filer->readInt8() != 0;
      break;
    case 281:
      impl->m_headerSuppressed = filer->readInt8() != 0;
      break;
    case 283:
      style.backgroundEnabled = filer->readInt8() != 0;
      break;
    case 284:
    case 285:
    case 286:
    case 287:
    case 288:
    case 289:
      // Opposite senses again, as in the writer: a nonzero value in the file means visibility 0.
      style.gridFormats[code - 284].visibility = filer->readInt8() != 0 ? 0 : 1;
      break;
    case 274:
    case 275:
    case 276:
    case 277:
    case 278:
    case 279:
      style.gridFormats[code - 274].lineWeight = filer->readInt16();
      break;
    case 90:
      style.contentFormat.dataType = filer->readInt32();
      break;
    case 91:
      style.contentFormat.unitType = filer->readInt32();
      break;
    case 140:
      style.contentFormat.textHeight = filer->readDouble();
      break;
    case 170:
      style.contentFormat.alignment = filer->readInt16();
      break;
    case 1:
      filer->readString(style.contentFormat.valueFormat);
      break;
    case 3:
      filer->readString(impl->m_description);
      break;
    case 40:
      impl->m_filedHorizontalMargin = filer->readDouble();
      break;
    case 41:
      impl->m_filedVerticalMargin = filer->readDouble();
      break;
    // Groups not known here are passed over without an error.
    default:
      break;
    }
  }
  return eOk;
}

// Maps ids to the fixed places: 3 (data) to index 0, 1 (title) to 1, 2 (header) to 2. The array
// must hold three elements already. A repeated standard id overwrites the earlier one, while any
// other id is appended without a search for duplicates.
void OdDbTableStyleImpl::placeCellStyle(const OdCellStyle& style) {
  switch (style.cellStyleId) {
  case 1:
    m_cellStyles[1] = style;
    break;
  case 2:
    m_cellStyles[2] = style;
    break;
  case 3:
    m_cellStyles[0] = style;
    break;
  default:
    m_cellStyles.append(style);
    break;
  }
}

// Replaces the further cell styles completely, but a standard one only if the list contains its
// id. The style of the table as a whole is not touched.
void OdDbTableStyleImpl::replaceCellStyles(const OdArray<OdCellStyle>& styles) {
  m_cellStyles.resize(3);
  for (const OdCellStyle& style : styles)
    placeCellStyle(style);
}

void OdDbTableStyleImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                          OdDb::DwgVersion version) {
  const int release = int(version);
  const bool dwg = format == OdDb::kDwg;
  // Below 17 the style is taken out in any case; from 17 to 23 it stays only when SAVEROUNDTRIP is
  // on. At release 23 with the switch off it goes; with it on, the extension data below is
  // written.
  if (release < 17 || (release <= 23 && !saveRoundTrip(database()))) {
    // The release cannot hold the style: it leaves the dictionary for the save.
    const OdDbDictionaryPtr owner =
        OdDbDictionary::cast(object->ownerId().openObjectOrNull(OdDb::kForWrite));
    if (!owner.isNull())
      owner->removeEntryById(object->objectId());
    return;
  }
  // DXF files of R13 and later keep its data as DWG files do.
  OdDbObjectImpl::decomposeForSave(object, format, version);
  if (m_cellStyles.length() < 3)
    throw OdError_InvalidIndex();
  // The old records and DXF hold one pair of margins, so it is taken from "Table" before the
  // writers run: index 1 is horizontal, index 0 vertical.
  m_filedHorizontalMargin = m_tableStyle.margins[1];
  m_filedVerticalMargin = m_tableStyle.margins[0];
  // True for DWG up to release 28 and for DXF of every release, as the DXF writer puts out just
  // the three standard cell styles.
  const bool keepsCellStyleMap = release < kRelease2010 || !dwg;
  if (release <= 25 || keepsCellStyleMap) {
    object->createExtensionDictionary();
    // A damaged dictionary kept as a proxy takes no entries: what older releases keep there is
    // left out, and the save names it.
    if (OdDbDictionary::cast(object->extensionDictionary().openObjectOrThrow()).isNull()) {
      if (OdDbDatabase* db = database())
        oddbNotSavedReport(db).add(OdDbCellStyleMap::createObject().get(),
                                   OdString(u"the extension dictionary of ") +
                                       oddbFormatObject(object) + OdString(u" is kept as a proxy"));
      // Leaving here also skips the recompose entry, so the style is not listed for a map that was
      // never stored.
      return;
    }
  }
  if (release <= 25) {
    // The chain opens with a 102 item holding the key, by which composeForLoad recognises the
    // data.
    const OdResBufPtr first = OdResBuf::newRbFromOdString(102, OdString(kPre2007));
    OdResBufPtr last = first;
    // Appends at the tail. Capturing last by reference lets each call continue where the previous
    // one stopped.
    const auto add = [&last](const OdResBufPtr& item) {
      last->setNext(item);
      last = item;
    };
    // One row for each cell style, in the order data type, unit type, format. The title style at
    // index 1 uses 92, 93 and 2. composeForLoad reverses this table by arithmetic, so the codes
    // cannot change on one side alone.
    const OdInt32 codes[3][3] = {{90, 91, 1}, {92, 93, 2}, {94, 95, 3}};
    for (OdUInt32 i = 0; i < 3; ++i) {
      const OdContentFormat& content = m_cellStyles[i].contentFormat;
      OdResBufPtr dataType = OdResBuf::newRb(codes[i][0]);
      dataType->setInt32(content.dataType);
      add(dataType);
      OdResBufPtr unitType = OdResBuf::newRb(codes[i][1]);
      unitType->setInt32(content.unitType);
      add(unitType);
      add(OdResBuf::newRbFromOdString(codes[i][2], content.valueFormat));
    }
    object->openOrCreateExtensionXrecord(OdString(kRoundTrip))->setFromResBufChain(first.get());
  }
  if (keepsCellStyleMap) {
    const OdDbCellStyleMapPtr map = OdDbCellStyleMap::createObject();
    // The map takes the named cell styles only; "Table" is not in it, which is why a load has to
    // rebuild the margins of "Table" separately.
    map->setCellStyles(m_cellStyles);
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(object->extensionDictionary().openObjectOrThrow(OdDb::kForWrite));
    dictionary->setEntry(OdString(kCellStyleMap), map);
    if (OdDbDatabase* db = database())
      OdDbDatabaseImpl::getImpl(db)->addRecomposeId(object->objectId());
  }
}

// Undoes decomposeForSave after a load. The round-trip record comes first and the map entry
// second, so where both exist the map's cell styles win. Margins are settled last, because they
// depend on whether a map was taken, and an extension dictionary left empty is then removed.
void OdDbTableStyleImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForWrite));
  if (dictionary.isNull()) {
    // Without extension data the margins must still be brought into line before returning.
    syncMargins(format, version);
    return;
  }
  OdDbDatabase* db = database();
  bool tookMap = false;
  OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(dictionary->openEntryByName(OdString(kRoundTrip), OdDb::kForWrite));
  if (!xrecord.isNull()) {
    // Items ahead of the first 102 are skipped, and that first one alone decides how the record is
    // read.
    OdResBufPtr item = xrecord->getResBufChain(db);
    while (!item.isNull() && item->groupCode() != 102)
      item = item->next();
    bool consumed = false;
    if (!item.isNull() && item->getString() == kPre2007) {
      consumed = true;
      // Ends at the next 102 item, where other data begins.
      for (item = item->next(); !item.isNull() && item->groupCode() != 102; item = item->next()) {
        const int code = item->groupCode();
        if (code >= 1 && code <= 3) {
          // Format codes 1, 2 and 3 give the indices 0, 1 and 2.
          const OdUInt32 index = code == 1 ? 0 : OdUInt32(code - 1);
          m_cellStyles[index].contentFormat.valueFormat = item->getString();
        } else if (code >= 90 && code <= 95) {
          // Each pair of codes belongs to one cell style, the even code being the data type and
          // the odd one the unit type. Code 93 gives index 1 and is odd: the unit type of the
          // title style.
          const OdUInt32 index = code <= 91 ? 0 : code <= 93 ? 1 : 2;
          OdContentFormat& content = m_cellStyles[index].contentFormat;
          ((code & 1) == 0 ? content.dataType : content.unitType) = integerOf(*item);
        }
      }
    } else if (!item.isNull() && item->getString() == kCellStyleMap &&
               isListedForRecompose(db, object->objectId())) {
      consumed = true;
      // Looks for 360 items that lead to a cell style map and skips the rest. If several do, each
      // replaces the result of the one before.
      for (item = item->next(); !item.isNull(); item = item->next()) {
        if (item->groupCode() != 360)
          continue;
        const OdDbCellStyleMapPtr map =
            OdDbCellStyleMap::cast(item->getObjectId(db).openObjectOrNull().get());
        if (map.isNull())
          continue;
        replaceCellStyles(map->cellStyles());
        tookMap = true;
      }
    }
    // A record not recognised, or a map for a style that is not listed, is left in the dictionary
    // untouched.
    if (consumed) {
      xrecord->erase();
      dictionary->removeEntryByName(OdString(kRoundTrip));
    }
    xrecord.release();
  }
  OdDbCellStyleMapPtr map =
      OdDbCellStyleMap::cast(dictionary->openEntryByName(OdString(kCellStyleMap), OdDb::kForWrite));
  // An unlisted style keeps its loaded cell styles, and the map stays in the dictionary.
  if (!map.isNull() && isListedForRecompose(db, object->objectId())) {
    replaceCellStyles(map->cellStyles());
    tookMap = true;
    dictionary->removeEntryByName(OdString(kCellStyleMap));
    map->erase();
  }
  map.release();
  // Without a map the margins of all the cell styles have to come from the filed pair. With one,
  // the cell styles bring their own, and only "Table" needs the pair, unless a DWG after release
  // 27 filed it whole.
  if (!tookMap) {
    syncMargins(format, version);
  } else if (format != OdDb::kDwg || int(version) <= kRelease2007) {
    spreadFiledMargins(m_tableStyle, m_filedVerticalMargin, m_filedHorizontalMargin);
    m_tableStyle.margins[4] = 0.06;
    m_tableStyle.margins[5] = 0.06;
  }
  // Gives up the dictionary, open for write, before the call that may erase it.
  dictionary.release();
  object->eraseEmptyExtensionDictionary();
}

// Works in two directions. For DXF and for DWG before release 28 the filed pair is the source and
// the cell styles are filled from it; for later DWG files the cell styles are the source and the
// pair is derived from them.
void OdDbTableStyleImpl::syncMargins(OdDb::SaveType format, OdDb::DwgVersion version) {
  if (m_cellStyles.length() < 3)
    throw OdError_InvalidIndex();
  if (format != OdDb::kDwg || int(version) < 28) {
    // "Table" is included for its margins, and the pointer comparison in the loop keeps it out of
    // the steps meant for named cell styles.
    OdCellStyle* styles[] = {&m_tableStyle, &m_cellStyles[1], &m_cellStyles[2], &m_cellStyles[0]};
    const OdDbDatabase* db = database();
    // Metric drawings get 0.18; imperial ones, and a style without a database, get 0.06.
    const double spacing = db && db->getMEASUREMENT() != 0 ? 0.18 : 0.06;
    for (OdCellStyle* style : styles) {
      spreadFiledMargins(*style, m_filedVerticalMargin, m_filedHorizontalMargin);
      style->margins[4] = spacing;
      style->margins[5] = spacing;
      if (style != &m_tableStyle) {
        style->marginFlags = 1;
        // The old form files the fill colour and its switch separately, so a fill that is off can
        // still carry a colour. Method None makes the two agree, as setBackgroundColorNone does.
        if (!style->backgroundEnabled)
          style->backgroundColor.setColorMethod(OdCmColor::ColorMethod::kNone);
      }
    }
    m_cellStyles[1].mergeFlags = 0x8000;
    return;
  }
  // Nonzero marginFlags let the margins of "Table" count. Otherwise the data cell style supplies
  // the pair, which is also spread over "Table", since the style's margin getters answer from
  // there.
  if (m_tableStyle.marginFlags != 0) {
    m_filedVerticalMargin = m_tableStyle.margins[0];
    m_filedHorizontalMargin = m_tableStyle.margins[1];
    return;
  }
  const OdCellStyle& data = m_cellStyles[0];
  m_filedVerticalMargin = data.margins[0];
  m_filedHorizontalMargin = data.margins[1];
  spreadFiledMargins(m_tableStyle, m_filedVerticalMargin, m_filedHorizontalMargin);
}
