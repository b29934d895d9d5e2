#pragma once
// OdMemoryStreamImpl: the paged memory stream over one of three bases.
//   OdMemoryStreamImpl<OdMemoryStream>                    counted (createObject) or static
//   OdMemoryStreamImpl<OdStaticRxObject<OdStreamBuf>>     embedded, never counted
//   OdMemoryStreamImpl<OdMemoryStreamDummyBase>           embedded by value, no virtual calls
// Pages are doubly linked in offset order; page k starts at k * page size. The current page is
// the page that holds the byte at the position (the page starting there at a page boundary), or
// none when no page starts at the position, which then is the end of the page chain.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdStreamBuf.h"

#include <type_traits>

// A base without virtual operations, for streams embedded in copy filers.
class OdMemoryStreamDummyBase {};

template <class TBase>
class OdMemoryStreamImpl : public TBase {
public:
  static constexpr OdUInt32 kDefaultPageSize = 1024;

  OdMemoryStreamImpl() = default;
  ~OdMemoryStreamImpl();
  OdMemoryStreamImpl(const OdMemoryStreamImpl&) = delete;
  OdMemoryStreamImpl& operator=(const OdMemoryStreamImpl&) = delete;

  // A new empty counted stream (count 1). A member template, so that the explicit instantiations
  // of the other bases leave it out with every compiler.
  template <class B = TBase>
  static OdSmartPtr<OdMemoryStreamImpl>
  createObject() requires std::is_base_of_v<OdMemoryStream, B> {
    return OdRxObjectImpl<OdMemoryStreamImpl, OdMemoryStreamImpl>::createObject();
  }

  // "MemoryStream0x<address>.TMP", the stream's address in 16 upper-case hexadecimal digits.
  OdString fileName();
  bool isEof();
  OdUInt64 tell();
  OdUInt64 length();
  // Frees the pages after the current one; the length becomes the position.
  void truncate();
  void rewind();
  // OdError 5 for an origin other than 0, 1, 2; OdError 46 for a target beyond the length
  // (negative targets included). Nothing changes on failure.
  OdUInt64 seek(OdInt64 offset, OdInt32 origin);
  // OdError 46 at the end.
  OdUInt8 getByte();
  // OdError 46, before anything is copied, when fewer than `count` bytes remain.
  void getBytes(void* buffer, OdUInt32 count);
  void putByte(OdUInt8 value);
  // Pages are added before any byte is copied: when one cannot be allocated (OdError 9) the pages
  // added stay and the contents, position and length are as before.
  void putBytes(const void* buffer, OdUInt32 count);

  OdUInt32 pageSize() const;
  void setPageSize(OdUInt32 pageSize);
  OdUInt64 reserve(OdUInt64 size);

private:
  struct Page;

  // Appends a page at the end of the chain; it becomes current when there is none. OdError 9.
  void appendPage();
  // Appends pages until they hold `size` bytes.
  void growTo(OdUInt64 size);
  // The page with the given index, walking from the nearest of the first, current and last page;
  // null when the chain is shorter.
  Page* pageAt(OdUInt64 index) const;
  // Moves the position on by `count` bytes within the current page, stepping to the next page
  // at its end.
  void advance(OdUInt32 count);
  // Sets the position and the current page that goes with it.
  void moveTo(OdUInt64 position);
  void freePages() noexcept;

  OdUInt64 m_numPages = 0;
  Page* m_pFirst = nullptr;
  Page* m_pCurrent = nullptr;
  Page* m_pLast = nullptr;
  OdUInt64 m_nPosition = 0;
  OdUInt64 m_nLength = 0;
  OdUInt32 m_nPageSize = kDefaultPageSize;
};

extern template class OdMemoryStreamImpl<OdMemoryStream>;
extern template class OdMemoryStreamImpl<OdStaticRxObject<OdStreamBuf>>;
extern template class OdMemoryStreamImpl<OdMemoryStreamDummyBase>;
