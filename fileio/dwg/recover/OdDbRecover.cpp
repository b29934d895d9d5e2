/*
 * Counts and reports what a recover finds, moves the stream to sections and searches the raw file
 * for byte patterns. startRecover comes first, because it sets the host services that message
 * formats with and the audit count that errorCount subtracts. Findings raise m_errorCount even
 * without audit information, and reportTotals sums up the entries at the end. A failed seek and a
 * finished file copy both put the shared stream back where it was, or at 0 if it stood at the end.
 */
#include "fileio/dwg/recover/OdDbRecover.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFilerController.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdStreamBuf.h"

#include <algorithm>

namespace {

constexpr OdUInt32 kCopyChunk = 1u << 20;

} // namespace

OdDbRecover::~OdDbRecover() = default;

void OdDbRecover::startRecover(OdDbDatabase* database) {
  m_pServices = database ? database->appServices() : nullptr;
  if (m_pRecoverInfo) {
    // Keeps errors the audit information already held out of errorCount: with 5 at the start and 8
    // now, 3 are added to the recover's own count.
    m_auditErrorsAtStart = m_pRecoverInfo->errorsFound();
    m_pRecoverInfo->setFixMode(true);
    m_pRecoverInfo->printInfo(message(eRecoverDwgFile));
  }
}

OdInt32 OdDbRecover::errorCount() const {
  return m_errorCount + (m_pRecoverInfo ? m_pRecoverInfo->errorsFound() - m_auditErrorsAtStart : 0);
}

void OdDbRecover::reportTotals() {
  OdInt32 loaded = 0;
  OdInt32 withErrors = 0;
  OdInt32 invalid = 0;
  // An entry with both flags counts as loaded and as loaded with errors, one with error alone as
  // invalid; one with neither appears only in the number of entries.
  for (const ObjectMapEntry& entry : m_entries) {
    loaded += entry.loaded ? 1 : 0;
    withErrors += entry.loaded && entry.error ? 1 : 0;
    invalid += entry.error && !entry.loaded ? 1 : 0;
  }
  reportInfo(message(eTotalObjectsInTheHandleTableFound, static_cast<OdInt32>(m_entries.size())));
  reportInfo(message(eLoadedObjectsWithErrorsInvalidObjects, loaded, withErrors, invalid));
  reportInfo(message(eTotalErrorsFoundDuringRecover, errorCount()));
}

void OdDbRecover::reportInfo(const OdString& text) {
  if (m_pRecoverInfo)
    m_pRecoverInfo->printInfo(text);
}

void OdDbRecover::reportError(const OdString& finding, const OdString& action,
                              const OdString& validation) {
  ++m_errorCount;
  const OdString place = message(eDwgFile);
  if (m_pRecoverInfo)
    m_pRecoverInfo->printError(place, finding, validation, action);
}

void OdDbRecover::reportObjectError(const OdRxObject* object, const OdString& finding,
                                    const OdString& validation, const OdString& action) {
  ++m_errorCount;
  if (m_pRecoverInfo)
    m_pRecoverInfo->printError(object, finding, validation, action);
}

bool OdDbRecover::seekToSection(OdDbFilerController* controller, OdUInt64 address,
                                const OdString& sectionName) {
  OdStreamBuf* stream = controller->stream();
  const OdUInt64 position = stream->tell();
  try {
    // Thrown inside the try so that a bad address and a seek the stream itself rejects end in the
    // same finding and the same return to the old position.
    if (address == 0 || address > stream->length())
      throw OdError(eOutOfRange);
    stream->seek(static_cast<OdInt64>(address), OdDb::kSeekFromStart);
    return true;
  } catch (const OdError&) {
    reportError(message(eAddress, sectionName, static_cast<OdUInt32>(address)), message(eSkip));
    stream->seek(position < stream->length() ? static_cast<OdInt64>(position) : 0,
                 OdDb::kSeekFromStart);
    return false;
  }
}

void OdDbRecover::checkCrc(OdDbFilerController* controller, const OdString& blockName) {
  auto* crc = dynamic_cast<OdStreamWithCrc16*>(controller->stream());
  if (!crc)
    return;
  try {
    crc->checkCrc();
  } catch (const OdError&) {
    reportError(message(eCRCDoesNotMatchIn, blockName), OdString());
  }
}

OdUInt64 OdDbRecover::findInFile(OdDbFilerController* controller, const OdUInt8* pattern,
                                 std::size_t length) {
  if (m_fileCopy.empty()) {
    OdStreamBuf* stream = controller->stream();
    const OdUInt64 position = stream->tell();
    const OdUInt64 size = stream->length();
    if (size == 0) {
      reportError(message(eFileTooShort), message(eFailed));
      throw OdError(eRecoveryFailed);
    }
    stream->seek(0, OdDb::kSeekFromStart);
    m_fileCopy.resize(static_cast<std::size_t>(size));
    // The length has 64 bits but the count for getBytes only 32, so the copy goes in chunks: 2.5
    // MiB is read as 1, 1 and 0.5 MiB.
    for (OdUInt64 done = 0; done < size;) {
      const auto chunk = static_cast<OdUInt32>(std::min<OdUInt64>(kCopyChunk, size - done));
      stream->getBytes(m_fileCopy.data() + done, chunk);
      done += chunk;
    }
    stream->seek(position < size ? static_cast<OdInt64>(position) : 0, OdDb::kSeekFromStart);
  }
  const auto found = std::search(m_fileCopy.begin(), m_fileCopy.end(), pattern, pattern + length);
  return found == m_fileCopy.end() ? 0 : static_cast<OdUInt64>(found - m_fileCopy.begin());
}

void OdDbRecover::releaseFileCopy() {
  // Swapping with an empty temporary gives the memory back, which clear() need not do. The next
  // findInFile reads the file again.
  std::vector<OdUInt8>().swap(m_fileCopy);
}
