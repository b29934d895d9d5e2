#pragma once
// OdFont: a loaded font (SHX or TrueType) as the drawing code holds it. The font library
// implements it; the drawing interfaces and the text style know only this base.

#include "runtime/objects/RxObject.h"

class OdFont : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdFont);

public:
  // True for a font read from an SHX file.
  virtual bool isShxFont() const = 0;
};
using OdFontPtr = OdSmartPtr<OdFont>;
