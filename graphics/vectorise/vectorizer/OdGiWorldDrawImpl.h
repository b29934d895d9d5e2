#pragma once
// Bases of objects that are at once a draw and its geometry. OdGiWorldDraw_ answers its
// geometry() with itself as OdGiWorldGeometry, OdGiViewportDraw_ with itself as
// OdGiViewportGeometry, so that one object can derive from both (the two geometry() operations
// live in separate branches). OdGiWorldDrawImpl adds the sub-entity traits interface with the
// record of the traits as set and the drawing context.

#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"

class OdGiWorldDraw_ : public OdGiWorldDraw, public OdGiWorldGeometry {
public:
  OdGiWorldGeometry& geometry() const override { return const_cast<OdGiWorldDraw_&>(*this); }
};

class OdGiViewportDraw_ : public OdGiViewportDraw, public OdGiViewportGeometry {
public:
  OdGiViewportGeometry& geometry() const override { return const_cast<OdGiViewportDraw_&>(*this); }
};

class OdGiWorldDrawImpl : public OdGiWorldDraw_, public OdGiSubEntityTraits {
public:
  OdGiContext* context() const override { return m_pDrawContext; }

protected:
  OdGiWorldDrawImpl();

  // The traits as the current drawable set them.
  OdGiSubEntityTraitsValues m_entityTraitsData;
  // Never null: a vectoriser without a context of its own uses odgiDummyContext.
  OdGiContext* m_pDrawContext;
};
