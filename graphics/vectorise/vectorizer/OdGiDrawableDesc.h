#pragma once
// Descriptors of the drawables being drawn, one per nesting level, innermost first.
// OdGiLocalDrawableDesc lives on the stack of the vectoriser's draw: it makes itself the current
// descriptor for its lifetime and puts its parent back when it goes, on every way out.

#include "graphics/vectorise/OdGiPathNode.h"

class OdGiDrawable;

struct OdGiDrawableDesc {
  // Bits of the selection flag word, read and written by the selection nodes.
  enum SelectionFlags : OdUInt32 {
    kSelected = 0x1,       // selected or finished: the rest of the drawable is skipped
    kHit = 0x2,            // a hit was found (window selections: the drawable is out)
    kWindowHit = 0x4,      // set with kHit by window selections
    kReached = 0x8,        // geometry of the drawable reached the node
    kReachedNow = 0x10,    // the same, cleared again while the drawable is drawn
    kStopSelection = 0x20, // the reactor asked to stop
    kReportAlways = 0x40,  // report the drawable when it is finished
  };

  virtual ~OdGiDrawableDesc() = default;

  // The enclosing drawable's descriptor; null at top level.
  OdGiDrawableDesc* m_pParent = nullptr;
  // The drawable's id; null for a drawable outside a database.
  OdDbStub* m_persistId = nullptr;
  const OdGiDrawable* m_pDrawable = nullptr;
  // The drawable's setAttributes answer (OdGiDrawable::AttributeFlags).
  OdUInt32 m_nDrawableFlags = 0;
  // SelectionFlags; writable through a const descriptor (the nodes see it so).
  mutable OdUInt32 m_nSelectionFlags = 0;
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
