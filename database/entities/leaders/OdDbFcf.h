#pragma once
// Feature control frames ("AcDbFcf", DXF "TOLERANCE"): a geometric tolerance text whose control
// codes divide it into rows of boxes, placed at a location in the plane of its normal and x
// direction and sized by the dimension style it references.

#include "database/entities/base/OdDbEntity.h"

class OdGePoint3d;
class OdGeVector3d;

class OdDbFcf : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbFcf)

public:
  // Read gates on the getters, write gates on the setters. Every change of the text, the
  // placement or the style empties the layout cache.
  void setText(const OdString& text);
  OdString text() const;
  void setLocation(const OdGePoint3d& location);
  OdGePoint3d location() const;
  // Neither vector is normalised or checked.
  void setOrientation(const OdGeVector3d& normal, const OdGeVector3d& direction);
  OdGeVector3d normal() const;
  OdGeVector3d direction() const;
  // Nothing (no undo record) for the id set already. The frame moves from the old style's
  // persistent reactors to the new one's, except while it is new and not yet closed.
  void setDimensionStyle(const OdDbObjectId& styleId);
  OdDbObjectId dimensionStyle() const;

  // Up to R14 (21) three values come before the location, of which only the second is kept;
  // the text is narrow in files before 2007.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // 100 "AcDbFcf", 3 style name, 10, 1, 210 and 11 (left out at their defaults unless the filer
  // asks for them; always for a bag filer); nothing for R12.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // The entity's audit, then the dimension style: "DimensionStyle (<handle>)" "Invalid" with the
  // standard style's name, which a fix sets; then the dimension-variable overrides.
  void audit(OdAuditInfo* auditInfo) override;
  // A new frame becomes a persistent reactor of its dimension style; a modified one loses its
  // cached layout.
  void handleClose() override;

protected:
  explicit OdDbFcf(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // The database's current dimension style.
  void subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) override;
};
using OdDbFcfPtr = OdSmartPtr<OdDbFcf>;
