#pragma once
// Distances and angles as text in the user's units, and back.
//
// Linear styles: 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional (other
// values format as decimal). Engineering and architectural values are in inches and write feet
// and inches (5'-3 1/2"). Each style turns scientific beyond the values it can lay out.
// Angular styles: 0 decimal degrees, 1 degrees-minutes-seconds (28d38'52"), 2 grads, 3 radians,
// 4 surveyor's bearings (N 45d W); other values give an empty text.
//
// Precision is the number of decimal places, or for the architectural and fractional styles the
// denominator exponent (denominator 2^precision); a negative precision counts as 0.
// Zero suppression bits: 1 omits zero feet, 2 omits zero inches, 4 the leading zero of a decimal
// below 1, 8 the trailing zeros of decimals. A fraction joint of 0 writes 5'-3 1/2", non-zero
// 5'3-1/2". The decimal separator replaces "." in decimal text (0 keeps the point). A bearing
// spacing of 0 writes N 45d E, non-zero N45dE.
//
// The parsers throw OdError 5 ("Invalid input") on text they cannot read.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

#include <string>

class OdString;

OdString& odrxFormatLinear(OdString& out, double value, int linearStyle, int precision,
                           int zeroSuppression, int fractionJoint, OdChar decimalSeparator);
// Appends what odrxFormatLinear gives for the decimal style (2) with the point as separator, as
// ASCII; false, with `out` untouched, for a value that style writes in the exponent form.
bool odrxAppendDecimalLinear(std::string& out, double value, int precision, int zeroSuppression);
// Decimal numbers (2e1), fractions (3/4, 3 1/2, 3-1/2), inches (3"), feet (5', 5.5') and feet
// with inches (5'3 1/2", 5'-3-1/2, 5'3/4); returns drawing units, inches for feet text.
double odrxUnformatLinear(const OdString& text);

OdString& odrxFormatAngle(OdString& out, double angle, int angularStyle, int precision,
                          int zeroSuppression, int bearingSpacing, OdChar decimalSeparator);
// Degrees with or without d/'/" parts, grads (100g), radians (1.5r) and bearings (N45d30'E, E);
// returns radians.
double odrxUnformatAngle(const OdString& text);
// odrxUnformatAngle brought into [0, 2pi).
double odrxUnformatAngleNormalised(const OdString& text);
// Leading "+" and "-" signs (each "-" negating) then decimal digits, within [lowest, highest].
OdInt32 odrxUnformatInteger(const OdString& text, OdInt32 lowest, OdInt32 highest);

// The run-time class that the database layer's units formatter derives from.
class OdUnitsFormatter : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdUnitsFormatter);
};
