/*
 * Holds the fix mode, the counters and the last-info texts behind a private Impl, and turns an
 * error reported against an object into one reported by class name. The print operations leave the
 * counters alone, so an audit routine adds to them itself.
 */
#include "database/core/values/OdAuditInfo.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObject.h"

struct OdAuditInfo::Impl {
  explicit Impl(OdAuditInfo* ownerInfo) : owner(ownerInfo) {}

  bool flagA = false;
  bool fixErrors = false;
  OdInt32 objectsAudited = 0;
  OdInt32 errorsFound = 0;
  OdInt32 errorsFixed = 0;
  OdAuditInfo* owner;
  // Kept for the host; nothing here reads it.
  OdInt32 settingB = 3;
  LastInfo lastInfo;
};

OdAuditInfo::OdAuditInfo() : m_pImpl(std::make_unique<Impl>(this)) {}

// Defined here, where Impl is complete, because unique_ptr needs the whole type to delete it.
OdAuditInfo::~OdAuditInfo() = default;

void OdAuditInfo::printError(const OdRxObject* object, const OdString& value,
                             const OdString& validation, const OdString& defaultValue) {
  OdString name;
  // A null object, or one without a class, is still reported, under an empty name.
  if (object) {
    if (const OdRxClass* objectClass = object->getRxClass())
      name = objectClass->name();
  }
  // This call is virtual, so a class that overrides just the form by name also receives errors
  // reported by object.
  printError(name, value, validation, defaultValue);
}

void OdAuditInfo::printError(const OdString&, const OdString&, const OdString&, const OdString&) {}

void OdAuditInfo::printInfo(const OdString&) {}

const OdAuditInfo::LastInfo* OdAuditInfo::getLastInfo() {
  // Points at the stored record itself, so a later setLastInfo changes what the holder of the
  // pointer sees.
  return &m_pImpl->lastInfo;
}

void OdAuditInfo::setLastInfo(const LastInfo& lastInfo) {
  m_pImpl->lastInfo = lastInfo;
}

void OdAuditInfo::setFlagA() {
  m_pImpl->flagA = true;
}

bool OdAuditInfo::isFixMode() const {
  return m_pImpl->fixErrors;
}

void OdAuditInfo::setFixMode(bool fixErrors) {
  m_pImpl->fixErrors = fixErrors;
}

OdInt32 OdAuditInfo::objectsAudited() const {
  return m_pImpl->objectsAudited;
}

OdInt32 OdAuditInfo::errorsFound() const {
  return m_pImpl->errorsFound;
}

OdInt32 OdAuditInfo::errorsFixed() const {
  return m_pImpl->errorsFixed;
}

void OdAuditInfo::addErrorsFound(OdInt32 count) {
  m_pImpl->errorsFound += count;
}

void OdAuditInfo::addErrorsFixed(OdInt32 count) {
  m_pImpl->errorsFixed += count;
}

void OdAuditInfo::incrementObjectsAudited() {
  ++m_pImpl->objectsAudited;
}
