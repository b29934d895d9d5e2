/*
 * Turns distances, angles, points and colours into text and back, and gives a system variable's
 * value its display text. The members of OdDbUnitsFormatterImpl read the settings from their
 * database on each call, so a changed LUNITS or DIMZIN shows in the next result. The free
 * functions choose a layout by group code. oddbAppendResBufUtf8 takes shorter routes to the same
 * text and falls back on oddbFormatResBuf, so a change to one must be carried into the other.
 * Class registration for the user interaction classes also lives here and runs in opposite orders
 * on the way in and out.
 */
#include "database/core/dbimpl/OdDbUnitsFormatter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseAux.h"
#include "database/core/dbimpl/OdDbUserIO.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/EdInputTracker.h"
#include "runtime/system/EdUserIO.h"
#include "runtime/text/OdString.h"
#include "runtime/text/OdUtf8Text.h"

#include <charconv>

OD_RX_DEFINE_CLASS(OdDbUnitsFormatter, OdUnitsFormatter, nullptr)

// The selection trackers of the database: interfaces only.
class OdSSetTracker : public OdEdInputTracker {
  OD_RX_DECLARE_CLASS(OdSSetTracker);
};
class OdEdSSetTracker : public OdSSetTracker {
  OD_RX_DECLARE_CLASS(OdEdSSetTracker);
};

OD_RX_DEFINE_CLASS(OdDbUserIO, OdEdUserIO, nullptr)
OD_RX_DEFINE_CLASS(OdSSetTracker, OdEdInputTracker, nullptr)
OD_RX_DEFINE_CLASS(OdEdSSetTracker, OdSSetTracker, nullptr)

void oddbRegisterUserIOClasses() {
  // A base goes in before the class derived from it: OdUnitsFormatter before OdDbUnitsFormatter,
  // OdSSetTracker before OdEdSSetTracker.
  OdDbUserIO::rxInit();
  OdUnitsFormatter::rxInit();
  OdDbUnitsFormatter::rxInit();
  OdSSetTracker::rxInit();
  OdEdSSetTracker::rxInit();
}

void oddbUnregisterUserIOClasses() {
  // The reverse of the registration order, so that no class loses its base while still registered.
  OdEdSSetTracker::rxUninit();
  OdSSetTracker::rxUninit();
  OdDbUnitsFormatter::rxUninit();
  OdUnitsFormatter::rxUninit();
  OdDbUserIO::rxUninit();
}

namespace {

struct ColorName {
  const OdChar* name;
  OdUInt16 index;
};

// The spellings must stay in upper case, because oddbParseColorText compares them with text it has
// already converted.
constexpr ColorName kColorNames[] = {{u"RED", 1},  {u"YELLOW", 2},  {u"GREEN", 3}, {u"CYAN", 4},
                                     {u"BLUE", 5}, {u"MAGENTA", 6}, {u"WHITE", 7}};

bool isDigit(OdChar ch) {
  return ch >= u'0' && ch <= u'9';
}

// How many separators stand between groups of an optional sign and digits, from the start.
int separatorCount(const OdString& text, OdChar separator) {
  int count = 0;
  int digits = 0;
  int signs = 0;
  for (int index = 0; index < text.length(); ++index) {
    const OdChar ch = text.charAt(index);
    if (isDigit(ch)) {
      ++digits;
    } else if (ch == u'+' || ch == u'-') {
      // A sign is accepted only ahead of the digits of its group, so "5-3,1" stops at the minus
      // with a count of 0.
      if (digits > 0)
        break;
      ++signs;
    } else if (ch == separator) {
      // A separator counts only after at least one digit and at most one sign. "1,2,3" gives 2,
      // while "1,,2" gives 1 because the second comma has no digits before it.
      if (digits == 0 || signs > 1)
        break;
      ++count;
      digits = 0;
      signs = 0;
    } else {
      // Other characters, blanks included, end the scan with what was counted so far: "1, 2, 3"
      // gives 1.
      break;
    }
  }
  return count;
}

// The text before the next ',' (all of it without one); that part and its ',' leave `text`.
OdString takeToken(OdString& text) {
  const int comma = text.findChar(u',');
  if (comma < 0) {
    // The copy has to be made before `text` is emptied. Callers can then treat empty text as
    // nothing left to read.
    OdString token = text;
    text.makeEmpty();
    return token;
  }
  // "10,20,30" returns "10" and leaves "20,30", so repeated calls walk through the parts from left
  // to right.
  OdString token = text.leftPart(comma);
  text = text.midPart(comma + 1);
  return token;
}

// Callers here pass 0 for the zero suppression, so display text does not follow DIMZIN as
// formatLinear does.
OdString formatNumber(double value, int style, int precision, int zeroSuppression, int unitMode) {
  OdString out;
  odrxFormatLinear(out, value, style, precision, zeroSuppression, unitMode, 0);
  return out;
}

OdString formatAngleText(const OdDbDatabase* database, double angle) {
  OdString out;
  // The fixed 1 stands where OdDbUnitsFormatterImpl::formatAngle passes DIMZIN, so this text is
  // independent of that setting.
  odrxFormatAngle(out, angle, database->getAUNITS(), database->getAUPREC(), 1,
                  database->getUNITMODE(), 0);
  return out;
}

OdString formatPlanePoint(const OdDbDatabase* database, const OdGePoint3d& point, bool withZ) {
  const int style = database->getLUNITS();
  const int precision = database->getLUPREC();
  const int unitMode = database->getUNITMODE();
  OdString text = formatNumber(point.x, style, precision, 0, unitMode);
  text += u",";
  text += formatNumber(point.y, style, precision, 0, unitMode);
  if (withZ) {
    text += u",";
    text += formatNumber(point.z, style, precision, 0, unitMode);
  }
  return text;
}

// Maps UCS coordinates to world coordinates. The Z axis is not stored but derived as X cross Y, so
// swapping the two operands would mirror the system. With axes (1,0,0) and (0,1,0) it is (0,0,1).
OdGeMatrix3d userToWorld(const OdDbDatabase* database) {
  const OdGeVector3d xAxis = database->getUCSXDIR();
  const OdGeVector3d yAxis = database->getUCSYDIR();
  OdGeMatrix3d matrix;
  matrix.setCoordSystem(database->getUCSORG(), xAxis, yAxis, xAxis.crossProduct(yAxis));
  return matrix;
}

// An integer in decimal, as "%d" gives it, without the general formatter.
OdString integerText(OdInt64 value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
  // out of room. It writes no terminator, hence the explicit length below.
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  OdChar units[24];
  int length = 0;
  for (const char* at = digits; at != end.ptr; ++at)
    units[length++] = OdChar(*at);
  return OdString(units, length);
}

} // namespace

OdString oddbColorText(const OdCmColorBase& color) {
  // Only the packed colour value is carried over, so the text depends on nothing else the source
  // may hold.
  OdCmColor copy;
  copy.setColor(color.color());
  OdString text;
  switch (copy.colorMethod()) {
  case OdCmPackedColor::kByLayer:
    text = u"BYLAYER";
    break;
  case OdCmPackedColor::kByBlock:
    text = u"BYBLOCK";
    break;
  case OdCmPackedColor::kByColor:
    text.formatPrintf(u"RGB:%d,%d,%d", int(copy.red()), int(copy.green()), int(copy.blue()));
    break;
  case OdCmPackedColor::kByACI:
  case OdCmPackedColor::kForeground:
    text.formatPrintf(u"%d", int(copy.colorIndex()));
    break;
  default:
    break;
  }
  return text;
}

// The forms are tried in a fixed order: the two keywords, then RGB, then a colour name, then an
// index. Each test relies on the earlier ones having failed.
OdCmColor oddbParseColorText(const OdString& source) {
  OdCmColor color;
  color.setColorMethod(OdCmPackedColor::kByLayer);
  OdString text = source;
  text.trimLeadingChar(u'"');
  text.trimTrailingChar(u'"');
  text.convertToUpper();
  if (text == u"BYLAYER")
    return color;
  if (text == u"BYBLOCK") {
    color.setColorMethod(OdCmPackedColor::kByBlock);
    return color;
  }
  const bool rgbPrefix = text.leftPart(4) == u"RGB:";
  // One counted comma is enough to choose the RGB form, so "10,20" is rejected below for its
  // missing part instead of being read as index 10.
  if (rgbPrefix || separatorCount(text, u',') >= 1) {
    if (rgbPrefix)
      text = text.midPart(4);
    // Exactly two separators are required once the prefix is gone: "RGB:10,20,30" passes,
    // "1,2,3,4" counts 3 and throws.
    if (separatorCount(text, u',') != 2)
      throw OdError(eInvalidInput);
    // The three reads must stay in this order, since each takeToken removes its part from `text`.
    // Blue takes what is left. The limits 0 to 255 make the casts to OdUInt8 lossless.
    const OdInt32 red = odrxUnformatInteger(takeToken(text), 0, 255);
    const OdInt32 green = odrxUnformatInteger(takeToken(text), 0, 255);
    const OdInt32 blue = odrxUnformatInteger(text, 0, 255);
    color.setRGB(OdUInt8(red), OdUInt8(green), OdUInt8(blue));
    return color;
  }
  color.setColorMethod(OdCmPackedColor::kByACI);
  for (const ColorName& name : kColorNames) {
    // The whole text has to match, so "RED" gives index 1 but "RED,5" goes on to the integer
    // parser.
    if (text == name.name) {
      color.setColorIndex(name.index);
      return color;
    }
  }
  color.setColorIndex(OdUInt16(odrxUnformatInteger(takeToken(text), 0, 256)));
  return color;
}

OdString OdDbUnitsFormatterImpl::formatColor(const OdCmColorBase& color) const {
  return oddbColorText(color);
}

OdSharedPtr<OdCmColorBase> OdDbUnitsFormatterImpl::unformatColor(const OdString& text) const {
  // The object is created as an OdCmColor, which is what makes the downcast below valid. If
  // parsing throws, the shared pointer releases it.
  OdSharedPtr<OdCmColorBase> result(new OdCmColor());
  const OdCmColor parsed = oddbParseColorText(text);
  static_cast<OdCmColor&>(*result) = parsed;
  return result;
}

OdString OdDbUnitsFormatterImpl::formatLinear(double value) const {
  OdString out;
  odrxFormatLinear(out, value, m_pDatabase->getLUNITS(), m_pDatabase->getLUPREC(),
                   m_pDatabase->getDIMZIN(), m_pDatabase->getUNITMODE(), 0);
  return out;
}

double OdDbUnitsFormatterImpl::unformatLinear(const OdString& text) const {
  return odrxUnformatLinear(text);
}

OdString OdDbUnitsFormatterImpl::formatAngle(double angle) const {
  OdString out;
  odrxFormatAngle(out, angle, m_pDatabase->getAUNITS(), m_pDatabase->getAUPREC(),
                  m_pDatabase->getDIMZIN(), m_pDatabase->getUNITMODE(), 0);
  return out;
}

double OdDbUnitsFormatterImpl::unformatAngle(const OdString& text) const {
  return odrxUnformatAngleNormalised(text);
}

// With ANGBASE 1 and ANGDIR set, 1.5 becomes -(1.5 - 1) = -0.5, and fromUserAngle(-0.5) gives 1 +
// 0.5 = 1.5 again. The two must change together to stay inverses.
double OdDbUnitsFormatterImpl::toUserAngle(double angle) const {
  const double relative = angle - m_pDatabase->getANGBASE();
  return m_pDatabase->getANGDIR() ? -relative : relative;
}

double OdDbUnitsFormatterImpl::fromUserAngle(double angle) const {
  const double base = m_pDatabase->getANGBASE();
  return m_pDatabase->getANGDIR() ? base - angle : base + angle;
}

OdString OdDbUnitsFormatterImpl::formatPoint(const OdGePoint3d& point) const {
  OdString text = formatLinear(point.x);
  text += u",";
  text += formatLinear(point.y);
  text += u",";
  text += formatLinear(point.z);
  return text;
}

OdGePoint3d OdDbUnitsFormatterImpl::unformatPoint(const OdString& source) const {
  OdGePoint3d point(0.0, 0.0, 0.0);
  OdString text = source;
  double* coordinates[] = {&point.x, &point.y, &point.z};
  for (double* coordinate : coordinates) {
    // Stops at the first missing part, so "5,6" gives (5, 6, 0) and empty text gives the origin.
    if (text.isEmpty())
      break;
    *coordinate = unformatLinear(takeToken(text));
  }
  return point;
}

OdGePoint3d OdDbUnitsFormatterImpl::toUcs(const OdGePoint3d& point) const {
  // userToWorld leads out of the UCS, so the way in needs its inverse. With the origin at (10,0,0)
  // and unrotated axes, world (11,2,0) becomes (1,2,0).
  return userToWorld(m_pDatabase).inverse() * point;
}

OdGePoint3d OdDbUnitsFormatterImpl::fromUcs(const OdGePoint3d& point) const {
  return userToWorld(m_pDatabase) * point;
}

namespace {

// The value of a variable of an integer kind; false for the other kinds.
bool integerValueOf(const OdResBuf* value, OdInt64& integer) {
  // Each group code has to be read with the getter of its own width; the result is then widened
  // with its sign. Both text functions ask here first, which keeps their integers alike.
  switch (value->groupCode()) {
  case 160:
    integer = value->getInt64();
    return true;
  case 280:
    integer = value->getInt8();
    return true;
  case 5003:
    integer = value->getInt16();
    return true;
  case 5010:
    integer = value->getInt32();
    return true;
  default:
    return false;
  }
}

} // namespace

OdString oddbFormatResBuf(OdDbDatabase* database, const OdResBuf* value) {
  OdInt64 integer = 0;
  if (integerValueOf(value, integer))
    return integerText(integer);
  OdString text;
  switch (value->groupCode()) {
  case 290:
    text = value->getBool() ? u"ON" : u"OFF";
    break;
  case 5001:
    // Reals use style 2 with 4 places whatever LUNITS and LUPREC say, unlike the points below.
    text = formatNumber(value->getDouble(), 2, 4, 0, 0);
    break;
  case 5002:
    text = formatPlanePoint(database, value->getPoint3d(), false);
    break;
  case 5004:
    // This kind is shown relative to ANGBASE and ANGDIR, whereas 5008 below is shown as stored.
    text = formatAngleText(database, database->formatter().toUserAngle(value->getDouble()));
    break;
  case 5005:
    text = value->getString();
    break;
  case 5008:
    text = formatAngleText(database, value->getDouble());
    break;
  case 5009:
    text = formatPlanePoint(database, value->getPoint3d(), true);
    break;
  case 5011:
    text = oddbColorText(*value->getColor());
    break;
  default:
    break;
  }
  return text;
}

namespace {

// The decimal kinds of oddbFormatResBuf straight as ASCII: reals, and points while the linear
// units are decimal; false, with `out` untouched, where only the general formatting serves.
bool appendDecimalUtf8(OdDbDatabase* database, const OdResBuf* value, std::string& out) {
  switch (value->groupCode()) {
  case 5001:
    // Precision 4 and suppression 0 repeat what oddbFormatResBuf passes for this code.
    return odrxAppendDecimalLinear(out, value->getDouble(), 4, 0);
  case 5002:
  case 5009: {
    // The styles odrxFormatLinear lays out otherwise.
    const int style = database->getLUNITS();
    if (style == 1 || (style >= 3 && style <= 5))
      return false;
    const int precision = database->getLUPREC();
    const OdGePoint3d& point = value->getPoint3d();
    // Remembers where this value begins, because x may already be appended when y or z turns out
    // not to fit the decimal layout.
    const std::size_t start = out.size();
    bool laidOut = odrxAppendDecimalLinear(out, point.x, precision, 0);
    out.push_back(',');
    laidOut = laidOut && odrxAppendDecimalLinear(out, point.y, precision, 0);
    if (value->groupCode() == 5009) {
      out.push_back(',');
      laidOut = laidOut && odrxAppendDecimalLinear(out, point.z, precision, 0);
    }
    // Cutting back to `start` also removes the commas. Otherwise the caller's fallback would
    // append the full text after a partial one.
    if (!laidOut)
      out.resize(start);
    return laidOut;
  }
  default:
    return false;
  }
}

} // namespace

void oddbAppendResBufUtf8(OdDbDatabase* database, const OdResBuf* value, std::string& out) {
  OdInt64 integer = 0;
  if (!integerValueOf(value, integer)) {
    if (value->groupCode() == 290)
      out.append(value->getBool() ? "ON" : "OFF");
    else if (value->groupCode() == 5005)
      odrxAppendUtf8(out, value->getString());
    else if (!appendDecimalUtf8(database, value, out))
      odrxAppendUtf8(out, oddbFormatResBuf(database, value));
    return;
  }
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, integer);
  out.append(digits, end.ptr);
}
