#pragma once
// Descriptors of the drawables being drawn, one per nesting level, innermost first.
// OdGiLocalDrawableDesc lives on the stack of the vectoriser's draw: it makes itself the current
// descriptor for its lifetime and puts its parent back when it goes, on every way out.

#include "graphics/vectorise/OdGiPathNode.h"

class OdGiDrawable;

struct OdGiDrawableDesc {
  virtual ~OdGiDrawableDesc() = default;

  // The enclosing drawable's descriptor; null at top level.
  OdGiDrawableDesc* m_pParent = nullptr;
  // The drawable's id; null for a drawable outside a database.
  OdDbStub* m_persistId = nullptr;
  const OdGiDrawable* m_pDrawable = nullptr;
  // The drawable's setAttributes answer (OdGiDrawable::AttributeFlags).
  OdUInt32 m_nDrawableFlags = 0;
  OdUInt32 m_nReserved = 0;
};

class OdGiLocalDrawableDesc : public OdGiDrawableDesc, public OdGiPathNode {
public:
  // Takes the slot's descriptor as parent and puts itself in the slot.
  explicit OdGiLocalDrawableDesc(OdGiDrawableDesc*& currentSlot);
  ~OdGiLocalDrawableDesc() override;
  OdGiLocalDrawableDesc(const OdGiLocalDrawableDesc&) = delete;
  OdGiLocalDrawableDesc& operator=(const OdGiLocalDrawableDesc&) = delete;

  const OdGiPathNode* parent() const override;
  OdDbStub* persistentDrawableId() const override { return m_persistId; }
  const OdGiDrawable* transientDrawable() const override {
    return m_persistId ? nullptr : m_pDrawable;
  }
  OdGsMarker selectionMarker() const override { return m_selectionMarker; }

  OdGsMarker m_selectionMarker = -1;

private:
  OdGiDrawableDesc*& m_currentSlot;
};
