#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"

#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>

namespace {

// 0.5 x 10^-n for the precisions 0..16.
constexpr double kRounding[] = {0.5,   5e-2,  5e-3,  5e-4,  5e-5,  5e-6,  5e-7,  5e-8, 5e-9,
                                5e-10, 5e-11, 5e-12, 5e-13, 5e-14, 5e-15, 5e-16, 5e-17};

} // namespace

OdDbAsciiDxfFilerImpl::OdDbAsciiDxfFilerImpl() : m_roundingValue(kRounding[kDefaultPrecision]) {
  m_lineBuffer.writableBuffer(kBufferSize);
  if (m_wideBuffer.physicalLength() < OdArray<OdChar>::size_type(kBufferSize))
    m_wideBuffer.setCapacity(kBufferSize);
}

void OdDbAsciiDxfFilerImpl::setPrecision(int precision) {
  m_precision = std::clamp(precision, 0, kDefaultPrecision);
  m_roundingValue = kRounding[m_precision];
}

OdDbAsciiDxfFilerImplPtr oddbCreateAsciiDxfFiler() {
  return OdRxObjectImpl<OdDbAsciiDxfFilerImpl>::createObject();
}
