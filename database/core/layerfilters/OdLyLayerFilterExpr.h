#pragma once
// Layer filter expressions: a disjunction (OdLyBoolExpr) of conjunctions (OdLyAndExpr) of
// relations (OdLyRelExpr), each relation testing one property of a layer against a wildcard
// pattern, as in
//   NAME=="A*" AND (COLOR=="1" OR COLOR=="2")
// AND and OR have the same precedence and group from the left; keywords ignore case. Owners
// delete what they own.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdResult.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbLayerTableRecord;
class OdDbObjectId;

class OdLyRelExpr {
public:
  virtual ~OdLyRelExpr() = default;
  virtual const OdString& valuePattern() const = 0;
  virtual const OdString& propertyName() const = 0;
};

class OdLyAndExpr {
public:
  virtual ~OdLyAndExpr() = default;
  virtual const OdArray<OdLyRelExpr*>& relations() const = 0;
};

class OdLyBoolExpr {
public:
  virtual ~OdLyBoolExpr() = default;
  virtual const OdArray<OdLyAndExpr*>& andExpressions() const = 0;
};

class OdLyRelExprImpl : public OdLyRelExpr {
public:
  OdLyRelExprImpl(const OdString& propertyName, const OdString& valuePattern);
  const OdString& valuePattern() const override { return m_valuePattern; }
  const OdString& propertyName() const override { return m_propertyName; }

  // Whether the layer's property fits the pattern (case ignored). Unknown properties pass; the VP
  // properties pass while model space is current or no active viewport is found. Opens linetype,
  // layout and viewport records for read; their open errors pass on.
  bool evaluate(const OdDbLayerTableRecord* layer, OdDbDatabase* database) const;

private:
  OdString m_valuePattern;
  OdString m_propertyName;
};

class OdLyAndExprImpl : public OdLyAndExpr {
public:
  OdLyAndExprImpl() = default;
  ~OdLyAndExprImpl() override;
  OdLyAndExprImpl(const OdLyAndExprImpl&) = delete;
  OdLyAndExprImpl& operator=(const OdLyAndExprImpl&) = delete;

  const OdArray<OdLyRelExpr*>& relations() const override { return m_relations; }
  // Takes ownership.
  void append(OdLyRelExprImpl* relation) { m_relations.append(relation); }
  // True when every relation is (true without relations); each relation is evaluated.
  bool evaluate(const OdDbLayerTableRecord* layer, OdDbDatabase* database) const;

private:
  OdArray<OdLyRelExpr*> m_relations;
};

class OdLyBoolExprImpl : public OdLyBoolExpr {
public:
  // Takes ownership of the AND expressions.
  explicit OdLyBoolExprImpl(const OdArray<OdLyAndExpr*>& andExpressions);
  ~OdLyBoolExprImpl() override;
  OdLyBoolExprImpl(const OdLyBoolExprImpl&) = delete;
  OdLyBoolExprImpl& operator=(const OdLyBoolExprImpl&) = delete;

  const OdArray<OdLyAndExpr*>& andExpressions() const override { return m_andExpressions; }
  // True when one AND expression is (true without any); each one is evaluated.
  bool evaluate(const OdDbLayerTableRecord* layer, OdDbDatabase* database) const;

private:
  OdArray<OdLyAndExpr*> m_andExpressions;
};

// Parses the text into AND expressions (OdLyAndExprImpl), handed to the caller to own. eOk, or
// eInvalidInput for a syntax error or parentheses nested deeper than 64, with nothing handed out.
OdResult oddbLyParseExpression(const OdString& text, OdArray<OdLyAndExpr*>& andExpressions);

// Expression text of a comma-separated value list of the older filter format: each value, quoted
// when not already, after the prefix (such as NAME==), joined by " OR ", in parentheses when more
// than one. Empty for an empty list or "*".
OdString oddbLyBuildOrList(const OdString& list, const OdString& prefix);
// The expression with " AND " and the term appended (no " AND " to an empty expression); the
// expression unchanged for an empty term.
OdString oddbLyAppendAnd(const OdString& expression, const OdString& term);
// Expression text of the state flags of the older filter format.
OdString oddbLyBuildFlagConditions(OdUInt16 flags);

// The texts a lineweight (hundredths of a millimetre, or -1 by layer, -2 by block, -3 default)
// answers to, most usual first; empty for a value of no standard weight.
OdArray<OdString> oddbLyLineweightTexts(OdInt32 lineweight);

// How the VPFROZEN relation asks whether a viewport entity freezes a layer; the entity layer
// installs it (null: no viewport freezes any layer).
using OdLyViewportFreezesLayerFn = bool (*)(const OdDbObjectId& viewportId,
                                            const OdDbObjectId& layerId);
void oddbLySetViewportFreezesLayer(OdLyViewportFreezesLayerFn test);
