#pragma once
// OdDbCamera ("AcDbCamera", DXF "CAMERA"): the entity that shows a perspective view record as a
// camera in model space. It refers to its view record (or holds a view in memory while it is
// outside a database) and keeps a copy of the view for drawing. The engine makes, updates and
// erases cameras as views close (oddbSyncCameraWithView) on "*temporary_system_cameras_layer";
// saves leave them out of files, and they are rebuilt from the views.

#include "database/entities/base/OdDbEntity.h"

class OdDbViewTable;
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
  OdSmartPtr<OdDbViewTableRecord> view(OdDb::OpenMode mode) const { return openView(mode); }
  OdSmartPtr<OdDbViewTableRecord> openView(OdDb::OpenMode mode) const;
  // Brings the camera's copy of its view up to date, when the camera holds a view in memory.
  void updateFromView();

  // The entity's fields, then the view reference: its id for file, id-translation and wblock
  // filers (a wblock read marks the camera as savable), the view's own fields for copy filers.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // The entity's fields only.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // A camera added to a database with a view in memory gives the view to the view table (under
  // a free name); a camera erased outside transactions erases its view, inside one it only cuts
  // the view's link.
  void handleClose() override;
  OdResult handleErase(bool erasing) override;

protected:
  // Thickness 0 and shadow flags 3; flags 0x800 and 0x1000 added.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // Drawn per viewport; for extents a zero-length line at the eye position.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // The glyph, of a fixed pixel size, and when highlighted or not in a database the frustum.
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // Marks the camera highlighted (modified without undo), so that its frustum is drawn.
  void subHighlight(bool highlightOn, const OdDbSubentityPath* subentityPath,
                    bool highlightAll) const override;
  // Turns and moves the camera's view (target, direction and up vector) by the matrix; the
  // camera's own data is not transformed. 0, also for a camera without a view.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;

  explicit OdDbCamera(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbCameraPtr = OdSmartPtr<OdDbCamera>;

// The camera of a view record after the view closed: made for a perspective view without one,
// updated for one that has it, erased when the view left perspective. Paper-space views and
// views outside a database are passed over.
void oddbSyncCameraWithView(OdDbViewTableRecord* view);
// oddbSyncCameraWithView for every view of the database; nothing for null.
void oddbSyncAllViewCameras(OdDbDatabase* database);
// Adds the view under its name, else "Copy of <name>", else the first free "Copy (n) of <name>".
OdDbObjectId oddbAddViewWithUniqueName(OdDbViewTable* table, OdDbViewTableRecord* view);
// Has closing view records run oddbSyncCameraWithView (installed by the database module).
void oddbInstallViewCameraStep();
void oddbRemoveViewCameraStep();
