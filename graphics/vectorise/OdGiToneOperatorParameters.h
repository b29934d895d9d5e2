#pragma once
// The tone-operator (exposure) settings of a view: four switches, a colour, three levels and a
// mode, handed to the vectoriser with a viewport's traits. The levels and the mode are
// range-checked: a refused value answers false and keeps the old one. Instances are created by
// class name or live on the stack in a counted wrapper (OdStaticRxObject, OdRxObjectImpl).

#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

class OdGiToneOperatorParameters : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiToneOperatorParameters);

public:
  OdGiToneOperatorParameters() = default;
  OdGiToneOperatorParameters(const OdGiToneOperatorParameters&) = default;
  // Copies every field.
  OdGiToneOperatorParameters& operator=(const OdGiToneOperatorParameters&) = default;

  virtual void setBooleanSetting1(bool value) { m_flag1 = value; }
  virtual bool booleanSetting1() const { return m_flag1; }
  virtual void setBooleanSetting2(bool value) { m_flag2 = value; }
  virtual bool booleanSetting2() const { return m_flag2; }
  virtual void setBooleanSetting3(bool value) { m_flag3 = value; }
  virtual bool booleanSetting3() const { return m_flag3; }
  virtual void setColor(const OdCmPackedColor& color) { m_color = color; }
  virtual const OdCmPackedColor& color() const { return m_color; }
  virtual void setBooleanSetting4(bool value) { m_flag4 = value; }
  virtual bool booleanSetting4() const { return m_flag4; }
  // 0 to 200.
  virtual bool setLevelA(double value);
  virtual double levelA() const { return m_levelA; }
  // 0 to 100.
  virtual bool setLevelB(double value);
  virtual double levelB() const { return m_levelB; }
  // 0.01 to 20.
  virtual bool setLevelC(double value);
  virtual double levelC() const { return m_levelC; }
  // 0, 1 or 2.
  virtual bool setModeValue(OdUInt32 value);
  virtual OdUInt32 modeValue() const { return m_mode; }

  static OdRxObjectPtr pseudoConstructor();

private:
  bool m_flag1 = true;
  bool m_flag2 = false;
  bool m_flag3 = false;
  OdCmPackedColor m_color{0xC2FFFFFFu};
  bool m_flag4 = false;
  double m_levelA = 65.0;
  double m_levelB = 50.0;
  double m_levelC = 1.0;
  OdUInt32 m_mode = 2;
};
