/*
 * Keeps a byte stream in a doubly linked chain of pages and reads and writes it at one position.
 * The position and the current page change as a pair: sequential calls step them through advance,
 * seeks go through moveTo and pageAt. Writes first make sure that a page is there, then copy, then
 * raise the length. Between calls the position stays at or below the length, and the length at or
 * below the bytes the pages hold; the bounds checks count on this.
 */
#include "runtime/streams/MemoryStreamImpl.h"

#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdSeekTarget.h"

#include <algorithm>
#include <cstring>

template <class TBase>
struct OdMemoryStreamImpl<TBase>::Page {
  Page* m_pNext;
  Page* m_pPrev;

  // The data bytes follow the header in the same allocation.
  OdUInt8* data() { return reinterpret_cast<OdUInt8*>(this + 1); }
};

template <class TBase>
OdMemoryStreamImpl<TBase>::~OdMemoryStreamImpl() {
  freePages();
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::freePages() noexcept {
  for (Page* page = m_pFirst; page;) {
    Page* next = page->m_pNext;
    odrxFreeMemory(page);
    page = next;
  }
  m_pFirst = m_pCurrent = m_pLast = nullptr;
  m_numPages = 0;
}

template <class TBase>
OdString OdMemoryStreamImpl<TBase>::fileName() {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  OdChar name[] = u"MemoryStream0x0000000000000000.TMP";
  // "MemoryStream0x" has 14 characters, so the digits are name[14] to name[29]; the loop fills
  // them from the lowest four bits backwards and keeps leading zeros.
  constexpr int kFirstDigit = 14;
  auto address = reinterpret_cast<OdUIntPtr>(this);
  for (int i = 15; i >= 0; --i) {
    name[kFirstDigit + i] = static_cast<OdChar>(kDigits[address & 0xF]);
    address >>= 4;
  }
  return OdString(name);
}

template <class TBase>
bool OdMemoryStreamImpl<TBase>::isEof() {
  return m_nPosition >= m_nLength;
}

template <class TBase>
OdUInt64 OdMemoryStreamImpl<TBase>::tell() {
  return m_nPosition;
}

template <class TBase>
OdUInt64 OdMemoryStreamImpl<TBase>::length() {
  return m_nLength;
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::truncate() {
  // Without a current page the position is at the end of the chain, so no page follows that could
  // be cut.
  if (!m_pCurrent)
    return;
  // With 1024-byte pages and the position at 2048, page 2 is current and stays, although the
  // length becomes 2048.
  for (Page* page = m_pCurrent->m_pNext; page;) {
    Page* next = page->m_pNext;
    odrxFreeMemory(page);
    --m_numPages;
    page = next;
  }
  m_pCurrent->m_pNext = nullptr;
  m_pLast = m_pCurrent;
  m_nLength = m_nPosition;
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::rewind() {
  m_nPosition = 0;
  m_pCurrent = m_pFirst;
}

template <class TBase>
OdUInt64 OdMemoryStreamImpl<TBase>::seek(OdInt64 offset, OdInt32 origin) {
  const OdUInt64 target = odrxSeekTarget(offset, origin, m_nPosition, m_nLength);
  if (target == m_nPosition)
    return m_nPosition;
  moveTo(target);
  return m_nPosition;
}

template <class TBase>
OdUInt8 OdMemoryStreamImpl<TBase>::getByte() {
  if (m_nPosition >= m_nLength)
    throw OdError(eUnexpectedEndOfFile);
  const OdUInt8 value = m_pCurrent->data()[m_nPosition % m_nPageSize];
  advance(1);
  return value;
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::getBytes(void* buffer, OdUInt32 count) {
  if (count == 0)
    return;
  // The subtraction cannot wrap, as the position is never above the length here.
  if (count > m_nLength - m_nPosition)
    throw OdError(eUnexpectedEndOfFile);
  auto* out = static_cast<OdUInt8*>(buffer);
  for (OdUInt32 left = count; left != 0;) {
    const OdUInt32 offset = static_cast<OdUInt32>(m_nPosition % m_nPageSize);
    // A chunk ends with the page or the request: 1000 bytes from position 500 in 1024-byte pages
    // go as 524 and 476.
    const OdUInt32 chunk = std::min(left, m_nPageSize - offset);
    std::memcpy(out, m_pCurrent->data() + offset, chunk);
    out += chunk;
    left -= chunk;
    advance(chunk);
  }
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::putByte(OdUInt8 value) {
  // No current page means that the position is at the chain's end, so the page appended here
  // starts at it and becomes current.
  if (!m_pCurrent)
    appendPage();
  m_pCurrent->data()[m_nPosition % m_nPageSize] = value;
  advance(1);
  m_nLength = std::max(m_nLength, m_nPosition);
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::putBytes(const void* buffer, OdUInt32 count) {
  if (count == 0)
    return;
  // This also gives an empty stream, or one at the end of a full chain, the current page that the
  // loop needs.
  growTo(m_nPosition + count);
  const auto* in = static_cast<const OdUInt8*>(buffer);
  for (OdUInt32 left = count; left != 0;) {
    const OdUInt32 offset = static_cast<OdUInt32>(m_nPosition % m_nPageSize);
    const OdUInt32 chunk = std::min(left, m_nPageSize - offset);
    std::memcpy(m_pCurrent->data() + offset, in, chunk);
    in += chunk;
    left -= chunk;
    advance(chunk);
  }
  m_nLength = std::max(m_nLength, m_nPosition);
}

template <class TBase>
OdUInt32 OdMemoryStreamImpl<TBase>::pageSize() const {
  return m_nPageSize;
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::setPageSize(OdUInt32 pageSize) {
  // Existing pages were laid out with the old size; a zero size would make no progress.
  if (pageSize == 0 || m_numPages != 0)
    throw OdError(eInvalidInput);
  m_nPageSize = pageSize;
}

template <class TBase>
OdUInt64 OdMemoryStreamImpl<TBase>::reserve(OdUInt64 size) {
  growTo(size);
  return m_numPages * m_nPageSize;
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::appendPage() {
  auto* page = static_cast<Page*>(odrxAllocateMemory(sizeof(Page) + m_nPageSize));
  if (!page)
    throw OdError(eOutOfMemory);
  page->m_pNext = nullptr;
  page->m_pPrev = m_pLast;
  if (m_pLast)
    m_pLast->m_pNext = page;
  else
    m_pFirst = page;
  m_pLast = page;
  if (!m_pCurrent)
    m_pCurrent = page;
  ++m_numPages;
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::growTo(OdUInt64 size) {
  while (m_numPages * m_nPageSize < size)
    appendPage();
}

template <class TBase>
typename OdMemoryStreamImpl<TBase>::Page* OdMemoryStreamImpl<TBase>::pageAt(OdUInt64 index) const {
  // A seek to the end of a full chain comes here: position 2048 over two 1024-byte pages asks for
  // index 2, and null is the right current page.
  if (index >= m_numPages)
    return nullptr;
  // Distances from the three known pages; the walk starts at the nearest.
  const OdUInt64 lastIndex = m_numPages - 1;
  Page* page = m_pFirst;
  OdUInt64 at = 0;
  OdUInt64 best = index;
  if (lastIndex - index < best) {
    page = m_pLast;
    at = lastIndex;
    best = lastIndex - index;
  }
  if (m_pCurrent) {
    // The current page holds the position.
    const OdUInt64 currentIndex = m_nPosition / m_nPageSize;
    const OdUInt64 distance = currentIndex > index ? currentIndex - index : index - currentIndex;
    // With ten pages, the position in page 6 and index 7 wanted, the distances are 7, 2 and 1, so
    // the walk is one step from the current page.
    if (distance < best) {
      page = m_pCurrent;
      at = currentIndex;
    }
  }
  for (; at < index; ++at)
    page = page->m_pNext;
  for (; at > index; --at)
    page = page->m_pPrev;
  return page;
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::advance(OdUInt32 count) {
  m_nPosition += count;
  // The page is used up and the next one takes over; after the last page this is null, which
  // putByte and growTo resolve by appending.
  if (m_nPosition % m_nPageSize == 0)
    m_pCurrent = m_pCurrent->m_pNext;
}

template <class TBase>
void OdMemoryStreamImpl<TBase>::moveTo(OdUInt64 position) {
  // pageAt works out the current page's index from the old position, so the position may change
  // only after the call.
  m_pCurrent = pageAt(position / m_nPageSize);
  m_nPosition = position;
}

// The member definitions stand in this source file, so each base needs its instantiation here to
// match the header's extern template lines.
template class OdMemoryStreamImpl<OdMemoryStream>;
template class OdMemoryStreamImpl<OdStaticRxObject<OdStreamBuf>>;
template class OdMemoryStreamImpl<OdMemoryStreamDummyBase>;
