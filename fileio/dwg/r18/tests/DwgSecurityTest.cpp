/*
 * Checks how OdDwgFileSecurity writes and reads the section that protects a drawing with a
 * password, using an XOR cipher registered as the "OdCrypt" service. The fixture builds a section
 * in memory under one password, and the tests read it back with varying passwords, services and
 * host answers, checking result codes, prompts and the password cache. The service exists only
 * while an OdTestCryptServiceScope is alive, and the end of a scope also clears the static failure
 * flags. A test therefore builds its section first, then opens its own scope, then sets a flag.
 */
#include "fileio/dwg/r18/OdDwgFileSecurity.h"

#include "fileio/dwg/r18/tests/DwgTestCrypt.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdPwdCache.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "database/core/testsupport/OdTestHostAppServices.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/MemoryStreamImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <vector>

namespace {

// Host services that answer password prompts from a list and count them.
class PromptingHost : public OdTestHostAppServices {
public:
  // The request is recorded before the answer list is checked, so a declined prompt counts too.
  // Answers are used up from the front, and an empty list means the host declines.
  bool getPassword(const OdString& dwgName, bool, OdString& password) override {
    m_askedFor.push_back(dwgName);
    if (m_answers.empty())
      return false;
    password = m_answers.front();
    m_answers.pop_front();
    return true;
  }
  std::deque<OdString> m_answers;
  std::vector<OdString> m_askedFor;
};

class DwgSecurity : public ::testing::Test {
protected:
  DwgSecurity() : m_database(new OdDbDatabase, kOdRxObjAttach) {
    // OdTestCryptServiceScope derives its class from OdCrypt's descriptor, so OdCrypt must be
    // registered before any scope opens. Scopes are locals of test bodies and helpers, so they end
    // before the destructor unregisters it.
    OdCrypt::registerClass();
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(m_database.get());
    impl->m_pAppServices = &m_host;
    impl->m_fileName = OdString(u"protected.dwg");
  }
  ~DwgSecurity() override { OdCrypt::unregisterClass(); }

  // A security section written with `password` for the provider `provider`.
  OdMemoryStreamPtr sectionFor(const OdString& password,
                               const OdString& provider = OdString(u"Test provider")) {
    // Declared before the writer so that it is destroyed after it: the cipher object is released
    // while its class is still registered. On return the service is gone, and a caller that wants
    // to read the section needs a scope of its own.
    OdTestCryptServiceScope service;
    OdDwgFileSecurity writer;
    writer.protectionData().m_password = password;
    writer.protectionData().m_providerName = provider;
    writer.protectionData().m_providerType = 1;
    writer.initCrypt();
    // The key must be derived from the password before writeSecurityData runs. It is a single
    // byte, so test passwords must not collide: "secret" gives 138, "guess" 189, "wrong" 147 and
    // "other" 246.
    EXPECT_TRUE(writer.crypt()->initialize(writer.protectionData()));
    OdMemoryStreamPtr section = OdMemoryStreamImpl<OdMemoryStream>::createObject();
    writer.writeSecurityData(*section);
    section->rewind();
    return section;
  }

  // Turns a thrown OdError into its code so that tests can compare results directly. It reads from
  // the current position, so a section that was read before must be rewound first.
  OdResult readCode(OdStreamBuf& section, OdDwgFileSecurity& reader) {
    try {
      reader.readSecurityData(section, m_database.get());
    } catch (const OdError& error) {
      return error.code();
    }
    return eOk;
  }

  // Members are destroyed in reverse order: the database goes first, while the host it points to,
  // the registered classes and the runtime still exist.
  OdTestStartedRuntime m_runtime;
  OdTestDatabaseClassesScope m_classes;
  OdStaticRxObject<PromptingHost> m_host;
  OdDbDatabasePtr m_database;
};

TEST_F(DwgSecurity, WrittenSectionHasTheFixedLayoutAndReadsBack) {
  OdMemoryStreamPtr section = sectionFor(OdString(u"secret"));
  // "Test provider" has 13 characters of two bytes each, stored without a terminator. The total is
  // 20 bytes up to the name, 26 for the name, 12 for three more words and 16 for the check block,
  // which makes 74.
  const OdUInt32 nameBytes = 13 * 2;
  // An assertion that stops the test, because the fixed offsets below would index past the vector
  // if the section were shorter.
  ASSERT_EQ(section->length(), 32u + nameBytes + 16);
  std::vector<OdUInt8> bytes(section->length());
  section->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  // Reads a little-endian word. Each byte is widened to unsigned before the shift, since 0xAB
  // shifted left by 24 would not fit a signed int.
  const auto word = [&](std::size_t at) {
    return OdUInt32(bytes[at]) | OdUInt32(bytes[at + 1]) << 8 | OdUInt32(bytes[at + 2]) << 16 |
           OdUInt32(bytes[at + 3]) << 24;
  };
  EXPECT_EQ(word(0), 12u);
  EXPECT_EQ(word(4), 0u);
  EXPECT_EQ(word(8), 0xABCDABCDu);
  EXPECT_EQ(word(12), 1u);
  EXPECT_EQ(word(16), nameBytes);
  EXPECT_EQ(bytes[20], 'T');
  EXPECT_EQ(bytes[21], 0);
  // The name ends at offset 46, so these three words sit at 46, 50 and 54, and the check block
  // fills 58 to 73.
  EXPECT_EQ(word(20 + nameBytes), 0x6801u);
  EXPECT_EQ(word(24 + nameBytes), 40u);
  EXPECT_EQ(word(28 + nameBytes), 16u);

  OdTestCryptServiceScope service;
  section->rewind();
  OdDwgFileSecurity reader;
  reader.protectionData().m_password = OdString(u"secret");
  EXPECT_EQ(readCode(*section, reader), eOk);
  // A successful read also leaves the parameters, password included, in the database's own
  // security record.
  const OdDbSecurityParams& stored = OdDbDatabaseImpl::getImpl(m_database)->m_securityRecord;
  EXPECT_EQ(stored.m_providerName, OdString(u"Test provider"));
  EXPECT_EQ(stored.m_password, OdString(u"secret"));
  EXPECT_EQ(stored.m_providerType, 1u);
  EXPECT_TRUE(m_host.m_askedFor.empty());
}

TEST_F(DwgSecurity, MissingOrWrongServicesFailBeforeAnyPrompt) {
  OdMemoryStreamPtr section = sectionFor(OdString(u"secret"));
  {
    // The scope inside sectionFor has ended, so no "OdCrypt" entry is in the service dictionary
    // here.
    OdDwgFileSecurity reader;
    EXPECT_EQ(readCode(*section, reader), eHostAppCannotDecryptData);
  }
  {
    // A service entry that is not a class descriptor.
    odrxGetServiceDictionary()->putByKey(OdString(u"OdCrypt"), section.get());
    section->rewind();
    OdDwgFileSecurity reader;
    EXPECT_EQ(readCode(*section, reader), eNotThatKindOfClass);
    // Removed by hand because no scope does it here; otherwise the entry would outlast this block.
    odrxGetServiceDictionary()->removeByKey(OdString(u"OdCrypt"));
  }
  EXPECT_TRUE(m_host.m_askedFor.empty());

  // Without initCrypt there is no cipher: both calls report false and leave the data as it was. A
  // cipher that is present but fails raises an error instead, as FailingCipherIs307 shows.
  OdDwgFileSecurity plain;
  OdBinaryData data;
  data.append(OdUInt8(7));
  EXPECT_FALSE(plain.encryptData(data));
  EXPECT_FALSE(plain.decryptData(data));
  EXPECT_EQ(data[0], 7);
}

TEST_F(DwgSecurity, ProviderThatCannotStartRaisesCryptError) {
  OdMemoryStreamPtr section = sectionFor(OdString(u"secret"), OdString(u"Missing"));
  OdTestCryptServiceScope service;
  // Set only now because the scope inside sectionFor clears the flag when it ends, and writing the
  // section needs a cipher that starts.
  OdTestXorCrypt::failInitialize = true;
  OdDwgFileSecurity reader;
  reader.protectionData().m_password = OdString(u"secret");
  // Not done through readCode, which keeps only the code, while this test also checks that the
  // description quotes the provider name.
  try {
    reader.readSecurityData(*section, m_database.get());
    ADD_FAILURE() << "no error";
  } catch (const CryptError& error) {
    EXPECT_EQ(error.code(), eTheCryptographyServiceProviderUsedToProtectT);
    EXPECT_NE(error.description().findSubstring(u"\"Missing\""), -1)
        << odTestPrintable(error.description());
  }
}

TEST_F(DwgSecurity, FailingCipherIs307) {
  OdTestCryptServiceScope service;
  OdDwgFileSecurity security;
  security.initCrypt();
  OdTestXorCrypt::failData = true;
  OdBinaryData data;
  data.append(OdUInt8(1));
  try {
    security.decryptData(data);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eHostAppCannotDecryptData);
  }
}

TEST_F(DwgSecurity, WrongPasswordFromTheCallerPausesThenFails) {
  OdMemoryStreamPtr section = sectionFor(OdString(u"secret"));
  OdTestCryptServiceScope service;
  OdDwgFileSecurity reader;
  reader.protectionData().m_password = OdString(u"guess");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(readCode(*section, reader), eThePasswordIsIncorrect);
  // A password set by the caller gets one try. The read must last at least two seconds before
  // failing, and the steady clock keeps changes of the system time out of the measurement.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_TRUE(m_host.m_askedFor.empty());
  OdPwdCachePtr cache = m_host.defaultPasswordCache();
  // A rejected password must not enter the cache.
  EXPECT_TRUE(cache->createIterator()->isAtEnd());
}

TEST_F(DwgSecurity, PasswordSearchUsesCacheThenHost) {
  OdMemoryStreamPtr section = sectionFor(OdString(u"secret"));
  OdTestCryptServiceScope service;
  OdPwdCachePtr cache = m_host.defaultPasswordCache();
  const auto cached = [&] {
    std::vector<OdString> all;
    for (OdPwdIteratorPtr it = cache->createIterator(); !it->isAtEnd(); it->stepForward()) {
      OdString password;
      it->currentPassword(password);
      all.push_back(password);
    }
    return all;
  };

  // Nothing cached and a host that declines.
  OdDwgFileSecurity declined;
  // The reader's password is left empty, which selects the search through cache and host instead
  // of the single try.
  EXPECT_EQ(readCode(*section, declined), eDwgFileIsEncrypted);
  ASSERT_EQ(m_host.m_askedFor.size(), 1u);
  EXPECT_EQ(m_host.m_askedFor[0], OdString(u"protected.dwg"));

  // The host is asked until a password passes, which joins the cache.
  m_host.m_answers = {OdString(u"wrong"), OdString(u"secret")};
  section->rewind();
  OdDwgFileSecurity prompted;
  EXPECT_EQ(readCode(*section, prompted), eOk);
  // One declined prompt from before plus two now: "wrong" fails and "secret" passes. Only the one
  // that passed is cached.
  EXPECT_EQ(m_host.m_askedFor.size(), 3u);
  EXPECT_EQ(cached(), (std::vector<OdString>{OdString(u"secret")}));

  // A cached password opens it without a prompt and without a new cache entry.
  cache->addPassword(OdString(u"other"));
  section->rewind();
  OdDwgFileSecurity fromCache;
  EXPECT_EQ(readCode(*section, fromCache), eOk);
  EXPECT_EQ(m_host.m_askedFor.size(), 3u);
  EXPECT_EQ(cached().size(), 2u);
  // The password found by the search is stored back in the reader, although the cache also holds
  // "other", which does not fit.
  EXPECT_EQ(fromCache.protectionData().m_password, OdString(u"secret"));
}

TEST_F(DwgSecurity, LengthsAreCheckedAgainstTheSection) {
  OdTestCryptServiceScope service;
  // An empty provider means that the name is not checked for that row.
  struct Row {
    const char* name;
    std::vector<OdUInt8> bytes;
    OdResult code;
    OdString provider;
  };
  // The four words before the name length; each tail starts with that length.
  const std::vector<OdUInt8> lead = {12, 0, 0, 0, 0, 0, 0, 0, 0xCD, 0xAB, 0xCD, 0xAB, 1, 0, 0, 0};
  const auto with = [&](std::vector<OdUInt8> tail) {
    std::vector<OdUInt8> bytes = lead;
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  // The first row claims 255 name bytes where two follow, and the second a check block of
  // 0x7FFFFFFF bytes where none follow. In the third, five bytes hold two whole units, "AB"; the
  // 'C' is consumed but dropped, so the next word still starts in the right place. The host has no
  // answers, so that row ends with a declined prompt.
  const Row rows[] = {
      {"name longer than the section", with({0xFF, 0, 0, 0, 'A', 0}), eDwgFileNeedsRecovery, {}},
      {"check block longer than the section",
       with({2, 0, 0, 0, 'A', 0, 1, 0x68, 0, 0, 40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}),
       eDwgFileNeedsRecovery,
       {}},
      // An odd byte length keeps the whole units; the short check block never passes.
      {"odd name length",
       with({5, 0, 0, 0, 'A', 0, 'B', 0, 'C', 1, 0x68, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 2}),
       eDwgFileIsEncrypted, OdString(u"AB")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<OdUInt8> bytes = row.bytes;
    OdMemoryStreamPtr section = OdMemoryStreamImpl<OdMemoryStream>::createObject();
    section->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
    section->rewind();
    OdDwgFileSecurity reader;
    EXPECT_EQ(readCode(*section, reader), row.code);
    if (!row.provider.isEmpty()) {
      EXPECT_EQ(reader.protectionData().m_providerName, row.provider);
    }
  }
}

} // namespace
