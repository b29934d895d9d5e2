#include "database/core/values/OdDbDependentFileName.h"

#include "database/core/values/OdFileDependencyManager.h"

void OdDbDependentFileName::assign(const OdString& fileName, OdDbDatabase* database, bool update) {
  if (fileName.isEmpty() && m_fileName.isEmpty())
    return;
  if (update && database) {
    OdFileDependencyManager& dependencies = oddbFileDependencyManager(database);
    if (m_registered)
      dependencies.eraseEntry(feature(), m_fileName);
    dependencies.createEntry(feature(), fileName);
  }
  if (!update || database)
    m_registered = true;
  m_fileName = fileName;
}

void OdDbDependentFileName::ensureRegistered(OdDbDatabase* database) {
  if (!database || m_registered || m_fileName.isEmpty())
    return;
  oddbFileDependencyManager(database).createEntry(feature(), m_fileName);
  m_registered = true;
}

void OdDbDependentFileName::updateRegistration(bool remove, OdDbDatabase* database) {
  if (!database || m_fileName.isEmpty())
    return;
  OdFileDependencyManager& dependencies = oddbFileDependencyManager(database);
  if (remove && m_registered)
    dependencies.eraseEntry(feature(), m_fileName);
  else if (!remove && !m_registered)
    dependencies.createEntry(feature(), m_fileName);
  m_registered = !remove;
}
