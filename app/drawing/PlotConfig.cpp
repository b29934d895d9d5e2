/*
 * Moves a set of plot settings to and from one section of an INI file and chooses where that file
 * lives. One table ties each key name to a field of the settings structure and to its kind, and
 * saving and loading both walk it, so the two directions cannot drift apart. Callers first ask for
 * the path, saying whether they will write, and then pass it to the save or load call. No state is
 * kept between calls.
 */
#include "app/drawing/PlotConfig.h"

#include "runtime/containers/OdArray.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdDToStr.h"

#include "platform/win32/profile/WinProfile.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace lumdex::app {

namespace {

constexpr OdChar kSection[] = u"Config";
constexpr OdChar kFileName[] = u"PlotConfig.ini";
constexpr DWORD kValueLength = 260;

enum class Kind { kString, kInteger, kReal };

// Of the three member pointers only the one matching `kind` is set; the others are null and must
// not be followed. The builders text, integer and real below keep kind and pointer in step.
struct Key {
  const OdChar* name;
  Kind kind;
  OdString PlotConfigValues::*text;
  int PlotConfigValues::*integer;
  double PlotConfigValues::*real;
};

constexpr Key text(const OdChar* name, OdString PlotConfigValues::*member) {
  return {name, Kind::kString, member, nullptr, nullptr};
}
constexpr Key integer(const OdChar* name, int PlotConfigValues::*member) {
  return {name, Kind::kInteger, nullptr, member, nullptr};
}
constexpr Key real(const OdChar* name, double PlotConfigValues::*member) {
  return {name, Kind::kReal, nullptr, nullptr, member};
}

using V = PlotConfigValues;
// clang-format off
const Key kKeys[] = {
    text(u"deviceName", &V::deviceName),
    text(u"mediaName", &V::mediaName),
    integer(u"plotPaperUnits", &V::plotPaperUnits),
    text(u"plotViewName", &V::plotViewName),
    integer(u"shadePlot", &V::shadePlot),
    integer(u"shadePlotResLevel", &V::shadePlotResLevel),
    integer(u"printLineweights", &V::printLineweights),
    integer(u"plotPlotStyles", &V::plotPlotStyles),
    integer(u"drawViewportsFirst", &V::drawViewportsFirst),
    integer(u"plotHidden", &V::plotHidden),
    integer(u"plotRotation", &V::plotRotation),
    integer(u"plotCentered", &V::plotCentered),
    integer(u"FitToPaper", &V::fitToPaper),
    text(u"StyleSheet", &V::styleSheet),
    integer(u"useStandardScale", &V::useStandardScale),
    integer(u"shadePlotCustomDPI", &V::shadePlotCustomDpi),
    integer(u"stdScaleType", &V::stdScaleType),
    integer(u"plotType", &V::plotType),
    real(u"OffsetX", &V::offsetX),
    real(u"OffsetY", &V::offsetY),
    real(u"LeftMargin", &V::leftMargin),
    real(u"RightMargin", &V::rightMargin),
    real(u"TopMargin", &V::topMargin),
    real(u"BottomMargin", &V::bottomMargin),
    real(u"CustomPrintScaleNum", &V::customPrintScaleNum),
    real(u"CustomPrintScaleDen", &V::customPrintScaleDen),
    real(u"StdScale", &V::stdScale),
    integer(u"DrawingOrientation", &V::drawingOrientation),
    integer(u"PlotUpsideDown", &V::plotUpsideDown),
};
// clang-format on
static_assert(std::size(kKeys) == 29);

std::filesystem::path toPath(const OdString& text) {
  OdAnsiCharArray utf8;
  odrxWideToUtf8(text.wideChars(), text.length(), utf8);
  std::string bytes(utf8.begin(), utf8.end());
  // A terminator counted in the array's length would become part of the file name, so zero bytes
  // at the end are dropped.
  while (!bytes.empty() && bytes.back() == '\0')
    bytes.pop_back();
  return std::filesystem::path(bytes);
}

// A decimal integer with an optional sign; 0 when there is none.
int toInteger(const OdString& text) {
  const OdChar* c = text.wideChars();
  while (*c == u' ' || *c == u'\t')
    ++c;
  const bool negative = *c == u'-';
  if (*c == u'-' || *c == u'+')
    ++c;
  long long value = 0;
  // Stops at the first non-digit, so "12abc" gives 12 and "abc" gives 0. The bound on value ends
  // the loop once 2^31 is reached, long before a long string of digits could overflow the 64-bit
  // sum; "-2147483648" still comes out exactly.
  for (; *c >= u'0' && *c <= u'9' && value < 0x80000000LL; ++c)
    value = value * 10 + (*c - u'0');
  return static_cast<int>(negative ? -value : value);
}

OdString joined(const OdString& folder, const OdChar* name) {
  OdString path = folder;
  if (!path.isEmpty() && path.charAt(path.length() - 1) != u'/' &&
      path.charAt(path.length() - 1) != u'\\')
    path += u"/";
  path += name;
  return path;
}

OdString configFolder() {
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored and HOME is used instead, so the folder does not depend
  // on the working directory.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
    base = config;
  else if (const char* home = std::getenv("HOME"))
    base = std::string(home) + "/.config";
  OdWideCharArray wide;
  odrxUtf8ToWide(base.c_str(), static_cast<OdInt32>(base.size()), wide);
  OdString folder;
  for (OdChar unit : wide) {
    // Copying ends at the first zero, which keeps a converted terminator out of the middle of the
    // path when the subfolder is appended.
    if (unit == 0)
      break;
    folder += unit;
  }
  folder += u"/Quenrix/Plenvo Plus";
  return folder;
}

OdString readText(const OdChar* key, const OdChar* missing, const OdString& file) {
  // Room for 259 characters and the terminator; a longer value is cut to that length.
  OdChar buffer[kValueLength] = {};
  GetPrivateProfileStringW(kSection, key, missing, buffer, kValueLength, file.wideChars());
  return OdString(buffer);
}

} // namespace

OdString PlotConfigFile(const OdString& programFolder, bool forWriting) {
  const OdString besideProgram = joined(programFolder, kFileName);
  std::error_code error;
  if (forWriting) {
    // Tests the folder, not the file, since the file may not exist yet.
    if (::access(toPath(programFolder).c_str(), W_OK) == 0)
      return besideProgram;
    const OdString folder = configFolder();
    // A failure is not reported here: the error code only prevents an exception, and the path is
    // returned either way.
    std::filesystem::create_directories(toPath(folder), error);
    return joined(folder, kFileName);
  }
  // A file beside the program wins even if its folder is read-only. An error during the check
  // counts as absent and leads to the configuration folder.
  if (std::filesystem::exists(toPath(besideProgram), error))
    return besideProgram;
  return joined(configFolder(), kFileName);
}

bool SavePlotConfig(const PlotConfigValues& values, const OdString& file) {
  for (const Key& key : kKeys) {
    OdString value;
    switch (key.kind) {
    case Kind::kString:
      value = values.*key.text;
      break;
    case Kind::kInteger:
      value.format(u"%d", values.*key.integer);
      break;
    case Kind::kReal:
      // Four decimals bound what survives a round trip: 1.23456 is stored as 1.2346, and 0.00004
      // comes back as 0.
      value.format(u"%.4f", values.*key.real);
      break;
    }
    // Each key is written separately, so after a failure the keys before it already hold new
    // values while the rest keep their old ones.
    if (!WritePrivateProfileStringW(kSection, key.name, value.wideChars(), file.wideChars()))
      return false;
  }
  return true;
}

PlotConfigValues LoadPlotConfig(const OdString& file) {
  PlotConfigValues values;
  for (const Key& key : kKeys) {
    switch (key.kind) {
    case Kind::kString:
      values.*key.text = readText(key.name, u"", file);
      break;
    case Kind::kInteger:
      values.*key.integer = toInteger(readText(key.name, u"0", file));
      break;
    case Kind::kReal:
      // Parsed with the runtime's own converter to match the "." that saving writes.
      values.*key.real = odrxWcsToD(readText(key.name, u"0.0", file).wideChars());
      break;
    }
  }
  return values;
}

} // namespace lumdex::app
