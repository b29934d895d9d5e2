#pragma once
// Auxiliary parts of a database implementation: the dimension-variable block (its first base),
// the progress meter of the release conversions, the units formatter of the drawing and the
// values of a DWG header section that have no header variable of their own.

#include "database/core/dbimpl/OdDbUnitsFormatter.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/symboltables/OdDimensionInfo.h"
#include "runtime/OdTypes.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"
#include "runtime/text/OdString.h"

class OdDbDatabaseImpl;

// The progress of a release conversion, shown through the host's meter, and the database's
// converting flag. The host's 100 steps are spread over phases: the first gets 66, each later one
// 66 per cent of the steps left, and a phase lasts as many objects as the database held when it
// began, so the display moves fast at first and never shows more than 99 steps. The host meter is
// borrowed from start to stop; the flag follows start and stop whether or not the host has one.
class OdDbConversionMeter : public OdDbHostAppProgressMeter {
public:
  // The database whose conversion is shown (not owned); set before each start.
  OdDbDatabaseImpl* database() const noexcept { return m_pDatabase; }
  void setDatabase(OdDbDatabaseImpl* database) noexcept { m_pDatabase = database; }

  // Borrows the host's meter (when the database has host services that give one), resets the
  // phases and starts the host meter with a limit of 100 and message 826; the display text is not
  // used. Raises the flag in every case.
  void start(const OdString& displayString = OdString()) override;
  // Stops and gives back the host meter; lowers the flag in every case.
  void stop() override;
  // One object converted; nothing without a host meter.
  void meterProgress() override;
  void setLimit(OdInt32 max) override;

  bool isActive() const noexcept { return m_active; }

private:
  OdDbDatabaseImpl* m_pDatabase = nullptr;
  OdDbHostAppProgressMeter* m_pHostMeter = nullptr;
  OdInt8 m_totalSteps = 100;
  OdInt32 m_firstShare = 66;
  OdInt32 m_phaseSteps = 66;
  OdInt32 m_shownSteps = 0;
  OdInt32 m_remainingSteps = 34;
  OdInt32 m_count = 0;
  OdInt32 m_phaseEnd = 0;
  OdInt32 m_phaseStart = 0;
  bool m_active = false;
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

// Values of the DWG header section that the database keeps no variable for, as the last file
// read gave them, so that a save writes them back; a new database has the values of a new
// drawing. R13 and R14 files: six flags and four shorts of variables the host keeps in later
// releases, and the names of the arrowheads. From 2004 on: six 32-bit values and a flag; from
// 2007 on: two 32-bit values, a real and a flag. From 2000 on: the word of lineweight and
// drawing flags as read (its unused bits and the form of its lineweight index kept). From R14
// on: the fixed record after the variables, as a file of its release gave it.
struct OdDbDwgHeaderKeptValues {
  OdUInt8 m_r14Flags[6] = {0, 0, 1, 0, 0, 1};
  OdInt16 m_r14Shorts[4] = {2, 37, 1, 1};
  OdString m_arrowNames[3];
  OdUInt8 m_flag2004 = 0;
  OdInt32 m_ints2004[6] = {959854902, 335548160, 1295403062, 1295403062, 335548160, 959854902};
  OdInt32 m_ints2007[2] = {0, 10};
  double m_double2007 = 1.0;
  OdUInt8 m_flag2007 = 1;
  // -1 until a file gives the word.
  OdInt32 m_lineweightFlags = -1;
  OdDwgFixedFileRecord m_fixedRecord;
};
