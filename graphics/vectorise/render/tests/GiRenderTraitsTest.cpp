// The render traits data: the material textures and the tone-operator parameters (defaults,
// range checks, equality, copying) and the creation of the data classes by name.

#include "graphics/vectorise/render/OdGiMaterialTexture.h"

#include "graphics/vectorise/OdGiToneOperatorParameters.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/variant/OdGiVariant.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Runs the action and answers the code of the OdError it throws, or eOk when it returns normally.
// An exception of another type passes through and fails the test.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Builds a colour record from its three compared fields, so that a test can vary one of them and
// hold the others at their defaults.
OdGiMaterialColor materialColor(OdUInt32 method, double factor, OdUInt32 word) {
  OdGiMaterialColor color;
  color.m_method = method;
  color.m_factor = factor;
  color.m_color = OdCmPackedColor(word);
  return color;
}

// Exact comparison of the factors is right here: they are stored and read back, never computed.
bool sameColor(const OdGiMaterialColor& a, const OdGiMaterialColor& b) {
  return a.m_method == b.m_method && a.m_factor == b.m_factor && a.m_color == b.m_color;
}

class GiRenderTraits : public ::testing::Test {
protected:
  // Declared before the module scope, so the runtime starts first and, as members are destroyed in
  // reverse, stops last.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
};

// Each creatable data class is made by its name through the class dictionary, counted, with its
// defaults.
TEST_F(GiRenderTraits, DataClassesAreCreatedByNameWithTheirDefaults) {
  // Uses EXPECT with a null guard because the ASSERT macros return without a value, which a lambda
  // returning a pointer does not allow. The callers stop the test themselves when their cast gives
  // null.
  const auto create = [](const char16_t* name) {
    const OdRxObjectPtr made = odrxCreateObjectByClassName(OdString(name));
    EXPECT_FALSE(made.isNull()) << OdString(name).ansiChars();
    if (!made.isNull()) {
      // A count of 1 means `made` is the sole owner; a higher one would show that creation kept a
      // reference of its own.
      EXPECT_EQ(made->getReferenceCount(), 1);
      EXPECT_EQ(made->getRxClass()->name(), OdString(name));
    }
    return made;
  };
  // The colour a new texture starts with: method 0, factor 1.0 and colour word 0xC2000000.
  const OdGiMaterialColor black = materialColor(0, 1.0, 0xC2000000u);

  // The temporary from `create` dies at the end of this statement, so the object lives on through
  // the reference held by `file`. The casts below rely on the same.
  const auto file = OdGiImageFileTexture::cast(create(u"OdGiImageFileTexture").get());
  ASSERT_FALSE(file.isNull());
  EXPECT_TRUE(file->sourceFileName().isEmpty());

  const auto wood = OdGiWoodTexture::cast(create(u"OdGiWoodTexture").get());
  ASSERT_FALSE(wood.isNull());
  EXPECT_EQ(wood->type(), OdGiProceduralTexture::kWood);
  EXPECT_TRUE(sameColor(wood->color1(), black));
  EXPECT_TRUE(sameColor(wood->color2(), black));
  EXPECT_EQ(wood->parameter1(), 0.0);
  EXPECT_EQ(wood->parameter2(), 0.0);
  EXPECT_EQ(wood->parameter3(), 0.0);

  const auto marble = OdGiMarbleTexture::cast(create(u"OdGiMarbleTexture").get());
  ASSERT_FALSE(marble.isNull());
  EXPECT_EQ(marble->type(), OdGiProceduralTexture::kMarble);
  EXPECT_TRUE(sameColor(marble->color1(), black));
  EXPECT_EQ(marble->parameter2(), 0.0);

  const auto generic = OdGiGenericTexture::cast(create(u"OdGiGenericTexture").get());
  ASSERT_FALSE(generic.isNull());
  EXPECT_EQ(generic->type(), OdGiProceduralTexture::kGeneric);
  // `definitionRef` is used rather than `definition`, which would answer a new empty variant and
  // hide that nothing is held.
  EXPECT_TRUE(generic->definitionRef().isNull());

  const auto variant = OdGiVariant::cast(create(u"OdGiVariant").get());
  ASSERT_FALSE(variant.isNull());
  EXPECT_EQ(variant->type(), OdGiVariant::kUndefined);

  const auto tone = OdGiToneOperatorParameters::cast(create(u"OdGiToneOperatorParameters").get());
  ASSERT_FALSE(tone.isNull());
  // These defaults are also the values that a refused setter must leave in place in the range test
  // below.
  EXPECT_TRUE(tone->isActive());
  EXPECT_FALSE(tone->secondFlag());
  EXPECT_FALSE(tone->thirdFlag());
  EXPECT_FALSE(tone->backgroundFlag());
  EXPECT_EQ(tone->whiteColor().color(), 0xC2FFFFFFu);
  EXPECT_EQ(tone->levelA(), 65.0);
  EXPECT_EQ(tone->levelB(), 50.0);
  EXPECT_EQ(tone->levelC(), 1.0);
  EXPECT_EQ(tone->modeValue(), 2u);

  // The interfaces create nothing.
  EXPECT_TRUE(odrxCreateObjectByClassName(u"OdGiMaterialTexture").isNull());
  // Abstract classes are known by name but have no constructor to call, so the answer is null
  // rather than an error.
  EXPECT_TRUE(odrxCreateObjectByClassName(u"OdGiProceduralTexture").isNull());
  EXPECT_TRUE(odrxCreateObjectByClassName(u"OdGiVisualStyle").isNull());
}

// The levels and the mode accept their bounds and keep the old value outside them.
TEST_F(GiRenderTraits, ToneOperatorLevelsAreRangeChecked) {
  using Setter = bool (OdGiToneOperatorParameters::*)(double);
  using Getter = double (OdGiToneOperatorParameters::*)() const;
  // NaN compares false with every number, so a check of the form "below the minimum or above the
  // maximum" would let it in. Its row makes sure that it is refused.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One case: a setter and its matching getter as member pointers, the value to set and whether it
  // must be accepted. The name labels a failure.
  struct Row {
    const char* name;
    Setter set;
    Getter get;
    double value;
    bool accepted;
  };
  // Bounds are paired with values just outside them: 200 is accepted for A and 200.5 refused, 0.01
  // is accepted for C and 0.009 refused.
  const Row rows[] = {
      {"A 0", &OdGiToneOperatorParameters::setLevelA, &OdGiToneOperatorParameters::levelA, 0.0,
       true},
      {"A 200", &OdGiToneOperatorParameters::setLevelA, &OdGiToneOperatorParameters::levelA, 200.0,
       true},
      {"A 200.5", &OdGiToneOperatorParameters::setLevelA, &OdGiToneOperatorParameters::levelA,
       200.5, false},
      {"A -0.1", &OdGiToneOperatorParameters::setLevelA, &OdGiToneOperatorParameters::levelA, -0.1,
       false},
      {"A NaN", &OdGiToneOperatorParameters::setLevelA, &OdGiToneOperatorParameters::levelA, nan,
       false},
      {"B 100", &OdGiToneOperatorParameters::setLevelB, &OdGiToneOperatorParameters::levelB, 100.0,
       true},
      {"B 100.01", &OdGiToneOperatorParameters::setLevelB, &OdGiToneOperatorParameters::levelB,
       100.01, false},
      {"C 0.01", &OdGiToneOperatorParameters::setLevelC, &OdGiToneOperatorParameters::levelC, 0.01,
       true},
      {"C 0.009", &OdGiToneOperatorParameters::setLevelC, &OdGiToneOperatorParameters::levelC,
       0.009, false},
      {"C 20", &OdGiToneOperatorParameters::setLevelC, &OdGiToneOperatorParameters::levelC, 20.0,
       true},
      {"C 20.5", &OdGiToneOperatorParameters::setLevelC, &OdGiToneOperatorParameters::levelC, 20.5,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new object for each row, so a value accepted in one row cannot become the "before" value
    // of the next.
    OdStaticRxObject<OdGiToneOperatorParameters> tone;
    const double before = (tone.*row.get)();
    EXPECT_EQ((tone.*row.set)(row.value), row.accepted);
    // For "A 200.5" the level starts at 65.0, the setter answers false and 65.0 must remain; for
    // "A 200" it must read 200.0. A refused NaN is compared through the old value, since NaN would
    // not equal itself.
    EXPECT_EQ((tone.*row.get)(), row.accepted ? row.value : before);
  }

  OdStaticRxObject<OdGiToneOperatorParameters> tone;
  // Both values lie above the accepted modes, the second being the largest 32-bit one. The default
  // 2 must survive them before 0 is accepted.
  EXPECT_FALSE(tone.setModeValue(3));
  EXPECT_FALSE(tone.setModeValue(0xFFFFFFFFu));
  EXPECT_EQ(tone.modeValue(), 2u);
  EXPECT_TRUE(tone.setModeValue(0));
  EXPECT_EQ(tone.modeValue(), 0u);

  // Assignment copies every field.
  tone.setActive(false);
  // Each value set here differs from its default, for example level A 10.0 against 65.0, so a
  // field left out of the assignment would show in the copy.
  tone.setBackgroundFlag(true);
  tone.setWhiteColor(OdCmPackedColor(0xC3000005u));
  ASSERT_TRUE(tone.setLevelA(10.0));
  ASSERT_TRUE(tone.setLevelB(20.0));
  ASSERT_TRUE(tone.setLevelC(3.0));
  OdStaticRxObject<OdGiToneOperatorParameters> copy;
  copy = tone;
  EXPECT_FALSE(copy.isActive());
  EXPECT_TRUE(copy.backgroundFlag());
  EXPECT_EQ(copy.whiteColor().color(), 0xC3000005u);
  EXPECT_EQ(copy.levelA(), 10.0);
  EXPECT_EQ(copy.levelB(), 20.0);
  EXPECT_EQ(copy.levelC(), 3.0);
  EXPECT_EQ(copy.modeValue(), 0u);
}

// Equality needs the same class and the same contents. A texture of another class or a null
// pointer gives false, not an error.
TEST_F(GiRenderTraits, TexturesCompareByClassAndContents) {
  OdStaticRxObject<OdGiImageFileTexture> fileA;
  OdStaticRxObject<OdGiImageFileTexture> fileB;
  fileA.setSourceFileName(u"wood.PNG");
  fileB.setSourceFileName(u"wood.png");
  EXPECT_FALSE(fileA.isEqual(&fileB)); // letter case counts
  fileB.setSourceFileName(u"wood.PNG");
  EXPECT_TRUE(fileA.isEqual(&fileB));

  OdStaticRxObject<OdGiWoodTexture> woodA;
  OdStaticRxObject<OdGiWoodTexture> woodB;
  EXPECT_TRUE(woodA.isEqual(&woodB));
  // The class is checked before the contents, as a file texture has no colours or parameters to
  // compare.
  EXPECT_FALSE(woodA.isEqual(&fileA));
  EXPECT_FALSE(woodA.isEqual(nullptr));
  // Each field of a colour counts, and the third parameter.
  const std::function<void(OdGiWoodTexture&)> changes[] = {
      [](OdGiWoodTexture& t) { t.setColor1(materialColor(1, 1.0, 0xC2000000u)); },
      [](OdGiWoodTexture& t) { t.setColor1(materialColor(0, 0.5, 0xC2000000u)); },
      [](OdGiWoodTexture& t) { t.setColor2(materialColor(0, 1.0, 0xC2000001u)); },
      [](OdGiWoodTexture& t) { t.setParameter3(1.0); },
  };
  // Each change is made to a new default texture, so it differs from `woodA` in exactly one field
  // and a failure points to that field.
  for (const auto& change : changes) {
    OdStaticRxObject<OdGiWoodTexture> changed;
    change(changed);
    EXPECT_FALSE(woodA.isEqual(&changed));
  }

  OdStaticRxObject<OdGiMarbleTexture> marbleA;
  OdStaticRxObject<OdGiMarbleTexture> marbleB;
  EXPECT_TRUE(marbleA.isEqual(&marbleB));
  // Both are procedural textures with default colours and parameters; the class alone makes them
  // differ.
  EXPECT_FALSE(marbleA.isEqual(&woodA));
  marbleB.setParameter2(0.25);
  EXPECT_FALSE(marbleA.isEqual(&marbleB));

  // Generic: both without a definition are equal; one with and one without are not.
  OdStaticRxObject<OdGiGenericTexture> genericA;
  OdStaticRxObject<OdGiGenericTexture> genericB;
  EXPECT_TRUE(genericA.isEqual(&genericB));
  EXPECT_FALSE(genericA.isEqual(&marbleA));
  // One local variant serves both textures: each makes its own copy, so their equality below rests
  // on the contents and not on a shared pointer.
  OdGiVariant definition;
  definition.set(OdInt32(3));
  genericA.setDefinition(definition);
  EXPECT_FALSE(genericA.isEqual(&genericB));
  // Asked both ways round, because the missing definition is once on the argument's side and once
  // on the texture's own.
  EXPECT_FALSE(genericB.isEqual(&genericA));
  genericB.setDefinition(definition);
  EXPECT_TRUE(genericA.isEqual(&genericB));
}

TEST_F(GiRenderTraits, GenericTextureDefinitions) {
  OdStaticRxObject<OdGiGenericTexture> texture;
  // Without a definition: a new empty variant that the texture does not keep.
  const OdGiVariantPtr fresh = texture.definition();
  EXPECT_EQ(fresh->type(), OdGiVariant::kUndefined);
  // Writing to the answered variant must not reach the texture, which still holds no definition
  // afterwards.
  fresh->set(OdInt32(1));
  EXPECT_TRUE(texture.definitionRef().isNull());

  OdGiVariant value;
  value.set(u"grain");
  texture.setDefinition(value);
  // Kept across the next `setDefinition` to show whether the held object is replaced or written
  // to.
  const OdGiVariantPtr held = texture.definitionRef();
  ASSERT_FALSE(held.isNull());
  // A second definition is assigned to the held one.
  value.set(2.0);
  texture.setDefinition(value);
  // The same object as before, so anyone holding a pointer from `definitionRef` sees the new
  // contents: the text "grain" has become the number 2.0.
  EXPECT_EQ(texture.definitionRef().get(), held.get());
  EXPECT_EQ(held->asDouble(), 2.0);
  // `definition` answers a copy.
  const OdGiVariantPtr copy = texture.definition();
  EXPECT_NE(copy.get(), held.get());
  // The copy now reads 5.0 while the held definition stays at 2.0, so a caller may edit the copy
  // freely and must call `setDefinition` to store it.
  copy->set(5.0);
  EXPECT_EQ(held->asDouble(), 2.0);
}

TEST_F(GiRenderTraits, TexturesCopyFromTheirOwnClassOnly) {
  OdStaticRxObject<OdGiWoodTexture> wood;
  // Every field gets a value other than its default, and the two colours differ, so a skipped or
  // swapped field makes the copy unequal.
  wood.setColor1(materialColor(1, 0.5, 0xC2010203u));
  wood.setColor2(materialColor(1, 0.25, 0xC3000004u));
  wood.setParameter1(1.0);
  wood.setParameter2(2.0);
  wood.setParameter3(3.0);
  OdStaticRxObject<OdGiWoodTexture> woodCopy;
  woodCopy.copyFromObject(&wood);
  EXPECT_TRUE(woodCopy.isEqual(&wood));

  OdStaticRxObject<OdGiMarbleTexture> marble;
  marble.setColor2(materialColor(1, 0.75, 0xC2FF0000u));
  marble.setParameter1(4.0);
  OdStaticRxObject<OdGiMarbleTexture> marbleCopy;
  marbleCopy.copyFromObject(&marble);
  EXPECT_TRUE(marbleCopy.isEqual(&marble));

  OdStaticRxObject<OdGiImageFileTexture> file;
  file.setSourceFileName(u"a.jpg");
  OdStaticRxObject<OdGiImageFileTexture> fileCopy;
  fileCopy.copyFromObject(&file);
  EXPECT_EQ(fileCopy.sourceFileName(), OdString(u"a.jpg"));

  // Another class: OdError 4, the target unchanged.
  EXPECT_EQ(codeOf([&] { woodCopy.copyFromObject(&marble); }), eNotApplicable);
  // A null source is refused with the same code as a source of another class.
  EXPECT_EQ(codeOf([&] { fileCopy.copyFromObject(nullptr); }), eNotApplicable);
  // Checked after the refused copies: the target keeps all its old contents, not a mix of old and
  // new ones.
  EXPECT_TRUE(woodCopy.isEqual(&wood));
  EXPECT_EQ(fileCopy.sourceFileName(), OdString(u"a.jpg"));

  // Generic: a deep copy of the definition; a source without one leaves none.
  OdStaticRxObject<OdGiGenericTexture> generic;
  OdGiVariant definition;
  // A nested item makes the comparison below look inside the definition, beyond its own type.
  definition.setItem(u"rings", OdGiVariant());
  generic.setDefinition(definition);
  OdStaticRxObject<OdGiGenericTexture> genericCopy;
  genericCopy.copyFromObject(&generic);
  ASSERT_FALSE(genericCopy.definitionRef().isNull());
  // Different objects with equal contents: a later change to the source's definition does not
  // reach the copy.
  EXPECT_NE(genericCopy.definitionRef().get(), generic.definitionRef().get());
  EXPECT_TRUE(genericCopy.isEqual(&generic));
  OdStaticRxObject<OdGiGenericTexture> without;
  // The target already holds a definition here, so the copy has to drop it; keeping it would leave
  // the two textures unequal.
  genericCopy.copyFromObject(&without);
  EXPECT_TRUE(genericCopy.definitionRef().isNull());
  EXPECT_TRUE(genericCopy.isEqual(&without));

  // A clone through the class is an equal texture of the same class.
  const OdRxObjectPtr cloned = wood.cloneObject();
  // `cloneObject` answers the root object type, so the cast also proves that the clone is a wood
  // texture.
  const auto clonedWood = OdGiWoodTexture::cast(cloned.get());
  ASSERT_FALSE(clonedWood.isNull());
  EXPECT_TRUE(clonedWood->isEqual(&wood));
}

} // namespace
