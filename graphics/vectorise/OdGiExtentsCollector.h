#pragma once
// OdGiExtentsCollector: the least vectoriser that measures drawables. It gives them a world draw
// whose geometry only grows a box by what is drawn (in world coordinates, through the model
// transforms pushed meanwhile), and a context bound to a database.
//
// Infinite primitives (rays, xlines) add nothing. A collector lives on the caller's stack; its
// drawing objects count no references.

#include "runtime/OdTypes.h"

#include <memory>

class OdGeExtents3d;
class OdGiContext;
class OdGiDrawable;
class OdGiWorldDraw;
class OdRxObject;

class OdGiExtentsCollector {
public:
  // The database the context reports (may be null).
  explicit OdGiExtentsCollector(OdRxObject* database = nullptr);
  ~OdGiExtentsCollector();
  OdGiExtentsCollector(const OdGiExtentsCollector&) = delete;
  OdGiExtentsCollector& operator=(const OdGiExtentsCollector&) = delete;

  // Asks the drawable for its attributes, then lets it draw itself into the world draw.
  void draw(const OdGiDrawable* drawable);
  // The box of everything drawn so far; empty (invalid) while nothing was drawn.
  const OdGeExtents3d& extents() const;
  // Empties the box.
  void resetExtents();

  OdGiWorldDraw& worldDraw();
  OdGiContext& context();

private:
  class Impl;
  std::unique_ptr<Impl> m_pImpl;
};
