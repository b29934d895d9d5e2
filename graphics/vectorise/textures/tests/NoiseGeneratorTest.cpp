// The noise generator: zero at lattice points, tables built from the seeded per-thread random
// generator, turbulence and fractional Brownian motion with their limits on unbounded input.
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/textures/OdGiNoiseGenerator.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/values/OdRxRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class NoiseGenerator : public ::testing::Test {
protected:
  OdGiNoiseGeneratorPtr seeded(OdUInt32 seed = 32000) {
    return OdGiNoiseGenerator::createInitialized(seed);
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
};

TEST_F(NoiseGenerator, IsZeroAtLatticePointsAndNoiseSelectsTheDimension) {
  const OdGiNoiseGeneratorPtr gen = seeded();
  for (double c : {-300.0, -1.0, 0.0, 1.0, 2.0, 17.0, 4000.0}) {
    EXPECT_EQ(gen->noise1(c), 0.0) << c;
    EXPECT_EQ(gen->noise2(OdGePoint2d(c, c + 1.0)), 0.0) << c;
    EXPECT_EQ(gen->noise3(OdGePoint3d(c, -c, c + 3.0)), 0.0) << c;
  }
  const OdGePoint3d p(0.3, 1.7, 2.45);
  EXPECT_NE(gen->noise3(p), 0.0);
  EXPECT_EQ(gen->noise(p, 0), 0.0);
  EXPECT_EQ(gen->noise(p, 1), gen->noise1(p.x));
  EXPECT_EQ(gen->noise(p, 2), gen->noise2(OdGePoint2d(p.x, p.y)));
  EXPECT_EQ(gen->noise(p, 2), gen->noise(OdGePoint3d(p.x, p.y, 9.9), 2));
  EXPECT_EQ(gen->noise(p, 3), gen->noise3(p));
  EXPECT_EQ(gen->noise(p, 7), gen->noise3(p));
}

TEST_F(NoiseGenerator, TablesComeFromTheThreadsRandomState) {
  const OdGePoint3d p(0.25, 0.6, 0.9);
  const double a = seeded(7)->noise3(p);
  EXPECT_EQ(seeded(7)->noise3(p), a);
  EXPECT_NE(seeded(8)->noise3(p), a);

  // The build draws 6 numbers per entry for 256 entries and 255 for the shuffle.
  seeded(7);
  const int afterBuild = odrxRand();
  odrxSrand(7);
  for (int i = 0; i < 256 * 6 + 255; ++i)
    odrxRand();
  EXPECT_EQ(odrxRand(), afterBuild);

  // Without initialize the first noise call builds from the state the thread is in.
  const OdGiNoiseGeneratorPtr lazy = OdGiNoiseGenerator::createObject();
  odrxSrand(7);
  EXPECT_EQ(lazy->noise3(p), a);

  // 1D gradients are multiples of 1/256 in [-1, 1): next to a lattice point noise1 is r × g.
  const OdGiNoiseGeneratorPtr gen = seeded();
  const double r = 1.0 / (1 << 24);
  for (int k = 0; k < 20; ++k) {
    const double slope = gen->noise1(k + r) / r;
    const double scaled = slope * 256.0;
    EXPECT_NEAR(scaled, std::round(scaled), 1e-3) << k;
    EXPECT_TRUE(slope >= -1.0 && slope < 1.0) << k;
  }
}

TEST_F(NoiseGenerator, TurbulenceSumsHalvingFrequencies) {
  const OdGiNoiseGeneratorPtr gen = seeded();
  const OdGePoint3d p(0.31, 0.77, 0.12);
  const auto scaled = [&](double f) { return gen->noise3(OdGePoint3d(p.x * f, p.y * f, p.z * f)); };
  EXPECT_EQ(gen->turbulence(p, 1.0), std::fabs(gen->noise3(p)));
  EXPECT_DOUBLE_EQ(gen->turbulence(p, 4.0),
                   std::fabs(scaled(4)) / 4 + std::fabs(scaled(2)) / 2 + std::fabs(scaled(1)));
  EXPECT_DOUBLE_EQ(gen->signedTurbulence(p, 4.0), scaled(4) / 4 + scaled(2) / 2 + scaled(1));
  const double inf = std::numeric_limits<double>::infinity();
  for (double f : {0.5, 0.0, -3.0, inf, std::nan("")}) {
    EXPECT_EQ(gen->turbulence(p, f), 0.0) << f;
    EXPECT_EQ(gen->signedTurbulence(p, f), 0.0) << f;
  }
  for (double f : {1.0, 64.0, 1e6}) {
    const double s = gen->signedTurbulence(OdGePoint3d(5.3, 2.1, 0.4), f);
    EXPECT_TRUE(s >= -1.0 && s <= 1.0) << f;
  }
}

TEST_F(NoiseGenerator, FractionalBrownianMotion) {
  const OdGiNoiseGeneratorPtr gen = seeded();
  const OdGePoint3d p(0.4, 0.15, 0.66);
  const double H = 0.8, lac = 2.0;
  const auto octave = [&](int i) {
    const double f = std::pow(lac, i);
    return gen->noise3(OdGePoint3d(p.x * f, p.y * f, p.z * f)) * std::pow(f, -H);
  };
  const auto sum = [&](int count) {
    double v = 0;
    for (int i = 0; i < count; ++i)
      v += octave(i);
    return v;
  };
  EXPECT_DOUBLE_EQ(gen->fBm(p, H, lac, 3.0), sum(3));
  // 3.5: four octaves and half of a fifth weighted lacunarity^(-4H).
  EXPECT_DOUBLE_EQ(gen->fBm(p, H, lac, 3.5), sum(4) + 0.5 * octave(4));
  // Weights computed by a short call serve a longer one with the same parameters.
  gen->fBm(p, 0.5, 3.0, 1.0);
  EXPECT_DOUBLE_EQ(gen->fBm(p, H, lac, 2.0), sum(2));
  EXPECT_DOUBLE_EQ(gen->fBm(p, H, lac, 8.25), sum(9) + 0.25 * octave(9));
  // The weight table holds ten octaves: more are not summed, nor a remainder past it.
  EXPECT_DOUBLE_EQ(gen->fBm(p, H, lac, 9.5), sum(10));
  EXPECT_DOUBLE_EQ(gen->fBm(p, H, lac, 12.0), sum(10));
  EXPECT_DOUBLE_EQ(gen->fBm(p, H, lac, 1e12), sum(10));
  EXPECT_TRUE(std::isnan(gen->fBm(p, H, lac, std::nan(""))));
  EXPECT_EQ(gen->fBm(p, H, lac, 0.0), 0.0);
}

TEST_F(NoiseGenerator, UnboundedInputNeitherCrashesNorCopies) {
  const OdGiNoiseGeneratorPtr gen = seeded();
  const double inf = std::numeric_limits<double>::infinity();
  for (double c : {1e300, -1e300, inf, -inf, std::nan("")}) {
    gen->noise1(c);
    gen->noise2(OdGePoint2d(c, 0.5));
    gen->noise3(OdGePoint3d(0.5, c, c));
  }
  const OdGiNoiseGeneratorPtr other = seeded();
  EXPECT_THROW(
      {
        try {
          gen->copyFromObject(other.get());
        } catch (const OdError& e) {
          EXPECT_EQ(e.code(), eNotApplicable);
          throw;
        }
      },
      OdError);
}

} // namespace
