/*
 * Creates, opens and names layouts through the layout base interface, while the concrete class is
 * found at run time by its registered name. The model and paper variants both build on
 * oddbCreateLayoutObject, which makes the object, names it, files it in the layout dictionary and
 * announces it. They then fill in the tab order and, where it applies, values from the database's
 * header variables.
 */
#include "database/core/objects/OdDbLayoutBase.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbLayoutManager.h"
#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/objects/OdDbObject.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

// The characters a layout name may not hold.
constexpr OdChar kForbidden[] = u"<>/\\\":;?*|,=`";
constexpr int kMaxNameLength = 65534;

// Null when the database has no host services, so callers test the result and skip the plot
// settings.
OdDbPlotSettingsValidator* validatorOf(OdDbDatabase* database) {
  OdDbHostAppServices* services = database->appServices();
  return services ? services->defaultPlotSettingsValidator() : nullptr;
}

OdRxClass* layoutClass() {
  const OdRxObjectPtr found = odrxGetClassDictionary()->getByKey(OdString(u"AcDbLayout"));
  return static_cast<OdRxClass*>(found.get());
}

} // namespace

OdDbLayoutBase* oddbLayoutCast(OdDbObject* object) {
  return dynamic_cast<OdDbLayoutBase*>(object);
}

// The returned pointer refers to the object held by the object argument, so the caller must keep
// that argument alive while using the layout. An id that opens as something other than a layout
// throws, with object already set.
OdDbLayoutBase* oddbOpenLayout(const OdDbObjectId& layoutId, OdDbObjectPtr& object, bool forWrite,
                               bool openErased) {
  object = layoutId.openObjectOrThrow(forWrite ? OdDb::kForWrite : OdDb::kForRead, openErased);
  OdDbLayoutBase* layout = oddbLayoutCast(object.get());
  if (!layout)
    throw OdError_NotThatKindOfClass(object->getRxClass(), layoutClass());
  return layout;
}

// A forbidden character gives false, but an overlong name throws: 65534 characters pass the length
// test, 65535 do not. For example, "A|B" is refused at its second character. An empty name skips
// the loop and counts as valid.
bool oddbIsValidLayoutName(const OdString& name, OdDbDatabase* /*database*/) {
  if (name.length() > kMaxNameLength)
    throw OdError(eInvalidInput);
  for (int i = 0; i < name.length(); ++i) {
    for (const OdChar* forbidden = kForbidden; *forbidden; ++forbidden) {
      if (name.charAt(i) == *forbidden)
        return false;
    }
  }
  return true;
}

OdDbObjectPtr oddbCreateLayoutObject(OdDbDatabase* database, const OdString& name,
                                     const OdDbObjectId& blockId) {
  const OdRxObjectPtr created = odrxCreateObjectByClassName(OdString(u"AcDbLayout"));
  const OdDbObjectPtr object = OdDbObject::cast(created.get());
  OdDbLayoutBase* layout = oddbLayoutCast(object.get());
  if (!layout)
    throw OdError(eNotInitializedYet);
  // Checked before the object goes into the dictionary, so a bad name leaves the database
  // unchanged.
  if (!oddbIsValidLayoutName(name, database))
    throw OdError(eInvalidLayoutName);
  layout->setLayoutName(name);
  // For any other MEASUREMENT value the paper units stay as the new layout has them.
  if (database->getMEASUREMENT() == 1) {
    if (OdDbPlotSettingsValidator* validator = validatorOf(database))
      validator->setPaperUnits(layout->plotSettings(), 1);
  }
  layout->addToLayoutDict(database, blockId);
  // Listeners are told after the layout is in the dictionary, but before the model or paper
  // function has set its tab order, limits and extents.
  if (const OdDbLayoutManagerPtr manager = oddbLayoutManagerOf(database))
    manager->fireLayoutCreated(name, object->objectId());
  return object;
}

OdDbObjectPtr oddbCreateModelLayout(OdDbDatabase* database, const OdDbObjectId& blockId) {
  OdDbObjectPtr object = oddbCreateLayoutObject(database, OdString(u"Model"), blockId);
  // Needs no null test, since oddbCreateLayoutObject throws unless the object is a layout.
  OdDbLayoutBase* layout = oddbLayoutCast(object.get());
  layout->setTabOrder(0);
  layout->storeModelType(true);
  if (OdDbPlotSettingsValidator* validator = validatorOf(database)) {
    // Results are not checked: without a viewport to plot the recompute has nothing to read.
    OdDbPlotSettings* settings = layout->plotSettings();
    validator->setStandardScaleType(settings, 0);
    validator->setPlotType(settings, 0);
    validator->setPlotDevice(settings, OdString(u"None"), OdString());
  }
  // The model layout takes over the model-space header values; only the upper limits corner is
  // passed, with null for the lower one.
  const OdGePoint2d limitsMax = database->getLIMMAX();
  layout->storeLimits(nullptr, &limitsMax);
  const OdGePoint3d extentsMin = database->getEXTMIN();
  const OdGePoint3d extentsMax = database->getEXTMAX();
  layout->storeExtents(&extentsMin, &extentsMax);
  layout->storeInsertionBase(database->getINSBASE());
  layout->storeLayoutFlag(OdDbLayoutBase::kLimCheck, database->getLIMCHECK() != 0);
  return object;
}

// The number goes into both the host's name text and the tab order. With number 2 the layout gets
// tab order 2 and none of the header values below.
OdDbObjectPtr oddbCreatePaperLayout(OdDbDatabase* database, const OdDbObjectId& blockId,
                                    OdInt32 number) {
  const OdString name = oddbFormatMessage(database->appServices(), eLayout, number);
  OdDbObjectPtr object = oddbCreateLayoutObject(database, name, blockId);
  OdDbLayoutBase* layout = oddbLayoutCast(object.get());
  layout->setTabOrder(number);
  // The database holds a single set of paper-space variables, and the first paper layout is the
  // one that receives it.
  if (number == 1) {
    const OdGePoint2d limitsMax = database->getPLIMMAX();
    layout->storeLimits(nullptr, &limitsMax);
    const OdGePoint3d extentsMin = database->getPEXTMIN();
    const OdGePoint3d extentsMax = database->getPEXTMAX();
    layout->storeExtents(&extentsMin, &extentsMax);
    layout->storeInsertionBase(database->getPINSBASE());
    layout->storeLayoutFlag(OdDbLayoutBase::kPsLtScale, database->getPSLTSCALE() != 0);
    layout->storeLayoutFlag(OdDbLayoutBase::kLimCheck, database->getPLIMCHECK() != 0);
  }
  return object;
}
