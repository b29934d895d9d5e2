#pragma once
// The plot-data extension of paper-space viewports: their scale in the plot-settings numbering of
// standard scales, style sheet, shade plot and hide plot. A viewport's settings count as model
// space.

#include "database/core/symboltables/OdDbAbstractPlotData.h"

class OdDbAbstractPlotDataForDbViewport : public OdDbAbstractPlotData {
  OD_RX_DECLARE_CLASS(OdDbAbstractPlotDataForDbViewport);

public:
  // False only for a custom scale (viewport type 1).
  bool useStandardScale(const OdRxObject* object) const override;
  double customScale(const OdRxObject* object) const override;
  void setCustomScale(OdRxObject* object, double scale) const override;
  // The viewport's type translated to the plot-settings numbering (16 for 1:1).
  OdInt32 stdScaleType(const OdRxObject* object) const override;
  // The plot-settings type translated to the viewport's; 33 sets the custom scale 0.001, an
  // unknown type 1:1.
  void setStdScaleType(OdRxObject* object, OdInt32 type) const override;
  OdString plotStyleSheet(const OdRxObject* object) const override;
  void setPlotStyleSheet(OdRxObject* object, const OdString& styleSheet) const override;
  OdInt32 shadePlot(const OdRxObject* object) const override;
  void setShadePlot(OdRxObject* object, OdInt32 mode,
                    const OdDbObjectId& shadePlotId) const override;
  void setShadePlot(OdRxObject* object, OdInt32 mode) const override;
  OdDbObjectId shadePlotId(const OdRxObject* object) const override;
  bool plotHidden(const OdRxObject* object) const override;
  void setPlotHidden(OdRxObject* object, bool hidden) const override;
  bool isPlotWireframe(const OdRxObject* object) const override;
  bool isPlotAsRaster(const OdRxObject* object) const override;
  // Always true; the setter changes nothing.
  bool isModelType(const OdRxObject* object) const override;
  void setModelType(OdRxObject* object, bool modelType) const override;
};

// The viewport's standard scale type in the plot-settings numbering, and back (the viewport type
// to set; -1 for plot-settings type 33, which is the custom scale 0.001).
OdInt32 oddbViewportScaleToPlotScale(OdInt32 viewportType);
OdInt32 oddbPlotScaleToViewportScale(OdInt32 plotType);
