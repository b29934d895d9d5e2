#pragma once
// OdGiDrawableOverrule: takes over the draw operations of the drawables of the classes it is
// attached to (OdRxOverrule::addOverrule with kOverruleKind). Each operation hands on to the next
// overrule of the class's chain and, after the last, to the drawable's own sub-operation; an
// override may do either, both or neither.

#include "runtime/objects/RxOverrule.h"

class OdGiDrawable;
class OdGiDrawableTraits;
class OdGiViewportDraw;
class OdGiWorldDraw;

class OdGiDrawableOverrule : public OdRxOverrule {
  OD_RX_DECLARE_CLASS(OdGiDrawableOverrule);

public:
  // The chain of a class descriptor that holds its drawable overrules, beside the object (1) and
  // properties (2) overrules of the database.
  static constexpr int kOverruleKind = 0;

  virtual OdUInt32 setAttributes(const OdGiDrawable* drawable, OdGiDrawableTraits* traits);
  virtual bool worldDraw(const OdGiDrawable* drawable, OdGiWorldDraw* worldDraw);
  virtual void viewportDraw(const OdGiDrawable* drawable, OdGiViewportDraw* viewportDraw);
  virtual OdUInt32 viewportDrawFlags(const OdGiDrawable* drawable, OdGiViewportDraw* viewportDraw);
  virtual OdUInt32 regenFlags(const OdGiDrawable* drawable);

  // The chain entry after this overrule, stored by the dispatch before each call (null: the
  // drawable's own operation comes next).
  void setNextEntry(const OdRxOverruleNode* next) noexcept { m_pNext = next; }
  const OdRxOverruleNode* nextEntry() const noexcept { return m_pNext; }

  // The head of the drawable's class chain while overruling is on, with its next entry stored;
  // null when overruling is off or the class has no drawable overrule.
  static OdGiDrawableOverrule* first(const OdGiDrawable* drawable);

private:
  // The overrule of the next entry with its own next entry stored; null after the last.
  OdGiDrawableOverrule* next() const;

  const OdRxOverruleNode* m_pNext = nullptr;
};
