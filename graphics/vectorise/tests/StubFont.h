#pragma once

#include "graphics/vectorise/OdFont.h"

// A font that draws nothing and has no characters: tests give it kind bits and metrics and
// override what they look at.
class StubFont : public OdFont {
public:
  OdResult initialize(OdStreamBuf*) override { return eOk; }
  OdResult drawCharacterToConveyor(OdChar, OdGePoint2d&, OdGiConveyorGeometry*,
                                   const OdCharProperties&) override {
    return eOk;
  }
  OdResult drawCharacter(OdChar, OdGePoint2d&, OdGiCommonDraw*, const OdCharProperties&) override {
    return eOk;
  }
  double getAbove() const override { return m_above; }
  double getBelow() const override { return m_below; }
  OdUInt32 getAvailableChars(OdArray<OdUInt16>&) override { return 0; }
  bool hasCharacter(OdChar) override { return false; }

  double m_above = 1.0;
  double m_below = 0.0;
};
