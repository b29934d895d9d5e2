// Dimensions in files of older releases: before a save up to release 14 the overrides that
// release cannot hold go into its own forms (arrowhead names 5, 6, 7; DIMUNIT 270; DIMFIT 287),
// and after a load those forms come back as the current overrides.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "runtime/objects/OdError.h"

namespace {

constexpr int kArrowIdCodes[3] = {342, 343, 344};
constexpr int kDimunit = 270;
constexpr int kDimfit = 287;

bool hasOverride(const OdDbObject* object, int groupCode) {
  return !oddbGetDimVarOverride(object, groupCode).isNull();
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

} // namespace

void OdDbDimensionImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                         OdDb::DwgVersion version) {
  DimStyleRef<OdDbEntityImpl>::decomposeForSave(object, format, version);
  OdDbDatabase* db = database();
  OdDbDimension* dimension = OdDbDimension::cast(object).get();
  if (!db || !dimension || int(version) > 21)
    return;
  arrowIdsToNames(dimension, db);
  const OdDbObjectId style = dimStyleId();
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
  setModified(false);
}

void OdDbDimensionImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                       OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  DimStyleRef<OdDbEntityImpl>::composeForLoad(object, format, version, auditInfo);
  OdDbDimension* dimension = OdDbDimension::cast(object).get();
  if (!dimension || !database())
    return;
  const OdDbObjectId style = dimStyleId();
  // A damaged override list leaves the dimension as read; the load goes on.
  try {
    if (OdResBufPtr unit = oddbGetDimVarOverride(dimension, kDimunit); !unit.isNull()) {
      OdInt16 value = 0;
      if (int(version) > 16 && oddbResBufToInt16(value, unit)) {
        const OdInt16 lunit = OdInt16(oddbDimlunitFromDimunit(value));
        const OdInt16 frac = OdInt16(oddbDimfracFromDimunit(value));
        if (lunit != oddbDimlunit(style, dimension))
          oddbSetDimlunit(dimension, lunit, false);
        if (frac != oddbDimfrac(style, dimension))
          oddbSetDimfrac(dimension, frac, false);
      }
      oddbRemoveDimVarOverride(dimension, kDimunit);
    }
    if (int(version) <= 21) {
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
    }
  } catch (const OdError&) {
  }
  setModified(false);
}
