#pragma once
// Iterators over the packed items of an xrecord: a 16-bit group code (little-endian) followed by
// the value. The pre-AC1021 layout keeps strings as a 16-bit byte count, the code page and the
// narrow bytes; the AC1021 layout as a 16-bit unit count and UTF-16 units. Strings are every
// code of kinds 1, 2, 11 and 12; handles are 8 bytes, little-endian. The buffer has no range end:
// the items run to its last byte.

#include "database/core/values/OdXDataIterator.h"

class OdDbXrecordIteratorImpl : public OdXDataIteratorImpl {
public:
  explicit OdDbXrecordIteratorImpl(OdBinaryData* buffer, OdUInt32 start = 0) noexcept
      : OdXDataIteratorImpl(buffer, start, kOpenEnd) {}

  OdUInt32 headerSize() const override { return 2; }
  OdUInt32 dataSize() override;
  int getGroupCode() const override;
  void setGroupCode(int groupCode) override;
  OdString getString() override;
  void setString(int groupCode, const OdString& value) override;
  OdDbHandle getHandle() override;
  void setHandle(int groupCode, const OdDbHandle& value) override;

  // Strings for kinds 1, 2, 11 and 12, handles for 13 to 17; the database is not used.
  OdResBufPtr readItem(OdDbDatabase* database) override;
  // Any code with a value; a code of no kind finds no item to write (OdError_InvalidIndex).
  void writeItem(const OdResBuf* buffer, OdDbDatabase* database) override;

  // The bytes one item of the buffer takes in this layout: the code and the value. 0 for a code
  // of no kind; OdError 5 for a binary value of more than 255 bytes.
  virtual OdUInt32 itemSize(const OdResBuf* buffer) const;
};

class OdDbXrecordR21IteratorImpl : public OdDbXrecordIteratorImpl {
public:
  using OdDbXrecordIteratorImpl::OdDbXrecordIteratorImpl;

  OdUInt32 dataSize() override;
  OdString getString() override;
  void setString(int groupCode, const OdString& value) override;
  bool isR21() const noexcept override { return true; }
  OdUInt32 itemSize(const OdResBuf* buffer) const override;
};

// The public iterator over an xrecord's items; owns its implementation and keeps the object whose
// buffer it walks alive.
class OdDbXrecordIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbXrecordIterator);

public:
  ~OdDbXrecordIterator() override;

  void start() { m_pImpl->start(); }
  // Steps to the next item; nothing at the end. Whether an item remains.
  bool next();
  bool atEnd() const;
  int curRestype() const { return m_pImpl->getGroupCode(); }
  // The current item as a new buffer; the iterator stays where it is.
  OdResBufPtr getCurResBuf(OdDbDatabase* database = nullptr);
  OdDbXrecordIteratorImpl* impl() const noexcept { return m_pImpl; }

  // Takes ownership of the implementation; `owner` (may be null) is held while the iterator lives.
  static OdSmartPtr<OdDbXrecordIterator> create(OdDbXrecordIteratorImpl* impl,
                                                OdRxObject* owner = nullptr);

protected:
  OdDbXrecordIterator() noexcept = default;

private:
  OdDbXrecordIteratorImpl* m_pImpl = nullptr;
  OdRxObjectPtr m_pOwner;
};
using OdDbXrecordIteratorPtr = OdSmartPtr<OdDbXrecordIterator>;

// An extended-data iterator over xrecord items: getCurResBuf and setCurResBuf step as those of
// OdXDataIterator do.
class OdDbXrecordIteratorEx : public OdXDataIterator {
public:
  // Over `bytes` (not owned) in the pre-AC1021 (`legacy`) or the AC1021 layout, at its start.
  static OdXDataIteratorPtr create(OdBinaryData& bytes, bool legacy);

protected:
  OdDbXrecordIteratorEx() noexcept = default;
};

// An iterator implementation of the layout over the bytes, at `start`.
OdDbXrecordIteratorImpl* oddbNewXrecordIteratorImpl(OdBinaryData* bytes, bool legacy,
                                                    OdUInt32 start = 0);

// Calls `found` (handle, hard) for each owner reference among the items of the bytes (soft and
// hard owner codes, in order), stepping over the other items by their sizes alone, as the
// iterators size them. The walk ends at an item of no kind or one that runs past the bytes.
void oddbForEachXrecordOwner(const OdBinaryData& bytes, bool legacy,
                             void (*found)(void* context, OdUInt64 handle, bool hard),
                             void* context);
