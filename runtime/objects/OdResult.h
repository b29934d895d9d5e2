#pragma once
// Result codes of the engine: 0 is success, 1 to 836 have fixed messages (OdResult.def).

#include "runtime/OdTypes.h"

enum OdResult : OdInt32 {
#define OD_RESULT(code, name, message) name = code,
#include "runtime/objects/OdResult.def"
};

// Number of codes with a message; codes from here on (and every negative code) are unknown.
inline constexpr OdInt32 kOdResultCount = 837;

// The message of a code, or null for a code without one. The text is constant data.
const OdChar* odResultMessage(OdInt32 code);
