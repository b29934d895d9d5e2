/*
 * Builds zip packages in memory with minizip and reads them back, by giving minizip file callbacks
 * that work on a byte vector. The writer puts the header bytes first, then takes each entry down
 * one of four paths: padded, falsely sized, encrypted or plain. The first three prepare the
 * entry's bytes here and pass them through raw with a CRC and size of their own; the plain path
 * lets minizip compress and count. Local headers are patched last, once minizip has finished with
 * the vector. Lookup of a local header scans the raw bytes without minizip, while reading entries
 * back goes through its directory.
 */
#include "platform/dwf/tests/DwfPackageWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace lumdex::dwf::test {

namespace {

// A zip file in a byte vector, for minizip.
struct MemoryFile {
  // Borrowed: the vector must outlive the archive handle that works on it.
  std::vector<std::uint8_t>* bytes = nullptr;
  std::uint64_t position = 0;
};

MemoryFile& memoryOf(voidpf stream) {
  return *static_cast<MemoryFile*>(stream);
}

// The opaque pointer set in memoryFunctions becomes the stream, so the other callbacks receive the
// MemoryFile itself. Name and mode are ignored and the position is left alone, which lets an
// archive start behind bytes already present.
voidpf openMemory(voidpf opaque, const void*, int) {
  return opaque;
}

uLong readMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  MemoryFile& file = memoryOf(stream);
  // A seek may leave the position past the end; without this test the unsigned subtraction below
  // would wrap to a huge count.
  if (file.position >= file.bytes->size())
    return 0;
  const uLong count = uLong(std::min<std::uint64_t>(size, file.bytes->size() - file.position));
  std::memcpy(buffer, file.bytes->data() + file.position, count);
  file.position += count;
  return count;
}

uLong writeMemory(voidpf, voidpf stream, const void* buffer, uLong size) {
  MemoryFile& file = memoryOf(stream);
  // Grows the vector only for the part that reaches past its end. Writes inside it overwrite in
  // place, which minizip needs when it goes back to fill in a local header on closing an entry.
  if (file.bytes->size() < file.position + size)
    file.bytes->resize(file.position + size);
  std::memcpy(file.bytes->data() + file.position, buffer, size);
  file.position += size;
  return size;
}

ZPOS64_T tellMemory(voidpf, voidpf stream) {
  return memoryOf(stream).position;
}

// The offset is unsigned, so a negative one arrives wrapped; the 64-bit addition wraps again and
// lands right. With 100 bytes, an offset of -22 from the end gives 78. Positions are not limited
// to the vector's size.
long seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  MemoryFile& file = memoryOf(stream);
  switch (origin) {
  case ZLIB_FILEFUNC_SEEK_SET:
    file.position = offset;
    return 0;
  case ZLIB_FILEFUNC_SEEK_CUR:
    file.position += offset;
    return 0;
  case ZLIB_FILEFUNC_SEEK_END:
    file.position = file.bytes->size() + offset;
    return 0;
  default:
    return -1;
  }
}

// Nothing to release, as the caller owns both the MemoryFile and its vector.
int closeMemory(voidpf, voidpf) {
  return 0;
}

int errorOfMemory(voidpf, voidpf) {
  return 0;
}

// The table keeps the address of `file`, so that object must stay in place until the archive is
// closed.
zlib_filefunc64_def memoryFunctions(MemoryFile& file) {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = openMemory;
  functions.zread_file = readMemory;
  functions.zwrite_file = writeMemory;
  functions.ztell64_file = tellMemory;
  functions.zseek64_file = seekMemory;
  functions.zclose_file = closeMemory;
  functions.zerror_file = errorOfMemory;
  functions.opaque = &file;
  return functions;
}

void check(int result, const char* what) {
  if (result != ZIP_OK)
    throw std::runtime_error(std::string("minizip failed to ") + what);
}

// Raw deflate of the bytes, as a zip entry holds them.
std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& bytes) {
  // Negative window bits make zlib leave out its own header and trailer, which a zip entry must
  // not contain.
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::runtime_error("zlib could not start deflating");
  // The bound is asked for after the stream is set up, since it depends on the settings. It is
  // large enough for a single deflate call with Z_FINISH to take the whole input, so no loop is
  // needed.
  std::vector<std::uint8_t> packed(deflateBound(&stream, uLong(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = uInt(bytes.size());
  stream.next_out = packed.data();
  stream.avail_out = uInt(packed.size());
  const int status = deflate(&stream, Z_FINISH);
  packed.resize(packed.size() - stream.avail_out);
  // Comes before the status test so that zlib's state is released on the throwing path too.
  deflateEnd(&stream);
  if (status != Z_STREAM_END)
    throw std::runtime_error("zlib could not deflate");
  return packed;
}

// Traditional PKWARE encryption as the zip format describes it, written for the fixtures on its
// own: minizip as built for the system writes encrypted entries no reader can decrypt.
class ZipEncryption {
public:
  // The keys depend on every password byte in order, and encrypting goes on changing them. One
  // object therefore serves one entry; a second entry needs a new one.
  explicit ZipEncryption(const std::string& password) {
    for (unsigned char c : password)
      stir(c);
  }

  std::vector<std::uint8_t> encrypted(const std::vector<std::uint8_t>& plain) {
    std::vector<std::uint8_t> cipher;
    cipher.reserve(plain.size());
    for (std::uint8_t byte : plain) {
      // Only the low 16 bits of m_key2 count, with bit 1 forced on. A key of 0x34567890 gives the
      // mask 0x7892, and 0x7892 * 0x7893 has 0xAB as its second lowest byte, which is XORed with
      // the plain byte.
      const std::uint16_t mask = std::uint16_t(m_key2 | 2);
      cipher.push_back(std::uint8_t(byte ^ std::uint8_t((std::uint32_t(mask) * (mask ^ 1u)) >> 8)));
      // The keys advance with the plain byte, not the cipher byte; a reader has the same byte once
      // it has decrypted it, so both sides stay in step.
      stir(byte);
    }
    return cipher;
  }

private:
  // zlib's crc32 inverts its value on entry and on return. The two inversions here cancel those,
  // leaving the bare CRC step for one byte.
  static std::uint32_t step(std::uint32_t value, std::uint8_t byte) {
    return std::uint32_t(crc32(~value, &byte, 1)) ^ 0xFFFFFFFFu;
  }
  // The order matters: m_key1 takes the low byte of the new m_key0, and m_key2 the top byte of the
  // new m_key1. The arithmetic is meant to wrap at 32 bits.
  void stir(std::uint8_t plain) {
    m_key0 = step(m_key0, plain);
    m_key1 = (m_key1 + (m_key0 & 0xFFu)) * 134775813u + 1u;
    m_key2 = step(m_key2, std::uint8_t(m_key1 >> 24));
  }

  std::uint32_t m_key0 = 0x12345678u;
  std::uint32_t m_key1 = 0x23456789u;
  std::uint32_t m_key2 = 0x34567890u;
};

// The raw deflate of the entry's bytes with its padding, and their CRC and size, streamed in
// chunks.
struct Padded {
  std::vector<std::uint8_t> packed;
  uLong crc = 0;
  std::uint64_t size = 0;
};

// Requires entry.padding to be set. An offset beyond the entry's bytes is cut to their end, so the
// padding then follows them.
Padded deflatedWithPadding(const PackageEntry& entry) {
  const PackageEntry::Padding& padding = *entry.padding;
  const std::size_t offset = std::min(padding.offset, entry.bytes.size());
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::runtime_error("zlib could not start deflating");
  Padded result;
  std::vector<std::uint8_t> out(1 << 16);
  // Runs one piece through the shared deflate stream. CRC and size count the bytes before
  // compression, as the zip headers want them. A full output buffer may mean that more is waiting,
  // so deflate is called again until it leaves room and has taken the whole input.
  const auto feed = [&](const std::uint8_t* data, std::size_t size, int flush) {
    result.crc = crc32(result.crc, data, uInt(size));
    result.size += size;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(size);
    do {
      stream.next_out = out.data();
      stream.avail_out = uInt(out.size());
      deflate(&stream, flush);
      result.packed.insert(result.packed.end(), out.begin(),
                           out.end() - std::ptrdiff_t(stream.avail_out));
    } while (stream.avail_out == 0 || stream.avail_in > 0);
  };
  feed(entry.bytes.data(), offset, Z_NO_FLUSH);
  const std::vector<std::uint8_t> chunk(1 << 20, padding.byte);
  // The same 1 MiB chunk is fed again and again, so memory does not grow with the uncompressed
  // size. A count of 2,621,440 takes two full chunks and one of 524,288.
  for (std::uint64_t left = padding.count; left > 0;) {
    const std::size_t size = std::size_t(std::min<std::uint64_t>(left, chunk.size()));
    feed(chunk.data(), size, Z_NO_FLUSH);
    left -= size;
  }
  // Z_FINISH is given here alone, and this call is made even when no bytes remain after the
  // offset; without it the deflate stream would have no end.
  feed(entry.bytes.data() + offset, entry.bytes.size() - offset, Z_FINISH);
  deflateEnd(&stream);
  return result;
}

} // namespace

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> writeDwfPackage(const std::vector<PackageEntry>& entries,
                                          const std::string& password, std::string_view header) {
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  // Writing starts behind the header, and minizip takes its offsets from this position. With the
  // default header of 12 bytes the first local header lies at 12; starting at 0 would overwrite
  // the header.
  MemoryFile file{&bytes, bytes.size()};
  zlib_filefunc64_def functions = memoryFunctions(file);
  zipFile zip = zipOpen2_64("package", APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zip)
    throw std::runtime_error("minizip could not start the archive");
  // Where each entry with a data descriptor starts, for the local header's fields.
  std::vector<std::uint64_t> described;
  for (const PackageEntry& entry : entries) {
    zip_fileinfo info{};
    info.dosDate = kEntryDosDate;
    const int method = entry.stored ? 0 : Z_DEFLATED;
    const int flags = entry.dataDescriptor ? 8 : 0;
    // Must be read before the entry is opened, while the position is still where its local header
    // will begin.
    if (entry.dataDescriptor)
      described.push_back(file.position);
    // Tested first, so a padded entry is deflated and unencrypted whatever its `stored` flag,
    // declared size or the password say.
    if (entry.padding) {
      const Padded padded = deflatedWithPadding(entry);
      // The 1 after the compression level selects raw mode: minizip stores the written bytes
      // untouched and takes CRC and uncompressed size from the raw close call.
      check(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_BEST_COMPRESSION, 1, -MAX_WBITS, 8,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags, 0),
            "open a padded entry");
      check(zipWriteInFileInZip(zip, padded.packed.data(), unsigned(padded.packed.size())),
            "write an entry");
      check(zipCloseFileInZipRaw64(zip, padded.size, padded.crc), "close a padded entry");
      continue;
    }
    // The CRC covers at most the bytes that exist, while the header gets the declared number
    // unchanged. For 100 bytes declared as 10, the CRC is that of the first 10 and the data still
    // inflates to 100; declared as 500, the CRC covers all 100.
    if (entry.declaredSize) {
      const std::uint64_t declared =
          std::min<std::uint64_t>(*entry.declaredSize, entry.bytes.size());
      const uLong crc = crc32(0, entry.bytes.data(), uInt(declared));
      check(zipOpenNewFileInZip2_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_BEST_COMPRESSION, 1, 0),
            "open a raw entry");
      const std::vector<std::uint8_t> packed = deflated(entry.bytes);
      check(zipWriteInFileInZip(zip, packed.data(), unsigned(packed.size())), "write an entry");
      check(zipCloseFileInZipRaw64(zip, *entry.declaredSize, crc), "close a raw entry");
      continue;
    }
    const uLong crc = crc32(0, entry.bytes.data(), uInt(entry.bytes.size()));
    if (!password.empty()) {
      // Ten bytes of noise and the CRC's two high bytes (the DOS time's with a data
      // descriptor), then the data, all encrypted.
      const std::uint32_t checked = entry.dataDescriptor ? (kEntryDosDate & 0xFFFFu) << 16 : crc;
      std::vector<std::uint8_t> plain = {7, 41, 3, 200, 97, 15, 66, 128, 9, 250};
      plain.push_back(std::uint8_t(checked >> 16));
      plain.push_back(std::uint8_t(checked >> 24));
      // Compression has to come before encryption, because a reader decrypts first and then
      // inflates.
      const std::vector<std::uint8_t> body = entry.stored ? entry.bytes : deflated(entry.bytes);
      plain.insert(plain.end(), body.begin(), body.end());
      const std::vector<std::uint8_t> cipher = ZipEncryption(password).encrypted(plain);
      // Bit 0 marks the entry as encrypted. It is set by hand because minizip gets no password and
      // sees only finished bytes.
      check(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    method, Z_BEST_COMPRESSION, 1, -MAX_WBITS, 8,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1 | flags, 0),
            "open an encrypted entry");
      check(zipWriteInFileInZip(zip, cipher.data(), unsigned(cipher.size())), "write an entry");
      // The uncompressed size leaves out the 12 leading bytes; they count only in the compressed
      // size, which minizip adds up from what was written.
      check(zipCloseFileInZipRaw64(zip, entry.bytes.size(), crc), "close an encrypted entry");
      continue;
    }
    // Raw mode is off here, so minizip deflates or stores the data and works out CRC and sizes
    // itself.
    check(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  method, Z_BEST_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                  nullptr, 0, 0, flags, 0),
          "open an entry");
    if (!entry.bytes.empty())
      check(zipWriteInFileInZip(zip, entry.bytes.data(), unsigned(entry.bytes.size())),
            "write an entry");
    check(zipCloseFileInZip(zip), "close an entry");
  }
  // The central directory written here keeps the real CRCs and sizes. Only the local copies are
  // cleared afterwards: 12 bytes from offset 14, which are the CRC, compressed size and
  // uncompressed size at 4 bytes each.
  check(zipClose(zip, nullptr), "finish the archive");
  // A data descriptor leaves the local header's CRC and sizes zero.
  for (const std::uint64_t local : described)
    std::fill_n(bytes.begin() + std::ptrdiff_t(local + 14), 12, std::uint8_t(0));
  return bytes;
}

LocalEntry findLocalEntry(const std::vector<std::uint8_t>& package, const std::string& name) {
  static const std::string signature("PK\x03\x04", 4);
  // Zip numbers are little-endian, so the bytes are taken from the last to the first: 34 12 reads
  // as 0x1234.
  const auto word = [&package](std::size_t at, int bytes) {
    std::size_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
      value = value << 8 | package[at + std::size_t(i)];
    return value;
  };
  // The signature can also turn up by chance inside entry data, so a hit counts only if the name
  // matches too. The search resumes one byte after a failed hit, and the first match wins.
  for (auto at = package.begin();
       (at = std::search(at, package.end(), signature.begin(), signature.end())) != package.end();
       ++at) {
    const std::size_t header = std::size_t(at - package.begin());
    // The fixed part of a local header is 30 bytes. Later hits would lie even closer to the end,
    // so the search can stop.
    if (header + 30 > package.size())
      break;
    // The name length is at offset 26 and the extra field's length at 28; the data follows both. A
    // header at 12 with a 5-byte name and no extra field puts the data at 47. The compressed size
    // at 18 reads 0 for entries written with a data descriptor.
    const std::size_t nameLength = word(header + 26, 2);
    if (header + 30 + nameLength <= package.size() &&
        std::string(package.begin() + std::ptrdiff_t(header + 30),
                    package.begin() + std::ptrdiff_t(header + 30 + nameLength)) == name)
      return {header, header + 30 + nameLength + word(header + 28, 2), word(header + 18, 4)};
  }
  return {};
}

std::vector<PackageEntry> readPackageEntries(const std::vector<std::uint8_t>& package) {
  // The callbacks need a vector they could write to, and the caller's is const.
  std::vector<std::uint8_t> copy = package;
  MemoryFile file{&copy, 0};
  zlib_filefunc64_def functions = memoryFunctions(file);
  unzFile zip = unzOpen2_64("package", &functions);
  if (!zip)
    throw std::runtime_error("minizip found no archive");
  std::vector<PackageEntry> entries;
  for (int result = unzGoToFirstFile(zip); result == UNZ_OK; result = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    char name[1024] = {};
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    // Only name and bytes are filled in; the other fields keep their defaults, whatever way the
    // entry was written.
    PackageEntry entry;
    entry.name = name;
    entry.bytes.resize(std::size_t(info.uncompressed_size));
    // The read must deliver exactly the size the directory declares, and closing after a full read
    // is where minizip compares the CRC. No password is passed, so encrypted entries cannot be
    // read this way.
    if (unzOpenCurrentFile(zip) != UNZ_OK ||
        unzReadCurrentFile(zip, entry.bytes.data(), unsigned(entry.bytes.size())) !=
            int(entry.bytes.size()) ||
        unzCloseCurrentFile(zip) != UNZ_OK)
      throw std::runtime_error("minizip could not read an entry");
    entries.push_back(std::move(entry));
  }
  unzClose(zip);
  return entries;
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read " + path);
  // Stream buffer iterators take the bytes unformatted; formatted ones would skip whitespace.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // One test covers opening and writing, because a stream that failed to open stays failed through
  // the write.
  if (!file)
    throw std::runtime_error("cannot write " + path);
}

// The sections are inserted without escaping, so they must be well-formed XML; they can use the
// dwf prefix bound on the root element.
std::string manifestXml(const std::string& sectionsXml) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<dwf:Manifest xmlns:dwf=\"DWF-Manifest:6.0\" version=\"6.0\" objectId=\"m1\">"
         "<dwf:Sections>" +
         sectionsXml + "</dwf:Sections></dwf:Manifest>";
}

} // namespace lumdex::dwf::test
