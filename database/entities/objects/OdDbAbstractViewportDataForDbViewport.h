#pragma once
// The view protocol extension of paper-space viewports: the viewport's stored view as a camera
// (its width follows from its paper size), its drafting aids, and its extents measured with a
// temporary graphics view. A static singleton attached to OdDbViewport at the database module's
// start-up, for both protocols.

#include "database/core/symboltables/OdAbstractViewPE.h"

class OdDbObject;

class OdDbAbstractViewportDataForDbViewport : public OdDbAbstractViewportData {
  OD_RX_DECLARE_CLASS(OdDbAbstractViewportDataForDbViewport);

public:
  // A viewport fills its own rectangle: (0, 0)..(1, 1), and setViewport changes nothing.
  OdGePoint2d lowerLeftCorner(const OdRxObject* object) const override;
  OdGePoint2d upperRightCorner(const OdRxObject* object) const override;
  void setViewport(OdRxObject* object, const OdGePoint2d& lowerLeft,
                   const OdGePoint2d& upperRight) const override;
  // The stored target moved by the view centre in the view plane.
  OdGePoint3d target(const OdRxObject* object) const override;
  // (0, 0, 1) for a zero direction.
  OdGeVector3d direction(const OdRxObject* object) const override;
  OdGeVector3d upVector(const OdRxObject* object) const override;
  // Paper width × view height / paper height; 0 for a flat viewport.
  double fieldWidth(const OdRxObject* object) const override;
  double fieldHeight(const OdRxObject* object) const override;
  bool isPerspective(const OdRxObject* object) const override;
  OdGeVector2d viewOffset(const OdRxObject* object) const override;
  double viewTwist(const OdRxObject* object) const override;
  using OdAbstractViewPE::setView;
  // The overall viewport keeps its target at the origin and takes the field as its paper size;
  // another viewport grows its view height until the field width fits its rectangle.
  void setView(OdRxObject* object, const OdGePoint3d& target, const OdGeVector3d& direction,
               const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
               bool perspective, const OdGeVector2d& viewOffset) const override;
  void setLensLength(OdRxObject* object, double lensLength) const override;
  double lensLength(const OdRxObject* object) const override;
  bool isFrontClipOn(const OdRxObject* object) const override;
  void setFrontClipOn(OdRxObject* object, bool on) const override;
  bool isBackClipOn(const OdRxObject* object) const override;
  void setBackClipOn(OdRxObject* object, bool on) const override;
  bool isFrontClipAtEyeOn(const OdRxObject* object) const override;
  void setFrontClipAtEyeOn(OdRxObject* object, bool on) const override;
  double frontClipDistance(const OdRxObject* object) const override;
  void setFrontClipDistance(OdRxObject* object, double distance) const override;
  double backClipDistance(const OdRxObject* object) const override;
  void setBackClipDistance(OdRxObject* object, double distance) const override;
  void setRenderMode(OdRxObject* object, OdUInt8 renderMode) const override;
  OdUInt8 renderMode(const OdRxObject* object) const override;
  void setVisualStyle(OdRxObject* object, const OdDbObjectId& visualStyleId) const override;
  OdDbObjectId visualStyle(const OdRxObject* object) const override;
  void setBackground(OdRxObject* object, const OdDbObjectId& backgroundId) const override;
  OdDbObjectId background(const OdRxObject* object) const override;
  // The listed layers that are neither null nor erased; setting thaws all, then freezes these.
  void frozenLayers(const OdRxObject* object, OdArray<OdDbObjectId>& layers) const override;
  void setFrozenLayers(OdRxObject* object, const OdArray<OdDbObjectId>& layers) const override;
  bool isUcsDefined(const OdRxObject* object) const override;
  // The stored type while the UCS is saved with the viewport, else 0.
  OdInt32 isUcsOrthographic(const OdRxObject* object, const OdDbDatabase* database) const override;
  using OdAbstractViewPE::setUcs;
  void setUcs(OdRxObject* object, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
              const OdGeVector3d& yAxis) const override;
  void setUcs(OdRxObject* object, const OdDbObjectId& ucsId) const override;
  void setUcs(OdRxObject* object, OdInt32 orthographicType,
              const OdDbDatabase* database) const override;
  // The viewport's own UCS while saved with it (or without a database), else the drawing's:
  // paper space for the overall viewport, model space for the others.
  OdDbObjectId ucsName(const OdRxObject* object) const override;
  void getUcs(const OdRxObject* object, OdGePoint3d& origin, OdGeVector3d& xAxis,
              OdGeVector3d& yAxis) const override;
  double elevation(const OdRxObject* object) const override;
  void setElevation(OdRxObject* object, double elevation) const override;
  // What the viewport shows (paper space for the overall viewport), measured in its eye
  // coordinates by a device-less view of the graphics system; the limits when that measures
  // nothing or the graphics system is missing. Always true. OdError 122 without a database.
  bool viewExtents(const OdRxObject* object, OdGeBoundBlock3d& extents) const override;
  // The view's extents grown by the frames of the layout's floating viewports when this is the
  // overall viewport.
  bool extentsWithViewports(const OdRxObject* object, OdGeBoundBlock3d& extents) const override;
  // The overall viewport's layout, opened in the mode; another viewport itself; null for a
  // viewport not owned by a block.
  OdRxObjectPtr openPlotDataObject(const OdRxObject* object,
                                   OdDb::OpenMode openMode) const override;
  // The layout of the paper space that owns the viewport; null when it is not owned by a block.
  OdDbObjectId layoutId(const OdRxObject* object) const override;
  bool isUcsSavedWithViewport(const OdRxObject* object) const override;
  void setUcsPerViewport(OdRxObject* object, bool saved) const override;
  bool isUcsFollowModeOn(const OdRxObject* object) const override;
  void setUcsFollowModeOn(OdRxObject* object, bool on) const override;
  OdUInt16 circleSides(const OdRxObject* object) const override;
  void setCircleSides(OdRxObject* object, OdUInt16 sides) const override;
  bool isGridOn(const OdRxObject* object) const override;
  void setGridOn(OdRxObject* object, bool on) const override;
  OdGeVector2d gridIncrement(const OdRxObject* object) const override;
  void setGridIncrement(OdRxObject* object, const OdGeVector2d& increment) const override;
  bool isGridBoundToLimits(const OdRxObject* object) const override;
  void setGridBoundToLimits(OdRxObject* object, bool bound) const override;
  bool isGridAdaptive(const OdRxObject* object) const override;
  void setGridAdaptive(OdRxObject* object, bool adaptive) const override;
  bool isGridSubdivisionRestricted(const OdRxObject* object) const override;
  void setGridSubdivisionRestricted(OdRxObject* object, bool restricted) const override;
  bool isGridFollow(const OdRxObject* object) const override;
  void setGridFollow(OdRxObject* object, bool follow) const override;
  OdInt16 gridMajor(const OdRxObject* object) const override;
  void setGridMajor(OdRxObject* object, OdInt16 gridMajor) const override;
  bool iconEnabled(const OdRxObject* object) const override;
  void setIconEnabled(OdRxObject* object, bool enabled) const override;
  bool iconAtOrigin(const OdRxObject* object) const override;
  void setIconAtOrigin(OdRxObject* object, bool atOrigin) const override;
  bool isSnapOn(const OdRxObject* object) const override;
  void setSnapOn(OdRxObject* object, bool on) const override;
  bool isIsometricSnap(const OdRxObject* object) const override;
  void setIsometricSnap(OdRxObject* object, bool isometric) const override;
  double snapAngle(const OdRxObject* object) const override;
  void setSnapAngle(OdRxObject* object, double angle) const override;
  OdGePoint2d snapBase(const OdRxObject* object) const override;
  void setSnapBase(OdRxObject* object, const OdGePoint2d& base) const override;
  OdGeVector2d snapIncrement(const OdRxObject* object) const override;
  void setSnapIncrement(OdRxObject* object, const OdGeVector2d& increment) const override;
  OdInt16 snapIsoPair(const OdRxObject* object) const override;
  void setSnapIsoPair(OdRxObject* object, OdInt16 pair) const override;
  OdGsView* gsView(const OdRxObject* object) const override;
  void setGsView(OdRxObject* object, OdGsView* view) const override;
};

// Measures what the view of the object shows with a device-less view of the graphics system
// ("OdGsViewImpl" of "VO_Do.dll"; OdError 254 when the module does not register it), a temporary
// drawing context bound to the object's database without a reactor, and the block; the module,
// view and context are held for the call only. For an object other than a paper-space viewport,
// where a view of a graphics model that caches the block shows it, the block's world extents come
// from that view's cache instead of a pass over every entity. False, nothing measured, when the
// module cannot be loaded. The view measurer of the record extensions.
bool oddbMeasureViewExtents(const OdDbObject* object, const OdDbObjectId& blockId,
                            OdGeBoundBlock3d& extents, OdGeMatrix3d& worldToEye);

// When the viewport object is a layout's overall viewport: the extents (in the eye coordinates of
// the matrix source's view) grown by the frame corners of the layout's other viewports; false
// when its layout does not open as one. True, the extents unchanged, for any other object.
bool oddbAddFloatingViewportFrames(const OdRxObject* viewportObject, const OdRxObject* matrixSource,
                                   OdGeBoundBlock3d& extents);

// Registers the class (OdError 312 when registered already) and attaches the extension to
// OdDbViewport for both protocols; the reverse detaches and unregisters (254).
void oddbRegisterViewportViewExtension();
void oddbUnregisterViewportViewExtension();
