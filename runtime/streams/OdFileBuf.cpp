/*
 * Reads and writes files through Win32 handles. The base class goes straight to the handle and
 * uses its file pointer as the stream position. The reading class serves existing files from a
 * read-only mapping with a position of its own, and falls back to the base calls when a file is
 * not mapped. The writing class gathers small writes in a buffer whose bytes belong at the
 * handle's position, so it flushes before it seeks, reads or copies. The fail method throws with
 * the name of the stream's file, so no caller goes on after it.
 */
#include "runtime/streams/OdFileBuf.h"

#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Attributes of files that are read through the handle rather than mapped: directory, sparse,
// reparse point, compressed, offline, encrypted.
constexpr DWORD kUnmappableAttributes = 0x5E10;

// The largest block copyDataTo reads at once; longer ranges go in pieces of this size.
constexpr OdUInt64 kCopyBlockSize = 16u << 20;

// Turns what is denied to other openers into what they may still do: denying writes leaves
// FILE_SHARE_READ. A mode not listed shares both.
DWORD win32ShareFlags(OdUInt32 shareMode) {
  switch (shareMode) {
  case OdFile::kDenyReadWrite:
    return 0;
  case OdFile::kDenyWrite:
    return FILE_SHARE_READ;
  case OdFile::kDenyRead:
    return FILE_SHARE_WRITE;
  default:
    return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

DWORD win32Disposition(OdUInt32 creationDisposition) {
  switch (creationDisposition) {
  case OdFile::kCreateNew:
    return CREATE_NEW;
  case OdFile::kCreateAlways:
    return CREATE_ALWAYS;
  case OdFile::kOpenExisting:
    return OPEN_EXISTING;
  case OdFile::kOpenAlways:
    return OPEN_ALWAYS;
  case OdFile::kTruncateExisting:
    return TRUNCATE_EXISTING;
  default:
    return 0; // rejected by CreateFileW
  }
}

// SetFilePointer's failure: the low word INVALID_SET_FILE_POINTER is also a valid position.
bool setFailed(DWORD low) {
  return low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS;
}

} // namespace

// OdBaseFileBuf

OdBaseFileBuf::~OdBaseFileBuf() {
  OdBaseFileBuf::close();
}

void OdBaseFileBuf::fail(OdResult code) const {
  throw OdError_FileException(code, m_fileName);
}

OdUInt64 OdBaseFileBuf::handlePosition() {
  LONG high = 0;
  const DWORD low = SetFilePointer(m_hFile, 0, &high, FILE_CURRENT);
  if (setFailed(low))
    fail(eFileInternalError);
  // The upper half goes through DWORD so that its sign does not spread; high 1 and low 0x10 give
  // 0x100000010.
  return (static_cast<OdUInt64>(static_cast<DWORD>(high)) << 32) | low;
}

OdUInt64 OdBaseFileBuf::handleSize() {
  DWORD high = 0;
  const DWORD low = GetFileSize(m_hFile, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
    fail(eFileInternalError);
  return (static_cast<OdUInt64>(high) << 32) | low;
}

OdString OdBaseFileBuf::fileName() {
  return m_fileName;
}

bool OdBaseFileBuf::isEof() {
  const OdUInt64 size = handleSize();
  return handlePosition() >= size;
}

OdUInt64 OdBaseFileBuf::tell() {
  return handlePosition();
}

OdUInt64 OdBaseFileBuf::length() {
  return handleSize();
}

void OdBaseFileBuf::truncate() {
  if (!SetEndOfFile(m_hFile))
    fail(eFileInternalError);
}

OdUInt64 OdBaseFileBuf::seek(OdInt64 offset, OdInt32 origin) {
  // An origin other than current or end counts from the start.
  const DWORD method = origin == OdSeek::kFromCurrent ? FILE_CURRENT
                       : origin == OdSeek::kFromEnd   ? FILE_END
                                                      : FILE_BEGIN;
  // SetFilePointer takes the offset in two halves and returns the new upper half in high. An
  // offset of -1 gives 0xFFFFFFFF in both, which from the end of a 100-byte file leads to 99.
  const auto distance = static_cast<OdUInt64>(offset);
  LONG high = static_cast<LONG>(static_cast<DWORD>(distance >> 32));
  const DWORD low =
      SetFilePointer(m_hFile, static_cast<LONG>(static_cast<DWORD>(distance)), &high, method);
  if (setFailed(low))
    fail(eFileInternalError);
  return (static_cast<OdUInt64>(static_cast<DWORD>(high)) << 32) | low;
}

OdUInt8 OdBaseFileBuf::getByte() {
  OdUInt8 value = 0;
  // The qualified call stays with this class's read even where a derived class has its own
  // getBytes.
  OdBaseFileBuf::getBytes(&value, 1);
  return value;
}

void OdBaseFileBuf::getBytes(void* buffer, OdUInt32 count) {
  DWORD read = 0;
  if (!ReadFile(m_hFile, buffer, count, &read, nullptr))
    fail(eFileInternalError);
  // ReadFile succeeds at the end of the file with fewer bytes, so only the count shows it. The
  // bytes that were read are already in the buffer and the file pointer has passed them.
  if (read < count)
    fail(eUnexpectedEndOfFile);
}

void OdBaseFileBuf::writeToHandle(const void* buffer, OdUInt32 count) {
  DWORD written = 0;
  if (!WriteFile(m_hFile, buffer, count, &written, nullptr) || written != count) {
    // Set before the throw, so that OdWrFileBuf::close does not try to write the buffered bytes
    // again.
    m_bWriteFailed = true;
    fail(eFileWriteError);
  }
  m_bWritten = true;
}

void OdBaseFileBuf::putByte(OdUInt8 value) {
  writeToHandle(&value, 1);
}

void OdBaseFileBuf::putBytes(const void* buffer, OdUInt32 count) {
  writeToHandle(buffer, count);
}

void OdBaseFileBuf::copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end) {
  if (!destination)
    fail(eNullObjectPointer);
  // Two zeros ask for everything from the position to the end; another range with end at or before
  // start copies nothing.
  if (start == 0 && end == 0) {
    start = tell();
    end = length();
  }
  if (end <= start)
    return;
  const OdUInt64 saved = tell();
  if (saved != start && seek(static_cast<OdInt64>(start), OdSeek::kFromStart) != start)
    fail(eUnexpectedEndOfFile);
  const OdUInt64 total = end - start;
  const auto blockSize = static_cast<OdUInt32>(std::min(total, kCopyBlockSize));
  // The unique_ptr frees the block when getBytes or putBytes throws in the loop.
  const std::unique_ptr<void, void (*)(void*)> block(odrxAllocateMemory(blockSize),
                                                     &odrxFreeMemory);
  if (!block) {
    // The file pointer may already have moved to start, so it goes back before the error is
    // thrown.
    seek(static_cast<OdInt64>(saved), OdSeek::kFromStart);
    fail(eOutOfMemory);
  }
  for (OdUInt64 left = total; left != 0;) {
    // A 40 MB range goes as 16, 16 and 8 MB, and the position is left at end.
    const auto chunk = static_cast<OdUInt32>(std::min<OdUInt64>(left, blockSize));
    getBytes(block.get(), chunk);
    destination->putBytes(block.get(), chunk);
    left -= chunk;
  }
}

OdUInt32 OdBaseFileBuf::getShareMode() {
  return m_shareMode;
}

void OdBaseFileBuf::open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 accessMode,
                         OdUInt32 creationDisposition) {
  // Closing first empties m_fileName, so a failed open leaves the stream closed and the error for
  // CreateFileW has to carry the argument's name.
  close();
  if (fileName.isEmpty())
    throw OdError(eNoFilename);
  DWORD access = 0;
  DWORD flags = 0;
  if (accessMode & OdFile::kRead) {
    access |= GENERIC_READ;
    flags |= FILE_FLAG_RANDOM_ACCESS;
  }
  if (accessMode & OdFile::kWrite) {
    access |= GENERIC_WRITE;
    flags |= FILE_ATTRIBUTE_NORMAL;
  }
  const HANDLE file = CreateFileW(fileName.wideChars(), access, win32ShareFlags(shareMode), nullptr,
                                  win32Disposition(creationDisposition), flags, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw OdError_FileException(eCantOpenFile, fileName);
  m_hFile = file;
  m_fileName = fileName;
  m_shareMode = shareMode;
}

void OdBaseFileBuf::close() {
  if (isOpen()) {
    if (m_bWritten)
      FlushFileBuffers(m_hFile);
    CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
  }
  m_fileName.makeEmpty();
  m_shareMode = 0;
  m_bWriteFailed = false;
  m_bWritten = false;
}

// OdRdFileBuf

OdSmartPtr<OdRdFileBuf> OdRdFileBuf::createObject() {
  return OdSmartPtr<OdRdFileBuf>(new OdRdFileBuf, kOdRxObjAttach);
}

OdRdFileBuf::~OdRdFileBuf() {
  unmap();
}

bool OdRdFileBuf::isEof() {
  return isMapped() ? m_nPosition >= m_nSize : OdBaseFileBuf::isEof();
}

OdUInt64 OdRdFileBuf::tell() {
  return isMapped() ? m_nPosition : OdBaseFileBuf::tell();
}

OdUInt64 OdRdFileBuf::length() {
  return isMapped() ? m_nSize : OdBaseFileBuf::length();
}

void OdRdFileBuf::truncate() {
  fail(eFileWriteError);
}

OdUInt64 OdRdFileBuf::seek(OdInt64 offset, OdInt32 origin) {
  if (!isMapped())
    return OdBaseFileBuf::seek(offset, origin);
  OdUInt64 target;
  switch (origin) {
  case OdSeek::kFromStart:
    if (offset < 0 || static_cast<OdUInt64>(offset) > m_nSize)
      fail(eFileInternalError);
    target = static_cast<OdUInt64>(offset);
    break;
  case OdSeek::kFromCurrent:
    // A move to before the start wraps to a huge number, so one test covers both ends: from 10, an
    // offset of -4 gives 6, while -20 gives 2^64 - 10 and is refused.
    target = m_nPosition + static_cast<OdUInt64>(offset);
    if (target > m_nSize)
      fail(eFileInternalError);
    break;
  case OdSeek::kFromEnd: {
    // Negating as unsigned avoids overflow even for the lowest OdInt64. With size 100, offset -4
    // makes back 4 and the target 96.
    const OdUInt64 back = 0 - static_cast<OdUInt64>(offset);
    if (offset > 0 || back > m_nSize)
      fail(eFileInternalError);
    target = m_nSize - back;
    break;
  }
  default:
    return m_nPosition;
  }
  m_nPosition = target;
  return m_nPosition;
}

OdUInt8 OdRdFileBuf::getByte() {
  if (!isMapped())
    return OdBaseFileBuf::getByte();
  if (m_nPosition >= m_nSize)
    fail(eUnexpectedEndOfFile);
  return m_pView[m_nPosition++];
}

void OdRdFileBuf::getBytes(void* buffer, OdUInt32 count) {
  if (!isMapped())
    return OdBaseFileBuf::getBytes(buffer, count);
  // The position never exceeds the size, so the subtraction cannot wrap, and a request that is too
  // long copies nothing.
  if (count > m_nSize - m_nPosition)
    fail(eUnexpectedEndOfFile);
  if (count == 0)
    return;
  std::memcpy(buffer, m_pView + m_nPosition, count);
  m_nPosition += count;
}

void OdRdFileBuf::putByte(OdUInt8) {
  fail(eFileWriteError);
}

void OdRdFileBuf::putBytes(const void*, OdUInt32) {
  fail(eFileWriteError);
}

void OdRdFileBuf::copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end) {
  if (!isMapped())
    return OdBaseFileBuf::copyDataTo(destination, start, end);
  if (!destination)
    fail(eNullObjectPointer);
  if (start == 0 && end == 0) {
    start = m_nPosition;
    end = m_nSize;
  }
  if (end <= start)
    return;
  if (end > m_nSize)
    fail(eUnexpectedEndOfFile);
  // The bytes come straight from the view, and this stream's position does not move.
  putAllBytes(destination, m_pView + start, end - start);
}

void OdRdFileBuf::open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 accessMode,
                       OdUInt32 creationDisposition) {
  if (accessMode & OdFile::kWrite)
    fail(eCantOpenFile);
  OdBaseFileBuf::open(fileName, shareMode, accessMode, creationDisposition);
  // The other dispositions create or empty the file, so they leave no contents to map.
  if (creationDisposition != OdFile::kOpenExisting && creationDisposition != OdFile::kOpenAlways)
    return;
  const DWORD attributes = GetFileAttributesW(fileName.wideChars());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kUnmappableAttributes) != 0)
    return;
  map();
}

void OdRdFileBuf::map() {
  DWORD high = 0;
  const DWORD low = GetFileSize(m_hFile, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
    return;
  const OdUInt64 size = (static_cast<OdUInt64>(high) << 32) | low;
  const HANDLE mapping = CreateFileMappingW(m_hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping)
    return; // empty files and files that cannot be mapped are read through the handle
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (!view) {
    CloseHandle(mapping);
    return;
  }
  // Stored only once both steps have worked, so a failed attempt leaves nothing for unmap to
  // release. The size is the one read at opening; later growth of the file does not change it.
  m_hMapping = mapping;
  m_pView = static_cast<const OdUInt8*>(view);
  m_nSize = size;
  m_nPosition = 0;
}

void OdRdFileBuf::unmap() noexcept {
  if (m_pView)
    UnmapViewOfFile(m_pView);
  if (m_hMapping != INVALID_HANDLE_VALUE)
    CloseHandle(m_hMapping);
  // With the fields reset, the destructor can run this again after close.
  m_pView = nullptr;
  m_hMapping = INVALID_HANDLE_VALUE;
  m_nSize = 0;
  m_nPosition = 0;
}

void OdRdFileBuf::close() {
  unmap();
  OdBaseFileBuf::close();
}

// OdWrFileBuf

OdSmartPtr<OdWrFileBuf> OdWrFileBuf::createObject() {
  return OdSmartPtr<OdWrFileBuf>(new OdWrFileBuf, kOdRxObjAttach);
}

OdWrFileBuf::~OdWrFileBuf() {
  // A destructor must not throw; close releases the file even when the final write fails.
  try {
    // The base destructor closes only the handle, so buffered bytes have to be written here.
    close();
  } catch (const OdError&) {
  }
}

void OdWrFileBuf::flush() {
  if (m_nBuffered == 0)
    return;
  writeToHandle(m_buffer, m_nBuffered);
  // Cleared only after the write has succeeded; when it throws, m_bWriteFailed makes close drop
  // the bytes.
  m_nBuffered = 0;
}

OdUInt64 OdWrFileBuf::tell() {
  // Buffered bytes count as written: with the handle at 4096 and 10 bytes buffered, the position
  // is 4106.
  return handlePosition() + m_nBuffered;
}

OdUInt64 OdWrFileBuf::length() {
  const OdUInt64 size = handleSize();
  // Buffered bytes may overwrite or extend: with size 1000 and 50 bytes buffered, a handle at 200
  // keeps 1000, one at 990 gives 1040.
  return std::max(size, handlePosition() + m_nBuffered);
}

OdUInt64 OdWrFileBuf::seek(OdInt64 offset, OdInt32 origin) {
  flush();
  return OdBaseFileBuf::seek(offset, origin);
}

OdUInt8 OdWrFileBuf::getByte() {
  flush();
  return OdBaseFileBuf::getByte();
}

void OdWrFileBuf::getBytes(void* buffer, OdUInt32 count) {
  flush();
  OdBaseFileBuf::getBytes(buffer, count);
}

void OdWrFileBuf::putByte(OdUInt8 value) {
  if (!isOpen())
    fail(eFileWriteError);
  // A full buffer waits until the next byte needs room, so m_nBuffered can equal kBufferSize
  // between calls.
  if (m_nBuffered == kBufferSize)
    flush();
  m_buffer[m_nBuffered++] = value;
}

void OdWrFileBuf::putBytes(const void* buffer, OdUInt32 count) {
  if (!isOpen())
    fail(eFileWriteError);
  if (count > kBufferSize) {
    // Earlier bytes go out first to keep the file's order; the large block then bypasses the
    // buffer.
    flush();
    writeToHandle(buffer, count);
    return;
  }
  // After the flush the block fits, as count is at most kBufferSize here.
  if (m_nBuffered + count > kBufferSize)
    flush();
  if (count != 0)
    std::memcpy(m_buffer + m_nBuffered, buffer, count);
  m_nBuffered += count;
}

void OdWrFileBuf::copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end) {
  flush();
  OdBaseFileBuf::copyDataTo(destination, start, end);
}

void OdWrFileBuf::open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 accessMode,
                       OdUInt32 creationDisposition) {
  if (accessMode == OdFile::kRead)
    fail(eCantOpenFile);
  OdBaseFileBuf::open(fileName, shareMode, accessMode, creationDisposition);
}

void OdWrFileBuf::close() {
  try {
    // After a failed write no other is tried, and the buffered bytes are dropped.
    if (!m_bWriteFailed && isOpen())
      flush();
  } catch (const OdError&) {
    // The handle is released before the error goes on to the caller, and the count is cleared so
    // that a file opened later does not receive these bytes.
    m_nBuffered = 0;
    OdBaseFileBuf::close();
    throw;
  }
  m_nBuffered = 0;
  OdBaseFileBuf::close();
}
