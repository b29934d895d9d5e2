#include "database/core/sysvars/OdSysVarAuditCheck.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdAuditInfo.h"

namespace {

OdDbHostAppServices* servicesOf(OdDbDatabase* database) {
  return database ? database->appServices() : nullptr;
}

} // namespace

template <class T>
OdSysVarAuditCheck<T>::OdSysVarAuditCheck(OdDbDatabase* database, const OdChar* name, T* place,
                                          const T* fixValue, OdAuditInfo* auditInfo,
                                          const OdDbObject* owner)
    : m_name(name), m_pDatabase(database), m_value(*place), m_pAuditInfo(auditInfo),
      m_pPlace(place), m_fixValue(*fixValue) {
  OdDbHostAppServices* services = servicesOf(database);
  if (owner) {
    m_ownerLabel = oddbObjectToStr(owner);
    m_variableLabel = oddbFormatMessage(services, eCode_526, m_name);
  } else {
    m_ownerLabel = oddbFormatMessage(services, eDatabaseHeader);
    m_variableLabel = oddbFormatMessage(services, eSystemVariable, m_name);
  }
}

template <class T>
void OdSysVarAuditCheck<T>::report(const OdString& complaint, const OdString& repair) {
  m_pAuditInfo->addErrorsFound(1);
  m_pAuditInfo->printError(m_ownerLabel, m_variableLabel, complaint, repair);
  if (m_pAuditInfo->isFixMode()) {
    m_pAuditInfo->addErrorsFixed(1);
    *m_pPlace = m_fixValue;
  }
}

template <>
void OdSysVarAuditCheck<OdUInt8>::checkRange(OdUInt8 low, OdUInt8 high) {
  if (low <= m_value && m_value <= high)
    return;
  OdDbHostAppServices* services = servicesOf(m_pDatabase);
  report(oddbFormatMessage(services, eNot_492, OdInt32(low), OdInt32(high)),
         oddbFormatMessage(services, eSetTo_503, OdInt32(m_fixValue)));
}

template <>
void OdSysVarAuditCheck<double>::checkNotNegative() {
  if (!(m_value < 0.0))
    return;
  OdDbHostAppServices* services = servicesOf(m_pDatabase);
  report(oddbFormatMessage(services, eNot0_489), oddbFormatMessage(services, eSetTo, m_fixValue));
}

template class OdSysVarAuditCheck<OdUInt8>;
template class OdSysVarAuditCheck<double>;
