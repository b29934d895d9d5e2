#pragma once
// Scopes of the DWG readers: a flag kept set, and a controller's progress meter stopped, for the
// life of a scope, however it is left.

#include "database/core/values/OdDbFilerController.h"

class OdDwgFlagScope {
public:
  explicit OdDwgFlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
  ~OdDwgFlagScope() { m_flag = false; }
  OdDwgFlagScope(const OdDwgFlagScope&) = delete;
  OdDwgFlagScope& operator=(const OdDwgFlagScope&) = delete;

private:
  bool& m_flag;
};

class OdDwgProgressScope {
public:
  explicit OdDwgProgressScope(OdDbFilerController* controller) : m_pController(controller) {}
  ~OdDwgProgressScope() { m_pController->stopProgress(); }
  OdDwgProgressScope(const OdDwgProgressScope&) = delete;
  OdDwgProgressScope& operator=(const OdDwgProgressScope&) = delete;

private:
  OdDbFilerController* m_pController;
};
