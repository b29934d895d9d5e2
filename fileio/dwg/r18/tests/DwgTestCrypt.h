#pragma once
// Test support: an "OdCrypt" service that XORs data with a key made from the password, registered
// in the service dictionary for the life of the scope. `failInitialize` and `failData` make it
// refuse to start or to encrypt and decrypt.

#include "database/core/host/OdCrypt.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"

class OdTestXorCrypt : public OdCrypt {
public:
  static inline bool failInitialize = false;
  static inline bool failData = false;

  bool initialize(const OdDbSecurityParams& protection) override {
    if (failInitialize)
      return false;
    m_key = 0x5A;
    for (int i = 0; i < protection.m_password.length(); ++i)
      m_key = static_cast<OdUInt8>(m_key * 31 + protection.m_password.charAt(i));
    return true;
  }
  bool encryptData(OdUInt8* buffer, OdUInt32 length) override { return apply(buffer, length); }
  bool decryptData(OdUInt8* buffer, OdUInt32 length) override { return apply(buffer, length); }

  static OdRxObjectPtr create() { return OdRxObjectImpl<OdTestXorCrypt>::createObject(); }

private:
  bool apply(OdUInt8* buffer, OdUInt32 length) const {
    if (failData)
      return false;
    for (OdUInt32 i = 0; i < length; ++i)
      buffer[i] ^= static_cast<OdUInt8>(m_key + i);
    return true;
  }
  OdUInt8 m_key = 0;
};

class OdTestCryptServiceScope {
public:
  OdTestCryptServiceScope() {
    m_pClass = odrxRegisterNewClass(OdString(u"OdTestXorCrypt"), OdCrypt::classDescriptor(),
                                    &OdTestXorCrypt::create);
    odrxGetServiceDictionary()->putByKey(OdString(u"OdCrypt"), m_pClass);
  }
  ~OdTestCryptServiceScope() {
    odrxGetServiceDictionary()->removeByKey(OdString(u"OdCrypt"));
    odrxUnregisterClass(m_pClass);
    OdTestXorCrypt::failData = false;
    OdTestXorCrypt::failInitialize = false;
  }
  OdTestCryptServiceScope(const OdTestCryptServiceScope&) = delete;
  OdTestCryptServiceScope& operator=(const OdTestCryptServiceScope&) = delete;

private:
  OdRxClass* m_pClass;
};
