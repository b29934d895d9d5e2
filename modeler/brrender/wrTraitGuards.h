#pragma once
// Scoped guards of the drawing traits: each restores in its destructor what it changed, also
// while an exception passes; the destructors do not throw.

#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"

class OdBrBrep;
class OdBrEdge;
class OdBrFace;
class OdDbStub;
class OdGeMatrix3d;
class OdGiCommonDraw;
class OdGiGeometry;
class OdGiSubEntityTraits;

// Saves the traits' material and mapper; restores both (no mapper when none was saved).
class AutoMaterial {
public:
  // A null draw makes a guard that does nothing.
  explicit AutoMaterial(const OdGiCommonDraw* draw);
  ~AutoMaterial();
  AutoMaterial(const AutoMaterial&) = delete;
  AutoMaterial& operator=(const AutoMaterial&) = delete;

private:
  const OdGiCommonDraw* m_pDraw;
  OdDbStub* m_material = nullptr;
  OdGiMapper m_mapper;
  bool m_hasMapper = false;
};

// Pushes a model transform and pops it again.
class AutoModelTransform {
public:
  // The brep's body transformation, when it has one (nothing for a null geometry).
  AutoModelTransform(const OdBrBrep& brep, OdGiGeometry* geometry);
  // The matrix unless it is the identity within the default tolerance.
  AutoModelTransform(const OdGeMatrix3d& matrix, OdGiGeometry* geometry);
  ~AutoModelTransform();
  AutoModelTransform(const AutoModelTransform&) = delete;
  AutoModelTransform& operator=(const AutoModelTransform&) = delete;

private:
  OdGiGeometry* m_pPushed = nullptr;
};

// Sets the colour of an edge, a face or a given colour and restores the previous one.
class AutoTrueColor {
public:
  AutoTrueColor(const OdBrEdge& edge, OdGiSubEntityTraits& traits);
  AutoTrueColor(const OdBrFace& face, OdGiSubEntityTraits& traits);
  // Nothing for the colour "none" (method 200, or by index with index 257).
  AutoTrueColor(const OdCmPackedColor& color, OdGiSubEntityTraits& traits);
  ~AutoTrueColor();
  AutoTrueColor(const AutoTrueColor&) = delete;
  AutoTrueColor& operator=(const AutoTrueColor&) = delete;

  // Method 200, or method 195 with index 257.
  static bool isNone(const OdCmPackedColor& color);

private:
  void apply(const OdCmPackedColor& color);

  OdGiSubEntityTraits& m_traits;
  OdCmPackedColor m_saved{OdUInt32(OdCmPackedColor::kNone) << 24};
};

// Sets the face's material (the id the drawing context gives for its 64-bit handle; null without
// a database) and mapper (its tiling for both directions) on the draw's traits, when the face
// has them. Nothing for a null draw.
void wrSetFaceMaterial(const OdGiCommonDraw* draw, const OdBrFace& face);
