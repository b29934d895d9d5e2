/*
 * Implements the platform services on top of Win32, COM and C run-time calls. The methods work
 * independently of one another; the one piece of state is the code-page id, worked out in the
 * constructor and only read afterwards. Failures are reported in two ways: file queries return
 * false or -1, while creating a file without a name, making a GUID or loading an unknown module
 * without `silent` throws.
 */
#include "runtime/system/ExSystemServices.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/OdResult.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/RxModule.h"
#include "runtime/system/RxStaticModuleTable.h"

#include "platform/win32/fileinfo/WinFileInfo.h"
#include "platform/win32/guid/WinGuid.h"
#include "platform/win32/text/WinText.h"

#include <new>

namespace {

// The C run time's access modes.
constexpr int kAccessRead = 4;
constexpr int kAccessWrite = 2;

struct CodePageRow {
  OdUInt32 ansiCodePage;
  OdInt32 id;
};

constexpr CodePageRow kCodePageIds[] = {
    {874, 37},  {932, 38},  {936, 39},  {949, 40},  {950, 41},  {1200, 43}, {1250, 28},
    {1251, 29}, {1252, 30}, {1253, 32}, {1254, 33}, {1255, 34}, {1256, 35}, {1257, 36},
};

bool stat64(const OdString& fileName, struct _stat64& status) {
  return _wstat64(fileName.wideChars(), &status) == 0;
}

} // namespace

ExSystemServices::ExSystemServices() : m_systemCodePage(codePageIdOf(GetACP())) {}

OdInt32 ExSystemServices::codePageIdOf(OdUInt32 ansiCodePage) {
  for (const CodePageRow& row : kCodePageIds) {
    if (row.ansiCodePage == ansiCodePage)
      return row.id;
  }
  return 0;
}

// The write flag alone picks the stream class, so a request for both reading and writing gets the
// write stream. The full access mode is still passed to `open`.
OdStreamBufPtr ExSystemServices::createFile(const OdString& fileName, OdUInt32 accessMode,
                                            OdUInt32 shareMode, OdUInt32 creationDisposition) {
  if (fileName.isEmpty() || fileName.charAt(0) == 0)
    throw OdError(eNoFilename);
  if (accessMode & OdFile::kWrite) {
    OdSmartPtr<OdWrFileBuf> stream = OdWrFileBuf::createObject();
    stream->open(fileName, shareMode, accessMode, creationDisposition);
    return OdStreamBufPtr(stream.get());
  }
  OdSmartPtr<OdRdFileBuf> stream = OdRdFileBuf::createObject();
  stream->open(fileName, shareMode, accessMode, creationDisposition);
  return OdStreamBufPtr(stream.get());
}

// Read and write together test mode 6; with neither flag the mode is 0, which tests existence
// alone.
bool ExSystemServices::accessFile(const OdString& fileName, OdUInt32 accessMode) {
  int mode = 0;
  if (accessMode & OdFile::kRead)
    mode |= kAccessRead;
  if (accessMode & OdFile::kWrite)
    mode |= kAccessWrite;
  // No critical-error dialog for a drive that is not ready.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const int accessResult = _waccess(fileName.wideChars(), mode);
  // The error mode belongs to the whole process, so the previous one is put back before any
  // return.
  SetErrorMode(previousMode);
  if (accessResult != 0)
    return false;
  struct _stat64 status;
  // The access test also succeeds for directories, so the file type is checked separately.
  return stat64(fileName, status) && (status.st_mode & _S_IFMT) != _S_IFDIR;
}

OdInt64 ExSystemServices::getFileCTime(const OdString& fileName) {
  struct _stat64 status;
  // On Windows `st_ctime` is the creation time, not the time of a status change.
  return stat64(fileName, status) ? status.st_ctime : -1;
}

OdInt64 ExSystemServices::getFileMTime(const OdString& fileName) {
  struct _stat64 status;
  return stat64(fileName, status) ? status.st_mtime : -1;
}

OdInt64 ExSystemServices::getFileSize(const OdString& fileName) {
  // The size comes from the directory entry, so the file itself is not opened. The search handle
  // can be closed at once because the data is already in `found`.
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(fileName.wideChars(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return -1;
  FindClose(search);
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. A
  // high part of 1 and a low part of 0 give 4294967296.
  return static_cast<OdInt64>((static_cast<OdUInt64>(found.nFileSizeHigh) << 32) |
                              found.nFileSizeLow);
}

OdString ExSystemServices::formatMessage(OdUInt32 code, const OdFormatArg* args,
                                         std::size_t argCount) {
  return odrxFormatResultMessage(code, args, argCount);
}

OdInt32 ExSystemServices::systemCodePage() const {
  return m_systemCodePage;
}

OdString ExSystemServices::createGuid() {
  GUID guid;
  if (FAILED(CoCreateGuid(&guid)))
    throw OdError(eNotApplicable);
  LPOLESTR text = nullptr;
  if (FAILED(StringFromCLSID(guid, &text)))
    throw std::bad_alloc();
  const OdString result(text);
  // StringFromCLSID allocates the text with the COM task allocator, so it must be released with
  // CoTaskMemFree, after the copy is made.
  CoTaskMemFree(text);
  return result;
}

OdRxModule* ExSystemServices::loadModuleLib(const OdString& moduleFileName, bool silent) {
  // Modules come from the static table, with no search on disk. `silent` matters just for a name
  // the table lacks: null instead of an exception.
  if (const OdRxStaticModuleEntry* entry = odrxFindStaticModule(moduleFileName))
    return entry->entryPoint(moduleFileName);
  if (silent)
    return nullptr;
  throw OdError_FileNotFound(moduleFileName);
}

void ExSystemServices::unloadModuleLib(OdRxModule* module) {
  if (module)
    module->deleteModule();
}

OdString ExSystemServices::appModuleName(const OdString& applicationName) {
  OdString name = applicationName;
  // Trimming comes before the extension is added, since trailing spaces would otherwise end up
  // inside the name: " Foo " becomes "Foo.tx".
  name.trimLeadingSpaces();
  name.trimTrailingSpaces();
  name += u".tx";
  return name;
}
