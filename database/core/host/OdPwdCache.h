#pragma once
// OdPwdCache: the passwords a host has been given for encrypted drawings, in the order they were
// added (duplicates kept, none removed), walked with an OdPwdIterator.

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdPwdIterator : public OdRxObject {
public:
  // True when the position is at or past the last password.
  virtual bool isAtEnd() const = 0;
  virtual void stepForward() = 0;
  // Copies the password at the position into `password`; past the end it is left unchanged.
  virtual void currentPassword(OdString& password) const = 0;
};

using OdPwdIteratorPtr = OdSmartPtr<OdPwdIterator>;

class OdPwdCache : public OdRxObject {
public:
  virtual void addPassword(const OdString& password) = 0;
  // A new iterator at the first password. It reads the live list: passwords added later are
  // seen when it gets there.
  virtual OdPwdIteratorPtr createIterator() = 0;
};

using OdPwdCachePtr = OdSmartPtr<OdPwdCache>;

using OdPwdArray = OdArray<OdString, OdObjectsAllocator<OdString>>;

class OdPwdCacheImpl : public OdPwdCache {
public:
  // A new empty cache, count 1.
  static OdPwdCachePtr createObject();

  void addPassword(const OdString& password) override;
  OdPwdIteratorPtr createIterator() override;

  const OdPwdArray& passwords() const { return m_passwords; }

private:
  OdPwdArray m_passwords;
};

class OdPwdIteratorImpl : public OdPwdIterator {
public:
  // Keeps the cache alive while the iterator reads its list.
  explicit OdPwdIteratorImpl(OdPwdCacheImpl* cache) : m_pCache(cache) {}

  bool isAtEnd() const override;
  void stepForward() override;
  void currentPassword(OdString& password) const override;

private:
  OdUInt32 m_position = 0;
  OdSmartPtr<OdPwdCacheImpl> m_pCache;
};
