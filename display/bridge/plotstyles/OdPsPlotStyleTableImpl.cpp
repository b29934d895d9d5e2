/*
 * Keeps the styles of a table in three containers: an index by localized name, an ordered list
 * that gives positions and the count, and a list in order of adding. Adding feeds all three and
 * deleting clears a style from them. Reordering rebuilds the ordered list through the index and
 * falls back on the list of all styles. The running module is held in a global that each new table
 * reads once.
 */
#include "display/bridge/plotstyles/OdPsPlotStyleTableImpl.h"

#include "display/bridge/plotstyles/OdPsPlotStyleImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

#include <atomic>

namespace {

constexpr double kDefaultLineweights[] = {0.00, 0.05, 0.09, 0.10, 0.13, 0.15, 0.18, 0.20, 0.25,
                                          0.30, 0.35, 0.40, 0.45, 0.50, 0.53, 0.60, 0.65, 0.70,
                                          0.80, 0.90, 1.00, 1.06, 1.20, 1.40, 1.58, 2.00, 2.11};

// A table holds a reference to the module that was running when it was made.
std::atomic<OdRxModule*> g_module{nullptr};

// The position of the style in the list; -1 when absent.
int positionOf(const OdPsPlotStyleArray& styles, const OdPsPlotStyle* style) {
  for (OdUInt32 i = 0; i < styles.length(); ++i) {
    if (styles[i].get() == style)
      return static_cast<int>(i);
  }
  return -1;
}

} // namespace

// Only the pointer is stored, without a reference, so it must be set back to null before the
// module goes away.
void odpsSetPlotStyleServicesModule(OdRxModule* module) {
  g_module.store(module);
}

// The pointer is read once and kept, so the destructor releases the same module that was
// referenced here, even if another module or null has been set since.
OdPsPlotStyleTableImpl::OdPsPlotStyleTableImpl() : m_pModule(g_module.load()) {
  if (m_pModule)
    m_pModule->addReference();
  m_lineweights.setCapacity(std::size(kDefaultLineweights));
  for (double lineweight : kDefaultLineweights)
    m_lineweights.append(lineweight);
  m_allStyles.setCapacity(256);
}

OdPsPlotStyleTableImpl::~OdPsPlotStyleTableImpl() {
  if (m_pModule)
    m_pModule->releaseReference();
}

OdPsPlotStyleTablePtr OdPsPlotStyleTableImpl::createObject() {
  return OdRxObjectImpl<OdPsPlotStyleTableImpl, OdPsPlotStyleTable>::createObject();
}

double OdPsPlotStyleTableImpl::lineweightAt(OdUInt32 index) const {
  if (index >= m_lineweights.length())
    throw OdError_InvalidIndex();
  return m_lineweights[index];
}

OdPsPlotStylePtr OdPsPlotStyleTableImpl::plotStyleAt(OdUInt32 index) const {
  if (index >= m_orderedStyles.length())
    throw OdError_InvalidIndex();
  return m_orderedStyles[index];
}

// An unknown name gives a null pointer, not an exception; orderStylesByNames relies on this to
// notice a missing style.
OdPsPlotStylePtr OdPsPlotStyleTableImpl::findPlotStyle(const OdString& name) const {
  const auto found = m_index.find(name);
  return found == m_index.end() ? OdPsPlotStylePtr() : found->second;
}

OdPsPlotStylePtr OdPsPlotStyleTableImpl::addNewPlotStyle(const OdString& name) {
  const OdPsPlotStylePtr style = OdPsPlotStyleImpl::createObject();
  // An empty name is replaced by one made from the count before adding: the first style of an
  // empty table becomes "Style 0".
  OdString styleName = name;
  if (styleName.isEmpty())
    styleName.format(u"Style %d", static_cast<int>(plotStyleCount()));
  style->setName(styleName);
  // Both names are set before addPlotStyle, because the index takes the localized name as its key
  // at that moment.
  style->setLocalizedName(styleName);
  addPlotStyle(style.get());
  return style;
}

OdPsPlotStylePtr OdPsPlotStyleTableImpl::deletePlotStyle(OdPsPlotStyle* style) {
  if (!style)
    throw OdError(eInvalidInput);
  // The style is looked up under its present localized name, and an unknown one is refused before
  // any container has changed.
  const auto entry = m_index.find(style->localizedName());
  if (entry == m_index.end())
    throw OdError(eInvalidInput);
  // The style stays alive until the lists have let it go.
  const OdPsPlotStylePtr keep(style);
  m_index.erase(entry);
  if (const int all = positionOf(m_allStyles, style); all >= 0)
    m_allStyles.removeAt(static_cast<OdUInt32>(all));
  const int ordered = positionOf(m_orderedStyles, style);
  if (ordered >= 0)
    m_orderedStyles.removeAt(static_cast<OdUInt32>(ordered));
  if (m_orderedStyles.isEmpty())
    return OdPsPlotStylePtr();
  // The result is the neighbour before the deleted style, or the new first one. With A, B, C,
  // deleting C (position 2) returns B at 1; deleting A (position 0) returns B, now at 0.
  return m_orderedStyles[ordered > 0 ? static_cast<OdUInt32>(ordered - 1) : 0u];
}

void OdPsPlotStyleTableImpl::setLineweightAt(double value, OdUInt32 index) {
  if (index >= m_lineweights.length())
    throw OdError(eInvalidIndex);
  m_lineweights[index] = value;
}

void OdPsPlotStyleTableImpl::addPlotStyle(OdPsPlotStyle* style) {
  if (!style)
    throw OdError(eInvalidInput);
  // An entry of that name keeps its style.
  m_index.emplace(style->localizedName(), OdPsPlotStylePtr(style));
  // Both lists take the style even when the index kept an earlier one, so a repeated name raises
  // the count while findPlotStyle still gives the first.
  m_allStyles.append(OdPsPlotStylePtr(style));
  m_orderedStyles.append(OdPsPlotStylePtr(style));
}

// Styles not named drop out of the ordered list but stay in the index: for A, B, C the names {B,
// A} leave a count of 2.
void OdPsPlotStyleTableImpl::orderStylesByNames(const OdArray<OdString>& names) {
  OdPsPlotStyleArray ordered;
  ordered.setCapacity(names.length());
  for (const OdString& name : names) {
    const OdPsPlotStylePtr style = findPlotStyle(name);
    if (style.isNull()) {
      // One unknown name discards the partial order, and the styles return to the order in which
      // they were added.
      m_orderedStyles = m_allStyles;
      return;
    }
    ordered.append(style);
  }
  m_orderedStyles = names.isEmpty() ? m_allStyles : ordered;
}

OdRxObjectPtr OdPsPlotStyleTableImpl::cloneObject() const {
  const OdPsPlotStyleTablePtr clone = createObject();
  clone->copyFromObject(this);
  return clone;
}

void OdPsPlotStyleTableImpl::copyFromObject(const OdRxObject* source) {
  const OdPsPlotStyleTablePtr table = OdPsPlotStyleTable::castChecked(source);
  // A copy onto itself must stop here, since the last step would empty its list of all styles.
  if (table.get() == this)
    return;
  m_description = table->description();
  m_scaleFactor = table->scaleFactor();
  // The flags start from zero and are set through the interface, so the source may be any kind of
  // table.
  m_flags = 0;
  setApplyScaleFactor(table->isApplyScaleFactor());
  setDisplayInches(table->isDisplayInches());
  setColorDependent(table->isColorDependent());
  // A table of this class gives its lineweight array whole; another kind is read one value at a
  // time through the interface.
  if (const auto* impl = dynamic_cast<const OdPsPlotStyleTableImpl*>(table.get())) {
    m_lineweights = impl->m_lineweights;
  } else {
    OdPsLineweightArray lineweights;
    for (OdUInt32 i = 0; i < table->lineweightCount(); ++i)
      lineweights.append(table->lineweightAt(i));
    m_lineweights = lineweights;
  }
  m_index = table->styleIndex();
  m_orderedStyles = table->orderedStyles();
  // As in a clone, the styles are reached through the index and the ordered list only.
  m_allStyles.clear();
}
