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

// Traditional PKWARE decryption, as the zip format describes it: three keys stirred by each
// plain byte, the first two bytes' CRC-32 steps taken from zlib's table.
class PkwareKeys {
public:
  explicit PkwareKeys(const std::string& password) : m_table(get_crc_table()) {
    for (char c : password)
      update(std::uint8_t(c));
  }

  void decrypt(std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint32_t temp = (m_keys[2] | 2) & 0xFFFF;
      bytes[i] ^= std::uint8_t((temp * (temp ^ 1)) >> 8);
      update(bytes[i]);
    }
  }

private:
  std::uint32_t crc(std::uint32_t value, std::uint8_t byte) const {
    return (value >> 8) ^ std::uint32_t(m_table[(value ^ byte) & 0xFF]);
  }

  void update(std::uint8_t plain) {
    m_keys[0] = crc(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
    m_keys[2] = crc(m_keys[2], std::uint8_t(m_keys[1] >> 24));
  }

  const z_crc_t* m_table;
  std::uint32_t m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

} // namespace

struct ZipArchive::Impl {
  StreamFile file;
  zlib_filefunc64_def functions{};
  unzFile archive = nullptr;
  std::vector<std::string> order;
  std::map<std::string, Entry> entries;
  std::uint64_t budget = ZipArchive::kMinBudget;
  std::uint64_t inflated = 0;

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

namespace {

// The current entry inflated by minizip, up to its declared size or to `limit` bytes (a head,
// which is not checked); false when it is damaged.
bool readPlain(ZipArchive::Impl& impl, std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
  if (unzOpenCurrentFile(impl.archive) != UNZ_OK)
    impl.fail(u"The entry cannot be opened (damaged, or compressed by an unknown method)");
  std::vector<std::uint8_t> chunk(1 << 16);
  int count = 0;
  // minizip stops at the declared size, whatever the compressed data would give.
  while (bytes.size() < limit &&
         (count = unzReadCurrentFile(
              impl.archive, chunk.data(),
              unsigned(std::min<std::uint64_t>(chunk.size(), limit - bytes.size())))) > 0) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    impl.inflated += std::uint64_t(count);
  }
  const int closed = unzCloseCurrentFile(impl.archive);
  if (bytes.size() >= limit)
    return count >= 0;
  return count == 0 && closed == UNZ_OK;
}

// The current entry's raw bytes decrypted here and inflated by zlib, up to its declared size:
// minizip as built for the system reads encrypted entries only raw. False when the password
// check byte, the data or the CRC is wrong.
bool readEncrypted(ZipArchive::Impl& impl, const unz_file_info64& info, const std::string& password,
                   std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
  int method = 0, level = 0;
  if (unzOpenCurrentFile2(impl.archive, &method, &level, 1) != UNZ_OK)
    impl.fail(u"The entry cannot be opened");
  struct Closer {
    unzFile archive;
    ~Closer() { unzCloseCurrentFile(archive); }
  } closer{impl.archive};
  if (method != 0 && method != Z_DEFLATED)
    throw DWFException(u"The entry is compressed by an unknown method");

  PkwareKeys keys(password);
  std::uint8_t header[12] = {};
  if (unzReadCurrentFile(impl.archive, header, sizeof header) != int(sizeof header))
    return false;
  keys.decrypt(header, sizeof header);
  // The last byte of the header repeats the CRC's high byte, or the time's with a data
  // descriptor.
  const std::uint8_t check =
      (info.flag & 8) ? std::uint8_t(info.dosDate >> 8) : std::uint8_t(info.crc >> 24);
  if (header[11] != check)
    throw DWFInvalidPasswordException(u"The package password is wrong");

  z_stream inflater{};
  if (method == Z_DEFLATED && inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
    throw DWFException(u"Out of memory inflating an entry");
  struct InflateEnd {
    z_stream* stream;
    ~InflateEnd() {
      if (stream)
        inflateEnd(stream);
    }
  } inflateEnd{method == Z_DEFLATED ? &inflater : nullptr};

  const std::uint64_t declared = std::min<std::uint64_t>(info.uncompressed_size, limit);
  std::vector<std::uint8_t> raw(1 << 16), output(1 << 16);
  bool ended = false;
  int count = 0;
  while (!ended && bytes.size() < declared &&
         (count = unzReadCurrentFile(impl.archive, raw.data(), unsigned(raw.size()))) > 0) {
    keys.decrypt(raw.data(), std::size_t(count));
    if (method == 0) {
      const std::uint64_t taken = std::min<std::uint64_t>(count, declared - bytes.size());
      bytes.insert(bytes.end(), raw.begin(), raw.begin() + std::ptrdiff_t(taken));
      impl.inflated += taken;
      continue;
    }
    inflater.next_in = raw.data();
    inflater.avail_in = uInt(count);
    while (inflater.avail_in > 0 && !ended && bytes.size() < declared) {
      inflater.next_out = output.data();
      inflater.avail_out = uInt(output.size());
      const int status = inflate(&inflater, Z_NO_FLUSH);
      if (status == Z_STREAM_END)
        ended = true;
      else if (status != Z_OK)
        return false;
      const std::size_t produced = output.size() - inflater.avail_out;
      const std::uint64_t taken = std::min<std::uint64_t>(produced, declared - bytes.size());
      bytes.insert(bytes.end(), output.begin(), output.begin() + std::ptrdiff_t(taken));
      impl.inflated += taken;
    }
  }
  if (count < 0)
    return false;
  if (declared < info.uncompressed_size)
    return true;
  return bytes.size() != declared || crc32(0, bytes.data(), uInt(bytes.size())) == info.crc;
}

// The megabytes of a size, for messages.
std::u16string mebibytes(std::uint64_t size) {
  const std::string text = std::to_string(size >> 20);
  return std::u16string(text.begin(), text.end());
}

} // namespace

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

  // The budget follows the archive's size.
  const std::int64_t end = stream.seek(DWFInputStream::kFromEnd, 0);
  const std::uint64_t size = end > impl.file.base ? std::uint64_t(end - impl.file.base) : 0;
  if (size <= std::numeric_limits<std::uint64_t>::max() / kBudgetPerByte)
    impl.budget = std::max(kMinBudget, size * kBudgetPerByte);
  else
    impl.budget = std::numeric_limits<std::uint64_t>::max();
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

std::uint64_t ZipArchive::bytesInflated() const {
  return m_impl->inflated;
}

std::uint64_t ZipArchive::budget() const {
  return m_impl->budget;
}

bool ZipArchive::isXmlPart(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
    return false;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return extension == "xml" || extension == "rels" || extension == "fpage" || extension == "fdoc" ||
         extension == "fdseq" || extension == "xaml";
}

namespace {

// Positions the archive on the entry and checks what it declares against the caps and against
// what is left of the budget for `wanted` of its bytes.
unz_file_info64 openEntry(ZipArchive::Impl& impl, const std::string& name, std::uint64_t wanted) {
  const auto found = impl.entries.find(name);
  if (found == impl.entries.end())
    throw DWFException(u"The package has no entry " + DWFString::fromUtf8(name).str());
  if (unzGoToFilePos64(impl.archive, &found->second.position) != UNZ_OK)
    impl.fail(u"The zip directory is damaged");
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(impl.archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    impl.fail(u"The zip directory is damaged");
  const std::u16string entryName = DWFString::fromUtf8(name).str();
  const std::uint64_t cap =
      ZipArchive::isXmlPart(name) ? ZipArchive::kMaxXmlEntrySize : ZipArchive::kMaxEntrySize;
  if (wanted >= info.uncompressed_size && info.uncompressed_size > cap)
    throw DWFException(u"The entry " + entryName + u" is larger than " + mebibytes(cap) + u" MiB");
  const std::uint64_t cost = std::min<std::uint64_t>(wanted, info.uncompressed_size);
  if (cost > impl.budget - std::min(impl.budget, impl.inflated))
    throw DWFException(u"The entry " + entryName + u" would inflate the package past " +
                       mebibytes(impl.budget) + u" MiB");
  return info;
}

} // namespace

std::vector<std::uint8_t> ZipArchive::read(const std::string& name, const std::string& password,
                                           bool checkingPassword) {
  Impl& impl = *m_impl;
  const unz_file_info64 info = openEntry(impl, name, std::numeric_limits<std::uint64_t>::max());
  const DWFString entryName = DWFString::fromUtf8(name);
  const bool encrypted = (info.flag & 1) != 0;
  if (encrypted && password.empty())
    throw DWFInvalidPasswordException(u"The package is encrypted and no password was given");

  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t(std::min<std::uint64_t>(info.uncompressed_size, 1 << 20)));
  const std::uint64_t all = std::numeric_limits<std::uint64_t>::max();
  const bool read =
      encrypted ? readEncrypted(impl, info, password, all, bytes) : readPlain(impl, all, bytes);
  if (!read) {
    if (impl.file.ioFailed)
      throw DWFIOException(u"The package stream cannot be read");
    if (encrypted && checkingPassword)
      throw DWFInvalidPasswordException(u"The package password is wrong");
    throw DWFException(u"The entry " + entryName.str() + u" is damaged");
  }
  if (bytes.size() != info.uncompressed_size)
    throw DWFException(u"The entry " + entryName.str() + u" is shorter than its declared size");
  return bytes;
}

std::vector<std::uint8_t> ZipArchive::readHead(const std::string& name, const std::string& password,
                                               std::size_t size) {
  Impl& impl = *m_impl;
  const unz_file_info64 info = openEntry(impl, name, size);
  const bool encrypted = (info.flag & 1) != 0;
  if (encrypted && password.empty())
    throw DWFInvalidPasswordException(u"The package is encrypted and no password was given");
  std::vector<std::uint8_t> bytes;
  const bool read =
      encrypted ? readEncrypted(impl, info, password, size, bytes) : readPlain(impl, size, bytes);
  if (!read) {
    if (impl.file.ioFailed)
      throw DWFIOException(u"The package stream cannot be read");
    throw DWFException(u"The entry " + DWFString::fromUtf8(name).str() + u" is damaged");
  }
  return bytes;
}

} // namespace lumdex::dwf
