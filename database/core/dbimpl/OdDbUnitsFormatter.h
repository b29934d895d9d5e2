#pragma once
// The units formatter of a drawing: distances, angles, points and colours as text and back, by
// the drawing's current units settings; and the display text of a system variable's value.

#include "runtime/OdTypes.h"
#include "runtime/objects/SharedPtr.h"
#include "runtime/values/OdUnitsFormatter.h"

#include <string>

class OdCmColor;
class OdCmColorBase;
class OdDbDatabase;
class OdGePoint3d;
class OdResBuf;
class OdString;

class OdDbUnitsFormatter : public OdUnitsFormatter {
  OD_RX_DECLARE_CLASS(OdDbUnitsFormatter);

public:
  virtual OdString formatColor(const OdCmColorBase& color) const = 0;
  // A new colour of the text (OdError 5 for text that names none).
  virtual OdSharedPtr<OdCmColorBase> unformatColor(const OdString& text) const = 0;
  // By LUNITS, LUPREC, DIMZIN and UNITMODE.
  virtual OdString formatLinear(double value) const = 0;
  // Any notation the shared parser reads (OdError 5 otherwise).
  virtual double unformatLinear(const OdString& text) const = 0;
  // By AUNITS, AUPREC, DIMZIN and UNITMODE; ANGBASE and ANGDIR are not applied.
  virtual OdString formatAngle(double angle) const = 0;
  // Reduced into [0, 2pi).
  virtual double unformatAngle(const OdString& text) const = 0;
  // The angle minus ANGBASE, negated when ANGDIR is set; no reduction.
  virtual double toUserAngle(double angle) const = 0;
  virtual double fromUserAngle(double angle) const = 0;
  // "x,y,z" through formatLinear.
  virtual OdString formatPoint(const OdGePoint3d& point) const = 0;
  // Up to three comma-separated distances; missing ones stay 0, more are ignored.
  virtual OdGePoint3d unformatPoint(const OdString& text) const = 0;
  // Through the model-space UCS (UCSORG, UCSXDIR, UCSYDIR).
  virtual OdGePoint3d toUcs(const OdGePoint3d& point) const = 0;
  virtual OdGePoint3d fromUcs(const OdGePoint3d& point) const = 0;
};

// "BYLAYER", "BYBLOCK", "RGB:r,g,b", the index ("7" for the foreground colour), else "".
OdString oddbColorText(const OdCmColorBase& color);
// Quotes around it stripped, case ignored: "BYLAYER", "BYBLOCK", "RGB:r,g,b" or "r,g,b" (0..255),
// the names RED to WHITE, or an index 0..256. OdError 5 for anything else.
OdCmColor oddbParseColorText(const OdString& text);

// The display text of a value by its group code, under the database's units settings; "" for
// codes that have none (object references among them).
OdString oddbFormatResBuf(OdDbDatabase* database, const OdResBuf* value);
// The same text appended to `out` as UTF-8; integers and ON/OFF are written without an OdString.
void oddbAppendResBufUtf8(OdDbDatabase* database, const OdResBuf* value, std::string& out);

// The abstract classes of the database's user interaction: OdDbUserIO, OdUnitsFormatter,
// OdDbUnitsFormatter, OdSSetTracker and OdEdSSetTracker (312 when registered already, 254 when
// not).
void oddbRegisterUserIOClasses();
void oddbUnregisterUserIOClasses();
