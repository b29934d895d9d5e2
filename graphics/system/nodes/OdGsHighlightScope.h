#pragma once
// OdGsHighlightScope switches a vectorizer's highlighted drawing and current highlight branch
// around the drawing of one node, and puts both back when it goes.

#include "graphics/system/nodes/OdGsHighlightBranch.h"

class OdGsBaseVectorizer;
class OdGsEntityNode;

class OdGsHighlightScope {
public:
  OdGsHighlightScope(OdGsEntityNode& node, OdGsBaseVectorizer& vectorizer);
  ~OdGsHighlightScope();
  OdGsHighlightScope(const OdGsHighlightScope&) = delete;
  OdGsHighlightScope& operator=(const OdGsHighlightScope&) = delete;

  bool isActive() const noexcept { return m_active; }

private:
  OdGsBaseVectorizer& m_vectorizer;
  OdGsHighlightBranchPtr m_savedBranch;
  OdGsHighlightBranchPtr m_child;
  bool m_savedHighlighted;
  bool m_active = false;
};
