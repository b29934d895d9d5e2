#pragma once
// OdDbHostAppServices: the services a drawing database asks of its host application. This base
// gives the answers of a host that overrides nothing: message texts through the run time's message
// table, the library's release texts, file finding for fonts, shapes, patterns and referenced
// drawings, font substitution, the variables the host keeps rather than the drawing, and the
// layout manager, plot-settings validator and password cache made on first use. The
// application's services derive from it and show the warnings.

#include "database/core/OdDbBaseHostAppServices.h"
#include "runtime/objects/OdResult.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdString.h"

#include <cstddef>
#include <type_traits>

class OdDbDatabase;
class OdDbHostAppProgressMeter;
class OdHatchPatternManager;
class OdDbLayoutManager;
class OdRxClass;
class OdDbObjectId;
class OdDbPlotSettingsValidator;
class OdPwdCache;
class OdDbPageStore;
class OdStreamBuf;
class OdAuditInfo;
class OdVariant;

// What a file searched by findFile is; the number decides where it is looked for. Callers may
// pass other numbers (9 and 10 are searched like referenced drawings).
enum OdDbFindFileHint : OdInt32 {
  kDefault = 0,
  kFontFile = 1,
  kCompiledShapeFile = 2,
  kTrueTypeFontFile = 3,
  kEmbeddedImageFile = 4,
  kXRefDrawing = 5,
  kPatternFile = 6,
};

// Host variables are set by value, texts by reference.
template <class T>
using OdDbHostVarParam = std::conditional_t<std::is_same_v<T, OdString>, const OdString&, T>;

// Value kinds of the host variables, as their getters answer them.
enum class OdDbHostVarType { kBool, kInt16, kInt32, kDouble, kString };

// One host variable: its name and the kind of its value.
struct OdDbHostVarInfo {
  const OdChar* name;
  OdDbHostVarType type;
};

class OdDbHostAppServices : public OdDbBaseHostAppServices {
  OD_RX_DECLARE_CLASS(OdDbHostAppServices);

public:
  OdDbHostAppServices();
  ~OdDbHostAppServices() override;
  OdDbHostAppServices(const OdDbHostAppServices&) = delete;
  OdDbHostAppServices& operator=(const OdDbHostAppServices&) = delete;

  // The full path of the file, or an empty text when it is not found; never throws for a missing
  // file. `database` is used only when it is an OdDbDatabase (its folder is searched). Names may
  // use "\" or "/"; the path found is built with "/". Search order by hint:
  // - every hint: the name as given (".ttf" added for hint 3 and ".shx" for hint 2 when it has no
  //   three-letter extension), then its last component;
  // - 4, 5, 9, 10 with a database: the database's folder joined with the name (normalised), with
  //   ".dwg" added for 5, then with the last component, with ".dwg" added for 5; nothing more;
  // - 1, 2, 3, 6: each folder of the environment variable "ACAD" (";"-separated) with the last
  //   component (".shx" added unless it ends in .shx, .pat, .ttf, .ttc or .otf, the last three
  //   making the hint 3); then, but for hint 3, the database's folder;
  // - 1 and 3: the system font folder (".ttf" added unless it ends in .ttf, .ttc or .otf).
  virtual OdString findFile(const OdString& fileName, OdRxObject* database = nullptr,
                            OdInt32 hint = kDefault);

  // The folder of the system's fonts that findFile searches for hints 1 and 3: the folder set by
  // setSystemFontFolder, else the "fonts" folder of the system folder (GetWindowsDirectoryW,
  // "/usr/share" unless LUMDEX_WINDOWS_DIR names another).
  virtual OdString systemFontFolder() const;
  // An empty text brings back the system's folder.
  void setSystemFontFolder(const OdString& folder);

  // The library's texts and numbers.
  virtual OdString libraryProductName();
  virtual OdString libraryCompanyName();
  virtual OdInt32 libraryProductCode();
  virtual OdString libraryReleaseText();
  virtual OdInt32 libraryMajorRelease();
  virtual OdInt32 libraryMinorRelease();
  virtual OdString libraryVersionText();

  // The message of a result code; with arguments (`args` not null) the message is the format for
  // them. Goes through the system services' message formatting, or straight to the run time's
  // message table while no system services are installed.
  virtual OdString formatMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount);
  // Captures the values by type and calls the first form; no values gives the plain message.
  template <class... A>
  requires(!odrxIsFormatArgList<A...>) OdString formatMessage(OdUInt32 code, const A&... values);
  // The plain message of a code.
  virtual OdString messageOfCode(OdUInt32 code);

  // Hands a warning text to the host; `group` (may be null) names the kind of warning. The base
  // ignores it.
  virtual void warning(const char* group, const OdString& text);
  void warning(const OdString& text) { warning(nullptr, text); }
  // The message of the code; for a non-null id followed by a new line and the object: its class
  // name and handle "AcDbLine(2F)" when it opens for read, else only the handle "(2F)". The text
  // then goes to the warning above with the group unchanged.
  virtual void warning(const char* group, OdResult code, const OdDbObjectId& id);
  void warning(OdResult code, const OdDbObjectId& id) { warning(nullptr, code, id); }

  // Fonts. Kinds come from the callers; 3 and 4 never get a substitute.
  // FONTALT.
  virtual OdString alternateFontName() const;
  // The font map's name for the font; the name itself when the map has none; empty for kind 3.
  virtual OdString mappedFontName(const OdString& fontName, OdInt32 fontKind);
  // Empty for kinds 3 and 4 and for "gdt" or "gdt.shx" (any case) of kind 1; else FONTALT.
  virtual OdString substituteFontName(const OdString& fontName, OdInt32 fontKind);
  // The font map file the font mapper loads; none by default.
  virtual OdString fontMapFileName() const;

  // "*unsupported*".
  virtual OdString unsupportedQuery();

  // Made on first use, once each under its own lock. The validator stays owned by the services
  // (no added reference), made through the class "OdDbPlotSettingsValidator" and its lists
  // refreshed (null while the class makes none); the layout manager is made through its class
  // (OdError 254 while the class "OdDbLayoutManager" is not registered).
  virtual OdDbPlotSettingsValidator* defaultPlotSettingsValidator();
  virtual OdSmartPtr<OdPwdCache> defaultPasswordCache();
  // Asks the user for the password of the protected drawing `dwgName` (`isXref` when it is an
  // external reference); true with `password` set when one was entered. The base declines.
  virtual bool getPassword(const OdString& dwgName, bool isXref, OdString& password);
  virtual OdSmartPtr<OdDbLayoutManager> defaultLayoutManager();
  // The host's one hatch pattern manager, made on first use through the class
  // "OdHatchPatternManager" and given these services for finding files (OdError 254 while the
  // class is not registered, OdError_NotThatKindOfClass when it makes something else).
  virtual OdSmartPtr<OdHatchPatternManager> patternManager();

  // eInvalidInput for a null database; otherwise asks the database's object pager to page objects
  // out.
  virtual OdResult pageOutObjects(OdDbDatabase* database);
  // The store objects of a database may be paged into; none by default, so nothing is paged.
  virtual OdSmartPtr<OdDbPageStore> newPageStore();

  // The class new databases are made through: OdDbDatabase's (null before it is registered).
  virtual OdRxClass* databaseClass() const;
  // The 32-bit DWG header value a new database starts with; 0, which makes a writer ask again.
  virtual OdInt32 dwgHeaderValue() const;
  // The educational stamp a DWG writer puts into the auxiliary header of a drawing that was not
  // read with one; 0.
  virtual OdInt32 educationalStamp() const;
  // A new database made through databaseClass and bound to these services for its life. With
  // `createDefaults` it gets the default contents of a new drawing for the measurement (0
  // imperial, else metric); otherwise it takes the system services' code page, ready for a file
  // to be read into it. The event object's reactors then hear of it. OdError 254 while the class
  // is not registered; OdError_NotThatKindOfClass when it makes something else, or when the
  // registered event object is of another kind (the database is released).
  virtual OdSmartPtr<OdDbDatabase> createDatabase(bool createDefaults = true,
                                                  OdInt32 measurement = 0);

  // Reads a drawing file (DWG or DXF, told by its first bytes) into a new database: the file is
  // opened for reading (existing files only, the share mode given) and handed to
  // readDrawingStream. A partial load reads objects when they are first opened.
  virtual OdSmartPtr<OdDbDatabase> readDrawing(const OdString& fileName,
                                               bool allowCPConversion = false,
                                               bool partialLoad = false, OdUInt32 shareMode = 0x20,
                                               const OdString& password = OdString());
  // A new empty database filled by OdDbDatabase::readStream.
  virtual OdSmartPtr<OdDbDatabase> readDrawingStream(OdStreamBuf* stream,
                                                     bool allowCPConversion = false,
                                                     bool partialLoad = false,
                                                     const OdString& password = OdString());
  // Reads a damaged drawing in recover mode: the audit info (a default one for the call when
  // null) is put in fix mode and collects the findings.
  virtual OdSmartPtr<OdDbDatabase> recoverDrawingStream(OdStreamBuf* stream,
                                                        OdAuditInfo* auditInfo = nullptr,
                                                        const OdString& password = OdString());
  // The number of loading threads for the kind of work: 1, but for kind 2 with bit 0 of MtMode
  // set the processor count of the "ThreadPool" module when there is one.
  virtual OdInt32 numThreads(OdInt32 kind);
  // Whether file readers check the CRCs of what they read; true.
  virtual bool wrapStreamsWithCrc();

  // A progress meter for a long operation, null for none; given back through
  // releaseProgressMeter. None by default.
  virtual OdDbHostAppProgressMeter* newProgressMeter();
  virtual void releaseProgressMeter(OdDbHostAppProgressMeter* meter);

  // Width and height of drawing thumbnails by THUMBSIZE: 64 ... 2560; a THUMBSIZE outside 0..8
  // counts as 8.
  virtual void thumbnailSize(OdInt32& width, OdInt32& height) const;

  // The host variables: a getter and a setter each. Setters store without any check.
#define ODDB_HOST_VAR(name, type, defaultValue)                                                    \
  virtual type get##name() const;                                                                  \
  virtual void set##name(OdDbHostVarParam<type> value);
#include "database/core/host/OdDbHostVariables.def"

  // The host variables by name (letter case ignored), through the getters and setters above.
  // The 54 variables in their order.
  static OdUInt32 numHostVariables();
  // OdError eInvalidIndex past the end.
  static const OdDbHostVarInfo& hostVariableAt(OdUInt32 index);
  // Null for an unknown name.
  static const OdDbHostVarInfo* findHostVariable(const OdString& name);
  // OdError eKeyNotFound for an unknown name.
  OdVariant getHostVariable(const OdString& name) const;
  // OdError eKeyNotFound for an unknown name, eInvalidInput for a value of another kind.
  void setHostVariable(const OdString& name, const OdVariant& value);

private:
#define ODDB_HOST_VAR(name, type, defaultValue) type m_##name = defaultValue;
#include "database/core/host/OdDbHostVariables.def"

  OdString m_systemFontFolder;
  OdMutex m_layoutManagerLock;
  OdMutex m_validatorLock;
  OdMutex m_passwordCacheLock;
  OdMutex m_patternManagerLock;
  OdSmartPtr<OdDbLayoutManager> m_pLayoutManager;
  OdSmartPtr<OdDbPlotSettingsValidator> m_pValidator;
  OdSmartPtr<OdPwdCache> m_pPasswordCache;
  OdSmartPtr<OdHatchPatternManager> m_pPatternManager;
};

using OdDbHostAppServicesPtr = OdSmartPtr<OdDbHostAppServices>;

// Asks the database's object pager to page objects out now; nothing happens without a pager.
void oddbPageOutObjects(OdDbDatabase* database);

template <class... A>
requires(!odrxIsFormatArgList<A...>) OdString OdDbHostAppServices::formatMessage(
    OdUInt32 code, const A&... values) {
  if constexpr (sizeof...(A) == 0) {
    return formatMessage(code, static_cast<const OdFormatArg*>(nullptr), std::size_t{0});
  } else {
    const auto args = odFormatArgs(values...);
    return formatMessage(code, args.data(), args.size());
  }
}

// The message of a result code formatted with the values: through the host services when there
// are some, else straight from the run time's message table (empty for a code it lacks).
template <class... A>
OdString oddbFormatMessage(OdDbHostAppServices* services, OdUInt32 code, const A&... values) {
  if (services)
    return services->formatMessage(code, values...);
  const OdChar* format = odResultMessage(static_cast<OdInt32>(code));
  if (!format)
    return OdString();
  if constexpr (sizeof...(A) == 0) {
    return OdString(format);
  } else {
    OdString text;
    text.format(format, values...);
    return text;
  }
}
