/*
 * Carries the protection settings of an encrypted drawing to and from its security section, and
 * settles which password opens it. Reading fills the protection data, creates the cipher, then
 * tries passwords by decrypting the stored check bytes and comparing them with a known text. Each
 * trial prepares the cipher again from the shared protection data, so a candidate password must be
 * stored there before checkPassword is called, and the one that works stays there. Writing
 * encrypts the check text itself and therefore needs a cipher that is already prepared.
 */
#include "fileio/dwg/r18/OdDwgFileSecurity.h"

#include "fileio/dwg/internal/OdDwgLittleEndian.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdPwdCache.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxInit.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The values before the stored flags: 12, 0 and a marker, written and never checked.
constexpr OdUInt32 kSectionLead[] = {12, 0, 0xABCDABCDu};

// A length read from the section that must fit in what is left of it.
OdUInt32 readLength(OdStreamBuf& section) {
  const OdUInt32 length = OdDwgLE::readUInt32(section);
  // The position is already past the length field, so the difference is what follows it. Testing
  // here, before the caller sizes a buffer, keeps a damaged length from asking for up to 4 GB.
  if (length > section.length() - section.tell())
    throw OdError(eDwgFileNeedsRecovery);
  return length;
}

} // namespace

CryptErrorContext::CryptErrorContext(const OdString& providerName) : m_providerName(providerName) {}

OdString CryptErrorContext::description() const {
  return odrxGetSystemServices()->formatMessage(code(), m_providerName);
}

OdResult CryptErrorContext::code() const {
  return eTheCryptographyServiceProviderUsedToProtectT;
}

CryptError::CryptError(const OdString& providerName)
    : OdError(OdSmartPtr<OdErrorContext>(
          OdRxObjectImpl<CryptErrorContext>::createObject(providerName))) {}

void OdDwgFileSecurity::initCrypt() {
  OdRxObjectPtr entry = odrxGetServiceDictionary()->getByKey(OdString(u"OdCrypt"));
  if (entry.isNull())
    throw OdError(eHostAppCannotDecryptData);
  OdSmartPtr<OdRxClass> descriptor = entry; // OdError 63 for another kind of object
  OdRxObjectPtr instance = descriptor->createInstance();
  if (instance.isNull())
    throw OdError(eDwgFileIsEncrypted);
  m_pCrypt = instance; // OdError 63 when it is not a cipher
}

bool OdDwgFileSecurity::encryptData(OdBinaryData& data) {
  if (m_pCrypt.isNull())
    return false;
  if (!m_pCrypt->encryptData(data.asArrayPtr(), data.length()))
    throw OdError(eHostAppCannotDecryptData);
  return true;
}

bool OdDwgFileSecurity::decryptData(OdBinaryData& data) {
  if (m_pCrypt.isNull())
    return false;
  if (!m_pCrypt->decryptData(data.asArrayPtr(), data.length()))
    throw OdError(eHostAppCannotDecryptData);
  return true;
}

bool OdDwgFileSecurity::checkPassword(const OdBinaryData& encryptedCheck) {
  // The cipher is initialised on each call so that it takes up the password now in m_protection,
  // which findPassword changes between calls.
  if (m_pCrypt.isNull() || !m_pCrypt->initialize(m_protection))
    throw CryptError(m_protection.m_providerName);
  // Decryption works in place, so a copy is used: the caller needs the encrypted bytes again for
  // the next password.
  OdBinaryData check = encryptedCheck;
  decryptData(check);
  // The length test comes first so that a short array is never read past its end. A longer one
  // passes on its first 16 bytes.
  return check.length() >= kCheckTextSize &&
         std::memcmp(check.asArrayPtr(), kCheckText, kCheckTextSize) == 0;
}

void OdDwgFileSecurity::readSecurityData(OdStreamBuf& section, OdDbDatabase* database) {
  for (OdUInt32 skipped = 0; skipped < 3; ++skipped)
    OdDwgLE::readUInt32(section);
  m_protection.m_providerType = OdDwgLE::readUInt32(section);
  // An odd byte length keeps its whole units only.
  const OdUInt32 nameBytes = readLength(section);
  OdBinaryData name;
  name.resize(nameBytes);
  section.getBytes(name.asArrayPtr(), nameBytes);
  OdString providerName;
  // Units are stored low byte first, so 41 00 becomes 0x0041. With 5 bytes the loop takes the
  // units at 0 and 2 and stops; with 0 bytes it does not run.
  for (OdUInt32 unit = 0; unit + 1 < nameBytes; unit += 2)
    providerName += static_cast<OdChar>(name[unit] | (name[unit + 1] << 8));
  m_protection.m_providerName = providerName;
  m_protection.m_algorithmId = OdDwgLE::readUInt32(section);
  m_protection.m_keyLength = OdDwgLE::readUInt32(section);
  const OdUInt32 checkBytes = readLength(section);
  OdBinaryData encryptedCheck;
  encryptedCheck.resize(checkBytes);
  section.getBytes(encryptedCheck.asArrayPtr(), checkBytes);

  // The cipher comes after the fields above because checkPassword initialises it from them.
  initCrypt();
  // A password from the caller is tried once; when it fails, neither the cache nor the prompt is
  // asked.
  if (!m_protection.m_password.isEmpty()) {
    if (!checkPassword(encryptedCheck)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kWrongPasswordPauseMs));
      throw OdError(eThePasswordIsIncorrect);
    }
  } else {
    findPassword(encryptedCheck, database);
  }
  // Reached only once a password has worked. A null database gets here only with a password from
  // the caller, since findPassword throws without a database.
  if (database)
    database->setSecurityParams(m_protection);
}

void OdDwgFileSecurity::findPassword(const OdBinaryData& encryptedCheck, OdDbDatabase* database) {
  OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  if (!host)
    throw OdError(eDwgFileIsEncrypted);
  OdPwdCachePtr cache = host->defaultPasswordCache();
  if (!cache.isNull()) {
    for (OdPwdIteratorPtr it = cache->createIterator(); !it->isAtEnd(); it->stepForward()) {
      // The candidate goes straight into the protection data, so after a match nothing is left to
      // copy.
      it->currentPassword(m_protection.m_password);
      if (checkPassword(encryptedCheck))
        return;
    }
  }
  const OdString fileName = database->getFilename();
  // The prompt repeats until a password works or the host returns false; there is no limit on the
  // number of tries.
  for (;;) {
    OdString password;
    if (!host->getPassword(fileName, false, password))
      throw OdError(eDwgFileIsEncrypted);
    m_protection.m_password = password;
    if (checkPassword(encryptedCheck))
      break;
  }
  // A password found in the cache has returned above, so this adds only one that came from the
  // prompt.
  if (!cache.isNull())
    cache->addPassword(m_protection.m_password);
}

void OdDwgFileSecurity::writeSecurityData(OdStreamBuf& section) {
  for (OdUInt32 value : kSectionLead)
    OdDwgLE::writeUInt32(section, value);
  OdDwgLE::writeUInt32(section, m_protection.m_providerType);
  const OdString& name = m_protection.m_providerName;
  // The length counts bytes, not units: a name of 10 units stores 20.
  OdDwgLE::writeUInt32(section, static_cast<OdUInt32>(name.length()) * 2);
  for (int i = 0; i < name.length(); ++i) {
    const OdChar unit = name.charAt(i);
    section.putByte(static_cast<OdUInt8>(unit));
    section.putByte(static_cast<OdUInt8>(unit >> 8));
  }
  OdDwgLE::writeUInt32(section, m_protection.m_algorithmId);
  OdDwgLE::writeUInt32(section, m_protection.m_keyLength);
  OdBinaryData check;
  check.resize(kCheckTextSize);
  std::memcpy(check.asArrayPtr(), kCheckText, kCheckTextSize);
  // Without a cipher encryptData returns false and leaves the text plain; the throw keeps it from
  // being stored that way.
  if (!encryptData(check))
    throw OdError(eHostAppCannotDecryptData);
  OdDwgLE::writeUInt32(section, check.length());
  section.putBytes(check.asArrayPtr(), check.length());
}
