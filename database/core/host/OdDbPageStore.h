#pragma once
// OdDbPageStore: the host's store that a database pages closed objects into
// (OdDbHostAppServices::newPageStore). The database's object pager asks it which modes it allows,
// hands it page images and reads them back by their keys.

#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdDbStub;
class OdStreamBuf;

class OdDbPageStore : public OdRxObject {
public:
  // Bits of pagingModes.
  enum PagingMode : OdUInt32 {
    kUnload = 1, // objects read from the drawing file may be dropped and read again
    kPage = 2,   // objects may be written into the store and rebuilt from it
  };

  virtual OdUInt32 pagingModes() const = 0;
  // The bytes stored under the key, at their start; null when there are none.
  virtual OdSmartPtr<OdStreamBuf> read(OdUInt64 key) = 0;
  // Stores the stream's bytes (from its position to its end): true with the key they are kept
  // under, or false when refused.
  virtual bool write(OdStreamBuf* stream, OdUInt64& key) = 0;
  virtual void setDatabase(OdDbDatabase* database) = 0;
  virtual OdDbDatabase* database() const = 0;
  // 0 lets the object of the stub go, ePagingIsStoped ends the paging pass, any other result
  // keeps the object in memory.
  virtual OdResult allowPaging(OdDbStub* stub) = 0;
};

using OdDbPageStorePtr = OdSmartPtr<OdDbPageStore>;
