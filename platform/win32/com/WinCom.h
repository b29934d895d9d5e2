#pragma once
// In-process COM: interfaces with reference counts, a fixed table of creatable classes, the task
// allocator and memory streams. There are no apartments: initialising COM only keeps each
// thread's count and concurrency model, and objects may be created on any thread, initialised or
// not.

#include "platform/win32/WinTypes.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/memory/WinMemory.h"

#include <cstddef>
#include <cstdint>

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_ALL = 0x17;

inline constexpr DWORD MEMCTX_TASK = 1;

inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
inline constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
inline constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FFu);

extern const IID IID_IUnknown;
extern const IID IID_IMalloc;
extern const IID IID_ISequentialStream;
extern const IID IID_IStream;

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual UINT AddRef() = 0;
  // The count left; the object is gone at 0.
  virtual UINT Release() = 0;

protected:
  ~IUnknown() = default;
};

// The first call on a thread answers S_OK, a later one of the same model S_FALSE (each of them
// counts and wants its CoUninitialize), one of the other model RPC_E_CHANGED_MODE without
// counting. Flags other than the four above answer E_INVALIDARG.
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
// CoInitializeEx with COINIT_APARTMENTTHREADED.
HRESULT CoInitialize(void* reserved);
// Counts one initialisation of the thread less; nothing when it has none.
void CoUninitialize();

// Creates an object of a class of the in-process table and asks it for an interface.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object);

// The task allocator: memory of CoTaskMemAlloc (platform/win32/guid/WinGuid.h).
struct IMalloc : IUnknown {
  virtual void* Alloc(std::size_t bytes) = 0;
  // Null `block`: Alloc; 0 bytes: Free, answering null.
  virtual void* Realloc(void* block, std::size_t bytes) = 0;
  virtual void Free(void* block) = 0;
  // At least the size asked for the block; (size_t)-1 for null.
  virtual std::size_t GetSize(void* block) = 0;
  // -1: whether the allocator made the block cannot be told; 0 for null.
  virtual int DidAlloc(void* block) = 0;
  virtual void HeapMinimize() = 0;

protected:
  ~IMalloc() = default;
};

// The one task allocator (MEMCTX_TASK only, else E_INVALIDARG); its counts do not free it.
HRESULT CoGetMalloc(DWORD memoryContext, IMalloc** allocator);

// Streams.
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  std::uint64_t QuadPart;
};
static_assert(sizeof(ULARGE_INTEGER) == 8);

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STGTY_STREAM = 2;

struct STATSTG {
  WCHAR* pwcsName; // from CoTaskMemAlloc; memory streams have none
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};
static_assert(sizeof(STATSTG) == 80);

struct ISequentialStream : IUnknown {
  // Up to `count` bytes from the position; fewer at the end (S_OK all the same).
  virtual HRESULT Read(void* buffer, UINT count, UINT* read) = 0;
  virtual HRESULT Write(const void* buffer, UINT count, UINT* written) = 0;

protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  // From STREAM_SEEK_SET, _CUR or _END; a position before the start answers
  // STG_E_INVALIDFUNCTION and keeps the old one.
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
  virtual HRESULT CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                         ULARGE_INTEGER* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD lockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, DWORD lockType) = 0;
  virtual HRESULT Stat(STATSTG* status, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** copy) = 0;

protected:
  ~IStream() = default;
};
using LPSTREAM = IStream*;

// A memory stream over a global memory block (platform/win32/memory/WinMemory.h): the given block
// (movable, as Windows asks) and its bytes are its first contents. A null block makes a new
// movable block, empty, that the stream frees at its last Release; a given one is freed then when
// `deleteOnRelease`. Writing past the end grows the stream; bytes a seek past the end skipped
// read as zeros.
// Read, Write, Seek, SetSize and Stat work; the other members answer E_NOTIMPL.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream);
