/*
 * Computes gradient noise: integer lattice points get pseudo-random gradients, and a point's value
 * blends what the corners of its cell contribute. `initialize` seeds the random generator and
 * fills the tables; otherwise `ensureTables` fills them on first use. noise1, noise2 and noise3
 * split coordinates with `lattice`, look the corners up through the permutation and mix the
 * results with `fade` and `lerp`, while the turbulence sums and fBm add noise3 at several scales.
 * Noise calls can write members, the tables or fBm's weights, so threads must not share an object
 * without a lock.
 */
#include "graphics/vectorise/textures/OdGiNoiseGenerator.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/values/OdRoundToInt.h"
#include "runtime/values/OdRxRandom.h"

#include <cmath>

namespace {

OdRxObjectPtr createNoiseGenerator() {
  return OdRxObjectImpl<OdGiNoiseGeneratorImpl, OdGiNoiseGenerator>::createObject();
}

// One coordinate's lattice cell: the two table indices and the offsets from both corners.
struct Lattice {
  int b0;
  int b1;
  double r0;
  double r1;
};

Lattice lattice(double c) {
  // The offset keeps t positive for c above -4096, where truncation equals floor. For c = -0.25, t
  // is 4095.75 and n is 4095, so b0 = 255, b1 = 0, r0 = 0.75 and r1 = -0.25. The mask makes the
  // noise repeat after 256 units.
  const double t = c + 4096.0;
  // NaN and values beyond the 32-bit range truncate as the x86 conversion does.
  const OdInt32 n = odrxTruncateToInt(t);
  Lattice cell;
  cell.b0 = static_cast<int>(static_cast<OdUInt32>(n) & 0xFFu);
  cell.b1 = (cell.b0 + 1) & 0xFF;
  cell.r0 = t - n;
  cell.r1 = cell.r0 - 1.0;
  return cell;
}

// Blending weight 3r² - 2r³: 0 at r = 0, 1 at r = 1 and flat at both ends, so neighbouring cells
// join without a crease. fade(0.25) = 0.0625 × 2.5 = 0.15625.
double fade(double r) {
  return r * r * (3.0 - 2.0 * r);
}

double lerp(double s, double a, double b) {
  return a + s * (b - a);
}

double randomComponent() {
  return static_cast<double>((odrxRand() % 512) - 256) / 256.0;
}

template <int N>
void normalise(double (&v)[N]) {
  double length = 0.0;
  for (double c : v)
    length += c * c;
  length = std::sqrt(length);
  // Components are multiples of 1/256, so the threshold catches just the all-zero vector, which
  // stays zero instead of being divided by zero.
  for (double& c : v)
    c = length > 1e-10 ? c / length : 0.0;
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiNoiseGenerator, OdRxObject, createNoiseGenerator)

OdGiNoiseGeneratorPtr OdGiNoiseGenerator::createInitialized(OdUInt32 seed) {
  OdGiNoiseGeneratorPtr generator = createObject();
  generator->initialize(seed);
  return generator;
}

// May be called again: the tables are rebuilt in full, while fBm's weights stay valid because they
// depend on H and lacunarity alone. Seeding also changes what other users of the thread's
// generator draw next.
void OdGiNoiseGeneratorImpl::initialize(OdUInt32 seed) {
  odrxSrand(seed);
  buildTables();
}

// The order and number of draws fix the noise of a seed: six for an index (one, two and three
// components), then 255 for the shuffle. Adding, dropping or moving a draw changes the noise.
void OdGiNoiseGeneratorImpl::buildTables() {
  for (int i = 0; i < 256; ++i) {
    // Reset to the identity, so that a second build does not shuffle the former permutation
    // further.
    m_permutation[i] = i;
    m_gradient1[i] = randomComponent();
    for (double& c : m_gradient2[i])
      c = randomComponent();
    normalise(m_gradient2[i]);
    for (double& c : m_gradient3[i])
      c = randomComponent();
    normalise(m_gradient3[i]);
  }
  for (int k = 255; k > 0; --k) {
    // j ranges over the whole table, not just up to k; narrowing it would give another permutation
    // for the same seed.
    const int j = odrxRand() % 256;
    const OdInt32 swapped = m_permutation[k];
    m_permutation[k] = m_permutation[j];
    m_permutation[j] = swapped;
  }
  // Repeats the tables past 255 so that sums of two indices, at most 255 + 255 = 510, need no
  // mask. The last two passes read entries 256 and 257, which the first two have written.
  for (int i = 0; i < 258; ++i) {
    m_permutation[256 + i] = m_permutation[i];
    m_gradient1[256 + i] = m_gradient1[i];
    for (int c = 0; c < 2; ++c)
      m_gradient2[256 + i][c] = m_gradient2[i][c];
    for (int c = 0; c < 3; ++c)
      m_gradient3[256 + i][c] = m_gradient3[i][c];
  }
  m_needsTables = false;
}

double OdGiNoiseGeneratorImpl::noise1(double x) {
  ensureTables();
  const Lattice lx = lattice(x);
  // At integer x both r0 and its weight are 0, so the noise is 0 there.
  const double u = lx.r0 * m_gradient1[m_permutation[lx.b0]];
  const double v = lx.r1 * m_gradient1[m_permutation[lx.b1]];
  return lerp(fade(lx.r0), u, v);
}

double OdGiNoiseGeneratorImpl::noise2(const OdGePoint2d& point) {
  ensureTables();
  const Lattice lx = lattice(point.x);
  const Lattice ly = lattice(point.y);
  // Two chained lookups give a corner's gradient index: the permuted x index plus the y index is
  // looked up again. b10 is the corner one step along x, b01 the one along y.
  const int i = m_permutation[lx.b0];
  const int j = m_permutation[lx.b1];
  const int b00 = m_permutation[i + ly.b0];
  const int b10 = m_permutation[j + ly.b0];
  const int b01 = m_permutation[i + ly.b1];
  const int b11 = m_permutation[j + ly.b1];
  const auto at = [this](int corner, double rx, double ry) {
    return m_gradient2[corner][0] * rx + m_gradient2[corner][1] * ry;
  };
  const double sx = fade(lx.r0);
  const double sy = fade(ly.r0);
  const double a = lerp(sx, at(b00, lx.r0, ly.r0), at(b10, lx.r1, ly.r0));
  const double b = lerp(sx, at(b01, lx.r0, ly.r1), at(b11, lx.r1, ly.r1));
  return lerp(sy, a, b);
}

double OdGiNoiseGeneratorImpl::noise3(const OdGePoint3d& point) {
  ensureTables();
  const Lattice lx = lattice(point.x);
  const Lattice ly = lattice(point.y);
  const Lattice lz = lattice(point.z);
  const int i = m_permutation[lx.b0];
  const int j = m_permutation[lx.b1];
  const int b00 = m_permutation[i + ly.b0];
  const int b10 = m_permutation[j + ly.b0];
  const int b01 = m_permutation[i + ly.b1];
  const int b11 = m_permutation[j + ly.b1];
  const auto at = [this](int corner, double rx, double ry, double rz) {
    const double* q = m_gradient3[corner];
    return q[0] * rx + q[1] * ry + q[2] * rz;
  };
  const double sx = fade(lx.r0);
  const double sy = fade(ly.r0);
  const double sz = fade(lz.r0);
  // z is not permuted but added to the index of the x-y corner to pick the gradient. A layer is
  // the two-dimensional blend at one z corner; the two layers are then mixed along z.
  const auto layer = [&](int bz, double rz) {
    const double a = lerp(sx, at(b00 + bz, lx.r0, ly.r0, rz), at(b10 + bz, lx.r1, ly.r0, rz));
    const double b = lerp(sx, at(b01 + bz, lx.r0, ly.r1, rz), at(b11 + bz, lx.r1, ly.r1, rz));
    return lerp(sy, a, b);
  };
  return lerp(sz, layer(lz.b0, lz.r0), layer(lz.b1, lz.r1));
}

double OdGiNoiseGeneratorImpl::noise(const OdGePoint3d& point, OdInt32 dimensions) {
  switch (dimensions) {
  case 0:
    return 0.0;
  case 1:
    return noise1(point.x);
  case 2:
    return noise2(OdGePoint2d(point.x, point.y));
  default:
    return noise3(point);
  }
}

double OdGiNoiseGeneratorImpl::turbulence(const OdGePoint3d& point, double frequency) {
  double sum = 0.0;
  // A non-finite frequency would never halve below 1: it counts as below 1.
  if (!std::isfinite(frequency))
    return sum;
  // Frequency 4 sums f = 4, 2 and 1 with weights 1/4, 1/2 and 1; frequency 1 gives a single term.
  for (double f = frequency; f >= 1.0; f /= 2.0)
    sum += std::fabs(noise3(OdGePoint3d(point.x * f, point.y * f, point.z * f))) / f;
  return sum;
}

double OdGiNoiseGeneratorImpl::signedTurbulence(const OdGePoint3d& point, double frequency) {
  double sum = 0.0;
  if (!std::isfinite(frequency))
    return sum;
  for (double f = frequency; f >= 1.0; f /= 2.0)
    sum += noise3(OdGePoint3d(point.x * f, point.y * f, point.z * f)) / f;
  return sum < -1.0 ? -1.0 : (sum > 1.0 ? 1.0 : sum);
}

double OdGiNoiseGeneratorImpl::fBm(const OdGePoint3d& point, double H, double lacunarity,
                                   double octaves) {
  const OdInt32 whole = odrxTruncateToInt(octaves);
  const double remainder = octaves - whole;
  // Weight i is (lacunarity^i)^(-H): with H = 1 and lacunarity 2 they run 1, 0.5, 0.25 and so on.
  // They are kept until either value changes.
  if ((!m_hasWeights || H != m_weightsH || lacunarity != m_weightsLacunarity) && octaves >= 0.0) {
    // Every weight the table holds, so that a later call with more octaves finds its own.
    double f = 1.0;
    for (double& weight : m_weights) {
      weight = std::pow(f, -H);
      f *= lacunarity;
    }
    m_hasWeights = true;
    m_weightsH = H;
    m_weightsLacunarity = lacunarity;
  }
  double value = 0.0;
  OdGePoint3d p = point;
  int i = 0;
  // The count is compared with its fraction: for 8.5 octaves the loop runs i = 0 to 8 and leaves i
  // at 9, the last weight, for the remainder 0.5.
  for (; i < octaves && i < kWeightCount; ++i) {
    value += noise3(p) * m_weights[i];
    p.set(p.x * lacunarity, p.y * lacunarity, p.z * lacunarity);
  }
  // The fractional octave only while its weight lies in the table.
  if (remainder != 0.0 && whole <= kWeightCount - 2 && i < kWeightCount)
    value += remainder * noise3(p) * m_weights[i];
  return value;
}

void OdGiNoiseGeneratorImpl::copyFromObject(const OdRxObject*) {
  throw OdError(eNotApplicable);
}
