#pragma once
// OdDbMlineStyle: the style object of multilines: its name and its elements, each an offset from
// the multiline's axis with a colour and a linetype.

#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbMlineStyle : public OdDbMlineStyleBase {
  OD_DB_DECLARE_CLASS(OdDbMlineStyle)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbMlineStyleBase)
  OD_DB_UNREAD_DXF_FIELDS(OdDbMlineStyleBase)
  // A file filer writes the style whole: name, an empty description, no flags, no fill (by
  // layer), square ends (90 degrees) and the elements with offset, colour and linetype.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

public:
  OdString name() const override;
  OdUInt32 numElements() const override;
  void getElementAt(OdUInt32 index, double& offset, OdCmColor& color,
                    OdDbObjectId& linetypeId) const override;
  void setName(const OdString& name) override;
  void addElement(double offset, const OdCmColor& color, const OdDbObjectId& linetypeId) override;

protected:
  explicit OdDbMlineStyle(OdDbObjectImpl* impl) noexcept : OdDbMlineStyleBase(impl) {}
};
using OdDbMlineStylePtr = OdSmartPtr<OdDbMlineStyle>;
