#pragma once
// The plot-data extension: the plot settings of a layout and the plot properties of a paper-space
// viewport read and copied through one interface (scale, style sheet, shade plot, hide plot).
// Every operation takes the object first.

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbAbstractPlotData : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbAbstractPlotData);

public:
  // Copies from a source with this extension (OdError_NotThatKindOfClass otherwise): its standard
  // scale type when it uses one, else its custom scale; its style sheet; its shade plot with its
  // object; its hide-plot flag. The model-type flag is not copied.
  virtual void setPropsFrom(OdRxObject* object, const OdRxObject* source) const;
  virtual bool useStandardScale(const OdRxObject* object) const = 0;
  virtual double customScale(const OdRxObject* object) const = 0;
  virtual void setCustomScale(OdRxObject* object, double scale) const = 0;
  // Plot-settings numbering: 0 scaled to fit, 16 1:1.
  virtual OdInt32 stdScaleType(const OdRxObject* object) const = 0;
  virtual void setStdScaleType(OdRxObject* object, OdInt32 type) const = 0;
  virtual OdString plotStyleSheet(const OdRxObject* object) const = 0;
  virtual void setPlotStyleSheet(OdRxObject* object, const OdString& styleSheet) const = 0;
  // 0 as displayed, 1 wireframe, 2 hidden, 3 rendered, 4 visual style, 5 render preset.
  virtual OdInt32 shadePlot(const OdRxObject* object) const = 0;
  virtual void setShadePlot(OdRxObject* object, OdInt32 mode,
                            const OdDbObjectId& shadePlotId) const = 0;
  virtual void setShadePlot(OdRxObject* object, OdInt32 mode) const = 0;
  virtual OdDbObjectId shadePlotId(const OdRxObject* object) const = 0;
  virtual bool plotHidden(const OdRxObject* object) const = 0;
  virtual void setPlotHidden(OdRxObject* object, bool hidden) const = 0;
  virtual bool isPlotWireframe(const OdRxObject* object) const = 0;
  virtual bool isPlotAsRaster(const OdRxObject* object) const = 0;
  virtual bool isModelType(const OdRxObject* object) const = 0;
  virtual void setModelType(OdRxObject* object, bool modelType) const = 0;
};
using OdDbAbstractPlotDataPtr = OdSmartPtr<OdDbAbstractPlotData>;
