#pragma once
// Frames of embedded OLE items.

#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGePoint3d.h"

// "AcDbFrame" (parent "AcDbEntity"), no pseudo-constructor.
OD_DB_DECLARE_BASE_CLASS(OdDbFrame, OdDbEntity)
// "OLEFRAME": files load it as a proxy until its DWG fields are read; its DXF groups are the
// frame's.
class OdDbOleFrame : public OdDbFrame {
  OD_DB_DECLARE_CLASS(OdDbOleFrame)
  OD_DB_UNREAD_DWG_FIELDS(OdDbFrame)

protected:
  explicit OdDbOleFrame(OdDbObjectImpl* impl) noexcept : OdDbFrame(impl) {}
};
using OdDbOleFramePtr = OdSmartPtr<OdDbOleFrame>;

// The four corners of a frame as a rectangle.
struct OdRectangle3d {
  OdGePoint3d upLeft;
  OdGePoint3d upRight;
  OdGePoint3d lowLeft;
  OdGePoint3d lowRight;
};

class OdOleItemHandler;

// An embedded or linked OLE item ("OLE2FRAME"). The item's bytes are kept by its item handler
// unchanged; the frame files them in one block with its corners, and draws through the device's
// owner drawing with a border as OLEFRAME says.
class OdDbOle2Frame : public OdDbOleFrame {
  OD_DB_DECLARE_CLASS(OdDbOle2Frame)

public:
  void getCornerPoints(OdRectangle3d& corners) const;
  void setCornerPoints(const OdRectangle3d& corners);
  // The handler's user type, or the one read from the file when the handler has none.
  OdString userType() const;
  // The handler of the item (read gate).
  OdOleItemHandler* getItemHandler() const;

  // Without an audit info a broken OLE block warns the host, erases the frame and gives 312.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbOle2Frame(OdDbObjectImpl* impl) noexcept : OdDbOleFrame(impl) {}

  // Sets the extents only; true only for regeneration type 7.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // A new frame outside loading takes the drawing's next OLE item number.
  void handleClose() override;
  // Any matrix: the corners are transformed as points.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDbOle2FramePtr = OdSmartPtr<OdDbOle2Frame>;

// The drawing's OLE counter, kept in the "ACAD" extended data of the database after 1000
// "OLE COUNTER" as a 1071 value (made when missing), changed with undo recording suspended.
// The next item number: the counter raised by one.
int oddbNextOleItemNumber(OdDbDatabase* database);
// Raises the counter to n when it is below.
void oddbRaiseOleItemNumber(OdDbDatabase* database, int n);
