#pragma once
// Starts the engine with the database module for the life of a scope, on the run time's test
// system services.

#include "database/services/OdDwgModule.h"

#include "runtime/testsupport/TestSupport.h"

#include <functional>

class DbEngineScope {
public:
  DbEngineScope() { oddbStartEngine(&OdTestServicesScope::services()); }
  ~DbEngineScope() {
    try {
      oddbStopEngine();
    } catch (const OdError& error) {
      ADD_FAILURE() << "oddbStopEngine failed: code " << static_cast<int>(error.code());
    }
  }
  DbEngineScope(const DbEngineScope&) = delete;
  DbEngineScope& operator=(const DbEngineScope&) = delete;
};

inline OdResult dbErrorCodeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}
