/*
 * Runs expat over an XML document held in memory and passes element starts and ends to a handler,
 * with namespace prefixes removed. The callbacks share one Parse record, where the first failure
 * or refusal is kept and the parser stopped. Once expat has returned, parseXml turns that record,
 * or expat's own error, into an exception. Entity declarations, external entities and excessive
 * nesting all end the parse.
 */
#include "platform/dwf/internal/XmlReader.h"

#include "platform/dwf/DwfException.h"

#include <climits>
#include <exception>
#include <memory>
#include <string>

// The library is built with DTD support; its header declares the amplification limits only then.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

namespace lumdex::dwf {

namespace {

// Elements nested deeper than this are refused: no package needs more.
constexpr int kMaxDepth = 256;

// State shared by the callbacks of one parse. An exception from the handler goes into failure, a
// rule broken by the document into refusal; depth counts the elements now open.
struct Parse {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  std::exception_ptr failure;
  const char16_t* refusal = nullptr;
  int depth = 0;

  // Keeps the first reason only, so a later callback cannot replace the real cause. XML_FALSE
  // makes the stop final, not a pause that can be resumed.
  void refuse(const char16_t* reason) {
    if (!refusal && !failure)
      refusal = reason;
    XML_StopParser(parser, XML_FALSE);
  }
};

Parse& parseOf(void* data) {
  return *static_cast<Parse*>(data);
}

// A parse that was stopped may still report the end of the element it stopped in.
bool stopped(const Parse& parse) {
  return parse.failure || parse.refusal;
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  Parse& parse = parseOf(data);
  if (stopped(parse))
    return;
  // The root counts as 1, so 256 nested levels pass and the 257th is refused before the handler
  // sees it.
  if (++parse.depth > kMaxDepth)
    return parse.refuse(u"elements nested too deeply");
  try {
    parse.handler->start(localName(name), XmlAttributes(attributes));
  } catch (...) {
    // Expat is C, so an exception must not unwind through its frames; it is stored here and
    // rethrown by parseXml.
    parse.failure = std::current_exception();
    XML_StopParser(parse.parser, XML_FALSE);
  }
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
  Parse& parse = parseOf(data);
  if (stopped(parse))
    return;
  --parse.depth;
  try {
    parse.handler->end(localName(name));
  } catch (...) {
    parse.failure = std::current_exception();
    XML_StopParser(parse.parser, XML_FALSE);
  }
}

void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                 const XML_Char*, const XML_Char*, const XML_Char*,
                                 const XML_Char*) {
  parseOf(data).refuse(u"entity declarations are not allowed");
}

int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                             const XML_Char*) {
  // Never loaded: the parse fails with XML_ERROR_EXTERNAL_ENTITY_HANDLING.
  return XML_STATUS_ERROR;
}

struct ParserDeleter {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

std::string_view localName(std::string_view name) {
  // Without a colon the whole name is returned; "a:b" gives "b". The result is a view into the
  // argument's characters.
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const char* XmlAttributes::find(std::string_view name) const {
  // Expat passes names and values alternately, ended by a null name. Prefixes are ignored, so the
  // first attribute with a matching local name wins.
  for (const char** pair = m_pairs; pair && pair[0]; pair += 2)
    if (localName(pair[0]) == name)
      return pair[1];
  return nullptr;
}

void parseXml(const std::vector<std::uint8_t>& bytes, XmlHandler& handler, const char16_t* what,
              bool complete) {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
  if (!parser)
    throw DWFException(u"Out of memory parsing XML");
  Parse parse;
  parse.parser = parser.get();
  parse.handler = &handler;
  XML_SetUserData(parser.get(), &parse);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetEntityDeclHandler(parser.get(), onEntityDeclaration);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetExternalEntityRefHandler(parser.get(), onExternalEntity);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser.get(), 100.0f);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.get(), 8u << 20);
  // XML_Parse takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > std::size_t(INT_MAX))
    throw DWFException(DWFString(what).str() + u": the document is too large");
  // With complete unset, expat is not told that the input ends here, so a document cut off midway
  // is not an error.
  const XML_Status status = XML_Parse(parser.get(), reinterpret_cast<const char*>(bytes.data()),
                                      int(bytes.size()), complete ? XML_TRUE : XML_FALSE);
  // A stopped parse also returns an error status, so the recorded causes are checked first;
  // otherwise expat's generic abort message would hide them.
  if (parse.failure)
    std::rethrow_exception(parse.failure);
  if (parse.refusal)
    throw DWFException(DWFString(what).str() + u": " + parse.refusal);
  if (status != XML_STATUS_OK) {
    const std::string reason = XML_ErrorString(XML_GetErrorCode(parser.get()));
    throw DWFException(DWFString(what).str() + u" is not well-formed XML: " +
                       DWFString::fromUtf8(reason).str());
  }
}

} // namespace lumdex::dwf
