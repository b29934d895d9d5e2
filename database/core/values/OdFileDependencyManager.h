#pragma once
// The list of files a drawing depends on (fonts, external references, images, plot
// configurations and plot-style tables), one per database, and its entries. Owners of file names
// register them under a feature and release them again; the manager counts the registrations.
// An entry's file is searched for through the host services when it is first needed; an entry
// whose file is not found is dropped. Walks can descend into the lists of referenced drawings,
// whose entries are copied in under their index + 65536.

#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdRxDictionary;

// One dependency.
class OdFileDependencyInfo : public OdRxObject {
public:
  // Copies every field of the other entry.
  void copyFrom(const OdFileDependencyInfo& other) {
    m_fullFileName = other.m_fullFileName;
    m_foundFileName = other.m_foundFileName;
    m_foundPath = other.m_foundPath;
    m_fingerprintGuid = other.m_fingerprintGuid;
    m_versionGuid = other.m_versionGuid;
    m_feature = other.m_feature;
    m_isModified = other.m_isModified;
    m_affectsGraphics = other.m_affectsGraphics;
    m_index = other.m_index;
    m_timeStamp = other.m_timeStamp;
    m_fileSize = other.m_fileSize;
    m_referenceCount = other.m_referenceCount;
  }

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
  // Registers the file under the feature (the key is feature and name, letter case ignored): one
  // more reference to the entry of the key (none with `noIncrement`), or a new entry with one
  // reference; returns the entry's index (from 1). A dropped entry's key gives its index back.
  virtual OdInt32 addEntry(const OdString& feature, const OdString& fullFileName,
                           bool affectsGraphics = false, bool noIncrement = false) = 0;
  // The entry of an index (28 when there is none) or of a key (26); with `useCached` as stored,
  // otherwise after its file is searched for.
  virtual OdResult getEntryAt(OdInt32 index, OdFileDependencyInfoPtr& entry,
                              bool useCached = false) = 0;
  virtual OdResult getEntry(const OdString& feature, const OdString& fullFileName,
                            OdFileDependencyInfoPtr& entry, bool useCached = false) = 0;
  // Searches the entry's file again and examines its time and size (an external reference's
  // GUIDs too), then clears its modified mark. 28 or 26 when there is none, 26 when not found.
  virtual OdResult refreshEntryAt(OdInt32 index) = 0;
  virtual OdResult refreshEntry(const OdString& feature, const OdString& fullFileName) = 0;
  // Drops one reference to the entry; the entry goes with its last (at once with `force`). 28
  // (by index) or 26 (by key) when there is none.
  virtual OdResult releaseEntryAt(OdInt32 index, bool force = false) = 0;
  virtual OdResult releaseEntry(const OdString& feature, const OdString& fullFileName,
                                bool force = false) = 0;
  // The number of entries whose files are found.
  virtual OdInt32 entryCount() = 0;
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

// The find-file kind of a feature: "Acad:XRef" 5, "Acad:Text" 1, "Acad:Image" 4, else 0.
OdInt32 oddbFindFileHintOfFeature(const OdString& feature);
