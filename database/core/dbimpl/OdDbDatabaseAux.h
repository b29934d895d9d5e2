#pragma once
// Auxiliary parts of a database implementation: the dimension-variable block (its first base),
// the progress meter of the release conversions and the units formatter of the drawing.

#include "database/core/classes/OdDimensionInfo.h"
#include "runtime/OdTypes.h"
#include "runtime/values/OdUnitsFormatter.h"

// Stepped once per object by the release conversions; no display is attached yet.
class OdDbConversionMeter {
public:
  void step() noexcept {}
};

class OdDbDatabase;

// Formats lengths and angles for one drawing; its settings come with the header variables of the
// database it is bound to (not counted: the database owns the formatter).
class OdDbUnitsFormatterImpl : public OdUnitsFormatter {
public:
  void addReference() override {}
  void releaseReference() override {}

  OdDbDatabase* database() const { return m_pDatabase; }
  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }

private:
  OdDbDatabase* m_pDatabase = nullptr;
};
