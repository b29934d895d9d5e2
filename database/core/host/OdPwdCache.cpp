/*
 * Appends passwords to a list and walks it by index. Each iterator holds its cache and compares
 * its position with the current list length on every call, so stepping beyond the end only leaves
 * the caller's string untouched.
 */
#include "database/core/host/OdPwdCache.h"

#include "runtime/objects/RxObjectImpl.h"

OdPwdCachePtr OdPwdCacheImpl::createObject() {
  return OdRxObjectImpl<OdPwdCacheImpl, OdPwdCache>::createObject();
}

void OdPwdCacheImpl::addPassword(const OdString& password) {
  m_passwords.append(password);
}

OdPwdIteratorPtr OdPwdCacheImpl::createIterator() {
  return OdRxObjectImpl<OdPwdIteratorImpl, OdPwdIterator>::createObject(this);
}

bool OdPwdIteratorImpl::isAtEnd() const {
  return m_position >= m_pCache->passwords().length();
}

void OdPwdIteratorImpl::stepForward() {
  ++m_position;
}

void OdPwdIteratorImpl::currentPassword(OdString& password) const {
  if (!isAtEnd())
    password = m_pCache->passwords()[m_position];
}
