/*
 * Stands between a conveyor node and another context, passing calls through one stored pointer so
 * that a derived class can change single answers. Nothing is cached, so a forwarded call sees the
 * present state of the wrapped context. The pointer has to be set before the first such call,
 * since the forwarders dereference it without a test.
 */
#pragma once
// OdGiConveyorContextWrapper: a conveyor context that hands every question on to another one.
// Nodes that must show their inner stages a slightly different context derive from it and
// override what differs. Without a wrapped context it must not be asked.

#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"

class OdGiConveyorContextWrapper : public OdGiConveyorContext {
public:
  // Keeps a plain pointer and takes no ownership, so the context must stay alive while this
  // wrapper is asked.
  void setOriginalContext(OdGiConveyorContext* context) { m_pContext = context; }
  OdGiConveyorContext* originalContext() const { return m_pContext; }

  OdGiContext* giContext() const override { return m_pContext->giContext(); }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_pContext->subEntityTraits(); }
  const OdGiSubEntityTraitsValues& effectiveTraits() const override {
    return m_pContext->effectiveTraits();
  }
  // The call lands on the wrapped context itself, so the new traits are not private to the users
  // of this wrapper.
  const OdGiSubEntityTraitsValues&
  setEffectiveTraits(const OdGiSubEntityTraitsValues& traits,
                     const OdGeVector3d* fillNormal = nullptr) override {
    return m_pContext->setEffectiveTraits(traits, fillNormal);
  }
  // Forwarded, not computed from this object's effectiveTraits as the base would do: a subclass
  // that overrides effectiveTraits alone does not alter this answer.
  bool effectivelyVisible() const override { return m_pContext->effectivelyVisible(); }
  const OdGiDrawableDesc* currentDrawableDesc() const override {
    return m_pContext->currentDrawableDesc();
  }
  const OdGiDrawable* currentDrawable() const override { return m_pContext->currentDrawable(); }
  const OdGiViewport* giViewport() const override { return m_pContext->giViewport(); }
  const OdGsView* gsView() const override { return m_pContext->gsView(); }
  void onTraitsModified() override { m_pContext->onTraitsModified(); }
  void onTextProcessing(const OdGePoint3d& position, const OdGeVector3d& direction,
                        const OdGeVector3d& upVector) override {
    m_pContext->onTextProcessing(position, direction, upVector);
  }
  bool regenAbort() const override { return m_pContext->regenAbort(); }
  const OdGiPathNode* currentDrawablePath() const override {
    return m_pContext->currentDrawablePath();
  }
  const OdGiDeviation& worldDeviation() const override { return m_pContext->worldDeviation(); }
  const OdGiDeviation& modelDeviation() const override { return m_pContext->modelDeviation(); }
  const OdGiDeviation& eyeDeviation() const override { return m_pContext->eyeDeviation(); }
  OdUInt32 drawContextFlags() const override { return m_pContext->drawContextFlags(); }

private:
  OdGiConveyorContext* m_pContext = nullptr;
};
