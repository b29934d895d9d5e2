#pragma once
// Test support of the DWG readers: the engine with the database and file-reader modules, host
// services that count warnings, and corpus file access.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include "runtime/testsupport/TestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace dwg_test {

// Host services that keep the warnings they are given (code and id).
class RecordingHost : public ExHostAppServices {
public:
  using ExHostAppServices::warning;
  void warning(const char*, OdResult code, const OdDbObjectId&) override {
    m_warnings.push_back(code);
  }
  std::vector<OdResult> m_warnings;
};

// System services of the tests with a code page.
class CodePageServices : public OdTestSystemServices {
public:
  OdInt32 systemCodePage() const override { return 30; }
  // Drawings on disk are found and read (external references).
  bool accessFile(const OdString& fileName, OdUInt32) override {
    return std::filesystem::is_regular_file(fileName.ansiChars());
  }
  OdStreamBufPtr createFile(const OdString& fileName, OdUInt32 accessMode, OdUInt32 shareMode,
                            OdUInt32 creation) override {
    const OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
    file->open(fileName, shareMode, accessMode, creation);
    return file;
  }
  OdString createGuid() override {
    OdString guid;
    guid.format(u"{00000000-0000-0000-0000-%012X}", ++m_guidCount);
    return guid;
  }

private:
  unsigned m_guidCount = 0;
};

class FileIoEngineScope {
public:
  FileIoEngineScope() { oddbStartFileIoEngine(&s_services); }
  ~FileIoEngineScope() {
    try {
      oddbStopFileIoEngine();
    } catch (const OdError& error) {
      ADD_FAILURE() << "oddbStopFileIoEngine failed: code " << static_cast<int>(error.code());
    }
  }
  FileIoEngineScope(const FileIoEngineScope&) = delete;
  FileIoEngineScope& operator=(const FileIoEngineScope&) = delete;

  RecordingHost& host() { return m_host; }

private:
  static inline OdStaticRxObject<CodePageServices> s_services;
  OdStaticRxObject<RecordingHost> m_host;
};

inline std::string corpusPath(const std::string& relative) {
  return std::string(LUMDEX_CORPUS_DIR) + "/" + relative;
}

inline std::vector<OdUInt8> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<OdUInt8>(std::istreambuf_iterator<char>(in), {});
}

// A memory stream holding the bytes, positioned at 0.
inline OdStreamBufPtr memoryStream(const std::vector<OdUInt8>& bytes) {
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(4096);
  if (!bytes.empty())
    stream->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  stream->rewind();
  return stream;
}

// A read-only view of a corpus file.
inline OdStreamBufPtr corpusStream(const std::string& relative) {
  const OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
  file->open(OdString(OdAnsiString(corpusPath(relative).c_str())), OdFile::kDenyNo, OdFile::kRead,
             OdFile::kOpenExisting);
  return file;
}

inline OdResult errorCodeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

} // namespace dwg_test
