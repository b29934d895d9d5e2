#pragma once
// OdDbSectionManagerImpl: the data of OdDbSectionManager.

#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"

class OdDbSection;
class OdDbSectionManager;

class OdDbSectionManagerImpl : public OdDbObjectImpl {
public:
  bool m_listStale = true;
  OdDbObjectIdArray m_sectionIds;

  static OdDbSectionManagerImpl* getImpl(const OdDbSectionManager* manager);

  // When stale: clears the flag and appends the sections of every block (table order, stored
  // order) that are not listed yet.
  void rebuildSectionList();
  // Called from the section's close with the manager open for write: an erased section leaves
  // the list (unless stale); a new or changed one joins it, and a live one switches the live
  // flag off on every other listed section.
  static void sectionClosed(OdDbSectionManager* manager, OdDbSection* section);
};
