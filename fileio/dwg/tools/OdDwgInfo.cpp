#include "fileio/dwg/tools/OdDwgInfo.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbUnitsFormatter.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/sysvars/OdSysVarInfo.h"
#include "database/core/values/OdResBuf.h"
#include "database/services/OdDbSysVarCallbacks.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdUtf8Text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// UTF-8, as a terminal shows it.
std::string narrow(const OdString& text) {
  return odrxUtf8FromString(text);
}

// The class name, and the class a proxy stands for in parentheses.
OdString classNameOf(const OdRxClass* objectClass, const OdRxClass* original) {
  OdString name = objectClass->name();
  if (original)
    name += OdString(u"(") + original->name() + OdString(u")");
  return name;
}

// Counts the objects of a complete DWG load once it has read every record.
struct Census : OdDwgFileLoader::RecordsReadObserver {
  explicit Census(OdDwgInfo& info) : info(info), previous(slot()) { slot() = this; }
  ~Census() { slot() = previous; }
  static OdDwgFileLoader::RecordsReadObserver*& slot() {
    return OdDwgFileLoader::recordsReadObserverOnThread();
  }
  void recordsRead(OdDwgFileLoader& loader) override {
    info.objectMapCount = loader.objectMapCount();
    oddbCountObjectsPerClass(loader.database(), info);
    counted = true;
  }
  OdDwgInfo& info;
  OdDwgFileLoader::RecordsReadObserver* previous;
  bool counted = false;
};

} // namespace

OdString oddbDwgInfoClassName(const OdDbObject* object) {
  return classNameOf(object->getRxClass(), OdDbObjectImpl::getImpl(object)->proxyOriginalClass());
}

void oddbCountObjectsPerClass(OdDbDatabase* database, OdDwgInfo& info) {
  OdArray<OdDbObjectId> ids;
  if (const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap()) {
    ids.setCapacity(static_cast<unsigned>(map->count()));
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next())
      ids.emplaceLast(it.stub());
  }
  // Counted by class, a run of one class at a time; the names are made once per class.
  using Classes = std::pair<const OdRxClass*, const OdRxClass*>;
  std::vector<std::pair<Classes, OdUInt32>> counts;
  std::size_t last = 0;
  for (const OdDbObjectId& id : ids) {
    OdDbStub* stub = id.stub();
    OdRxObject* held = stub->object();
    if (held == database)
      continue;
    // An object read already is counted where its id holds it; only what is still unread (or
    // stands for another id) is opened, which reads it.
    OdDbObjectPtr opened;
    const OdDbObject* object = nullptr;
    if (stub->hasFlag(OdDbStub::kLoadPending) || stub->hasFlag(OdDbStub::kRedirected)) {
      opened = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
      object = opened.get();
    } else if (stub->hasFlag(OdDbStub::kConversionPending)) {
      // A resolver may stand there: only an object counts.
      object = dynamic_cast<const OdDbObject*>(held);
    } else {
      // Any other stub holds an object or nothing, as an open takes it.
      object = static_cast<const OdDbObject*>(held);
    }
    if (!object) {
      ++(stub->hasFlag(OdDbStub::kErased) ? info.consumedObjects : info.lostObjects);
      continue;
    }
    const Classes classes{object->getRxClass(),
                          OdDbObjectImpl::getImpl(object)->proxyOriginalClass()};
    if (last >= counts.size() || counts[last].first != classes) {
      last = 0;
      while (last < counts.size() && counts[last].first != classes)
        ++last;
      if (last == counts.size())
        counts.emplace_back(classes, 0);
    }
    ++counts[last].second;
  }
  for (const auto& [classes, count] : counts)
    info.objectsPerClass[narrow(classNameOf(classes.first, classes.second))] += count;
}

std::string oddbListObjects(OdDbDatabase* database) {
  std::vector<std::pair<OdUInt64, std::string>> rows;
  if (const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap()) {
    rows.reserve(static_cast<std::size_t>(map->count()));
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      const OdDbObjectId id(it.stub());
      OdDbStub* stub = id.stub();
      if (stub->object() == database)
        continue;
      const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
      std::string name;
      if (object.isNull())
        name = stub->hasFlag(OdDbStub::kErased) ? "(erased)" : "(lost)";
      else
        name = narrow(oddbDwgInfoClassName(object.get()));
      rows.emplace_back(static_cast<OdUInt64>(id.getHandle()), std::move(name));
    }
  }
  std::sort(rows.begin(), rows.end());
  std::string text;
  char hex[24];
  for (const auto& [handle, name] : rows) {
    std::snprintf(hex, sizeof hex, "%llX\t", static_cast<unsigned long long>(handle));
    text += hex;
    text += name;
    text += '\n';
  }
  return text;
}

OdDwgInfo oddbCollectDwgInfo(OdStreamBuf* stream, OdDbHostAppServices* host,
                             const OdDwgInfoWarnings* warnings, const std::vector<OdString>* texts,
                             OdDbDatabasePtr* keptDatabase) {
  if (!stream || !host)
    throw OdError(eInvalidInput);
  OdDwgInfo info;
  std::array<OdUInt8, 6> head{};
  stream->seek(0, OdDb::kSeekFromStart);
  const OdUInt64 available = std::min<OdUInt64>(stream->length(), head.size());
  if (available)
    stream->getBytes(head.data(), static_cast<OdUInt32>(available));
  for (OdUInt64 i = 0; i < available && head[i]; ++i)
    info.headerString += static_cast<char>(head[i]);
  stream->seek(0, OdDb::kSeekFromStart);

  // A complete load, on the host's loading threads where it has them. The objects are counted
  // once every record is read, as the file holds them, before the load completes the drawing.
  OdDbDatabasePtr database;
  bool counted = false;
  {
    Census census(info);
    database = host->readDrawingStream(stream, false, false);
    counted = census.counted;
  }
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  info.versionCode = impl->m_loadedFileVersion;
  info.releaseName =
      narrow(OdString(oddbDwgReleaseName(static_cast<OdDb::DwgVersion>(info.versionCode))));
  info.maintenanceVersion = impl->m_loadedFileMaintenance;
  info.codePage = impl->m_header.m_DWGCODEPAGE;

  // Files no complete DWG load reads (before R13) are counted as they are.
  if (!counted)
    oddbCountObjectsPerClass(database.get(), info);
  if (warnings) {
    for (const auto& [code, id] : *warnings) {
      std::string text =
          std::to_string(static_cast<int>(code)) + " " + narrow(host->messageOfCode(code));
      if (!id.isNull()) {
        const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, true);
        text += " " +
                (object.isNull() ? std::string("?") : narrow(oddbDwgInfoClassName(object.get()))) +
                " " + narrow(id.getHandle().toHexString());
      }
      info.warnings.push_back(text);
    }
  }
  if (texts) {
    for (const OdString& text : *texts)
      info.warnings.push_back(narrow(text));
  }

  if (OdRxDictionary* variables = oddbSysVarDictionary()) {
    // The variables of the current viewport read it opened once.
    const OdDbSysVarViewportScope viewportScope(database.get());
    info.variables.reserve(variables->entryCount());
    struct Walk {
      OdDbDatabase* database;
      OdDwgInfo* info;
    } walk{database.get(), &info};
    oddbVisitSysVarsInKeyOrder(
        [](void* context, const OdString& key, std::string_view asciiName,
           const OdSysVarInfo* varInfo) {
          const Walk& walk = *static_cast<const Walk*>(context);
          if (!varInfo || !varInfo->getFn)
            return;
          // The row is filled where it stays; a variable the drawing cannot give is taken out.
          auto& variables = walk.info->variables;
          auto& [name, text] = variables.emplace_back();
          try {
            // A plain variable's value is put into a buffer here, without a new one.
            OdStaticRxObject<OdResBuf> direct;
            if (oddbSysVarFillValue(varInfo, walk.database, direct)) {
              oddbAppendResBufUtf8(walk.database, &direct, text);
            } else {
              const OdResBufPtr value = varInfo->getFn(walk.database);
              if (value.isNull()) {
                variables.pop_back();
                return;
              }
              oddbAppendResBufUtf8(walk.database, value.get(), text);
            }
            if (asciiName.data())
              name.append(asciiName.data(), asciiName.size());
            else
              odrxAppendUtf8(name, key);
          } catch (const OdError&) {
            variables.pop_back();
          }
        },
        &walk);
  }
  if (keptDatabase)
    *keptDatabase = database;
  return info;
}
