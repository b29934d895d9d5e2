/*
 * Copies plot settings between two objects by reading through the source's own extension and
 * writing through the virtual setters of this one.
 */
#include "database/core/symboltables/OdDbAbstractPlotData.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbAbstractPlotData, OdRxObject, nullptr)

void OdDbAbstractPlotData::setPropsFrom(OdRxObject* object, const OdRxObject* source) const {
  const OdDbAbstractPlotDataPtr from = OdDbAbstractPlotData::castChecked(source);
  // One scale form is written, not both.
  if (from->useStandardScale(source))
    setStdScaleType(object, from->stdScaleType(source));
  else
    setCustomScale(object, from->customScale(source));
  setPlotStyleSheet(object, from->plotStyleSheet(source));
  setShadePlot(object, from->shadePlot(source), from->shadePlotId(source));
  setPlotHidden(object, from->plotHidden(source));
}
