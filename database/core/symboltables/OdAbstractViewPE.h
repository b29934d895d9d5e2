#pragma once
// The protocol extensions through which the view of any view-like object (view and viewport
// records, paper-space viewports, graphics views) is read and set: OdAbstractViewPE for the
// camera, clipping, rendering, UCS and extents, OdDbAbstractViewportData for a viewport's
// drafting aids as well. Every operation takes the view-like object first.

#include "database/core/OdDbObjectId.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdGeBoundBlock3d;
class OdGsView;

class OdAbstractViewPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdAbstractViewPE);

public:
  // The viewport's corners in normalised device coordinates.
  virtual OdGePoint2d lowerLeftCorner(const OdRxObject* object) const = 0;
  virtual OdGePoint2d upperRightCorner(const OdRxObject* object) const = 0;
  virtual void setViewport(OdRxObject* object, const OdGePoint2d& lowerLeft,
                           const OdGePoint2d& upperRight) const = 0;
  // The point looked at in world coordinates, from it towards the camera, and the up direction.
  virtual OdGePoint3d target(const OdRxObject* object) const = 0;
  virtual OdGeVector3d direction(const OdRxObject* object) const = 0;
  virtual OdGeVector3d upVector(const OdRxObject* object) const = 0;
  virtual double fieldWidth(const OdRxObject* object) const = 0;
  virtual double fieldHeight(const OdRxObject* object) const = 0;
  virtual bool isPerspective(const OdRxObject* object) const = 0;
  // The view centre as an offset in the view plane.
  virtual OdGeVector2d viewOffset(const OdRxObject* object) const = 0;
  virtual double viewTwist(const OdRxObject* object) const = 0;
  // Copies the whole view from another view-like object (OdError_NotThatKindOfClass when it has
  // no OdAbstractViewPE).
  virtual void setView(OdRxObject* object, const OdRxObject* source) const;
  // Sets the camera in one call.
  virtual void setView(OdRxObject* object, const OdGePoint3d& target, const OdGeVector3d& direction,
                       const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
                       bool perspective, const OdGeVector2d& viewOffset = OdGeVector2d()) const = 0;
  virtual void setLensLength(OdRxObject* object, double lensLength) const = 0;
  virtual double lensLength(const OdRxObject* object) const = 0;
  virtual bool isFrontClipOn(const OdRxObject* object) const = 0;
  virtual void setFrontClipOn(OdRxObject* object, bool on) const = 0;
  virtual bool isBackClipOn(const OdRxObject* object) const = 0;
  virtual void setBackClipOn(OdRxObject* object, bool on) const = 0;
  virtual bool isFrontClipAtEyeOn(const OdRxObject* object) const = 0;
  virtual void setFrontClipAtEyeOn(OdRxObject* object, bool on) const = 0;
  virtual double frontClipDistance(const OdRxObject* object) const = 0;
  virtual void setFrontClipDistance(OdRxObject* object, double distance) const = 0;
  virtual double backClipDistance(const OdRxObject* object) const = 0;
  virtual void setBackClipDistance(OdRxObject* object, double distance) const = 0;
  virtual void setRenderMode(OdRxObject* object, OdUInt8 renderMode) const = 0;
  virtual OdUInt8 renderMode(const OdRxObject* object) const = 0;
  virtual void setVisualStyle(OdRxObject* object, const OdDbObjectId& visualStyleId) const = 0;
  virtual OdDbObjectId visualStyle(const OdRxObject* object) const = 0;
  virtual void setBackground(OdRxObject* object, const OdDbObjectId& backgroundId) const = 0;
  virtual OdDbObjectId background(const OdRxObject* object) const = 0;
  // Appends the layers frozen in the view (the array is not cleared); records freeze none.
  virtual void frozenLayers(const OdRxObject* object, OdArray<OdDbObjectId>& layers) const;
  // Replaces the layers frozen in the view; records keep none and ignore it.
  virtual void setFrozenLayers(OdRxObject* object, const OdArray<OdDbObjectId>& layers) const;
  // Whether the object carries a UCS.
  virtual bool isUcsDefined(const OdRxObject* object) const = 0;
  // The orthographic type when the object's UCS is orthographic, else 0.
  virtual OdInt32 isUcsOrthographic(const OdRxObject* object,
                                    const OdDbDatabase* database = nullptr) const = 0;
  // Copies the UCS from another view-like object that defines one.
  virtual void setUcs(OdRxObject* object, const OdRxObject* source) const;
  virtual void setUcs(OdRxObject* object, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                      const OdGeVector3d& yAxis) const = 0;
  virtual void setUcs(OdRxObject* object, const OdDbObjectId& ucsId) const = 0;
  virtual void setUcs(OdRxObject* object, OdInt32 orthographicType,
                      const OdDbDatabase* database = nullptr) const = 0;
  virtual OdDbObjectId ucsName(const OdRxObject* object) const = 0;
  virtual void getUcs(const OdRxObject* object, OdGePoint3d& origin, OdGeVector3d& xAxis,
                      OdGeVector3d& yAxis) const = 0;
  virtual double elevation(const OdRxObject* object) const = 0;
  virtual void setElevation(OdRxObject* object, double elevation) const = 0;
  // The extents of what the view shows (eye coordinates); false when unknown.
  virtual bool viewExtents(const OdRxObject* object, OdGeBoundBlock3d& extents) const = 0;
  virtual bool plotExtents(const OdRxObject* object, OdGeBoundBlock3d& extents) const;
  // The view's extents grown by the frames of the floating viewports when the object shows a
  // layout's sheet; viewExtents here.
  virtual bool extentsWithViewports(const OdRxObject* object, OdGeBoundBlock3d& extents) const;
  // The object whose plot settings apply to the view, opened in the mode; null here.
  virtual OdRxObjectPtr openPlotDataObject(const OdRxObject* object,
                                           OdDb::OpenMode openMode = OdDb::kForRead) const;
  // Fits the view to the extents (its own viewExtents when none are given), a parallel view
  // scaled by the factor when it differs from 1 by more than 1e-10. True when the view changed;
  // false, the view unchanged, for a perspective view whose focal ratio is not above 1e-10.
  virtual bool zoomExtents(OdRxObject* object, const OdGeBoundBlock3d* extents = nullptr,
                           double factor = 1.0) const;
  // Origin at the target, z along the direction, y along the up vector; and its inverse.
  virtual OdGeMatrix3d worldToEye(const OdRxObject* object) const;
  virtual OdGeMatrix3d eyeToWorld(const OdRxObject* object) const;
  virtual OdDbObjectId layoutId(const OdRxObject* object) const = 0;
};
using OdAbstractViewPEPtr = OdSmartPtr<OdAbstractViewPE>;

class OdDbAbstractViewportData : public OdAbstractViewPE {
  OD_RX_DECLARE_CLASS(OdDbAbstractViewportData);

public:
  // Copies the drafting aids (not the graphics view) from an object with this extension
  // (OdError_NotThatKindOfClass otherwise).
  virtual void setProps(OdRxObject* object, const OdRxObject* source) const;
  virtual bool isUcsSavedWithViewport(const OdRxObject* object) const = 0;
  virtual void setUcsPerViewport(OdRxObject* object, bool saved) const = 0;
  virtual bool isUcsFollowModeOn(const OdRxObject* object) const = 0;
  virtual void setUcsFollowModeOn(OdRxObject* object, bool on) const = 0;
  virtual OdUInt16 circleSides(const OdRxObject* object) const = 0;
  virtual void setCircleSides(OdRxObject* object, OdUInt16 sides) const = 0;
  virtual bool isGridOn(const OdRxObject* object) const = 0;
  virtual void setGridOn(OdRxObject* object, bool on) const = 0;
  virtual OdGeVector2d gridIncrement(const OdRxObject* object) const = 0;
  virtual void setGridIncrement(OdRxObject* object, const OdGeVector2d& increment) const = 0;
  virtual bool isGridBoundToLimits(const OdRxObject* object) const = 0;
  virtual void setGridBoundToLimits(OdRxObject* object, bool bound) const = 0;
  virtual bool isGridAdaptive(const OdRxObject* object) const = 0;
  virtual void setGridAdaptive(OdRxObject* object, bool adaptive) const = 0;
  virtual bool isGridSubdivisionRestricted(const OdRxObject* object) const = 0;
  virtual void setGridSubdivisionRestricted(OdRxObject* object, bool restricted) const = 0;
  virtual bool isGridFollow(const OdRxObject* object) const = 0;
  virtual void setGridFollow(OdRxObject* object, bool follow) const = 0;
  virtual OdInt16 gridMajor(const OdRxObject* object) const = 0;
  virtual void setGridMajor(OdRxObject* object, OdInt16 gridMajor) const = 0;
  virtual bool iconEnabled(const OdRxObject* object) const = 0;
  virtual void setIconEnabled(OdRxObject* object, bool enabled) const = 0;
  virtual bool iconAtOrigin(const OdRxObject* object) const = 0;
  virtual void setIconAtOrigin(OdRxObject* object, bool atOrigin) const = 0;
  virtual bool isSnapOn(const OdRxObject* object) const = 0;
  virtual void setSnapOn(OdRxObject* object, bool on) const = 0;
  virtual bool isIsometricSnap(const OdRxObject* object) const = 0;
  virtual void setIsometricSnap(OdRxObject* object, bool isometric) const = 0;
  virtual double snapAngle(const OdRxObject* object) const = 0;
  virtual void setSnapAngle(OdRxObject* object, double angle) const = 0;
  virtual OdGePoint2d snapBase(const OdRxObject* object) const = 0;
  virtual void setSnapBase(OdRxObject* object, const OdGePoint2d& base) const = 0;
  virtual OdGeVector2d snapIncrement(const OdRxObject* object) const = 0;
  virtual void setSnapIncrement(OdRxObject* object, const OdGeVector2d& increment) const = 0;
  virtual OdInt16 snapIsoPair(const OdRxObject* object) const = 0;
  virtual void setSnapIsoPair(OdRxObject* object, OdInt16 pair) const = 0;
  virtual OdGsView* gsView(const OdRxObject* object) const = 0;
  virtual void setGsView(OdRxObject* object, OdGsView* view) const = 0;
};
using OdDbAbstractViewportDataPtr = OdSmartPtr<OdDbAbstractViewportData>;

// Whether the extension is the one of the named class (the implementation classes register
// their descriptors under their own names).
bool oddbIsViewExtensionOf(const OdRxObject* extension, const OdChar* className);

// Whether every edge vector of the block runs along a coordinate axis (global tolerance).
bool oddbIsAxialBlock(const OdGeBoundBlock3d& block);

// Zooms the object to its extents with the factor 1.02 through its OdDbAbstractViewportData
// (OdError_NotThatKindOfClass without one); whether the view changed.
bool oddbZoomViewportExtents(OdRxObject* object);
