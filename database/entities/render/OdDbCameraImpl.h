#pragma once
// The data of a camera entity: the view it shows and its copy of that view for drawing.

#include "database/core/OdDbObjectId.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"

class OdDbCamera;
class OdGeMatrix3d;
class OdGiViewportDraw;

class OdDbCameraImpl : public OdDbEntityImpl {
public:
  enum Flags : OdUInt16 {
    kWblockCloned = 0x1, // read through a wblock clone: kept by DWG saves
    kHighlighted = 0x2,
  };

  // The view record (OdError_NotThatKindOfClass for another class); without one, the view held
  // in memory, made on first use when a camera outside a database is given. Null for a camera
  // in a database without a view record.
  OdDbViewTableRecordPtr openView(const OdDbCamera* camera, OdDb::OpenMode mode);
  // Links the camera and the view record (a new id drops the view held in memory).
  void setViewId(const OdDbCamera* camera, const OdDbObjectId& viewId);
  // Copies the view's target, eye position, lens with the fields of view of a 35 x 24 frame,
  // twist, plottable flag and clipping into the camera; nothing without a view record or a view
  // held in memory.
  void updateFromView();

  // The glyph and, when `frustum`, the view's pyramid with its clip planes.
  void drawGlyph(OdGiViewportDraw* viewportDraw, bool frustum) const;

  // Cameras are not written to files (wblock-cloned ones to DWG are): erased, leaving the view.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  // The view record shown, and a view held while the camera is outside a database.
  OdDbObjectId m_viewId;
  OdDbViewTableRecordPtr m_pendingView;
  OdUInt16 m_flags = 0;

  // The copy of the view (not filed).
  OdGePoint3d m_position;
  OdGePoint3d m_target;
  double m_lensLength = 50.0;
  double m_horizontalFov = 40.0;
  double m_verticalFov = 30.0;
  double m_twist = 0.0;
  bool m_plottable = true;
  bool m_frontClipOn = false;
  double m_frontClipDistance = 0.0;
  bool m_backClipOn = false;
  double m_backClipDistance = 0.0;
};
