#pragma once
// Auxiliary parts of a database implementation whose subsystems come later: the dimension
// variable block (empty first base), the progress meter of the release conversions and the
// units formatter of the drawing.

#include "database/core/classes/OdDimensionInfo.h"
#include "runtime/OdTypes.h"
#include "runtime/values/OdUnitsFormatter.h"

// Stepped once per object by the release conversions; no display is attached yet.
class OdDbConversionMeter {
public:
  void step() noexcept {}
};

// Formats lengths and angles for one drawing; its settings come with the header variables.
class OdDbUnitsFormatterImpl : public OdUnitsFormatter {
public:
  void addReference() override {}
  void releaseReference() override {}
};
