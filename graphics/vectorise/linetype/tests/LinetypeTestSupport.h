#pragma once
// Shared pieces of the linetype tests: linetype and text style drawables scripted through their
// traits, and a fixture with a started vectorisation module, a drawing context that opens them,
// a conveyor context and a recording destination.

#include "graphics/vectorise/OdGiLinetype.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

// A dash of a pattern.
inline OdGiLinetypeDashEntry odTestDash(double length) {
  OdGiLinetypeDashEntry dash;
  dash.m_length = length;
  return dash;
}

// A linetype drawable that hands the dashes (and the pattern length when given) to linetype
// traits and answers the flags.
inline OdTestDrawablePtr odTestLinetypeDrawable(const OdGiLinetypeDashEntryArray& dashes,
                                                OdUInt32 flags = 0, double patternLength = 0.0) {
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_setAttributes = [dashes, flags, patternLength](OdGiDrawableTraits* traits) {
    if (const OdGiLinetypeTraitsPtr linetype = OdGiLinetypeTraits::cast(traits)) {
      linetype->setDashes(dashes);
      linetype->setPatternLength(patternLength);
    }
    return flags;
  };
  return drawable;
}

inline OdTestDrawablePtr odTestLinetypeDrawable(std::initializer_list<double> lengths,
                                                OdUInt32 flags = 0) {
  OdGiLinetypeDashEntryArray dashes;
  for (double length : lengths)
    dashes.append(odTestDash(length));
  return odTestLinetypeDrawable(dashes, flags);
}

// A text style drawable that sets the style.
inline OdTestDrawablePtr odTestTextStyleDrawable(const OdGiTextStyle& style) {
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_setAttributes = [style](OdGiDrawableTraits* traits) {
    if (const OdGiTextStyleTraitsPtr styleTraits = OdGiTextStyleTraits::cast(traits))
      styleTraits->setTextStyle(style);
    return OdUInt32(0);
  };
  return drawable;
}

class OdTestLinetypeFixture : public ::testing::Test {
protected:
  OdTestLinetypeFixture() {
    m_drawContext.m_pContext = &m_context;
    m_drawContext.m_pView = &m_view;
    m_deviations.resize(5, 0.01);
  }

  void addDrawable(std::uintptr_t number, const OdGiDrawablePtr& drawable) {
    m_context.m_drawables[odTestStub(number)] = drawable;
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdTestGsView> m_view;
  OdTestConveyorContext m_drawContext;
  OdGeDoubleArray m_deviations;
  OdTestConveyorRecorder m_dest;
  OdGiConveyorEntryPoint m_source;
};
