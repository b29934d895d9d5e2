/*
 * Checks that the free stub functions give plain answers, zero flags and null pointers, when no
 * implementation is installed or the stub is null, and otherwise report what the installed
 * implementation holds. The first test needs the installation slot to be empty and asserts that
 * before anything else. The second installs a fake, gives it one record and drives the flags
 * through set and clear.
 */
#include "graphics/system/model/OdGsStubQueries.h"

#include "graphics/system/testsupport/OdTestGsCacheFakes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

OdDbStub* fakeStub(std::uintptr_t n) {
  return odTestGsStub(n);
}
OdRxObject* fakeDatabase(std::uintptr_t n) {
  return odTestGsDatabase(n);
}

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
  OdTestGsStubQueries fake; // installed while it lives
  OdDbStub* stub = fakeStub(1);
  OdDbStub* target = fakeStub(2);
  fake.m_records[stub] = {0x1, fakeStub(3), fakeDatabase(1), target};
  EXPECT_EQ(odgsStubQueries(), &fake);

  EXPECT_EQ(odgsStubOwner(stub), fakeStub(3));
  EXPECT_EQ(odgsStubDatabase(stub), fakeDatabase(1));
  // The target counts only while the redirection flag is set.
  EXPECT_EQ(odgsRedirectedStub(stub), nullptr);
  // The record starts with 0x1; the two flags bring in 0x100 and 0x200, giving 0x301, and clearing
  // kRedirected leaves 0x201.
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

  // The fake still holds its record, so plain answers here show that the slot is consulted at call
  // time.
  odgsSetStubQueries(nullptr);
  expectPlainAnswers(stub);
}

} // namespace
