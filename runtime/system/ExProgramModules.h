#pragma once
// The module table of each program (the viewer and every tool): the program's own modules, then
// those every program holds, then the ending pair. "ThreadPool" is one of the latter: it gives the
// loads and regenerations their threads.

#include "runtime/system/ExThreadPoolModule.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <array>

template <class... Entries>
constexpr std::array<OdRxStaticModuleEntry, sizeof...(Entries) + 2>
exProgramModuleTable(const Entries&... own) {
  return {OdRxStaticModuleEntry(own)...,
          OdRxStaticModuleEntry{ExThreadPoolModule::kModuleName, &ExThreadPoolModule::createModule},
          OdRxStaticModuleEntry{nullptr, nullptr}};
}
