#pragma once
// Record names and dictionary keys shared by the database, drawing and file-format code
// (runtime/text/OdStandardNames.def). Each is an OdLiteralString over static text: nothing is
// allocated for it, and it is constant-initialised, so static objects of any library may read it
// while they are being constructed. Copying one into an OdString gives an independent copy.

#include "runtime/text/OdString.h"

#define OD_STANDARD_NAME(constant, text) extern constinit const OdLiteralString& constant;
#include "runtime/text/OdStandardNames.def"
