#pragma once
// OdRxOverrule: the root of the overrules, objects that take over operations of the classes they
// are attached to. Overruling is switched off engine-wide, so every operation takes its own
// class's implementation.

#include "runtime/RxObject.h"

class OdRxOverrule : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdRxOverrule);

public:
  // Whether operations consult the overrule chains of their classes' descriptors: false.
  static bool isOverruling();
};
