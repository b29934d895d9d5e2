// Memory streams over global memory blocks.

#include "platform/win32/com/WinCom.h"

#include "platform/win32/com/ComObject.h"

#include <algorithm>
#include <cstring>
#include <limits>

const IID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// Streams stay below 4 GiB, as the 32-bit counts of Read and Write suggest.
constexpr std::uint64_t kLargestStream = std::numeric_limits<DWORD>::max();

// The bytes lie in the global block, while the position and the size are kept here. m_size is the
// end of the contents; the block may be larger, as resize() grows it ahead of need. Each access
// locks the block only for its own copying. Nothing here guards the position or the size, so
// threads sharing a stream must take turns.
class MemoryStream final : public lumdex::com::RefCounted<IStream> {
public:
  MemoryStream(HGLOBAL block, std::uint64_t size, bool deleteOnRelease)
      : m_block(block), m_size(size), m_deleteOnRelease(deleteOnRelease) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid, {&IID_ISequentialStream, &IID_IStream}, object);
  }

  HRESULT Read(void* buffer, UINT count, UINT* read) override {
    if (read)
      *read = 0;
    if (!buffer && count != 0)
      return STG_E_INVALIDPOINTER;
    // A seek or a smaller SetSize can leave the position past the end, where the subtraction would
    // wrap. With size 10 and position 8, a read of 5 gets 2 bytes.
    const std::uint64_t available = m_position < m_size ? m_size - m_position : 0;
    const auto bytes = static_cast<UINT>(std::min<std::uint64_t>(count, available));
    if (bytes != 0) {
      const BYTE* memory = lock();
      if (!memory)
        return E_FAIL;
      std::memcpy(buffer, memory + m_position, bytes);
      GlobalUnlock(m_block);
      m_position += bytes;
    }
    if (read)
      *read = bytes;
    return S_OK;
  }

  HRESULT Write(const void* buffer, UINT count, UINT* written) override {
    if (written)
      *written = 0;
    if (!buffer && count != 0)
      return STG_E_INVALIDPOINTER;
    // Writing nothing past the end does not grow the stream.
    if (count == 0)
      return S_OK;
    // Cannot wrap: Seek keeps the position within the signed 64-bit range.
    const std::uint64_t end = m_position + count;
    if (end > m_size) {
      // resize() also zeroes a gap that a seek left. With size 4 and position 10, writing 2 bytes
      // zeroes bytes 4 to 11, then fills 10 and 11.
      const HRESULT grown = resize(end);
      if (FAILED(grown))
        return grown;
    }
    BYTE* memory = lock();
    if (!memory)
      return E_FAIL;
    std::memcpy(memory + m_position, buffer, count);
    GlobalUnlock(m_block);
    m_position = end;
    if (written)
      *written = count;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    std::int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
      break;
    case STREAM_SEEK_CUR:
      base = static_cast<std::int64_t>(m_position);
      break;
    case STREAM_SEEK_END:
      base = static_cast<std::int64_t>(m_size);
      break;
    default:
      return STG_E_INVALIDFUNCTION;
    }
    // base is not negative, so neither this subtraction nor the sum below can overflow.
    if (move.QuadPart > std::numeric_limits<std::int64_t>::max() - base)
      return STG_E_INVALIDFUNCTION;
    const std::int64_t position = base + move.QuadPart;
    if (position < 0)
      return STG_E_INVALIDFUNCTION;
    // A position past the end is accepted; the size changes only when something is written there.
    m_position = static_cast<std::uint64_t>(position);
    if (newPosition)
      newPosition->QuadPart = m_position;
    return S_OK;
  }

  // The position stays where it was, even if the stream now ends before it.
  HRESULT SetSize(ULARGE_INTEGER newSize) override { return resize(newSize.QuadPart); }

  HRESULT Stat(STATSTG* status, DWORD flags) override {
    if (!status)
      return STG_E_INVALIDPOINTER;
    if (flags != STATFLAG_DEFAULT && flags != STATFLAG_NONAME)
      return STG_E_INVALIDFLAG;
    *status = STATSTG{};
    // The name stays null with either flag, so the caller has none to free.
    status->type = STGTY_STREAM;
    status->cbSize.QuadPart = m_size;
    return S_OK;
  }

  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
  // Private, so a stream must be made with new and ends through Release().
  ~MemoryStream() override {
    if (m_deleteOnRelease)
      GlobalFree(m_block);
  }

  BYTE* lock() { return static_cast<BYTE*>(GlobalLock(m_block)); }

  // The stream's size becomes `size`, bytes it gains zeroed. The block grows by at least half
  // again, so writing piece by piece takes linear time.
  HRESULT resize(std::uint64_t size) {
    if (size > kLargestStream)
      return STG_E_MEDIUMFULL;
    const std::size_t capacity = GlobalSize(m_block);
    if (size > capacity) {
      // A full block of 100 bytes that needs 101 grows to 150; one that needs 400 grows to 400.
      const std::uint64_t wanted = std::min<std::uint64_t>(
          kLargestStream, std::max<std::uint64_t>(size, capacity + capacity / 2));
      HGLOBAL grown = GlobalReAlloc(m_block, static_cast<std::size_t>(wanted), GMEM_MOVEABLE);
      // Without memory for the spare room, the exact size is tried before giving up.
      if (!grown && wanted > size)
        grown = GlobalReAlloc(m_block, static_cast<std::size_t>(size), GMEM_MOVEABLE);
      if (!grown)
        return E_OUTOFMEMORY;
      m_block = grown; // a fixed block may move
    }
    // Needed even when the block did not grow: shrinking leaves old bytes in it, and they must not
    // show again when the size goes back up.
    if (size > m_size) {
      BYTE* memory = lock();
      if (!memory)
        return E_FAIL;
      std::memset(memory + m_size, 0, static_cast<std::size_t>(size - m_size));
      GlobalUnlock(m_block);
    }
    m_size = size;
    return S_OK;
  }

  HGLOBAL m_block;
  // Not above the block's own size, or the copies would run outside it.
  std::uint64_t m_size;
  std::uint64_t m_position = 0;
  bool m_deleteOnRelease;
};

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream) {
  if (!stream)
    return E_INVALIDARG;
  *stream = nullptr;
  std::uint64_t size = 0;
  if (block) {
    // GlobalSize gives 0 for an empty block as well as for a bad handle, and the last error tells
    // them apart. An error left by an earlier call would get an empty block refused.
    SetLastError(ERROR_SUCCESS);
    size = GlobalSize(block);
    if (size == 0 && GetLastError() == ERROR_INVALID_HANDLE)
      return E_INVALIDARG;
  } else {
    block = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!block)
      return E_OUTOFMEMORY;
    deleteOnRelease = TRUE; // nobody else can reach the block
  }
  *stream = new MemoryStream(block, size, deleteOnRelease != FALSE);
  // The new stream's first reference passes to the caller.
  return S_OK;
}
