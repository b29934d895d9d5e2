/*
 * Keeps one process-wide map of font substitutions and answers name queries from it. A query takes
 * the lock, loads the host's map file if no map is loaded yet, then either looks the name up once
 * or follows it through the entries. Keys are stored in upper case and names are upper-cased
 * before a search, while values keep their letter case. After the map is released, a later query
 * can load it again.
 */
#include "database/core/host/OdFontMapper.h"

#include "database/core/host/OdDbHostAppServices.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdCaseFold.h"

namespace {

OdMutex& fontMapperLock() {
  static OdMutex lock;
  return lock;
}

OdFontMapperPtr& globalMapper() {
  static OdFontMapperPtr mapper;
  return mapper;
}

OdString upperCopy(const OdString& text) {
  OdString upper = text;
  upper.convertToUpper();
  return upper;
}

} // namespace

void OdFontMapper::load(OdStreamBuf* stream) {
  OdString key;
  OdString value;
  bool hasSemicolon = false;
  const auto enter = [&] {
    key.convertToUpper();
    // emplace keeps an existing key, so loading a second stream adds new keys but does not replace
    // old values. A line "A;B;C" is entered as key A with value BC.
    m_map.emplace(key, value);
  };
  while (!stream->isEof()) {
    const OdUInt8 byte = stream->getByte();
    if (byte == '\r' || byte == '\n') {
      // In a CR LF pair the CR enters the line and clears the flag, so the LF adds nothing.
      if (hasSemicolon)
        enter();
      key.makeEmpty();
      value.makeEmpty();
      hasSemicolon = false;
    } else if (byte == ';') {
      hasSemicolon = true;
    } else if (byte != 0) {
      (hasSemicolon ? value : key) += static_cast<OdChar>(byte);
    }
  }
  if (hasSemicolon && !key.isEmpty() && !value.isEmpty())
    enter();
  // Set even for an empty stream, so that an empty map file is not opened again on every query.
  m_loaded = true;
}

OdString OdFontMapper::lookup(const OdString& name) const {
  if (!m_loaded)
    return OdString();
  const auto found = m_map.find(upperCopy(name));
  return found == m_map.end() ? OdString() : found->second;
}

OdString OdFontMapper::resolve(const OdString& name) const {
  if (!m_loaded)
    return OdString();
  std::map<OdString, bool> met;
  return resolveGuarded(name, met);
}

// `met` holds the names already followed in this resolution: a map whose entries lead back to
// one of them (A;B.SHX and B.SHX;A) stops there instead of recursing without end.
OdString OdFontMapper::resolveGuarded(const OdString& name, std::map<OdString, bool>& met) const {
  OdString upper = upperCopy(name);
  if (!met.emplace(upper, true).second)
    return OdString();

  const auto found = m_map.find(upper);
  if (found != m_map.end()) {
    OdString value = found->second;
    if (value.findChar(u'.') < 0) {
      // A value "TXT" is tried as "TXT.SHX"; if that leads nowhere, "TXT" itself is the answer.
      const OdString resolved = resolveGuarded(value + OdString(u".SHX"), met);
      if (!resolved.isEmpty())
        value = resolved;
    } else if (odrxEndsWithNoCase(value, u".TTF")) {
      return value;
    } else if (odrxEndsWithNoCase(value, u".SHX")) {
      const OdString resolved = resolveGuarded(value, met);
      if (!resolved.isEmpty())
        value = resolved;
    }
    return value;
  }

  // For "C:\FONTS\TXT.SHX" the search goes on with "TXT.SHX", and the steps below use this
  // shortened name too.
  const int lastBackslash = upper.findLastChar(u'\\');
  if (lastBackslash >= 0) {
    upper = upper.midPart(lastBackslash + 1);
    const OdString resolved = resolveGuarded(upper, met);
    if (!resolved.isEmpty())
      return resolved;
  }
  if (upper.findChar(u'.') < 0)
    return resolveGuarded(upper + OdString(u".SHX"), met);

  OdString stem = upper.leftPart(upper.findChar(u'.'));
  stem.trimTrailingChar(u'_');
  const auto stemFound = m_map.find(stem);
  if (stemFound == m_map.end())
    return OdString();
  OdString result = stemFound->second;
  // With the entry TXT;txt.shx, asking for "TXT.SHX" leads back to the name itself, which is then
  // the answer and needs no following.
  if (upperCopy(result) != upper) {
    const OdString resolved = resolveGuarded(result, met);
    if (!resolved.isEmpty())
      result = resolved;
  }
  return result;
}

OdString oddbMapFontName(const OdString& fontName, OdDbHostAppServices* services, bool resolve) {
  OdMutexAutoLock lock(fontMapperLock());
  OdFontMapperPtr& mapper = globalMapper();
  // A missing or unreadable file leaves the map unloaded, so the next query with services tries
  // again. The load takes the same lock a second time on this thread, so the lock has to let its
  // owner re-enter.
  if ((!mapper || !mapper->isLoaded()) && services) {
    const OdString mapFile = services->fontMapFileName();
    OdRxSystemServices* system = odrxSystemServices();
    if (!mapFile.isEmpty() && system && system->accessFile(mapFile, OdFile::kRead)) {
      OdStreamBufPtr stream =
          system->createFile(mapFile, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
      oddbLoadFontMap(stream.get());
    }
  }
  if (!mapper || !mapper->isLoaded())
    return OdString();
  return resolve ? mapper->resolve(fontName) : mapper->lookup(fontName);
}

void oddbLoadFontMap(OdStreamBuf* stream) {
  OdMutexAutoLock lock(fontMapperLock());
  OdFontMapperPtr& mapper = globalMapper();
  if (!mapper)
    mapper = OdRxObjectImpl<OdFontMapper>::createObject();
  mapper->load(stream);
}

void oddbReleaseFontMapper() {
  OdMutexAutoLock lock(fontMapperLock());
  globalMapper().release();
}
