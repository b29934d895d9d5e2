// Contextual colours: the defaults of the five context types, written in index order through
// the setters; the flag word, copying, the redirector and the protocol query.

#include "graphics/vectorise/contextual/OdGiContextualColors.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "graphics/vectorise/contextual/OdGiTransientManager.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds the expected word by hand, independently of the packing under test: rgb(255, 102, 102) is
// 0xC2FF6666.
OdUInt32 rgb(OdUInt32 r, OdUInt32 g, OdUInt32 b) {
  return 0xC2000000u | (r << 16) | (g << 8) | b;
}
// The index sits in the lowest byte, so aci(153) is 0xC3000099.
OdUInt32 aci(OdUInt32 index) {
  return 0xC3000000u | index;
}

class GiContextualColors : public ::testing::Test {
protected:
  // Declared before the module scope, so the runtime is up before the module starts and, as
  // members are destroyed in reverse, still there when the module ends.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
};

// Runs the action and requires an OdError with the given code. A normal return is a failure as
// well; an exception of another type is not caught here and goes on to the test framework.
void expectCode(OdResult code, const std::function<void()>& action) {
  try {
    action();
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), code);
  }
}

// Checks the state straight after creation, then the edges: the types on either side of 0 to 4 and
// the first index past each array.
TEST_F(GiContextualColors, ANewSetIsEmptyAndAnUnknownTypeChangesNothing) {
  OdGiContextualColorsImplPtr colors = OdGiContextualColorsImpl::createObject();
  EXPECT_EQ(colors->getReferenceCount(), 1);
  EXPECT_EQ(colors->contextType(), -1);
  for (OdUInt32 i = 0; i < 15; ++i)
    EXPECT_EQ(colors->colorAt(i).color(), 0u);
  for (OdUInt32 i = 0; i < 3; ++i)
    EXPECT_FALSE(colors->flagAt(i));
  EXPECT_FALSE(colors->contextFlagsSet(0xFFFFFFFFu));
  for (OdInt32 type : {-1, 5}) {
    colors->setContextType(type);
    colors->setDefaultColors();
    // Colour 10 is non-zero in each of the five default rows, so a 0 here shows that no row was
    // applied.
    EXPECT_EQ(colors->color10().color(), 0u);
  }
  // 15 and 3 are the first invalid indexes, which pins the comparison as index >= count; the
  // setters must refuse them just as the getters do.
  expectCode(eInvalidIndex, [&] { colors->colorAt(15); });
  expectCode(eInvalidIndex, [&] { colors->flagAt(3); });
  expectCode(eInvalidIndex, [&] { colors->setColorAt(15, OdCmPackedColor(0)); });
  expectCode(eInvalidIndex, [&] { colors->setFlagAt(3, 1); });
}

// The table is turned round against the one in the code: a row here is one colour across the five
// types, so a slip made in one layout is unlikely to be repeated in the other.
TEST_F(GiContextualColors, TheDefaultsOfTheFiveTypes) {
  // Rows: colours 0 to 14, then flags 0 to 2; columns: types 0 to 4.
  const OdUInt32 colours[15][5] = {
      {rgb(73, 79, 105), rgb(157, 176, 234), rgb(220, 220, 220), rgb(230, 230, 230),
       rgb(157, 176, 234)},
      {rgb(50, 55, 72), rgb(157, 176, 234), rgb(202, 202, 202), rgb(215, 215, 215),
       rgb(157, 176, 234)},
      {rgb(71, 77, 93), rgb(157, 176, 234), aci(7), aci(7), rgb(140, 140, 140)},
      {rgb(32, 105, 160), aci(153), aci(7), aci(153), aci(153)},
      {rgb(255, 229, 0), aci(153), aci(7), aci(153), aci(153)},
      {aci(153), rgb(102, 102, 153), aci(153), rgb(102, 102, 153), rgb(102, 102, 153)},
      {aci(153), rgb(102, 102, 153), aci(153), rgb(102, 102, 153), rgb(102, 102, 153)},
      {aci(153), rgb(102, 102, 153), aci(153), rgb(102, 102, 153), rgb(102, 102, 153)},
      {rgb(255, 229, 0), rgb(255, 229, 0), rgb(255, 229, 0), rgb(255, 229, 0), rgb(255, 229, 0)},
      {aci(43), aci(43), aci(43), aci(43), aci(43)},
      {rgb(32, 105, 160), rgb(255, 229, 0), rgb(255, 229, 0), rgb(255, 229, 0), rgb(255, 229, 0)},
      {aci(1), aci(1), aci(1), aci(1), aci(1)},
      {rgb(32, 105, 160), rgb(51, 102, 255), rgb(51, 102, 255), rgb(51, 102, 255),
       rgb(51, 102, 255)},
      {rgb(255, 102, 102), rgb(255, 102, 102), rgb(255, 102, 102), rgb(255, 102, 102),
       rgb(255, 102, 102)},
      {aci(153), rgb(166, 202, 240), rgb(166, 202, 240), rgb(166, 202, 240), rgb(166, 202, 240)},
  };
  // Flag 2 is off for type 1 alone; flags 0 and 1 are off for all five types and are checked
  // without a table.
  const bool flag2[5] = {true, false, true, true, true};
  for (OdInt32 type = 0; type < 5; ++type) {
    SCOPED_TRACE(type);
    // A fresh set for each type, so a colour that was not written would show as 0 and not as the
    // value of the type before.
    OdGiContextualColorsImplPtr colors = OdGiContextualColorsImpl::createObject();
    colors->setContextType(type);
    colors->setDefaultColors();
    // The colour picks the row and the type the column: for type 1 and colour 5 the entry is
    // rgb(102, 102, 153), or 0xC2666699.
    for (OdUInt32 i = 0; i < 15; ++i)
      EXPECT_EQ(colors->colorAt(i).color(), colours[i][type]) << "colour " << i;
    EXPECT_FALSE(colors->flag0());
    EXPECT_FALSE(colors->flag1());
    EXPECT_EQ(colors->flag2(), flag2[type]);
    // The named getters read their array slots directly while colorAt() goes through the index, so
    // the two routes are compared slot by slot.
    const OdCmPackedColor fixed[15] = {colors->color0(),  colors->color1(),  colors->color2(),
                                       colors->color3(),  colors->color4(),  colors->color5(),
                                       colors->color6(),  colors->color7(),  colors->color8(),
                                       colors->color9(),  colors->color10(), colors->color11(),
                                       colors->color12(), colors->color13(), colors->color14()};
    for (OdUInt32 i = 0; i < 15; ++i)
      EXPECT_EQ(fixed[i], colors->colorAt(i)) << "fixed getter " << i;
  }
}

// Records the order in which the defaults are written.
class RecordingColors : public OdGiContextualColorsImplImpl {
public:
  // Notes the call and then passes it to the base, so the set still ends up holding the defaults.
  void setColorAt(OdUInt32 index, const OdCmPackedColor& color) override {
    m_writes.push_back("c" + std::to_string(index));
    OdGiContextualColorsImplImpl::setColorAt(index, color);
  }
  void setFlagAt(OdUInt32 index, OdUInt8 flag) override {
    m_writes.push_back("f" + std::to_string(index));
    OdGiContextualColorsImplImpl::setFlagAt(index, flag);
  }
  std::vector<std::string> m_writes;
};

TEST_F(GiContextualColors, DefaultsAreWrittenInIndexOrderThroughTheSetters) {
  // Built directly as a static object, because createObject() would answer the registered concrete
  // class and not this recorder.
  OdStaticRxObject<RecordingColors> colors;
  colors.setContextType(2);
  colors.setDefaultColors();
  // Eighteen writes in all: three colours, three flags, then the other twelve colours. A changed
  // order, a missing write or a repeated one makes the lists differ.
  const std::vector<std::string> expected = {"c0", "c1",  "c2",  "f0",  "f1",  "f2",
                                             "c3", "c4",  "c5",  "c6",  "c7",  "c8",
                                             "c9", "c10", "c11", "c12", "c13", "c14"};
  EXPECT_EQ(colors.m_writes, expected);
}

// Follows one set through flag changes, a good copy, a refused copy and a query for its own
// interface; the later checks rely on the state left by the earlier ones.
TEST_F(GiContextualColors, FlagWordCopyAndProtocolQuery) {
  OdGiContextualColorsImplPtr colors = OdGiContextualColorsImpl::createObject();
  colors->setContextFlags(0x5);
  // 0x5 has bits 0 and 2 set, so clearing bit 0 leaves 0x4.
  colors->setContextFlags(0x1, false);
  EXPECT_TRUE(colors->contextFlagsSet(0x4));
  EXPECT_FALSE(colors->contextFlagsSet(0x1));
  // The mask is 0x7 and only bit 2 is set, which shows that one matching bit is enough.
  EXPECT_TRUE(colors->contextFlagsSet(0x3 | 0x4));

  OdGiContextualColorsImplPtr source = OdGiContextualColorsImpl::createObject();
  source->setContextType(2);
  source->setDefaultColors();
  // Source and target get different types and different flag bits, so a copy that wrongly carried
  // over either would be noticed below.
  source->setContextFlags(0x80);
  colors->setContextType(0);
  colors->copyFromObject(source);
  EXPECT_EQ(colors->contextType(), 0);
  EXPECT_TRUE(colors->contextFlagsSet(0x4));
  EXPECT_FALSE(colors->contextFlagsSet(0x80));
  for (OdUInt32 i = 0; i < 15; ++i)
    EXPECT_EQ(colors->colorAt(i), source->colorAt(i));
  // The target never loaded defaults itself, so this flag can only have come from the source's
  // type 2 row.
  EXPECT_TRUE(colors->flag2());

  // An object of an unrelated class: the cast yields null and the copy throws before its first
  // write, so colour 2 must still equal the source's.
  OdStaticRxObject<OdTestRasterImage> other;
  expectCode(eNotApplicable, [&] { colors->copyFromObject(&other); });
  EXPECT_EQ(colors->color2(), source->color2());

  const OdInt32 before = colors->getReferenceCount();
  // The query answers the same object, not a copy, and the returned pointer holds a reference of
  // its own, hence the count one higher.
  OdRxObjectPtr same = colors->queryProtocol(OdGiContextualColors::classDescriptor());
  EXPECT_EQ(same.get(), colors.get());
  EXPECT_EQ(colors->getReferenceCount(), before + 1);
}

// Takes the redirector through its three states: empty, holding a set, and empty again.
TEST_F(GiContextualColors, TheRedirectorForwardsOrThrows) {
  OdGiContextualColorsRedirPtr redir = OdGiContextualColorsRedir::createObject();
  // A named getter, an indexed getter and a modifying call are each tried, since all of them must
  // pass the null check in target().
  expectCode(eNullObjectPointer, [&] { redir->color7(); });
  expectCode(eNullObjectPointer, [&] { redir->colorAt(7); });
  expectCode(eNullObjectPointer, [&] { redir->setContextFlags(1); });

  OdGiContextualColorsImplPtr colors = OdGiContextualColorsImpl::createObject();
  colors->setContextType(1);
  colors->setDefaultColors();
  redir->setRedirection(colors);
  // One reference belongs to the local pointer and one to the redirector.
  EXPECT_EQ(colors->getReferenceCount(), 2);
  EXPECT_EQ(redir->redirection(), colors.get());
  EXPECT_EQ(redir->color7(), colors->color7());
  EXPECT_EQ(redir->colorAt(7), colors->color7());
  EXPECT_EQ(redir->flag2(), colors->flag2());
  redir->setContextFlags(0x10);
  // The bit was set through the redirector but is read from the set itself, so the redirector
  // keeps no flag word of its own.
  EXPECT_TRUE(colors->contextFlagsSet(0x10));
  // Giving null must release the reference, which brings the count back to 1 and makes queries
  // throw as they did at the start.
  redir->setRedirection(nullptr);
  EXPECT_EQ(colors->getReferenceCount(), 1);
  expectCode(eNullObjectPointer, [&] { redir->flagAt(0); });
}

TEST_F(GiContextualColors, TheRegisteredInterfacesHaveTheirDescriptors) {
  const std::pair<OdRxClass*, const char16_t*> classes[] = {
      {OdGiTransientManager::classDescriptor(), u"OdGiTransientManager"},
      {OdGiTransientManagerPE::classDescriptor(), u"OdGiTransientManagerPE"},
      {OdGiIndirectEntityAccessor::classDescriptor(), u"OdGiIndirectEntityAccessor"},
      {OdGiSectionGeometryMap::classDescriptor(), u"OdGiSectionGeometryMap"},
  };
  for (const auto& [descriptor, name] : classes) {
    // An assertion and not an expectation, because the checks after it dereference the descriptor.
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->name(), OdString(name));
    EXPECT_EQ(descriptor->parentClass(), OdRxObject::classDescriptor());
    // These classes are registered without a constructor, so their descriptors identify the
    // interface but cannot create it.
    EXPECT_TRUE(descriptor->createInstance().isNull());
  }
}

} // namespace
