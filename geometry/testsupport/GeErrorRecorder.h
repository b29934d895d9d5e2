#pragma once
// Test support: replaces the geometry error hook by one that records the codes and returns, and
// restores the previous hook when it goes out of scope.

#include "geometry/values/OdGeContext.h"

#include <vector>

class GeErrorRecorder {
public:
  GeErrorRecorder() : m_saved(OdGeContext::errorFunc) {
    codes().clear();
    OdGeContext::errorFunc = &record;
  }
  ~GeErrorRecorder() { OdGeContext::errorFunc = m_saved; }
  GeErrorRecorder(const GeErrorRecorder&) = delete;
  GeErrorRecorder& operator=(const GeErrorRecorder&) = delete;

  static std::vector<OdResult>& codes() {
    static std::vector<OdResult> recorded;
    return recorded;
  }

private:
  static void record(OdResult code) { codes().push_back(code); }

  OdGeErrorFunc m_saved;
};
