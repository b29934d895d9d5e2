#pragma once
// What a static object of another file saw of the engine's globals while it was being built.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

struct GlobalsSeenAtStaticInit {
  OdString rootClassName;
  bool emptyStringIsEmpty = false;
  OdInt32 emptyStringCount = 0;
  bool emptyStringSharesTheEmptyBlock = false;
  OdInt32 emptyArrayBufferCount = 0;
  OdUInt32 emptyArrayCapacity = 1;
  int emptyArrayGrowBy = 0;
  bool emptyAnsiStringIsEmpty = false;
  OdString layerZeroCopy;
  bool layerZeroCopyIsIndependent = false;
  bool modelSpaceMatches = false;
};

const GlobalsSeenAtStaticInit& globalsSeenAtStaticInit();

// The count field of a string's block, which OdString keeps to itself.
OdInt32 stringBlockCount(const OdString& text);
