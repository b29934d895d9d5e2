#pragma once
// Gradient noise in one, two and three dimensions over a 256-entry permutation, with turbulence
// sums and fractional Brownian motion. The tables come from the run time's per-thread random
// generator (runtime/values/OdRxRandom.h), so a seed always yields the same noise.

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/RxObject.h"

class OdGiNoiseGenerator;
using OdGiNoiseGeneratorPtr = OdSmartPtr<OdGiNoiseGenerator>;

class OdGiNoiseGenerator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiNoiseGenerator);

public:
  // Seeds the calling thread's random generator and builds the tables.
  virtual void initialize(OdUInt32 seed) = 0;
  // Each noise call first builds the tables, from the thread's current random state, when
  // `initialize` has not.
  virtual double noise1(double x) = 0;
  virtual double noise2(const OdGePoint2d& point) = 0;
  virtual double noise3(const OdGePoint3d& point) = 0;
  // 0 dimensions: 0; 1: noise1 of x; 2: noise2 of (x, y); any other: noise3.
  virtual double noise(const OdGePoint3d& point, OdInt32 dimensions) = 0;
  // Sum of |noise3(f × point)| / f while f ≥ 1, halving f; 0 below 1 and for non-finite f.
  virtual double turbulence(const OdGePoint3d& point, double frequency) = 0;
  // The same sum without the absolute value, clamped to [-1, 1].
  virtual double signedTurbulence(const OdGePoint3d& point, double frequency) = 0;
  // Octaves of noise3 weighted f^(-H), f growing by `lacunarity`; a fractional octave count adds
  // that fraction of one further octave. At most ten octaves are summed (the remainder term only
  // below nine whole octaves).
  virtual double fBm(const OdGePoint3d& point, double H, double lacunarity, double octaves) = 0;

  // A generator created through the registered class and initialised with `seed`.
  static OdGiNoiseGeneratorPtr createInitialized(OdUInt32 seed);
};

class OdGiNoiseGeneratorImpl : public OdGiNoiseGenerator {
public:
  static constexpr int kTableSize = 514;
  static constexpr int kWeightCount = 10;

  void initialize(OdUInt32 seed) override;
  double noise1(double x) override;
  double noise2(const OdGePoint2d& point) override;
  double noise3(const OdGePoint3d& point) override;
  double noise(const OdGePoint3d& point, OdInt32 dimensions) override;
  double turbulence(const OdGePoint3d& point, double frequency) override;
  double signedTurbulence(const OdGePoint3d& point, double frequency) override;
  double fBm(const OdGePoint3d& point, double H, double lacunarity, double octaves) override;
  // OdError 4: generators are not copied.
  void copyFromObject(const OdRxObject* source) override;

private:
  void buildTables();
  void ensureTables() {
    if (m_needsTables)
      buildTables();
  }

  OdInt32 m_permutation[kTableSize] = {};
  double m_gradient3[kTableSize][3] = {};
  double m_gradient2[kTableSize][2] = {};
  double m_gradient1[kTableSize] = {};
  bool m_needsTables = true;
  double m_weights[kWeightCount] = {};
  bool m_hasWeights = false;
  double m_weightsH = 0.0;
  double m_weightsLacunarity = 0.0;
};
