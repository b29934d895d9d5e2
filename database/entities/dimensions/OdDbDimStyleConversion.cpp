// Dimension styles in files of older releases: before a save the variables the release cannot
// hold go into the "ACAD_DSTYLE_*" applications (2000 and 2004) and the 2010 ones into a
// round-trip entry of the style's "ACAD_XREC_ROUNDTRIP" xrecord (DWG up to 2007); after a load
// they come back, with the release-2000 variables of an "ACADR14ROUNDTRIP" entry.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/text/OdMTextCodePages.h"
#include "runtime/objects/OdError.h"

#include <utility>

namespace {

const OdChar kRoundTripRecord[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kR14Entry[] = u"ACADR14ROUNDTRIP";
const OdChar kR2010Entry[] = u"ACADR2010ROUNDTRIP";

// The style's round-trip applications, in the order they are written and read.
constexpr OdDbDimXDataApp kStyleApps[] = {
    OdDbDimXDataApp::kTextFill,     OdDbDimXDataApp::kExtEnabled,   OdDbDimXDataApp::kExtLength,
    OdDbDimXDataApp::kJogAngle,     OdDbDimXDataApp::kArcSymbol,    OdDbDimXDataApp::kLinetype,
    OdDbDimXDataApp::kExt1Linetype, OdDbDimXDataApp::kExt2Linetype,
};

// An entry's items after its 102 item: 1000 "DSTYLE", 1002 "{", the pairs, 1002 "}".
class EntryBuilder {
public:
  explicit EntryBuilder(const OdChar* name) {
    m_chain.addString(102, OdString(name))
        .addString(1000, OdString(u"DSTYLE"))
        .addString(1002, OdString(u"{"));
  }
  void pair(int code, const OdResBufPtr& value) {
    m_chain.addInt16(1070, OdInt16(code)).add(value);
    ++m_pairs;
  }
  // The whole entry, null when it has no pair.
  OdResBufPtr finish() {
    if (m_pairs == 0)
      return OdResBufPtr();
    m_chain.addString(1002, OdString(u"}"));
    return m_chain.first();
  }

private:
  OdResBufChain m_chain;
  int m_pairs = 0;
};

OdResBufPtr int16Value(int value) {
  return OdResBuf::newRbInt16(70, OdInt16(value));
}

// The release-2000 variables that differ from their defaults, in the order of their codes.
OdResBufPtr r14Entry(const OdDimensionInfo& v) {
  EntryBuilder entry(kR14Entry);
  if (v.m_DIMAZIN != 0)
    entry.pair(79, int16Value(v.m_DIMAZIN));
  if (v.m_DIMALTRND != 0.0)
    entry.pair(148, OdResBuf::newRbDouble(40, v.m_DIMALTRND));
  if (v.m_DIMADEC != 0)
    entry.pair(179, int16Value(v.m_DIMADEC));
  if (v.m_DIMFRAC != 0)
    entry.pair(276, int16Value(v.m_DIMFRAC));
  if (v.m_DIMLUNIT != 2)
    entry.pair(277, int16Value(v.m_DIMLUNIT));
  if (v.m_DIMDSEP != 46)
    entry.pair(278, int16Value(v.m_DIMDSEP));
  if (v.m_DIMTMOVE != 0)
    entry.pair(279, int16Value(v.m_DIMTMOVE));
  if (v.m_DIMATFIT != 3)
    entry.pair(289, int16Value(v.m_DIMATFIT));
  const std::pair<int, OdDbObjectId> blocks[] = {
      {341, v.m_DIMLDRBLK}, {342, v.m_DIMBLK}, {343, v.m_DIMBLK1}, {344, v.m_DIMBLK2}};
  for (const auto& [code, id] : blocks)
    if (!id.isNull())
      entry.pair(code, OdResBuf::newRbObjectId(340, id));
  if (v.m_DIMLWD != -2)
    entry.pair(371, int16Value(v.m_DIMLWD));
  if (v.m_DIMLWE != -2)
    entry.pair(372, int16Value(v.m_DIMLWE));
  return entry.finish();
}

// Keyed by the variables' own group codes (DIMMZF 297, DIMMZS 298, DIMALTMZF 295, DIMALTMZS
// 296), so that a pair means what a DSTYLE override of that code means. The suffix factors are
// written when they differ from their default.
OdResBufPtr r2010Entry(const OdDimensionInfo& v) {
  EntryBuilder entry(kR2010Entry);
  if (v.m_DIMTXTDIRECTION)
    entry.pair(294, int16Value(1));
  if (v.m_DIMMZF != 100.0)
    entry.pair(297, OdResBuf::newRbDouble(40, v.m_DIMMZF));
  if (!v.m_DIMMZS.isEmpty())
    entry.pair(298, OdResBuf::newRbFromOdString(0, v.m_DIMMZS));
  if (v.m_DIMALTMZF != 100.0)
    entry.pair(295, OdResBuf::newRbDouble(40, v.m_DIMALTMZF));
  if (!v.m_DIMALTMZS.isEmpty())
    entry.pair(296, OdResBuf::newRbFromOdString(0, v.m_DIMALTMZS));
  return entry.finish();
}

bool savesRoundTrip(const OdDbDatabase* database) {
  const OdDbHostAppServices* services = database->appServices();
  return !services || services->getSAVEROUNDTRIP();
}

void decomposeStyle(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version) {
  OdDbDimStyleTableRecord* style = OdDbDimStyleTableRecord::cast(object).get();
  OdDbDatabase* database = object->database();
  if (!style || !database || !savesRoundTrip(database))
    return;
  const int release = int(version);
  // Written for every release whose load takes them back.
  if (release <= 25)
    for (const OdDbDimXDataApp app : kStyleApps)
      oddbWriteDimXData(style, app);
  if (format != OdDb::kDwg || release > 27)
    return;
  const OdDimensionInfo& values = OdDbDimStyleTableRecordImpl::getImpl(style)->m_dimInfo;
  for (const OdResBufPtr& entry :
       {release <= 21 ? r14Entry(values) : OdResBufPtr(), r2010Entry(values)}) {
    if (!entry.isNull())
      style->openOrCreateExtensionXrecord(OdString(kRoundTripRecord))
          ->appendResBufChain(entry.get(), database);
  }
}

// Applies one pair of an entry to the style's fields; a value of an unexpected group is skipped.
void applyPair(OdDbDimStyleTableRecordImpl* impl, int code, const OdResBuf* value) {
  OdDimensionInfo& v = impl->m_dimInfo;
  const int group = value->groupCode();
  const bool int16 = group == 70;
  const bool real = group == 40;
  const bool text = group == 0;
  const OdUInt64 handle = group == 340 ? OdUInt64(value->getHandle()) : 0;
  switch (code) {
  case 79:
    if (int16)
      v.m_DIMAZIN = value->getInt16();
    break;
  case 148:
    if (real)
      v.m_DIMALTRND = value->getDouble();
    break;
  case 179:
    if (int16)
      v.m_DIMADEC = value->getInt16();
    break;
  case 276:
    if (int16)
      v.m_DIMFRAC = value->getInt16();
    break;
  case 277:
    if (int16)
      v.m_DIMLUNIT = value->getInt16();
    break;
  case 278:
    if (int16)
      v.m_DIMDSEP = value->getInt16();
    break;
  case 279:
    if (int16)
      v.m_DIMTMOVE = value->getInt16();
    break;
  case 289:
    if (int16)
      v.m_DIMATFIT = value->getInt16();
    break;
  case 341:
    if (group == 340)
      impl->setDimldrblkFromHandle(handle);
    break;
  case 342:
    if (group == 340)
      impl->setDimblkFromHandle(handle);
    break;
  case 343:
    if (group == 340)
      impl->setDimblk1FromHandle(handle);
    break;
  case 344:
    if (group == 340)
      impl->setDimblk2FromHandle(handle);
    break;
  case 371:
    if (int16)
      v.m_DIMLWD = value->getInt16();
    break;
  case 372:
    if (int16)
      v.m_DIMLWE = value->getInt16();
    break;
  case 294:
    if (int16)
      v.m_DIMTXTDIRECTION = value->getInt16() == 1 ? 1 : 0;
    break;
  case 297:
    if (real)
      v.m_DIMMZF = value->getDouble();
    break;
  case 298:
    if (text)
      v.m_DIMMZS = value->getString();
    break;
  case 295:
    if (real)
      v.m_DIMALTMZF = value->getDouble();
    break;
  case 296:
    if (text)
      v.m_DIMALTMZS = value->getString();
    break;
  default:
    break;
  }
}

bool isClosingBrace(const OdResBuf* item) {
  return item->groupCode() == 1002 && item->getString() == OdString(u"}");
}

// Applies the entry whose 102 item is `head` and returns the first item after it (after its
// closing 1002, or null when the entry runs to the end).
OdResBufPtr applyEntry(OdDbDimStyleTableRecordImpl* impl, const OdResBufPtr& head) {
  OdResBufPtr item = head->next();
  if (!item.isNull() && item->groupCode() == 1000)
    item = item->next();
  if (!item.isNull() && item->groupCode() == 1002 && !isClosingBrace(item.get()))
    item = item->next();
  while (!item.isNull() && !isClosingBrace(item.get())) {
    if (item->groupCode() != 1070) {
      item = item->next();
      continue;
    }
    const int code = item->getInt16();
    const OdResBufPtr value = item->next();
    if (value.isNull())
      return value;
    if (!isClosingBrace(value.get()))
      applyPair(impl, code, value.get());
    else
      return value->next();
    item = value->next();
  }
  return item.isNull() ? item : item->next();
}

bool isEntryHead(const OdResBuf* item) {
  if (item->groupCode() != 102)
    return false;
  OdString name = item->getString();
  name.convertToUpper();
  return name == OdString(kR14Entry) || name == OdString(kR2010Entry);
}

// Applies and drops the style's entries; true when an "ACADR14ROUNDTRIP" entry was applied.
bool applyRoundTripRecord(OdDbDimStyleTableRecord* style) {
  const OdDbObjectId dictionaryId = style->extensionDictionary();
  if (dictionaryId.isNull())
    return false;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite).get());
  if (dictionary.isNull())
    return false;
  const OdDbXrecordPtr record = OdDbXrecord::cast(
      dictionary->openEntryByName(OdString(kRoundTripRecord), OdDb::kForWrite).get());
  if (record.isNull())
    return false;
  OdDbDimStyleTableRecordImpl* impl = OdDbDimStyleTableRecordImpl::getImpl(style);
  bool r14 = false;
  bool applied = false;
  OdResBufChain kept;
  for (OdResBufPtr item = record->getResBufChain(style->database()); !item.isNull();) {
    if (isEntryHead(item.get())) {
      OdString name = item->getString();
      name.convertToUpper();
      r14 = r14 || name == OdString(kR14Entry);
      applied = true;
      item = applyEntry(impl, item);
      continue;
    }
    const OdResBufPtr next = item->next();
    item->setNext(nullptr);
    kept.add(item);
    item = next;
  }
  if (!applied)
    return false;
  if (!kept.isEmpty()) {
    record->setFromResBufChain(kept.first().get(), style->database());
    return r14;
  }
  record->erase(true);
  dictionary->downgradeToRead();
  style->eraseEmptyExtensionDictionary();
  return r14;
}

void composeStyle(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version) {
  OdDbDimStyleTableRecord* style = OdDbDimStyleTableRecord::cast(object).get();
  OdDbDatabase* database = object->database();
  if (!style || !database)
    return;
  OdDbDimStyleTableRecordImpl* impl = OdDbDimStyleTableRecordImpl::getImpl(style);
  OdDimensionInfo& values = impl->m_dimInfo;
  const int release = int(version);
  if (release < 27 && format == OdDb::kDwg) {
    values.m_DIMPOST = oddbConvertMTextFromNarrow(values.m_DIMPOST, database, values.m_DIMTXSTY);
    values.m_DIMAPOST = oddbConvertMTextFromNarrow(values.m_DIMAPOST, database, values.m_DIMTXSTY);
  }
  const bool r14Applied = applyRoundTripRecord(style);
  if (!r14Applied && release <= 21) {
    values.m_DIMLDRBLK = values.m_DIMBLK.isNull() ? values.m_DIMBLK1 : values.m_DIMBLK;
    if (release <= 16) {
      const int unit = database->getDIMUNIT();
      values.m_DIMLUNIT = OdInt16(oddbDimlunitFromDimunit(unit));
      values.m_DIMFRAC = OdInt16(oddbDimfracFromDimunit(unit));
    }
  }
  if (release <= 25)
    for (const OdDbDimXDataApp app : kStyleApps)
      oddbReadDimXData(style, app);
  // A load is no change of the style: neither the values read nor those taken back rebuild its
  // dimensions when the style is next modified (a save's round-trip entries, a new reactor).
  impl->m_dimVarsChanged = 0;
}

const OdDbDimStyleConversion kConversion = {&decomposeStyle, &composeStyle};

} // namespace

void oddbAttachDimStyleConversion() {
  oddbSetDimStyleConversion(&kConversion);
}

void oddbDetachDimStyleConversion() {
  oddbSetDimStyleConversion(nullptr);
}
