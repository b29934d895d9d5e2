#pragma once
// OdCrypt: the class under which the drawing encryption service is looked up, and the security
// parameters a database and the DWG file controller start from.

#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

struct OdDbSecurityParams;

// The cipher of protected drawings. No module of the engine provides one: a host registers a
// class descriptor under "OdCrypt" in the service dictionary, and the DWG readers and writers
// create their instance through it.
class OdCrypt : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdCrypt);

public:
  // OdError 312 when registered already; unregisterClass: 254 when not registered.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Prepares the cipher from the provider name, algorithm, key length and password; false when
  // it cannot.
  virtual bool initialize(const OdDbSecurityParams& protection) = 0;
  // Encrypt or decrypt `length` bytes in place; false on failure.
  virtual bool encryptData(OdUInt8* buffer, OdUInt32 length) = 0;
  virtual bool decryptData(OdUInt8* buffer, OdUInt32 length) = 0;
};

using OdCryptPtr = OdSmartPtr<OdCrypt>;

// Security parameters of a drawing file. The defaults are the RC4 stream cipher (algorithm
// identifier 0x6801 of the system's cryptography interface) with a 40-bit key.
struct OdDbSecurityParams {
  static constexpr OdUInt32 kRc4AlgorithmId = 0x6801;
  static constexpr OdUInt32 kDefaultKeyLength = 40;

  // The file header's security flags; 0 for an unprotected drawing.
  OdUInt32 m_flags = 0;
  OdString m_password;
  // Protected: flags set and a password given.
  bool isProtected() const { return m_flags != 0 && !m_password.isEmpty(); }
  // The flags the security section stores.
  OdUInt32 m_providerType = 0;
  OdString m_providerName;
  OdUInt32 m_algorithmId = kRc4AlgorithmId;
  OdUInt32 m_keyLength = kDefaultKeyLength;
  OdString m_texts[5];
};
