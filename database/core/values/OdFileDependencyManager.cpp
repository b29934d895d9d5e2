#include "database/core/values/OdFileDependencyManager.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "runtime/text/OdCaseFold.h"

int OdFileDependencyManager::findEntry(const OdString& feature, const OdString& fileName) const {
  for (OdUInt32 i = 0; i < m_entries.length(); ++i) {
    const Entry& entry = m_entries[i];
    if (odrxCompareNoCase(entry.m_feature.wideChars(), feature.wideChars()) == 0 &&
        odrxCompareNoCase(entry.m_fileName.wideChars(), fileName.wideChars()) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

void OdFileDependencyManager::createEntry(const OdString& feature, const OdString& fileName) {
  if (fileName.isEmpty())
    return;
  if (const int found = findEntry(feature, fileName); found >= 0) {
    ++m_entries[static_cast<OdUInt32>(found)].m_references;
    return;
  }
  Entry entry;
  entry.m_feature = feature;
  entry.m_fileName = fileName;
  entry.m_references = 1;
  m_entries.append(entry);
}

void OdFileDependencyManager::eraseEntry(const OdString& feature, const OdString& fileName) {
  const int found = findEntry(feature, fileName);
  if (found < 0)
    return;
  Entry& entry = m_entries[static_cast<OdUInt32>(found)];
  if (--entry.m_references == 0)
    m_entries.removeAt(static_cast<OdUInt32>(found));
}

OdFileDependencyManager& oddbFileDependencyManager(OdDbDatabase* database) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  if (!impl->m_pFileDependencies)
    impl->m_pFileDependencies = std::make_unique<OdFileDependencyManager>();
  return *impl->m_pFileDependencies;
}
