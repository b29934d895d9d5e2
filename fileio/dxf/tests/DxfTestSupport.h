#pragma once
// Test support of the DXF readers: the engine with the DWG and DXF modules, host services that
// keep their warnings, a filer over DXF bytes, and the counts of a loaded drawing.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/OdDbProxy.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"
#include "fileio/dxf/OdDxfFileIoModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include "runtime/testsupport/TestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace dxf_test {

// Host services that keep every warning text and every (code, id) warning.
class RecordingHost : public ExHostAppServices {
public:
  using ExHostAppServices::warning;
  void warning(const char*, const OdString& text) override { m_texts.push_back(text); }
  void warning(const char*, OdResult code, const OdDbObjectId& id) override {
    m_codes.emplace_back(code, id);
  }
  OdDbHostAppProgressMeter* newProgressMeter() override { return m_pMeter; }
  void releaseProgressMeter(OdDbHostAppProgressMeter*) override {}

  std::vector<OdString> m_texts;
  std::vector<std::pair<OdResult, OdDbObjectId>> m_codes;
  OdDbHostAppProgressMeter* m_pMeter = nullptr;
};

// System services of the DWG tests (files, GUIDs), with code page "ansi_936" (39) as the
// program's.
class DxfSystemServices : public dwg_test::CodePageServices {
public:
  OdInt32 systemCodePage() const override { return 39; }
};

// The engine with the DWG readers and the DXF module for the life of the scope.
class DxfEngineScope {
public:
  DxfEngineScope() { oddbStartDxfFileIoEngine(&s_services); }
  ~DxfEngineScope() {
    try {
      oddbStopDxfFileIoEngine();
    } catch (const OdError& error) {
      ADD_FAILURE() << "oddbStopDxfFileIoEngine failed: code " << static_cast<int>(error.code());
    }
  }
  DxfEngineScope(const DxfEngineScope&) = delete;
  DxfEngineScope& operator=(const DxfEngineScope&) = delete;

  RecordingHost& host() { return m_host; }

private:
  static inline OdStaticRxObject<DxfSystemServices> s_services;
  OdStaticRxObject<RecordingHost> m_host;
};

// Audit information that keeps its reports (where, what, validation, action).
class RecordingAuditInfo : public OdAuditInfo {
public:
  struct Report {
    OdString where, what, validation, action;
  };
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    m_reports.push_back({name, value, validation, defaultValue});
  }
  using OdAuditInfo::printError;
  std::vector<Report> m_reports;
};

inline std::string corpusPath(const std::string& relative) {
  return std::string(LUMDEX_CORPUS_DIR) + "/" + relative;
}

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A memory stream holding the bytes, positioned at 0.
inline OdStreamBufPtr memoryStream(const std::string& bytes) {
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(4096);
  if (!bytes.empty())
    stream->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  stream->rewind();
  return stream;
}

// The bytes of a memory stream.
inline std::string streamText(OdStreamBuf* stream) {
  std::string bytes(static_cast<std::size_t>(stream->length()), '\0');
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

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

// DXF text of groups: each a code line ("%3d") and a value line, ending in CR LF.
using DxfGroups = std::vector<std::pair<int, std::string>>;
inline std::string dxfText(const DxfGroups& groups) {
  std::string text;
  for (const auto& [code, value] : groups) {
    std::string line = std::to_string(code);
    while (line.size() < 3)
      line.insert(line.begin(), ' ');
    text += line + "\r\n" + value + "\r\n";
  }
  return text;
}

// The groups of the parts one after another.
inline DxfGroups concat(std::initializer_list<DxfGroups> parts) {
  DxfGroups all;
  for (const DxfGroups& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A file of the release: HEADER with the release and the header groups given, then the groups
// given for the sections after it, then EOF.
inline std::string dxfFile(const std::string& release, const DxfGroups& header,
                           const DxfGroups& sections) {
  DxfGroups groups = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, release}};
  groups.insert(groups.end(), header.begin(), header.end());
  groups.push_back({0, "ENDSEC"});
  groups.insert(groups.end(), sections.begin(), sections.end());
  groups.push_back({0, "EOF"});
  return dxfText(groups);
}

// A section of the groups given.
inline DxfGroups dxfSection(const std::string& name, const DxfGroups& body) {
  DxfGroups groups = {{0, "SECTION"}, {2, name}};
  groups.insert(groups.end(), body.begin(), body.end());
  groups.push_back({0, "ENDSEC"});
  return groups;
}

// The linetype and layer tables every drawing has: ByBlock, ByLayer and Continuous, layer "0".
inline const DxfGroups kTables = [] {
  DxfGroups groups = {{0, "TABLE"}, {2, "LTYPE"}, {5, "5"}, {70, "3"}};
  const char* linetypes[][3] = {
      {"14", "ByBlock", ""}, {"15", "ByLayer", ""}, {"16", "Continuous", "Solid line"}};
  for (const auto& linetype : linetypes) {
    groups.insert(groups.end(), {{0, "LTYPE"},
                                 {5, linetype[0]},
                                 {100, "AcDbSymbolTableRecord"},
                                 {100, "AcDbLinetypeTableRecord"},
                                 {2, linetype[1]},
                                 {70, "0"},
                                 {3, linetype[2]},
                                 {72, "65"},
                                 {73, "0"},
                                 {40, "0.0"}});
  }
  groups.insert(groups.end(), {{0, "ENDTAB"},
                               {0, "TABLE"},
                               {2, "LAYER"},
                               {5, "2"},
                               {70, "1"},
                               {0, "LAYER"},
                               {5, "10"},
                               {100, "AcDbSymbolTableRecord"},
                               {100, "AcDbLayerTableRecord"},
                               {2, "0"},
                               {70, "0"},
                               {62, "7"},
                               {6, "Continuous"},
                               {0, "ENDTAB"}});
  return groups;
}();

// Reads the text as a drawing; with an audit info as a recovery.
inline OdDbDatabasePtr loadDxf(OdDbHostAppServices& host, const std::string& text,
                               OdAuditInfo* auditInfo = nullptr) {
  if (auditInfo)
    return host.recoverDrawingStream(memoryStream(text), auditInfo);
  return host.readDrawingStream(memoryStream(text), false, false);
}

// The objects of a block by their class names, in the block's order.
inline std::vector<std::string> blockClasses(const OdDbObjectId& blockId) {
  std::vector<std::string> classes;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrNull());
  if (block.isNull())
    return classes;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr object = it->objectId().openObjectOrNull();
    classes.push_back(
        object.isNull()
            ? std::string("?")
            : std::string(OdAnsiString(object->getRxClass()->name(), CP_ASCII).chars()));
  }
  return classes;
}

// Runs the shell command: what it printed into `printed`, its status as pclose gives it (-1
// when it could not start).
inline int runPrinting(const std::string& command, std::string& printed) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe))
    printed += buffer;
  return ::pclose(pipe);
}

inline std::string narrow(const OdString& text) {
  return std::string(OdAnsiString(text, CP_ASCII).chars());
}

// A controller over a stream, of a release, with a database or none; a DXF filer on it (the
// ASCII one by default).
template <class Filer = OdDbAsciiDxfFilerImpl>
class BasicFilerFixture {
public:
  explicit BasicFilerFixture(const std::string& text = std::string(),
                             OdDb::DwgVersion version = OdDb::kAC1027,
                             OdDbDatabase* database = nullptr)
      : m_stream(memoryStream(text)),
        m_controller(OdRxObjectImpl<OdDbFilerController>::createObject()),
        m_filer(OdRxObjectImpl<Filer>::createObject()) {
    m_controller->setStream(m_stream);
    m_controller->setDwgVersion(version, 0);
    if (database)
      m_controller->startDbLoading(database);
    m_filer->setController(m_controller);
  }
  Filer* filer() { return m_filer.get(); }
  OdDbFilerController* controller() { return m_controller.get(); }
  std::string written() { return streamText(m_stream); }

private:
  OdStreamBufPtr m_stream;
  OdDbFilerControllerPtr m_controller;
  OdSmartPtr<Filer> m_filer;
};
using FilerFixture = BasicFilerFixture<>;

// Entities of the model space and of every paper space, by class (proxies under their own class
// name), and of the other blocks.
struct EntityCounts {
  int layoutEntities = 0;
  int blockEntities = 0;
  std::map<std::string, int> layoutKinds;
};

inline EntityCounts countEntities(OdDbDatabase* database) {
  EntityCounts counts;
  const OdDbObjectId modelSpace = database->getModelSpaceId();
  const OdDbObjectId paperSpace = database->getPaperSpaceId();
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull().get());
  if (blocks.isNull())
    return counts;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull().get());
    if (block.isNull())
      continue;
    // The layouts: model space and every paper space, as the reference counts take them.
    const OdString name = block->getName();
    const bool layout = block->objectId() == modelSpace || block->objectId() == paperSpace ||
                        name.leftPart(12).compareIgnoringCase(u"*Model_Space") == 0 ||
                        name.leftPart(12).compareIgnoringCase(u"*Paper_Space") == 0;
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      if (!layout) {
        ++counts.blockEntities;
        continue;
      }
      ++counts.layoutEntities;
      const OdDbObjectPtr entity = entities->objectId().openObjectOrNull();
      const OdString name = entity.isNull() ? OdString(u"?") : entity->getRxClass()->name();
      ++counts.layoutKinds[std::string(OdAnsiString(name, CP_ASCII).chars())];
    }
  }
  return counts;
}

} // namespace dxf_test
