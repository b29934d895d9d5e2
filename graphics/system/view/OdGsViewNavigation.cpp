// Camera navigation of OdGsViewImpl: dolly, roll, orbit, zoom and pan. Each changes the camera
// directly and ends as setView does: caches dropped, view props updated, view invalidated.

#include "graphics/system/view/OdGsViewImpl.h"

namespace {

constexpr double kNormalizeThreshold = 1e-300;

} // namespace

void OdGsViewImpl::dolly(const OdGeVector3d& vector) {
  dolly(vector.x, vector.y, vector.z);
}

void OdGsViewImpl::dolly(double x, double y, double z) {
  const OdGeVector3d offset = m_xVector * x + m_upVector * y + m_eyeVector * z;
  m_position += offset;
  m_target += offset;
  onCameraChanged();
}

void OdGsViewImpl::roll(double angle) {
  m_upVector.rotateBy(angle, m_eyeVector);
  m_xVector.rotateBy(angle, m_eyeVector);
  onCameraChanged();
}

void OdGsViewImpl::orbit(double x, double y) {
  if (x == 0.0 && y == 0.0)
    return;
  auto radius = [this]() {
    OdGeVector3d r = m_position - m_target;
    if (r.isZeroLength())
      r = m_eyeVector * m_eyeDistance;
    return r;
  };
  if (x != 0.0) {
    OdGeVector3d r = radius();
    r.rotateBy(x, m_xVector);
    m_eyeVector = r;
    m_eyeDistance = m_eyeVector.normalizeGetLength(kNormalizeThreshold);
    m_upVector.rotateBy(x, m_xVector);
    m_position = m_target + r;
  }
  if (y != 0.0) {
    OdGeVector3d r = radius();
    r.rotateBy(y, m_upVector);
    m_eyeVector = r;
    m_eyeDistance = m_eyeVector.normalizeGetLength(kNormalizeThreshold);
    m_xVector = m_upVector.crossProduct(m_eyeVector);
    m_position = m_target + r;
  }
  onCameraChanged();
}

void OdGsViewImpl::pan(double x, double y) {
  if (x == 0.0 && y == 0.0)
    return;
  auto radius = [this]() {
    OdGeVector3d r = m_position - m_target;
    if (r.isZeroLength())
      r = m_eyeVector * m_eyeDistance;
    return r;
  };
  if (x != 0.0) {
    OdGeVector3d r = radius();
    r.rotateBy(x, m_xVector);
    m_eyeVector = r;
    m_eyeDistance = m_eyeVector.normalizeGetLength(kNormalizeThreshold);
    m_upVector.rotateBy(x, m_xVector);
    m_target = m_position - r;
  }
  if (y != 0.0) {
    OdGeVector3d r = radius();
    r.rotateBy(y, m_upVector);
    m_eyeVector = r;
    m_eyeDistance = m_eyeVector.normalizeGetLength(kNormalizeThreshold);
    m_xVector = m_upVector.crossProduct(m_eyeVector);
    m_target = m_position - r;
  }
  onCameraChanged();
}

void OdGsViewImpl::zoom(double factor) {
  if (!(factor > 0.0))
    return;
  dropCaches(kWorldToDeviceValid);
  if (!isPerspective()) {
    m_fieldWidth /= factor;
    m_fieldHeight /= factor;
  } else {
    OdGeVector3d v = m_target - m_position;
    double d = v.normalizeGetLength(kNormalizeThreshold);
    const double m = focalLength() + m_lensLength;
    if (d < m) {
      m_position = m_target - v * m;
      v = (m_target - m_position).normal();
      d = m;
    }
    if (factor * m_lensLength > d) {
      const OdGeVector3d step = v * ((factor - 1.0) * d);
      m_target += step;
      m_position += step;
    } else {
      m_fieldWidth *= 1.0 / factor;
      m_fieldHeight *= 1.0 / factor;
      m_position = m_target - v * (m / factor);
    }
  }
  onCameraChanged();
}
