#pragma once
// Test support: runs an operation that must report not implemented with the default error hook
// and checks the error's type, code and description.

#include "geometry/entities/OdGeNotImplemented.h"
#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

#include <string>

inline std::u16string geText(const OdString& text) {
  return std::u16string(text.wideChars());
}

// "Not implemented yet method <method> for Ge type <kind>".
inline std::u16string geNotImplementedText(const std::u16string& method,
                                           const std::u16string& kind) {
  return u"Not implemented yet method " + method + u" for Ge type " + kind;
}

template <class Operation>
void expectGeNotImplemented(Operation operation, const std::u16string& method,
                            const std::u16string& kind) {
  try {
    operation();
    ADD_FAILURE() << "no error was thrown";
  } catch (const OdError_GeNotImplemted& error) {
    EXPECT_EQ(error.code(), eNotImplementedYet);
    EXPECT_EQ(geText(error.description()), geNotImplementedText(method, kind));
  }
}
