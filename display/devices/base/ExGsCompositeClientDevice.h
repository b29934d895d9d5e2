#pragma once
// ExGsCompositeClientDeviceIface and ExGsCompositeClientDevice<T>: a device that a composite
// device may drive. The interface holds two bits: a geometry update is wanted (bit 0) and the
// screen is already updated (bit 1). While the base device's composite-client flag (0x200) is set
// the template updates only what those bits ask; otherwise it is the plain device update.

#include "graphics/vectorise/OdGsDeviceRect.h"
#include "runtime/OdTypes.h"

class ExGsCompositeClientDeviceIface {
public:
  virtual ~ExGsCompositeClientDeviceIface() = default;
  virtual bool geometryUpdateWanted() const { return (m_clientFlags & 1) != 0; }
  virtual void setGeometryUpdateWanted(bool on) { setBit(1, on); }
  virtual bool screenUpdated() const { return (m_clientFlags & 2) != 0; }
  virtual void setScreenUpdated(bool on) { setBit(2, on); }
  virtual bool clientQueryA() const { return false; }
  virtual bool clientQueryB() const { return false; }
  virtual void clientHookA() {}

private:
  void setBit(OdUInt8 bit, bool on) {
    m_clientFlags = static_cast<OdUInt8>(on ? (m_clientFlags | bit) : (m_clientFlags & ~bit));
  }
  OdUInt8 m_clientFlags = 0;
};

// T is a device class over OdGsBaseVectorizeDevice.
template <class T>
class ExGsCompositeClientDevice : public T, public ExGsCompositeClientDeviceIface {
public:
  // The base device's flag of a device driven by a composite device.
  static constexpr OdUInt32 kCompositeClient = 0x200;

  bool isCompositeClient() const { return (T::flags() & kCompositeClient) != 0; }

  void update(OdGsDeviceRect* updatedRect = nullptr) override {
    if (isCompositeClient() && T::supportPartialUpdate()) {
      if (geometryUpdateWanted())
        updateGeometry();
      return;
    }
    T::update(updatedRect);
  }

  void updateGeometry() override {
    if (isCompositeClient() && !geometryUpdateWanted())
      return;
    T::updateGeometry();
  }
};
