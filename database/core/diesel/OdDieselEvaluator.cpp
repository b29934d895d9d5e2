// The DIESEL evaluator: literal text, macro reading, dispatch over the 29 functions, and the
// date pictures of EDTIME.
#include "database/core/diesel/OdDieselEvaluator.h"

#include "database/core/diesel/OdDieselService.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/text/OdFormat.h"
#include "runtime/text/OdFormatArg.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdJulianDateTime.h"
#include "runtime/values/OdUnitsFormatter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

namespace {

// Expands $(name,arg,...) macros inside literal text. The evaluator copies literals, gathers a
// macro's items as raw text, finds the name in the function table and calls its handler, which
// evaluates the arguments it needs by calling back into the evaluator. That recursion is how
// nested macros work, and it lets a handler leave an argument unevaluated. Handlers report an
// outcome that decides whether their text is appended and evaluation goes on, or a marker is
// written and evaluation stops. Length limits are applied at each level, while the depth count for
// EVAL is shared through the evaluator object.
constexpr std::size_t kResultLimit = 236;
// Counts the name too, so a macro takes at most nine arguments.
constexpr std::size_t kMaxItems = 10;
constexpr int kMaxEvalDepth = 32;
const std::u16string kOverflow = u" $(++)";

using Args = std::vector<std::u16string>;

// Tells evaluate what to do with the result: kFailed discards it and writes a marker with the
// function name, kDone appends it if it fits, and kOwnText appends it without the length check and
// stops there.
enum HandlerResult { kFailed = 0, kDone = 1, kOwnText = 2 };

std::u16string format(const OdChar* pattern, OdInt64 value) {
  std::u16string out;
  odFormatWide(out, pattern, odFormatArgs(value));
  return out;
}

std::u16string number(OdInt64 value) {
  return format(u"%lld", value);
}

// Cuts a result to 236 units so that it still fits when nothing precedes it. With text already in
// the output, evaluate can still report an overflow.
std::u16string capped(std::u16string text) {
  if (text.size() > kResultLimit)
    text.resize(kResultLimit);
  return text;
}

std::u16string upper(const std::u16string& text) {
  OdString converted(text.c_str(), int(text.size()));
  converted.convertToUpper();
  return std::u16string(converted.wideChars(), std::size_t(converted.length()));
}

// Blanks, double quotes and apostrophes off both ends, upper-cased.
std::u16string variableName(const std::u16string& text) {
  const std::u16string strip = u" \"'";
  const std::size_t first = text.find_first_not_of(strip);
  if (first == std::u16string::npos)
    return std::u16string();
  const std::size_t last = text.find_last_not_of(strip);
  return upper(text.substr(first, last - first + 1));
}

// The text with U+0020 blanks off both ends, lower-cased.
std::u16string trimmedLower(const std::u16string& text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos)
    return std::u16string();
  const std::size_t last = text.find_last_not_of(u' ');
  OdString converted(text.c_str() + first, int(last - first + 1));
  converted.convertToLower();
  return std::u16string(converted.wideChars(), std::size_t(converted.length()));
}

// The 99 for a non-digit is above every base in use, so a single comparison with the base ends a
// number.
int digitValue(OdChar c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  return 99;
}

// "%i": leading white space, an optional sign, then 0x hexadecimal, leading-0 octal or decimal.
bool scanInteger(const std::u16string& text, OdInt32& value) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
    negative = text[i++] == u'-';
  int base = 10;
  if (i < text.size() && text[i] == u'0') {
    base = 8;
    // The prefix counts as hexadecimal when a hex digit follows it. "0x1F" gives 31, "010" gives
    // 8, and "0xg" is read as octal and gives 0, stopping at the x.
    if (i + 2 < text.size() + 0 && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        digitValue(text[i + 2]) < 16) {
      base = 16;
      i += 2;
    }
  }
  // Unsigned arithmetic makes an overflow wrap instead of being undefined: 4294967295 comes out as
  // -1.
  OdUInt32 result = 0;
  std::size_t digits = 0;
  for (; i < text.size() && digitValue(text[i]) < base; ++i, ++digits)
    result = result * OdUInt32(base) + OdUInt32(digitValue(text[i]));
  // Text without a digit fails, but text after the digits is ignored: "12abc" gives 12 and "08"
  // gives 0, because 8 is no octal digit.
  if (digits == 0)
    return false;
  value = OdInt32(negative ? 0u - result : result);
  return true;
}

// One evaluation call: the evaluator, the argument texts and the result.
struct Call {
  OdDieselEvaluator& evaluator;
  const Args& args; // the items after the name
  std::u16string& result;

  std::size_t count() const { return args.size(); }
  // Returns a reference to a shared empty text past the end, so a missing argument can be
  // evaluated like an empty one.
  const std::u16string& arg(std::size_t k) const {
    static const std::u16string empty;
    return k < args.size() ? args[k] : empty;
  }
  // Evaluates the argument at the moment of the call. Asking twice would expand its macros twice,
  // and a nonzero status from any nested macro fails the whole argument.
  bool text(std::size_t k, std::u16string& value) const {
    return evaluator.evaluate(arg(k), value) == 0;
  }
  bool real(std::size_t k, double& value) const { return evaluator.toReal(arg(k), value); }
  bool integer(std::size_t k, OdInt32& value) const { return evaluator.toInteger(arg(k), value); }
};

using Handler = int (*)(Call& call);

// Folds from left to right, starting from the first argument and not from the empty value, which
// is the result for no arguments. $(-,10,3,2) gives 5, $(-,5) gives 5 and not -5, and $(*) gives
// 1.
int arithmetic(Call& call, double empty, double (*combine)(double, double)) {
  double total = empty;
  for (std::size_t k = 0; k < call.count(); ++k) {
    double value = 0.0;
    if (!call.real(k, value))
      return kFailed;
    total = k == 0 ? value : combine(total, value);
  }
  const OdString text = oddbDieselFormatReal(total);
  call.result.assign(text.wideChars(), std::size_t(text.length()));
  return kDone;
}

int compare(Call& call, bool (*test)(double, double)) {
  double a = 0.0;
  double b = 0.0;
  if (call.count() != 2 || !call.real(0, a) || !call.real(1, b))
    return kFailed;
  call.result = test(a, b) ? u"1" : u"0";
  return kDone;
}

// Same folding as arithmetic, on 32-bit integers: $(AND,12,10) gives 8, and $(AND) without
// arguments gives 1.
int bitwise(Call& call, OdInt32 empty, OdInt32 (*combine)(OdInt32, OdInt32)) {
  OdInt32 total = empty;
  for (std::size_t k = 0; k < call.count(); ++k) {
    OdInt32 value = 0;
    if (!call.integer(k, value))
      return kFailed;
    total = k == 0 ? value : combine(total, value);
  }
  call.result = number(total);
  return kDone;
}

// Evaluates twice: the argument first, then the text that came out of it. Just the second pass
// raises the depth, and at 32 nested passes the call fails instead of recursing further.
int doEval(Call& call) {
  OdDieselEvaluator& evaluator = call.evaluator;
  if (call.count() != 1 || evaluator.m_evalDepth >= kMaxEvalDepth)
    return kFailed;
  std::u16string first;
  if (!call.text(0, first))
    return kFailed;
  // Restored however the inner evaluation ends.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  } guard(evaluator.m_evalDepth);
  return evaluator.evaluate(first, call.result) == 0 ? kDone : kFailed;
}

int doFix(Call& call) {
  double value = 0.0;
  if (call.count() != 1 || !call.real(0, value))
    return kFailed;
  // Drops the fraction toward zero, so -3.7 gives -3. The range tests come before the cast because
  // converting a NaN or an out-of-range double to an integer is undefined; 3000000000 ends as
  // 2147483647.
  const double truncated = std::trunc(value);
  OdInt32 fixed = 0;
  if (std::isnan(truncated))
    fixed = 0;
  else if (truncated >= 2147483647.0)
    fixed = std::numeric_limits<OdInt32>::max();
  else if (truncated <= -2147483648.0)
    fixed = std::numeric_limits<OdInt32>::min();
  else
    fixed = OdInt32(truncated);
  call.result = number(fixed);
  return kDone;
}

// Expands the chosen branch alone, so an error in the other one goes unnoticed. With two arguments
// a zero condition gives an empty result. The condition is read as an integer, so 0.5 counts as 0.
int doIf(Call& call) {
  OdInt32 condition = 0;
  if (call.count() < 2 || call.count() > 3 || !call.integer(0, condition))
    return kFailed;
  std::u16string chosen;
  if (condition != 0) {
    if (!call.text(1, chosen))
      return kFailed;
  } else if (call.count() == 3 && !call.text(2, chosen)) {
    return kFailed;
  }
  call.result = capped(chosen);
  return kDone;
}

// Picks a zero-based field from one comma-separated text: 1 on "a,b,c" skips one comma, starts at
// offset 2 and gives "b". The list has to reach the macro in quotes, or its commas would split it
// into separate arguments.
int doIndex(Call& call) {
  OdInt32 n = 0;
  std::u16string list;
  if (call.count() != 2 || !call.integer(0, n) || n < 0 || !call.text(1, list))
    return kFailed;
  std::size_t start = 0;
  for (OdInt32 k = 0; k < n; ++k) {
    const std::size_t comma = list.find(u',', start);
    // A list with too few fields is an empty result, not a failure; NTH fails in the same
    // situation.
    if (comma == std::u16string::npos) {
      call.result.clear();
      return kDone;
    }
    start = comma + 1;
  }
  const std::size_t end = list.find(u',', start);
  call.result = capped(list.substr(start, end == std::u16string::npos ? end : end - start));
  return kDone;
}

// The index is zero-based over the arguments that follow it, hence the + 1 when fetching. With two
// choices the count is 3 and the index may be 0 or 1. The choices not taken are left unevaluated.
int doNth(Call& call) {
  OdInt32 n = 0;
  if (call.count() < 2 || !call.integer(0, n) || n < 0 || std::size_t(n) >= call.count() - 1)
    return kFailed;
  std::u16string chosen;
  if (!call.text(std::size_t(n) + 1, chosen))
    return kFailed;
  call.result = capped(chosen);
  return kDone;
}

int doStrfill(Call& call) {
  std::u16string text;
  OdInt32 count = 0;
  if (call.count() != 2 || !call.text(0, text) || !call.integer(1, count))
    return kFailed;
  call.result.clear();
  for (OdInt32 k = 0; k < count; ++k) {
    // Checked before appending, with 235 units as the largest result: "ab" fits 117 times (234),
    // while an 118th copy would make 236 and yields the overflow marker alone.
    if (call.result.size() + text.size() > kResultLimit - 1) {
      call.result = kOverflow;
      return kOwnText;
    }
    call.result += text;
  }
  return kDone;
}

// Counts UTF-16 units of the evaluated text, so a character outside the basic plane counts as two.
int doStrlen(Call& call) {
  std::u16string text;
  if (call.count() != 1 || !call.text(0, text))
    return kFailed;
  call.result = number(OdInt64(text.size()));
  return kDone;
}

int doSubstr(Call& call) {
  std::u16string text;
  OdInt32 start = 0;
  OdInt32 length = 0;
  if (call.count() < 2 || call.count() > 3 || !call.text(0, text) || !call.integer(1, start))
    return kFailed;
  const bool bounded = call.count() == 3;
  if (bounded && !call.integer(2, length))
    return kFailed;
  call.result.clear();
  // Positions start at 1. A start outside the text gives an empty result, and this test also keeps
  // substr from throwing. $(SUBSTR,abcdef,2,3) takes three units from offset 1, "bcd"; a negative
  // length is treated as 0.
  if (start < 1 || std::size_t(start) > text.size())
    return kDone;
  const std::size_t from = std::size_t(start) - 1;
  call.result =
      text.substr(from, bounded ? std::size_t(std::max(length, 0)) : std::u16string::npos);
  return kDone;
}

int doUpper(Call& call) {
  std::u16string text;
  if (call.count() != 1 || !call.text(0, text))
    return kFailed;
  call.result = upper(text);
  return kDone;
}

const OdChar* const kMonths[] = {u"January",   u"February", u"March",    u"April",
                                 u"May",       u"June",     u"July",     u"August",
                                 u"September", u"October",  u"November", u"December"};
const OdChar* const kDays[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                               u"Thursday", u"Friday", u"Saturday"};

// The code must be given in upper case, since just the picture's letters are folded, and those for
// a to z alone.
bool startsWithNoCase(const std::u16string& text, std::size_t at, const char* code) {
  for (std::size_t k = 0; code[k]; ++k) {
    if (at + k >= text.size())
      return false;
    OdChar c = text[at + k];
    if (c >= u'a' && c <= u'z')
      c = OdChar(c - u'a' + u'A');
    if (c != OdChar(code[k]))
      return false;
  }
  return true;
}

int doEdtime(Call& call) {
  double time = 0.0;
  std::u16string picture;
  if (call.count() != 2 || !call.real(0, time) || !call.text(1, picture))
    return kFailed;
  OdJulianDateTime when;
  // A date of zero stands for the current local time. A negative date takes neither branch and
  // leaves the object as constructed.
  if (std::fabs(time) < 1e-10) {
    when.getLocalTime();
  } else if (time > 0.0) {
    // Splits the number into whole days and milliseconds of the day: 2451545.5 gives 2451545 and
    // 43200000. The clamps keep both values within what the casts and a single day can hold.
    const double day = std::floor(time);
    const double msec = std::floor((time - day) * 86400000.0);
    when.setJulianDate(OdUInt32(std::min(day, 4294967295.0)),
                       OdUInt32(std::clamp(msec, 0.0, 86399999.0)));
  }
  const int year = when.year();
  const int month = when.month();
  const int day = when.day();
  const int hour24 = when.hour();
  const int minute = when.minute();
  const int second = when.second();
  // Index into kDays, where 0 is Sunday. Julian day 2451545 gives 2451546 % 7 = 6, a Saturday.
  const int weekday = int((OdUInt64(when.julianDay()) + 1) % 7);
  int hour = hour24;
  // The whole picture is searched before any output, because a marker usually stands after the
  // hour it affects. Hours then run from 1 to 12: 0 and 12 both show 12, and 15 shows 3.
  for (const char16_t* marker : {u"AM/PM", u"A/P", u"am/pm", u"a/p"}) {
    if (picture.find(marker) != std::u16string::npos) {
      hour = hour24 % 12;
      if (hour == 0)
        hour = 12;
      break;
    }
  }
  std::u16string& out = call.result;
  out.clear();
  // The letter takes its case from the picture at the given position, so "am/pm" at 15 hours
  // yields "pm".
  const auto amPm = [&](std::size_t at) {
    const bool lower = picture[at] >= u'a' && picture[at] <= u'z';
    const OdChar letter = hour24 < 12 ? u'A' : u'P';
    return OdChar(lower ? letter - u'A' + u'a' : letter);
  };
  std::size_t at = 0;
  while (at < picture.size()) {
    // Stops a long picture early. Text that passes the limit with its last code leaves the loop
    // normally and is caught by the length check in evaluate.
    if (out.size() > kResultLimit) {
      out += kOverflow;
      return kOwnText;
    }
    // Longer codes must be tested before their own prefixes: with M first, MONTH would become a
    // month number followed by "ONTH". MM means minutes, so a two-digit month is written MO.
    if (startsWithNoCase(picture, at, "MONTH")) {
      out += kMonths[month - 1];
      at += 5;
    } else if (startsWithNoCase(picture, at, "MON")) {
      out += std::u16string(kMonths[month - 1]).substr(0, 3);
      at += 3;
    } else if (startsWithNoCase(picture, at, "DDDD")) {
      out += kDays[weekday];
      at += 4;
    } else if (startsWithNoCase(picture, at, "DDD")) {
      out += std::u16string(kDays[weekday]).substr(0, 3);
      at += 3;
    } else if (startsWithNoCase(picture, at, "AM/PM")) {
      out += amPm(at);
      out += picture[at + 1];
      at += 5;
    } else if (startsWithNoCase(picture, at, "A/P")) {
      out += amPm(at);
      at += 3;
    } else if (startsWithNoCase(picture, at, "YYYY")) {
      out += format(u"%02d", year);
      at += 4;
    } else if (startsWithNoCase(picture, at, "DD")) {
      out += format(u"%02d", day);
      at += 2;
    } else if (startsWithNoCase(picture, at, "HH")) {
      out += format(u"%02d", hour);
      at += 2;
    } else if (startsWithNoCase(picture, at, "MM")) {
      out += format(u"%02d", minute);
      at += 2;
    } else if (startsWithNoCase(picture, at, "MO")) {
      out += format(u"%02d", month);
      at += 2;
    } else if (startsWithNoCase(picture, at, "SS")) {
      out += format(u"%02d", second);
      at += 2;
    } else if (startsWithNoCase(picture, at, "YY")) {
      out += format(u"%02d", year % 100);
      at += 2;
    } else if (startsWithNoCase(picture, at, "D")) {
      out += number(day);
      at += 1;
    } else if (startsWithNoCase(picture, at, "H")) {
      out += number(hour);
      at += 1;
    } else if (startsWithNoCase(picture, at, "M")) {
      out += number(month);
      at += 1;
    } else {
      // Anything that matches no code is copied as it stands.
      out += picture[at];
      at += 1;
    }
  }
  return kDone;
}

int doGetenv(Call& call) {
  std::u16string name;
  if (call.count() != 1 || !call.text(0, name))
    return kFailed;
  OdString value;
  const std::u16string key = variableName(name);
  // A variable that isn't found, an empty name or an absent service gives an empty result, where
  // GETVAR fails for an unknown variable or an absent service. The name is upper-cased beforehand,
  // so a variable with lower-case letters can't be reached where the environment is
  // case-sensitive.
  if (!key.empty() && call.evaluator.service() &&
      call.evaluator.service()->getEnvironment(OdString(key.c_str(), int(key.size())), value)) {
    if (std::size_t(value.length()) > kResultLimit - 1) {
      call.result = kOverflow;
      return kOwnText;
    }
    call.result.assign(value.wideChars(), std::size_t(value.length()));
  } else {
    call.result.clear();
  }
  return kDone;
}

int doTime(Call& call) {
  if (call.count() != 0)
    return kFailed;
  // The universal calendar fields read back through the local-time conversion.
  const std::time_t now = std::time(nullptr);
  std::tm fields{};
  gmtime_r(&now, &fields);
  // Lets mktime work out daylight saving itself. Since universal fields are read as local ones,
  // the result is shifted by the zone offset: two hours ahead of UTC it is 7200 less than the
  // current time.
  fields.tm_isdst = -1;
  call.result = format(u"%lld", OdInt64(std::mktime(&fields)));
  return kDone;
}

int doGetvar(Call& call) {
  std::u16string name;
  if (call.count() != 1 || !call.text(0, name) || !call.evaluator.service())
    return kFailed;
  OdString value;
  const std::u16string key = variableName(name);
  if (!call.evaluator.service()->getVariable(OdString(key.c_str(), int(key.size())), value))
    return kFailed;
  // Same bound as in GETENV: 235 units pass and 236 overflow.
  if (std::size_t(value.length()) >= kResultLimit) {
    call.result = kOverflow;
    return kOwnText;
  }
  call.result.assign(value.wideChars(), std::size_t(value.length()));
  return kDone;
}

// ANGTOS and RTOS: value, then mode, precision and zero suppression, each defaulted from the
// drawing.
int formatUnits(Call& call, bool angle) {
  if (call.count() < 1 || call.count() > 4 || !call.evaluator.service())
    return kFailed;
  double value = 0.0;
  if (!call.real(0, value))
    return kFailed;
  // The slots are mode, precision and zero suppression, in the order of the optional arguments.
  OdInt32 settings[3] = {0, 0, 0};
  OdInt32 unitMode = 0;
  OdDieselService* service = call.evaluator.service();
  if (angle)
    service->getUnits(&settings[0], &settings[1], nullptr, nullptr, &settings[2], &unitMode);
  else
    service->getUnits(nullptr, nullptr, &settings[0], &settings[1], &settings[2], &unitMode);
  // Arguments overwrite the drawing's defaults from the left, so a precision can't be given
  // without a mode. The limit of four arguments keeps the index within the three slots. The unit
  // mode has no argument and comes from the drawing.
  for (std::size_t k = 1; k < call.count(); ++k)
    if (!call.integer(k, settings[k - 1]))
      return kFailed;
  OdString text;
  if (angle)
    odrxFormatAngle(text, value, settings[0], settings[1], settings[2], unitMode, 0);
  else
    odrxFormatLinear(text, value, settings[0], settings[1], settings[2], unitMode, 0);
  call.result = capped(std::u16string(text.wideChars(), std::size_t(text.length())));
  return kDone;
}

struct Function {
  const char16_t* name;
  Handler handler;
};

// Names must be in upper case, because evaluate upper-cases the macro name before comparing. The
// array size has to match the number of rows: a larger size would leave rows with a null name,
// which the search would then compare.
const std::array<Function, 29> kFunctions = {{
    {u"+", [](Call& c) { return arithmetic(c, 0.0, [](double a, double b) { return a + b; }); }},
    {u"-", [](Call& c) { return arithmetic(c, 0.0, [](double a, double b) { return a - b; }); }},
    {u"*", [](Call& c) { return arithmetic(c, 1.0, [](double a, double b) { return a * b; }); }},
    {u"/", [](Call& c) { return arithmetic(c, 1.0, [](double a, double b) { return a / b; }); }},
    {u"=",
     [](Call& c) {
       // Equality allows a difference below 1e-10, and != is its exact complement. The ordering
       // tests have no such tolerance.
       return compare(c, [](double a, double b) { return std::fabs(a - b) < 1e-10; });
     }},
    {u"<", [](Call& c) { return compare(c, [](double a, double b) { return a < b; }); }},
    {u">", [](Call& c) { return compare(c, [](double a, double b) { return a > b; }); }},
    {u"!=",
     [](Call& c) {
       return compare(c, [](double a, double b) { return !(std::fabs(a - b) < 1e-10); });
     }},
    {u"<=", [](Call& c) { return compare(c, [](double a, double b) { return a <= b; }); }},
    {u">=", [](Call& c) { return compare(c, [](double a, double b) { return a >= b; }); }},
    {u"AND", [](Call& c) { return bitwise(c, 1, [](OdInt32 a, OdInt32 b) { return a & b; }); }},
    {u"EQ",
     [](Call& c) {
       // Compares the evaluated texts unit by unit, case included, so 1 and 1.0 differ here but
       // are equal under =.
       std::u16string a;
       std::u16string b;
       if (c.count() != 2 || !c.text(0, a) || !c.text(1, b))
         return int(kFailed);
       c.result = a == b ? u"1" : u"0";
       return int(kDone);
     }},
    {u"EVAL", doEval},
    {u"FIX", doFix},
    {u"IF", doIf},
    {u"INDEX", doIndex},
    {u"NTH", doNth},
    {u"OR", [](Call& c) { return bitwise(c, 0, [](OdInt32 a, OdInt32 b) { return a | b; }); }},
    {u"STRFILL", doStrfill},
    {u"STRLEN", doStrlen},
    {u"SUBSTR", doSubstr},
    {u"UPPER", doUpper},
    {u"XOR", [](Call& c) { return bitwise(c, 0, [](OdInt32 a, OdInt32 b) { return a ^ b; }); }},
    {u"EDTIME", doEdtime},
    {u"GETENV", doGetenv},
    {u"TIME", doTime},
    {u"GETVAR", doGetvar},
    {u"ANGTOS", [](Call& c) { return formatUnits(c, true); }},
    {u"RTOS", [](Call& c) { return formatUnits(c, false); }},
}};

} // namespace

// Prints twelve decimals and removes the padding: 2.5 passes through "2.500000000000" to "2.5",
// and 3 is cut to "3.0" and then to "3". Text with an exponent is left alone, since its final
// zeros may belong to the exponent.
OdString oddbDieselFormatReal(double value) {
  std::u16string text;
  odFormatWide(text, u"%.12f", odFormatArgs(value));
  if (text.find(u'E') == std::u16string::npos && text.find(u'.') != std::u16string::npos) {
    while (text.size() > 1 && text.back() == u'0' && text[text.size() - 2] != u'.')
      text.pop_back();
    if (text.size() > 2 && text.compare(text.size() - 2, 2, u".0") == 0)
      text.resize(text.size() - 2);
  }
  return OdString(text.c_str(), int(text.size()));
}

// The words true and false, in any case, stand for 1 and 0. Otherwise the parser must get past the
// start of the text; what follows the number isn't checked.
bool OdDieselEvaluator::toReal(const std::u16string& argument, double& value) {
  std::u16string text;
  if (evaluate(argument, text) != 0)
    return false;
  text = trimmedLower(text);
  if (text == u"false") {
    value = 0.0;
    return true;
  }
  if (text == u"true") {
    value = 1.0;
    return true;
  }
  const OdChar* end = nullptr;
  value = odrxWcsToD(text.c_str(), &end);
  return end != text.c_str();
}

// Handles the words as toReal does, but other text goes through the integer scan, so "2.9" gives 2
// and "010" gives 8.
bool OdDieselEvaluator::toInteger(const std::u16string& argument, OdInt32& value) {
  std::u16string text;
  if (evaluate(argument, text) != 0)
    return false;
  text = trimmedLower(text);
  if (text == u"false") {
    value = 0;
    return true;
  }
  if (text == u"true") {
    value = 1;
    return true;
  }
  return scanInteger(text, value);
}

// Returns 0 on success, -1 when a quote is left open, and otherwise the input position just after
// the macro that stopped it. The output then holds the text so far and usually a marker. It is
// cleared before the input is read, so the two must be different strings.
int OdDieselEvaluator::evaluate(const std::u16string& input, std::u16string& output) {
  output.clear();
  const std::size_t n = input.size();
  std::size_t i = 0;
  bool quoted = false;
  for (;;) {
    // Literal text.
    while (i < n) {
      const OdChar c = input[i];
      if (c == u'"') {
        // A doubled quote inside quotes stands for one quote character. Single ones switch quoting
        // and are dropped, and a $( between them is plain text.
        if (quoted && i + 1 < n && input[i + 1] == u'"') {
          output += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
          continue;
        }
      } else if (!quoted && c == u'$' && i + 1 < n && input[i + 1] == u'(') {
        break;
      } else {
        output += c;
        ++i;
      }
      // Returns 0 despite the overflow, so an enclosing macro takes the 237 units and the marker
      // as ordinary argument text.
      if (output.size() > kResultLimit) {
        output += kOverflow;
        return 0;
      }
    }
    if (i >= n)
      return quoted ? -1 : 0;

    // The macro's items, up to its closing parenthesis.
    i += 2;
    // Begins with one empty item, so items[0] exists as the name even for $().
    Args items(1);
    // Commas and the closing parenthesis count at depth 0 alone, which keeps a nested macro whole:
    // $(+,1,$(*,2,3)) gives the items "+", "1" and "$(*,2,3)".
    int depth = 0;
    bool inQuotes = false;
    bool closed = false;
    bool malformed = false;
    std::size_t gathered = 0;
    while (i < n) {
      const OdChar c = input[i];
      // Quotes protect commas and parentheses here but are removed, so the item is still expanded
      // later: $(STRLEN,"$(+,1,2)") measures "3" and gives 1. Tripled quotes leave one pair in the
      // item and keep its text literal.
      if (c == u'"') {
        if (inQuotes && i + 1 < n && input[i + 1] == u'"') {
          items.back() += u'"';
          ++gathered;
          i += 2;
        } else {
          inQuotes = !inQuotes;
          ++i;
        }
        continue;
      }
      ++i;
      if (!inQuotes) {
        if (c == u'(') {
          ++depth;
        } else if (c == u')') {
          if (depth == 0) {
            closed = true;
            break;
          }
          --depth;
        } else if (c == u',' && depth == 0) {
          items.emplace_back();
          // Gathering goes on after a violation, so the returned position lies behind the whole
          // macro.
          malformed = malformed || items.size() > kMaxItems;
          continue;
        }
      }
      items.back() += c;
      malformed = malformed || ++gathered > kResultLimit;
    }
    std::u16string name;
    // The name is evaluated as well, so a macro can supply it: $($(IF,1,STRLEN),abc) gives 3.
    if (malformed || !closed || evaluate(items[0], name) != 0) {
      output += u"$?";
      return int(i);
    }
    // Makes names case-insensitive. Blanks are kept, so $( +,1) finds no function.
    name = upper(name);
    const auto function = std::find_if(kFunctions.begin(), kFunctions.end(),
                                       [&](const Function& f) { return name == f.name; });
    if (function == kFunctions.end()) {
      output += u" $(" + name + u")?? ";
      return int(i);
    }
    const Args args(items.begin() + 1, items.end());
    std::u16string result;
    Call call{*this, args, result};
    const int outcome = function->handler(call);
    if (outcome == kFailed) {
      output += u" $(" + name + u",?\?) ";
      return int(i);
    }
    if (outcome == kOwnText) {
      output += result;
      return int(i);
    }
    // The result is added whole or replaced by the marker; text before the macro stays. If it
    // fits, the loop returns to literal text behind the macro.
    if (output.size() + result.size() > kResultLimit) {
      output += kOverflow;
      return int(i);
    }
    output += result;
  }
}

// The caller must supply room for 256 units, as no size is passed. A null input is evaluated as
// empty text. The output is filled whatever the status, so error markers reach the caller too.
int odDieselEvaluate(const OdChar* input, OdChar* output, OdDbDatabase* database) {
  // Declared before the evaluator, which is given its address, so it is destroyed after it.
  OdDbDieselServiceImpl service(database);
  OdDieselEvaluator evaluator(&service);
  std::u16string result;
  const int status = evaluator.evaluate(input ? std::u16string(input) : std::u16string(), result);
  // The buffer holds 256 units with the terminator.
  if (result.size() > 255)
    result.resize(255);
  std::copy(result.begin(), result.end(), output);
  output[result.size()] = 0;
  return status;
}
