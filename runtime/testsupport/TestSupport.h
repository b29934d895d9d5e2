#pragma once
// Test helpers of the runtime: system services with the real message lookup, a scope that brings
// up the run-time pieces that the start-up will own, and a GoogleTest printer for OdError.

#include "runtime/containers/RxDictionary.h"
#include "runtime/internal/RxInit.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxInit.h"
#include "runtime/system/RxModule.h"
#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// Messages formatted exactly as the host's services will format them; modules found in the
// static module table; warnings kept for the tests to read.
class OdTestSystemServices : public OdRxSystemServices {
public:
  using OdRxSystemServices::formatMessage;
  using OdRxSystemServices::warning;

  OdString formatMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount) override {
    return odrxFormatResultMessage(code, args, argCount);
  }
  OdRxModule* loadModuleLib(const OdString& moduleName, bool silent) override {
    const OdRxStaticModuleEntry* entry = odrxFindStaticModule(moduleName);
    if (entry && entry->entryPoint)
      return entry->entryPoint(moduleName);
    if (!silent)
      throw OdError_FileNotFound(moduleName);
    return nullptr;
  }
  void unloadModuleLib(OdRxModule* module) override { module->deleteModule(); }
  OdString appModuleName(const OdString& applicationName) override {
    OdString name = applicationName;
    name.trimLeadingSpaces();
    name.trimTrailingSpaces();
    name += u".tx";
    return name;
  }
  void warning(const char*, const OdString& text) override { m_warnings.push_back(text); }

  std::vector<OdString> m_warnings;
};

// Installs the test system services, or the given ones, for the life of the scope.
class OdTestServicesScope {
public:
  OdTestServicesScope() : OdTestServicesScope(&services()) {}
  explicit OdTestServicesScope(OdRxSystemServices* installed) : m_previous(odrxSystemServices()) {
    odrxSetSystemServices(installed);
  }
  ~OdTestServicesScope() { odrxSetSystemServices(m_previous); }
  OdTestServicesScope(const OdTestServicesScope&) = delete;
  OdTestServicesScope& operator=(const OdTestServicesScope&) = delete;

  static OdRxSystemServices& services() {
    static OdStaticRxObject<OdTestSystemServices> instance;
    return instance;
  }

private:
  OdRxSystemServices* m_previous;
};

// Brings up what the run-time start-up will: the system services, the run time's own classes of
// the first group (registered before the class dictionary exists), then the class dictionary made
// by the same call the start-up uses. Undone in reverse.
class OdTestRuntimeScope {
public:
  OdTestRuntimeScope() {
    OdRxClass::rxInit();
    OdRxIterator::rxInit();
    OdRxDictionaryIterator::rxInit();
    OdRxDictionary::rxInit();
    OdRxModule::rxInit();
    m_classDictionary = odrxCreateSyncDictionary();
    odrxSetClassDictionary(m_classDictionary.get());
  }
  ~OdTestRuntimeScope() {
    odrxSetClassDictionary(nullptr);
    m_classDictionary.release();
    OdRxModule::rxUninit();
    OdRxDictionary::rxUninit();
    OdRxDictionaryIterator::rxUninit();
    OdRxIterator::rxUninit();
    OdRxClass::rxUninit();
  }
  OdTestRuntimeScope(const OdTestRuntimeScope&) = delete;
  OdTestRuntimeScope& operator=(const OdTestRuntimeScope&) = delete;

  OdRxDictionary* classDictionary() const { return m_classDictionary.get(); }

private:
  OdTestServicesScope m_services;
  OdRxDictionaryPtr m_classDictionary;
};

// Starts the run time on the test services for the life of the scope and stops it at the end; a
// stop that fails there is a test failure.
class OdTestStartedRuntime {
public:
  OdTestStartedRuntime() { odrxStartRuntime(&OdTestServicesScope::services()); }
  ~OdTestStartedRuntime() {
    try {
      odrxStopRuntime();
    } catch (const OdError& error) {
      ADD_FAILURE() << "odrxStopRuntime failed: code " << static_cast<int>(error.code());
    }
  }
  OdTestStartedRuntime(const OdTestStartedRuntime&) = delete;
  OdTestStartedRuntime& operator=(const OdTestStartedRuntime&) = delete;

  static OdTestSystemServices& services() {
    return static_cast<OdTestSystemServices&>(OdTestServicesScope::services());
  }
};

// UTF-16 text for test output: ASCII as it is, every other code unit as \uXXXX.
inline std::string odTestPrintable(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i) {
    const OdChar unit = text.charAt(i);
    if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
      out += escape;
    }
  }
  return out;
}

inline void PrintTo(const OdString& text, std::ostream* os) {
  *os << '"' << odTestPrintable(text) << '"';
}

inline void PrintTo(const OdError& error, std::ostream* os) {
  *os << "OdError(" << static_cast<int>(error.code());
  try {
    *os << ", \"" << odTestPrintable(error.description()) << "\")";
  } catch (const OdError&) {
    *os << ", no description)";
  }
}
