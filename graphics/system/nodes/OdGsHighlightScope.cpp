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
    bool on = (topLevel || m_savedHighlighted) && (nodeHighlighted || !m_child.isNull()) &&
              (!branch || branch->markers().isEmpty());
    // A node nested in a parent highlighted as a whole (its branch names no children) draws
    // highlighted though it has no branch of its own. At the top level the vectorizer is on
    // only because the container holds highlighted entities: that passes to none of them.
    if (!on && m_savedHighlighted && !topLevel && !branch &&
        (m_savedBranch.isNull() || m_savedBranch->children().isEmpty()))
      on = true;
    vectorizer.setHighlighted(on);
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
