#pragma once
// OdDbViewport ("AcDbViewport", DXF "VIEWPORT"): a paper-space viewport. Here it has its on state
// and status flags, its rectangle and view centre and height, its VX record, the layers frozen in
// it and its sun; the rest comes with the viewport code.

#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"

class OdDbAnnotationScale;

class OdDbViewport : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbViewport)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbEntity)
  OD_DB_UNREAD_DXF_FIELDS(OdDbEntity)

public:
  // The viewport entity header record the viewport refers to (read gate); the setter passes the
  // write gate.
  OdDbObjectId vxRecordId() const;
  void setVxRecordId(const OdDbObjectId& recordId);
  // The on state: status flag 0x20000 clear (read gate). setOn and setOff pass the write gate and
  // change nothing when the viewport already is in that state.
  bool isOn() const;
  void setOn();
  void setOff();
  // The viewport's rectangle on the sheet and the centre and height of the view it shows
  // (getters: read gate; setters: write gate).
  OdGePoint3d centerPoint() const;
  void setCenterPoint(const OdGePoint3d& point);
  double width() const;
  void setWidth(double width);
  double height() const;
  void setHeight(double height);
  OdGePoint2d viewCenter() const;
  void setViewCenter(const OdGePoint2d& point);
  double viewHeight() const;
  void setViewHeight(double height);
  // Status flag 0x8: the viewport's view follows its UCS (read gate).
  bool isUcsFollowModeOn() const;
  // The layers frozen in this viewport (read gate); freezing passes the write gate and adds the
  // ids not listed yet, thawing removes them.
  bool isLayerFrozenInViewport(const OdDbObjectId& layerId) const;
  void freezeLayersInViewport(const OdArray<OdDbObjectId>& layerIds);
  void thawLayersInViewport(const OdArray<OdDbObjectId>& layerIds);
  // The annotation scale the viewport records under "ASDK_XREC_ANNOTATION_SCALE_INFO" (with the
  // fallbacks of oddbGetAnnotationScale); null for a viewport in no database.
  OdSmartPtr<OdDbAnnotationScale> annotationScale() const;
  // The sun owned by the viewport (read gate); null when it has none.
  OdDbObjectId sunId() const;
  // Adds the sun to the database, owned by the viewport, and keeps its id: OdError 122 without a
  // database, write gate.
  OdDbObjectId setSun(OdDbObject* sun);

  // A new viewport enters the viewport lists of its layout (not while its database loads or
  // undoes).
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
