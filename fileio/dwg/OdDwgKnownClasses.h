#pragma once
// The class records that drawings of 2004 to 2013 list in their classes section, as the test
// drawings hold them. A recover whose classes section is damaged gives the objects of a type
// number whose record it lost the one of these that their records confirm
// (OdDwgClassListRebuild).

#include "runtime/OdTypes.h"

#include <cstddef>

struct OdDwgKnownClass {
  const OdChar* className;
  const OdChar* dxfName;
  const OdChar* appName;
  OdUInt16 proxyFlags;
  bool isEntity;
};

// The known classes: first the 17 that most drawings list under the numbers 500 to 516 in this
// order, then the others by the number drawings usually give them.
const OdDwgKnownClass* oddwgKnownClasses(std::size_t& count);
// The number of the known classes that most drawings list first, from 500 on.
constexpr std::size_t kOdDwgStandardClassCount = 17;
