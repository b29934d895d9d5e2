#pragma once
// OdFont: a loaded font (SHX or TrueType) as the drawing code holds it. The font library
// implements it; the drawing interfaces and the text style know only this base.

#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdFont : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdFont);

public:
  // True for a font read from an SHX file.
  virtual bool isShxFont() const = 0;
  // The number of the shape of that name in a shape font; 0 when there is none.
  virtual OdUInt16 shapeNumberByName(const OdString& name) const;
  // The name of the shape of that number in a shape font; empty when there is none.
  virtual OdString shapeNameByNumber(OdUInt16 number) const;
};
using OdFontPtr = OdSmartPtr<OdFont>;
