/*
 * Names the plot style of an entity or layer, and finds or adds a plot style by name. Both
 * functions first look at the drawing's PSTYLEMODE: when it is nonzero the name follows from the
 * colour index alone and setting one is refused. Otherwise both go through the plot style
 * dictionary, which the setter may create and extend.
 */
#include "database/core/symboltables/PlotStyleRef.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

constexpr OdUInt16 kByBlockIndex = 0;
constexpr OdUInt16 kByLayerIndex = 256;

bool isColorDependent(const OdDbDatabase* database) {
  return database->getPSTYLEMODE() != 0;
}

} // namespace

OdString oddbGetPlotStyleName(OdDbDatabase* database, const OdDbObjectId& plotStyleNameId,
                              OdUInt16 colorIndex) {
  if (!database)
    return OdString();
  if (isColorDependent(database)) {
    // Folds the special values into 256: 0x8007 and 300 both give "ByLayer", while 7 stays and
    // gives "Color_7".
    const OdUInt16 index =
        (colorIndex & 0x8000) || colorIndex > kByLayerIndex ? kByLayerIndex : colorIndex;
    if (index == kByBlockIndex)
      return OdString(u"ByBlock");
    if (index == kByLayerIndex)
      return OdString(u"ByLayer");
    OdString name;
    return name.format(u"Color_%d", OdInt32(index));
  }
  const OdDbDictionaryWithDefaultPtr names = OdDbDictionaryWithDefault::cast(
      database->getPlotStyleNameDictionaryId().openObjectOrNull().get());
  if (names.isNull())
    return OdString(u"Normal");
  return names->nameOfEntry(plotStyleNameId.isNull() ? names->defaultId() : plotStyleNameId);
}

OdResult oddbSetPlotStyleName(OdDbDatabase* database, const OdString& name,
                              OdDbObjectId& plotStyleNameId) {
  if (!database)
    return eNoDatabase;
  if (isColorDependent(database))
    return ePlotStyleIsInColorDependentMode;
  OdDbDictionaryPtr names = OdDbDictionary::cast(
      database->getPlotStyleNameDictionaryId(/*createIfNotFound=*/true).openObjectOrNull().get());
  if (names.isNull())
    return eInvalidDrawing;
  OdResult found = eOk;
  plotStyleNameId = names->getEntryId(name, &found);
  // Success leaves here too, so only a name the dictionary lacks goes on to get a place holder.
  if (found != eKeyNotFound)
    return found;
  const OdDbObjectPtr placeHolder =
      OdDbObject::cast(odrxCreateObjectByClassName(OdString(u"AcDbPlaceHolder")).get());
  if (placeHolder.isNull())
    throw OdError(eNotInitializedYet);
  names->upgradeToWrite();
  plotStyleNameId = names->setEntry(name, placeHolder.get());
  // Still eKeyNotFound, which tells the caller that the entry is new although the id is now valid.
  return found;
}
