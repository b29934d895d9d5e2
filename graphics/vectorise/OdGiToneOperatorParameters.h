#pragma once
// The tone-operator (exposure) settings of a view: whether it is active, two further switches,
// the white colour, the background switch, three levels and a mode, handed to the vectoriser
// with a viewport's traits. The levels and the mode are range-checked: a refused value answers
// false and keeps the old one. Instances are created by class name (counted) or embedded in a
// record as OdGiToneOperatorParametersStatic (uncounted).

#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/RxObjectImpl.h"

class OdGiToneOperatorParameters : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiToneOperatorParameters);

public:
  OdGiToneOperatorParameters() = default;
  OdGiToneOperatorParameters(const OdGiToneOperatorParameters&) = default;
  // Copies every field.
  OdGiToneOperatorParameters& operator=(const OdGiToneOperatorParameters&) = default;

  virtual void setActive(bool value) { m_active = value; }
  virtual bool isActive() const { return m_active; }
  virtual void setSecondFlag(bool value) { m_secondFlag = value; }
  virtual bool secondFlag() const { return m_secondFlag; }
  virtual void setThirdFlag(bool value) { m_thirdFlag = value; }
  virtual bool thirdFlag() const { return m_thirdFlag; }
  virtual void setWhiteColor(const OdCmPackedColor& color) { m_color = color; }
  virtual const OdCmPackedColor& whiteColor() const { return m_color; }
  virtual void setBackgroundFlag(bool value) { m_backgroundFlag = value; }
  virtual bool backgroundFlag() const { return m_backgroundFlag; }
  // 0 to 200.
  virtual bool setLevelA(double value);
  virtual double levelA() const { return m_levelA; }
  // 0 to 100.
  virtual bool setLevelB(double value);
  virtual double levelB() const { return m_levelB; }
  // 0.01 to 20.
  virtual bool setLevelC(double value);
  virtual double levelC() const { return m_levelC; }
  // 0, 1 or 2 (compared unsigned).
  virtual bool setModeValue(OdUInt32 value);
  virtual OdUInt32 modeValue() const { return m_mode; }

  static OdRxObjectPtr pseudoConstructor();

private:
  bool m_active = true;
  bool m_secondFlag = false;
  bool m_thirdFlag = false;
  OdCmPackedColor m_color{0xC2FFFFFFu};
  bool m_backgroundFlag = false;
  double m_levelA = 65.0;
  double m_levelB = 50.0;
  double m_levelC = 1.0;
  OdUInt32 m_mode = 2;
};

// The uncounted form embedded in records (the viewport traits).
using OdGiToneOperatorParametersStatic = OdStaticRxObject<OdGiToneOperatorParameters>;
