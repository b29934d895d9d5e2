#pragma once
// The tone-operator settings of a view: four switches, a colour, three reals and a 16-bit value,
// handed to the vectoriser with a viewport's traits. Instances live on the stack or in a
// counted wrapper (OdStaticRxObject, OdRxObjectImpl).

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

class OdGiToneOperatorParameters : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiToneOperatorParameters);

public:
  bool booleanSetting1() const { return m_boolean[0]; }
  void setBooleanSetting1(bool value) { m_boolean[0] = value; }
  bool booleanSetting2() const { return m_boolean[1]; }
  void setBooleanSetting2(bool value) { m_boolean[1] = value; }
  bool booleanSetting3() const { return m_boolean[2]; }
  void setBooleanSetting3(bool value) { m_boolean[2] = value; }
  bool booleanSetting4() const { return m_boolean[3]; }
  void setBooleanSetting4(bool value) { m_boolean[3] = value; }
  // The packed colour word (method byte and value); 0xC0000000 (by layer) when new.
  OdUInt32 color() const { return m_color; }
  void setColor(OdUInt32 packedColor) { m_color = packedColor; }
  double realSetting1() const { return m_real[0]; }
  void setRealSetting1(double value) { m_real[0] = value; }
  double realSetting2() const { return m_real[1]; }
  void setRealSetting2(double value) { m_real[1] = value; }
  double realSetting3() const { return m_real[2]; }
  void setRealSetting3(double value) { m_real[2] = value; }
  OdInt16 integerSetting() const { return m_integer; }
  void setIntegerSetting(OdInt16 value) { m_integer = value; }

private:
  bool m_boolean[4] = {false, false, false, false};
  OdUInt32 m_color = 0xC0000000u;
  double m_real[3] = {0.0, 0.0, 0.0};
  OdInt16 m_integer = 0;
};
