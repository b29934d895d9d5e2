/*
 * Builds a package exception and converts its message to UTF-8 up front.
 */
#include "platform/dwf/DwfException.h"

DWFException::DWFException(DWFString message, std::source_location where)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_where(where) {}
