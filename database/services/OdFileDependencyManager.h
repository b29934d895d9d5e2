#pragma once
// The list of files a drawing depends on (fonts, external references, images, plot settings),
// one per database, and its entries. The least form: the manager keeps no entries yet, so every
// walk is empty; what a DWG writer asks of it (the features, the entries and their fields)
// answers as for an empty list.

#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdRxDictionary;

// One dependency.
class OdFileDependencyInfo : public OdRxObject {
public:
  OdString m_fullFileName;
  OdString m_foundFileName;
  OdString m_foundPath;
  OdString m_fingerprintGuid;
  OdString m_versionGuid;
  OdString m_feature;
  OdUInt8 m_isModified = 0;
  OdUInt8 m_affectsGraphics = 0;
  OdInt32 m_index = 0;
  OdInt32 m_timeStamp = 0;
  OdInt32 m_fileSize = 0;
  OdInt32 m_referenceCount = 0;
};
using OdFileDependencyInfoPtr = OdSmartPtr<OdFileDependencyInfo>;

class OdFileDependencyManager : public OdRxObject {
public:
  // The number of entries.
  virtual OdInt32 entryCount() const = 0;
  // The entry of an index; 28 for an index that has none.
  virtual OdResult getEntryAt(OdInt32 index, OdFileDependencyInfoPtr& entry,
                              bool useCached = false) = 0;
  // Starts a walk over the entries (of one feature when the filter is not empty); nextEntry gives
  // their indexes, 0 at the end.
  virtual void startIteration(const OdString& featureFilter = OdString(), bool modifiedOnly = false,
                              bool affectsGraphicsOnly = false, bool walkXrefTree = false) = 0;
  virtual OdInt32 nextEntry() = 0;
  // The feature names of the entries, numbered in the dictionary's id order.
  virtual void collectFeatures(OdSmartPtr<OdRxDictionary>& features) = 0;
  // Drops the entries a walk copied from the lists of external references.
  virtual void detachNestedEntries() = 0;
};
using OdFileDependencyManagerPtr = OdSmartPtr<OdFileDependencyManager>;

// The manager of the database, made on first use and kept by it. OdError 20 for a null database.
OdFileDependencyManagerPtr oddbGetFileDependencyManager(OdDbDatabase* database);
