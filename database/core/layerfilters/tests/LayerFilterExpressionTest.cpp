/*
 * Checks the layer filter parser, its limits, the text builders of the older format and the
 * lineweight texts. The parser tests turn the result into a string through parse and normalForm,
 * so that a whole normal form can be compared at once. Parsed conjunctions are handed to an
 * OdLyBoolExprImpl, which deletes them when the test is done with them. Evaluation against layers
 * is not exercised here.
 */
#include "database/core/layerfilters/OdLyLayerFilterExpr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The parsed normal form as text: AND expressions separated by " | ", relations by " & ", each
// relation as property=pattern.
std::string normalForm(const OdArray<OdLyAndExpr*>& andExpressions) {
  std::string text;
  for (const OdLyAndExpr* conjunction : andExpressions) {
    // The separator goes before each conjunction but the first, so none trails at the end.
    if (!text.empty())
      text += " | ";
    std::string relations;
    for (const OdLyRelExpr* relation : conjunction->relations()) {
      if (!relations.empty())
        relations += " & ";
      relations += std::string(relation->propertyName().ansiChars()) + "=" +
                   relation->valuePattern().ansiChars();
    }
    text += relations;
  }
  return text;
}

// eOk and the normal form, or "error".
std::string parse(const OdChar* text) {
  OdArray<OdLyAndExpr*> parsed;
  if (oddbLyParseExpression(OdString(text), parsed) != eOk) {
    // A failed parse must hand nothing out, because nobody would delete it.
    EXPECT_TRUE(parsed.isEmpty());
    return "error";
  }
  // The owner deletes the conjunctions on return; the normal form is a string of its own by then.
  const OdLyBoolExprImpl owner(parsed);
  return normalForm(owner.andExpressions());
}

TEST(LayerFilterExpression, ParsesToDisjunctiveNormalForm) {
  struct Case {
    const OdChar* text;
    const char* normalForm;
  };
  // The order of conjunctions and relations is part of the expectation: the left operand varies
  // slowest. Property names keep the case they were written in, while keywords are accepted in
  // either case.
  const Case cases[] = {
      {u"NAME==\"A*\"", "NAME=A*"},
      {u"  NAME == \"A*,B*\"  ", "NAME=A*,B*"},
      {u"(NAME==\"A\" OR NAME==\"B\") AND COLOR==\"1\"", "NAME=A & COLOR=1 | NAME=B & COLOR=1"},
      {u"NAME==\"A\" AND NAME==\"B\" OR COLOR==\"1\"", "NAME=A & NAME=B | COLOR=1"},
      // Same precedence, grouped from the left.
      {u"NAME==\"A\" OR NAME==\"B\" and COLOR==\"1\"", "NAME=A & COLOR=1 | NAME=B & COLOR=1"},
      {u"NAME==\"A*\" AND (COLOR==\"1\" OR COLOR==\"2\")", "NAME=A* & COLOR=1 | NAME=A* & COLOR=2"},
      {u"((NAME==\"(x)\"))", "NAME=(x)"},
      {u"name==\"A\"", "name=A"},
      {u"USED == \"TRUE\"", "USED=TRUE"},
      {u"NAME==\"A\" AND", "error"},
      {u"NAME==\"A", "error"},
      {u"(NAME==\"A\"", "error"},
      {u"NAME==\"A\" XOR NAME==\"B\"", "error"},
      {u"", "error"},
  };
  // The filter text is added to the message because a failure would otherwise show only the two
  // normal forms.
  for (const Case& c : cases)
    EXPECT_EQ(parse(c.text), c.normalForm) << OdString(c.text).ansiChars();
}

// With 200 levels the parentheses balance, so depth is the only reason to refuse the text: parsing
// stops at the 65th.
TEST(LayerFilterExpression, DeepNestingIsRefused) {
  OdString text;
  for (int i = 0; i < 200; ++i)
    text += u"(";
  text += u"NAME==\"A\"";
  for (int i = 0; i < 200; ++i)
    text += u")";
  OdArray<OdLyAndExpr*> parsed;
  EXPECT_EQ(oddbLyParseExpression(text, parsed), eInvalidInput);
  EXPECT_TRUE(parsed.isEmpty());

  // Three levels show that redundant parentheses within the limit leave the normal form unchanged.
  OdString shallow(u"(((NAME==\"A\")))");
  EXPECT_EQ(parse(shallow.wideChars()), "NAME=A");
}

// Each AND of two alternatives doubles the normal form: past 4,096 conjunctions the expression
// is refused as damage, before it is multiplied out.
TEST(LayerFilterExpression, NormalFormsPastTheCapAreRefused) {
  // Builds a conjunction of count factors with two alternatives each, whose normal form has 2 to
  // the power of count conjunctions.
  const auto factors = [](int count) {
    OdString text;
    for (int i = 0; i < count; ++i) {
      if (i != 0)
        text += u" AND ";
      text += u"(NAME==\"A\" OR COLOR==\"1\")";
    }
    return text;
  };
  struct Row {
    int factors;
    OdResult code;
    unsigned conjunctions;
  };
  // 12 factors give exactly 4096, which is still allowed. The 13th would give 4096 * 2 = 8192, and
  // 40 factors stop at that same step instead of growing further.
  for (const Row& row :
       {Row{12, eOk, 4096}, Row{13, eInvalidInput, 0}, Row{40, eInvalidInput, 0}}) {
    SCOPED_TRACE(row.factors);
    OdArray<OdLyAndExpr*> parsed;
    EXPECT_EQ(oddbLyParseExpression(factors(row.factors), parsed), row.code);
    EXPECT_EQ(parsed.length(), row.conjunctions);
    // Frees the 4096 conjunctions of the first row; in the refused rows the array is empty.
    const OdLyBoolExprImpl owner(parsed);
  }
  // Nested, and joined by OR: the count is the same.
  OdArray<OdLyAndExpr*> parsed;
  // The parenthesised part reaches 4096 by itself and passes; the OR then makes 4096 + 1 = 4097,
  // one too many.
  EXPECT_EQ(oddbLyParseExpression(OdString(u"(") + factors(12) + u") OR NAME==\"B\"", parsed),
            eInvalidInput);
  EXPECT_TRUE(parsed.isEmpty());
}

TEST(LayerFilterExpression, BuildersOfTheOlderFormat) {
  EXPECT_EQ(oddbLyBuildOrList(OdString(u"A,B"), OdString(u"NAME==")),
            OdString(u"(NAME==\"A\" OR NAME==\"B\")"));
  // The empty parts around the commas vanish, and the single value left keeps its own quotes and
  // gets no parentheses.
  EXPECT_EQ(oddbLyBuildOrList(OdString(u",'x',,"), OdString(u"NAME==")), OdString(u"NAME=='x'"));
  EXPECT_TRUE(oddbLyBuildOrList(OdString(u"*"), OdString(u"COLOR==")).isEmpty());
  EXPECT_TRUE(oddbLyBuildOrList(OdString(), OdString(u"COLOR==")).isEmpty());

  EXPECT_EQ(oddbLyAppendAnd(OdString(), OdString(u"X")), OdString(u"X"));
  EXPECT_EQ(oddbLyAppendAnd(OdString(u"X"), OdString(u"Y")), OdString(u"X AND Y"));
  EXPECT_EQ(oddbLyAppendAnd(OdString(u"X"), OdString()), OdString(u"X"));

  EXPECT_TRUE(oddbLyBuildFlagConditions(0).isEmpty());
  // 0x0004 without 0x0008 states that the frozen condition is present with its value bit clear,
  // hence "True".
  EXPECT_EQ(oddbLyBuildFlagConditions(0x0001 | 0x0002 | 0x0004), OdString(u"OFF==\"True\" AND "
                                                                          u"FROZEN==\"True\""));
  // With the presence and value bits of the six rows set, the conditions come out in table order.
  EXPECT_EQ(oddbLyBuildFlagConditions(0x0FFF),
            OdString(u"OFF==\"True\" AND FROZEN==\"False\" AND VPFROZEN==\"False\" AND "
                     u"NEWVPFROZEN==\"False\" AND LOCKED==\"False\" AND PLOTTABLE==\"False\""));
  EXPECT_EQ(oddbLyBuildFlagConditions(0x0400), OdString(u"PLOTTABLE==\"True\""));
}

TEST(LayerFilterExpression, LineweightTexts) {
  struct Case {
    OdInt32 lineweight;
    std::string texts;
  };
  // The order of the texts is checked too. 17 stands for a weight outside the list, which has no
  // text.
  const Case cases[] = {
      {0, "0 0.0 0.00"},   {5, "0.05"},       {25, "0.25"},
      {20, "0.2 0.20"},    {90, "0.9 0.90"},  {100, "1.0 1 1.00"},
      {106, "1.06"},       {140, "1.4 1.40"}, {211, "2.11"},
      {200, "2 2.0 2.00"}, {-1, "ByLayer"},   {-2, "ByBlock"},
      {-3, "Default"},     {17, ""},
  };
  for (const Case& c : cases) {
    std::string texts;
    for (const OdString& text : oddbLyLineweightTexts(c.lineweight))
      texts += (texts.empty() ? "" : " ") + std::string(text.ansiChars());
    EXPECT_EQ(texts, c.texts) << c.lineweight;
  }
}

} // namespace
