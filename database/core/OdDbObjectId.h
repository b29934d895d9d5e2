#pragma once
// Object id: a handle on the stub that stands for one database object.

#include "runtime/OdaCommon.h"

class OdDbStub;

class OdDbObjectId {
public:
  constexpr OdDbObjectId() noexcept = default;
  constexpr explicit OdDbObjectId(OdDbStub* stub) noexcept : m_id(stub) {}

  constexpr bool isNull() const noexcept { return m_id == nullptr; }
  // Same object: the same stub.
  constexpr bool operator==(const OdDbObjectId& other) const noexcept {
    return m_id == other.m_id;
  }

  // The null id, constant-initialised so that static data of any library may copy it.
  static const OdDbObjectId kNull;

private:
  OdDbStub* m_id = nullptr;
};

inline constexpr OdDbObjectId OdDbObjectId::kNull{};
