#pragma once
// OdGiDrawableImpl: the plain drawable outside a database (a transient drawable of a tool): no id,
// and a graphics node slot set only through the node setter.

#include "graphics/vectorise/OdGiDrawable.h"

template <class T = OdGiDrawable>
class OdGiDrawableImpl : public T {
public:
  bool isPersistent() const override { return false; }
  OdDbStub* id() const override { return nullptr; }
  void setGsNode(OdGsCache* gsNode) override { m_gsNode = gsNode; }
  OdGsCache* gsNode() const override { return m_gsNode; }

private:
  OdGsCache* m_gsNode = nullptr;
};
