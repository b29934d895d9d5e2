#pragma once
// Checks of conveyor wiring for tests.

#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"

#include <gtest/gtest.h>

// Every source of the node draws into the node's input geometry (its own geometry, or its
// destination while it bypasses itself).
template <class TNode, class TInterface>
::testing::AssertionResult
odTestSourcesPointAtInput(OdGiConveyorNodeImpl<TNode, TInterface>& node) {
  OdGiConveyorGeometry& input = static_cast<TNode&>(node).inputGeometry();
  const OdGiConveyorOutputArray& sources = node.sources();
  for (OdGiConveyorOutputArray::size_type i = 0; i < sources.length(); ++i) {
    if (&sources[i]->destGeometry() != &input)
      return ::testing::AssertionFailure() << "source " << i << " of " << sources.length()
                                           << " does not draw into the node's input geometry";
  }
  return ::testing::AssertionSuccess();
}
