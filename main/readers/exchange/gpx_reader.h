#pragma once
// Reader of GPS exchange files: waypoints and track points, each one point record with fixed
// quality values and the time of reading. The XML tree is written out in a one-element-per-line
// layout that the reader walks line by line.

#include <filesystem>
#include <string>
#include <vector>

namespace tv {

class Session;

// The line layout of an XML tree: a declaration line, then every element on lines of its own,
// indented by two blanks per level: the start tag with its attributes (name="value", in
// document order), the element's text on the next line indented two blanks further, its child
// elements, and its end tag; an element with neither text nor children is one line ending in
// "/>". Texts are trimmed, their line breaks and tabs become blanks; lines are UTF-8.
struct XmlLineLayout {
    std::vector<std::string> lines;
    std::vector<bool> textLine;  // true for the lines that hold an element's text
};

// Parses an XML file (any encoding the parser detects) and lays it out. Raises
// std::runtime_error with the parser's description when the file cannot be read or parsed.
XmlLineLayout LayOutXmlFile(const std::filesystem::path& file);

// Reads s.currentFileName: waypoints and track points through CurrentRecord and Stryaz.
void gpxdosya(Session& s);

}  // namespace tv
