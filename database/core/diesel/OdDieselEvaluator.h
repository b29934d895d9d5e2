#pragma once
// The DIESEL expression evaluator: text in which macros $(function,argument,...) are replaced by
// their results, with nesting, quoting and 29 functions. Results are capped at 236 UTF-16 units;
// errors leave "$?", " $(NAME)?? ", the failure text (the name and two question marks) or
// " $(++)" in the output and stop there.

#include "runtime/OdTypes.h"

#include <string>

class OdDbDatabase;
class OdDieselService;
class OdString;

class OdDieselEvaluator {
public:
  explicit OdDieselEvaluator(OdDieselService* service) : m_pService(service) {}

  // 0 when the whole input was processed, -1 when it ended inside an open double quote, else
  // the number of input characters consumed up to the macro that stopped the evaluation.
  int evaluate(const std::u16string& input, std::u16string& output);
  // The evaluated argument as a real ("false" 0, "true" 1, else its leading decimal number);
  // false when the argument fails or holds no number.
  bool toReal(const std::u16string& argument, double& value);
  // The same read as "%i": decimal, 0x hexadecimal or leading-0 octal.
  bool toInteger(const std::u16string& argument, OdInt32& value);

  OdDieselService* service() const { return m_pService; }
  // EVAL calls in progress within this evaluation (at most 32).
  int m_evalDepth = 0;

private:
  OdDieselService* m_pService;
};

// Evaluates the zero-terminated input against the database's variables, units and the
// environment into `output`, which holds at least 256 units; the result as evaluate's.
int odDieselEvaluate(const OdChar* input, OdChar* output, OdDbDatabase* database);

// "%.12f" without trailing zeros, and without ".0" (3.5, 3, 0).
OdString oddbDieselFormatReal(double value);
