#include "database/services/OdDbSmallObjects.h"

#include "database/services/OdDbSmallObjectsImpl.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbVbaProject, OdDbObject, OdDbVbaProjectImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbGroup, OdDbObject, OdDbGroupImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLongTransaction, OdDbObject, OdDbLongTransactionImpl)

OdBinaryData OdDbVbaProject::getVbaProjectData() const {
  requireOpenForRead();
  return static_cast<const OdDbVbaProjectImpl*>(m_pImpl)->m_data;
}
