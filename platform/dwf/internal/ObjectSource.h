#pragma once
// Where a WT_File's objects come from: a W2D stream, or a DWFx page.

#include "platform/dwf/W2dTypes.h"

#include <memory>

class WT_Object;

namespace lumdex::dwf {

// Ends the reading with the result.
struct W2dFailure {
  WT_Result result;
};

class ObjectSource {
public:
  virtual ~ObjectSource() = default;
  // The next object; null once the input is complete. Throws W2dFailure.
  virtual std::unique_ptr<WT_Object> next() = 0;

protected:
  static void markMaterialized(WT_Object& object);
};

} // namespace lumdex::dwf
