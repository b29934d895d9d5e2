#pragma once
// The view protocol extensions of view and viewport records: the shared mapping onto the view
// description, and the two record forms. Static singletons attached to the record classes at the
// database module's start-up.

#include "database/core/symboltables/OdAbstractViewPE.h"

class OdDbObject;

class OdDbAbstractViewportDataForAbstractViewTabRec : public OdDbAbstractViewportData {
  OD_RX_DECLARE_CLASS(OdDbAbstractViewportDataForAbstractViewTabRec);

public:
  OdGeVector3d direction(const OdRxObject* object) const override;
  // The record's target moved by its view centre in the view plane.
  OdGePoint3d target(const OdRxObject* object) const override;
  // The y axis of the plane of the direction, turned by the twist about the reversed direction.
  OdGeVector3d upVector(const OdRxObject* object) const override;
  double fieldWidth(const OdRxObject* object) const override;
  double fieldHeight(const OdRxObject* object) const override;
  bool isPerspective(const OdRxObject* object) const override;
  OdGeVector2d viewOffset(const OdRxObject* object) const override;
  double viewTwist(const OdRxObject* object) const override;
  using OdAbstractViewPE::setView;
  // Width and height through the record's setters (OdError 5 unless above 1e-10); the offset
  // counts when a component exceeds 1e-10.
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
  // Records keep no background here: nothing, and null.
  void setBackground(OdRxObject* object, const OdDbObjectId& backgroundId) const override;
  OdDbObjectId background(const OdRxObject* object) const override;
  OdInt32 isUcsOrthographic(const OdRxObject* object, const OdDbDatabase* database) const override;
  using OdAbstractViewPE::setUcs;
  void setUcs(OdRxObject* object, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
              const OdGeVector3d& yAxis) const override;
  void setUcs(OdRxObject* object, const OdDbObjectId& ucsId) const override;
  void setUcs(OdRxObject* object, OdInt32 orthographicType,
              const OdDbDatabase* database) const override;
  OdDbObjectId ucsName(const OdRxObject* object) const override;
  void getUcs(const OdRxObject* object, OdGePoint3d& origin, OdGeVector3d& xAxis,
              OdGeVector3d& yAxis) const override;
  double elevation(const OdRxObject* object) const override;
  void setElevation(OdRxObject* object, double elevation) const override;
};

// Named views: corners (0, 0)..(1, 1), no extents, no layout; the drafting aids are fixed values
// and their setters change nothing but the UCS-saved flag's clearing.
class OdDbAbstractViewportDataForDbViewTabRec
    : public OdDbAbstractViewportDataForAbstractViewTabRec {
  OD_RX_DECLARE_CLASS(OdDbAbstractViewportDataForDbViewTabRec);

public:
  OdGePoint2d lowerLeftCorner(const OdRxObject* object) const override;
  OdGePoint2d upperRightCorner(const OdRxObject* object) const override;
  void setViewport(OdRxObject* object, const OdGePoint2d& lowerLeft,
                   const OdGePoint2d& upperRight) const override;
  bool isUcsDefined(const OdRxObject* object) const override;
  bool viewExtents(const OdRxObject* object, OdGeBoundBlock3d& extents) const override;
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

// Model-space viewport records. UCS, its name and the elevation come from the record while its
// UCS is saved with it (or it has no database), else from the database's current UCS.
class OdDbAbstractViewportDataForDbVpTabRec : public OdDbAbstractViewportDataForAbstractViewTabRec {
  OD_RX_DECLARE_CLASS(OdDbAbstractViewportDataForDbVpTabRec);

public:
  OdGePoint2d lowerLeftCorner(const OdRxObject* object) const override;
  OdGePoint2d upperRightCorner(const OdRxObject* object) const override;
  void setViewport(OdRxObject* object, const OdGePoint2d& lowerLeft,
                   const OdGePoint2d& upperRight) const override;
  bool isUcsDefined(const OdRxObject* object) const override;
  OdDbObjectId ucsName(const OdRxObject* object) const override;
  void getUcs(const OdRxObject* object, OdGePoint3d& origin, OdGeVector3d& xAxis,
              OdGeVector3d& yAxis) const override;
  double elevation(const OdRxObject* object) const override;
  // What model space shows through the record, measured by the installed measurer; the limits
  // when that measures nothing (false when LIMMIN equals LIMMAX). OdError 122 without a
  // database, 254 without a measurer.
  bool viewExtents(const OdRxObject* object, OdGeBoundBlock3d& extents) const override;
  // The layout of model space, opened in the mode (OdError 122 without a database).
  OdRxObjectPtr openPlotDataObject(const OdRxObject* object,
                                   OdDb::OpenMode openMode) const override;
  // The layout of model space.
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

// Measures what a view of a drawing shows: the object's view copied into a temporary graphics
// view holding the block; the eye-coordinate extents and true, or false when nothing was measured
// (the view's world-to-eye matrix is given either way). Installed by the database module.
using OdDbViewExtentsMeasurer = bool (*)(const OdDbObject* viewObject, const OdDbObjectId& blockId,
                                         OdGeBoundBlock3d& extents, OdGeMatrix3d& worldToEye);
void oddbSetViewExtentsMeasurer(OdDbViewExtentsMeasurer measurer);
OdDbViewExtentsMeasurer oddbViewExtentsMeasurer();

// Attaches the two record forms to the view and viewport record classes (for both protocols);
// the reverse detaches them. The classes are registered by the database module.
void oddbAttachViewRecordExtensions();
void oddbDetachViewRecordExtensions();
