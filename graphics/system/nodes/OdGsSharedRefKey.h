#pragma once
// SharedRefKey: what block references must have in common to share one cached copy of their
// block's contents: the root block of the update pass, the reference's effective traits and its
// scale factors. Keys order a block node's shared definitions.

#include "runtime/OdTypes.h"

class OdDbStub;
struct OdGiSubEntityTraitsValues;

struct SharedRefKey {
  OdDbStub* rootBlockId = nullptr;
  OdDbStub* layer = nullptr;
  OdDbStub* linetype = nullptr;
  OdUInt32 color = 0;
  OdInt32 lineweight = 0;
  double linetypeScale = 1.0;
  OdInt32 plotStyleNameType = 2;
  OdDbStub* plotStyleId = nullptr;
  OdDbStub* material = nullptr;
  OdUInt32 transparency = 0;
  double scaleX = 1.0;
  double scaleY = 1.0;
  double scaleZ = 1.0;

  // The key of a reference drawn with the traits and scale factors; the plot-style fields take
  // the traits' values only while plotting (else 2 and none).
  static SharedRefKey make(OdDbStub* rootBlockId, const OdGiSubEntityTraitsValues& traits,
                           bool plotting, double scaleX, double scaleY, double scaleZ);

  // Ids, colour, material and transparency unsigned, lineweight signed; then the linetype scale
  // and the scales, equal within 1e-10; then the plot-style name type (signed) and id.
  bool operator<(const SharedRefKey& other) const noexcept;
};
