// Dimensions in files of older releases: before a save the data the release cannot hold goes
// into its own forms (up to release 14 arrowhead names 5, 6, 7, DIMUNIT 270 and DIMFIT 287; up to
// 2004 the "ACAD_DSTYLE_*" applications; struck-through text and constraint dimensions in a
// round-trip xrecord), and after a load those forms come back.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/dimensions/OdDbDimensionRecomputePE.h"
#include "database/entities/text/OdMTextCodePages.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

constexpr int kArrowIdCodes[3] = {342, 343, 344};
constexpr int kDimunit = 270;
constexpr int kDimfit = 287;
constexpr int kDimdec = 271;
constexpr int kDimadec = 179;
constexpr int kDimazin = 79;
const OdChar kRoundTripRecord[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kStrikeThroughTag[] = u"ACAD_STRIKETHROUGH_RT";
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

// The text without its "\K" and "\k" codes; an escaped backslash ("\\") is kept whole.
OdString withoutStrikeThrough(const OdString& text) {
  const OdChar placeholder[] = u"\xFFFE\xEFFE";
  OdString copy(text);
  const bool escaped = copy.replaceSubstring(u"\\\\", placeholder) > 0;
  copy.replaceSubstring(u"\\K", u"");
  copy.replaceSubstring(u"\\k", u"");
  if (escaped)
    copy.replaceSubstring(placeholder, u"\\\\");
  return copy;
}

// Whether the item is there and of that group.
bool isItem(const OdResBuf* item, int groupCode) {
  return item && item->groupCode() == groupCode;
}

// Whether an id named by a strike-through entry may be erased: a live object that is none of
// the dimension itself, its owner, a symbol table or record, or a dictionary. A damaged or
// crafted file names anything.
bool mayEraseNamed(const OdDbObject* object, const OdDbDimension* dimension) {
  if (!object || object->isErased() || object == dimension ||
      object->objectId() == dimension->ownerId())
    return false;
  return OdDbSymbolTable::cast(object).isNull() && OdDbSymbolTableRecord::cast(object).isNull() &&
         OdDbDictionary::cast(object).isNull();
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
  if (release <= 29 &&
      (m_dimensionText.findSubstring(u"\\K") >= 0 || m_dimensionText.findSubstring(u"\\k") >= 0)) {
    const OdString copy = withoutStrikeThrough(m_dimensionText);
    if (copy != m_dimensionText) {
      const OdDbXrecordPtr record =
          dimension->openOrCreateExtensionXrecord(OdString(kRoundTripRecord));
      const OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(kStrikeThroughTag));
      const OdResBufPtr checksum = OdResBuf::newRbDouble(40, odrxStringChecksum(copy));
      chain->setNext(checksum.get());
      checksum->setNext(OdResBuf::newRbFromOdString(1, m_dimensionText).get());
      record->setFromResBufChain(chain.get());
      m_dimensionText = copy;
    }
    setModified(false);
  }
  if (release <= 27 && dimension->isOnConstraintsLayer()) {
    const OdDbXrecordPtr record =
        dimension->openOrCreateExtensionXrecord(OdString(kRoundTripRecord));
    const OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(kDynamicTag));
    chain->setNext(OdResBuf::newRbInt16(70, 1).get());
    record->setFromResBufChain(chain.get());
    dimension->setVisibility(OdDb::kInvisible, true);
    setModified(false);
  }
}

void OdDbDimensionImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                       OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  DimStyleRef<OdDbEntityImpl>::composeForLoad(object, format, version, auditInfo);
  OdDbDimension* dimension = OdDbDimension::cast(object).get();
  if (!dimension || !database())
    return;
  const int release = int(version);
  const OdDbObjectId style = dimStyleId();
  // A damaged override list leaves the dimension as read; the load goes on.
  try {
    if (OdResBufPtr unit = oddbGetDimVarOverride(dimension, kDimunit); !unit.isNull()) {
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
      if (OdResBufPtr fit = oddbGetDimVarOverride(dimension, kDimfit); !fit.isNull()) {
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
  if (release <= 25) {
    for (const OdDbDimXDataApp app : kRoundTripApps)
      oddbReadDimXData(dimension, app);
  }
  if (release <= 29)
    restoreFromRoundTripRecord(dimension, release);
  if (release <= 26 && format == OdDb::kDwg)
    decodeUserText(dimension);
  // A dimension read without a block gets one.
  if (m_dimBlockId.isNull() && m_inMemoryBlock.isNull() && !dimension->isOnConstraintsLayer() &&
      !dimension->recomputePE().isNull())
    dimension->recomputeDimBlock(true);
  setModified(false);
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
  OdDbDatabase* db = database();
  const OdResBufPtr chain = record->getResBufChain();
  bool erase = true;
  if (isItem(chain.get(), 102) && chain->getString() == OdString(kStrikeThroughTag)) {
    OdResBufPtr item = chain->next();
    double stored = 0.0;
    bool hasChecksum = false;
    OdString storedText;
    bool hasText = false;
    if (isItem(item.get(), 40)) {
      stored = item->getDouble();
      hasChecksum = true;
      item = item->next();
    }
    if (isItem(item.get(), 1)) {
      storedText = item->getString();
      hasText = true;
      item = item->next();
    }
    for (; isItem(item.get(), 340); item = item->next()) {
      const OdDbObjectPtr named = item->getObjectId(db).openObjectOrNull(OdDb::kForWrite);
      if (mayEraseNamed(named.get(), dimension))
        named->erase(true);
    }
    if (hasChecksum && hasText && std::fabs(odrxStringChecksum(m_dimensionText) - stored) <= 1e-10)
      m_dimensionText = storedText;
  } else if (isItem(chain.get(), 102) && release <= 27) {
    // Another entry stays unless it is that of a constraint dimension.
    erase = false;
    if (chain->getString() == OdString(kDynamicTag)) {
      const OdResBufPtr flag = chain->next();
      if (isItem(flag.get(), 70) && flag->getInt16() != 0)
        dimension->setVisibility(OdDb::kVisible, true);
      erase = true;
    }
  } else if (isItem(chain.get(), 102)) {
    erase = false;
  }
  if (!erase)
    return;
  record->erase(true);
  dictionary->downgradeToRead();
  dimension->eraseEmptyExtensionDictionary();
}

void OdDbDimensionImpl::decodeUserText(const OdDbDimension* dimension) {
  if (m_dimensionText.isEmpty())
    return;
  OdDbDatabase* db = database();
  OdDbObjectId textStyle = oddbDimtxsty(dimStyleId(), dimension);
  if (textStyle.isNull() && db)
    textStyle = db->getTextStyleStandardId();
  m_dimensionText = oddbConvertMTextFromNarrow(m_dimensionText, db, textStyle);
}
