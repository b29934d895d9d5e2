#include "platform/dwf/internal/ZipArchive.h"

#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfStreams.h"

#include <algorithm>
#include <limits>
#include <map>

#include <minizip/unzip.h>

namespace lumdex::dwf {

namespace {

// The package stream as minizip's file: positions count from where the archive's stream began.
// minizip is C, so nothing may leave these callbacks by exception: a failure is noted and
// reported through minizip's error codes.
struct StreamFile {
  DWFInputStream* stream = nullptr;
  std::int64_t base = 0;
  bool ioFailed = false;
};

StreamFile& fileOf(voidpf stream) {
  return *static_cast<StreamFile*>(stream);
}

voidpf openFile(voidpf opaque, const void*, int mode) {
  return (mode & ZLIB_FILEFUNC_MODE_WRITE) ? nullptr : opaque;
}

uLong readFile(voidpf, voidpf stream, void* buffer, uLong size) {
  StreamFile& file = fileOf(stream);
  uLong total = 0;
  try {
    while (total < size) {
      const std::size_t count =
          file.stream->read(static_cast<unsigned char*>(buffer) + total, size - total);
      if (count == 0)
        break;
      total += uLong(count);
    }
  } catch (...) {
    file.ioFailed = true;
  }
  return total;
}

uLong writeFile(voidpf, voidpf, const void*, uLong) {
  return 0;
}

ZPOS64_T tellFile(voidpf, voidpf stream) {
  StreamFile& file = fileOf(stream);
  try {
    return ZPOS64_T(file.stream->seek(DWFInputStream::kFromCurrent, 0) - file.base);
  } catch (...) {
    file.ioFailed = true;
    return ZPOS64_T(-1);
  }
}

long seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  StreamFile& file = fileOf(stream);
  if (offset > ZPOS64_T(std::numeric_limits<std::int64_t>::max() - file.base))
    return -1;
  try {
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      file.stream->seek(DWFInputStream::kFromStart, file.base + std::int64_t(offset));
      return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
      file.stream->seek(DWFInputStream::kFromCurrent, std::int64_t(offset));
      return 0;
    case ZLIB_FILEFUNC_SEEK_END:
      file.stream->seek(DWFInputStream::kFromEnd, std::int64_t(offset));
      return 0;
    default:
      return -1;
    }
  } catch (...) {
    // A seek outside the stream is the archive's fault, not the stream's.
    return -1;
  }
}

int closeFile(voidpf, voidpf) {
  return 0;
}

int errorOfFile(voidpf, voidpf stream) {
  return fileOf(stream).ioFailed ? 1 : 0;
}

struct Entry {
  unz64_file_pos position{};
  bool encrypted = false;
};

} // namespace

struct ZipArchive::Impl {
  StreamFile file;
  zlib_filefunc64_def functions{};
  unzFile archive = nullptr;
  std::vector<std::string> order;
  std::map<std::string, Entry> entries;

  ~Impl() {
    if (archive)
      unzClose(archive);
  }

  [[noreturn]] void fail(const char16_t* message) {
    if (file.ioFailed)
      throw DWFIOException(u"The package stream cannot be read");
    throw DWFException(message);
  }

  std::string currentName(const unz_file_info64& info) {
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(archive, nullptr, name.data(), uLong(name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
      fail(u"The zip directory is damaged");
    return name;
  }
};

ZipArchive::ZipArchive(DWFInputStream& stream) : m_impl(std::make_unique<Impl>()) {
  Impl& impl = *m_impl;
  impl.file.stream = &stream;
  impl.file.base = stream.seek(DWFInputStream::kFromCurrent, 0);
  impl.functions.zopen64_file = openFile;
  impl.functions.zread_file = readFile;
  impl.functions.zwrite_file = writeFile;
  impl.functions.ztell64_file = tellFile;
  impl.functions.zseek64_file = seekFile;
  impl.functions.zclose_file = closeFile;
  impl.functions.zerror_file = errorOfFile;
  impl.functions.opaque = &impl.file;
  impl.archive = unzOpen2_64(&impl.file, &impl.functions);
  if (!impl.archive)
    impl.fail(u"The package holds no zip archive");
  int result = unzGoToFirstFile(impl.archive);
  while (result == UNZ_OK) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(impl.archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    Entry entry;
    entry.encrypted = (info.flag & 1) != 0;
    if (unzGetFilePos64(impl.archive, &entry.position) != UNZ_OK)
      break;
    std::string name = impl.currentName(info);
    if (impl.entries.emplace(name, entry).second)
      impl.order.push_back(std::move(name));
    result = unzGoToNextFile(impl.archive);
  }
  if (result != UNZ_END_OF_LIST_OF_FILE)
    impl.fail(u"The zip directory is damaged");
}

ZipArchive::~ZipArchive() = default;

std::vector<std::string> ZipArchive::names() const {
  return m_impl->order;
}

bool ZipArchive::contains(const std::string& name) const {
  return m_impl->entries.count(name) != 0;
}

bool ZipArchive::encrypted(const std::string& name) const {
  const auto found = m_impl->entries.find(name);
  return found != m_impl->entries.end() && found->second.encrypted;
}

std::vector<std::uint8_t> ZipArchive::read(const std::string& name, const std::string& password,
                                           bool checkingPassword) {
  Impl& impl = *m_impl;
  const auto found = impl.entries.find(name);
  if (found == impl.entries.end())
    throw DWFException(u"The package has no entry " + DWFString::fromUtf8(name).str());
  if (unzGoToFilePos64(impl.archive, &found->second.position) != UNZ_OK)
    impl.fail(u"The zip directory is damaged");
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(impl.archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    impl.fail(u"The zip directory is damaged");
  if (info.uncompressed_size > kMaxEntrySize)
    throw DWFException(u"The entry " + DWFString::fromUtf8(name).str() +
                       u" is larger than 256 MiB");
  const bool encrypted = (info.flag & 1) != 0;
  if (encrypted && password.empty())
    throw DWFInvalidPasswordException(u"The package is encrypted and no password was given");
  const int opened = encrypted ? unzOpenCurrentFilePassword(impl.archive, password.c_str())
                               : unzOpenCurrentFile(impl.archive);
  if (opened != UNZ_OK)
    impl.fail(u"The entry cannot be opened (damaged, or compressed by an unknown method)");

  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t(std::min<std::uint64_t>(info.uncompressed_size, 1 << 20)));
  std::vector<std::uint8_t> chunk(1 << 16);
  int count = 0;
  // minizip stops at the declared size, whatever the compressed data would give.
  while ((count = unzReadCurrentFile(impl.archive, chunk.data(), unsigned(chunk.size()))) > 0)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
  const int closed = unzCloseCurrentFile(impl.archive);
  if (count < 0 || closed != UNZ_OK) {
    if (impl.file.ioFailed)
      throw DWFIOException(u"The package stream cannot be read");
    if (encrypted && checkingPassword)
      throw DWFInvalidPasswordException(u"The package password is wrong");
    throw DWFException(u"The entry " + DWFString::fromUtf8(name).str() + u" is damaged");
  }
  return bytes;
}

} // namespace lumdex::dwf
