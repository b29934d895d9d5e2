#pragma once
// OdDbColor ("AcDbColor", DXF "DBCOLOR"): a colour of a colour book kept in the drawing's
// "ACAD_COLOR" dictionary under its key (book name or "UNNAMED", "$", colour name); entities
// using the colour refer to it.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdCmColor.h"

class OdDbColor : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbColor)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Read gate.
  OdCmColor cmColor() const;
  OdCmPackedColor entityColor() const;
  // Write gate; value, colour name and book name.
  void setCmColor(const OdCmColor& color);

  // The object's fields, then the colour: an index up to release 2000, the full colour after.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // The object's groups, "AcDbColor", then from release 2004 the colour groups 62, 420, 430.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The colour becomes ByLayer at the marker; a missing marker is no error.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbColor(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbColorPtr = OdSmartPtr<OdDbColor>;
