/*
 * Answers plot-data queries for viewports by casting the object and forwarding to the viewport.
 * Viewports number their standard scales differently from plot settings, so reads and writes of
 * the scale type pass through a pair of translation functions that shift whole ranges of numbers.
 */
#include "database/entities/objects/OdDbAbstractPlotDataForDbViewport.h"

#include "database/entities/objects/OdDbViewport.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdDbAbstractPlotDataForDbViewport, OdDbAbstractPlotData, nullptr)

namespace {

using PlotData = OdDbAbstractPlotDataForDbViewport;

OdDbViewportPtr viewport(const OdRxObject* object) {
  return OdDbViewport::castChecked(object);
}

} // namespace

// Each range moves by a fixed offset: 3 to 18 become 17 to 32, 19 to 30 become 1 to 12, and 32 to
// 34 become 13 to 15.
OdInt32 oddbViewportScaleToPlotScale(OdInt32 viewportType) {
  if (viewportType == 0)
    return 0;
  if (viewportType >= 3 && viewportType <= 18)
    return viewportType + 14;
  if (viewportType >= 19 && viewportType <= 30)
    return viewportType - 18;
  if (viewportType == 31)
    return 34;
  if (viewportType >= 32 && viewportType <= 34)
    return viewportType - 19;
  // Type 2 (1:1) ends here, but so do the custom type 1 and numbers outside the ranges. A result
  // of 16 therefore does not prove a 1:1 scale; useStandardScale tells the custom case apart.
  return 16;
}

// Reverses the function above for 0 to 34 except 33: plot type 5 gives viewport type 23, and 23
// gives 5 back.
OdInt32 oddbPlotScaleToViewportScale(OdInt32 plotType) {
  if (plotType == 0)
    return 0;
  if (plotType >= 1 && plotType <= 12)
    return plotType + 18;
  if (plotType >= 13 && plotType <= 15)
    return plotType + 19;
  if (plotType >= 17 && plotType <= 32)
    return plotType - 14;
  // A marker, not a viewport type: callers must test for it before setting a standard scale.
  if (plotType == 33)
    return -1;
  if (plotType == 34)
    return 31;
  return 2;
}

bool PlotData::useStandardScale(const OdRxObject* object) const {
  return viewport(object)->standardScale() != OdDbViewport::kCustomScale;
}
double PlotData::customScale(const OdRxObject* object) const {
  return viewport(object)->customScale();
}
void PlotData::setCustomScale(OdRxObject* object, double scale) const {
  viewport(object)->setCustomScale(scale);
}
OdInt32 PlotData::stdScaleType(const OdRxObject* object) const {
  return oddbViewportScaleToPlotScale(viewport(object)->standardScale());
}
void PlotData::setStdScaleType(OdRxObject* object, OdInt32 type) const {
  const OdDbViewportPtr vp = viewport(object);
  const OdInt32 viewportType = oddbPlotScaleToViewportScale(type);
  if (viewportType < 0)
    vp->setCustomScale(0.001);
  else
    vp->setStandardScale(viewportType);
}
OdString PlotData::plotStyleSheet(const OdRxObject* object) const {
  return viewport(object)->plotStyleSheet();
}
void PlotData::setPlotStyleSheet(OdRxObject* object, const OdString& styleSheet) const {
  viewport(object)->setPlotStyleSheet(styleSheet);
}
OdInt32 PlotData::shadePlot(const OdRxObject* object) const {
  return viewport(object)->shadePlot();
}
void PlotData::setShadePlot(OdRxObject* object, OdInt32 mode,
                            const OdDbObjectId& shadePlotId) const {
  // The viewport takes a 16-bit mode, so only values in that range arrive unchanged.
  viewport(object)->setShadePlot(OdInt16(mode), shadePlotId);
}
void PlotData::setShadePlot(OdRxObject* object, OdInt32 mode) const {
  viewport(object)->setShadePlot(OdInt16(mode));
}
OdDbObjectId PlotData::shadePlotId(const OdRxObject* object) const {
  return viewport(object)->shadePlotId();
}
bool PlotData::plotHidden(const OdRxObject* object) const {
  return viewport(object)->hiddenLinesRemoved();
}
void PlotData::setPlotHidden(OdRxObject* object, bool hidden) const {
  const OdDbViewportPtr vp = viewport(object);
  hidden ? vp->removeHiddenLines() : vp->showHiddenLines();
}
bool PlotData::isPlotWireframe(const OdRxObject* object) const {
  return viewport(object)->isPlotWireframe();
}
bool PlotData::isPlotAsRaster(const OdRxObject* object) const {
  return viewport(object)->isPlotRaster();
}
bool PlotData::isModelType(const OdRxObject* object) const {
  // Called for its class check alone; the answer is the same for all viewports.
  viewport(object);
  return true;
}
void PlotData::setModelType(OdRxObject* object, bool) const {
  viewport(object);
}
