#pragma once
// OdMemoryStream: a byte stream kept in memory in pages of equal size.

#include "runtime/OdTypes.h"
#include "runtime/streams/OdStreamBuf.h"

class OdMemoryStream : public OdStreamBuf {
  OD_RX_DECLARE_CLASS(OdMemoryStream);

public:
  // Bytes of data per page; 1024 in a new stream.
  virtual OdUInt32 pageSize() const = 0;
  // Sets the size of the pages; OdError 5 for 0 or once the stream has pages (their offsets are
  // multiples of the size they were made with).
  virtual void setPageSize(OdUInt32 pageSize) = 0;
  // Appends pages until they hold at least `size` bytes; returns the bytes they hold.
  virtual OdUInt64 reserve(OdUInt64 size) = 0;

  // A new empty counted stream with the given page size.
  static OdSmartPtr<OdMemoryStream> createWithPageSize(OdUInt32 pageSize);
};

using OdMemoryStreamPtr = OdSmartPtr<OdMemoryStream>;
