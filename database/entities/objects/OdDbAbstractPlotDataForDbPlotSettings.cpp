/*
 * Answers plot-data queries for plot settings by casting the object passed in and forwarding to
 * it. The extension adds no fields of its own, so one static instance serves all plot settings,
 * and a second static instance does the same for viewports. The registration pair at the end
 * attaches both instances under the abstract protocol class, and queries through that protocol
 * work only between the two calls.
 */
#include "database/entities/objects/OdDbAbstractPlotDataForDbPlotSettings.h"

#include "database/entities/objects/OdDbAbstractPlotDataForDbViewport.h"
#include "database/entities/objects/OdDbPlotSettings.h"
#include "database/entities/objects/OdDbViewport.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdDbAbstractPlotDataForDbPlotSettings, OdDbAbstractPlotData, nullptr)

namespace {

using PlotData = OdDbAbstractPlotDataForDbPlotSettings;

OdStaticRxObject<OdDbAbstractPlotDataForDbPlotSettings> g_plotSettingsData;
OdStaticRxObject<OdDbAbstractPlotDataForDbViewport> g_viewportData;

OdSmartPtr<OdDbPlotSettings> settings(const OdRxObject* object) {
  return OdDbPlotSettings::castChecked(object);
}

// The protocol's setters return nothing, so a refused result can reach the caller only as an
// exception.
void raiseUnlessOk(OdResult result) {
  if (result != eOk)
    throw OdError(result);
}

} // namespace

bool PlotData::useStandardScale(const OdRxObject* object) const {
  return settings(object)->useStandardScale();
}

// A print scale of 1 to 50 comes back as 0.02.
double PlotData::customScale(const OdRxObject* object) const {
  double numerator = 1.0;
  double denominator = 1.0;
  settings(object)->getCustomPrintScale(numerator, denominator);
  return numerator / denominator;
}

// The cast is kept for its class check alone; the scale passed in is dropped.
void PlotData::setCustomScale(OdRxObject* object, double) const {
  settings(object);
}

OdInt32 PlotData::stdScaleType(const OdRxObject* object) const {
  return settings(object)->stdScaleType();
}

void PlotData::setStdScaleType(OdRxObject* object, OdInt32) const {
  settings(object);
}

OdString PlotData::plotStyleSheet(const OdRxObject* object) const {
  return settings(object)->getCurrentStyleSheet();
}

void PlotData::setPlotStyleSheet(OdRxObject* object, const OdString&) const {
  settings(object);
}

OdInt32 PlotData::shadePlot(const OdRxObject* object) const {
  return settings(object)->shadePlot();
}

void PlotData::setShadePlot(OdRxObject* object, OdInt32 mode,
                            const OdDbObjectId& shadePlotId) const {
  raiseUnlessOk(settings(object)->setShadePlot(OdDbPlotSettings::ShadePlotType(mode), shadePlotId));
}

void PlotData::setShadePlot(OdRxObject* object, OdInt32 mode) const {
  raiseUnlessOk(settings(object)->setShadePlot(OdDbPlotSettings::ShadePlotType(mode)));
}

OdDbObjectId PlotData::shadePlotId(const OdRxObject* object) const {
  return settings(object)->shadePlotId();
}

bool PlotData::plotHidden(const OdRxObject* object) const {
  return settings(object)->plotHidden();
}

void PlotData::setPlotHidden(OdRxObject* object, bool hidden) const {
  settings(object)->setPlotHidden(hidden);
}

bool PlotData::isPlotWireframe(const OdRxObject* object) const {
  return settings(object)->isPlotWireframe();
}

bool PlotData::isPlotAsRaster(const OdRxObject* object) const {
  return settings(object)->isPlotAsRaster();
}

bool PlotData::isModelType(const OdRxObject* object) const {
  return settings(object)->modelType();
}

void PlotData::setModelType(OdRxObject* object, bool modelType) const {
  settings(object)->setModelType(modelType);
}

// The base class goes first because the other two name it as their parent. Each catch undoes only
// what has succeeded: if the viewport class fails, the inner one unregisters the plot-settings
// class and the rethrow lets the outer one unregister the base.
void oddbRegisterPlotDataExtensions() {
  OdDbAbstractPlotData::rxInit();
  try {
    OdDbAbstractPlotDataForDbPlotSettings::rxInit();
    try {
      OdDbAbstractPlotDataForDbViewport::rxInit();
    } catch (...) {
      OdDbAbstractPlotDataForDbPlotSettings::rxUninit();
      throw;
    }
  } catch (...) {
    OdDbAbstractPlotData::rxUninit();
    throw;
  }
  // Attached after the try blocks, once all three classes exist, so the rollback has no extension
  // to detach. The host classes must be registered by now, as their descriptors are used without a
  // null check.
  OdDbPlotSettings::classDescriptor()->attachExtension(OdDbAbstractPlotData::classDescriptor(),
                                                       &g_plotSettingsData);
  OdDbViewport::classDescriptor()->attachExtension(OdDbAbstractPlotData::classDescriptor(),
                                                   &g_viewportData);
}

void oddbUnregisterPlotDataExtensions() {
  // The null checks let the stop run when a host class is already gone. Detaching needs the
  // protocol's descriptor, so it comes before the classes are unregistered.
  if (OdRxClass* viewports = OdDbViewport::classDescriptor())
    viewports->detachExtension(OdDbAbstractPlotData::classDescriptor());
  if (OdRxClass* plotSettings = OdDbPlotSettings::classDescriptor())
    plotSettings->detachExtension(OdDbAbstractPlotData::classDescriptor());
  OdDbAbstractPlotDataForDbViewport::rxUninit();
  OdDbAbstractPlotDataForDbPlotSettings::rxUninit();
  OdDbAbstractPlotData::rxUninit();
}
