/*
 * Looks up the registration data of a core class by its C++ name. CoreClasses.def is expanded
 * twice at compile time: first into one constant per class holding its registered name, then into
 * a table of rows that point at those constants. The lookup scans the rows and returns a copy of
 * the matching data, or default data when nothing matches.
 */
#include "database/core/scheme/OdDbCoreClassInfo.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace {

constexpr const OdChar* kAppName = u"ObjectDBX Classes";

// The registered name of a class: its C++ name with "Ac" in place of the leading "Od".
template <std::size_t N>
struct RegisteredName {
  constexpr explicit RegisteredName(const char16_t (&className)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      text[i] = className[i];
    // Overwriting two characters keeps the length, so N fits both names: "OdDbDictionary" becomes
    // "AcDbDictionary", terminator included.
    text[0] = u'A';
    text[1] = u'c';
  }
  char16_t text[N] = {};
};

struct Row {
  std::u16string_view className;
  OdRxClassInfo info;
};

// These constants have static storage, so the name pointers kept in the rows stay valid in the
// copies handed out.
#define ODDB_CORE_CLASS(TypeCode, ClassName, DxfName, ParentClass, DwgVersion, MaintRelease,       \
                        ProxyFlags, CustomFlags)                                                   \
  constexpr RegisteredName kRegistered##ClassName(u"" #ClassName);
#include "database/core/scheme/CoreClasses.def"

constexpr Row kRows[] = {
#define ODDB_CORE_CLASS(TypeCode, ClassName, DxfName, ParentClass, DwgVersion, MaintRelease,       \
                        ProxyFlags, CustomFlags)                                                   \
  {u"" #ClassName,                                                                                 \
   {DwgVersion, MaintRelease, ProxyFlags, u"" DxfName, kAppName, CustomFlags,                      \
    kRegistered##ClassName.text}},
#include "database/core/scheme/CoreClasses.def"
};

} // namespace

OdRxClassInfo oddbCoreClassInfo(const OdChar* className) {
  if (!className)
    return OdRxClassInfo();
  const std::u16string_view wanted(className);
  for (const Row& row : kRows) {
    if (row.className == wanted)
      return row.info;
  }
  return OdRxClassInfo();
}
