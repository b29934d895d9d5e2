#pragma once
// Awareness flags: the view properties a recording depends on. Comparing two view-properties
// records of a model gives the same bits.

#include "runtime/OdTypes.h"

enum OdGsAwareFlags : OdUInt32 {
  kAwareViewport = 0x1,
  kAwareRegenType = 0x2,
  kAwareRenderMode = 0x4,
  kAwareWorldToEye = 0x8,
  kAwarePerspective = 0x10,
  kAwareDeviation0 = 0x40, // deviation of type n: kAwareDeviation0 << n, n from 0 to 4
  kAwareDeviation1 = 0x80,
  kAwareDeviation2 = 0x100,
  kAwareDeviation3 = 0x200,
  kAwareDeviation4 = 0x400,
  kAwareCameraLocation = 0x800,
  kAwareCameraTarget = 0x1000,
  kAwareCameraUpVector = 0x2000,
  kAwareViewDirection = 0x4000,
  kAwareViewportCorners = 0x8000,
  kAwareClipPlanes = 0x10000,
  kAwareFrozenLayers = 0x20000,
  kAwareLinetypeScale = 0x40000,
  kAwareRegenOption = 0x80000,
  kAwareNoReuse = 0x100000,
  kAwareModelTransform = 0x200000,
  kAwareUnbounded = 0x400000,
  kAwareSectionable = 0x800000,
  kAwareViewModule = 0x1000000,
  // Everything changed in a viewport.
  kAwareEverything = 0x1FFFFFF,
};
