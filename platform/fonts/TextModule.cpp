// The text module: the text libraries' functions for the platform library's table, and the ICU
// date names.
#include "platform/fonts/internal/TextLibraries.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

namespace {

// Copies the names, because ICU's array belongs to the DateFormatSymbols object and dies with it.
// A null array gives an empty list.
std::vector<std::u16string> texts(const icu::UnicodeString* names, int32_t count) {
  std::vector<std::u16string> result;
  if (!names)
    return result;
  for (int32_t i = 0; i < count; ++i)
    result.emplace_back(names[i].getBuffer(), static_cast<std::size_t>(names[i].length()));
  return result;
}

bool dateSymbols(const char* locale, lumdex::fonts::DateSymbols& symbols) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols icuSymbols(icu::Locale(locale), status);
  // A failure leaves the caller's symbols untouched.
  if (U_FAILURE(status))
    return false;
  using Symbols = icu::DateFormatSymbols;
  int32_t count = 0;
  // ICU numbers weekdays from 1 for Sunday, so these lists have an entry 0 that stands for no day;
  // months start at 0.
  const icu::UnicodeString* names = icuSymbols.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE);
  symbols.weekdays = texts(names, count);
  names = icuSymbols.getWeekdays(count, Symbols::FORMAT, Symbols::ABBREVIATED);
  symbols.shortWeekdays = texts(names, count);
  names = icuSymbols.getMonths(count, Symbols::FORMAT, Symbols::WIDE);
  symbols.months = texts(names, count);
  names = icuSymbols.getMonths(count, Symbols::FORMAT, Symbols::ABBREVIATED);
  symbols.shortMonths = texts(names, count);
  names = icuSymbols.getAmPmStrings(count);
  symbols.amPm = texts(names, count);
  names = icuSymbols.getEras(count);
  symbols.eras = texts(names, count);
  return true;
}

} // namespace

// C linkage keeps the name unmangled and default visibility exports it, so the function can be
// found by name at run time.
extern "C" __attribute__((visibility("default"))) const lumdex::fonts::TextLibraries*
lumdex_text_libraries() {
// Each listed function becomes its address and a comma, in list order. The & before dateSymbols
// therefore takes an address and is no bitwise operator.
#define LUMDEX_TEXT_LIBRARY_ADDRESS(name) &::name,
  static const lumdex::fonts::TextLibraries libraries{
      LUMDEX_TEXT_LIBRARY_FUNCTIONS(LUMDEX_TEXT_LIBRARY_ADDRESS) & dateSymbols};
#undef LUMDEX_TEXT_LIBRARY_ADDRESS
  return &libraries;
}
