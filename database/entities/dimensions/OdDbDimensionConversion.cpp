// Dimensions in files of older releases: before a save the data the release cannot hold goes
// into its own forms (up to release 14 arrowhead names 5, 6, 7, DIMUNIT 270 and DIMFIT 287; up to
// 2004 the "ACAD_DSTYLE_*" applications; struck-through text and constraint dimensions in a
// round-trip xrecord), and after a load those forms come back.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/OdXDataBlock.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/dimensions/OdDbDimensionRecomputePE.h"
#include "database/entities/text/OdDbStrikeThroughRoundTrip.h"
#include "database/entities/text/OdMTextCodePages.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

constexpr int kArrowIdCodes[3] = {342, 343, 344};
constexpr int kDimunit = 270;
constexpr int kDimfit = 287;
constexpr int kDimdec = 271;
constexpr int kDimadec = 179;
constexpr int kDimazin = 79;
const OdChar kRoundTripRecord[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kDynamicTag[] = u"ISDYNAMIC";

// The round-trip applications of a dimension, in the order they are written and read.
constexpr OdDbDimXDataApp kRoundTripApps[] = {
    OdDbDimXDataApp::kArcSymbol,    OdDbDimXDataApp::kJogAngle,     OdDbDimXDataApp::kTextFill,
    OdDbDimXDataApp::kExtEnabled,   OdDbDimXDataApp::kExtLength,    OdDbDimXDataApp::kLinetype,
    OdDbDimXDataApp::kExt1Linetype, OdDbDimXDataApp::kExt2Linetype, OdDbDimXDataApp::kFlipArrow,
};

bool hasOverride(const OdDbObject* object, int groupCode) {
  return !oddbGetDimVarOverride(object, groupCode).isNull();
}

bool isAngular(OdUInt8 type) {
  return type == OdDbDimensionImpl::kTwoLineAngular ||
         type == OdDbDimensionImpl::kThreePointAngular;
}

// Overrides 342, 343, 344 by id become overrides 5, 6, 7 by the block's older name.
void arrowIdsToNames(OdDbDimension* dimension, OdDbDatabase* database) {
  for (int index = 0; index < 3; ++index) {
    const OdResBufPtr value = oddbGetDimVarOverride(dimension, kArrowIdCodes[index]);
    if (value.isNull())
      continue;
    try {
      OdString name = oddbArrowBlockDxfName(value->getObjectId(database));
      name.convertToUpper();
      oddbSetDimVarOverride(dimension, 5 + index, OdResBuf::newRbFromOdString(1000, name).get());
      oddbRemoveDimVarOverride(dimension, kArrowIdCodes[index]);
    } catch (const OdError_InvalidResBuf&) {
      // The override stays as it was.
    }
  }
}

// Whether the item is there and of that group.
bool isItem(const OdResBuf* item, int groupCode) {
  return item && item->groupCode() == groupCode;
}

// The item of the next entry (a 102 item) from `item` on; null when there is none.
OdResBufPtr nextEntry(OdResBufPtr item) {
  while (!item.isNull() && item->groupCode() != 102)
    item = item->next();
  return item;
}

} // namespace

void OdDbDimensionImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                         OdDb::DwgVersion version) {
  DimStyleRef<OdDbEntityImpl>::decomposeForSave(object, format, version);
  OdDbDatabase* db = database();
  OdDbDimension* dimension = OdDbDimension::cast(object).get();
  if (!db || !dimension)
    return;
  const int release = int(version);
  // A release-12 DXF file holds the dimension's block: one without a live block gets it now.
  // Without the recompute module there is nothing to build it with, and the dimension stays whole.
  if (format != OdDb::kDwg && release < 19 && (m_dimBlockId.isNull() || m_dimBlockId.isErased()) &&
      !dimension->isOnConstraintsLayer() && !dimension->recomputePE().isNull()) {
    dimension->recomputeDimBlock(true);
    setModified(false);
  }
  const OdDbObjectId style = dimStyleId();
  if (release <= 21) {
    arrowIdsToNames(dimension, db);
    if (hasOverride(dimension, 277) || hasOverride(dimension, 276)) {
      const int unit =
          oddbDimunitFromLunitFrac(oddbDimlunit(style, dimension), oddbDimfrac(style, dimension));
      oddbSetDimVarOverride(dimension, kDimunit, OdResBuf::newRbInt16(1070, OdInt16(unit)).get());
    }
    if (hasOverride(dimension, 279) || hasOverride(dimension, 289)) {
      const int fit =
          oddbDimfitFromAtfitTmove(oddbDimatfit(style, dimension), oddbDimtmove(style, dimension));
      oddbSetDimVarOverride(dimension, kDimfit, OdResBuf::newRbInt16(1070, OdInt16(fit)).get());
    }
    if (isAngular(dimensionType()))
      dropAngularTakenFromLinear(dimension);
    setModified(false);
  } else if (release <= 25) {
    for (const OdDbDimXDataApp app : kRoundTripApps)
      oddbWriteDimXData(dimension, app);
    setModified(false);
  }
  // Both entries go into the round-trip xrecord, after the entries of other kinds it holds.
  OdResBufChain entries;
  if (release <= 29 &&
      (m_dimensionText.findSubstring(u"\\K") >= 0 || m_dimensionText.findSubstring(u"\\k") >= 0)) {
    const OdString copy =
        oddbRemoveStrikeThroughCodes(m_dimensionText, u"\\\\", u"\xFFFE\xEFFE", u"\\K", u"\\k");
    if (copy != m_dimensionText) {
      entries.add(oddbStrikeThroughEntry(copy, m_dimensionText));
      m_dimensionText = copy;
    }
  }
  const bool dynamic = release <= 27 && dimension->isOnConstraintsLayer();
  if (dynamic) {
    const OdResBufPtr entry = OdResBuf::newRbFromOdString(102, OdString(kDynamicTag));
    entry->setNext(OdResBuf::newRbInt16(70, 1).get());
    entries.add(entry);
  }
  if (entries.isEmpty())
    return;
  const OdDbXrecordPtr record = dimension->openOrCreateExtensionXrecord(OdString(kRoundTripRecord));
  OdResBufChain chain;
  chain.add(record->getResBufChain()).add(entries);
  record->setFromResBufChain(chain.first().get());
  if (dynamic)
    dimension->setVisibility(OdDb::kInvisible, true);
  setModified(false);
}

void OdDbDimensionImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                       OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  // DimStyleRef's conversion, with the "ACAD" extended data made into a chain once for the repair
  // of its overrides and for the overrides' conversion below.
  OdResBufPtr readAcad;
  const bool acadKnown =
      OdDbEntityImpl::composeForLoad(object, format, version, auditInfo, readAcad);
  const bool inDatabase = object && !object->objectId().isNull();
  if (inDatabase) {
    if (!acadKnown)
      readAcad = object->getXData(OdLiteralString(u"ACAD"));
    if (oddbRepairDimVarOverridesOnLoad(object, auditInfo, readAcad))
      readAcad = object->getXData(OdLiteralString(u"ACAD"));
  }
  OdDbDimension* dimension = OdDbDimension::cast(object).get();
  if (!dimension || !database())
    return;
  const int release = int(version);
  const OdDbObjectId style = dimStyleId();
  // A damaged override list leaves the dimension as read; the load goes on.
  try {
    // The overrides as read, looked at once: only an override found is taken (and re-read).
    const OdResBufPtr acad = inDatabase ? readAcad : dimension->getXData(OdLiteralString(u"ACAD"));
    const OdResBufPtr overrides =
        acad.isNull() ? OdResBufPtr() : oddbFindXDataOpenBrace(acad.get());
    const auto overridden = [&](int groupCode) {
      return !overrides.isNull() && !oddbFindDimVarOverride(overrides.get(), groupCode).isNull();
    };
    if (OdResBufPtr unit =
            overridden(kDimunit) ? oddbGetDimVarOverride(dimension, kDimunit) : OdResBufPtr();
        !unit.isNull()) {
      OdInt16 value = 0;
      if (release > 16 && oddbResBufToInt16(value, unit)) {
        const OdInt16 lunit = OdInt16(oddbDimlunitFromDimunit(value));
        const OdInt16 frac = OdInt16(oddbDimfracFromDimunit(value));
        if (lunit != oddbDimlunit(style, dimension))
          oddbSetDimlunit(dimension, lunit, false);
        if (frac != oddbDimfrac(style, dimension))
          oddbSetDimfrac(dimension, frac, false);
      }
      oddbRemoveDimVarOverride(dimension, kDimunit);
    }
    if (release <= 21) {
      if (OdResBufPtr fit =
              overridden(kDimfit) ? oddbGetDimVarOverride(dimension, kDimfit) : OdResBufPtr();
          !fit.isNull()) {
        OdInt16 value = 0;
        if (oddbResBufToInt16(value, fit)) {
          const OdInt16 atfit = OdInt16(oddbDimatfitFromDimfit(value));
          const OdInt16 tmove = OdInt16(oddbDimtmoveFromDimfit(value));
          if (atfit != oddbDimatfit(style, dimension))
            oddbSetDimatfit(dimension, atfit, false);
          if (tmove != oddbDimtmove(style, dimension))
            oddbSetDimtmove(dimension, tmove, false);
        }
        oddbRemoveDimVarOverride(dimension, kDimfit);
      }
      if (isAngular(dimensionType()))
        takeAngularFromLinear(dimension);
    }
  } catch (const OdError&) {
  }
  // The round-trip applications are looked for only when the dimension has an entry of an
  // application other than ACAD.
  if (release <= 25 && hasOtherThanAcadXData()) {
    for (const OdDbDimXDataApp app : kRoundTripApps)
      oddbReadDimXData(dimension, app);
  }
  // The text as the older file holds it is decoded first: the strike-through checksum is that
  // of the wide text.
  if (release <= 26 && format == OdDb::kDwg)
    decodeUserText(dimension);
  if (release <= 29)
    restoreFromRoundTripRecord(dimension, release);
  // A dimension read without a block gets one; its block is marked as a dimension's.
  if (m_dimBlockId.isNull() && m_inMemoryBlock.isNull() && !dimension->isOnConstraintsLayer() &&
      !dimension->recomputePE().isNull())
    dimension->recomputeDimBlock(true);
  if (OdDbStub* block = m_dimBlockId.stub())
    block->setFlags(OdDbStub::kDimensionBlock);
  setModified(false);
}

bool OdDbDimensionImpl::hasOtherThanAcadXData() const {
  const OdXDataBlock* block = xDataBlock();
  if (!block)
    return false;
  OdUInt32 position = 0;
  OdXDataEntry entry;
  while (block->nextEntry(position, entry)) {
    if (entry.appName().compareIgnoringCase(u"ACAD") != 0)
      return true;
  }
  return false;
}

void OdDbDimensionImpl::takeAngularFromLinear(OdDbDimension* dimension) {
  const OdDbObjectId style = dimStyleId();
  if (hasOverride(dimension, kDimdec) && !hasOverride(dimension, kDimadec))
    oddbSetDimadec(dimension, oddbDimdec(style, dimension), false);
  const int zin = oddbDimzin(style, dimension);
  if (!hasOverride(dimension, kDimazin) && zin > 3)
    oddbSetDimazin(dimension, OdInt16(zin >> 2), false);
}

void OdDbDimensionImpl::dropAngularTakenFromLinear(OdDbDimension* dimension) {
  const OdDbObjectId style = dimStyleId();
  if (hasOverride(dimension, kDimdec) && hasOverride(dimension, kDimadec) &&
      oddbDimadec(style, dimension) == oddbDimdec(style, dimension))
    oddbRemoveDimVarOverride(dimension, kDimadec);
  const int zin = oddbDimzin(style, dimension);
  if (zin > 3 && hasOverride(dimension, kDimazin) && oddbDimazin(style, dimension) == (zin >> 2))
    oddbRemoveDimVarOverride(dimension, kDimazin);
}

void OdDbDimensionImpl::restoreFromRoundTripRecord(OdDbDimension* dimension, int release) {
  const OdDbObjectId dictionaryId = dimension->extensionDictionary();
  if (dictionaryId.isNull())
    return;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite).get());
  if (dictionary.isNull())
    return;
  const OdDbXrecordPtr record = OdDbXrecord::cast(
      dictionary->openEntryByName(OdString(kRoundTripRecord), OdDb::kForWrite).get());
  if (record.isNull())
    return;
  // Entries taken back are dropped; entries of other kinds stay.
  OdResBufChain kept;
  bool dropped = false;
  for (OdResBufPtr item = record->getResBufChain(); !item.isNull();) {
    if (oddbIsStrikeThroughEntry(item.get())) {
      OdDbStrikeThroughData data;
      item = oddbReadStrikeThroughItems(item->next(), dimension, data);
      if (data.matches(m_dimensionText))
        m_dimensionText = data.fullText;
      dropped = true;
    } else if (isItem(item.get(), 102) && release <= 27 &&
               item->getString() == OdString(kDynamicTag)) {
      const OdResBufPtr flag = item->next();
      if (isItem(flag.get(), 70) && flag->getInt16() != 0)
        dimension->setVisibility(OdDb::kVisible, true);
      item = nextEntry(flag);
      dropped = true;
    } else if (isItem(item.get(), 102)) {
      const OdResBufPtr next = nextEntry(item->next());
      const OdResBufPtr entry = item;
      // The entry's items up to the next entry.
      OdResBufPtr tail = entry;
      while (tail->next().get() != next.get())
        tail = tail->next();
      tail->setNext(nullptr);
      kept.add(entry);
      item = next;
    } else {
      // Items before the first entry belong to none.
      item = nextEntry(item);
      dropped = true;
    }
  }
  if (!kept.isEmpty()) {
    if (dropped)
      record->setFromResBufChain(kept.first().get());
    return;
  }
  record->erase(true);
  dictionary->downgradeToRead();
  dimension->eraseEmptyExtensionDictionary();
}

void OdDbDimensionImpl::decodeUserText(const OdDbDimension* dimension) {
  if (m_dimensionText.isEmpty())
    return;
  // ASCII reads the same in every code page and font: no style needs to be looked up.
  const OdChar* units = m_dimensionText.wideChars();
  if (std::all_of(units, units + m_dimensionText.length(), [](OdChar unit) { return unit < 0x80; }))
    return;
  OdDbDatabase* db = database();
  OdDbObjectId textStyle = oddbDimtxsty(dimStyleId(), dimension);
  if (textStyle.isNull() && db)
    textStyle = db->getTextStyleStandardId();
  m_dimensionText = oddbConvertMTextFromNarrow(m_dimensionText, db, textStyle);
}
