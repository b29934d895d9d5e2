# Cache nodes: the node base with its allocator, and highlight branches.
list(APPEND GSSYS_HEADERS
  nodes/OdGsAwareFlags.h
  nodes/OdGsAwareFlagsArray.h
  nodes/OdGsBlockNode.h
  nodes/OdGsBlockReferenceDraw.h
  nodes/OdGsBlockReferenceNode.h
  nodes/OdGsContainerNode.h
  nodes/OdGsEntityNode.h
  nodes/OdGsHighlightBranch.h
  nodes/OdGsHighlightScope.h
  nodes/OdGsLayerNode.h
  nodes/OdGsLightNode.h
  nodes/OdGsMInsertBlockNode.h
  nodes/OdGsMaterialNode.h
  nodes/OdGsNode.h
  nodes/OdGsNodeAllocator.h
  nodes/OdGsReferenceImpl.h
  nodes/OdGsSharedRefKey.h
  nodes/OdSiBBox.h)
list(APPEND GSSYS_SOURCES
  nodes/OdGsBlockNode.cpp
  nodes/OdGsBlockReferenceNode.cpp
  nodes/OdGsContainerNode.cpp
  nodes/OdGsEntityNode.cpp
  nodes/OdGsHighlightBranch.cpp
  nodes/OdGsHighlightScope.cpp
  nodes/OdGsLayerNode.cpp
  nodes/OdGsLightNode.cpp
  nodes/OdGsMInsertBlockNode.cpp
  nodes/OdGsMaterialNode.cpp
  nodes/OdGsNode.cpp
  nodes/OdGsNodeAllocator.cpp
  nodes/OdGsReferenceImpl.cpp
  nodes/OdGsSharedRefKey.cpp
  nodes/OdSiBBox.cpp)
list(APPEND GSSYS_TESTS
  nodes/tests/GsAwareFlagsArrayTest.cpp
  nodes/tests/GsBlockReferenceTest.cpp
  nodes/tests/GsContainerNodeTest.cpp
  nodes/tests/GsEntityNodeTest.cpp
  nodes/tests/GsHighlightBranchTest.cpp
  nodes/tests/GsLayerNodeTest.cpp
  nodes/tests/GsLightNodeTest.cpp
  nodes/tests/GsMaterialCacheTest.cpp
  nodes/tests/GsNodeTest.cpp
  nodes/tests/GsSharedRefKeyTest.cpp
  nodes/tests/SiBBoxTest.cpp)
