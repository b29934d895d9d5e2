/*
 * Keeps loaded fonts in a map and builds the built-in ones on demand, while a separate set
 * remembers which font names were already reported. Callers build a key with fontKey, try lookup,
 * and on a miss load a font and add it; loading does not store anything in the map by itself. The
 * table pointer and the reported names are process-wide, each behind its own lock, apart from the
 * lock inside the table.
 */
#include "database/entities/fonts/OdFontTable.h"

#include "database/core/host/OdDbHostAppServices.h"
#include "database/entities/fonts/OdBuiltInFontData.h"
#include "database/entities/fonts/OdShxFont.h"
#include "database/entities/fonts/OdTrueTypeFont.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdCaseFold.h"

#include <memory>
#include <set>

namespace {
constexpr double kBuiltInAbove = 21.0;
constexpr double kBuiltInBelow = 6.0;
constexpr OdUInt8 kBuiltInModes = 2;

OdFontPtr builtInFont(const OdUInt8* table, OdUInt32 tableSize, OdUInt32 count, OdUInt32 kind) {
  OdShxFontPtr font = OdRxObjectImpl<OdShxFont>::createObject();
  OdSmartPtr<OdFlatMemStream> stream =
      OdFlatMemStream::createNew(const_cast<OdUInt8*>(table), tableSize);
  // The fourth argument is the table size less 6 bytes per shape: 1000 bytes with 100 shapes give
  // 400. The arithmetic is unsigned, so tableSize must be at least 6 * count or the result wraps.
  font->initFromTable(stream.get(), count, tableSize - 6 * count, kBuiltInAbove, kBuiltInBelow,
                      kBuiltInModes, kind);
  return OdFontPtr(font.get());
}

OdMutex g_tableLock;
OdFontTablePtr g_table;

OdMutex g_reportedLock;
std::unique_ptr<std::set<OdString>> g_reported;
} // namespace

OdFontTable::OdFontTable() = default;

OdString OdFontTable::fontKey(const OdFontDescriptor& descriptor) {
  const OdString& name =
      descriptor.typeface().isEmpty() ? descriptor.fileName() : descriptor.typeface();
  OdString key;
  // Typeface "Arial", bold, not italic, character set 0 and pitch and family 34 give
  // "Arial10000034". The width of three is a minimum, so larger numbers are not cut.
  key.formatPrintf(u"%ls%ls%ls%03d%03d", name, OdString(descriptor.isBold() ? u"1" : u"0"),
                   OdString(descriptor.isItalic() ? u"1" : u"0"), descriptor.charset(),
                   descriptor.pitchAndFamily());
  return key;
}

OdFontPtr OdFontTable::lookup(const OdString& key, OdString& path) {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  const auto found = m_fonts.find(key);
  if (found == m_fonts.end())
    return OdFontPtr();
  path = found->second.path;
  return found->second.font;
}

bool OdFontTable::has(const OdString& key) {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  return m_fonts.count(key) != 0;
}

void OdFontTable::add(const OdString& key, OdFont* font, const OdString& path) {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  // With a key already present, the font passed in is dropped, so a caller that needs the shared
  // font must look it up again. A null font is stored too: has() then answers true although
  // lookup() returns null.
  m_fonts.try_emplace(key, Entry{path, OdFontPtr(font)});
}

OdFontPtr OdFontTable::defaultFont() {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  // If reading the data throws, the member stays null and the next call tries again.
  if (m_defaultFont.isNull())
    m_defaultFont = builtInFont(odBuiltInDefaultFont, sizeof(odBuiltInDefaultFont),
                                odBuiltInDefaultFontShapeCount, OdFont::kShapes11);
  return m_defaultFont;
}

OdFontPtr OdFontTable::defaultGdtFont() {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  if (m_defaultGdtFont.isNull())
    m_defaultGdtFont =
        builtInFont(odBuiltInGdtFont, sizeof(odBuiltInGdtFont), odBuiltInGdtFontShapeCount,
                    OdFont::kShapes11 | OdFont::kBuiltInSymbols);
  return m_defaultGdtFont;
}

OdFontPtr OdFontTable::blankFont() {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  if (m_blankFont.isNull())
    m_blankFont = builtInFont(odBuiltInBlankFont, sizeof(odBuiltInBlankFont),
                              odBuiltInBlankFontShapeCount, OdFont::kShapes11Header);
  return m_blankFont;
}

OdFontPtr OdFontTable::loadFont(const OdString& path) {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  // A path without an extension also takes the TrueType branch, with an empty descriptor. The SHX
  // branch locks the mutex again on the same thread, which is why it must be re-entrant.
  if (odrxEndsWithNoCase(path, u".SHX"))
    return loadShxFont(path);
  return createTrueTypeFont(OdFontDescriptor(), path);
}

OdFontPtr OdFontTable::loadShxFont(const OdString& path) {
  OdMutexAutoLock<OdMutex> lock(m_mutex);
  OdRxSystemServices* services = odrxSystemServices();
  if (!services || !services->accessFile(path, OdFile::kRead))
    return defaultFont();
  try {
    OdStreamBufPtr stream =
        services->createFile(path, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
    OdShxFontPtr font = OdShxFont::createFromStream(stream.get());
    return OdFontPtr(font.get());
  } catch (const OdError&) {
    // Only OdError turns into the default font; other exceptions reach the caller. Since
    // defaultFont() returns one shared object, comparing pointers shows whether the fallback was
    // used.
    return defaultFont();
  }
}

OdFontPtr OdFontTable::createTrueTypeFont(const OdFontDescriptor& descriptor,
                                          const OdString& path) {
  // The engine is fetched from the registry on each call, so nothing here holds on to it after
  // shutdown.
  OdRxObjectPtr object = odrxGetSystemRegistry()->getByKey(odrxTrueTypeEngineKey());
  OdTrueTypeEnginePtr engine = OdTrueTypeEngine::cast(object.get());
  if (engine.isNull())
    return OdFontPtr();
  return engine->createFont(path, descriptor);
}

void odInitFontTable() {
  OdMutexAutoLock<OdMutex> lock(g_tableLock);
  if (g_table.isNull())
    g_table = OdRxObjectImpl<OdFontTable>::createObject();
}

OdFontTable* odGetFontTable() {
  OdMutexAutoLock<OdMutex> lock(g_tableLock);
  // The raw pointer does not keep the table alive, so it must not be used after odUninitFontTable.
  return g_table.get();
}

void odUninitFontTable() {
  // Declared outside the locked block so that the table and its fonts are released after
  // g_tableLock is free.
  OdFontTablePtr table;
  {
    OdMutexAutoLock<OdMutex> lock(g_tableLock);
    table = std::move(g_table);
  }
}

bool odFontReportedOnce(const OdString& fontName) {
  OdMutexAutoLock<OdMutex> lock(g_reportedLock);
  if (!g_reported)
    g_reported = std::make_unique<std::set<OdString>>();
  return g_reported->insert(fontName).second;
}

void odReportFontSubstitution(OdDbHostAppServices* host, const OdString& replacedName,
                              const OdString& substitute, const OdString& path) {
  // The order of the tests matters: an empty name is never remembered, while a name given with a
  // null host is, and later calls for it stay silent.
  if (replacedName.isEmpty() || !odFontReportedOnce(replacedName) || !host)
    return;
  host->warning("FNTSUBST", host->formatMessage(eSubstitutingFontByFont, replacedName, substitute));
  host->warning("FNTSUBST", host->formatMessage(eFontPath, path));
}

void odClearReportedFonts() {
  OdMutexAutoLock<OdMutex> lock(g_reportedLock);
  g_reported.reset();
}
