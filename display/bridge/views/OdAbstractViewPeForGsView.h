#pragma once
// The view extension of graphics views: a viewport's or view record's view is copied into the
// graphics view that draws it (and back) through one OdAbstractViewPE. Attached to OdGsView by
// the bridge module.

#include "database/core/symboltables/OdAbstractViewPE.h"

class OdAbstractViewPeForGsView : public OdAbstractViewPE {
  OD_RX_DECLARE_CLASS(OdAbstractViewPeForGsView);

public:
  // The first and second corner of the view's two-point viewport.
  OdGePoint2d lowerLeftCorner(const OdRxObject* object) const override;
  OdGePoint2d upperRightCorner(const OdRxObject* object) const override;
  void setViewport(OdRxObject* object, const OdGePoint2d& lowerLeft,
                   const OdGePoint2d& upperRight) const override;
  OdGePoint3d target(const OdRxObject* object) const override;
  // Position minus target.
  OdGeVector3d direction(const OdRxObject* object) const override;
  OdGeVector3d upVector(const OdRxObject* object) const override;
  double fieldWidth(const OdRxObject* object) const override;
  double fieldHeight(const OdRxObject* object) const override;
  bool isPerspective(const OdRxObject* object) const override;
  // Always (0, 0): a graphics view looks at the centre of its field.
  OdGeVector2d viewOffset(const OdRxObject* object) const override;
  // The angle from up × direction to the direction's perpendicular, measured about the
  // direction (0..2π).
  double viewTwist(const OdRxObject* object) const override;
  // The source's render mode and visual style (while plotting, those its plot data's shade plot
  // asks for), then the shared copy; a source clipping at its eye gives the front clip the length
  // of its direction.
  void setView(OdRxObject* object, const OdRxObject* source) const override;
  // The eye is target + direction; for |target| > 1 and |direction| / |target| within ±1e-7 the
  // direction is stretched to |target|. A zero direction is taken as (0, 0, 1). The offset is
  // not used.
  void setView(OdRxObject* object, const OdGePoint3d& target, const OdGeVector3d& direction,
               const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
               bool perspective, const OdGeVector2d& viewOffset = OdGeVector2d()) const override;
  void setLensLength(OdRxObject* object, double lensLength) const override;
  double lensLength(const OdRxObject* object) const override;
  bool isFrontClipOn(const OdRxObject* object) const override;
  void setFrontClipOn(OdRxObject* object, bool on) const override;
  bool isBackClipOn(const OdRxObject* object) const override;
  void setBackClipOn(OdRxObject* object, bool on) const override;
  // A graphics view never clips at its eye: false, and the setter does nothing.
  bool isFrontClipAtEyeOn(const OdRxObject* object) const override;
  void setFrontClipAtEyeOn(OdRxObject* object, bool on) const override;
  double frontClipDistance(const OdRxObject* object) const override;
  void setFrontClipDistance(OdRxObject* object, double distance) const override;
  double backClipDistance(const OdRxObject* object) const override;
  void setBackClipDistance(OdRxObject* object, double distance) const override;
  // Modes 0 to 6 go to the view's mode; others change nothing.
  void setRenderMode(OdRxObject* object, OdUInt8 renderMode) const override;
  // The view's mode when it is 1 to 6, else 0.
  OdUInt8 renderMode(const OdRxObject* object) const override;
  void setVisualStyle(OdRxObject* object, const OdDbObjectId& visualStyleId) const override;
  OdDbObjectId visualStyle(const OdRxObject* object) const override;
  void setBackground(OdRxObject* object, const OdDbObjectId& backgroundId) const override;
  OdDbObjectId background(const OdRxObject* object) const override;
  // Thaws every layer of the view, then freezes the given ones in their order.
  void setFrozenLayers(OdRxObject* object, const OdArray<OdDbObjectId>& layers) const override;
  // A graphics view carries no UCS: the world system, elevation 0, and setters that do nothing.
  bool isUcsDefined(const OdRxObject* object) const override;
  OdInt32 isUcsOrthographic(const OdRxObject* object,
                            const OdDbDatabase* database = nullptr) const override;
  void setUcs(OdRxObject* object, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
              const OdGeVector3d& yAxis) const override;
  void setUcs(OdRxObject* object, const OdDbObjectId& ucsId) const override;
  void setUcs(OdRxObject* object, OdInt32 orthographicType,
              const OdDbDatabase* database = nullptr) const override;
  using OdAbstractViewPE::setUcs;
  OdDbObjectId ucsName(const OdRxObject* object) const override;
  void getUcs(const OdRxObject* object, OdGePoint3d& origin, OdGeVector3d& xAxis,
              OdGeVector3d& yAxis) const override;
  double elevation(const OdRxObject* object) const override;
  void setElevation(OdRxObject* object, double elevation) const override;
  // The eye extents of an OdGsViewImpl (OdError 254 while that class is not registered); false
  // for any other view.
  bool viewExtents(const OdRxObject* object, OdGeBoundBlock3d& extents) const override;
  // The view's extents grown by the frames of the floating viewports when it shows a layout's
  // overall viewport.
  bool extentsWithViewports(const OdRxObject* object, OdGeBoundBlock3d& extents) const override;
  // The view's own world-to-eye transformation.
  OdGeMatrix3d worldToEye(const OdRxObject* object) const override;
  // A graphics view belongs to no layout: the null id.
  OdDbObjectId layoutId(const OdRxObject* object) const override;
};

// Registers the class and attaches one static instance to OdGsView as its OdAbstractViewPE
// (OdError 312 when registered already); the stop detaches and unregisters it (254).
void odgsRegisterGsViewExtension();
void odgsUnregisterGsViewExtension();
