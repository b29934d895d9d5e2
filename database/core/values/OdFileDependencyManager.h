#pragma once
// OdFileDependencyManager: the files a drawing depends on (plot configurations, plot-style
// tables, fonts, external references), one entry per feature and file name with the number of
// registrations that hold it. Each database keeps one; it is not filed.

#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdFileDependencyManager {
public:
  struct Entry {
    OdString m_feature;
    OdString m_fileName;
    // Registrations holding the entry; it goes with the last.
    OdUInt32 m_references = 0;
  };

  // Registers the file under the feature: a new entry, or one more reference to the entry of
  // the same feature and file name (letter case ignored). Nothing for an empty file name.
  void createEntry(const OdString& feature, const OdString& fileName);
  // Drops one reference to the entry; the entry goes with its last. Nothing when there is none.
  void eraseEntry(const OdString& feature, const OdString& fileName);
  OdUInt32 countEntries() const { return m_entries.length(); }
  // OdError_InvalidIndex out of range.
  const Entry& entryAt(OdUInt32 index) const { return m_entries[index]; }
  // The entry's position; -1 when there is none.
  int findEntry(const OdString& feature, const OdString& fileName) const;

private:
  OdArray<Entry> m_entries;
};

class OdDbDatabase;
// The database's manager, made on first use.
OdFileDependencyManager& oddbFileDependencyManager(OdDbDatabase* database);
