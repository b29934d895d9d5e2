#pragma once
// Selection filters. OdDbSelectionFilter is what a selection asks of every candidate: whether it
// accepts an object id. OdDbParametrizedSFilter is the filter of a result-buffer chain in DXF
// group-code form: each item a group code and a value the entity must have, optionally after a
// relational operator in a -4 item ("=", "*", "!=", "<>", "/=", "<", "<=", ">", ">=", "&",
// "&="), with -4 markers grouping conditions ("<AND" ... "AND>", "<OR", "<XOR", "<NOT"); -3
// starts extended-data application tests (1001 names, wildcards). Items at the top level must
// all hold. A chain of only groups 0 (class DXF name, or "DIMENSION" for any dimension), 8
// (layer), 60 (visibility), 62 (colour index) and 67 (1: not in model space) is evaluated in a
// simple form. Malformed filters raise OdError 68 from accept.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdResBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

class OdDbSelectionFilter : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbSelectionFilter);

public:
  virtual bool accept(const OdDbObjectId& id) const = 0;
  virtual void setFilter(const OdResBuf* chain, OdDbDatabase* database) = 0;
  // A copy of the filter's chain; null for an empty filter.
  virtual OdResBufPtr filter() const = 0;
  virtual OdDbDatabase* database() const = 0;
};
using OdDbSelectionFilterPtr = OdSmartPtr<OdDbSelectionFilter>;

// The filter's store of result buffers: a paged in-memory DWG filer (pages of 1024 bytes)
// holding the buffers in order up to its end position.
class OdDbParametrizedSFilterFiler : public OdDbPagedDwgFiler {
public:
  static OdSmartPtr<OdDbParametrizedSFilterFiler> createObject();

  OdDb::FilerType filerType() const override { return OdDb::kCopyFiler; }
  // Empties the store.
  void clearBuffers();
  void writeBuffer(const OdResBuf* buffer);
  // The buffers from the start, a new chain; null when the store is empty.
  OdResBufPtr readChain();
  bool isEmpty() const { return m_end == 0; }

protected:
  OdDbParametrizedSFilterFiler() : OdDbPagedDwgFiler(nullptr) {}

private:
  OdUInt64 m_end = 0;
};

// The base of the parametrized filters; it has no behaviour of its own.
class OdDbParametrizedSF {
protected:
  OdDbParametrizedSF() = default;
  ~OdDbParametrizedSF() = default;
};

class OdDbParametrizedSFilter : public OdDbParametrizedSF, public OdDbSelectionFilter {
  OD_RX_DECLARE_CLASS(OdDbParametrizedSFilter);

public:
  // A new filter of the chain.
  static OdSmartPtr<OdDbParametrizedSFilter> createObject(const OdResBuf* chain,
                                                          OdDbDatabase* database);

  // False for an id that does not open; OdError 63 for an object that is not an entity.
  bool accept(const OdDbObjectId& id) const override;
  void setFilter(const OdResBuf* chain, OdDbDatabase* database) override;
  OdResBufPtr filter() const override;
  OdDbDatabase* database() const override { return m_pDatabase; }

  static OdRxObjectPtr pseudoConstructor();

protected:
  OdDbParametrizedSFilter();

private:
  enum Flags : OdUInt32 { kSpaceOther = 1, kPaperSpace = 2, kSimple = 4 };

  OdSmartPtr<OdDbParametrizedSFilterFiler> m_pFiler;
  OdDbDatabase* m_pDatabase = nullptr;
  OdUInt32 m_flags = 0;
};
using OdDbParametrizedSFilterPtr = OdSmartPtr<OdDbParametrizedSFilter>;
