#pragma once
// Auxiliary parts of a database implementation: the dimension-variable block (its first base),
// the progress meter of the release conversions and the units formatter of the drawing.

#include "database/core/classes/OdDimensionInfo.h"
#include "database/core/dbimpl/OdDbUnitsFormatter.h"
#include "runtime/OdTypes.h"

// Stepped once per object by the release conversions; no display is attached yet.
class OdDbConversionMeter {
public:
  void step() noexcept {}
};

class OdDbDatabase;

// Formats lengths, angles, points and colours for one drawing; its settings are read anew from
// the header variables of the database it is bound to (not counted: the database owns it).
class OdDbUnitsFormatterImpl : public OdDbUnitsFormatter {
public:
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

  OdDbDatabase* database() const { return m_pDatabase; }
  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }

  OdString formatColor(const OdCmColorBase& color) const override;
  OdSharedPtr<OdCmColorBase> unformatColor(const OdString& text) const override;
  OdString formatLinear(double value) const override;
  double unformatLinear(const OdString& text) const override;
  OdString formatAngle(double angle) const override;
  double unformatAngle(const OdString& text) const override;
  double toUserAngle(double angle) const override;
  double fromUserAngle(double angle) const override;
  OdString formatPoint(const OdGePoint3d& point) const override;
  OdGePoint3d unformatPoint(const OdString& text) const override;
  OdGePoint3d toUcs(const OdGePoint3d& point) const override;
  OdGePoint3d fromUcs(const OdGePoint3d& point) const override;

private:
  OdDbDatabase* m_pDatabase = nullptr;
};
