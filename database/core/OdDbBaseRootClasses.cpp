/*
 * Supplies what the database-root interfaces need at run time: their class descriptors, the
 * fallback bodies of the three protocol extensions, and the pair of functions that registers and
 * unregisters the classes. A caller reaches an extension through its virtual methods; whatever the
 * attached implementation does not override lands in a body here. Nearly all of these bodies go
 * through one local helper that throws, so a gap in an implementation shows up as an exception and
 * not as a made-up value. The bodies keep no state.
 */
#include "database/core/OdDbBaseRootClasses.h"

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/OdDbBaseHostAppServices.h"
#include "database/core/OdDbBaseLayerPE.h"
#include "database/core/OdDbBaseLayoutPE.h"
#include "database/core/OdDbUndoController.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"

#include "graphics/system/OdGsDevice.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/containers/RxIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

// The six classes are siblings directly under OdRxObject, so none of them needs another of the six
// as its parent.
OD_RX_DEFINE_CLASS(OdDbUndoControllerRecord, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbUndoController, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbBaseDatabasePE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbBaseHostAppServices, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbBaseLayerPE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbBaseLayoutPE, OdRxObject, nullptr)

OdDbBaseHostAppServices* OdDbBaseDatabasePE::appServices(OdRxObject* database) const {
  // dynamic_cast yields null for a null pointer as well as for an object of another type, so both
  // cases take the null branch below and neither throws. This is the one fallback that knows the
  // concrete drawing database; an extension for another kind of database has to override it to
  // give any services.
  const auto* drawing = dynamic_cast<const OdDbDatabase*>(database);
  return drawing ? drawing->appServices() : nullptr;
}

// An empty name stands for "no file", so code that merely wants to show the name can ask without
// catching an exception.
OdString OdDbBaseDatabasePE::fileName(OdRxObject*) const {
  return OdString();
}

namespace {

// The [[noreturn]] mark is what lets the callers below have a return type and yet no return
// statement. If this function ever came back, those callers would run off their end, which is
// undefined behaviour, so it must go on throwing on every path.
[[noreturn]] void notImplemented() {
  throw OdError(eNotImplementedYet);
}

} // namespace

// Override this together with endTransaction: with only one of the two replaced, a caller would
// open a transaction and then meet the exception when closing it, or the other way round.
void OdDbBaseDatabasePE::startTransaction(OdRxObject*) const {
  notImplemented();
}
void OdDbBaseDatabasePE::endTransaction(OdRxObject*) const {
  notImplemented();
}
OdSmartPtr<OdGiDefaultContext> OdDbBaseDatabasePE::createGiContext(OdRxObject*) const {
  notImplemented();
}
std::unique_ptr<OdTextIterator> OdDbBaseDatabasePE::createTextIterator(OdRxObject*, const OdChar*,
                                                                       OdInt32, bool,
                                                                       const OdGiTextStyle*) const {
  notImplemented();
}
OdSmartPtr<OdGsDevice> OdDbBaseDatabasePE::setupActiveLayoutViews(OdGsDevice*, OdRxObject*) const {
  notImplemented();
}
OdSmartPtr<OdGsDevice> OdDbBaseDatabasePE::setupLayoutViews(OdGsDevice*, OdRxObject*,
                                                            const OdDbObjectId&) const {
  notImplemented();
}
// The throw comes before anything is written, so the caller's rectangle keeps the value it had.
// The same holds for the other fallbacks with reference parameters, such as getLayoutViews and its
// two arrays.
void OdDbBaseDatabasePE::setupPlotView(OdGsDeviceRect&, OdGsDevice*, OdRxObject*) const {
  notImplemented();
}
void OdDbBaseDatabasePE::zoomToExtents(const OdGsDeviceRect&, OdGsDevice*, OdRxObject*,
                                       bool) const {
  notImplemented();
}
void OdDbBaseDatabasePE::loadPlotStyleTable(OdGiContext*, OdRxObject*) const {
  notImplemented();
}
void OdDbBaseDatabasePE::getLayoutViews(OdRxObject*, const OdDbObjectId&, OdArray<OdString>&,
                                        OdArray<OdGePoint3d>&) const {
  notImplemented();
}
void OdDbBaseDatabasePE::unsupportedOperation() const {
  notImplemented();
}
OdSmartPtr<OdRxIterator> OdDbBaseDatabasePE::newLayerIterator(OdRxObject*) const {
  notImplemented();
}
OdRxObjectPtr OdDbBaseDatabasePE::currentLayout(OdRxObject*) const {
  notImplemented();
}
void OdDbBaseDatabasePE::setCurrentLayout(OdRxObject*, const OdString&) const {
  notImplemented();
}
OdSmartPtr<OdRxIterator> OdDbBaseDatabasePE::newLayoutIterator(OdRxObject*) const {
  notImplemented();
}
OdRxObjectPtr OdDbBaseDatabasePE::findLayoutNamed(OdRxObject*, const OdString&) const {
  notImplemented();
}
OdDbObjectId OdDbBaseDatabasePE::findLayoutIdNamed(OdRxObject*, const OdString&) const {
  notImplemented();
}
OdRxObjectPtr OdDbBaseDatabasePE::modelLayout(OdRxObject*) const {
  notImplemented();
}
OdJulianDateTime OdDbBaseDatabasePE::getCreationTime(OdRxObject*) const {
  notImplemented();
}
OdJulianDateTime OdDbBaseDatabasePE::getUpdateTime(OdRxObject*) const {
  notImplemented();
}
OdString OdDbBaseDatabasePE::getFingerPrintGuid(OdRxObject*) const {
  notImplemented();
}
OdString OdDbBaseDatabasePE::getVersionGuid(OdRxObject*) const {
  notImplemented();
}
OdInt32 OdDbBaseDatabasePE::getUnits(OdRxObject*) const {
  notImplemented();
}
OdUnitsFormatter* OdDbBaseDatabasePE::unitsFormatter(OdRxObject*) const {
  notImplemented();
}
OdRxObjectPtr OdDbBaseDatabasePE::viewportTableView(OdRxObject*) const {
  notImplemented();
}
OdInt32 OdDbBaseDatabasePE::getMeasurement(OdRxObject*) const {
  notImplemented();
}
// The fallback throws and does not return false, so a caller cannot take "not supported" for "no
// data". Like getTextStyleData and openObject, it gets no database argument, only the id.
bool OdDbBaseDatabasePE::getLinetypeData(const OdDbObjectId&, OdGiLinetype&) const {
  notImplemented();
}
bool OdDbBaseDatabasePE::getTextStyleData(const OdDbObjectId&, OdGiTextStyle&) const {
  notImplemented();
}
OdRxObjectPtr OdDbBaseDatabasePE::openObject(const OdDbObjectId&) const {
  notImplemented();
}
OdInt32 OdDbBaseDatabasePE::getCodePage(OdRxObject*) const {
  notImplemented();
}

OdString OdDbBaseLayerPE::getName(OdRxObject*) const {
  notImplemented();
}
bool OdDbBaseLayerPE::isOff(OdRxObject*) const {
  notImplemented();
}
bool OdDbBaseLayerPE::isFrozen(OdRxObject*) const {
  notImplemented();
}
// The setters fail as loudly as the getters: a silent no-op would let the caller believe that the
// layer had changed.
void OdDbBaseLayerPE::setOff(OdRxObject*, bool) const {
  notImplemented();
}
void OdDbBaseLayerPE::setFrozen(OdRxObject*, bool) const {
  notImplemented();
}
bool OdDbBaseLayerPE::getLinetypeData(OdRxObject*, OdGiLinetype&) const {
  notImplemented();
}

OdString OdDbBaseLayoutPE::getName(OdRxObject*) const {
  notImplemented();
}
bool OdDbBaseLayoutPE::isModelLayout(OdRxObject*) const {
  notImplemented();
}
bool OdDbBaseLayoutPE::printLineweights(OdRxObject*) const {
  notImplemented();
}
bool OdDbBaseLayoutPE::showPlotStyles(OdRxObject*) const {
  notImplemented();
}
OdString OdDbBaseLayoutPE::getCanonicalMediaName(OdRxObject*) const {
  notImplemented();
}
void OdDbBaseLayoutPE::getPlotPaperSize(OdRxObject*, double&, double&) const {
  notImplemented();
}
OdInt32 OdDbBaseLayoutPE::getPlotRotation(OdRxObject*) const {
  notImplemented();
}
double OdDbBaseLayoutPE::getTopMargin(OdRxObject*) const {
  notImplemented();
}
double OdDbBaseLayoutPE::getRightMargin(OdRxObject*) const {
  notImplemented();
}
double OdDbBaseLayoutPE::getBottomMargin(OdRxObject*) const {
  notImplemented();
}
double OdDbBaseLayoutPE::getLeftMargin(OdRxObject*) const {
  notImplemented();
}
OdDbObjectId OdDbBaseLayoutPE::getBlockLayoutId(OdRxObject*) const {
  notImplemented();
}
bool OdDbBaseLayoutPE::isOverallViewportErased(OdRxObject*) const {
  notImplemented();
}
// Despite the OdResult return type the fallback throws, so testing the code alone does not cover a
// layout class without an implementation.
OdResult OdDbBaseLayoutPE::getGeomExtents(OdRxObject*, OdGeExtents3d&) const {
  notImplemented();
}
bool OdDbBaseLayoutPE::useStandardScale(OdRxObject*) const {
  notImplemented();
}
void OdDbBaseLayoutPE::getStdScale(OdRxObject*, double&) const {
  notImplemented();
}
void OdDbBaseLayoutPE::getCustomPrintScale(OdRxObject*, double&, double&) const {
  notImplemented();
}
OdInt32 OdDbBaseLayoutPE::getPlotType(OdRxObject*) const {
  notImplemented();
}
OdString OdDbBaseLayoutPE::getPlotViewName(OdRxObject*) const {
  notImplemented();
}
void OdDbBaseLayoutPE::getPlotWindowArea(OdRxObject*, double&, double&, double&, double&) const {
  notImplemented();
}
void OdDbBaseLayoutPE::getPlotOrigin(OdRxObject*, double&, double&) const {
  notImplemented();
}
void OdDbBaseLayoutPE::getPaperSize(OdRxObject*, double&, double&) const {
  notImplemented();
}
OdInt32 OdDbBaseLayoutPE::getPlotPaperUnits(OdRxObject*) const {
  notImplemented();
}
OdDbObjectId OdDbBaseLayoutPE::getBlockTableRecordId(OdRxObject*) const {
  notImplemented();
}
bool OdDbBaseLayoutPE::getPsLtScale(OdRxObject*) const {
  notImplemented();
}

// There is no rollback. If OdDbBaseHostAppServices, the fourth, throws, the three classes before
// it stay registered and the last two are never reached.
void odDbRegisterBaseRootClasses() {
  OdDbUndoControllerRecord::rxInit();
  OdDbUndoController::rxInit();
  OdDbBaseDatabasePE::rxInit();
  OdDbBaseHostAppServices::rxInit();
  OdDbBaseLayerPE::rxInit();
  OdDbBaseLayoutPE::rxInit();
}

// This is not the exact reverse of the registration: the host services go before the database
// extension, and the layer before the layout. That order works because no class of the six is the
// parent of another. An exception stops the sequence here too, leaving the later classes
// registered.
void odDbUnregisterBaseRootClasses() {
  OdDbBaseHostAppServices::rxUninit();
  OdDbBaseDatabasePE::rxUninit();
  OdDbBaseLayerPE::rxUninit();
  OdDbBaseLayoutPE::rxUninit();
  OdDbUndoController::rxUninit();
  OdDbUndoControllerRecord::rxUninit();
}
