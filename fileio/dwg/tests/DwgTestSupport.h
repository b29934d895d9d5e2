#pragma once
// Test support of the DWG readers: the engine with the database and file-reader modules, host
// services that count warnings, and corpus file access.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dwg/OdDwgStrictRead.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include "runtime/testsupport/TestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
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

// The drawing of the stream read in the readers' strict mode; the failure text of a strict read
// that refuses it in `finding` (empty when it reads).
inline OdDbDatabasePtr strictlyRead(OdDbHostAppServices& host, OdStreamBuf* stream,
                                    std::string& finding) {
  finding.clear();
  const OdDbDatabasePtr database = host.createDatabase(false);
  oddwgSetStrictRead(database, true);
  try {
    database->readStream(stream, false);
  } catch (const OdError& error) {
    finding = error.description().ansiChars();
    return OdDbDatabasePtr();
  }
  return database;
}

inline OdResult errorCodeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Host services that keep the warnings with their ids.
class WarningHost : public ExHostAppServices {
public:
  using ExHostAppServices::warning;
  void warning(const char*, OdResult code, const OdDbObjectId& id) override {
    m_warnings.emplace_back(code, id);
  }
  OdDwgInfoWarnings m_warnings;
};

// The readers' engine for a test, with a host of the class that keeps its warnings.
template <class Host>
class BasicCorpusScope {
public:
  BasicCorpusScope() { oddbStartFileIoEngine(&s_services); }
  ~BasicCorpusScope() { oddbStopFileIoEngine(); }
  BasicCorpusScope(const BasicCorpusScope&) = delete;
  BasicCorpusScope& operator=(const BasicCorpusScope&) = delete;
  Host& host() { return m_host; }

private:
  static inline OdStaticRxObject<CodePageServices> s_services;
  OdStaticRxObject<Host> m_host;
};
using CorpusScope = BasicCorpusScope<WarningHost>;

// A "Key (RO) = value" line of a corpus property dump; false for other lines.
inline bool dumpKeyValue(std::string line, std::string& key, std::string& value) {
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  if (line.rfind(";   ", 0) != 0)
    return false;
  const std::size_t equals = line.find(" = ");
  if (equals == std::string::npos)
    return false;
  key = line.substr(4, equals - 4);
  if (const std::size_t ro = key.find(" (RO)"); ro != std::string::npos)
    key = key.substr(0, ro);
  value = line.substr(equals + 3);
  return true;
}

// Every value line of a dump by key (a later entity's value replaces an earlier one).
using DumpEntity = std::map<std::string, std::string>;
inline DumpEntity parseDump(const std::string& path) {
  DumpEntity values;
  const std::vector<OdUInt8> bytes = readBytes(path);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::string key;
  std::string value;
  for (std::string line; std::getline(lines, line);) {
    if (dumpKeyValue(line, key, value))
      values[key] = value;
  }
  return values;
}

// The entities of a dump: the value lines after each "; Property values:".
inline std::vector<DumpEntity> parseDumpEntities(const std::string& path) {
  std::vector<DumpEntity> entities;
  const std::vector<OdUInt8> bytes = readBytes(path);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::string key;
  std::string value;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("; Property values:", 0) == 0)
      entities.emplace_back();
    else if (!entities.empty() && dumpKeyValue(line, key, value))
      entities.back()[key] = value;
  }
  return entities;
}

// The complete points of a "(x y z x y z ... )" list; `dimension` values each.
inline std::vector<OdGePoint3d> pointsOf(const std::string& text, int dimension = 3) {
  std::vector<double> values;
  std::istringstream items(text.substr(text.find('(') + 1));
  for (std::string item; items >> item;) {
    char* end = nullptr;
    const double value = std::strtod(item.c_str(), &end);
    if (end == item.c_str())
      break;
    values.push_back(value);
  }
  std::vector<OdGePoint3d> points;
  for (std::size_t i = 0; i + dimension <= values.size(); i += dimension)
    points.emplace_back(values[i], values[i + 1], dimension == 3 ? values[i + 2] : 0.0);
  return points;
}

inline OdGePoint3d pointOf(const std::string& text) {
  const std::vector<OdGePoint3d> points = pointsOf(text);
  return points.empty() ? OdGePoint3d() : points.front();
}

inline std::string unquoted(const std::string& text) {
  return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
}

} // namespace dwg_test
