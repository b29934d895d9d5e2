#include "database/core/values/OdDbDependentFileName.h"

void OdDbDependentFileName::assign(const OdString& fileName, OdDbDatabase* database, bool update) {
  if (fileName.isEmpty() && m_fileName.isEmpty())
    return;
  if (!update)
    m_registered = true;
  else if (database)
    m_registered = true;
  m_fileName = fileName;
}

void OdDbDependentFileName::ensureRegistered(OdDbDatabase* database) {
  if (database && !m_registered && !m_fileName.isEmpty())
    m_registered = true;
}

void OdDbDependentFileName::updateRegistration(bool remove, OdDbDatabase* database) {
  if (!database || m_fileName.isEmpty())
    return;
  m_registered = !remove;
}
