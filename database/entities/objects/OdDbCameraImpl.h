#pragma once
// The data of a camera entity: the view it shows and its copy of that view for drawing.

#include "database/core/OdDbObjectId.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"

class OdDbCameraImpl : public OdDbEntityImpl {
public:
  // Copies the view's target, eye position, lens with the fields of view of a 35 x 24 frame,
  // twist, plottable flag and clipping into the camera; nothing without a view record or a view
  // held in memory.
  void updateFromView();

  // The view record shown, and a view held while the camera is outside a database.
  OdDbObjectId m_viewId;
  OdDbViewTableRecordPtr m_pendingView;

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
