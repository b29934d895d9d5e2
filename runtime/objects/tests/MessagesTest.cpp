/*
 * Compares the rows of OdResult.def with what odResultMessage returns for each code, and checks
 * that codes outside the table give null.
 */
#include "runtime/objects/OdResult.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Row {
  OdInt32 code;
  const char* name;
  const OdChar* message;
};

// Each entry of the .def becomes one row; #name turns the identifier into a string.
constexpr Row kRows[] = {
#define OD_RESULT(code, name, message) {code, #name, message},
#include "runtime/objects/OdResult.def"
};

TEST(Messages, EveryCodeHasOneRowInOrderWithUniqueName) {
  // An ASSERT, because the loop below would read past kRows if the count were larger than the
  // array.
  ASSERT_EQ(std::size(kRows), static_cast<size_t>(kOdResultCount));
  std::set<std::string> names;
  for (OdInt32 i = 0; i < kOdResultCount; ++i) {
    SCOPED_TRACE(kRows[i].name);
    EXPECT_EQ(kRows[i].code, i);
    EXPECT_TRUE(names.insert(kRows[i].name).second);
    EXPECT_EQ(std::u16string(odResultMessage(i)), std::u16string(kRows[i].message));
    EXPECT_NE(kRows[i].message[0], u'\0');
  }
}

TEST(Messages, KnownTextsAndPadding) {
  EXPECT_EQ(std::u16string(odResultMessage(eOk)), u"No error");
  EXPECT_EQ(std::u16string(odResultMessage(eInvalidInput)), u"Invalid input");
  EXPECT_EQ(std::u16string(odResultMessage(836)), u"Modeling operation error:\n%ls");
  EXPECT_EQ(std::u16string(odResultMessage(798)), u"Error unloading module \"%ls\"\nOdError: %ls");
  // Both ends are included: 344 to 364 are 21 codes of 27 characters each, so a text trimmed by
  // one character fails.
  for (OdInt32 code = 344; code <= 364; ++code)
    EXPECT_EQ(std::u16string(odResultMessage(code)).size(), 27u) << code;
  for (OdInt32 code = 365; code <= 391; ++code)
    EXPECT_EQ(std::u16string(odResultMessage(code)).size(), 31u) << code;
}

TEST(Messages, CodesOutsideTheTableHaveNoMessage) {
  // The first code past the last row, 836.
  EXPECT_EQ(odResultMessage(837), nullptr);
  EXPECT_EQ(odResultMessage(-1), nullptr);
  EXPECT_EQ(odResultMessage(INT32_MIN), nullptr);
}

} // namespace
