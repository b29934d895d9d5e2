#pragma once
// The names that label plot-style values in the user interface, constant tables in value order:
// linetype k (0..31, 31 the object's), fill style 64 + k (k 0..9, the last the object's), end
// style k (0..4) and join style (0..3, then 5 for the object's).

#include "runtime/OdTypes.h"

#include <span>

std::span<const OdChar* const> odpsLinetypeNames();
std::span<const OdChar* const> odpsFillStyleNames();
std::span<const OdChar* const> odpsEndStyleNames();
std::span<const OdChar* const> odpsJoinStyleNames();
// The style value of position k of the join list: k, but 5 for the last entry.
OdInt16 odpsJoinStyleValue(OdUInt32 position);
