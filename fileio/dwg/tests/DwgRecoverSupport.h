#pragma once
// Test support of reads and recovers of damaged drawings: host services and audit information that
// keep what they are told as text, the recover and the plain read of bytes, and what a drawing
// holds (its objects' classes by handle, its model-space entities).

#include "fileio/dwg/tests/DwgTestSupport.h"

#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/r18/OdDwgR18FileLoader.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r21/OdDwgR21FileLoader.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdAuditInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dwg_test {

// Host services that keep every warning as text.
class TextWarningHost : public ExHostAppServices {
public:
  using ExHostAppServices::warning;
  void warning(const char*, const OdString& text) override {
    m_texts.push_back(std::string(text.ansiChars()));
  }
  void warning(const char*, OdResult code, const OdDbObjectId& id) override {
    m_texts.push_back(std::string(OdError(code).description().ansiChars()) + " " +
                      std::string(id.getHandle().toHexString().ansiChars()));
  }
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
  bool said(const std::string& part) const {
    return std::any_of(m_texts.begin(), m_texts.end(), [&](const std::string& text) {
      return text.find(part) != std::string::npos;
    });
  }
  std::vector<std::string> m_texts;
};

// Audit information that keeps the reader's findings (those about the file) by their text.
class FindingsAuditInfo : public OdAuditInfo {
public:
  using OdAuditInfo::printError;
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    m_allFindings.push_back(std::string(name.ansiChars()) + " | " + value.ansiChars() + " | " +
                            validation.ansiChars() + " | " + defaultValue.ansiChars());
    if (name == OdString(u".dwg file"))
      m_fileFindings.push_back(std::string(value.ansiChars()) + " | " +
                               std::string(validation.ansiChars()) + " | " +
                               std::string(defaultValue.ansiChars()));
  }
  void printInfo(const OdString& info) override { m_infos.push_back(info.ansiChars()); }
  bool found(const std::string& part) const {
    return std::any_of(m_fileFindings.begin(), m_fileFindings.end(), [&](const std::string& text) {
      return text.find(part) != std::string::npos;
    });
  }
  std::vector<std::string> m_fileFindings;
  // Every finding, about the file or an object.
  std::vector<std::string> m_allFindings;
  std::vector<std::string> m_infos;
};

using EngineScope = BasicCorpusScope<TextWarningHost>;

// The entities of model space.
inline int modelSpaceEntities(OdDbDatabase* database) {
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  int count = 0;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    ++count;
  return count;
}

// The bytes a stream holds.
inline std::vector<OdUInt8> streamBytes(OdStreamBuf* stream) {
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->length()));
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

// The recover of the bytes; a failure is reported with its description.
inline OdDbDatabasePtr recovered(EngineScope& scope, const std::vector<OdUInt8>& bytes,
                                 OdAuditInfo& audit) {
  try {
    return scope.host().recoverDrawingStream(memoryStream(bytes), &audit);
  } catch (const OdError& error) {
    ADD_FAILURE() << "recover failed: " << error.description().ansiChars();
  }
  return OdDbDatabasePtr();
}

// The error code of the plain read of the bytes (eOk when it reads them) and its description.
inline std::pair<OdResult, std::string> plainReadError(EngineScope& scope,
                                                       const std::vector<OdUInt8>& bytes) {
  try {
    scope.host().readDrawingStream(memoryStream(bytes), false, false);
  } catch (const OdError& error) {
    return {error.code(), error.description().ansiChars()};
  }
  return {eOk, std::string()};
}

// The classes of the objects that open, by handle.
inline std::map<OdUInt64, std::string> objectsOf(OdDbDatabase* database) {
  std::map<OdUInt64, std::string> objects;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (!object.isNull())
      objects[OdUInt64(it.stub()->handle())] = object->getRxClass()->name().ansiChars();
  }
  return objects;
}

// The file offset and the stored size of the first page of the named section of a 2004 to 2013
// file; {0, 0} when it has none.
inline std::pair<OdUInt64, OdUInt64>
sectionPage(EngineScope& scope, const std::vector<OdUInt8>& file, const char16_t* name) {
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  const OdDbFilerControllerPtr controller = oddbCreateLoader(memoryStream(file), false);
  controller->setPartialLoading(true);
  controller->startDbLoading(database.get(), nullptr);
  std::pair<OdUInt64, OdUInt64> page{0, 0};
  if (auto* r18 = dynamic_cast<OdDwgR18FileLoader*>(controller.get())) {
    if (OdDwgR18PagedStream* section = r18->findSection(OdString(name));
        section && !section->records().empty()) {
      page.first = r18->pageMap()[std::size_t(section->records().front().pageId)].offset;
      page.second = section->records().front().storedSize;
    }
  } else if (auto* r21 = dynamic_cast<OdDwgR21FileLoader*>(controller.get())) {
    const OdDwgR21FileSectionPtr section = r21->section(OdString(name));
    if (!section.isNull() && !section->pages().empty()) {
      const OdInt64 id = OdInt64(section->pages().front().pageId);
      page = {r21->pageFileOffset(id), r21->pageSizeOf(id)};
    }
  }
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  return page;
}

} // namespace dwg_test
