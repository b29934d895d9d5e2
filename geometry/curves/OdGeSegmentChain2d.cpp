/*
 * Public side of the segment chain: calls fetch the implementation through chainImpl and forward
 * to it, while the copy constructor builds a new implementation from the source's.
 */
#include "geometry/curves/OdGeSegmentChain2d.h"

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGePolyline2dImpl.h"

namespace {

// Gives a mutable implementation even for a const chain, so that const queries and setters can
// share this one accessor.
OdGeSegmentChain2dImpl& chainImpl(const OdGeSegmentChain2d& chain) {
  return OdGeEntityPriv::implAs<OdGeSegmentChain2dImpl>(chain, kSegmentChain2dKind);
}

} // namespace

OdGeSegmentChain2d::OdGeSegmentChain2d() : OdGePolyline2d(new OdGeSegmentChain2dImpl()) {}

OdGeSegmentChain2d::OdGeSegmentChain2d(const OdGeSegmentChain2d& source)
    : OdGePolyline2d(new OdGeSegmentChain2dImpl(chainImpl(source))) {}

OdGeSegmentChain2d& OdGeSegmentChain2d::operator=(const OdGeSegmentChain2d& chain) {
  OdGeEntity2d::operator=(chain);
  return *this;
}

OdGeSegmentChain2d& OdGeSegmentChain2d::setClosed(bool closed) {
  chainImpl(*this).setClosed(closed);
  return *this;
}

OdGeDoubleArray& OdGeSegmentChain2d::bulges() {
  return chainImpl(*this).bulges();
}

OdGePoint2dArray& OdGeSegmentChain2d::vertices() {
  return chainImpl(*this).vertices();
}

bool OdGeSegmentChain2d::hasBulges() const {
  return chainImpl(*this).hasBulges();
}
