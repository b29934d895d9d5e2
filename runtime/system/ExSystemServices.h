#pragma once
// ExSystemServices: the system services of this platform. Files open as the engine's file
// streams, file tests and times come from the C run time's calls, messages from the result-message
// table, GUIDs from the system, and modules from the program's module table
// (runtime/system/RxStaticModuleTable.h). Warnings are ignored, as the root does.

#include "runtime/OdTypes.h"
#include "runtime/system/OdRxSystemServices.h"

class ExSystemServices : public OdRxSystemServices {
public:
  // Takes the engine code-page id of the system's ANSI code page (see codePageIdOf).
  ExSystemServices();

  // The services live as long as the application object: counting does nothing.
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

  OdStreamBufPtr createFile(const OdString& fileName, OdUInt32 accessMode = OdFile::kRead,
                            OdUInt32 shareMode = OdFile::kDenyNo,
                            OdUInt32 creationDisposition = OdFile::kOpenExisting) override;
  bool accessFile(const OdString& fileName, OdUInt32 accessMode) override;
  OdInt64 getFileCTime(const OdString& fileName) override;
  OdInt64 getFileMTime(const OdString& fileName) override;
  OdInt64 getFileSize(const OdString& fileName) override;
  OdString formatMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount) override;
  using OdRxSystemServices::formatMessage;
  OdInt32 systemCodePage() const override;
  OdString createGuid() override;
  OdRxModule* loadModuleLib(const OdString& moduleFileName, bool silent) override;
  // Asks the module to delete itself.
  void unloadModuleLib(OdRxModule* module) override;
  OdString appModuleName(const OdString& applicationName) override;

  // The engine code-page id of a Windows ANSI code page: 874 → 37, 932 → 38, 936 → 39, 949 → 40,
  // 950 → 41, 1200 → 43, 1250 to 1252 → 28 to 30, 1253 to 1257 → 32 to 36; 0 for any other.
  static OdInt32 codePageIdOf(OdUInt32 ansiCodePage);

private:
  OdInt32 m_systemCodePage;
};
