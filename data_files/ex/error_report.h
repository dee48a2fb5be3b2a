#pragma once

#include <string>

namespace exfile {

class CToken;

// The report form of every EX source pass: the message, then (when a token is
// given) an ideographic space and the token's location line, then a line feed.
// The text goes to the debug output and, when a compile log is given, is
// appended to it. Reports never stop a pass by themselves.
void WriteErrorReport(std::string* compileLog, const CToken* token, const std::string& message);

}  // namespace exfile
