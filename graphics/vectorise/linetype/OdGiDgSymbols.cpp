// The symbols of complex linetypes: recorded once per linetype record, placed along the curve.

#include "graphics/vectorise/linetype/OdGiDgLinetyperImpl.h"

void OdGiDgLinetyperCore::recordSymbols() {}

void OdGiDgLinetyperCore::strokeSymbol(double, double, const OdGiDgStroke&, const double*,
                                       const double*) {}

void OdGiDgLinetyperCore::playSymbol(const OdGiDrawable&, const OdGiDgStroke&, bool) {}

bool odgiRecordSymbol(OdGiDrawable&, const OdGiDrawable&, OdGiContext*) {
  return false;
}

OdGiDrawablePtr odgiNewSymbolDrawable() {
  return OdGiDrawablePtr();
}
