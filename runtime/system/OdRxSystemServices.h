#pragma once
// OdRxSystemServices: the host's services through which the engine reaches the system.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdFormat.h"
#include "runtime/text/OdString.h"

#include <cstddef>
#include <type_traits>

// A pointer to arguments and a count: the values of formatMessage's first form.
template <class... A>
inline constexpr bool odrxIsFormatArgList = false;
template <class P, class N>
inline constexpr bool odrxIsFormatArgList<P, N> =
    std::is_convertible_v<const P&, const OdFormatArg*>&& std::is_integral_v<N>;

class OdRxModule;

// The root answers OdError 4 ("Not applicable") for every operation but formatMessage that an
// implementation does not provide, and ignores warnings.
class OdRxSystemServices : public OdRxObject {
public:
  // A stream on the file: a writing stream when `accessMode` has OdFile::kWrite, else a reading
  // one, opened with the share mode and creation disposition (OdFile values). OdError 51 for an
  // empty name; the streams' file errors otherwise.
  virtual OdStreamBufPtr createFile(const OdString& fileName, OdUInt32 accessMode = OdFile::kRead,
                                    OdUInt32 shareMode = OdFile::kDenyNo,
                                    OdUInt32 creationDisposition = OdFile::kOpenExisting);
  // True when the file exists, is no folder, and allows the access (OdFile bits; 0 tests
  // existence only).
  virtual bool accessFile(const OdString& fileName, OdUInt32 accessMode);
  // Creation and modification times in seconds since 1 January 1970; -1 when the file cannot be
  // reached.
  virtual OdInt64 getFileCTime(const OdString& fileName);
  virtual OdInt64 getFileMTime(const OdString& fileName);
  // The file's size in bytes; -1 when no file is found.
  virtual OdInt64 getFileSize(const OdString& fileName);

  // The message of a result code. With arguments (`args` not null) the message is the format
  // for them; without, it is returned unchanged.
  virtual OdString formatMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount) = 0;

  // Captures the values by type and calls the first form; no values means no argument list.
  template <class... A>
  requires(!odrxIsFormatArgList<A...>) OdString formatMessage(OdUInt32 code, const A&... values);
  // (An implementation that overrides the first form brings this one back into its scope with
  // `using OdRxSystemServices::formatMessage;`.)

  // The engine code-page id of the system's ANSI code page (0 when the engine has none for it).
  virtual OdInt32 systemCodePage() const;
  // A new GUID as braced upper-case text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
  virtual OdString createGuid();
  // The module of that name from the program's module table, new and uncounted; when none
  // matches, null if `silent`, else OdError_FileNotFound with the name.
  virtual OdRxModule* loadModuleLib(const OdString& moduleFileName, bool silent);
  // Deletes a module that loadModuleLib made.
  virtual void unloadModuleLib(OdRxModule* module);
  // The module name of an application: surrounding spaces removed and ".tx" appended.
  virtual OdString appModuleName(const OdString& applicationName);
  // A warning for the user; `group` (may be null) names the kind of warning.
  virtual void warning(const char* group, const OdString& text);
  // The same with no group.
  virtual void warning(const OdString& text);
};

// The installed system services, or null before the run time has them.
OdRxSystemServices* odrxSystemServices();

// The result-message lookup every system-services implementation uses: a code at or above 837
// (compared unsigned) gives "Unknown message (code: %d)" formatted with the code; otherwise the
// code's message, used as the format over `args` when they are given, else copied unchanged.
OdString odrxFormatResultMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount);

template <class... A>
requires(!odrxIsFormatArgList<A...>) OdString OdRxSystemServices::formatMessage(
    OdUInt32 code, const A&... values) {
  if constexpr (sizeof...(A) == 0) {
    return formatMessage(code, static_cast<const OdFormatArg*>(nullptr), std::size_t{0});
  } else {
    const auto args = odFormatArgs(values...);
    return formatMessage(code, args.data(), args.size());
  }
}
