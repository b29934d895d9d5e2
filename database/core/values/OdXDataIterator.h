#pragma once
// Iterators over packed extended-data items: one code byte (group code - 1000, stored as the low
// byte of code + 24) followed by the value. The legacy layout keeps strings as narrow bytes with a
// code page; the release-26 layout keeps them as UTF-16 units. An iterator walks one
// application's items of a byte array it does not own; writing at the end of the array appends.

#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbDxfFiler;
class OdDbHandle;
class OdGePoint3d;
class OdResBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

class OdXDataIteratorImpl {
public:
  // The range end of an iterator that runs to the buffer's end.
  static constexpr OdUInt32 kOpenEnd = 0xffffffffu;

  // Items from `start` up to `end` of the buffer (not owned).
  OdXDataIteratorImpl(OdBinaryData* buffer, OdUInt32 start, OdUInt32 end) noexcept
      : m_pBuffer(buffer), m_nPos(start), m_nEnd(end) {}
  virtual ~OdXDataIteratorImpl() = default;
  OdXDataIteratorImpl(const OdXDataIteratorImpl&) = delete;
  OdXDataIteratorImpl& operator=(const OdXDataIteratorImpl&) = delete;

  virtual OdUInt32 headerSize() const { return 1; }
  // The size of the current item's value, cached until the iterator moves. OdError 67 for a code
  // of no kind; OdError_InvalidIndex when the item lies beyond the bytes.
  virtual OdUInt32 dataSize();
  virtual int getGroupCode() const;
  virtual void setGroupCode(int groupCode);
  // Room for a value of `size` bytes at the position (appended at the buffer's end, else the
  // current item's value resized); returns where the value starts.
  virtual OdUInt8* reserve(OdUInt32 size);
  virtual OdString getString();
  virtual void setString(int groupCode, const OdString& value);
  virtual OdDbHandle getHandle();
  virtual void setHandle(int groupCode, const OdDbHandle& value);

  bool isLegacy() const noexcept { return !isR21(); }
  virtual bool isR21() const noexcept { return false; }

  void start() noexcept;
  void next();
  bool atEnd() const noexcept;
  // The kind of the current item's code.
  OdDxfValueKind kind();
  // The current item's value bytes (dataSize of them); OdError_InvalidIndex beyond the bytes.
  const OdUInt8* currentValue();

  // Single values at the position (no stepping); each sets the cached size.
  OdInt16 getInt16();
  OdInt32 getInt32();
  OdInt64 getInt64();
  double getDouble();
  OdGePoint3d getPoint3d();
  OdBinaryData getBinaryChunk();
  void setInt8(int groupCode, OdInt8 value);
  void setInt16(int groupCode, OdInt16 value);
  void setInt32(int groupCode, OdInt32 value);
  void setInt64(int groupCode, OdInt64 value);
  void setDouble(int groupCode, double value);
  void setPoint3d(int groupCode, const OdGePoint3d& value);
  // OdError 5 for more than 255 bytes.
  void setBinaryChunk(int groupCode, const OdUInt8* bytes, OdUInt32 length);

  // The current item as a result buffer, without stepping. Extended data: 1003 is the layer's
  // name unless raw layer is set (then its handle text), 1005 the handle text.
  virtual OdResBufPtr readItem(OdDbDatabase* database);
  // The buffer as an item at the position, without stepping. Extended data: OdError 67 for a
  // code of no kind or outside 1000..1255.
  virtual void writeItem(const OdResBuf* buffer, OdDbDatabase* database);
  // readItem and writeItem followed by a step.
  OdResBufPtr getCurResBuf(OdDbDatabase* database);
  void setCurResBuf(const OdResBuf* buffer, OdDbDatabase* database);
  // One DXF group from the current item, then a step: false (nothing written, no step) for a
  // kind a DXF item cannot hold.
  bool dxfOutItem(OdDbDxfFiler* filer);
  // The filer's current group (its code as nextItem gave it) as an item at the position, then a
  // step; false for a code or kind an item cannot hold (nothing stored).
  bool dxfInItem(OdDbDxfFiler* filer, int groupCode);

  OdBinaryData* m_pBuffer;
  OdUInt32 m_nPos;
  OdUInt32 m_nEnd;
  OdUInt32 m_nDataSize = 0;
  OdUInt32 m_nKind = 0; // kind + 1 once known
  bool m_bRawLayer = false;

protected:
  // Bounds-checked access to `count` bytes at `offset`: OdError_InvalidIndex beyond the bytes.
  const OdUInt8* bytesAt(OdUInt32 offset, OdUInt32 count) const;
  void clearCache() noexcept {
    m_nDataSize = 0;
    m_nKind = 0;
  }
  // Strings of the two layouts at the position: 16-bit byte count, code page, bytes; or 16-bit
  // unit count and UTF-16 units. The writers reserve and store the code.
  OdString readNarrowString();
  void writeNarrowString(int groupCode, const OdString& value);
  OdString readWideString();
  void writeWideString(int groupCode, const OdString& value);
  // The values both item families store alike (booleans, integers, reals, points, binary);
  // false for any other kind.
  bool readPlainValue(OdDxfValueKind kind, OdResBuf* result);
  bool writePlainValue(int groupCode, OdDxfValueKind kind, const OdResBuf* buffer);
};

class OdXDataR21IteratorImpl : public OdXDataIteratorImpl {
public:
  using OdXDataIteratorImpl::OdXDataIteratorImpl;
  OdUInt32 dataSize() override;
  OdString getString() override;
  void setString(int groupCode, const OdString& value) override;
  bool isR21() const noexcept override { return true; }
};

// The public iterator; owns its implementation.
class OdXDataIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdXDataIterator);

public:
  ~OdXDataIterator() override;

  void start() { m_pImpl->start(); }
  void next() { m_pImpl->next(); }
  bool atEnd() const { return m_pImpl->atEnd(); }
  int curRestype() const { return m_pImpl->getGroupCode(); }
  virtual OdResBufPtr getCurResBuf(OdDbDatabase* database = nullptr);
  virtual void setCurResBuf(const OdResBuf* buffer, OdDbDatabase* database = nullptr);
  bool dxfOutItem(OdDbDxfFiler* filer) { return m_pImpl->dxfOutItem(filer); }
  bool dxfInItem(OdDbDxfFiler* filer, int groupCode) {
    return m_pImpl->dxfInItem(filer, groupCode);
  }
  OdXDataIteratorImpl* impl() const noexcept { return m_pImpl; }

  // Takes ownership of the implementation.
  static OdSmartPtr<OdXDataIterator> create(OdXDataIteratorImpl* impl);

protected:
  OdXDataIterator() noexcept = default;
  // Takes ownership of the implementation (deleted with the iterator).
  void setImpl(OdXDataIteratorImpl* impl) noexcept { m_pImpl = impl; }

private:
  OdXDataIteratorImpl* m_pImpl = nullptr;
};
using OdXDataIteratorPtr = OdSmartPtr<OdXDataIterator>;

// The value bytes of a kind stored at a fixed size: 1 for booleans and 8-bit values, 2 and 4 for
// 16- and 32-bit values, 24 for points, 8 for the rest. Texts, binary chunks and codes of no kind
// are sized by their callers.
OdUInt32 oddbFixedValueSize(OdDxfValueKind kind);

// Iterators of the legacy and the release-26 layout over nothing.
OdXDataIteratorPtr oddbCreateXDataIterator();
OdXDataIteratorPtr oddbCreateXDataR21Iterator();
// An iterator of the requested layout appending items to `bytes`; `rawLayer` keeps 1003 values
// as handle text.
OdXDataIteratorPtr oddbNewXDataWriter(OdBinaryData& bytes, bool legacy, bool rawLayer = false);
// An iterator over the items bytes[start, end).
OdXDataIteratorPtr oddbNewXDataReader(OdBinaryData& bytes, OdUInt32 start, OdUInt32 end,
                                      bool legacy, bool rawLayer = false);
