#include "fileio/dwg/OdDwgReadDispatch.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/services/OdDbVariableConversion.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdRxSystemServices.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace {

constexpr char kBinaryDxfSentinel[] = "AutoCAD Binary DXF";
constexpr std::size_t kSentinelLength = 18;
constexpr std::size_t kProbeLength = 24;

// A new instance of the class registered under the name; OdError 254 when there is none.
OdDbFilerControllerPtr createByClassName(const OdChar* name) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  const OdRxObjectPtr entry =
      classes.isNull() ? OdRxObjectPtr() : classes->getByKey(OdString(name));
  auto* objectClass = dynamic_cast<OdRxClass*>(entry.get());
  if (!objectClass)
    throw OdError(eNotInitializedYet);
  const OdDbFilerControllerPtr loader = OdDbFilerController::cast(objectClass->createInstance());
  if (loader.isNull())
    throw OdError(eNotInitializedYet);
  return loader;
}

} // namespace

OdDb::DwgVersion oddbDwgVersionOfHeader(const OdUInt8* firstBytes, std::size_t count) {
  std::array<char, 7> name{};
  for (std::size_t i = 0; i < 6 && i < count; ++i)
    name[i] = static_cast<char>(firstBytes[i]);
  // Compared as a zero-terminated string: a zero byte ends the name.
  return oddbDwgReleaseFromName(OdAnsiString(name.data()));
}

const OdChar* oddbDwgLoaderClassName(OdDb::DwgVersion version, bool recover) {
  if (version >= 28)
    return u"OdDwgR24FileLoader";
  if (version >= 26)
    return u"OdDwgR21FileLoader";
  if (version >= 24)
    return u"OdDwgR18FileLoader";
  if (version >= 17)
    return recover ? u"OdDwgRecover" : u"OdDwgFileLoader";
  return recover ? u"OdDwgR12Recover" : u"OdDwgR12Loader";
}

bool oddbIsBinaryDxfSentinel(const OdUInt8* firstBytes, std::size_t count) {
  if (count < kSentinelLength)
    return false;
  for (std::size_t i = 0; i < kSentinelLength; ++i) {
    if (std::tolower(firstBytes[i]) !=
        std::tolower(static_cast<unsigned char>(kBinaryDxfSentinel[i])))
      return false;
  }
  return true;
}

OdDbFilerControllerPtr oddbCreateLoader(OdStreamBuf* stream, bool recover) {
  if (!stream)
    throw OdError(eInvalidInput);
  std::array<OdUInt8, kProbeLength> head{};
  stream->seek(0, OdDb::kSeekFromStart);
  const OdUInt64 available = std::min<OdUInt64>(stream->length(), kProbeLength);
  if (available > 0)
    stream->getBytes(head.data(), static_cast<OdUInt32>(available));
  stream->seek(0, OdDb::kSeekFromStart);

  OdDbFilerControllerPtr loader;
  if (available >= 2 && head[0] == 'A' && head[1] == 'C') {
    const OdDb::DwgVersion version = oddbDwgVersionOfHeader(head.data(), available);
    if (version == OdDb::kUnknownVersion)
      throw OdError(eInvalidFileVersion);
    loader = createByClassName(oddbDwgLoaderClassName(version, recover));
    loader->setDwgVersion(version, 0);
  } else if (oddbIsBinaryDxfSentinel(head.data(), available)) {
    // The DXF reader is not part of this library: its loader class is created by name.
    loader = createByClassName(u"OdDbDxfLoader");
    stream->seek(22, OdDb::kSeekFromStart);
  } else {
    loader = createByClassName(u"OdDbDxfLoader");
  }
  if (loader.isNull())
    throw OdError(eUnknownFileType);
  loader->setStream(stream);
  return loader;
}

void oddbReadPreviewImage(OdStreamBuf* stream, OdDbPreviewData* preview) {
  const OdDbFilerControllerPtr loader = oddbCreateLoader(stream, false);
  loader->loadPreviewImage(preview);
}

void oddbDwgReadStream(OdDbDatabase* database, OdStreamBuf* stream, bool partialLoad,
                       OdAuditInfo* auditInfo, const OdString& password) {
  if (!stream)
    throw OdError(eInvalidInput);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database);
  OdDbHostAppServices* services = database->appServices();

  dbImpl->m_pAuditInfo = auditInfo;
  dbImpl->setLoading(true);
  dbImpl->m_fileName = stream->fileName();
  if (dbImpl->m_blockTableId.isNull()) {
    dbImpl->m_header.m_INSUNITS = 0;
    if (OdRxSystemServices* system = odrxSystemServices())
      dbImpl->m_header.m_DWGCODEPAGE = system->systemCodePage();
  }

  const OdDbFilerControllerPtr loader = oddbCreateLoader(stream, auditInfo != nullptr);
  loader->setAuditInfo(auditInfo);
  loader->setPassword(password);

  const bool partial = partialLoad && loader->supportsPartialLoading() && !auditInfo;
  loader->setPartialLoading(partial);
  if (!partial && !auditInfo && loader->dwgVersion() >= OdDb::kAC1018b &&
      OdDwgFileLoader::cast(loader.get()).get() && services) {
    const OdInt32 threads = services->numThreads(2);
    if (threads > 1) {
      loader->setLoadingThreadCount(threads);
      loader->setMultiThreadedLoading(true);
      database->setThreadingMode(2);
    }
  }

  OdDbHostAppProgressMeter* meter = services ? services->newProgressMeter() : nullptr;
  try {
    loader->startDbLoading(database, meter);
  } catch (...) {
    if (meter && services)
      services->releaseProgressMeter(meter);
    throw;
  }
  dbImpl->m_readFlag = OdDbDxfLoader::cast(loader.get()).isNull() ? 0 : 1;
  const bool hasHeader = !dbImpl->m_blockTableId.isNull();

  // Header round trip: what the file's release cannot hold in its header comes back from the
  // dictionaries that kept it.
  if (loader->supportsPartialLoading() && hasHeader) {
    OdDb::MaintReleaseVer maintenance = 0;
    const OdDb::DwgVersion version = loader->dwgVersion(&maintenance);
    loader->startProgress(database, oddbFormatMessage(services, eResolvingHeaderRoundTrip));
    if (version < OdDb::kAC1021 || (version == OdDb::kAC1021 && maintenance < 15))
      dbImpl->m_header.m_MSLTSCALE = 0;
    if (version <= OdDb::kAC1014)
      oddbReadHeaderRoundTrip(database);
    if (version <= OdDb::kAC1015)
      oddbLoadHeaderVariablesPre2004(database, OdDb::kDwg);
    else
      oddbLoadHeaderVariables(database);
    if (version < OdDb::kAC1021)
      oddbLoad2007HeaderVariables(database);
    loader->stopProgress();
  }

  if (!partial)
    database->finishLoading();
  if (meter && services)
    services->releaseProgressMeter(meter);

  if (hasHeader) {
    // The scale list: a cached id of an erased dictionary is forgotten, a missing list made.
    if (dbImpl->m_scaleListDictionaryId.isErased())
      dbImpl->m_scaleListDictionaryId = OdDbObjectId();
    database->getScaleListDictionaryId(/*createIfNotFound=*/true);
  }

  const bool dwgLoader = !OdDwgFileLoader::cast(loader.get()).isNull();
  if (dwgLoader) {
    if (loader->isMultiThreadedLoading() && hasHeader) {
      database->suspendUndoRecording(true);
      oddbConvertHeaderForVersion(database, OdDb::kCurrentVersion, OdDb::kDwg, true);
      database->suspendUndoRecording(false);
    }
    if (auditInfo) {
      auditInfo->printInfo(oddbFormatMessage(services, eAuditRecoveredDatabase));
      database->audit(auditInfo);
    }
    // The in-memory form is the newest release; the file's stays the original version.
    dbImpl->m_version = OdDb::kCurrentVersion;
    dbImpl->m_maintenanceVersion = OdDb::kCurrentMaintRelease;
    if (hasHeader && !partial)
      oddbRepairLayouts(database);
  }
  if (!partial && hasHeader) {
    database->recomposeData();
    dbImpl->m_recomposeIds.clear();
  }

  dbImpl->m_loadedModelSpaceId = dbImpl->m_modelSpaceId;
  dbImpl->m_loadedHandseed = database->handseed();
  dbImpl->m_pAuditInfo = nullptr;
  dbImpl->setLoading(false);
}

void oddbDwgWriteDrawing(OdDbDatabase* database, OdStreamBuf* stream, OdDb::SaveType saveType,
                         OdDb::DwgVersion version, bool, int) {
  if (!stream)
    throw OdError(eInvalidInput);
  if (saveType != OdDb::kDwg && saveType != OdDb::kDxf && saveType != OdDb::kDxb)
    throw OdError(eInvalidInput);
  database->finishLoading();
  if (saveType == OdDb::kDwg) {
    static constexpr OdDb::DwgVersion kWritable[] = {OdDb::kAC1009, OdDb::kAC1012,  OdDb::kAC1014,
                                                     OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021,
                                                     OdDb::kAC1024, OdDb::kAC1027};
    if (std::find(std::begin(kWritable), std::end(kWritable), version) == std::end(kWritable))
      throw OdError(eInvalidFileVersion);
  }
  // The writers are not part of this library yet.
  throw OdError(eNotInitializedYet);
}
