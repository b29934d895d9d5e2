/*
 * Opens a DWF or DWFx package from a stream and hands out its entries and manifest. The
 * constructor probes the first bytes for the kind of file, opens the zip archive and, for a DWF,
 * reads manifest.xml at once; getManifest parses it on first use. Entries are inflated on demand
 * through Impl::entry, whose cache serves extract and entryBytes until release drops the bytes.
 * PackageAccess reaches the same entries for other code, and packageThumbnail runs the whole path
 * to fetch one picture.
 */
#include "platform/dwf/DwfPackage.h"

#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/internal/PackageAccess.h"
#include "platform/dwf/internal/ZipArchive.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// The length of a signature such as "(DWF V06.00)".
constexpr std::size_t kHeaderSize = 12;
constexpr const char* kManifestEntry = "manifest.xml";
constexpr const char* kContentTypesEntry = "[Content_Types].xml";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Repeats because one read may give fewer bytes than asked. A read of 0 counts as the end, so the
// result is below `size` for a short stream and callers must look at it.
std::size_t readFully(DWFInputStream& stream, void* buffer, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    const std::size_t count = stream.read(static_cast<char*>(buffer) + total, size - total);
    if (count == 0)
      break;
    total += count;
  }
  return total;
}

// A stream over inflated bytes that the package keeps and the stream shares.
class SharedBytesStream : public DWFBufferInputStream {
public:
  // The base class is built before m_bytes, so the pointer is still full when data() is called and
  // is moved from only afterwards. Sharing it keeps the bytes alive when release() drops the
  // cache's hold.
  explicit SharedBytesStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
      : DWFBufferInputStream(bytes->data(), bytes->size()), m_bytes(std::move(bytes)) {}

private:
  std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
};

} // namespace

struct DWFPackageReader::Impl {
  int version = 0;
  std::unique_ptr<lumdex::dwf::ZipArchive> archive;
  std::string password;
  std::vector<std::uint8_t> manifestXml;
  std::unique_ptr<DWFManifest> manifest;
  bool dwfx = false;
  // What the manifest's reading found missing.
  std::vector<DWFString> damage;

  // Each entry is inflated once: its bytes, or how reading it failed.
  struct Inflated {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    enum Failure { kNone, kDamaged, kIO, kPassword } failure = kNone;
    std::u16string message;
  };
  std::map<std::string, Inflated> inflated;

  // Returns bytes that are not null, or throws. A failure is cached too and thrown anew, with its
  // kind and message, on later calls without touching the archive again; other exceptions pass
  // through and leave nothing cached.
  std::shared_ptr<const std::vector<std::uint8_t>> entry(const std::string& name) {
    auto found = inflated.find(name);
    if (found == inflated.end()) {
      Inflated result;
      try {
        result.bytes =
            std::make_shared<const std::vector<std::uint8_t>>(archive->read(name, password));
      } catch (const DWFInvalidPasswordException& error) {
        // The specific kinds are caught ahead of DWFException so that callers still get the right
        // type from the cache.
        result = {nullptr, Inflated::kPassword, error.message()};
      } catch (const DWFIOException& error) {
        result = {nullptr, Inflated::kIO, error.message()};
      } catch (const DWFException& error) {
        result = {nullptr, Inflated::kDamaged, error.message()};
      }
      found = inflated.emplace(name, std::move(result)).first;
    }
    const Inflated& result = found->second;
    switch (result.failure) {
    case Inflated::kPassword:
      throw DWFInvalidPasswordException(result.message);
    case Inflated::kIO:
      throw DWFIOException(result.message);
    case Inflated::kDamaged:
      throw DWFException(result.message);
    case Inflated::kNone:
      break;
    }
    return result.bytes;
  }
};

// The version's digits become one number: "(DWF V06.00)" gives 600 and a package, "(DWF V00.55)"
// gives 55 and a single stream. `version` may be null and is written only for a DWF or W2D
// signature, so a zip file leaves it as it was. Even a zip needs 12 bytes here to be known.
DWFPackageReader::PackageType DWFPackageReader::probe(const void* header, std::size_t size,
                                                      int* version) {
  if (!header || size < kHeaderSize)
    return kUnknown;
  const char* bytes = static_cast<const char*>(header);
  const bool versioned = isDigit(bytes[6]) && isDigit(bytes[7]) && bytes[8] == '.' &&
                         isDigit(bytes[9]) && isDigit(bytes[10]) && bytes[11] == ')';
  const int number = versioned ? (bytes[6] - '0') * 1000 + (bytes[7] - '0') * 100 +
                                     (bytes[9] - '0') * 10 + (bytes[10] - '0')
                               : 0;
  if (versioned && (std::memcmp(bytes, "(DWF V", 6) == 0 || std::memcmp(bytes, "(W2D V", 6) == 0)) {
    if (version)
      *version = number;
    if (bytes[1] == 'D')
      return number < 600 ? kDwfStream : kDwfPackage;
    return number < 600 ? kUnknown : kW2dStream;
  }
  if (std::memcmp(bytes, "PK\x03\x04", 4) == 0)
    return kZipFile;
  return kUnknown;
}

DWFPackageReader::DWFPackageReader(DWFInputStream& stream, const DWFString& password)
    : m_impl(std::make_unique<Impl>()) {
  // Probing moves the stream, and ZipArchive opens from the current position, so the stream has to
  // come back here. The package need not begin at offset 0.
  const std::int64_t start = stream.seek(DWFInputStream::kFromCurrent, 0);
  char header[kHeaderSize] = {};
  const std::size_t read = readFully(stream, header, kHeaderSize);
  switch (probe(header, read, &m_impl->version)) {
  case kDwfPackage:
    break;
  case kZipFile:
    m_impl->dwfx = true;
    break;
  case kDwfStream:
    throw DWFException(u"A DWF file below version 6.00 is a single stream, not a package");
  default:
    throw DWFException(u"The stream is no DWF package");
  }
  // The archive's offsets count from the header or from the archive itself; minizip finds out.
  stream.seek(DWFInputStream::kFromStart, start);
  m_impl->archive = std::make_unique<lumdex::dwf::ZipArchive>(stream);
  m_impl->password = password.toUtf8();
  // A DWFx is not asked for manifest.xml: its pages are read when getManifest is first called, and
  // the password is not tried here.
  if (m_impl->dwfx) {
    if (!m_impl->archive->contains(kContentTypesEntry))
      throw DWFException(u"The zip archive is no DWFx package: it has no [Content_Types].xml");
    return;
  }
  if (!m_impl->archive->contains(kManifestEntry))
    throw DWFException(u"The package has no manifest.xml");
  // Checking the password on this entry makes a wrong one fail in the constructor if the manifest
  // is encrypted, not at a later extract.
  m_impl->manifestXml = m_impl->archive->read(kManifestEntry, m_impl->password, true);
}

DWFPackageReader::~DWFPackageReader() = default;

int DWFPackageReader::version() const {
  return m_impl->version;
}

bool DWFPackageReader::isDwfx() const {
  return m_impl->dwfx;
}

// The manifest is stored only once it has been read in full, so after an exception the next call
// starts afresh. The reader owns it, along with its sections and resources.
DWFManifest& DWFPackageReader::getManifest() {
  if (!m_impl->manifest) {
    auto manifest = std::make_unique<DWFManifest>();
    if (m_impl->dwfx)
      lumdex::dwf::PackageAccess::readDwfxPages(*manifest, *this);
    else
      lumdex::dwf::PackageAccess::parseManifest(*manifest, m_impl->manifestXml, this);
    m_impl->manifest = std::move(manifest);
  }
  return *m_impl->manifest;
}

std::unique_ptr<DWFInputStream> DWFPackageReader::extract(const DWFString& href) {
  return std::make_unique<SharedBytesStream>(m_impl->entry(href.toUtf8()));
}

// Streams already handed out keep their bytes. Extracting the entry again inflates it again and
// counts once more towards the archive's budget. Remembered failures stay, so they are not
// retried.
void DWFPackageReader::release(const DWFString& href) {
  const auto found = m_impl->inflated.find(href.toUtf8());
  if (found != m_impl->inflated.end() && found->second.failure == Impl::Inflated::kNone)
    m_impl->inflated.erase(found);
}

std::uint64_t DWFPackageReader::bytesInflated() const {
  return m_impl->archive->bytesInflated();
}

std::uint64_t DWFPackageReader::storedSize(const DWFString& href) const {
  return m_impl->archive->storedSize(href.toUtf8());
}

// The notes from reading the manifest are there only after getManifest has run; they follow the
// archive's own.
std::vector<DWFString> DWFPackageReader::damage() const {
  std::vector<DWFString> sentences;
  const lumdex::dwf::ZipArchive& archive = *m_impl->archive;
  if (archive.readFromLocalHeaders()) {
    const std::string count = std::to_string(archive.names().size());
    sentences.emplace_back(u"The package has no readable zip directory (it is cut short or "
                           u"damaged): the " +
                           std::u16string(count.begin(), count.end()) +
                           u" entries it holds are read from their local headers");
  }
  for (const std::string& name : archive.cutEntries())
    sentences.emplace_back(u"The entry " + DWFString::fromUtf8(name).str() +
                           u" is cut short: what the package holds of it is read");
  sentences.insert(sentences.end(), m_impl->damage.begin(), m_impl->damage.end());
  return sentences;
}

std::vector<DWFString> DWFPackageReader::entryNames() const {
  std::vector<DWFString> names;
  for (const std::string& name : m_impl->archive->names())
    names.push_back(DWFString::fromUtf8(name));
  return names;
}

namespace lumdex::dwf {

bool PackageAccess::hasEntry(const DWFPackageReader& package, const std::string& name) {
  return package.m_impl->archive->contains(name);
}

// Copies the cached bytes, so the result outlives release().
std::vector<std::uint8_t> PackageAccess::entryBytes(DWFPackageReader& package,
                                                    const std::u16string& href) {
  return *package.m_impl->entry(DWFString(href).toUtf8());
}

std::vector<std::uint8_t> PackageAccess::entryHead(DWFPackageReader& package,
                                                   const std::u16string& href, std::size_t size) {
  const std::string name = DWFString(href).toUtf8();
  // Bytes already inflated are cut to `size`, or to what the entry has if that is less; otherwise
  // only the head is read, and it is not cached. An entry whose full read failed has null bytes
  // and so is tried this way too.
  if (const auto found = package.m_impl->inflated.find(name);
      found != package.m_impl->inflated.end() && found->second.bytes) {
    const std::vector<std::uint8_t>& bytes = *found->second.bytes;
    return {bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(size, bytes.size()))};
  }
  return package.m_impl->archive->readHead(name, package.m_impl->password, size);
}

void PackageAccess::noteDamage(DWFPackageReader& package, std::u16string sentence) {
  package.m_impl->damage.emplace_back(std::move(sentence));
}

// Takes the first thumbnail of the first ePlot section as the manifest lists it; later sections
// and the section's descriptor are not consulted. A false result comes with empty `bytes`, and any
// std::exception counts as no thumbnail.
bool packageThumbnail(const std::u16string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  try {
    DWFFileInputStream file(path);
    DWFPackageReader reader(file);
    const auto sheets = reader.getManifest().findSectionsByType(kEPlotSection);
    if (!sheets->valid())
      return false;
    const auto thumbnails = sheets->get()->findResourcesByRole(kRoleThumbnail);
    if (!thumbnails->valid())
      return false;
    const std::unique_ptr<DWFInputStream> picture = thumbnails->get()->getInputStream();
    // Sized by what is available, then cut to what was really read.
    bytes.resize(picture->available());
    bytes.resize(readFully(*picture, bytes.data(), bytes.size()));
    return !bytes.empty();
  } catch (const std::exception&) {
    bytes.clear();
    return false;
  }
}

} // namespace lumdex::dwf
