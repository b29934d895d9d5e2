/*
 * Turns a chain of result buffers into text lines, one per buffer, so that tests can compare whole
 * chains as vectors of strings. The group code gives the value kind, which picks both the getter
 * and the formatting; strings and doubles pass through two local helpers.
 */
#include "database/core/objects/tests/ObjectDataTestSupport.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "geometry/values/OdGePoint3d.h"

#include <cstdio>

namespace dbobjdata_test {

namespace {

std::string printable(const OdString& text) {
  std::string result;
  char unit[16];
  for (int i = 0; i < text.length(); ++i) {
    const OdChar c = text.charAt(i);
    if (c < 0x80) {
      result.push_back(static_cast<char>(c));
    } else {
      std::snprintf(unit, sizeof unit, "\\u%04x", static_cast<unsigned>(c));
      result += unit;
    }
  }
  return result;
}

// Twelve significant digits hide rounding noise: 0.1 + 0.2 gives 0.3, and 2.0 gives 2.
std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", value);
  return text;
}

} // namespace

std::vector<std::string> describe(const OdResBuf* chain) {
  std::vector<std::string> lines;
  // A null chain skips the loop and gives an empty vector.
  for (OdResBufPtr buffer(const_cast<OdResBuf*>(chain)); buffer; buffer = buffer->next()) {
    const int code = buffer->groupCode();
    std::string line = std::to_string(code) + ":";
    switch (oddbDxfCodeValueType(code)) {
    case OdDxfValueKind::SymbolName:
    case OdDxfValueKind::Text:
    case OdDxfValueKind::LayerName:
    case OdDxfValueKind::HandleText:
      line += printable(buffer->getString());
      break;
    case OdDxfValueKind::Int16:
      line += std::to_string(buffer->getInt16());
      break;
    case OdDxfValueKind::Int32:
      line += std::to_string(buffer->getInt32());
      break;
    case OdDxfValueKind::Real:
    case OdDxfValueKind::Angle:
      line += number(buffer->getDouble());
      break;
    case OdDxfValueKind::Point: {
      const OdGePoint3d& p = buffer->getPoint3d();
      line += number(p.x) + "," + number(p.y) + "," + number(p.z);
      break;
    }
    case OdDxfValueKind::Binary:
      // A space follows every byte, the last included: bytes 1 and 255 give "1 255 ".
      for (OdUInt8 byte : buffer->getBinaryChunk())
        line += std::to_string(byte) + " ";
      break;
    default:
      line += "?";
      break;
    }
    lines.push_back(line);
  }
  return lines;
}

} // namespace dbobjdata_test
