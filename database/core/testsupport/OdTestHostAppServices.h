#pragma once
// Host services that keep what the engine tells them: every warning text, and every message
// formatted through them by its result code. The host variables are set through the base's
// setters; a test may name the alternate big font.

#include "database/core/host/OdDbHostAppServices.h"

#include <vector>

class OdTestHostAppServices : public OdDbHostAppServices {
public:
  using OdDbHostAppServices::formatMessage;
  using OdDbHostAppServices::warning;

  OdString formatMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount) override {
    m_formattedCodes.push_back(code);
    return OdDbHostAppServices::formatMessage(code, args, argCount);
  }
  void warning(const char* group, const OdString& text) override {
    (void)group;
    m_warnings.push_back(text);
  }
  OdString substituteFontName(const OdString& fontName, OdInt32 fontKind) override {
    if (fontKind == 4 && !m_alternateBigFont.isEmpty())
      return m_alternateBigFont;
    return OdDbHostAppServices::substituteFontName(fontName, fontKind);
  }

  std::vector<OdString> m_warnings;
  std::vector<OdUInt32> m_formattedCodes;
  // The answer to a big font's substitute (kind 4) when set.
  OdString m_alternateBigFont;
};
