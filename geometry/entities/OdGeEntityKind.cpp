/*
 * Builds a table of kind names at compile time from the list that also defines the enum, then
 * looks names up by code. A code absent from the list keeps a null entry.
 */
#include "geometry/entities/OdGeEntityKind.h"

#include "runtime/text/OdString.h"

namespace {

// Pastes u onto a string literal, so "kLine2d" becomes u"kLine2d".
#define ODGE_WIDEN2(text) u##text
#define ODGE_WIDEN(text) ODGE_WIDEN2(text)

struct KindNames {
  const OdChar* text[kOdGeEntityKindCount] = {};

  constexpr KindNames() {
#define OD_GE_ENTITY_KIND(code, name) text[code] = ODGE_WIDEN(#name);
#include "geometry/entities/OdGeEntityKind.def"
  }
};

constexpr KindNames kKindNames;

} // namespace

OdString odgeEntityKindName(OdInt32 kind) {
  // Compared as unsigned, so every negative code is out of range too.
  if (static_cast<OdUInt32>(kind) >= static_cast<OdUInt32>(kOdGeEntityKindCount) ||
      !kKindNames.text[kind])
    return OdString(u"???");
  return OdString(kKindNames.text[kind]);
}
