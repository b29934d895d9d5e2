#pragma once
// OdDwgFileSecurity: the password and cipher support of protected DWG 2004 and later files, and
// the "AcDb:Security" section that carries the cipher's parameters.

#include "database/core/host/OdCrypt.h"
#include "database/core/values/OdBinaryData.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"

class OdDbDatabase;
class OdStreamBuf;

// Code 448: the provider that protects a drawing is not available.
class CryptErrorContext : public OdErrorContext {
public:
  explicit CryptErrorContext(const OdString& providerName);
  // Message 448 with the provider name.
  OdString description() const override;
  OdResult code() const override;
  const OdString& providerName() const { return m_providerName; }

private:
  OdString m_providerName;
};

class CryptError : public OdError {
public:
  explicit CryptError(const OdString& providerName);
};

class OdDwgFileSecurity {
public:
  // The 16 bytes whose encryption with the drawing's password the security section stores.
  static constexpr char kCheckText[] = "LumdexDwgCheck16";
  static constexpr OdUInt32 kCheckTextSize = 16;
  // How long a wrong password given by the caller holds the reader before OdError 306.
  static constexpr OdUInt32 kWrongPasswordPauseMs = 2000;

  OdDwgFileSecurity() = default;
  virtual ~OdDwgFileSecurity() = default;

  // Creates the cipher through the class registered as "OdCrypt" in the service dictionary:
  // OdError 307 when there is none, 63 when the entry or its instance is of another class, 305
  // when it makes no instance.
  void initCrypt();
  bool hasCrypt() const { return !m_pCrypt.isNull(); }
  // The cipher; a writer initialises it with the protection data before encrypting.
  OdCrypt* crypt() const { return m_pCrypt.get(); }

  // False without a cipher; otherwise the whole array goes through the cipher in place (after
  // being made private). A failing cipher is OdError 307.
  bool encryptData(OdBinaryData& data);
  bool decryptData(OdBinaryData& data);

  // Prepares the cipher with the protection data (CryptError 448 when it cannot) and tells
  // whether `encryptedCheck` decrypts to the check text.
  bool checkPassword(const OdBinaryData& encryptedCheck);

  // Reads the security section from the start of `section`, finds a password that opens the
  // drawing (the caller's, then the host's cache, then the host's prompt) and copies the
  // protection data into `database`. Lengths that reach past the section are OdError 169.
  void readSecurityData(OdStreamBuf& section, OdDbDatabase* database);
  // Writes the security section with the check text encrypted (the cipher must be ready).
  void writeSecurityData(OdStreamBuf& section);

  OdDbSecurityParams& protectionData() { return m_protection; }
  const OdDbSecurityParams& protectionData() const { return m_protection; }

private:
  // Finds a password from the host for `database`; OdError 305 when none opens it.
  void findPassword(const OdBinaryData& encryptedCheck, OdDbDatabase* database);

  OdCryptPtr m_pCrypt;
  OdDbSecurityParams m_protection;
};
