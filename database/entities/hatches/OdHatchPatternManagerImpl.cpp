// The hatch pattern manager: its cache, the PAT file reader and the reader of the built-in tables.

#include "database/entities/hatches/OdHatchPatternManagerImpl.h"

#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbWildcardMatch.h"
#include "database/core/values/OdStringBuf.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdRxSystemServices.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numbers>
#include <string>

namespace {

// Finds hatch patterns by type and name and keeps them in one cache shared by all the manager's
// calls under its lock. A cache miss leads from loadPattern to readPatternFile, which feeds either
// PAT text or a built-in table through the same sink into the cache. Type 1 patterns are stored
// with a unit suffix on the key, so imperial and metric forms of one name can coexist; other types
// use the bare name. The first type 1 request for a unit system reads that whole file, and a load
// flag stops it being read again until clearCache.
constexpr double kDegree = std::numbers::pi / 180.0;
const OdChar kImperialFile[] = u"acad.pat";
const OdChar kMetricFile[] = u"acadiso.pat";
const OdChar kImperialSuffix[] = u"_eng";
const OdChar kMetricSuffix[] = u"_iso";

OdRxObjectPtr newPatternManager() {
  return OdRxObjectImpl<OdHatchPatternManagerImpl>::createObject();
}

bool isBlank(OdChar unit) {
  return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// The number at the start of the field, or false when it holds none.
bool parseNumber(const OdChar* begin, const OdChar* end, double& value) {
  while (begin != end && isBlank(*begin))
    ++begin;
  std::string text;
  if (begin != end && (*begin == u'+' || *begin == u'-')) {
    if (*begin == u'-')
      text += '-';
    ++begin;
  }
  // Decimal numbers only: a digit or a point comes first.
  if (begin == end || !((*begin >= u'0' && *begin <= u'9') || *begin == u'.'))
    return false;
  for (; begin != end && *begin < 0x80; ++begin)
    text += char(*begin);
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && stop != text.data();
}

bool hasSuffix(const OdString& key, const OdChar* suffix) {
  const int length = int(std::char_traits<char16_t>::length(suffix));
  return key.length() >= length && key.midPart(key.length() - length) == suffix;
}

// Reads the little-endian values of a table block, refusing to run past its data.
class TableReader {
public:
  TableReader(const OdUInt8* data, OdUInt32 length) : m_data(data), m_left(length) {}

  OdUInt8 byte() { return take(1)[0]; }
  OdUInt32 uint32() {
    const OdUInt8* bytes = take(4);
    return OdUInt32(bytes[0]) | OdUInt32(bytes[1]) << 8 | OdUInt32(bytes[2]) << 16 |
           OdUInt32(bytes[3]) << 24;
  }
  // Zero, subnormal, infinite and not-a-number values read as 0.
  double real() {
    const OdUInt8* bytes = take(8);
    OdUInt64 bits = 0;
    for (int i = 7; i >= 0; --i)
      bits = bits << 8 | bytes[i];
    const OdUInt64 exponent = (bits >> 52) & 0x7FF;
    if (exponent == 0 || exponent == 0x7FF)
      return 0.0;
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Checks before moving, so a refused read leaves the position unchanged. The other readers all
  // go through here, which makes this the single bounds check.
  const OdUInt8* take(OdUInt32 count) {
    if (count > m_left)
      throw OdError(eInvalidInput);
    const OdUInt8* bytes = m_data;
    m_data += count;
    m_left -= count;
    return bytes;
  }
  // A count of items of at least `itemSize` bytes each that the data can hold.
  OdUInt32 count(OdUInt32 itemSize) {
    const OdUInt32 value = uint32();
    // Multiplied in 64 bits, because a large count could wrap in 32 bits and pass: 0x10000000
    // items of 44 bytes need more than 4 GB.
    if (OdUInt64(value) * itemSize > m_left)
      throw OdError(eInvalidInput);
    return value;
  }

private:
  const OdUInt8* m_data;
  OdUInt32 m_left;
};

} // namespace

void OdHatchPatternManagerImpl::registerClass() {
  // The descriptor has to be initialised before the pseudo constructor is set on it; from then on,
  // creating the base class yields this implementation.
  OdHatchPatternManager::rxInit();
  OdHatchPatternManager::classDescriptor()->setPseudoConstructor(newPatternManager);
}

void OdHatchPatternManagerImpl::unregisterClass() {
  OdHatchPatternManager::rxUninit();
}

// ---------------------------------------------------------------------------------------------
// Reading PAT text and tables

OdGeDoubleArray oddbParsePatNumbers(const OdString& line) {
  OdGeDoubleArray numbers;
  const OdChar* field = line.wideChars();
  const OdChar* const end = field + line.length();
  while (true) {
    const OdChar* comma = field;
    while (comma != end && *comma != u',')
      ++comma;
    double value = 0.0;
    if (!parseNumber(field, comma, value))
      break;
    numbers.append(value);
    if (comma == end)
      break;
    field = comma + 1;
  }
  return numbers;
}

void oddbReadPatFile(OdStreamBuf* stream, const OdHatchPatternSink& sink) {
  const OdStringBufPtr text = OdStringBuf::createObject();
  text->setStream(stream);
  bool inPattern = false;
  OdString name;
  OdHatchPattern lines;
  // Hands over the pattern gathered so far, if one is open, and empties the buffer. A sink must
  // copy what it wants to keep, since the lines are cleared right after.
  const auto finish = [&] {
    if (inPattern)
      sink(name, lines);
    inPattern = false;
    lines.clear();
  };
  OdString line;
  while (!stream->isEof()) {
    text->readLine(line);
    // The comment is cut first, so a comma or star inside it can't make the line count as data.
    const int comment = line.findChar(u';');
    if (comment >= 0)
      line = line.leftPart(comment);
    if (line.findChar(u',') < 0 && line.findChar(u'*') < 0)
      continue;
    if (line.charAt(0) == u'*') {
      finish();
      const int comma = line.findChar(u',');
      // For "*ANSI31, Iron" the comma is at index 7, so six characters from index 1 give "ANSI31".
      name = comma < 0 ? line.midPart(1) : line.midPart(1, comma - 1);
      inPattern = true;
      continue;
    }
    // Data outside a pattern ends the reading. Nothing is lost by skipping finish here, as no
    // pattern is open.
    if (!inPattern)
      return;
    const OdGeDoubleArray numbers = oddbParsePatNumbers(line);
    // A family needs angle, base point and offset, five numbers in all; any further ones are
    // dashes. A shorter line closes the pattern with the families read so far.
    if (numbers.length() <= 4) {
      finish();
      continue;
    }
    OdHatchPatternLine family;
    family.angle = numbers[0] * kDegree;
    family.basePoint.set(numbers[1], numbers[2]);
    family.patternOffset.set(numbers[3], numbers[4]);
    for (OdUInt32 i = 5; i < numbers.length(); ++i)
      family.dashes.append(numbers[i]);
    lines.append(family);
  }
  // The last pattern has no following header to close it.
  finish();
}

void oddbReadPatternTable(const OdUInt8* block, const OdHatchPatternSink& sink) {
  TableReader header(block, 4);
  const OdUInt32 length = header.uint32();
  TableReader data(block + 4, length);
  // A pattern takes at least 5 bytes, a line 44, a dash 8.
  const OdUInt32 patterns = data.count(5);
  for (OdUInt32 p = 0; p < patterns; ++p) {
    const OdUInt8 nameLength = data.byte();
    const OdUInt8* nameBytes = data.take(nameLength);
    OdString name;
    for (OdUInt32 i = 0; i < nameLength; ++i)
      name += OdChar(nameBytes[i]);
    OdHatchPattern lines;
    const OdUInt32 lineCount = data.count(44);
    for (OdUInt32 l = 0; l < lineCount; ++l) {
      OdHatchPatternLine family;
      // Stored without the kDegree factor the PAT reader applies, so table angles are in radians.
      family.angle = data.real();
      // The first coordinate is read in its own statement because C++ leaves the order of argument
      // evaluation open; two reads in one call could swap x and y.
      const double baseX = data.real();
      family.basePoint.set(baseX, data.real());
      const double offsetX = data.real();
      family.patternOffset.set(offsetX, data.real());
      const OdUInt32 dashCount = data.count(8);
      for (OdUInt32 d = 0; d < dashCount; ++d)
        family.dashes.append(data.real());
      lines.append(family);
    }
    sink(name, lines);
  }
}

// ---------------------------------------------------------------------------------------------
// The manager

void OdHatchPatternManagerImpl::setHostServices(OdDbHostAppServices* services) {
  OdMutexAutoLock lock(m_lock);
  m_pHost = services;
}

void OdHatchPatternManagerImpl::insert(const OdString& key, const OdHatchPattern& lines) {
  // emplace keeps an entry already stored under the key, so the first definition of a name wins
  // until the cache is cleared.
  m_cache.emplace(key, lines);
}

OdResult OdHatchPatternManagerImpl::readPatternFile(const OdString& fileName,
                                                    const OdString& wantedName,
                                                    const OdString& suffix) {
  // Without host services the file name itself serves as the path. An empty path means the host
  // found nothing, and only the two standard files then have a built-in table to fall back on.
  const OdString path = m_pHost ? m_pHost->findFile(fileName, nullptr, kPatternFile) : fileName;
  bool matched = false;
  const OdHatchPatternSink take = [&](const OdString& name, const OdHatchPattern& lines) {
    if (!oddbWildcardMatch(name, wantedName))
      return;
    matched = true;
    insert(name + suffix, lines);
  };
  if (path.isEmpty()) {
    if (fileName == kImperialFile)
      oddbReadPatternTable(oddbBuiltInPatternTable(false), take);
    else if (fileName == kMetricFile)
      oddbReadPatternTable(oddbBuiltInPatternTable(true), take);
    else
      return eFileNotFound;
  } else {
    OdRxSystemServices* system = odrxSystemServices();
    if (!system)
      throw OdError(eNotInitializedYet);
    const OdStreamBufPtr stream =
        system->createFile(path, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
    oddbReadPatFile(stream.get(), take);
  }
  return matched ? eOk : eBadNameForHatchPattern;
}

OdResult OdHatchPatternManagerImpl::loadPattern(OdInt32 patternType, const OdString& name,
                                                OdInt32 measurement, OdHatchPattern& lines) {
  if (patternType == 0)
    return eInvalidInput;
  OdMutexAutoLock lock(m_lock);
  OdString fileName;
  OdString suffix;
  if (patternType == 1) {
    const bool metric = measurement != 0;
    fileName = metric ? kMetricFile : kImperialFile;
    suffix = metric ? kMetricSuffix : kImperialSuffix;
    bool& loaded = metric ? m_metricLoaded : m_imperialLoaded;
    if (!loaded) {
      // Set before reading, so a failed read isn't repeated either; later calls search whatever
      // reached the cache.
      loaded = true;
      try {
        readPatternFile(fileName, OdString(u"*"), suffix);
      } catch (const OdError& error) {
        return error.code();
      }
    }
  } else if (patternType == 2) {
    fileName = name + u".pat";
  }
  auto found = m_cache.find(name + suffix);
  if (found == m_cache.end()) {
    if (patternType == 1)
      return eBadNameForHatchPattern;
    try {
      const OdResult result = readPatternFile(fileName, name, suffix);
      if (result != eOk)
        return result;
    } catch (const OdError& error) {
      return error.code();
    }
    // Looked up again because the file's names are matched as wildcards: a request for "AB*" may
    // have stored "ABC", which this exact key doesn't find.
    found = m_cache.find(name + suffix);
    if (found == m_cache.end())
      return eBadNameForHatchPattern;
  }
  // Assigned only on success; on every error the caller's lines stay as they were.
  lines = found->second;
  return eOk;
}

void OdHatchPatternManagerImpl::addPattern(OdInt32 patternType, const OdString& name,
                                           const OdHatchPattern& lines, OdInt32 measurement) {
  if (patternType == 0)
    throw OdError(eInvalidInput);
  OdMutexAutoLock lock(m_lock);
  if (patternType == 1)
    insert(name + (measurement != 0 ? kMetricSuffix : kImperialSuffix), lines);
  else
    insert(name, lines);
}

OdResult OdHatchPatternManagerImpl::listPatternNames(OdInt32 patternType, OdInt32 measurement,
                                                     OdStringArray& names) {
  names.clear();
  if (patternType == 0)
    return eInvalidInput;
  OdMutexAutoLock lock(m_lock);
  if (patternType == 1) {
    const bool metric = measurement != 0;
    // Listing never loads a file: until loadPattern has asked for this unit system the result is
    // an empty list with eOk, even if addPattern has stored names.
    if (!(metric ? m_metricLoaded : m_imperialLoaded))
      return eOk;
    const OdChar* suffix = metric ? kMetricSuffix : kImperialSuffix;
    for (const auto& [key, lines] : m_cache)
      if (hasSuffix(key, suffix))
        names.append(key.leftPart(key.length() - 4));
    // The keys' order puts "NET3_eng" before "NET_eng": the names are ordered without the suffix.
    std::stable_sort(names.begin(), names.end(), lessnocase<OdString>());
    return eOk;
  }
  for (const auto& [key, lines] : m_cache)
    if (!hasSuffix(key, kImperialSuffix) && !hasSuffix(key, kMetricSuffix))
      names.append(key);
  return eOk;
}

OdResult OdHatchPatternManagerImpl::clearCache() {
  OdMutexAutoLock lock(m_lock);
  m_cache.clear();
  // The flags must fall together with the cache; left set, they would make loadPattern skip the
  // file and reject the standard names.
  m_imperialLoaded = false;
  m_metricLoaded = false;
  return eOk;
}
