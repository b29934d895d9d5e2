#pragma once
// The DWF reader's failures. Every failure of the package side is a DWFException; I/O failures
// (a stream that cannot be opened, read or positioned) are DWFIOException, a missing or wrong
// package password DWFInvalidPasswordException. Each carries its type name, a message and the
// place in the reader that threw it.

#include "platform/dwf/DwfString.h"

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>

class DWFException : public std::exception {
public:
  explicit DWFException(DWFString message,
                        std::source_location where = std::source_location::current());

  // "DWFException", "DWFIOException" or "DWFInvalidPasswordException".
  virtual const char16_t* type() const noexcept { return u"DWFException"; }
  const char16_t* message() const noexcept { return m_message.c_str(); }
  const char* function() const noexcept { return m_where.function_name(); }
  const char* file() const noexcept { return m_where.file_name(); }
  std::uint32_t line() const noexcept { return m_where.line(); }
  // The message in UTF-8.
  const char* what() const noexcept override { return m_utf8.c_str(); }

private:
  DWFString m_message;
  std::string m_utf8;
  std::source_location m_where;
};

class DWFIOException : public DWFException {
public:
  using DWFException::DWFException;
  const char16_t* type() const noexcept override { return u"DWFIOException"; }
};

class DWFInvalidPasswordException : public DWFException {
public:
  using DWFException::DWFException;
  const char16_t* type() const noexcept override { return u"DWFInvalidPasswordException"; }
};
