#pragma once
// Shared pieces of the linetype tests: linetype and text style drawables scripted through their
// traits, and a fixture with a started vectorisation module, a drawing context that opens them,
// a conveyor context and a recording destination.

#include "graphics/vectorise/OdGiLinetype.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/linetype/OdGiDgLinetyper.h"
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

// A gap of a stroke pattern.
inline OdGiDgStroke odTestGap(double length, OdUInt32 flags = 0) {
  OdGiDgStroke stroke;
  stroke.m_flags = flags;
  stroke.m_length = length;
  return stroke;
}

// A stroke pattern laid normally (a non-zero length) of the strokes.
inline OdGiDgStrokePattern odTestPattern(std::initializer_list<OdGiDgStroke> strokes,
                                         OdUInt32 flags = 0) {
  OdGiDgStrokePattern pattern;
  pattern.m_flags = flags;
  pattern.m_length = 1.0;
  for (const OdGiDgStroke& stroke : strokes)
    pattern.m_strokes.append(stroke);
  return pattern;
}

// A linetype drawable marked complex (0x80000) that fills complex linetype traits with the
// patterns and the record's pattern length.
inline OdTestDrawablePtr odTestComplexLinetype(std::initializer_list<OdGiDgStrokePattern> list,
                                               double patternLength = 0.0) {
  OdGiDgStrokePatternArray patterns;
  for (const OdGiDgStrokePattern& pattern : list)
    patterns.append(pattern);
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_setAttributes = [patterns, patternLength](OdGiDrawableTraits* traits) {
    if (const OdGiDgLinetypeTraitsPtr dg = OdGiDgLinetypeTraits::cast(traits)) {
      dg->setStrokePatterns(patterns);
      dg->setPatternLength(patternLength);
    }
    return OdUInt32(OdGiLinetyper::kComplex);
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

  // Binds the node to the draw context and deviations, its output to m_dest and m_source to its
  // input.
  void wire(OdGiLinetyper& node) {
    node.setDrawContext(&m_drawContext);
    node.setDeviation(m_deviations);
    node.output().setDestGeometry(m_dest);
    node.input().addSourceNode(m_source);
  }
  void line(double length, const OdGeVector3d* normal = &OdGeVector3d::kZAxis) {
    const OdGePoint3d points[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(length, 0, 0)};
    m_source.destGeometry().polylineProc(2, points, normal, nullptr, -1);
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
