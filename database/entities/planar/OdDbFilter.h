#pragma once
// Index and filter bases. An OdDbIndex ("AcDbIndex", DXF "INDEX") records when it was brought up
// to date and hands out iterators over a block's entities that pass a filter; an OdDbFilter
// ("AcDbFilter") names the index class that serves it. Filters are attached to block references
// under "ACAD_FILTER" in the reference's extension dictionary.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "runtime/values/OdJulianDateTime.h"

class OdDbFilter;

// Walks the entities of a block.
class OdDbBlockIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbBlockIterator);

public:
  virtual void start() = 0;
  // The next id; the null id at the end.
  virtual OdDbObjectId next() = 0;
  virtual OdDbObjectId id() const = 0;
  virtual bool seek(OdDbObjectId id) = 0;
};
using OdDbBlockIteratorPtr = OdSmartPtr<OdDbBlockIterator>;

// Walks the entities of a block that pass a filter.
class OdDbFilteredBlockIterator : public OdDbBlockIterator {
  OD_RX_DECLARE_CLASS(OdDbFilteredBlockIterator);

public:
  virtual double hitFraction() const = 0;
  virtual bool acceptsId(OdDbObjectId id) const = 0;
  virtual bool usesBufferedIds() const = 0;
  virtual void bufferId(OdDbObjectId id) = 0;
};
using OdDbFilteredBlockIteratorPtr = OdSmartPtr<OdDbFilteredBlockIterator>;

class OdDbFilter : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbFilter);

public:
  // "AcDbFilter" (no constructor): 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The class of the index kind that serves the filter.
  virtual OdRxClass* indexClass() const = 0;

  // DXF: the marker "AcDbFilter" after the object base's groups; its groups are skipped on
  // reading. DWG: the object base's fields only.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbFilter(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbFilterPtr = OdSmartPtr<OdDbFilter>;

class OdDbIndex : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbIndex);

public:
  // 312 when registered already; unregisterClass: 254 when not. Also registers the iterator
  // bases "OdDbBlockIterator", "OdDbFilteredBlockIterator" and "OdDbBlockChangeIteratorImpl".
  static void registerClass();
  static void unregisterClass();

  // OdError 4 here.
  virtual OdDbFilteredBlockIteratorPtr newIterator(const OdDbFilter* filter) const;
  // Nothing here.
  virtual void rebuildAll();
  virtual void rebuildChanged();

  // Read gate. False in no database; else whether the last update is not earlier than the
  // database's update time in local time.
  bool isUpToDate() const;
  OdJulianDateTime lastUpdatedAt() const;
  // No gate: the date the index was last brought up to date.
  void setLastUpdatedAt(const OdJulianDateTime& date);

  // DWG: the day and the milliseconds as two 32-bit integers (milliseconds read at most
  // 86399999). DXF: 100 "AcDbIndex", 40 the Julian date (a negative one is ignored).
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbIndex(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbIndexPtr = OdSmartPtr<OdDbIndex>;
