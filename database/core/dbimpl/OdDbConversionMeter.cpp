// The conversion meter and the converting flag.

#include "database/core/dbimpl/OdDbDatabaseAux.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "runtime/objects/OdResult.h"

namespace {

OdInt32 objectCount(const OdDbDatabaseImpl* database) {
  return database->objectMap() ? database->objectMap()->count() : 0;
}

} // namespace

// The first phase spans the objects now in the handle map and gets m_firstShare of the steps; the
// rest wait in m_remainingSteps. Without a database, services or a host meter only m_active
// changes.
void OdDbConversionMeter::start(const OdString& /*displayString*/) {
  if (m_pDatabase && m_pDatabase->m_pAppServices) {
    OdDbHostAppServices* services = m_pDatabase->m_pAppServices;
    m_pHostMeter = services->newProgressMeter();
    if (m_pHostMeter) {
      m_phaseSteps = m_firstShare;
      m_remainingSteps = m_totalSteps - m_firstShare;
      m_shownSteps = 0;
      m_count = 0;
      m_phaseStart = 0;
      m_phaseEnd = objectCount(m_pDatabase);
      m_pHostMeter->setLimit(m_totalSteps);
      m_pHostMeter->start(services->formatMessage(eDatabaseConversion));
    }
  }
  m_active = true;
}

void OdDbConversionMeter::stop() {
  if (m_pDatabase && m_pDatabase->m_pAppServices && m_pHostMeter) {
    OdDbHostAppProgressMeter* hostMeter = m_pHostMeter;
    // Cleared before the host is called, so a meterProgress arriving during the stop returns at
    // once.
    m_pHostMeter = nullptr;
    hostMeter->stop();
    m_pDatabase->m_pAppServices->releaseProgressMeter(hostMeter);
  }
  m_active = false;
}

void OdDbConversionMeter::meterProgress() {
  if (!m_pHostMeter)
    return;
  ++m_count;
  const OdInt32 phaseLength = m_phaseEnd - m_phaseStart;
  OdUInt8 position = 0;
  if (phaseLength != 0) {
    // With 200 objects in the phase and 50 steps for it, the 100th call gives 100 * 50 / 200 = 25,
    // and the loop below brings the host up to 25.
    const double share = double(m_count - m_phaseStart) * m_phaseSteps / phaseLength;
    position = static_cast<OdUInt8>(static_cast<OdInt32>(share));
  }
  while (position > m_shownSteps) {
    m_pHostMeter->meterProgress();
    ++m_shownSteps;
  }
  if (m_count >= m_phaseEnd) {
    // With 100 steps left the next phase gets 66 and leaves 34, and the one after gets 22 and
    // leaves 12, so objects added during the conversion still find steps.
    m_phaseSteps = static_cast<OdInt32>(m_remainingSteps * 0.66);
    m_remainingSteps -= m_phaseSteps;
    m_phaseStart = m_count;
    m_phaseEnd = m_pDatabase ? objectCount(m_pDatabase) : 0;
    // Keeps the new phase at least one object long when the map has not grown.
    if (m_count >= m_phaseEnd)
      m_phaseEnd = m_count + 1;
    m_shownSteps = 0;
  }
}

void OdDbConversionMeter::setLimit(OdInt32 /*max*/) {}

void OdDbDatabaseImpl::stepConversionMeter() {
  m_conversionMeter.meterProgress();
}

bool oddbIsDatabaseConverting(const OdDbDatabase* database) {
  return database && OdDbDatabaseImpl::getImpl(database)->m_conversionMeter.isActive();
}
