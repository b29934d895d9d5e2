#pragma once
// The plot-data extension of plot settings (and through them of layouts). The scale and
// style-sheet setters change nothing: a layout's scale and sheet are set through the layout.

#include "database/core/symboltables/OdDbAbstractPlotData.h"

class OdDbAbstractPlotDataForDbPlotSettings : public OdDbAbstractPlotData {
  OD_RX_DECLARE_CLASS(OdDbAbstractPlotDataForDbPlotSettings);

public:
  bool useStandardScale(const OdRxObject* object) const override;
  // Numerator over denominator.
  double customScale(const OdRxObject* object) const override;
  void setCustomScale(OdRxObject* object, double scale) const override;
  OdInt32 stdScaleType(const OdRxObject* object) const override;
  void setStdScaleType(OdRxObject* object, OdInt32 type) const override;
  OdString plotStyleSheet(const OdRxObject* object) const override;
  void setPlotStyleSheet(OdRxObject* object, const OdString& styleSheet) const override;
  OdInt32 shadePlot(const OdRxObject* object) const override;
  // A result the plot settings refuse (5 for modes 4 and 5 without an object) is raised as
  // OdError with that code.
  void setShadePlot(OdRxObject* object, OdInt32 mode,
                    const OdDbObjectId& shadePlotId) const override;
  void setShadePlot(OdRxObject* object, OdInt32 mode) const override;
  OdDbObjectId shadePlotId(const OdRxObject* object) const override;
  bool plotHidden(const OdRxObject* object) const override;
  void setPlotHidden(OdRxObject* object, bool hidden) const override;
  bool isPlotWireframe(const OdRxObject* object) const override;
  bool isPlotAsRaster(const OdRxObject* object) const override;
  bool isModelType(const OdRxObject* object) const override;
  void setModelType(OdRxObject* object, bool modelType) const override;
};

// Registers "OdDbAbstractPlotData", "OdDbAbstractPlotDataForDbPlotSettings" and
// "OdDbAbstractPlotDataForDbViewport" (312 when registered already) and attaches the extensions
// to OdDbPlotSettings and OdDbViewport; the stop detaches and unregisters backwards (254).
void oddbRegisterPlotDataExtensions();
void oddbUnregisterPlotDataExtensions();
