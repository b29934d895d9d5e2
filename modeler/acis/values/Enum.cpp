/*
 * Converts enumeration values to names and back through static tables that are generated from
 * Enums.def. Base does the searching and asks the derived class for its table and count. Unknown
 * has no table, so it overrides the name and value functions and keeps its text beside the number.
 */
#include "modeler/acis/values/Enum.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AcisText.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ACIS::Enum {

namespace {

// Counted in bytes, without the terminator.
constexpr int kUnknownTextLimit = 19;

OdAnsiString decimalText(OdInt32 value) {
  OdAnsiString text;
  text.formatPrintf("%d", value);
  return text;
}

} // namespace

OdAnsiString Base::name() const {
  const Entry* begin = table();
  const Entry* end = begin + count();
  // The binary search needs the table sorted by value. It stops at the first entry not below
  // m_value, so among several names for one value the first in the table is written.
  const Entry* found = std::lower_bound(
      begin, end, m_value, [](const Entry& entry, OdInt32 value) { return entry.value < value; });
  if (found != end && found->value == m_value)
    return OdAnsiString(found->name);
  return decimalText(m_value);
}

void Base::setValue(OdInt32 value) {
  m_value = value;
}

void Base::setName(const char* text) {
  if (text == nullptr)
    throw ABException(ABException::kMalformedData);
  const Entry* entries = table();
  const OdInt32 entryCount = count();
  for (OdInt32 i = 0; i < entryCount; ++i) {
    if (acisEqualNoCase(text, entries[i].name)) {
      setValue(entries[i].value);
      return;
    }
  }
  // A table index written exactly as "%d" prints it: no sign, no leading zero.
  const std::size_t length = std::strlen(text);
  // At most nine digits are let through, so the largest, 999999999, still fits 32 bits. "0" and
  // "12" pass, while "007", "-1" and "+3" do not.
  const bool digitsOnly = length > 0 && length < 10 && std::all_of(text, text + length, [](char c) {
                            return c >= '0' && c <= '9';
                          });
  if (digitsOnly && (length == 1 || text[0] != '0')) {
    const OdInt32 index = acisParseLong(text);
    // The number itself becomes the value; no entry is looked up. With five entries "4" sets 4,
    // and "5" falls through to the exception.
    if (index < entryCount) {
      setValue(index);
      return;
    }
  }
  throw ABException(ABException::kMalformedData);
}

#define ACIS_ENUM_BEGIN(Class) constexpr Entry k##Class##Table[] = {
#define ACIS_ENUM_ENTRY(name, value) {name, value},
#define ACIS_ENUM_END(Class)                                                                       \
  }                                                                                                \
  ;                                                                                                \
  const Entry* Class::table() const {                                                              \
    return k##Class##Table;                                                                        \
  }                                                                                                \
  OdInt32 Class::count() const {                                                                   \
    return static_cast<OdInt32>(std::size(k##Class##Table));                                       \
  }
#include "modeler/acis/values/Enums.def"

Unknown::Unknown(OdInt32 value) : Base(value), m_text(decimalText(value)) {}

const Entry* Unknown::table() const {
  return nullptr;
}

OdInt32 Unknown::count() const {
  return 0;
}

OdAnsiString Unknown::name() const {
  return m_text;
}

// Both members must change together, because name() returns the text and never looks at the
// number.
void Unknown::setValue(OdInt32 value) {
  m_value = value;
  m_text = decimalText(value);
}

void Unknown::setName(const char* text) {
  if (text == nullptr)
    text = "";
  // The number is read from the whole text before the cut, so only the kept text is limited to 19
  // bytes. Null is treated as empty text.
  m_value = acisParseLong(text, std::strlen(text));
  m_text = OdAnsiString(
      text, static_cast<int>(std::min<std::size_t>(std::strlen(text), kUnknownTextLimit)));
}

} // namespace ACIS::Enum
