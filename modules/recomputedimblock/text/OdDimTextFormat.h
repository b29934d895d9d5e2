#pragma once
// The angular unit formats of dimension texts (radians in): 0 and 4 decimal degrees with
// "%%d", 1 degrees-minutes-seconds with "%%d", 2 grads "g", 3 radians "r"; DIMAZIN bit 1
// suppresses leading zeros, bit 2 trailing zeros; no rounding. Other codes write nothing.

#include "runtime/OdTypes.h"

class OdString;

OdString& oddbDimFormatAngle(OdString& out, double value, OdInt16 units, OdInt16 precision,
                             OdInt16 zeroSuppression, OdChar separator);
