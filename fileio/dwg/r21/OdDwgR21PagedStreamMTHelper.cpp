/*
 * Gives one worker thread its own read position over pages it shares with other threads. Position
 * queries, seeks and reads go to the shared stream with this object's cursor passed in, and a read
 * also hands over a callback that supplies each page's bytes. That callback loads a missing page
 * with the thread's own buffers and leaves it attached to the page for the other cursors. Writing
 * and flushing throw.
 */
#include "fileio/dwg/r21/OdDwgR21PagedStreamMTHelper.h"

#include "runtime/objects/OdError.h"
#include "runtime/system/OdMutex.h"

OdDwgR21PagedStreamMTHelper::OdDwgR21PagedStreamMTHelper(OdDwgR21PagedStream* shared,
                                                         OdDwgR21ThreadBufferSource* source,
                                                         OdUInt32 threadIndex)
    : m_shared(shared), m_source(source), m_threadIndex(threadIndex) {
  // One past the last page marks the end: with 5 pages the index is 5, and loadCurrentPage throws
  // until the cursor is moved.
  m_cursor.page = shared->pages().size();
  // Thread cursors read loaded pages without the stream's bookkeeping: none may be let go.
  shared->keepPages();
}

bool OdDwgR21PagedStreamMTHelper::isEof() {
  return m_shared->cursorIsEof(m_cursor);
}

OdUInt64 OdDwgR21PagedStreamMTHelper::tell() {
  return m_shared->cursorTell(m_cursor);
}

OdUInt64 OdDwgR21PagedStreamMTHelper::length() {
  return m_shared->length();
}

void OdDwgR21PagedStreamMTHelper::rewind() {
  m_cursor = OdDwgR21PagedStream::Cursor{};
}

OdUInt64 OdDwgR21PagedStreamMTHelper::seek(OdInt64 offset, OdInt32 origin) {
  return m_shared->cursorSeek(m_cursor, offset, origin);
}

OdUInt8 OdDwgR21PagedStreamMTHelper::getByte() {
  OdUInt8 value = 0;
  getBytes(&value, 1);
  return value;
}

void OdDwgR21PagedStreamMTHelper::getBytes(void* buffer, OdUInt32 count) {
  m_shared->cursorRead(m_cursor, static_cast<OdUInt8*>(buffer), count,
                       [this](OdDwgR21PageRecord& page) { return pageData(page); });
}

void OdDwgR21PagedStreamMTHelper::putByte(OdUInt8) {
  throw OdError(eUnsupportedMethod);
}

void OdDwgR21PagedStreamMTHelper::putBytes(const void*, OdUInt32) {
  throw OdError(eUnsupportedMethod);
}

void OdDwgR21PagedStreamMTHelper::flush() {
  throw OdError(eUnsupportedMethod);
}

const OdUInt8* OdDwgR21PagedStreamMTHelper::pageData(OdDwgR21PageRecord& page) {
  // The buffer is published under the page lock; once attached it never changes.
  if (page.lock) {
    // Held across both the test and the load, so a second thread wanting this page waits and then
    // finds the buffer instead of loading it again.
    OdMutexAutoLock<OdMutex> guard(*page.lock);
    if (!page.buffer) {
      // Asked for only when a load is due, so a cursor without a source can still read pages that
      // are already loaded.
      OdDwgR21ThreadBuffers* buffers = m_source ? m_source->threadBuffers(m_threadIndex) : nullptr;
      if (!buffers)
        throw OdError_InvalidIndex();
      m_shared->loadPageShared(page, buffers->stored, buffers->decoded, buffers->engine);
    }
    return page.buffer.get();
  }
  // Without a page lock the same steps run unguarded, which relies on no other thread loading this
  // page meanwhile.
  if (!page.buffer) {
    OdDwgR21ThreadBuffers* buffers = m_source ? m_source->threadBuffers(m_threadIndex) : nullptr;
    if (!buffers)
      throw OdError_InvalidIndex();
    m_shared->loadPageShared(page, buffers->stored, buffers->decoded, buffers->engine);
  }
  return page.buffer.get();
}

void OdDwgR21PagedStreamMTHelper::loadCurrentPage() {
  if (m_cursor.page >= m_shared->pages().size())
    throw OdError(eUnexpectedEndOfFile);
  // Called for its side effect; the returned pointer is not needed.
  pageData(m_shared->pages()[m_cursor.page]);
}

OdDwgR21PagedStreamMTHelperPtr oddbCreateR21MTCursor(OdDwgR21PagedStream* shared,
                                                     OdDwgR21ThreadBufferSource* source,
                                                     OdUInt32 threadIndex) {
  return OdRxObjectImpl<OdDwgR21PagedStreamMTHelper>::createObject(shared, source, threadIndex);
}
