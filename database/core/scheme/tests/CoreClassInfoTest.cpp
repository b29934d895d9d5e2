/*
 * Checks the class lookup against the table it is built from, and against names that have no row.
 * The first test expands CoreClasses.def again, so a new row is covered without a new test. The
 * second feeds in names that must miss and expects default data.
 */
#include "database/core/scheme/OdDbCoreClassInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Turns null into an empty string so that the comparisons can take either; a test that must tell
// null from empty compares the pointer itself.
std::u16string text(const OdChar* chars) {
  return chars ? std::u16string(chars) : std::u16string();
}

TEST(CoreClassInfo, EveryRowOfTheTable) {
  std::set<std::u16string> registeredNames;
// Expected values come from the same rows as the lookup, so this proves that each column reaches
// its own field and that the registered name is derived rightly, not that the table's values are
// right.
#define ODDB_CORE_CLASS(TypeCode, ClassName, DxfName, ParentClass, DwgVersion, MaintRelease,       \
                        ProxyFlags, CustomFlags)                                                   \
  {                                                                                                \
    SCOPED_TRACE(#ClassName);                                                                      \
    const OdRxClassInfo info = oddbCoreClassInfo(u"" #ClassName);                                  \
    EXPECT_EQ(info.dwgVersion, DwgVersion);                                                        \
    EXPECT_EQ(info.maintVersion, MaintRelease);                                                    \
    EXPECT_EQ(info.proxyFlags, static_cast<OdUInt32>(ProxyFlags));                                 \
    EXPECT_EQ(text(info.dxfName), u"" DxfName);                                                    \
    EXPECT_EQ(text(info.appName), u"ObjectDBX Classes");                                           \
    EXPECT_EQ(info.customFlags, static_cast<OdUInt32>(CustomFlags));                               \
    const std::u16string className(u"" #ClassName);                                                \
    EXPECT_EQ(text(info.className), u"Ac" + className.substr(2));                                  \
    EXPECT_TRUE(registeredNames.insert(text(info.className)).second);                              \
  }
#include "database/core/scheme/CoreClasses.def"
  // Adding or removing a row means changing this count.
  EXPECT_EQ(registeredNames.size(), 78u);
}

// The key is the C++ name only, so the registered name "AcDbDictionary" misses too.
TEST(CoreClassInfo, ClassesWithoutARowGetNothing) {
  const struct {
    const char* label;
    const OdChar* name;
  } rows[] = {{"a base class", u"OdDbObject"},
              {"a registered name", u"AcDbDictionary"},
              {"empty", u""},
              {"null", nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const OdRxClassInfo info = oddbCoreClassInfo(row.name);
    EXPECT_EQ(info.dwgVersion, 0);
    EXPECT_EQ(text(info.dxfName), u"");
    EXPECT_EQ(info.className, nullptr);
  }
}

} // namespace
