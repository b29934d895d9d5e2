#include "platform/dwf/internal/ZipArchive.h"

#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfStreams.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>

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

// What reading an entry's stored bytes needs to know of it.
struct EntryFacts {
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  // The high byte of the DOS time, which an encrypted entry with a data descriptor checks.
  std::uint8_t timeHigh = 0;
  std::uint64_t uncompressedSize = 0;
  // Whether the size and CRC are known (a data descriptor the cut took leaves them unknown).
  bool sizesKnown = true;
};

struct Entry {
  unz64_file_pos position{};
  bool encrypted = false;
  // The bytes the archive stores for the entry (compressed, and encrypted).
  std::uint64_t storedSize = 0;
  // An entry known from its local header alone (the archive has no readable directory): what
  // the header gives, where the stored bytes start (from the archive's start) and whether the
  // stream ends inside them.
  bool local = false;
  EntryFacts facts;
  std::uint64_t dataOffset = 0;
  bool cut = false;
};

// Up to `size` of the entry's stored bytes into `buffer`: the count, 0 at their end, negative on
// a failure.
using RawRead = std::function<int(std::uint8_t* buffer, unsigned size)>;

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
  // The entries come from their local headers: the directory is missing or damaged.
  bool local = false;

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

// An entry's stored bytes from `raw`, decrypted with the password when the entry is encrypted
// (traditional PKWARE encryption) and inflated by zlib (or taken as they are), up to its declared
// size or `limit`. False when the password check byte, the data or the CRC is wrong. With
// `complete` unset, `raw` may end early (the stream is cut inside the entry): what it gave is
// kept, unchecked.
bool readStored(ZipArchive::Impl& impl, const EntryFacts& facts, const RawRead& raw,
                const std::string* password, std::uint64_t limit, std::vector<std::uint8_t>& bytes,
                bool complete) {
  if (facts.method != 0 && facts.method != Z_DEFLATED)
    throw DWFException(u"The entry is compressed by an unknown method");
  std::optional<PkwareKeys> keys;
  if (password) {
    keys.emplace(*password);
    std::uint8_t header[12] = {};
    if (raw(header, sizeof header) != int(sizeof header))
      return !complete;
    keys->decrypt(header, sizeof header);
    // The last byte of the header repeats the CRC's high byte, or the time's with a data
    // descriptor.
    const std::uint8_t check = (facts.flags & 8) ? facts.timeHigh : std::uint8_t(facts.crc >> 24);
    if (header[11] != check)
      throw DWFInvalidPasswordException(u"The package password is wrong");
  }

  z_stream inflater{};
  if (facts.method == Z_DEFLATED && inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
    throw DWFException(u"Out of memory inflating an entry");
  struct InflateEnd {
    z_stream* stream;
    ~InflateEnd() {
      if (stream)
        inflateEnd(stream);
    }
  } inflateEnd{facts.method == Z_DEFLATED ? &inflater : nullptr};

  const std::uint64_t whole =
      facts.sizesKnown ? facts.uncompressedSize : std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t declared = std::min<std::uint64_t>(whole, limit);
  std::vector<std::uint8_t> input(1 << 16), output(1 << 16);
  bool ended = false;
  int count = 0;
  while (!ended && bytes.size() < declared &&
         (count = raw(input.data(), unsigned(input.size()))) > 0) {
    if (keys)
      keys->decrypt(input.data(), std::size_t(count));
    if (facts.method == 0) {
      const std::uint64_t taken = std::min<std::uint64_t>(count, declared - bytes.size());
      bytes.insert(bytes.end(), input.begin(), input.begin() + std::ptrdiff_t(taken));
      impl.inflated += taken;
      continue;
    }
    inflater.next_in = input.data();
    inflater.avail_in = uInt(count);
    while (inflater.avail_in > 0 && !ended && bytes.size() < declared) {
      inflater.next_out = output.data();
      inflater.avail_out = uInt(output.size());
      const int status = inflate(&inflater, Z_NO_FLUSH);
      if (status == Z_STREAM_END)
        ended = true;
      else if (status != Z_OK && !(status == Z_BUF_ERROR && !complete))
        return false;
      const std::size_t produced = output.size() - inflater.avail_out;
      const std::uint64_t taken = std::min<std::uint64_t>(produced, declared - bytes.size());
      bytes.insert(bytes.end(), output.begin(), output.begin() + std::ptrdiff_t(taken));
      impl.inflated += taken;
      if (status == Z_BUF_ERROR)
        break;
    }
  }
  if (count < 0)
    return false;
  if (!complete || declared < whole)
    return true;
  return bytes.size() != declared || !facts.sizesKnown ||
         crc32(0, bytes.data(), uInt(bytes.size())) == facts.crc;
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
  EntryFacts facts;
  facts.flags = std::uint16_t(info.flag);
  facts.method = std::uint16_t(method);
  facts.crc = std::uint32_t(info.crc);
  facts.timeHigh = std::uint8_t(info.dosDate >> 8);
  facts.uncompressedSize = info.uncompressed_size;
  const RawRead raw = [&impl](std::uint8_t* buffer, unsigned size) {
    return unzReadCurrentFile(impl.archive, buffer, size);
  };
  return readStored(impl, facts, raw, &password, limit, bytes, true);
}

// An entry known from its local header: its stored bytes read from the stream as far as it
// holds them.
bool readLocal(ZipArchive::Impl& impl, const Entry& entry, const std::string& password,
               std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
  std::uint64_t left = entry.storedSize;
  std::uint64_t at = entry.dataOffset;
  const RawRead raw = [&](std::uint8_t* buffer, unsigned size) {
    const unsigned wanted = unsigned(std::min<std::uint64_t>(size, left));
    if (wanted == 0)
      return 0;
    if (seekFile(nullptr, &impl.file, at, ZLIB_FILEFUNC_SEEK_SET) != 0)
      return -1;
    const uLong got = readFile(nullptr, &impl.file, buffer, wanted);
    if (impl.file.ioFailed)
      return -1;
    at += got;
    left -= got;
    return int(got);
  };
  return readStored(impl, entry.facts, raw, entry.encrypted ? &password : nullptr, limit, bytes,
                    !entry.cut);
}

// The megabytes of a size, for messages.
std::u16string mebibytes(std::uint64_t size) {
  const std::string text = std::to_string(size >> 20);
  return std::u16string(text.begin(), text.end());
}

} // namespace

namespace {

std::uint16_t le16(const std::uint8_t* bytes) {
  return std::uint16_t(bytes[0] | (bytes[1] << 8));
}

std::uint32_t le32(const std::uint8_t* bytes) {
  return std::uint32_t(le16(bytes)) | (std::uint32_t(le16(bytes + 2)) << 16);
}

std::uint64_t le64(const std::uint8_t* bytes) {
  return std::uint64_t(le32(bytes)) | (std::uint64_t(le32(bytes + 4)) << 32);
}

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kDescriptorSignature = 0x08074B50;
constexpr std::size_t kLocalHeaderSize = 30;

// Up to `size` bytes at `offset` of the archive: the count read.
std::size_t readAt(StreamFile& file, std::uint64_t offset, void* buffer, std::size_t size) {
  if (size == 0 || seekFile(nullptr, &file, offset, ZLIB_FILEFUNC_SEEK_SET) != 0)
    return 0;
  return readFile(nullptr, &file, buffer, uLong(size));
}

// The offset of the first of the signature's bytes at or after `from` and before `end`; `end`
// when there is none.
std::uint64_t findSignature(StreamFile& file, std::uint64_t from, std::uint64_t end,
                            std::uint32_t signature) {
  std::uint8_t pattern[4];
  for (int i = 0; i < 4; ++i)
    pattern[i] = std::uint8_t(signature >> (8 * i));
  std::vector<std::uint8_t> chunk(1 << 16);
  for (std::uint64_t at = from; at < end;) {
    const std::size_t got = readAt(file, at, chunk.data(),
                                   std::size_t(std::min<std::uint64_t>(chunk.size(), end - at)));
    if (got < 4)
      return end;
    const auto found = std::search(chunk.begin(), chunk.begin() + std::ptrdiff_t(got),
                                   std::begin(pattern), std::end(pattern));
    if (found != chunk.begin() + std::ptrdiff_t(got))
      return at + std::uint64_t(found - chunk.begin());
    // The pattern may straddle two chunks.
    at += got - 3;
  }
  return end;
}

// The length of a raw deflate stream that starts at `from`, found by inflating it; `end - from`
// (and `ended` unset) when the stream ends first, its data is damaged or it inflates to more than
// `most` bytes.
std::uint64_t deflatedLength(StreamFile& file, std::uint64_t from, std::uint64_t end,
                             std::uint64_t most, bool& ended) {
  ended = false;
  std::uint64_t produced = 0;
  z_stream inflater{};
  if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
    throw DWFException(u"Out of memory inflating an entry");
  std::vector<std::uint8_t> input(1 << 16), output(1 << 16);
  std::uint64_t at = from;
  while (at < end && !ended) {
    const std::size_t got = readAt(file, at, input.data(),
                                   std::size_t(std::min<std::uint64_t>(input.size(), end - at)));
    if (got == 0)
      break;
    inflater.next_in = input.data();
    inflater.avail_in = uInt(got);
    int status = Z_OK;
    while (inflater.avail_in > 0 && status == Z_OK && produced <= most) {
      inflater.next_out = output.data();
      inflater.avail_out = uInt(output.size());
      status = inflate(&inflater, Z_NO_FLUSH);
      produced += output.size() - inflater.avail_out;
    }
    at += got - inflater.avail_in;
    if (status == Z_STREAM_END)
      ended = true;
    else if (status != Z_OK || produced > most)
      break;
  }
  inflateEnd(&inflater);
  return ended ? at - from : end - from;
}

// The entries of an archive without a readable directory, from their local headers in order:
// those whose local header the stream holds whole, the last of them perhaps cut short.
void scanLocalHeaders(ZipArchive::Impl& impl, std::uint64_t size, std::uint64_t budget) {
  StreamFile& file = impl.file;
  // The first header lies near the start: a DWF package's own header comes before it.
  std::uint64_t at =
      findSignature(file, 0, std::min<std::uint64_t>(size, 4096), kLocalHeaderSignature);
  while (at + kLocalHeaderSize <= size) {
    std::uint8_t header[kLocalHeaderSize];
    if (readAt(file, at, header, sizeof header) != sizeof header ||
        le32(header) != kLocalHeaderSignature)
      break;
    Entry entry;
    entry.local = true;
    EntryFacts& facts = entry.facts;
    facts.flags = le16(header + 6);
    facts.method = le16(header + 8);
    facts.timeHigh = header[11];
    facts.crc = le32(header + 14);
    entry.encrypted = (facts.flags & 1) != 0;
    std::uint64_t compressed = le32(header + 18);
    facts.uncompressedSize = le32(header + 22);
    const std::size_t nameSize = le16(header + 26);
    const std::size_t extraSize = le16(header + 28);
    std::string name(nameSize, '\0');
    std::vector<std::uint8_t> extra(extraSize);
    if (readAt(file, at + kLocalHeaderSize, name.data(), nameSize) != nameSize ||
        readAt(file, at + kLocalHeaderSize + nameSize, extra.data(), extraSize) != extraSize)
      break;
    // Sizes of 0xFFFFFFFF are in the zip64 extra field, uncompressed first.
    bool zip64 = false;
    for (std::size_t item = 0; item + 4 <= extra.size();) {
      const std::uint16_t id = le16(extra.data() + item);
      const std::size_t length = le16(extra.data() + item + 2);
      if (id == 1 && item + 4 + length <= extra.size()) {
        zip64 = true;
        std::size_t value = item + 4;
        if (facts.uncompressedSize == 0xFFFFFFFFu && value + 8 <= item + 4 + length) {
          facts.uncompressedSize = le64(extra.data() + value);
          value += 8;
        }
        if (compressed == 0xFFFFFFFFu && value + 8 <= item + 4 + length)
          compressed = le64(extra.data() + value);
      }
      item += 4 + length;
    }
    entry.dataOffset = at + kLocalHeaderSize + nameSize + extraSize;
    if (entry.dataOffset > size)
      break;
    const std::uint64_t left = size - entry.dataOffset;
    std::uint64_t next = 0;
    if (facts.flags & 8) {
      // The sizes and CRC follow the data, in a descriptor: the data's end is where the deflate
      // stream ends, or where the descriptor's signature stands.
      bool ended = false;
      std::uint64_t length = 0;
      if (facts.method == Z_DEFLATED && !entry.encrypted) {
        length = deflatedLength(file, entry.dataOffset, size, budget, ended);
      } else {
        length =
            findSignature(file, entry.dataOffset, size, kDescriptorSignature) - entry.dataOffset;
        ended = length < left;
      }
      entry.storedSize = length;
      facts.sizesKnown = false;
      entry.cut = !ended;
      // The descriptor (its signature optional) counts only when it gives the length found:
      // a writer may leave it out, and the next header follows the data.
      const std::uint64_t descriptor = entry.dataOffset + length;
      std::uint8_t tail[24] = {};
      const std::size_t tailSize = zip64 ? 24 : 16;
      const std::size_t got = ended ? readAt(file, descriptor, tail, tailSize) : 0;
      const std::size_t field = got >= 4 && le32(tail) == kDescriptorSignature ? 4 : 0;
      const std::size_t needed = field + (zip64 ? 20 : 12);
      const std::uint64_t stored = zip64 ? le64(tail + field + 4) : le32(tail + field + 4);
      if (ended && got >= needed && stored == length) {
        facts.crc = le32(tail + field);
        facts.uncompressedSize = zip64 ? le64(tail + field + 12) : le32(tail + field + 8);
        facts.sizesKnown = true;
        next = descriptor + needed;
      } else {
        next = ended ? descriptor : size;
      }
    } else {
      entry.storedSize = std::min(compressed, left);
      entry.cut = compressed > left;
      next = entry.dataOffset + compressed;
    }
    if (impl.entries.emplace(name, entry).second)
      impl.order.push_back(std::move(name));
    if (entry.cut || next >= size)
      break;
    at = next;
  }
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
  const char16_t* failure = impl.archive ? nullptr : u"The package holds no zip archive";
  int result = impl.archive ? unzGoToFirstFile(impl.archive) : UNZ_END_OF_LIST_OF_FILE;
  while (result == UNZ_OK) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(impl.archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    Entry entry;
    entry.encrypted = (info.flag & 1) != 0;
    entry.storedSize = info.compressed_size;
    if (unzGetFilePos64(impl.archive, &entry.position) != UNZ_OK)
      break;
    std::string name = impl.currentName(info);
    if (impl.entries.emplace(name, entry).second)
      impl.order.push_back(std::move(name));
    result = unzGoToNextFile(impl.archive);
  }
  if (result != UNZ_END_OF_LIST_OF_FILE)
    failure = u"The zip directory is damaged";

  // The budget follows the archive's size.
  const std::int64_t end = stream.seek(DWFInputStream::kFromEnd, 0);
  const std::uint64_t size = end > impl.file.base ? std::uint64_t(end - impl.file.base) : 0;
  if (size <= std::numeric_limits<std::uint64_t>::max() / kBudgetPerByte)
    impl.budget = std::max(kMinBudget, size * kBudgetPerByte);
  else
    impl.budget = std::numeric_limits<std::uint64_t>::max();
  // Without a directory (a package cut short, or its directory damaged) the entries are known
  // by their local headers.
  if (failure) {
    if (impl.file.ioFailed)
      throw DWFIOException(u"The package stream cannot be read");
    if (impl.archive)
      unzClose(impl.archive);
    impl.archive = nullptr;
    impl.entries.clear();
    impl.order.clear();
    scanLocalHeaders(impl, size, impl.budget);
    if (impl.entries.empty())
      impl.fail(failure);
    impl.local = true;
  }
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

std::uint64_t ZipArchive::storedSize(const std::string& name) const {
  const auto found = m_impl->entries.find(name);
  return found == m_impl->entries.end() ? 0 : found->second.storedSize;
}

bool ZipArchive::readFromLocalHeaders() const {
  return m_impl->local;
}

std::vector<std::string> ZipArchive::cutEntries() const {
  std::vector<std::string> cut;
  for (const std::string& name : m_impl->order)
    if (m_impl->entries.at(name).cut)
      cut.push_back(name);
  return cut;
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

// The entry, checked against the caps and against what is left of the budget for `wanted` of
// its bytes; an entry of the directory has the archive positioned on it and its record in
// `info`. `limit` gets the bytes that may be read of an entry whose size is unknown.
const Entry& openEntry(ZipArchive::Impl& impl, const std::string& name, std::uint64_t wanted,
                       unz_file_info64& info, std::uint64_t& limit) {
  const auto found = impl.entries.find(name);
  if (found == impl.entries.end())
    throw DWFException(u"The package has no entry " + DWFString::fromUtf8(name).str());
  const Entry& entry = found->second;
  const std::uint64_t cap =
      ZipArchive::isXmlPart(name) ? ZipArchive::kMaxXmlEntrySize : ZipArchive::kMaxEntrySize;
  const std::uint64_t left = impl.budget - std::min(impl.budget, impl.inflated);
  limit = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t declared = entry.facts.uncompressedSize;
  if (entry.local) {
    if (!entry.facts.sizesKnown) {
      // Read no further than the cap and the budget allow; more is refused when it comes.
      limit = std::min(cap, left) + 1;
      return entry;
    }
  } else {
    if (unzGoToFilePos64(impl.archive, &found->second.position) != UNZ_OK)
      impl.fail(u"The zip directory is damaged");
    if (unzGetCurrentFileInfo64(impl.archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      impl.fail(u"The zip directory is damaged");
    declared = info.uncompressed_size;
  }
  const std::u16string entryName = DWFString::fromUtf8(name).str();
  if (wanted >= declared && declared > cap)
    throw DWFException(u"The entry " + entryName + u" is larger than " + mebibytes(cap) + u" MiB");
  const std::uint64_t cost = std::min<std::uint64_t>(wanted, declared);
  if (cost > left)
    throw DWFException(u"The entry " + entryName + u" would inflate the package past " +
                       mebibytes(impl.budget) + u" MiB");
  return entry;
}

// An entry of unknown size that gave more than it may: refused as the caps refuse.
void refuseUnboundedEntry(const ZipArchive::Impl& impl, const std::string& name) {
  const std::uint64_t cap =
      ZipArchive::isXmlPart(name) ? ZipArchive::kMaxXmlEntrySize : ZipArchive::kMaxEntrySize;
  const std::u16string entryName = DWFString::fromUtf8(name).str();
  if (impl.inflated > impl.budget)
    throw DWFException(u"The entry " + entryName + u" would inflate the package past " +
                       mebibytes(impl.budget) + u" MiB");
  throw DWFException(u"The entry " + entryName + u" is larger than " + mebibytes(cap) + u" MiB");
}

} // namespace

std::vector<std::uint8_t> ZipArchive::read(const std::string& name, const std::string& password,
                                           bool checkingPassword) {
  Impl& impl = *m_impl;
  unz_file_info64 info{};
  std::uint64_t limit = 0;
  const Entry& entry =
      openEntry(impl, name, std::numeric_limits<std::uint64_t>::max(), info, limit);
  const DWFString entryName = DWFString::fromUtf8(name);
  const bool encrypted = entry.encrypted;
  if (encrypted && password.empty())
    throw DWFInvalidPasswordException(u"The package is encrypted and no password was given");

  std::vector<std::uint8_t> bytes;
  const std::uint64_t declared =
      entry.local ? entry.facts.uncompressedSize : info.uncompressed_size;
  bytes.reserve(std::size_t(std::min<std::uint64_t>(declared, 1 << 20)));
  bool read = false;
  if (entry.local)
    read = readLocal(impl, entry, password, limit, bytes);
  else
    read = encrypted ? readEncrypted(impl, info, password, limit, bytes)
                     : readPlain(impl, limit, bytes);
  if (!read) {
    if (impl.file.ioFailed)
      throw DWFIOException(u"The package stream cannot be read");
    if (encrypted && checkingPassword)
      throw DWFInvalidPasswordException(u"The package password is wrong");
    throw DWFException(u"The entry " + entryName.str() + u" is damaged");
  }
  if (entry.local && !entry.facts.sizesKnown && bytes.size() >= limit)
    refuseUnboundedEntry(impl, name);
  // An entry the stream cuts short gives what it holds.
  if ((entry.local ? entry.facts.sizesKnown && !entry.cut : true) && bytes.size() != declared)
    throw DWFException(u"The entry " + entryName.str() + u" is shorter than its declared size");
  return bytes;
}

std::vector<std::uint8_t> ZipArchive::readHead(const std::string& name, const std::string& password,
                                               std::size_t size) {
  Impl& impl = *m_impl;
  unz_file_info64 info{};
  std::uint64_t limit = 0;
  const Entry& entry = openEntry(impl, name, size, info, limit);
  const bool encrypted = entry.encrypted;
  if (encrypted && password.empty())
    throw DWFInvalidPasswordException(u"The package is encrypted and no password was given");
  std::vector<std::uint8_t> bytes;
  const std::uint64_t most = std::min<std::uint64_t>(size, limit);
  bool read = false;
  if (entry.local)
    read = readLocal(impl, entry, password, most, bytes);
  else
    read =
        encrypted ? readEncrypted(impl, info, password, most, bytes) : readPlain(impl, most, bytes);
  if (!read) {
    if (impl.file.ioFailed)
      throw DWFIOException(u"The package stream cannot be read");
    throw DWFException(u"The entry " + DWFString::fromUtf8(name).str() + u" is damaged");
  }
  return bytes;
}

} // namespace lumdex::dwf
