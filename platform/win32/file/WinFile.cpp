/*
 * Implements Win32 file and read-only mapping calls over POSIX descriptors. CreateFileW and
 * CreateFileMappingW store a FileObject in the process-wide handle table; later calls look it up
 * by handle and kind, check the recorded access and work on its descriptor. The file position
 * lives in the kernel, so ReadFile, WriteFile, SetFilePointer and SetEndOfFile all share it.
 * Mapped views are kept apart in a ViewTable, because UnmapViewOfFile gets an address and munmap
 * also needs the size. Calls report their outcome through the last error, on success too.
 */
#include "platform/win32/file/WinFile.h"

#include "platform/win32/WinFileName.h"
#include "platform/win32/WinHandleTable.h"
#include "platform/win32/console/WinConsole.h"
#include "platform/win32/file/WinFileIo.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using lumdex::systemPath;

// Windows maps views at this granularity; offsets of views must be multiples of it.
constexpr std::uint64_t kAllocationGranularity = 65536;

// A file or mapping in the process-wide handle table.
struct FileObject : lumdex::HandleObject {
  // Owned by the table entry: CloseHandle closes it after removing the entry. Copies of a
  // FileObject carry the number without owning it, and the struct has no destructor that would
  // close it.
  int fd = -1;
  // The GENERIC_* bits given at opening, tested by fileEntry before reads and writes.
  DWORD access = 0;
  // Bytes the mapping covers, the limit for views; stays 0 for a plain file.
  std::uint64_t mappingSize = 0;
};

using lumdex::HandleKind;

// Stores a copy of `object`. An id of 0 means the table took nothing; the descriptor then still
// belongs to the caller, which must close it.
HANDLE addObject(HandleKind kind, const FileObject& object) {
  const std::uint32_t id = lumdex::addHandle(kind, std::make_shared<FileObject>(object));
  return id != 0 ? lumdex::handleOf<HANDLE>(id) : INVALID_HANDLE_VALUE;
}

// Copies the entry out, so callers work on a snapshot. The kind must match: a mapping handle is
// not found as a file, nor a file handle as a mapping.
bool findObject(HANDLE handle, HandleKind kind, FileObject& object) {
  const auto found = lumdex::findHandleAs<FileObject>(handle, kind);
  if (!found)
    return false;
  object = *found;
  return true;
}

// The views mapped from mappings, by address.
class ViewTable {
public:
  void add(const void* address, std::size_t size) {
    std::lock_guard lock(m_mutex);
    m_views.emplace(address, size);
  }

  // Finds and erases under one lock, so of two threads unmapping the same address just one gets
  // the size and goes on to munmap.
  bool remove(const void* address, std::size_t& size) {
    std::lock_guard lock(m_mutex);
    const auto found = m_views.find(address);
    if (found == m_views.end())
      return false;
    size = found->second;
    m_views.erase(found);
    return true;
  }

private:
  std::mutex m_mutex;
  std::map<const void*, std::size_t> m_views;
};

ViewTable& views() {
  static ViewTable table;
  return table;
}

// Call this straight after the failing system call, before anything else can change errno.
void setErrnoError() {
  SetLastError(lumdex::errorFromErrno(errno));
}

// Accepts a file whatever its access, for calls that need no read or write right, such as
// GetFileSize.
bool fileEntry(HANDLE file, FileObject& entry) {
  if (findObject(file, HandleKind::File, entry))
    return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

// The entry of a file opened with `access`; ERROR_ACCESS_DENIED when it was opened without it.
bool fileEntry(HANDLE file, DWORD access, FileObject& entry) {
  if (!fileEntry(file, entry))
    return false;
  // Requires all the asked bits, not just one of them.
  if ((entry.access & access) == access)
    return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

} // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* /*security*/, DWORD creationDisposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const bool read = (desiredAccess & GENERIC_READ) != 0;
  const bool write = (desiredAccess & GENERIC_WRITE) != 0;
  if ((desiredAccess & ~(GENERIC_READ | GENERIC_WRITE)) != 0 ||
      (shareMode & ~(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Access 0 also opens with O_RDONLY, as POSIX needs some mode; the recorded access of 0 still
  // makes ReadFile refuse the handle.
  int flags = O_CLOEXEC | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
  switch (creationDisposition) {
  case CREATE_NEW:
    // O_EXCL makes the existence test and the creation one step: an existing name fails with
    // EEXIST, reported as ERROR_FILE_EXISTS.
    flags |= O_CREAT | O_EXCL;
    break;
  case CREATE_ALWAYS:
    flags |= O_CREAT | O_TRUNC;
    break;
  case OPEN_EXISTING:
    break;
  case OPEN_ALWAYS:
    flags |= O_CREAT;
    break;
  case TRUNCATE_EXISTING:
    if (!write) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    flags |= O_TRUNC;
    break;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }

  // Opening an existing file for reading finds it as Windows would (letter case, fonts folder).
  const std::string path = creationDisposition == OPEN_EXISTING && !write
                               ? lumdex::systemPathForReading(fileName)
                               : systemPath(fileName);
  // open does not tell whether O_CREAT made the file, so this is asked beforehand, and just for
  // the two dispositions that report ERROR_ALREADY_EXISTS on success.
  bool existed = false;
  if (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS) {
    struct stat info;
    existed = ::stat(path.c_str(), &info) == 0;
  }
  // Not blocking while opening, so a FIFO without a writer cannot hang the caller.
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    setErrnoError();
    return INVALID_HANDLE_VALUE;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat info;
  // POSIX lets a directory be opened for reading, so it has to be turned away here. Opening one
  // for writing already fails with EISDIR, which gives the same ERROR_ACCESS_DENIED.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  FileObject entry;
  entry.fd = fd;
  entry.access = desiredAccess;
  const HANDLE handle = addObject(HandleKind::File, entry);
  if (handle == INVALID_HANDLE_VALUE) {
    ::close(fd);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  // Success with a non-zero last error is intended here: the handle is valid in both cases.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* bytesRead,
              OVERLAPPED* /*overlapped*/) {
  if (bytesRead)
    *bytesRead = 0;
  FileObject entry;
  if (!fileEntry(file, GENERIC_READ, entry))
    return FALSE;
  auto* out = static_cast<char*>(buffer);
  DWORD done = 0;
  // Short reads, common on pipes, are continued until `count` bytes are in or read returns 0. At
  // the end of the file the call therefore succeeds with *bytesRead at 0.
  while (done < count) {
    const ssize_t got = ::read(entry.fd, out + done, count - done);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      setErrnoError();
      if (bytesRead)
        *bytesRead = done;
      return FALSE;
    }
    if (got == 0)
      break;
    done += static_cast<DWORD>(got);
  }
  if (bytesRead)
    *bytesRead = done;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* bytesWritten,
               OVERLAPPED* /*overlapped*/) {
  // The standard handles live in the console layer's table, not in the file table.
  if (IsStdHandle(file))
    return WriteStdHandle(file, buffer, count, bytesWritten);
  if (bytesWritten)
    *bytesWritten = 0;
  FileObject entry;
  if (!fileEntry(file, GENERIC_WRITE, entry))
    return FALSE;
  const auto* in = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < count) {
    const ssize_t put = ::write(entry.fd, in + done, count - done);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      setErrnoError();
      if (bytesWritten)
        *bytesWritten = done;
      return FALSE;
    }
    // A write that makes no progress without an error would loop for ever, so it is reported as a
    // full disk.
    if (put == 0) {
      SetLastError(ERROR_DISK_FULL);
      if (bytesWritten)
        *bytesWritten = done;
      return FALSE;
    }
    done += static_cast<DWORD>(put);
  }
  if (bytesWritten)
    *bytesWritten = done;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distanceLow, LONG* distanceHigh, DWORD moveMethod) {
  FileObject entry;
  if (!fileEntry(file, entry))
    return INVALID_SET_FILE_POINTER;
  // The low half goes through uint32_t so that its sign does not spill into the high half. High -1
  // with low -16 joins to 0xFFFFFFFFFFFFFFF0, which is -16; high 1 with low 0 is 4294967296.
  const std::int64_t distance =
      distanceHigh
          ? static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                static_cast<std::uint32_t>(distanceLow))
          : static_cast<std::int64_t>(distanceLow);
  std::int64_t base = 0;
  if (moveMethod == FILE_CURRENT) {
    base = ::lseek(entry.fd, 0, SEEK_CUR);
  } else if (moveMethod == FILE_END) {
    struct stat info;
    base = ::fstat(entry.fd, &info) == 0 ? info.st_size : -1;
  } else if (moveMethod != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    setErrnoError();
    return INVALID_SET_FILE_POINTER;
  }
  // Tests the range before adding, since signed overflow is undefined. `base` is not negative
  // here, so adding a negative distance cannot overflow, while a positive one is compared with the
  // room left below INT64_MAX.
  if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance)) {
    SetLastError(distance < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  const std::int64_t target = base + distance;
  // Without a high word the result must fit the return value and differ from the failure value
  // 0xFFFFFFFF, so 4294967294 is the highest position accepted. The test comes before lseek, so a
  // refused move leaves the pointer where it was.
  if (!distanceHigh && target >= static_cast<std::int64_t>(INVALID_SET_FILE_POINTER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(entry.fd, target, SEEK_SET) < 0) {
    setErrnoError();
    return INVALID_SET_FILE_POINTER;
  }
  // Position 0x100000005 gives high word 1 and returns 5.
  if (distanceHigh)
    *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<std::uint64_t>(target));
}

BOOL SetEndOfFile(HANDLE file) {
  FileObject entry;
  if (!fileEntry(file, GENERIC_WRITE, entry))
    return FALSE;
  const off_t position = ::lseek(entry.fd, 0, SEEK_CUR);
  int result;
  do {
    // A failed lseek, as on a pipe, becomes -1 without calling ftruncate, so errno still holds the
    // reason from lseek.
    result = position < 0 ? -1 : ::ftruncate(entry.fd, position);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    setErrnoError();
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  FileObject entry;
  if (!fileEntry(file, entry))
    return FALSE;
  int result;
  do {
    result = ::fsync(entry.fd);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    setErrnoError();
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  FileObject entry;
  if (!fileEntry(file, entry))
    return INVALID_FILE_SIZE;
  struct stat info;
  if (::fstat(entry.fd, &info) != 0) {
    setErrnoError();
    return INVALID_FILE_SIZE;
  }
  // A file of 5368709120 bytes gives high word 1 and low word 1073741824. A low word of 0xFFFFFFFF
  // can be a real size, so callers must check for ERROR_SUCCESS to tell it from INVALID_FILE_SIZE.
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (sizeHigh)
    *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  FileObject entry;
  if (!fileEntry(file, entry))
    return FALSE;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat info;
  if (::fstat(entry.fd, &info) != 0) {
    setErrnoError();
    return FALSE;
  }
  size->QuadPart = static_cast<std::int64_t>(info.st_size);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  // The kind is looked up first because thread and event entries have no descriptor to close.
  const std::uint32_t id = lumdex::handleId(object);
  HandleKind kind;
  if (lumdex::handleKind(id, kind) && (kind == HandleKind::Thread || kind == HandleKind::Event)) {
    // A thread runs on when its handle closes; waits still on the object keep it.
    if (lumdex::removeHandle(id, {kind})) {
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
  }
  // The cast is valid because removal is limited to the File and Mapping kinds, which addObject
  // stores as FileObject.
  const auto removed = std::static_pointer_cast<FileObject>(
      lumdex::removeHandle(id, {HandleKind::File, HandleKind::Mapping}));
  if (!removed) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The descriptor is released even when close reports an error (EINTR included).
  if (::close(removed->fd) != 0 && errno != EINTR) {
    setErrnoError();
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat info;
  // stat follows symbolic links, so a link to a folder answers as a directory.
  if (::stat(lumdex::systemPathForReading(fileName).c_str(), &info) != 0) {
    setErrnoError();
    return INVALID_FILE_ATTRIBUTES;
  }
  SetLastError(ERROR_SUCCESS);
  return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

HANDLE CreateFileMappingW(HANDLE file, SECURITY_ATTRIBUTES* /*security*/, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name) {
  FileObject entry;
  if (!fileEntry(file, entry))
    return nullptr;
  if (protect != PAGE_READONLY || name != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!(entry.access & GENERIC_READ)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat info;
  if (::fstat(entry.fd, &info) != 0) {
    setErrnoError();
    return nullptr;
  }
  const auto fileSize = static_cast<std::uint64_t>(info.st_size);
  // An empty file is refused because mmap rejects a length of 0; pipes and devices have no size to
  // map.
  if (!S_ISREG(info.st_mode) || fileSize == 0) {
    SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  const std::uint64_t asked = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (asked > fileSize) {
    // A read-only mapping cannot grow the file.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The mapping keeps its own descriptor, so it outlives the file handle as on Windows.
  const int fd = ::fcntl(entry.fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    setErrnoError();
    return nullptr;
  }
  FileObject mapping;
  mapping.fd = fd;
  mapping.access = GENERIC_READ;
  // Asking for 0 takes the file size as it is now; later growth of the file does not widen the
  // mapping.
  mapping.mappingSize = asked != 0 ? asked : fileSize;
  const HANDLE handle = addObject(HandleKind::Mapping, mapping);
  if (handle == INVALID_HANDLE_VALUE) {
    ::close(fd);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return handle;
}

void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                    std::size_t bytesToMap) {
  FileObject entry;
  if (!findObject(mapping, HandleKind::Mapping, entry)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (desiredAccess != FILE_MAP_READ) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
  if (offset % kAllocationGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  // The order matters: once `offset` is known to be below the mapping size, the subtraction cannot
  // wrap.
  if (offset >= entry.mappingSize || bytesToMap > entry.mappingSize - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // In a mapping of 100000 bytes, offset 65536 with 0 bytes asked maps the remaining 34464.
  const std::uint64_t size = bytesToMap != 0 ? bytesToMap : entry.mappingSize - offset;
  void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, entry.fd, static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    setErrnoError();
    return nullptr;
  }
  // The view needs neither the mapping handle nor its descriptor from here on, as mmap keeps its
  // own reference to the file.
  views().add(view, size);
  SetLastError(ERROR_SUCCESS);
  return view;
}

BOOL UnmapViewOfFile(const void* baseAddress) {
  std::size_t size = 0;
  // The entry goes before the munmap. Otherwise another thread could be given the same address by
  // mmap while the old entry was still there, and its emplace would be ignored.
  if (!views().remove(baseAddress, size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ::munmap(const_cast<void*>(baseAddress), size);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
