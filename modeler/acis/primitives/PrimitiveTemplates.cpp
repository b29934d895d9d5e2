// Primitive bodies: version-700 SAT texts with "%s" where the numbers of the arguments go, filled
// and read into the file.

#include "modeler/acis/file/File.h"

#include "modeler/acis/ABException.h"

#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <numbers>
#include <string>

namespace ACIS {

namespace {

constexpr const char* kSphereTemplate =
    "700 6 1 0\n"
    "16 Autodesk AutoCAD 17 ASM 6.0.4.7009 NT 24 Wed May 05 14:46:44 2004\n"
    "1 9.9999999999999995e-007 1e-010\n"
    "body $-1 -1 $-1 $1 $-1 $-1 #\n"
    "lump $-1 -1 $-1 $-1 $2 $0 #\n"
    "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
    "face $4 -1 $-1 $-1 $-1 $2 $-1 $5 forward single #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $3 256 #\n"
    "sphere-surface $-1 -1 $-1 0 0 0 %s 1 0 0 0 0 1 forward_v I I I I #\n";

constexpr const char* kDoughnutTemplate =
    "700 5 1 0\n"
    "@33 Rave Dezuza Vizidivi ACIS Builder @12 ACIS 7.00 NT @24 Wed Aug 24 08:53:14 2005\n"
    "1 9.9999999999999995e-007 1e-010\n"
    "-0 body $-1 -1 $-1 $1 $-1 $-1 #\n"
    "-1 lump $-1 -1 $-1 $-1 $2 $0 #\n"
    "-2 shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
    "-3 face $-1 -1 $-1 $-1 $-1 $2 $-1 $4 forward single #\n"
    "-4 torus-surface $-1 -1 $-1 0 0 0 0 0 1 %s %s 1 0 0 forward_v I I I I #\n"
    "End-of-ACIS-data\n";

// The torus templates whose surface meets its axis: one face bounded by two loops, each of one
// coedge on a degenerate edge at an apex. Their numbers: major and minor radius, then the z of
// the two apexes (fixed in the vortex template).
#define LUMDEX_APEX_TORUS(date, firstApex, secondApex)                                             \
  "700 15 1 0\n"                                                                                   \
  "@33 Rave Dezuza Vizidivi ACIS Builder @12 ACIS 7.00 NT @24 " date "\n"                          \
  "1 9.9999999999999995e-007 1e-010\n"                                                             \
  "-0 body $-1 -1 $-1 $1 $-1 $-1 #\n"                                                              \
  "-1 lump $-1 -1 $-1 $-1 $2 $0 #\n"                                                               \
  "-2 shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"                                                      \
  "-3 face $-1 -1 $-1 $-1 $4 $2 $-1 $14 forward single #\n"                                        \
  "-4 loop $-1 -1 $-1 $5 $6 $3 #\n"                                                                \
  "-5 loop $-1 -1 $-1 $-1 $7 $3 #\n"                                                               \
  "-6 coedge $-1 -1 $-1 $6 $6 $-1 $8 forward $4 $-1 #\n"                                           \
  "-7 coedge $-1 -1 $-1 $7 $7 $-1 $9 forward $5 $-1 #\n"                                           \
  "-8 edge $-1 -1 $-1 $10 1 $10 0 $6 $-1 forward @7 unknown #\n"                                   \
  "-9 edge $-1 -1 $-1 $11 1 $11 0 $7 $-1 forward @7 unknown #\n"                                   \
  "-10 vertex $-1 -1 $-1 $8 $12 #\n"                                                               \
  "-11 vertex $-1 -1 $-1 $9 $13 #\n"                                                               \
  "-12 point $-1 -1 $-1 0 0 " firstApex " #\n"                                                     \
  "-13 point $-1 -1 $-1 0 0 " secondApex " #\n"                                                    \
  "-14 torus-surface $-1 -1 $-1 0 0 0 0 0 1 %s %s 1 0 0 forward_v I I I I #\n"                     \
  "End-of-ACIS-data\n"

constexpr const char* kVortexTemplate =
    LUMDEX_APEX_TORUS("Wed Aug 24 08:53:00 2005", "0.000001", "-0.000001");
constexpr const char* kLemonTemplate = LUMDEX_APEX_TORUS("Wed Aug 24 08:53:14 2005", "%s", "%s");
constexpr const char* kAppleTemplate = LUMDEX_APEX_TORUS("Wed Aug 24 08:54:05 2005", "%s", "%s");

#undef LUMDEX_APEX_TORUS

// The template with each "%s" replaced, in order, by the next number as "%.17lg" writes it.
std::string fillTemplate(const char* text, std::initializer_list<double> numbers) {
  std::string filled;
  auto next = numbers.begin();
  for (const char* at = text; *at != '\0'; ++at) {
    if (at[0] == '%' && at[1] == 's' && next != numbers.end()) {
      OdAnsiString number;
      number.formatPrintf("%.17lg", *next++);
      filled.append(number.chars(), static_cast<std::size_t>(number.length()));
      ++at;
    } else {
      filled.push_back(*at);
    }
  }
  return filled;
}

} // namespace

void File::readPrimitive(const std::string& text) {
  try {
    parseSatText(text.c_str());
  } catch (const ABException&) { // the file stays as the reader left it
  } catch (const OdError&) {
  }
}

void File::createSphere(double radius) {
  readPrimitive(fillTemplate(kSphereTemplate, {radius}));
}

void File::createTorus(double majorRadius, double minorRadius) {
  const double R = majorRadius;
  const double r = minorRadius;
  if (r < 0.0 || (R < 0.0 && !(r > std::fabs(R))))
    return;
  // z of the point of the torus at minor angle a (the major angle 0).
  const auto apexHeight = [r](double angle) { return r * std::sin(angle); };
  if (R > 0.0 && std::fabs(r) > R) {
    const double h = apexHeight(std::numbers::pi - std::acos(std::fabs(R / r)));
    readPrimitive(fillTemplate(kAppleTemplate, {h, -h, R, r}));
  } else if (R < 0.0 && std::fabs(r) + 1e-10 > std::fabs(R)) {
    const double h = apexHeight(std::acos(std::fabs(R / r)));
    readPrimitive(fillTemplate(kLemonTemplate, {h, -h, R, r}));
  } else if (std::fabs(std::fabs(R) - std::fabs(r)) <= 1e-10) {
    readPrimitive(fillTemplate(kVortexTemplate, {R, R}));
  } else if (std::fabs(r) + 1e-10 < std::fabs(R)) {
    readPrimitive(fillTemplate(kDoughnutTemplate, {R, r}));
  }
}

} // namespace ACIS
