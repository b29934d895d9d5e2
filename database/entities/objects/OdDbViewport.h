#pragma once
// OdDbViewport ("AcDbViewport", DXF "VIEWPORT"): a paper-space viewport, a rectangle on a layout's
// sheet through which the model is shown with its own view, frozen layers, snap, grid and UCS.
// Getters pass the read gate, setters the write gate; a setter that checks its value checks it
// first, so a refused value leaves the object untouched.

#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

class OdDbAnnotationScale;
class OdGiToneOperatorParameters;
class OdGsView;

class OdDbViewport : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbViewport)

public:
  // Standard scale types: 0 fit, 1 custom, 2 = 1:1 … 34 = 1 ft = 1 ft.
  enum StandardScaleType : OdInt32 { kScaleToFit = 0, kCustomScale = 1, kOneToOne = 2 };

  // The viewport entity header record the viewport refers to (read gate); the setter passes the
  // write gate.
  OdDbObjectId vxRecordId() const;
  void setVxRecordId(const OdDbObjectId& recordId);

  // Position in the layout's viewport list from 1, erased ones counted; -1 when not listed,
  // erased or off.
  OdInt16 number() const;
  // Off bit clear and listed among the layout's viewports that are not erased.
  bool isOn() const;
  // Clear or set the off bit and show or hide the bound graphics view; nothing when the viewport
  // already is in that state.
  void setOn();
  void setOff();

  OdGePoint3d centerPoint() const;
  void setCenterPoint(const OdGePoint3d& point);
  // Width, height and view height: OdError 5 for values not above 1e-10.
  double width() const;
  void setWidth(double width);
  double height() const;
  void setHeight(double height);
  OdGePoint3d viewTarget() const;
  void setViewTarget(const OdGePoint3d& target);
  OdGeVector3d viewDirection() const;
  void setViewDirection(const OdGeVector3d& direction);
  double viewHeight() const;
  void setViewHeight(double height);
  OdGePoint2d viewCenter() const;
  void setViewCenter(const OdGePoint2d& point);
  double twistAngle() const;
  void setTwistAngle(double angle);
  double lensLength() const;
  void setLensLength(double length);
  double frontClipDistance() const;
  void setFrontClipDistance(double distance);
  double backClipDistance() const;
  void setBackClipDistance(double distance);
  OdInt16 circleSides() const;
  void setCircleSides(OdInt16 sides);
  double snapAngle() const;
  void setSnapAngle(double angle);
  OdGePoint2d snapBasePoint() const;
  void setSnapBasePoint(const OdGePoint2d& point);
  // A component below 1e-13 makes the call do nothing.
  OdGeVector2d snapIncrement() const;
  void setSnapIncrement(const OdGeVector2d& increment);
  OdInt16 snapIsoPair() const;
  void setSnapIsoPair(OdInt16 pair);
  OdGeVector2d gridIncrement() const;
  void setGridIncrement(const OdGeVector2d& increment);
  OdInt16 gridMajor() const;
  void setGridMajor(OdInt16 major);
  double elevation() const;
  void setElevation(double elevation);
  bool isUcsSavedWithViewport() const;
  void setUcsPerViewport(bool perViewport);
  // Values above 6 are stored as 0.
  OdUInt8 renderMode() const;
  void setRenderMode(OdUInt8 mode);
  OdString plotStyleSheet() const;
  void setPlotStyleSheet(const OdString& name);
  OdDbObjectId visualStyle() const;
  void setVisualStyle(const OdDbObjectId& visualStyleId);
  OdDbObjectId background() const;
  void setBackground(const OdDbObjectId& backgroundId);
  bool isDefaultLightingOn() const;
  void setDefaultLightingOn(bool on);
  OdUInt8 defaultLightingType() const;
  void setDefaultLightingType(OdUInt8 type);
  double brightness() const;
  void setBrightness(double brightness);
  double contrast() const;
  void setContrast(double contrast);
  OdCmColor ambientLightColor() const;
  void setAmbientLightColor(const OdCmColor& color);
  OdInt16 shadePlot() const;
  void setShadePlot(OdInt16 mode);
  OdDbObjectId shadePlotId() const;
  void setShadePlot(OdInt16 mode, const OdDbObjectId& shadePlotId);
  // The bound graphics view (transient); the setter needs only the read gate.
  OdGsView* gsView() const;
  void setGsView(OdGsView* view);

  // Status bits.
  bool isPerspectiveOn() const;
  void setPerspectiveOn();
  void setPerspectiveOff();
  bool isFrontClipOn() const;
  void setFrontClipOn();
  void setFrontClipOff();
  bool isBackClipOn() const;
  void setBackClipOn();
  void setBackClipOff();
  bool isUcsFollowModeOn() const;
  void setUcsFollowModeOn();
  void setUcsFollowModeOff();
  // Bit 0x10 means "front clip not at the eye".
  bool isFrontClipAtEyeOn() const;
  void setFrontClipAtEyeOn();
  void setFrontClipAtEyeOff();
  bool isUcsIconVisible() const;
  void setUcsIconVisible();
  void setUcsIconInvisible();
  bool isUcsIconAtOrigin() const;
  void setUcsIconAtOrigin();
  void setUcsIconAtCorner();
  void setFastZoomOn();
  void setFastZoomOff();
  bool isSnapOn() const;
  void setSnapOn();
  void setSnapOff();
  bool isGridOn() const;
  void setGridOn();
  void setGridOff();
  bool isSnapIsometric() const;
  void setSnapIsometric();
  void setSnapStandard();
  bool hiddenLinesRemoved() const;
  void removeHiddenLines();
  void showHiddenLines();
  bool isGridBoundToLimits() const;
  void setGridBoundToLimits(bool bound);
  bool isGridAdaptive() const;
  void setGridAdaptive(bool adaptive);
  bool isGridSubdivisionRestricted() const;
  void setGridSubdivisionRestricted(bool restricted);
  bool isGridFollow() const;
  void setGridFollow(bool follow);

  // Scales: height / view height; the standard type (1 when none matches).
  double customScale() const;
  void setCustomScale(double scale);
  OdInt32 standardScale() const;
  // Type 0 zooms to fit, 2-34 set the view height; 1 and others raise OdError 5.
  void setStandardScale(OdInt32 type);
  // Zooms the viewport's view to the extents of what it shows (margin factor 1.02).
  void zoomToFit();

  // The UCS stored with the viewport.
  void getUcs(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const;
  // Normalised axes; OdError 148 unless perpendicular; clears the named and base UCS and the type.
  void setUcs(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis);
  void setUcs(const OdDbObjectId& ucsRecordId);
  // The orthographic UCS relative to PUCSBASE (overall viewport) or UCSBASE.
  void setUcs(OdInt32 orthographicView, const OdDbDatabase* database = nullptr);
  bool isUcsOrthographic(OdInt32& orthographicView, const OdDbDatabase* database = nullptr) const;
  OdDbObjectId ucsName() const;

  // The layers frozen in this viewport; freezing adds the ids not listed yet, thawing removes the
  // first occurrence of each.
  bool isLayerFrozenInViewport(const OdDbObjectId& layerId) const;
  void freezeLayersInViewport(const OdArray<OdDbObjectId>& layerIds);
  void thawLayersInViewport(const OdArray<OdDbObjectId>& layerIds);
  void thawAllLayersInViewport();
  // Appends the listed layers that are neither null nor erased.
  void getFrozenLayerList(OdArray<OdDbObjectId>& layerIds) const;

  // The entity whose outline clips the viewport; the viewport is its persistent reactor.
  OdDbObjectId nonRectClipEntityId() const;
  void setNonRectClipEntityId(const OdDbObjectId& clipId);
  bool isNonRectClipOn() const;

  // The annotation scale the viewport records under "ASDK_XREC_ANNOTATION_SCALE_INFO" (with the
  // fallbacks of oddbGetAnnotationScale); null for a viewport in no database.
  OdSmartPtr<OdDbAnnotationScale> annotationScale() const;
  // The tone-operator parameters of the extension dictionary, else the defaults.
  void toneOperatorParameters(OdGiToneOperatorParameters& parameters) const;
  bool isPlotWireframe() const;
  bool isPlotRaster() const;
  // The sun owned by the viewport (read gate); null when it has none.
  OdDbObjectId sunId() const;
  // Adds the sun to the database, owned by the viewport, and keeps its id: OdError 122 without a
  // database, write gate.
  OdDbObjectId setSun(OdDbObject* sun);

  // Filing (OdDbViewportFiling.cpp).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  // An "MVIEW" block among the "ACAD" items is taken into the viewport, the rest stored.
  void setXData(const OdResBuf* xdata) override;

  // Drawing and geometry (OdDbViewportDraw.cpp).
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // The entity traits, then the view traits for viewport traits.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  void subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) override;
  void onErased(const OdDbObject* object, bool erasing = true) override;
  void onModifiedGraphics(const OdDbObject* object) override;

  // A new viewport, or one turned on while unlisted, enters its layout's lists; an edited
  // active viewport of paper space gives the drawing its UCS (the overall one kept in plan
  // view), and the clip entity follows the viewport's erasure.
  void handleClose() override;

protected:
  explicit OdDbViewport(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbViewportPtr = OdSmartPtr<OdDbViewport>;

// Lets VX records read from a file switch their viewports on or off (module start and stop).
void oddbInstallVXViewportSwitch();
void oddbRemoveVXViewportSwitch();

// Lets layer filters ask whether a viewport freezes a layer (module start and stop).
void oddbInstallViewportFrozenLayerTest();
void oddbRemoveViewportFrozenLayerTest();

// 0 for null or a viewport that is not its layout's overall viewport; else the sum of 1 (view
// direction off +Z or twisted), 2 (render mode not 0) and 4 (perspective).
OdUInt32 oddbOverallViewportNonPlanFlags(const OdDbViewport* viewport);
// Puts back what the flags name: plan direction and no twist, render mode 0, no perspective.
void oddbResetOverallViewport(OdDbViewport* viewport, OdUInt32 flags);
// The overall viewport: back to plan view, its UCS to the drawing's paper-space UCS (and its
// layout's), its sun.
void oddbSyncPaperSpaceUcs(OdDbViewport* viewport);
// The active viewport: its UCS to the drawing's model-space UCS; unless quiet, the UCS-follow
// viewports of its layout turn to plan view of a changed UCS. Its sun.
void oddbSyncModelSpaceUcs(OdDbViewport* viewport, bool quiet);
