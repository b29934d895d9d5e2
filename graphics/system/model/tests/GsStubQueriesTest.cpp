#include "graphics/system/model/OdGsStubQueries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

// Opaque stub addresses with fake records behind them.
OdDbStub* fakeStub(std::uintptr_t n) {
  return reinterpret_cast<OdDbStub*>(n * 16);
}
OdRxObject* fakeDatabase(std::uintptr_t n) {
  return reinterpret_cast<OdRxObject*>(n * 16 + 8);
}

class FakeStubQueries : public OdGsStubQueries {
public:
  struct Record {
    OdUInt32 flags = 0;
    OdDbStub* owner = nullptr;
    OdRxObject* database = nullptr;
    OdDbStub* target = nullptr;
  };

  OdUInt32 flags(const OdDbStub* stub) const override { return record(stub).flags; }
  void setFlags(OdDbStub* stub, OdUInt32 mask) const override { m_records[stub].flags |= mask; }
  void clearFlags(OdDbStub* stub, OdUInt32 mask) const override { m_records[stub].flags &= ~mask; }
  OdDbStub* owner(const OdDbStub* stub) const override { return record(stub).owner; }
  OdRxObject* database(const OdDbStub* stub) const override { return record(stub).database; }
  OdDbStub* redirectionTarget(const OdDbStub* stub) const override { return record(stub).target; }

  mutable std::map<const OdDbStub*, Record> m_records;

private:
  Record record(const OdDbStub* stub) const {
    const auto it = m_records.find(stub);
    return it == m_records.end() ? Record() : it->second;
  }
};

class StubQueriesScope {
public:
  explicit StubQueriesScope(const OdGsStubQueries* queries) { odgsSetStubQueries(queries); }
  ~StubQueriesScope() { odgsSetStubQueries(nullptr); }
};

void expectPlainAnswers(OdDbStub* stub) {
  EXPECT_EQ(odgsStubFlags(stub), 0u);
  EXPECT_EQ(odgsStubOwner(stub), nullptr);
  EXPECT_EQ(odgsStubDatabase(stub), nullptr);
  EXPECT_EQ(odgsRedirectedStub(stub), nullptr);
}

TEST(GsStubQueries, WithoutAnImplementationEveryStubIsPlain) {
  ASSERT_EQ(odgsStubQueries(), nullptr);
  OdDbStub* stub = fakeStub(1);
  odgsSetStubFlags(stub, OdGsStubQueries::kNoLock); // nothing to mark
  expectPlainAnswers(stub);
  expectPlainAnswers(nullptr);
}

TEST(GsStubQueries, AnswersThroughTheInstalledImplementation) {
  FakeStubQueries fake;
  OdDbStub* stub = fakeStub(1);
  OdDbStub* target = fakeStub(2);
  fake.m_records[stub] = {0x1, fakeStub(3), fakeDatabase(1), target};
  const StubQueriesScope scope(&fake);
  EXPECT_EQ(odgsStubQueries(), &fake);

  EXPECT_EQ(odgsStubOwner(stub), fakeStub(3));
  EXPECT_EQ(odgsStubDatabase(stub), fakeDatabase(1));
  // The target counts only while the redirection flag is set.
  EXPECT_EQ(odgsRedirectedStub(stub), nullptr);
  odgsSetStubFlags(stub, OdGsStubQueries::kRedirected | OdGsStubQueries::kNoLock);
  EXPECT_EQ(odgsStubFlags(stub), 0x301u);
  EXPECT_EQ(odgsRedirectedStub(stub), target);
  odgsClearStubFlags(stub, OdGsStubQueries::kRedirected);
  EXPECT_EQ(odgsStubFlags(stub), 0x201u);
  EXPECT_EQ(odgsRedirectedStub(stub), nullptr);

  // A null stub is never asked for.
  expectPlainAnswers(nullptr);
  odgsSetStubFlags(nullptr, 0x1);
  EXPECT_EQ(fake.m_records.count(nullptr), 0u);

  odgsSetStubQueries(nullptr);
  expectPlainAnswers(stub);
}

} // namespace
