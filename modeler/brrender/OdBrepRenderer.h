#pragma once
// The brep renderer: draws a solid's boundary representation in one of five modes through the
// drawing interfaces, and view silhouettes from its render cache.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

class OdBrBrep;
class OdGeMatrix3d;
class OdGiCommonDraw;
class OdGiViewportDraw;
struct wrRenderParams;

class OdBrepRenderer {
public:
  // Bits of drawBrep's mode word; the first set one in the order 4, 16, 1, 8, 2 is drawn.
  enum DrawMode : OdUInt32 {
    kDrawIsolines = 1,        // isolines of every face, counts from the drawing context
    kDrawEdges = 2,           // every edge of the brep as a curve
    kDrawShells = 4,          // shaded shells, then the free edges
    kDrawOrderedEdges = 8,    // the edges of every face, loop by loop, as the loops run
    kDrawSurfaceIsolines = 16 // isolines of every face, counts from the caller's pair
  };

  virtual ~OdBrepRenderer() = default;
  // The brep to draw; not owned.
  virtual void attachBrep(const OdBrBrep* brep) = 0;
  virtual void enableCache() = 0;
  virtual void disableCache(bool dropCache) = 0;
  virtual bool isCacheEnabled() const = 0;
  // The parameter record, read at every draw; not owned; null: the defaults.
  virtual void setRenderParams(const wrRenderParams* params) = 0;
  virtual const wrRenderParams* renderParams() const = 0;
  // Draws in the selected mode. isolineCounts, when given, points to the u and v counts. True
  // also when there is nothing to draw; false for a mode word without any of the five bits.
  virtual bool drawBrep(OdGiCommonDraw* draw, OdUInt32 modeFlags,
                        const OdInt32* isolineCounts = nullptr) = 0;
  virtual bool drawViewSilhouettes(OdGiViewportDraw* viewportDraw) = 0;
  // What the last drawBrep left out of damaged topology (faces whose loops, or shells whose face
  // chains, circle short of their start), in words for the user; empty when it left out nothing.
  // The renderer reports and never warns: the caller knows whom to tell.
  virtual OdString damageReport() const = 0;
  virtual void transformCache(const OdGeMatrix3d& matrix) = 0;
};
