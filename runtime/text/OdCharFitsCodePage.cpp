/*
 * Tests by round trip: the unit becomes a code and comes back, and `code` is written only when the
 * same unit returns.
 */
#include "runtime/text/OdCharFitsCodePage.h"

#include "runtime/objects/OdResult.h"
#include "runtime/text/OdCodePage.h"

int oddbCharFitsCodePage(OdChar unit, OdInt32 codePage, OdUInt32& code) {
  const auto id = static_cast<OdCodePageIndex>(codePage);
  OdUInt32 converted = 0;
  if (odrxWideCharToCode(unit, id, converted) != eOk)
    return 1;
  OdChar back = 0;
  if (odrxCodeToWideChar(converted, id, back) != eOk || back != unit)
    return 1;
  code = converted;
  return 0;
}
