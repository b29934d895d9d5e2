#pragma once
// OdDbHostAppProgressMeter: how the engine reports the progress of long operations to the host.
// DefProgressMeter shows nothing; ExHostAppProgressMeter prints to the standard output and is
// the meter part of the host services.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

class OdDbHostAppProgressMeter {
public:
  virtual ~OdDbHostAppProgressMeter();
  // An operation begins; `displayString` names it.
  virtual void start(const OdString& displayString = OdString()) = 0;
  virtual void stop() = 0;
  // One more of the `setLimit` steps is done.
  virtual void meterProgress() = 0;
  virtual void setLimit(OdInt32 max) = 0;
};

class DefProgressMeter : public OdDbHostAppProgressMeter {
public:
  void start(const OdString& displayString = OdString()) override;
  void stop() override;
  void meterProgress() override;
  void setLimit(OdInt32 max) override;
};

// The engine's one silent meter, for hosts that show no progress.
DefProgressMeter* odrxDefaultProgressMeter();

// Prints each event, after the prefix, to the standard output: a console gets the text itself,
// anything else its narrow form in the ANSI code page. Nothing is printed while output is off;
// counting goes on.
class ExHostAppProgressMeter : public OdDbHostAppProgressMeter {
public:
  // "<prefix>------- Started <text>\n".
  void start(const OdString& displayString = OdString()) override;
  // "<prefix>------- Stopped\n".
  void stop() override;
  // Counts one step; prints "<prefix>Progress: <per cent, two decimals>%\n" when the per cent
  // has grown by more than 0.7 since the last line. A limit of 0 prints no progress lines.
  void meterProgress() override;
  // Starts counting anew towards `max`; prints "<prefix>Meter Limit: <max>\n".
  void setLimit(OdInt32 max) override;

protected:
  OdString m_msgPrefix;
  OdInt32 m_nLimit = 0;
  OdInt32 m_nCount = 0;
  OdInt32 m_nLastShown = 0;
  bool m_bOutputOff = false;
};
