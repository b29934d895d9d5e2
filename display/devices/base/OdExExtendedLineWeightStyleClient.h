#pragma once
// OdExExtendedLineWeightStyleClient: turns a wide polyline with end styles (butt, square, round,
// diamond) and join styles (miter, bevel, round, diamond) into filled pieces: a quadrilateral per
// segment, a wedge per joint and a cap per open end, each handed to the client. Points are 3D
// device coordinates; the pieces lie in the plane of the client's normal.

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/OdTypes.h"

class OdExExtendedLineWeightStyleClient {
public:
  enum EndStyle : OdInt32 { kEndButt = 0, kEndSquare = 1, kEndRound = 2, kEndDiamond = 3 };
  enum JoinStyle : OdInt32 { kJoinMiter = 0, kJoinBevel = 1, kJoinRound = 2, kJoinDiamond = 3 };

  OdExExtendedLineWeightStyleClient(double width, OdInt32 joinStyle, OdInt32 endStyle);
  virtual ~OdExExtendedLineWeightStyleClient() = default;

  // Fills the convex polygon of 3 or 4 points; false stops the generator.
  virtual bool polygonOut(const OdGePoint3d* points, OdInt32 count) = 0;
  // Draws a round cap or join of the radius at the point; false stops the generator.
  virtual bool dotOut(const OdGePoint3d& point, const OdGeVector3d& normal, double radius) = 0;

  // Generates the pieces of one polyline. False for fewer than 2 points or when a client
  // operation answered false (the generator stops at once); true otherwise.
  bool process(const OdGePoint3d* points, OdInt32 count);

  const OdGeVector3d& normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& normal) { m_normal = normal; }
  double width() const { return m_width; }
  void setWidth(double width);
  OdInt32 endStyle() const { return m_endStyle; }
  OdInt32 joinStyle() const { return m_joinStyle; }

private:
  OdGeVector3d side(const OdGeVector3d& direction) const;
  bool capOut(const OdGePoint3d& point, const OdGeVector3d& outward);
  bool joinOut(const OdGePoint3d& point, const OdGeVector3d& incoming,
               const OdGeVector3d& direction);
  bool bodyOut(const OdGePoint3d& from, const OdGePoint3d& to, const OdGeVector3d& direction);
  // The in-plane unit direction from `from` to `to`; false for a segment of no length.
  bool direction(const OdGePoint3d& from, const OdGePoint3d& to, OdGeVector3d& result) const;

  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  double m_width = 0.0;
  double m_halfWidth = 0.0;
  OdInt32 m_endStyle = kEndButt;
  OdInt32 m_joinStyle = kJoinMiter;
  OdGePoint3d m_buffer[4];
};
