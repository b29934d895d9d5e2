#pragma once
// Test helpers for the process's code-page settings, each restored at the end of the scope.

#include "platform/win32/text/WinText.h"

// Sets the process's ANSI code page for one test and restores it.
class AnsiCodePage {
public:
  explicit AnsiCodePage(UINT codePage) : m_previous(SetProcessACP(codePage)) {}
  ~AnsiCodePage() { SetProcessACP(m_previous); }
  AnsiCodePage(const AnsiCodePage&) = delete;
  AnsiCodePage& operator=(const AnsiCodePage&) = delete;

private:
  UINT m_previous;
};

// Makes the system converter fail (as if it knew no code page) for one test.
class ConversionFailure {
public:
  ConversionFailure() { SetCodePageConversionFailure(true); }
  ~ConversionFailure() { SetCodePageConversionFailure(false); }
  ConversionFailure(const ConversionFailure&) = delete;
  ConversionFailure& operator=(const ConversionFailure&) = delete;
};
