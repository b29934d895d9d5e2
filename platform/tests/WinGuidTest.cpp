/*
 * Checks the text form of a GUID and the fixed bits and uniqueness of newly created ones.
 */
#include "platform/win32/guid/WinGuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::u16string guidText(const GUID& guid) {
  LPOLESTR text = nullptr;
  EXPECT_EQ(StringFromCLSID(guid, &text), S_OK);
  std::u16string result = text ? text : u"";
  // The text was allocated for the caller, who must free it after copying; freeing null does
  // nothing.
  CoTaskMemFree(text);
  return result;
}

TEST(Guid, TextIsBracedUpperCaseInFieldOrder) {
  const GUID guid = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
  EXPECT_EQ(guidText(guid), u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(StringFromCLSID(guid, nullptr), E_POINTER);
}

TEST(Guid, CreatedGuidsAreRandomVersionFour) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 64; ++i) {
    GUID guid;
    ASSERT_EQ(CoCreateGuid(&guid), S_OK);
    // The top four bits hold the version, 4, and the next check wants the variant bits 10.
    EXPECT_EQ(guid.Data3 & 0xF000, 0x4000);
    EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
    seen.insert(guidText(guid));
  }
  EXPECT_EQ(seen.size(), 64u);
  EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}

} // namespace
