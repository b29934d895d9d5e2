#pragma once
// A drawable-path element built on the stack for a node or a drawable and its container, for
// the region invalidation of views. The caller keeps the drawables alive while it lives.

#include "graphics/vectorise/OdGiPathNode.h"

class PathNodeFromCache : public OdGiPathNode {
public:
  PathNodeFromCache(OdDbStub* drawableId, const OdGiDrawable* drawable,
                    const OdGiPathNode* parent = nullptr)
      : m_pParent(parent), m_pDrawableId(drawableId), m_pDrawable(drawable) {}

  const OdGiPathNode* parent() const override { return m_pParent; }
  OdDbStub* persistentDrawableId() const override { return m_pDrawableId; }
  const OdGiDrawable* transientDrawable() const override { return m_pDrawable; }
  OdGsMarker selectionMarker() const override { return -1; }
  void setParent(const OdGiPathNode* parent) { m_pParent = parent; }

private:
  const OdGiPathNode* m_pParent;
  OdDbStub* m_pDrawableId;
  const OdGiDrawable* m_pDrawable;
};
