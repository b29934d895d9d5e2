#pragma once
// OdDbCamera ("AcDbCamera", DXF "CAMERA"): the entity that shows a view record as a camera in
// model space. Here in its least form: the view it refers to, or a view it holds in memory while
// it is outside a database, opened for the grips, and moved with the camera, and its copy of the
// view for drawing. Its drawing and its filing come with the render code; the database module
// does not register it yet.

#include "database/entities/base/OdDbEntity.h"

class OdDbViewTableRecord;

class OdDbCamera : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbCamera)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass();
  static void unregisterClass();

  // The camera's view opened in the mode: its view record (OdError_NotThatKindOfClass when the
  // id names another class), else, outside a database, the view it holds in memory (made on
  // first use); null for a camera in a database without a view record.
  OdSmartPtr<OdDbViewTableRecord> openView(OdDb::OpenMode mode) const;
  // Brings the camera's copy of its view up to date, when the camera holds a view in memory.
  void updateFromView();

protected:
  // Turns and moves the camera's view (target, direction and up vector) by the matrix; the
  // camera's own data is not transformed. 0, also for a camera without a view.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;

  explicit OdDbCamera(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbCameraPtr = OdSmartPtr<OdDbCamera>;
