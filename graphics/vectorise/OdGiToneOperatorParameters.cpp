/*
 * Range-checks the levels and the mode of the tone-operator settings before storing them, and
 * creates the counted instances.
 */
#include "graphics/vectorise/OdGiToneOperatorParameters.h"

#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiToneOperatorParameters, OdRxObject, odrxGiToneOperatorParametersClass)

namespace {

// Stores `value` when it lies within the bounds (both accepted); NaN lies within none.
bool setInRange(double& field, double value, double lowest, double highest) {
  // The test is negated as a whole because comparisons with NaN are false; asking for value <
  // lowest || value > highest would let NaN through.
  if (!(value >= lowest && value <= highest))
    return false;
  field = value;
  return true;
}

} // namespace

bool OdGiToneOperatorParameters::setLevelA(double value) {
  return setInRange(m_levelA, value, 0.0, 200.0);
}

bool OdGiToneOperatorParameters::setLevelB(double value) {
  return setInRange(m_levelB, value, 0.0, 100.0);
}

bool OdGiToneOperatorParameters::setLevelC(double value) {
  return setInRange(m_levelC, value, 0.01, 20.0);
}

bool OdGiToneOperatorParameters::setModeValue(OdUInt32 value) {
  // One upper bound suffices for an unsigned value: -1 converts to 4294967295 and is refused.
  if (value > 2)
    return false;
  m_mode = value;
  return true;
}

OdRxObjectPtr OdGiToneOperatorParameters::pseudoConstructor() {
  return OdRxObjectImpl<OdGiToneOperatorParameters>::createObject();
}
