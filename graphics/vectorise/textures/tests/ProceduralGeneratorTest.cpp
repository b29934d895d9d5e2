// The procedural generator: ramp positions and colour mixing, wood and marble pictures from the
// seeded noise, the ramp kept between calls, unbounded parameters, and other kinds handed to an
// attached extension.
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/textures/OdGiProceduralGenerator.h"
#include "runtime/objects/RxClass.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Impl = OdGiProceduralGeneratorImpl;

// A pixel buffer with one word more than the image needs. The extra word keeps the fill value
// unless something writes past the end, and it gives a picture of width 0 a word to look at. The
// image points into the vector's storage, so resizing the vector or copying a Picture leaves the
// image tied to the old storage.
struct Picture {
  std::vector<OdUInt32> words;
  OdGiTextureImage image;
  // The product is taken in std::size_t so that large sizes do not wrap at 32 bits.
  Picture(OdUInt32 width, OdUInt32 height, OdUInt32 fill = 0xDEADBEEF)
      : words(std::size_t(width) * height + 1, fill) {
    image.pixels = words.data();
    image.width = width;
    image.height = height;
  }
  // Rows follow each other without padding, and neither argument is range-checked.
  OdUInt32 at(OdUInt32 column, OdUInt32 row) const { return words[column + row * image.width]; }
};

class ProceduralGenerator : public ::testing::Test {
protected:
  // Members are built in this order and destroyed in reverse, so the runtime outlives the module
  // scope.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
};

TEST_F(ProceduralGenerator, RampPositionsAndColourMixing) {
  struct Row {
    double t;
    bool wrap;
    OdUInt32 index;
  };
  // The expected indices are t × 3 truncated, 3 being the last index of four: 0.999 gives 2.997
  // and so 2. Wrapping first reduces t to its fraction, so -0.25 becomes 0.75, then 2.25 and index
  // 2, while exactly 1.0 stays at the last entry. Without wrapping, t is clamped to the ends.
  const Row rows[] = {{0.0, true, 0},   {0.5, true, 1},   {1.0, true, 3},   {1.25, true, 0},
                      {-0.25, true, 2}, {1.25, false, 3}, {-2.0, false, 0}, {0.999, true, 2}};
  for (const Row& row : rows)
    EXPECT_EQ(Impl::rampIndex(row.t, 4, row.wrap), row.index) << row.t << " " << row.wrap;
  EXPECT_EQ(Impl::rampIndex(std::nan(""), 4, true), 0u);

  const OdUInt32 a = 0x10204080, b = 0x90A0C000;
  EXPECT_EQ(Impl::mixColors(a, b, 0.0, 0), a);
  // All four bytes are mixed separately, the top one included: 0x10 and 0x90 meet at 0x50, 0x80
  // and 0x00 at 0x40.
  EXPECT_EQ(Impl::mixColors(a, b, 0.5, 0), 0x50608040u);
  EXPECT_EQ(Impl::mixColors(a, b, 1.0, 0), b);
  EXPECT_EQ(Impl::mixColors(a, b, 1.5, 0), 0x50608040u); // reduced to 0.5
  // Exponential kinds: 2^(8t)/256 of the way from either end.
  EXPECT_EQ(Impl::mixColors(0, 0xFF, 0.5, 1), 0x0Fu);
  // At 0.5 the exponential step is 16/256. Kind 1 goes 255/16 = 15.9 up from the first colour, cut
  // to 0x0F; kind 2 stops the same distance short of the second, 239.06, cut to 0xEF.
  EXPECT_EQ(Impl::mixColors(0, 0xFF, 0.5, 2), 0xEFu);
  EXPECT_EQ(Impl::mixColors(0, 0xFF, 1.0, 1), 0xFFu);
  // Cosine: halfway at 0.5, a quarter at 1/3.
  EXPECT_EQ(Impl::mixColors(0, 0xFF, 0.5, 3), 0x7Fu);
  // A quarter of 200 is 50 (0x32), but the computed cosine of a third of pi lies slightly above
  // one half, so the product falls just below 50 and truncates to 0x31.
  EXPECT_EQ(Impl::mixColors(0, 0xC8, 1.0 / 3.0, 3), 0x31u);
}

TEST_F(ProceduralGenerator, WoodRingsFollowTheRamp) {
  const OdUInt32 c1 = 0x00112233, c2 = 0x00AABBCC;
  // Without noise the rings depend on v alone: rows of one colour; row 0 is colour 1.
  {
    const OdGiProceduralGeneratorPtr gen = OdGiProceduralGenerator::createObject();
    Picture pic(16, 8);
    gen->generateWoodTexture(c1, c2, 0.0, 1.0, 1.0, pic.image, 1.0);
    EXPECT_EQ(pic.at(0, 0), c1);
    for (OdUInt32 row = 0; row < 8; ++row)
      for (OdUInt32 col = 1; col < 16; ++col)
        ASSERT_EQ(pic.at(col, row), pic.at(0, row)) << col << " " << row;
    EXPECT_NE(pic.at(0, 7), c1);
    // The spare word behind the last pixel must still hold the fill value.
    EXPECT_EQ(pic.words.back(), 0xDEADBEEFu);
    // The ramp: colour 1 at both ends, colour 2 in the middle, in the swapped channel order.
    const OdGiColorRamp& ramp = gen->colorRamp();
    // The ramp gets as many entries as the picture has columns.
    ASSERT_EQ(ramp.colors.length(), 16u);
    EXPECT_EQ(ramp.colors[0], 0x00332211u);
    EXPECT_EQ(ramp.colors[7], 0x00CCBBAAu);
    EXPECT_EQ(ramp.colors[15], 0x00332211u);
  }
  // Fresh generators on two threads give the same picture.
  std::vector<OdUInt32> first, second;
  // Each call uses its own generator and picture, so two runs can only agree if the noise does not
  // depend on what the thread did before.
  const auto draw = [&](std::vector<OdUInt32>& out) {
    const OdGiProceduralGeneratorPtr gen = OdGiProceduralGenerator::createObject();
    Picture pic(64, 64);
    gen->generateWoodTexture(c1, c2, 0.7, 2.0, 0.3, pic.image, 1.0);
    out = pic.words;
  };
  std::thread a([&] { draw(first); });
  std::thread b([&] { draw(second); });
  // Both joins must come before the comparison, because each thread writes its vector without a
  // lock.
  a.join();
  b.join();
  EXPECT_EQ(first, second);
  // The copied words include the spare one, so more than 4 distinct values means at least 4
  // different pixel colours.
  EXPECT_GT(std::set<OdUInt32>(first.begin(), first.end()).size(), 4u);
}

TEST_F(ProceduralGenerator, WidthZeroAndUnboundedParameters) {
  const OdGiProceduralGeneratorPtr gen = OdGiProceduralGenerator::createObject();
  Picture empty(0, 4);
  gen->generateWoodTexture(1, 2, 1.0, 1.0, 1.0, empty.image, 1.0);
  gen->generateMarbleTexture(1, 2, 1.0, 1.0, empty.image, 1.0);
  // With no columns both calls return before building a ramp, and the only word in the buffer
  // stays untouched.
  EXPECT_TRUE(gen->colorRamp().colors.isEmpty());
  EXPECT_EQ(empty.words.front(), 0xDEADBEEFu);

  // Ring spacing 0 makes the ring value infinite, huge parameters overflow, vein scale 0 divides
  // by zero: every pixel still comes from the ramp.
  const double inf = std::numeric_limits<double>::infinity();
  // Each row supplies the third, fourth and fifth arguments of the wood call.
  const double woodCases[][3] = {{1.0, 1.0, 0.0},
                                 {1e300, 1e300, 1e-300},
                                 {-1e12, 3.0, 1.0},
                                 {std::nan(""), 1.0, 1.0},
                                 {inf, -inf, 1.0}};
  for (const auto& c : woodCases) {
    // A fresh generator for each case keeps a ramp built by an earlier case from being reused.
    const OdGiProceduralGeneratorPtr wood = OdGiProceduralGenerator::createObject();
    Picture pic(8, 8);
    wood->generateWoodTexture(0x0000FF, 0x00FF00, c[0], c[1], c[2], pic.image, 1.0);
    // The loop stops at 64 because the 65th word is the spare one, which rightly keeps the fill
    // value.
    for (OdUInt32 i = 0; i < 64; ++i)
      EXPECT_TRUE(pic.words[i] != 0xDEADBEEFu) << c[0] << " " << c[1] << " " << c[2];
  }
  for (double veinScale : {0.0, 1e-300, inf}) {
    const OdGiProceduralGeneratorPtr marble = OdGiProceduralGenerator::createObject();
    Picture pic(8, 8);
    marble->generateMarbleTexture(0x0000FF, 0x00FF00, 1e300, veinScale, pic.image, 1.0);
    // Word 63 is the last pixel of the 8 × 8 picture.
    EXPECT_NE(pic.words[63], 0xDEADBEEFu) << veinScale;
  }
}

TEST_F(ProceduralGenerator, MarbleUsesARampBuiltOrSetEarlier) {
  const OdUInt32 c1 = 0x00FF0000, c2 = 0x000000FF;
  {
    const OdGiProceduralGeneratorPtr gen = OdGiProceduralGenerator::createObject();
    Picture pic(32, 32);
    // The two colours are each other's channel swap, so entry 0 looks like c1 although it is c2 in
    // swapped order.
    gen->generateMarbleTexture(c1, c2, 2.0, 1.0, pic.image, 1.0);
    // From colour 2 at position 0 to colour 1 at position 1 (swapped order inside).
    EXPECT_EQ(gen->colorRamp().colors[0], 0x00FF0000u);
    EXPECT_EQ(gen->colorRamp().colors[31], 0x000000FFu);
  }
  const OdGiProceduralGeneratorPtr gen = OdGiProceduralGenerator::createObject();
  Picture wood(16, 4);
  // Both wood colours use only the low byte, whereas the marble colours passed later have that
  // byte zero. The mask check below can therefore tell which ramp was used.
  gen->generateWoodTexture(0x00000010, 0x00000090, 0.5, 1.0, 4.0, wood.image, 1.0);
  const OdGiColorRamp woodRamp = gen->colorRamp();
  Picture marble(16, 16);
  gen->generateMarbleTexture(0x00FF0000, 0x0000FF00, 3.0, 0.5, marble.image, 1.0);
  // Equal array addresses show that the marble call kept the very same ramp storage instead of
  // building an equal one.
  EXPECT_EQ(gen->colorRamp().colors.asArrayPtr(), woodRamp.colors.asArrayPtr());
  for (OdUInt32 i = 0; i < 256; ++i)
    ASSERT_EQ(marble.words[i] & 0xFFFFFF00u, 0u) << i; // blue ramp entries only

  OdGiColorRamp set;
  // Both entries are equal, so the expected pixel does not depend on where the noise lands on the
  // ramp.
  set.colors.resize(2, 0x00ABCDEFu);
  set.wrap = 0;
  gen->setColorRamp(set);
  // The const view reads the address through the const accessor, so that asking for it cannot make
  // the array detach from shared storage.
  EXPECT_EQ(gen->colorRamp().colors.asArrayPtr(), std::as_const(set.colors).asArrayPtr());
  EXPECT_EQ(gen->colorRamp().wrap, 0);
  gen->generateMarbleTexture(1, 2, 3.0, 0.5, marble.image, 1.0);
  // Ramp entries are in swapped channel order, so 0x00ABCDEF reaches the picture as 0x00EFCDAB.
  // The colours 1 and 2 passed to the call play no part.
  EXPECT_EQ(marble.words[5], 0x00EFCDABu);
}

// An extension that records its arguments and marks the first pixel, so a test can see that the
// call arrived and that its result came back.
class CountingPE : public OdGiProceduralGeneratorPE {
public:
  // Reference counting does nothing because the object lives on the test's stack and must not be
  // deleted by a release.
  void addReference() override {}
  void releaseReference() override {}
  bool generateProceduralTexture(OdGiProceduralTexturePtr texture, OdGiTextureImage& image,
                                 double scale) override {
    ++calls;
    // This is a bare pointer that holds no reference; it is meant for comparison while the
    // caller's texture is alive.
    lastTexture = texture.get();
    lastScale = scale;
    // The image must have at least one pixel.
    image.pixels[0] = 0x12345678;
    return true;
  }
  int calls = 0;
  OdGiProceduralTexture* lastTexture = nullptr;
  double lastScale = 0.0;
};

TEST_F(ProceduralGenerator, OtherKindsGoToTheAttachedExtension) {
  const OdGiProceduralGeneratorPtr gen = OdGiProceduralGenerator::createObject();
  const OdGiProceduralTexturePtr texture = OdGiGenericTexture::createObject();
  Picture pic(2, 2);
  // With no extension attached, the generator reports failure for this kind of texture and leaves
  // the picture alone.
  EXPECT_FALSE(gen->generateProceduralTexture(texture, pic.image, 1.0));
  EXPECT_EQ(pic.words[0], 0xDEADBEEFu);

  CountingPE pe;
  OdRxClass* cls = OdGiProceduralGenerator::classDescriptor();
  // The extension is attached to the class, not to this generator, so it would stay in force for
  // later users of the class.
  cls->attachExtension(OdGiProceduralGeneratorPE::classDescriptor(), &pe);
  const bool generated = gen->generateProceduralTexture(texture, pic.image, 2.5);
  // Detaching comes before the checks and before pe leaves scope, so the class does not keep a
  // pointer to a dead stack object.
  cls->detachExtension(OdGiProceduralGeneratorPE::classDescriptor());
  EXPECT_TRUE(generated);
  EXPECT_EQ(pe.calls, 1);
  EXPECT_EQ(pe.lastTexture, texture.get());
  EXPECT_EQ(pe.lastScale, 2.5);
  EXPECT_EQ(pic.words[0], 0x12345678u);
}

} // namespace
