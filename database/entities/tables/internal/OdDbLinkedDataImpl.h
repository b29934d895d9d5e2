#pragma once
// The data of OdDbLinkedData; the derived layers of the table data chain file it first.

#include "database/core/objects/OdDbObjectImpl.h"
#include "runtime/text/OdString.h"

class OdDbDwgFiler;
class OdDbDxfFiler;

class OdDbLinkedDataImpl : public OdDbObjectImpl {
public:
  // The name and the description as strings, after the object's fields.
  void dwgOutLinkedData(OdDbDwgFiler* filer) const;
  void dwgInLinkedData(OdDbDwgFiler* filer);

  OdString m_name;
  OdString m_description;
};
