/*
 * Parses layer filter text into a disjunctive normal form, evaluates that form against a layer,
 * and builds filter text from value lists and state flags. parseTerm and parseExpression call each
 * other over the text and gather conjunctions in vectors of unique_ptr; oddbLyParseExpression
 * hands them out as raw pointers once the whole text has parsed. Evaluation runs from
 * OdLyBoolExprImpl through OdLyAndExprImpl to OdLyRelExprImpl, which renders one layer property as
 * text and matches it against the pattern. The VPFROZEN relation also depends on a function
 * pointer shared by the whole process, which has to be installed before evaluation to have an
 * effect.
 */
#include "database/core/layerfilters/OdLyLayerFilterExpr.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbWildcardMatch.h"
#include "runtime/objects/OdError.h"

#include <memory>
#include <vector>

namespace {

// While this is null, a VPFROZEN relation that finds an active viewport compares its pattern with
// "False".
OdLyViewportFreezesLayerFn g_viewportFreezesLayer = nullptr;

// Deeper nesting in a stored expression is taken as damage.
constexpr int kMaxNesting = 64;
// So is a normal form of more conjunctions: multiplying out grows exponentially with the ANDs.
constexpr std::size_t kMaxConjunctions = 4096;

using AndList = std::vector<std::unique_ptr<OdLyAndExprImpl>>;

OdString trimmed(const OdString& text, const OdChar* set) {
  OdString result = text;
  result.trimLeadingSet(set);
  result.trimTrailingSet(set);
  return result;
}

// A text shorter than the keyword fails before anything is cut from it; "and COLOR" fits AND with
// length 3.
bool startsWithKeyword(const OdString& text, const OdChar* keyword, int length) {
  return text.length() >= length && text.leftPart(length).compareIgnoringCase(keyword) == 0;
}

// Each conjunction deletes its own relations, so a relation that goes into several products has to
// be copied, not shared.
OdLyRelExprImpl* copyRelation(const OdLyRelExpr* relation) {
  return new OdLyRelExprImpl(relation->propertyName(), relation->valuePattern());
}

// The relation text up to "==" names the property; after it, with blanks and quotes trimmed, the
// pattern.
OdLyRelExprImpl* parseRelation(const OdString& text) {
  const int split = text.findSubstring(u"==");
  // Without "==" the property name stays empty, and evaluate lets a relation with an empty name
  // pass for any layer.
  if (split < 0)
    return new OdLyRelExprImpl(OdString(), text.length() > 1 ? text.midPart(1) : OdString());
  // The 2 steps over "==". In NAME == "A*" split is 5, so the left part loses its blank and gives
  // NAME, and the rest gives A*.
  return new OdLyRelExprImpl(trimmed(text.leftPart(split), u" "),
                             trimmed(text.midPart(split + 2), u" \""));
}

// The index of the ")" that closes the "(" at the start; quoted parentheses do not count. -1 when
// none does.
int matchingParenthesis(const OdString& text) {
  // In (A=="b)") X the ")" at index 6 lies inside quotes, so depth stays 1 until index 8, which is
  // returned.
  int depth = 0;
  bool quoted = false;
  for (int index = 0; index < text.length(); ++index) {
    const OdChar ch = text.charAt(index);
    if (ch == u'"')
      quoted = !quoted;
    else if (!quoted && ch == u'(')
      ++depth;
    else if (!quoted && ch == u')' && --depth == 0)
      return index;
  }
  return -1;
}

// Declared ahead because parseTerm needs it for parenthesised text, while its own body calls
// parseTerm.
bool parseExpression(const OdString& text, AndList& result, int depth);

// One term: a parenthesised expression or a relation. `remaining` gets the text after it,
// trimmed.
bool parseTerm(const OdString& text, AndList& result, OdString& remaining, int depth) {
  OdString term = text;
  term.trimLeadingSet(u" ");
  int last = -1;
  if (!term.isEmpty() && term.charAt(0) == u'(') {
    last = matchingParenthesis(term);
    // The top level has depth 0, so 64 nested parentheses pass and the 65th is refused, which
    // bounds the recursion.
    if (last < 0 || depth >= kMaxNesting)
      return false;
    // last is the index of the ")", so last - 1 characters lie between the parentheses: for
    // "(abc)" last is 4 and 3 characters are taken.
    if (!parseExpression(term.midPart(1, last - 1), result, depth + 1))
      return false;
  } else {
    // A relation ends at its second quote, and text without two quotes is refused. Empty text
    // fails here too, and with it an AND or OR that nothing follows.
    const int first = term.findChar(u'"');
    last = first < 0 ? -1 : term.findChar(u'"', first + 1);
    if (last < 0)
      return false;
    auto conjunction = std::make_unique<OdLyAndExprImpl>();
    conjunction->append(parseRelation(term.leftPart(last + 1)));
    result.push_back(std::move(conjunction));
  }
  // In both branches last is the index of the term's closing character, so the rest starts one
  // after it: at the next keyword, or empty at the end.
  remaining = trimmed(term.midPart(last + 1), u" ");
  return true;
}

bool parseExpression(const OdString& text, AndList& result, int depth) {
  // Conjunctions gather here and reach result only at the end, so a failure halfway leaves result
  // as it was.
  AndList current;
  OdString remaining;
  if (!parseTerm(text, current, remaining, depth))
    return false;
  // Each pass combines the next term with everything read so far, which is what gives both
  // keywords the same precedence.
  while (!remaining.isEmpty()) {
    AndList next;
    if (startsWithKeyword(remaining, u"AND", 3)) {
      if (!parseTerm(remaining.midPart(3), next, remaining, depth))
        return false;
      // Tested before the product is built, so that an oversized one costs no memory. Both sizes
      // are at most 4096 by now, so the multiplication itself cannot overflow.
      if (current.size() * next.size() > kMaxConjunctions)
        return false;
      AndList product;
      // Distributes AND over OR: with A, B on the left and C, D on the right, the product is A &
      // C, A & D, B & C, B & D.
      for (const auto& left : current) {
        for (const auto& right : next) {
          auto conjunction = std::make_unique<OdLyAndExprImpl>();
          for (const OdLyRelExpr* relation : left->relations())
            conjunction->append(copyRelation(relation));
          for (const OdLyRelExpr* relation : right->relations())
            conjunction->append(copyRelation(relation));
          product.push_back(std::move(conjunction));
        }
      }
      current = std::move(product);
    } else if (startsWithKeyword(remaining, u"OR", 2)) {
      // The keyword and the blank after it.
      if (!parseTerm(remaining.midPart(3), next, remaining, depth))
        return false;
      if (current.size() + next.size() > kMaxConjunctions)
        return false;
      // OR only joins the two lists, so the conjunctions are moved without copying and keep their
      // order.
      for (auto& conjunction : next)
        current.push_back(std::move(conjunction));
    } else {
      // Anything but a keyword between two terms fails the whole parse.
      return false;
    }
  }
  if (result.size() + current.size() > kMaxConjunctions)
    return false;
  for (auto& conjunction : current)
    result.push_back(std::move(conjunction));
  return true;
}

OdString trueFalse(bool value) {
  return OdString(value ? u"True" : u"False");
}

OdString colorText(const OdCmColor& color) {
  // A non-empty colour name wins over the colour method; the forms below serve colours without
  // one.
  const OdString name = color.colorName();
  if (!name.isEmpty())
    return name;
  OdString text;
  switch (color.colorMethod()) {
  case OdCmPackedColor::kByLayer:
    return OdString(u"BYLAYER");
  case OdCmPackedColor::kByBlock:
    return OdString(u"BYBLOCK");
  case OdCmPackedColor::kByColor:
    text.format(u"%d,%d,%d", color.red(), color.green(), color.blue());
    return text;
  case OdCmPackedColor::kByACI:
  case OdCmPackedColor::kByPen:
  case OdCmPackedColor::kForeground:
  case OdCmPackedColor::kLayerFrozen:
    text.format(u"%d", color.colorIndex());
    return text;
  case OdCmPackedColor::kNone:
    return OdString(u"None");
  // The empty text of any other method is still matched against the pattern, so a pattern that
  // accepts an empty string fits.
  default:
    return OdString();
  }
}

OdString linetypeName(const OdDbObjectId& linetypeId) {
  const OdDbObjectPtr object = linetypeId.openObjectOrThrow(OdDb::kForRead);
  return OdDbLinetypeTableRecord::castChecked(object.get())->getName();
}

bool fitsLineweight(OdInt32 lineweight, const OdString& pattern) {
  // One fitting text is enough: weight 20 fits the pattern 0.2 as well as 0.20.
  for (const OdString& text : oddbLyLineweightTexts(lineweight)) {
    if (oddbWildcardMatch(text, pattern))
      return true;
  }
  // A weight without texts is matched as an empty string instead of failing outright.
  return oddbLyLineweightTexts(lineweight).isEmpty() && oddbWildcardMatch(OdString(), pattern);
}

// The active viewport of the current paper-space layout; null while model space is current or
// none is found.
OdDbObjectId activePaperViewport(OdDbDatabase* database) {
  // A null database counts as having no active viewport, so VP relations pass for it.
  if (!database || database->getTILEMODE())
    return OdDbObjectId();
  const OdDbObjectId layoutId = database->getActiveLayoutId();
  if (layoutId.isNull())
    return OdDbObjectId();
  const OdDbObjectPtr layout = layoutId.openObjectOrThrow(OdDb::kForRead);
  const OdDbLayoutBase* layoutBase = oddbLayoutCast(layout.get());
  // An id that opens as something other than a layout is an error, not a missing viewport.
  if (!layoutBase)
    throw OdError_NotThatKindOfClass(layout->getRxClass(), nullptr);
  return layoutBase->findActiveViewportId();
}

} // namespace

OdLyRelExprImpl::OdLyRelExprImpl(const OdString& propertyName, const OdString& valuePattern)
    : m_valuePattern(valuePattern), m_propertyName(propertyName) {}

bool OdLyRelExprImpl::evaluate(const OdDbLayerTableRecord* layer, OdDbDatabase* database) const {
  // Branches that set text share the match at the end; the lineweight branches return on their own
  // because a weight can have several texts.
  const OdString& property = m_propertyName;
  OdString text;
  if (property == u"NAME") {
    text = layer->getName();
  } else if (property == u"LOCKED") {
    text = trueFalse(layer->isLocked());
  } else if (property == u"PLOTTABLE") {
    text = trueFalse(layer->isPlottable());
  } else if (property == u"OFF") {
    text = trueFalse(layer->isOff());
  } else if (property == u"FROZEN") {
    text = trueFalse(layer->isFrozen());
  } else if (property == u"NEWVPFROZEN") {
    text = trueFalse(layer->isFrozenInNewViewports());
  } else if (property == u"LINETYPE") {
    text = linetypeName(layer->linetypeObjectId());
  } else if (property == u"LINEWEIGHT") {
    return fitsLineweight(layer->lineWeight(), m_valuePattern);
  } else if (property == u"COLOR") {
    text = colorText(layer->color());
  } else if (property == u"PLOTSTYLENAME") {
    text = layer->plotStyleName();
  } else if (property.length() >= 2 && property.leftPart(2) == u"VP") {
    // Looked up before the VP names are told apart, since the override calls below need a viewport
    // id.
    const OdDbObjectId viewportId = activePaperViewport(database);
    if (viewportId.isNull())
      return true;
    if (property == u"VPFROZEN") {
      const bool frozen =
          g_viewportFreezesLayer && g_viewportFreezesLayer(viewportId, layer->objectId());
      text = trueFalse(frozen);
    } else if (property == u"VPCOLOR") {
      text = layer->colorOverride(viewportId).getDisplayText();
    } else if (property == u"VPLINETYPE") {
      text = linetypeName(layer->linetypeOverride(viewportId));
    } else if (property == u"VPLINEWEIGHT") {
      return fitsLineweight(layer->lineWeightOverride(viewportId), m_valuePattern);
    }
  } else {
    return true;
  }
  return oddbWildcardMatch(text, m_valuePattern);
}

OdLyAndExprImpl::~OdLyAndExprImpl() {
  for (OdLyRelExpr* relation : m_relations)
    delete relation;
}

bool OdLyAndExprImpl::evaluate(const OdDbLayerTableRecord* layer, OdDbDatabase* database) const {
  bool result = true;
  // The call stands left of &&, so relations after a failed one still run and their open errors
  // still surface. The cast holds because append accepts only OdLyRelExprImpl.
  for (const OdLyRelExpr* relation : m_relations)
    result = static_cast<const OdLyRelExprImpl*>(relation)->evaluate(layer, database) && result;
  return result;
}

OdLyBoolExprImpl::OdLyBoolExprImpl(const OdArray<OdLyAndExpr*>& andExpressions)
    : m_andExpressions(andExpressions) {}

OdLyBoolExprImpl::~OdLyBoolExprImpl() {
  for (OdLyAndExpr* conjunction : m_andExpressions)
    delete conjunction;
}

bool OdLyBoolExprImpl::evaluate(const OdDbLayerTableRecord* layer, OdDbDatabase* database) const {
  // The loop below starts from false, so an expression without conjunctions needs its own answer.
  if (m_andExpressions.isEmpty())
    return true;
  bool result = false;
  // Conjunctions after a matching one still run. The cast requires that the constructor was given
  // OdLyAndExprImpl objects, as oddbLyParseExpression supplies them.
  for (const OdLyAndExpr* conjunction : m_andExpressions)
    result = static_cast<const OdLyAndExprImpl*>(conjunction)->evaluate(layer, database) || result;
  return result;
}

OdResult oddbLyParseExpression(const OdString& text, OdArray<OdLyAndExpr*>& andExpressions) {
  AndList parsed;
  // The caller's array is touched only after the whole text has parsed; the results then go after
  // whatever it already holds.
  if (!parseExpression(text, parsed, 0))
    return eInvalidInput;
  for (auto& conjunction : parsed)
    andExpressions.append(conjunction.release());
  return eOk;
}

OdString oddbLyBuildOrList(const OdString& list, const OdString& prefix) {
  if (list.isEmpty() || list == u"*")
    return OdString();
  OdString result;
  int used = 0;
  int start = 0;
  // The "<=" allows a last pass with start at the length: for "A," that pass finds an empty part
  // and skips it.
  while (start <= list.length()) {
    int end = list.findChar(u',', start);
    if (end < 0)
      end = list.length();
    OdString part = list.midPart(start, end - start);
    start = end + 1;
    // Empty parts do not count as values, so a list of nothing but commas gives an empty text.
    if (part.isEmpty())
      continue;
    // The first character alone decides whether the value counts as quoted.
    if (part.charAt(0) != u'"' && part.charAt(0) != u'\'') {
      OdString quoted(u"\"");
      quoted += part;
      quoted += u"\"";
      part = quoted;
    }
    if (used++ > 0)
      result += u" OR ";
    result += prefix;
    result += part;
  }
  // Since AND and OR group from the left, X AND A OR B would read as (X AND A) OR B; the
  // parentheses keep the alternatives together when the text is joined to others.
  if (used > 1) {
    OdString grouped(u"(");
    grouped += result;
    grouped += u")";
    return grouped;
  }
  return result;
}

OdString oddbLyAppendAnd(const OdString& expression, const OdString& term) {
  // Dropping empty terms lets callers chain conditions that may have produced nothing.
  if (term.isEmpty())
    return expression;
  OdString result = expression;
  if (!result.isEmpty())
    result += u" AND ";
  result += term;
  return result;
}

OdString oddbLyBuildFlagConditions(OdUInt16 flags) {
  struct FlagCondition {
    OdUInt16 presence;
    OdUInt16 value;
    const OdChar* whenSet;
    const OdChar* whenClear;
  };
  // clang-format off
  static const FlagCondition kConditions[] = {
      {0x0001, 0x0002, u"OFF==\"True\"", u"OFF==\"False\""},
      {0x0004, 0x0008, u"FROZEN==\"False\"", u"FROZEN==\"True\""},
      {0x0010, 0x0020, u"VPFROZEN==\"False\"", u"VPFROZEN==\"True\""},
      {0x0040, 0x0080, u"NEWVPFROZEN==\"False\"", u"NEWVPFROZEN==\"True\""},
      {0x0100, 0x0200, u"LOCKED==\"False\"", u"LOCKED==\"True\""},
      {0x0400, 0x0800, u"PLOTTABLE==\"False\"", u"PLOTTABLE==\"True\""},
  };
  // clang-format on
  OdString result;
  // The presence bit decides whether a condition appears, the value bit which text it gets. 0x0300
  // gives LOCKED=="False", 0x0100 alone gives LOCKED=="True", and 0x0200 alone adds nothing. In
  // the OFF row a set value bit means "True", in the other rows "False".
  for (const FlagCondition& condition : kConditions) {
    if (flags & condition.presence)
      result = oddbLyAppendAnd(
          result, OdString((flags & condition.value) ? condition.whenSet : condition.whenClear));
  }
  return result;
}

OdArray<OdString> oddbLyLineweightTexts(OdInt32 lineweight) {
  OdArray<OdString> texts;
  const auto add = [&texts](const OdChar* text) { texts.append(OdString(text)); };
  switch (lineweight) {
  case 0:
    add(u"0");
    add(u"0.0");
    add(u"0.00");
    break;
  case 100:
    add(u"1.0");
    add(u"1");
    add(u"1.00");
    break;
  case 200:
    add(u"2");
    add(u"2.0");
    add(u"2.00");
    break;
  case -1:
    add(u"ByLayer");
    break;
  case -2:
    add(u"ByBlock");
    break;
  case -3:
    add(u"Default");
    break;
  case 5:
  case 9:
  case 13:
  case 15:
  case 18:
  case 25:
  case 35:
  case 53:
  case 106:
  case 158:
  case 211: {
    OdString text;
    // The two-digit remainder keeps the leading zero: 5 gives "0.05", and 106 gives "1.06".
    text.format(u"%d.%02d", lineweight / 100, lineweight % 100);
    texts.append(text);
    break;
  }
  case 20:
  case 30:
  case 40:
  case 50:
  case 60:
  case 70:
  case 80:
  case 90:
  case 120:
  case 140: {
    OdString oneDecimal;
    // These weights end in 0, so one decimal loses nothing: 140 gives 1 and 40 / 10 = 4, hence
    // "1.4", followed by "1.40".
    oneDecimal.format(u"%d.%d", lineweight / 100, (lineweight % 100) / 10);
    OdString twoDecimals;
    twoDecimals.format(u"%d.%02d", lineweight / 100, lineweight % 100);
    texts.append(oneDecimal);
    texts.append(twoDecimals);
    break;
  }
  // An unlisted weight such as 17 leaves the array empty, which fitsLineweight handles separately.
  default:
    break;
  }
  return texts;
}

// Replaces the function installed before, for the whole process.
void oddbLySetViewportFreezesLayer(OdLyViewportFreezesLayerFn test) {
  g_viewportFreezesLayer = test;
}
