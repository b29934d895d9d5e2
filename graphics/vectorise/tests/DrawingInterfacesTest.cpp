/*
 * Checks the class descriptors of the drawing interfaces in two ways. A table compares each
 * descriptor's name and parent with what is expected, and a stub traits object is then cast from a
 * base pointer to see that the class tree is really followed. Both tests start a run time first,
 * since the descriptors are read from it.
 */
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Overrides the setters with empty bodies so that an object can be made; auxMode is the one method
// with an answer to check.
class NullTraits : public OdGiSubEntityTraits {
public:
  OdUInt32 auxMode() const override { return kWantsPlotStyle; }
  void setTrueColor(const OdCmPackedColor&) override {}
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub*) override {}
  void setLineWeight(OdDb::LineWeight) override {}
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setTransparency(const OdCmPackedTransparency&) override {}
  void setPlotStyleName(OdDb::PlotStyleNameType, OdDbStub*) override {}
  void setMaterial(OdDbStub*) override {}
  void setMapper(const OdGiMapper*) override {}
  void setShadowFlags(OdUInt8) override {}
  void setFillType(OdGiFillType) override {}
  void setFillPlane(const OdGeVector3d*) override {}
};

TEST(DrawingInterfaces, DescriptorsAreTheRuntimeSlotsWithTheirParents) {
  OdTestStartedRuntime runtime;
  struct Row {
    OdRxClass* descriptor;
    const OdChar* name;
    OdRxClass* parent;
  };
  // The table is filled after the run time has started, because the descriptors are read at this
  // point. Parents are held as pointers, so the check is for the same descriptor object, not just
  // an equal name.
  const Row rows[] = {
      {OdGiDrawableTraits::classDescriptor(), u"OdGiDrawableTraits", OdRxObject::classDescriptor()},
      {OdGiSubEntityTraits::classDescriptor(), u"OdGiSubEntityTraits",
       OdGiDrawableTraits::classDescriptor()},
      {OdGiGeometry::classDescriptor(), u"OdGiGeometry", OdRxObject::classDescriptor()},
      {OdGiWorldGeometry::classDescriptor(), u"OdGiWorldGeometry", OdGiGeometry::classDescriptor()},
      {OdGiViewportGeometry::classDescriptor(), u"OdGiViewportGeometry",
       OdGiGeometry::classDescriptor()},
      {OdGiCommonDraw::classDescriptor(), u"OdGiCommonDraw", OdRxObject::classDescriptor()},
      {OdGiWorldDraw::classDescriptor(), u"OdGiWorldDraw", OdGiCommonDraw::classDescriptor()},
      {OdGiViewportDraw::classDescriptor(), u"OdGiViewportDraw", OdGiCommonDraw::classDescriptor()},
      {OdGiViewport::classDescriptor(), u"OdGiViewport", OdRxObject::classDescriptor()},
      {OdGiContext::classDescriptor(), u"OdGiContext", OdRxObject::classDescriptor()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    // Stops the test on null, as the next lines dereference the descriptor.
    ASSERT_NE(row.descriptor, nullptr);
    EXPECT_EQ(row.descriptor->name(), OdString(row.name));
    EXPECT_EQ(row.descriptor->parentClass(), row.parent);
  }
}

TEST(DrawingInterfaces, TraitsAreFoundThroughTheirBaseByCast) {
  OdTestStartedRuntime runtime;
  OdStaticRxObject<NullTraits> traits;
  // Through the base pointer the static type no longer says what the object is, so the cast must
  // decide by its run-time class.
  const OdGiDrawableTraits* base = &traits;
  OdGiSubEntityTraitsPtr found = OdGiSubEntityTraits::cast(base);
  ASSERT_FALSE(found.isNull());
  EXPECT_EQ(found->auxMode(), OdUInt32(OdGiSubEntityTraits::kWantsPlotStyle));
  // A class outside the object's line of ancestors gives a null pointer.
  EXPECT_TRUE(OdGiCommonDraw::cast(base).isNull());
}

} // namespace
