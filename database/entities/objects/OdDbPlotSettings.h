#pragma once
// OdDbPlotSettings ("AcDbPlotSettings", DXF "PLOTSETTINGS"): one page set-up: the plot device
// and paper with its size and unprintable margins (millimetres), what is plotted (plot type,
// window, view), where and how large it lands (origin, rotation, standard or custom scale), the
// plot-style table, the shade-plot options and the plot flags. The layout derives from it and
// files its own data after these fields. Its values are changed by the plot settings validator,
// which writes the fields directly; the object itself sets only the flags and the shade plot.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdGePoint2d;

class OdDbPlotSettings : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbPlotSettings)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Bits of the plot flags; the others are filed unchanged.
  enum PlotFlags : OdUInt16 {
    kShowPlotStyles = 0x2,
    kPlotCentered = 0x4,
    kPlotHidden = 0x8,
    kUseStandardScale = 0x10,
    kPlotPlotStyles = 0x20,
    kScaleLineweights = 0x40,
    kPrintLineweights = 0x80,
    kDrawViewportsFirst = 0x200, // paper space plots last
    kModelType = 0x400,
    kZoomToPaperOnUpdate = 0x1000,
    kDefaultFlags = 0x2B0,
  };
  enum PlotPaperUnits : OdInt16 { kInches = 0, kMillimeters = 1, kPixels = 2 };
  // Quarter turns.
  enum PlotRotation : OdInt16 { k0degrees = 0, k90degrees = 1, k180degrees = 2, k270degrees = 3 };
  enum PlotType : OdInt16 {
    kDisplay = 0,
    kExtents = 1,
    kLimits = 2,
    kView = 3,
    kWindow = 4,
    kLayout = 5,
  };
  enum ShadePlotType : OdInt16 {
    kAsDisplayed = 0,
    kWireframe = 1,
    kHidden = 2,
    kRendered = 3,
    kVisualStyle = 4,
    kRenderPreset = 5,
  };
  enum ShadePlotResLevel : OdInt16 {
    kDraft = 0,
    kPreview = 1,
    kNormal = 2,
    kPresentation = 3,
    kMaximum = 4,
    kCustom = 5,
  };
  // Standard scale types of the plot settings: 0 scaled to fit, 16 1:1.
  enum StdScaleType : OdInt16 { kScaleToFit = 0, k1_1 = 16 };
  // The device name that stands for no device.
  static const OdChar* const kNoDevice;

  // Getters: read gate (61).
  void paperMargins(double& left, double& bottom, double& right, double& top) const;
  void paperSize(double& width, double& height) const;
  void getPlotPaperSize(double& width, double& height) const { paperSize(width, height); }
  OdString canonicalMediaName() const;
  void plotOrigin(double& x, double& y) const;
  PlotPaperUnits paperUnits() const;
  PlotRotation plotRotation() const;
  PlotType plotType() const;
  StdScaleType standardScaleType() const;
  StdScaleType stdScaleType() const { return standardScaleType(); }
  void plotWindow(double& lowerLeftX, double& lowerLeftY, double& upperRightX,
                  double& upperRightY) const;
  void customScale(double& numerator, double& denominator) const;
  void getCustomPrintScale(double& numerator, double& denominator) const {
    customScale(numerator, denominator);
  }
  double standardScaleFactor() const;
  OdString styleSheetName() const;
  OdString getCurrentStyleSheet() const { return styleSheetName(); }
  double leftMargin() const;
  // "None" for the device "none_device" (any letter case).
  OdString plotDeviceName() const;
  // The name of the plot view's record; empty when there is none or it does not open.
  OdString plotViewName() const;
  OdDbObjectId plotViewId() const;
  void paperImageOrigin(double& x, double& y) const;
  OdUInt16 plotFlags() const;

  // The flags: getters read, setters pass the write gate (62) and set or clear their bit.
  bool isShowPlotStyles() const;
  void setShowPlotStyles(bool on);
  bool isPlotCentered() const;
  bool isPlotHidden() const;
  bool plotHidden() const { return isPlotHidden(); }
  void setPlotHidden(bool on);
  bool isUseStandardScale() const;
  bool useStandardScale() const { return isUseStandardScale(); }
  bool isPlotWithStyles() const;
  void setPlotWithStyles(bool on);
  bool isScaleLineweights() const;
  void setScaleLineweights(bool on);
  bool isPrintLineweights() const;
  void setPrintLineweights(bool on);
  bool isPaperSpaceLast() const;
  void setPaperSpaceLast(bool on);
  bool isModelLayout() const;
  bool modelType() const { return isModelLayout(); }
  void setModelLayout(bool on);
  void setModelType(bool on) { setModelLayout(on); }

  // Write gate.
  void setPaperImageOrigin(double x, double y);

  // Shade plot.
  ShadePlotType shadePlotMode() const;
  ShadePlotType shadePlot() const { return shadePlotMode(); }
  // 5 (eInvalidInput) for modes 4 and 5, which need an object, and nothing changes; else the mode
  // is stored, the shade plot object cleared, and 0 returned.
  OdResult setShadePlotMode(ShadePlotType mode);
  OdResult setShadePlot(ShadePlotType mode) { return setShadePlotMode(mode); }
  // Stores the mode, whatever it is, and the object; 0.
  OdResult setShadePlotMode(ShadePlotType mode, const OdDbObjectId& shadePlotId);
  OdResult setShadePlot(ShadePlotType mode, const OdDbObjectId& shadePlotId) {
    return setShadePlotMode(mode, shadePlotId);
  }
  ShadePlotResLevel shadePlotResolution() const;
  // Any level is stored.
  void setShadePlotResolution(ShadePlotResLevel level);
  OdInt16 shadePlotDpi() const;
  // OdError 4 unless the level is custom (5), 5 below 100.
  void setShadePlotDpi(OdInt16 dpi);
  OdDbObjectId shadePlotObjectId() const;
  OdDbObjectId shadePlotId() const { return shadePlotObjectId(); }
  // True without a valid shade plot object, false for render settings; for a visual style true
  // when it plots as wire frame (type 4 or 5, or no face lighting with isolines as edges).
  // OdError_NotThatKindOfClass for an object of another class.
  bool isWireframePlot() const;
  bool isPlotWireframe() const { return isWireframePlot(); }
  bool isRasterPlot() const { return !isWireframePlot(); }
  bool isPlotAsRaster() const { return isRasterPlot(); }

  // The object base's fields and the plot settings of another plot settings object, copied
  // through an in-memory copy filer (a layout gives its page set-up). OdError 20 for null, 39 for
  // another class.
  void copyFromObject(const OdRxObject* source) override;

  // Registers the plot configuration dependency when it is not yet registered.
  void handleClose() override;
  // Removes the plot configuration dependency when erasing, adds it back when un-erasing.
  OdResult handleErase(bool erasing) override;
  // Removes the plot configuration dependency.
  void handOverDataTo(OdDbObject* newObject) override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbPlotSettings(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbPlotSettingsPtr = OdSmartPtr<OdDbPlotSettings>;
