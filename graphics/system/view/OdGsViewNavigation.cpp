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

void OdGsViewImpl::turnCamera(double x, double y, bool aboutTarget) {
  if (x == 0.0 && y == 0.0)
    return;
  // R runs from the target to the camera: turned, it places the camera (orbit) or the target
  // (pan).
  auto turn = [this, aboutTarget](double angle, const OdGeVector3d& axis, bool turnsUp) {
    OdGeVector3d r = m_position - m_target;
    if (r.isZeroLength())
      r = m_eyeVector * m_eyeDistance;
    r.rotateBy(angle, axis);
    m_eyeVector = r;
    m_eyeDistance = m_eyeVector.normalizeGetLength(kNormalizeThreshold);
    if (turnsUp)
      m_upVector.rotateBy(angle, axis);
    else
      m_xVector = m_upVector.crossProduct(m_eyeVector);
    if (aboutTarget)
      m_position = m_target + r;
    else
      m_target = m_position - r;
  };
  if (x != 0.0)
    turn(x, m_xVector, true);
  if (y != 0.0)
    turn(y, m_upVector, false);
  onCameraChanged();
}

void OdGsViewImpl::orbit(double x, double y) {
  turnCamera(x, y, true);
}

void OdGsViewImpl::pan(double x, double y) {
  turnCamera(x, y, false);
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
