/*
 * Gives a host its default services: variables by name, message texts, font substitution, file
 * search, helper objects made on first use, and the creation and reading of databases. The
 * variable list in the .def file is expanded here twice, once into a table used for access by name
 * and once into the typed getters and setters, so both views reach the same members. The read
 * methods end in createDatabase, which binds the new database to this host and announces it, and
 * then fill it from a stream. Helper objects are kept as members, each guarded by its own lock.
 */
#include "database/core/host/OdDbHostAppServices.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/host/OdDbHostPaths.h"
#include "database/core/host/OdDbLayoutManager.h"
#include "database/core/host/OdDbLibraryInfo.h"
#include "database/core/host/OdDbPageStore.h"
#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/host/OdFontMapper.h"
#include "database/core/host/OdHatchPatternManager.h"
#include "database/core/host/OdPwdCache.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdAuditInfo.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/OdRxThreadPoolService.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/values/OdVariant.h"

#include "platform/win32/registry/WinSystemInfo.h"
#include "platform/win32/text/WinCase.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

OD_RX_DEFINE_CLASS(OdDbHostAppServices, OdDbBaseHostAppServices, nullptr)

namespace {

// "(2F)": the handle in upper-case hexadecimal.
OdString handleText(const OdDbObjectId& id) {
  return OdString(u"(") + id.getHandle().toHexString() + OdString(u")");
}

// The object's class name and handle when it opens for read, else only the handle.
OdString objectText(const OdDbObjectId& id) {
  // Declared outside the try block so that it is still null after a failed open, which leads to
  // the text with the handle alone.
  OdDbObjectPtr object;
  try {
    object = id.openObjectOrNull(OdDb::kForRead, true);
  } catch (const OdError&) {
    // An object that cannot be opened is named by its handle alone.
  }
  if (object && object->getRxClass())
    return object->getRxClass()->name() + handleText(id);
  return handleText(id);
}

// ---- Paths. Names may come with "\" (written for Windows) or "/"; they are searched with "/".

OdString lastComponent(const OdString& path) {
  // Relies on findLastChar giving -1 when there is no slash: -1 + 1 is 0, so a bare name comes
  // back whole. For "fonts/txt.shx" the slash is at 5 and the part from 6 is "txt.shx".
  return path.midPart(path.findLastChar(u'/') + 1);
}

// The folder of a path with its closing "/", or empty.
OdString folderOf(const OdString& path) {
  // The slash itself is kept, so a name can be appended directly: "C:/dwg/a.dwg" gives "C:/dwg/".
  return path.leftPart(path.findLastChar(u'/') + 1);
}

// Drops "./" components and removes each "../" with the folder before it.
OdString normalisedPath(const OdString& path) {
  // Collects the components to keep and joins them at the end. "/a/./b/../c.dwg" sets rooted,
  // keeps "a", drops ".", adds "b", removes it at "..", and adds "c.dwg", giving "/a/c.dwg".
  std::vector<OdString> parts;
  bool rooted = false;
  int start = 0;
  // The bound includes the length so that the empty piece after a closing slash is still visited
  // and kept; "a/" stays "a/" instead of losing its slash.
  while (start <= path.length()) {
    int end = path.findChar(u'/', start);
    if (end < 0)
      end = path.length();
    const OdString part = path.midPart(start, end - start);
    const bool closesWithSlash = end < path.length();
    const bool isFolderStep = closesWithSlash && (part.isEmpty() || part == u".");
    if (part.isEmpty() && closesWithSlash && start == 0)
      rooted = true;
    // A ".." with no folder before it, or with another ".." before it, has nothing to cancel and
    // is kept, so "../../x" comes out unchanged.
    if (part == u".." && closesWithSlash && !parts.empty() && parts.back() != u"..")
      parts.pop_back();
    else if (!isFolderStep)
      parts.push_back(part);
    start = end + 1;
  }
  OdString result = rooted ? OdString(u"/") : OdString();
  for (std::size_t index = 0; index < parts.size(); ++index) {
    if (index > 0)
      result += u'/';
    result += parts[index];
  }
  return result;
}

// The last four characters upper-cased through the platform's case mapping, which folds
// non-ASCII letters too.
OdString upperTail(const OdString& name) {
  const OdString tail = name.length() >= 4 ? name.rightPart(4) : name;
  // CharUpperW writes into the buffer it is given, so it needs a copy of its own that ends with a
  // null.
  std::u16string units(tail.wideChars(), static_cast<std::size_t>(tail.length()));
  CharUpperW(units.data());
  return OdString(units.c_str());
}

// The length test keeps the index from going negative. "txt.shx" has its dot at 7 - 4 = 3 and
// passes; "a.dwgx" does not, since only three letters after the dot count.
bool hasThreeLetterExtension(const OdString& name) {
  return name.length() > 3 && name.charAt(name.length() - 4) == u'.';
}

// Expects a tail already upper-cased by upperTail; a lower-case ".ttf" does not match.
bool isTrueTypeTail(const OdString& tail) {
  return tail == u".TTF" || tail == u".TTC" || tail == u".OTF";
}

// Also false when no system services are present, so a search then ends as not found rather than
// failing.
bool canRead(const OdString& path) {
  if (path.isEmpty())
    return false;
  OdRxSystemServices* services = odrxSystemServices();
  return services && services->accessFile(path, OdFile::kRead);
}

// The folder (with its closing "/") of the drawing's file; empty without a file name.
OdString databaseFolder(const OdDbDatabase* database) {
  // Backslashes are converted first because folderOf looks only for "/". The database must not be
  // null.
  return folderOf(oddbHostWithSlashes(OdDbDatabaseImpl::getImpl(database)->m_fileName));
}

// ---- Variables by name.

constexpr OdDbHostVarType hostVarType(bool*) {
  // These overloads are picked by the pointer's type alone and never read through it. A variable
  // type in the .def file that has no overload here fails to compile.
  return OdDbHostVarType::kBool;
}
constexpr OdDbHostVarType hostVarType(OdInt16*) {
  return OdDbHostVarType::kInt16;
}
constexpr OdDbHostVarType hostVarType(OdInt32*) {
  return OdDbHostVarType::kInt32;
}
constexpr OdDbHostVarType hostVarType(double*) {
  return OdDbHostVarType::kDouble;
}
constexpr OdDbHostVarType hostVarType(OdString*) {
  return OdDbHostVarType::kString;
}

// One overload per variable type, so the variant receives exactly the kind that takeValue later
// insists on.
void putValue(OdVariant& variant, bool value) {
  variant.setBool(value);
}
void putValue(OdVariant& variant, OdInt16 value) {
  variant.setInt16(value);
}
void putValue(OdVariant& variant, OdInt32 value) {
  variant.setInt32(value);
}
void putValue(OdVariant& variant, double value) {
  variant.setDouble(value);
}
void putValue(OdVariant& variant, const OdString& value) {
  variant.setString(value);
}

// The value of the variant for a variable of the type; OdError eInvalidInput for another kind.
template <class T>
T takeValue(const OdVariant& variant) {
  // The kind must match exactly and nothing is widened: a 16-bit variant given for a 32-bit
  // variable falls through to the throw, even though its value would fit.
  const int kind = variant.varType();
  if constexpr (std::is_same_v<T, bool>) {
    if (kind == OdVariant::kBool)
      return variant.getBool();
  } else if constexpr (std::is_same_v<T, OdInt16>) {
    if (kind == OdVariant::kInt16)
      return variant.getInt16();
  } else if constexpr (std::is_same_v<T, OdInt32>) {
    if (kind == OdVariant::kInt32)
      return variant.getInt32Value();
  } else if constexpr (std::is_same_v<T, double>) {
    if (kind == OdVariant::kDouble)
      return variant.getDouble();
  } else {
    if (kind == OdVariant::kString)
      return variant.getString();
  }
  throw OdError(eInvalidInput);
}

// One row per variable. The two functions are lambdas without captures, which lets them be stored
// as plain function pointers in a constant table.
struct HostVarAccess {
  OdDbHostVarInfo info;
  void (*get)(const OdDbHostAppServices& services, OdVariant& value);
  void (*set)(OdDbHostAppServices& services, const OdVariant& value);
};

// Turns one .def entry into a table row. In the setter takeValue runs before the member is
// touched, so a variant of the wrong kind throws and leaves the old value in place.
#define ODDB_HOST_VAR(name, type, defaultValue)                                                    \
  HostVarAccess{{u"" #name, hostVarType(static_cast<type*>(nullptr))},                             \
                [](const OdDbHostAppServices& services, OdVariant& value) {                        \
                  putValue(value, services.get##name());                                           \
                },                                                                                 \
                [](OdDbHostAppServices& services, const OdVariant& value) {                        \
                  services.set##name(takeValue<type>(value));                                      \
                }},
// Rows stand in the order of the .def file, and that order is the index used by hostVariableAt.
const HostVarAccess kHostVariables[] = {
#include "database/core/host/OdDbHostVariables.def"
};

// Walks the table from the start and ignores case; null means that there is no such variable, and
// the callers decide whether that is an error.
const HostVarAccess* findAccess(const OdString& name) {
  for (const HostVarAccess& access : kHostVariables) {
    if (odrxCompareNoCase(access.info.name, name.wideChars()) == 0)
      return &access;
  }
  return nullptr;
}

constexpr std::array<OdInt32, 9> kThumbnailSizes = {64,   128,  256,  512, 1024,
                                                    1440, 1600, 1920, 2560};

} // namespace

// A variable that is unset and one set to nothing give the same empty result. The bytes are read
// as UTF-8.
OdString oddbHostEnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    return OdString();
  OdWideCharArray wide;
  odrxUtf8ToWide(value, 0, wide);
  return OdString(wide.asArrayPtr());
}

OdString oddbHostWithSlashes(const OdString& path) {
  OdString result = path;
  result.replaceChar(u'\\', u'/');
  return result;
}

// Adds a slash only where one is missing: "C:/acad" and "C:/acad/" both give "C:/acad/txt.shx",
// and an empty folder gives the name alone. A closing backslash is not recognised, so callers
// convert the folder first.
OdString oddbHostJoinFolder(const OdString& folder, const OdString& name) {
  if (folder.isEmpty() || folder.charAt(folder.length() - 1) == u'/')
    return folder + name;
  return folder + OdString(u"/") + name;
}

// ---- Construction.

OdDbHostAppServices::OdDbHostAppServices() = default;

OdDbHostAppServices::~OdDbHostAppServices() = default;

// ---- Variables.

#define ODDB_HOST_VAR(name, type, defaultValue)                                                    \
  type OdDbHostAppServices::get##name() const {                                                    \
    return m_##name;                                                                               \
  }                                                                                                \
  void OdDbHostAppServices::set##name(OdDbHostVarParam<type> value) {                              \
    m_##name = value;                                                                              \
  }
#include "database/core/host/OdDbHostVariables.def"

OdUInt32 OdDbHostAppServices::numHostVariables() {
  return static_cast<OdUInt32>(std::size(kHostVariables));
}

// Valid indexes run from 0 to numHostVariables() - 1. The reference points into the constant table
// and does not depend on a host object.
const OdDbHostVarInfo& OdDbHostAppServices::hostVariableAt(OdUInt32 index) {
  if (index >= numHostVariables())
    throw OdError(eInvalidIndex);
  return kHostVariables[index].info;
}

// Answers an unknown name with null, where getHostVariable and setHostVariable throw eKeyNotFound.
const OdDbHostVarInfo* OdDbHostAppServices::findHostVariable(const OdString& name) {
  const HostVarAccess* access = findAccess(name);
  return access ? &access->info : nullptr;
}

OdVariant OdDbHostAppServices::getHostVariable(const OdString& name) const {
  const HostVarAccess* access = findAccess(name);
  if (!access)
    throw OdError(eKeyNotFound);
  OdVariant value;
  access->get(*this, value);
  return value;
}

void OdDbHostAppServices::setHostVariable(const OdString& name, const OdVariant& value) {
  const HostVarAccess* access = findAccess(name);
  if (!access)
    throw OdError(eKeyNotFound);
  access->set(*this, value);
}

void OdDbHostAppServices::thumbnailSize(OdInt32& width, OdInt32& height) const {
  // The variable is an index into the size table, not a size: 0 gives 64 and 3 gives 512. Values
  // outside 0 to 8, such as -1 or 9, fall back to the last entry, 2560. Width and height are equal
  // in each case.
  const OdInt16 index = getTHUMBSIZE();
  const OdInt32 size = (index < 0 || index >= static_cast<OdInt16>(kThumbnailSizes.size()))
                           ? kThumbnailSizes.back()
                           : kThumbnailSizes[static_cast<std::size_t>(index)];
  width = size;
  height = size;
}

// ---- Library texts.

OdString OdDbHostAppServices::libraryProductName() {
  return oddbGetLibraryInfo()->productName();
}

OdString OdDbHostAppServices::libraryCompanyName() {
  return oddbGetLibraryInfo()->companyName();
}

OdInt32 OdDbHostAppServices::libraryProductCode() {
  return OdDbLibraryInfo::kProductCode;
}

OdString OdDbHostAppServices::libraryReleaseText() {
  return oddbGetLibraryInfo()->releaseText();
}

OdInt32 OdDbHostAppServices::libraryMajorRelease() {
  return OdDbLibraryInfo::kMajorRelease;
}

OdInt32 OdDbHostAppServices::libraryMinorRelease() {
  return OdDbLibraryInfo::kMinorRelease;
}

OdString OdDbHostAppServices::libraryVersionText() {
  return oddbGetLibraryInfo()->releaseText();
}

// ---- Messages.

OdString OdDbHostAppServices::formatMessage(OdUInt32 code, const OdFormatArg* args,
                                            std::size_t argCount) {
  // The system services format the text when they exist; without them the library's own result
  // messages still give one, so messages work before the run time has its services.
  if (OdRxSystemServices* services = odrxSystemServices())
    return services->formatMessage(code, args, argCount);
  return odrxFormatResultMessage(code, args, argCount);
}

OdString OdDbHostAppServices::messageOfCode(OdUInt32 code) {
  return formatMessage(code);
}

// Discards the text. The overload below builds its message and then passes it to this form.
void OdDbHostAppServices::warning(const char* /*group*/, const OdString& /*text*/) {}

// A null id yields the message alone. Otherwise a second line names the object, with its class
// name and handle or just the handle, as in "(2F)".
void OdDbHostAppServices::warning(const char* group, OdResult code, const OdDbObjectId& id) {
  OdString text = formatMessage(static_cast<OdUInt32>(code));
  if (!id.isNull())
    text += OdString(u"\n") + objectText(id);
  warning(group, text);
}

OdString OdDbHostAppServices::unsupportedQuery() {
  return OdString(u"*unsupported*");
}

// ---- Fonts.

OdString OdDbHostAppServices::alternateFontName() const {
  return getFONTALT();
}

// Kind 3 gets an empty answer. For the others a name without a mapping is returned as it came, so
// the caller need not treat that case separately.
OdString OdDbHostAppServices::mappedFontName(const OdString& fontName, OdInt32 fontKind) {
  if (fontKind == 3)
    return OdString();
  const OdString mapped = oddbMapFontName(fontName, this, /*resolve=*/true);
  return mapped.isEmpty() ? fontName : mapped;
}

// An empty answer means no substitute. The name gdt, with or without ".shx" and in any case, is
// held back for kind 1, so the alternate font does not stand in for it.
OdString OdDbHostAppServices::substituteFontName(const OdString& fontName, OdInt32 fontKind) {
  if (fontKind == 3 || fontKind == 4)
    return OdString();
  if (fontKind == 1 &&
      (fontName.compareIgnoringCase(u"gdt") == 0 || fontName.compareIgnoringCase(u"gdt.shx") == 0))
    return OdString();
  return alternateFontName();
}

OdString OdDbHostAppServices::fontMapFileName() const {
  return OdString();
}

// ---- Files.

OdString OdDbHostAppServices::systemFontFolder() const {
  // A folder set by the host wins over the one Windows reports.
  if (!m_systemFontFolder.isEmpty())
    return m_systemFontFolder;
  // With no buffer the call returns the size including the closing null; with one that is large
  // enough it returns the length without it. For "C:\Windows" that is 11, then 10, and the result
  // is "C:/Windows/fonts". A second value of 0 or not below the first is therefore a failure.
  const UINT needed = GetWindowsDirectoryW(nullptr, 0);
  std::u16string buffer(needed, u'\0');
  const UINT length = GetWindowsDirectoryW(buffer.data(), needed);
  if (length == 0 || length >= needed)
    return OdString();
  return oddbHostJoinFolder(oddbHostWithSlashes(OdString(buffer.c_str(), static_cast<int>(length))),
                            OdString(u"fonts"));
}

// Setting an empty folder brings back the lookup in systemFontFolder.
void OdDbHostAppServices::setSystemFontFolder(const OdString& folder) {
  m_systemFontFolder = oddbHostWithSlashes(folder);
}

// Tries the name as given, then without its folders, and after that searches where the hint
// points: the drawing's folder for images and external references, the ACAD folders for fonts and
// patterns, and the system font folder last. The first readable candidate wins, and an empty
// string means not found.
OdString OdDbHostAppServices::findFile(const OdString& fileName, OdRxObject* databaseObject,
                                       OdInt32 hint) {
  const OdDbDatabasePtr database = OdDbDatabase::cast(databaseObject);
  OdString name = oddbHostWithSlashes(fileName);
  // "simplex" sought as a compiled shape becomes "simplex.shx" before the first attempt; a name
  // that already has three letters after a dot is left alone.
  if (!hasThreeLetterExtension(name)) {
    if (hint == kTrueTypeFontFile)
      name += u".ttf";
    else if (hint == kCompiledShapeFile)
      name += u".shx";
  }
  if (canRead(name))
    return name;
  OdString base = lastComponent(name);
  if (canRead(base))
    return base;

  // This branch always returns, so these hints never reach the font folders. Without a database
  // there is no folder to search and the answer is empty.
  if (hint == kEmbeddedImageFile || hint == kXRefDrawing || hint == 9 || hint == 10) {
    if (!database)
      return OdString();
    const OdString folder = databaseFolder(database.get());
    // Resolves relative steps against the drawing's folder: "../refs/a.dwg" from "C:/proj/dwg/"
    // becomes "C:/proj/refs/a.dwg". The second form ignores the stored folders and looks for
    // "C:/proj/dwg/a.dwg".
    const OdString inFolder = normalisedPath(folder + name);
    const OdString baseInFolder = folder + base;
    // The order is the priority. The stored relative place comes before the drawing's own folder,
    // and for external references each is tried first as written and then with ".dwg" added.
    std::vector<OdString> candidates = {inFolder};
    if (hint == kXRefDrawing)
      candidates.push_back(inFolder + OdString(u".dwg"));
    candidates.push_back(baseInFolder);
    if (hint == kXRefDrawing)
      candidates.push_back(baseInFolder + OdString(u".dwg"));
    for (const OdString& candidate : candidates) {
      if (canRead(candidate))
        return candidate;
    }
    return OdString();
  }

  if (hint == kFontFile || hint == kCompiledShapeFile || hint == kTrueTypeFontFile ||
      hint == kPatternFile) {
    const OdString tail = upperTail(name);
    if (tail != u".SHX" && tail != u".PAT") {
      if (isTrueTypeTail(tail)) {
        // The name's ending overrules the caller's hint from here on: the drawing's folder is
        // skipped, and the system font folder is searched even when a compiled shape was asked
        // for.
        hint = kTrueTypeFontFile;
      } else {
        name += u".shx";
        base += u".shx";
      }
    }
    // ACAD holds folders separated by semicolons, searched from left to right. "C:\a;D:\b\" gives
    // "C:/a/txt.shx" and then "D:/b/txt.shx"; empty entries are passed over.
    const OdString acadFolders = oddbHostEnvironmentText("ACAD");
    int start = 0;
    while (start < acadFolders.length()) {
      int end = acadFolders.findChar(u';', start);
      if (end < 0)
        end = acadFolders.length();
      const OdString folder = oddbHostWithSlashes(acadFolders.midPart(start, end - start));
      if (!folder.isEmpty()) {
        const OdString candidate = oddbHostJoinFolder(folder, base);
        if (canRead(candidate))
          return candidate;
      }
      start = end + 1;
    }
    // Shape and pattern files may lie beside the drawing, but only after the ACAD folders have
    // failed.
    if (hint != kTrueTypeFontFile && database) {
      const OdString candidate = databaseFolder(database.get()) + base;
      if (canRead(candidate))
        return candidate;
    }
  }

  if (hint == kFontFile || hint == kTrueTypeFontFile) {
    OdString fontFile = base;
    if (!isTrueTypeTail(upperTail(fontFile)))
      fontFile += u".ttf";
    const OdString folder = systemFontFolder();
    if (!folder.isEmpty()) {
      const OdString candidate = oddbHostJoinFolder(folder, fontFile);
      if (canRead(candidate))
        return candidate;
    }
  }
  return OdString();
}

// ---- Objects made on first use.

OdDbPlotSettingsValidator* OdDbHostAppServices::defaultPlotSettingsValidator() {
  // Held while the object is made, so two threads asking at once cannot create two validators.
  OdMutexAutoLock lock(m_validatorLock);
  if (!m_pValidator) {
    // Made through its registered class, whose implementation lives above this layer.
    const OdRxObjectPtr made = odrxCreateObjectByClassName(OdString(u"OdDbPlotSettingsValidator"));
    const OdDbPlotSettingsValidatorPtr validator = OdDbPlotSettingsValidator::cast(made.get());
    // Nothing is stored on this path, so a later call tries again, for example once the
    // implementing class has been registered.
    if (!validator)
      return nullptr;
    // The lists are filled before the member is set. If this throws, the member stays null and no
    // caller receives a half-prepared validator.
    validator->refreshLists(nullptr);
    m_pValidator = validator;
  }
  // Borrowed: the host services keep the reference, and the caller must not outlive them with it.
  return m_pValidator.get();
}

// Returns a counted pointer, unlike the validator above, so the cache can outlast this object in a
// caller's hands.
OdPwdCachePtr OdDbHostAppServices::defaultPasswordCache() {
  OdMutexAutoLock lock(m_passwordCacheLock);
  if (!m_pPasswordCache)
    m_pPasswordCache = OdPwdCacheImpl::createObject();
  return m_pPasswordCache;
}

// Answers that no password is available and leaves the output argument untouched.
bool OdDbHostAppServices::getPassword(const OdString&, bool, OdString&) {
  return false;
}

OdDbLayoutManagerPtr OdDbHostAppServices::defaultLayoutManager() {
  OdMutexAutoLock lock(m_layoutManagerLock);
  if (!m_pLayoutManager)
    m_pLayoutManager = OdDbLayoutManager::createObject();
  return m_pLayoutManager;
}

OdSmartPtr<OdHatchPatternManager> OdDbHostAppServices::patternManager() {
  OdMutexAutoLock lock(m_patternManagerLock);
  if (m_pPatternManager.isNull()) {
    // The class is registered above this library: it is found by its name.
    const OdSmartPtr<OdRxClass> managerClass =
        OdRxClass::cast(odrxGetClassDictionary()->getByKey(u"OdHatchPatternManager").get());
    // A missing class is an error here, whereas defaultPlotSettingsValidator answers null in the
    // same situation.
    if (managerClass.isNull())
      throw OdError(eNotInitializedYet);
    const OdRxObjectPtr created = managerClass->createInstance();
    // The class came from a lookup by name, so the kind of the new object is checked before the
    // static_cast below, which checks nothing itself.
    if (created.isNull() || !created->getRxClass() ||
        !created->getRxClass()->isDerivedFrom(managerClass.get()))
      throw OdError_NotThatKindOfClass(created.isNull() ? nullptr : created->getRxClass(),
                                       managerClass.get());
    m_pPatternManager = static_cast<OdHatchPatternManager*>(created.get());
    m_pPatternManager->setHostServices(this);
  }
  return m_pPatternManager;
}

OdResult OdDbHostAppServices::pageOutObjects(OdDbDatabase* database) {
  if (!database)
    return eInvalidInput;
  oddbPageOutObjects(database);
  return eOk;
}

OdDbPageStorePtr OdDbHostAppServices::newPageStore() {
  return OdDbPageStorePtr();
}

// createDatabase instantiates this class; it must produce an OdDbDatabase or a class derived from
// it.
OdRxClass* OdDbHostAppServices::databaseClass() const {
  return OdDbDatabase::classDescriptor();
}

OdInt32 OdDbHostAppServices::educationalStamp() const {
  return 0;
}

OdInt32 OdDbHostAppServices::dwgHeaderValue() const {
  return 0;
}

OdDbDatabasePtr OdDbHostAppServices::readDrawing(const OdString& fileName, bool allowCPConversion,
                                                 bool partialLoad, OdUInt32 shareMode,
                                                 const OdString& password) {
  OdRxSystemServices* services = odrxSystemServices();
  if (!services)
    throw OdError(eNotInitializedYet);
  // The file must exist already, as the open mode never creates one. Reading then continues as for
  // any other stream.
  const OdStreamBufPtr stream =
      services->createFile(fileName, OdFile::kRead, shareMode, OdFile::kOpenExisting);
  return readDrawingStream(stream.get(), allowCPConversion, partialLoad, password);
}

OdDbDatabasePtr OdDbHostAppServices::readDrawingStream(OdStreamBuf* stream, bool allowCPConversion,
                                                       bool partialLoad, const OdString& password) {
  // No defaults are created, since the stream supplies the content. Reactors hear of this database
  // before anything has been read into it.
  const OdDbDatabasePtr database = createDatabase(false);
  database->readStream(stream, partialLoad, nullptr, password, allowCPConversion);
  return database;
}

OdDbDatabasePtr OdDbHostAppServices::recoverDrawingStream(OdStreamBuf* stream,
                                                          OdAuditInfo* auditInfo,
                                                          const OdString& password) {
  std::unique_ptr<OdAuditInfo> ownInfo;
  // Without the caller's audit object a local one serves the read and is destroyed on return,
  // along with whatever it collected. Pass one in to see the results.
  if (!auditInfo) {
    ownInfo = std::make_unique<OdAuditInfo>();
    auditInfo = ownInfo.get();
  }
  // Fix mode is turned on for the caller's object too and is not restored afterwards.
  auditInfo->setFixMode(true);
  const OdDbDatabasePtr database = createDatabase(false);
  // Recovery loads the whole drawing and switches off the code page conversion that the ordinary
  // read leaves to the caller.
  database->readStream(stream, false, auditInfo, password, false);
  return database;
}

OdInt32 OdDbHostAppServices::numThreads(OdInt32 kind) {
  // Only the lowest bit of the mode counts here: 3 & 1 is 1 and goes on to the pool, while 2 & 1
  // is 0 and gives one thread. Every obstacle below, no linker or no pool service, also gives one
  // thread rather than an error.
  if (kind != 2 || (getMtMode() & 1) == 0)
    return 1;
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  if (!linker)
    return 1;
  const OdRxThreadPoolServicePtr pool =
      OdRxThreadPoolService::cast(linker->loadModule(OdString(kOdThreadPoolModuleName), true));
  return pool.isNull() ? 1 : pool->processorCount();
}

bool OdDbHostAppServices::wrapStreamsWithCrc() {
  return true;
}

OdDbDatabasePtr OdDbHostAppServices::createDatabase(bool createDefaults, OdInt32 measurement) {
  OdRxClass* objectClass = databaseClass();
  if (!objectClass)
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr created = objectClass->createInstance();
  // databaseClass decides what is created, so the result is checked at run time. When nothing was
  // created, the error names the requested class, as there is no object whose class it could name.
  auto* made = dynamic_cast<OdDbDatabase*>(created.get());
  if (!made)
    throw OdError_NotThatKindOfClass(created.isNull() ? objectClass : created->getRxClass(),
                                     OdDbDatabase::classDescriptor());
  const OdDbDatabasePtr database(made);
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  // Set before initializeDefaults and before the event, so that both find the database already
  // tied to its host.
  databaseImpl->m_pAppServices = this;
  databaseImpl->m_hostValue = dwgHeaderValue();
  if (createDefaults) {
    database->initializeDefaults(measurement);
  } else if (OdRxSystemServices* services = odrxSystemServices()) {
    // Only a database without defaults takes the system code page here; the other branch leaves
    // the header to initializeDefaults.
    databaseImpl->m_header.m_DWGCODEPAGE = services->systemCodePage();
  }
  // Comes last so that reactors receive a database that is fully set up by this method. Without an
  // event object the step is skipped, and an exception from a reactor leaves createDatabase
  // without a result.
  if (const OdRxEventImplPtr event = odrxGetEventImpl())
    event->fireDatabaseCreated(database.get());
  return database;
}
