#include "graphics/system/nodes/OdGsHighlightScope.h"

#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"

OdGsHighlightScope::OdGsHighlightScope(OdGsEntityNode& node, OdGsBaseVectorizer& vectorizer)
    : m_vectorizer(vectorizer), m_savedBranch(vectorizer.highlightBranch()),
      m_child(vectorizer.childHighlightBranch()), m_savedHighlighted(vectorizer.isHighlighted()) {
  const bool nodeHighlighted = node.hasFlag(OdGsNode::kHighlighted);
  if (m_savedHighlighted || nodeHighlighted || !m_child.isNull()) {
    m_active = true;
    OdGsHighlightBranch* branch = node.highlightBranch() ? node.highlightBranch() : m_child.get();
    vectorizer.setHighlightBranch(branch);
    const OdGiDrawableDesc* desc = vectorizer.currentDrawableDesc();
    const bool topLevel = !desc || !desc->m_pParent;
    // Inside a highlighted parent a node without a branch of its own stays highlighted.
    vectorizer.setHighlighted((topLevel || m_savedHighlighted) &&
                              (nodeHighlighted || !m_child.isNull() || m_savedHighlighted) &&
                              (!branch || branch->markers().isEmpty()));
  } else if (m_savedBranch && node.isReference()) {
    m_active = true;
    vectorizer.setHighlightBranch(m_child.get());
  }
}

OdGsHighlightScope::~OdGsHighlightScope() {
  if (!m_active)
    return;
  m_vectorizer.setHighlighted(m_savedHighlighted);
  m_vectorizer.setHighlightBranch(m_savedBranch.get());
}
