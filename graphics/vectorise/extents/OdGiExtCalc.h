#pragma once
// OdGiExtCalc: measures drawables by letting them draw themselves into a full base vectoriser
// whose conveyor ends in an extents accumulator, so every primitive is measured after the
// model-to-view stage has carried it. The traits are taken as the drawable sets them (nothing
// is resolved), there is no visibility test, and a drawable's setExtents stops the measuring of
// that drawable. Used on the stack as OdStaticRxObject<OdGiExtCalc>; the vectorisation module
// must be loaded (OdError 254 otherwise).

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/extents/OdGiExtAccum.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"

class OdGiExtCalc : public OdGiBaseVectorizer {
public:
  OdGiExtCalc();
  ~OdGiExtCalc() override;

  OdGiRegenType regenType() const override;
  // Whether the current drawable set its extents.
  bool regenAbort() const override;
  // Null installs the dummy context; the vectoriser becomes the draw context of the
  // model-to-view stage and of the accumulator.
  void setContext(OdGiContext* context) override;
  void affectTraits(const OdGiSubEntityTraitsValues* source,
                    OdGiSubEntityTraitsValues& traits) override;
  const OdGiSubEntityTraitsValues& effectiveTraits() const override;
  // The drawable's attributes, then its world draw; no visibility test, no viewport draw.
  void draw(const OdGiDrawable* drawable) override;
  // The two points measured as a polyline; the rest of the current drawable is not measured.
  void setExtents(const OdGeExtents3d& extents) override;
  // Grows the box by everything measured so far.
  void getExtents(OdGeExtents3d& extents) const;
  OdGiExtAccum& accumulator() const { return *m_pAccumulator; }

private:
  bool m_extentsSet = false;
  OdGiExtAccumPtr m_pAccumulator;
};
