#pragma once
// OdDbMlineStyle: the style object of multilines: name, description, flags (fill, joints, caps),
// fill colour, cap angles and its elements, each an offset from the multiline's axis with a
// colour and a linetype.

#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbMlineStyle : public OdDbMlineStyleBase {
  OD_DB_DECLARE_CLASS(OdDbMlineStyle)

public:
  // A file filer writes the linetype of an element as its index in the linetype table, other
  // filers as a reference. At most 255 elements fit the DWG record: the first 255 are written.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // An invalid name is repaired (and reported through the filer's audit info); an element count
  // larger than the elements present stops at the end of the subclass data.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // Fill colour, cap angles (10..170 degrees), an empty element list, element linetypes and
  // colours, and the name.
  void audit(OdAuditInfo* auditInfo) override;
  // In a bind, the style takes the (repaired) name of its new dictionary entry.
  void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) override;

  OdString name() const override;
  OdString description() const override;
  OdUInt16 flags() const override;
  OdCmColor fillColor() const override;
  double startAngle() const override;
  double endAngle() const override;
  OdUInt32 numElements() const override;
  void getElementAt(OdUInt32 index, double& offset, OdCmColor& color,
                    OdDbObjectId& linetypeId) const override;
  void setName(const OdString& name) override;
  void setDescription(const OdString& description) override;
  void setFlags(OdUInt16 flags) override;
  void setFillColor(const OdCmColor& color) override;
  void setStartAngle(double angle) override;
  void setEndAngle(double angle) override;
  OdInt32 addElement(double offset, const OdCmColor& color,
                     const OdDbObjectId& linetypeId) override;

protected:
  explicit OdDbMlineStyle(OdDbObjectImpl* impl) noexcept : OdDbMlineStyleBase(impl) {}
};
using OdDbMlineStylePtr = OdSmartPtr<OdDbMlineStyle>;
