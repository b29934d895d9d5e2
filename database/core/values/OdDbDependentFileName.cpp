/*
 * Keeps the database's file dependency list in step with a stored path. A flag remembers whether
 * the path is registered: assign consults it before releasing the old entry, registerEntry adds
 * only while it is clear, and setErased switches it with the entry.
 */
#include "database/core/values/OdDbDependentFileName.h"

#include "database/core/values/OdFileDependencyManager.h"

#include <mutex>

namespace {

// The drawing's list of file dependencies is shared: objects read on several threads enter
// their files one at a time.
std::recursive_mutex& dependencyLock() {
  // One lock serves all databases; being recursive, it can be taken again by the thread that holds
  // it.
  static std::recursive_mutex lock;
  return lock;
}

} // namespace

void OdDbDependentFileName::assign(const OdString& fileName, OdDbDatabase* database, bool update) {
  if (fileName.isEmpty() && m_fileName.isEmpty())
    return;
  if (update && database) {
    const std::lock_guard guard(dependencyLock());
    const OdFileDependencyManagerPtr dependencies = oddbGetFileDependencyManager(database);
    // The old entry is released under the old path, so this must come before m_fileName is
    // overwritten.
    if (m_registered && !m_fileName.isEmpty())
      dependencies->releaseEntry(feature(), m_fileName);
    if (!fileName.isEmpty())
      dependencies->addEntry(feature(), fileName);
  }
  // With `update` but no database the flag stays as it was; if clear, registerEntry can still add
  // the entry later.
  if (!update || database)
    m_registered = true;
  m_fileName = fileName;
}

void OdDbDependentFileName::registerEntry(OdDbDatabase* database) {
  if (!database || m_registered || m_fileName.isEmpty())
    return;
  const std::lock_guard guard(dependencyLock());
  oddbGetFileDependencyManager(database)->addEntry(feature(), m_fileName);
  m_registered = true;
}

void OdDbDependentFileName::setErased(bool erasing, OdDbDatabase* database) {
  if (!database || m_fileName.isEmpty())
    return;
  const std::lock_guard guard(dependencyLock());
  const OdFileDependencyManagerPtr dependencies = oddbGetFileDependencyManager(database);
  if (erasing)
    dependencies->releaseEntry(feature(), m_fileName);
  else
    dependencies->addEntry(feature(), m_fileName);
  m_registered = !erasing;
}
