#pragma once
// The implementation base of the parameters, and the filing of their connection lists.

#include "modules/dynblocks/elements/OdDbBlockElementImpl.h"
#include "modules/dynblocks/elements/OdDbBlockParameter.h"

class OdDbBlockParameterImpl : public OdDbBlockElementImpl {
public:
  static OdDbBlockParameterImpl* getImpl(const OdDbBlockParameter* parameter) {
    return static_cast<OdDbBlockParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // Appends nothing.
  virtual void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const;
  // Null.
  virtual OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const;
  // False.
  virtual bool setPropertyValue(const OdString& name, const OdResBuf* value,
                                const OdGeMatrix3d& blockXform);
  // Empty.
  virtual OdString propertyNote(const OdString& name) const;
  virtual OdInt32 gripIndex(OdDbEvalNodeId gripNodeId) const = 0;

  // A list in DWG: its count (32-bit), then per entry the node id (32-bit) and the name.
  static void writeConnectionsDwg(OdDbDwgFiler* filer, const OdDbBlockConnectionList& list);
  static void readConnectionsDwg(OdDbDwgFiler* filer, OdDbBlockConnectionList& list);
  // A list in DXF: the count under its own code, then per entry the id and the name groups.
  static void writeConnectionsDxf(OdDbDxfFiler* filer, int countCode, int idCode, int nameCode,
                                  const OdDbBlockConnectionList& list);
  // After the count group: up to that many entries; the list ends at the first group out of
  // place, which goes back to the filer, and holds the entries read.
  static void readConnectionsDxf(OdDbDxfFiler* filer, int idCode, int nameCode,
                                 OdDbBlockConnectionList& list);

  bool m_showProperties = true;
  bool m_chainActions = false;
};
