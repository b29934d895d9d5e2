#pragma once
// Traits with which the model finds out which traits classes a drawable asks for while it sets
// its attributes: every protocol question for a watched class sets that class's bit.

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObject.h"

template <class TTraits>
class OdGsCheckDrawableTraits : public TTraits {
public:
  // The watched classes (at most 32) belong to the caller.
  OdGsCheckDrawableTraits(const OdRxClass* const* classes, OdUInt32 classCount)
      : m_classes(classes), m_nClassCount(classCount < 32 ? classCount : 32) {}

  // Lives on the stack: counting does nothing.
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override {
    for (OdUInt32 i = 0; i < m_nClassCount; ++i) {
      if (m_classes[i] == protocolClass)
        m_nAskedBits |= 1u << i;
    }
    return TTraits::queryProtocol(protocolClass);
  }

  // Bit i: the drawable asked for watched class i.
  OdUInt32 askedBits() const noexcept { return m_nAskedBits; }

private:
  const OdRxClass* const* m_classes;
  OdUInt32 m_nClassCount;
  mutable OdUInt32 m_nAskedBits = 0;
};
