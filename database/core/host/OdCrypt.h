#pragma once
// OdCrypt: the class under which the drawing encryption service is looked up, and the security
// parameters a database and the DWG file controller start from.

#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdCrypt : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdCrypt);

public:
  // OdError 312 when registered already; unregisterClass: 254 when not registered.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
};

// Security parameters of a drawing file. The defaults are the RC4 stream cipher (algorithm
// identifier 0x6801 of the system's cryptography interface) with a 40-bit key.
struct OdDwgSecurityRecord {
  static constexpr OdUInt32 kRc4AlgorithmId = 0x6801;
  static constexpr OdUInt32 kDefaultKeyLength = 40;

  OdUInt32 m_flags = 0;
  OdString m_password;
  OdUInt32 m_providerType = 0;
  OdString m_providerName;
  OdUInt32 m_algorithmId = kRc4AlgorithmId;
  OdUInt32 m_keyLength = kDefaultKeyLength;
  OdString m_texts[5];
};
