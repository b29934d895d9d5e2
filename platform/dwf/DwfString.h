#pragma once
// The DWF reader's text: UTF-16 in char16_t, as the engine's strings hold it, with conversions to
// and from UTF-8 (the XML and zip entry names of a package).

#include <cstddef>
#include <string>
#include <string_view>

class DWFString {
public:
  DWFString() = default;
  DWFString(const char16_t* text) : m_text(text ? text : u"") {}
  DWFString(const char16_t* text, std::size_t length) : m_text(text, length) {}
  DWFString(std::u16string text) : m_text(std::move(text)) {}
  DWFString(std::u16string_view text) : m_text(text) {}

  // UTF-8 bytes; a byte sequence that is no UTF-8 becomes U+FFFD.
  static DWFString fromUtf8(std::string_view utf8);
  std::string toUtf8() const;

  const char16_t* c_str() const { return m_text.c_str(); }
  std::size_t chars() const { return m_text.size(); }
  bool empty() const { return m_text.empty(); }
  const std::u16string& str() const { return m_text; }
  operator std::u16string_view() const { return m_text; }

  friend bool operator==(const DWFString&, const DWFString&) = default;
  friend auto operator<=>(const DWFString&, const DWFString&) = default;
  friend bool operator==(const DWFString& left, const char16_t* right) {
    return left.m_text == std::u16string_view(right ? right : u"");
  }

private:
  std::u16string m_text;
};
