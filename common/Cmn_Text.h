#pragma once
// Number pictures, number reading and the escaping of outside text for the files it enters.
#include <string>
#include <string_view>
#include <vector>

// Reads a plain decimal number: optional sign, digits, optional "." and digits (no blanks, no
// exponent). False for anything else, the empty text included. The reading of every field.
bool Cmn_ParseDecimal(std::string_view text, double& value);
// Reads a number as a person may have stored it: blanks around it, an optional sign, digits with
// an optional fraction and exponent ("1.2e3"); no "inf" or "nan". The reading of a setting.
bool Cmn_ReadNumber(std::string_view text, double& value);
// The whole number nearest to x, an exact half going to the even one (2.5 -> 2, 3.5 -> 4).
double Cmn_RoundHalfEven(double x);
// True when the text is one or more ASCII digits.
bool Cmn_AllDigits(std::string_view text);

// "00": a whole number with at least two digits (5 -> "05", -1 -> "-01").
std::string Cmn_Picture00(double whole);
// "00.00": at least two integer digits and exactly two decimals, rounded.
std::string Cmn_Picture00_00(double value);
// "###.000000": integer digits without a leading zero, exactly six decimals (0.5 -> ".500000").
std::string Cmn_PictureDeg6(double value);
// The same pictures, appended to a text the caller reuses line after line.
void Cmn_AppendPicture00(std::string& out, double whole);
void Cmn_AppendPicture00_00(std::string& out, double value);
void Cmn_AppendPictureDeg6(std::string& out, double value);
// "00" to "99", two characters each: the digits of n at Cmn_DigitPairs + 2 * n.
inline constexpr char Cmn_DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
// Shortest plain decimal text of a value (7000 -> "7000").
std::string Cmn_PlainNumber(double value);

// The first `c` in a short text such as a field, or npos: a plain loop, cheaper than the
// library's search for the few characters of a field.
inline std::size_t Cmn_FindShort(std::string_view text, char c) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == c) return i;
    return std::string_view::npos;
}

// The text without the blanks (only " ") at its start and end; tabs and line breaks stay.
std::string_view Cmn_TrimSpaces(std::string_view text);
// `count` characters from the 1-based position `start`, or what there is of them; a start past
// the end gives the empty text. start must be 1 or more.
std::string_view Cmn_Mid(std::string_view text, std::size_t start, std::size_t count);

// Splits at every separator; an empty text yields no field at all, as the import rules expect.
void Cmn_Split(std::string_view line, char sep, std::vector<std::string_view>& fields);

// True when every byte is printable ASCII that none of the XML texts below changes (no & < > "
// and no "]"): such a text goes into every XML file as it is. Coordinates and times always are.
bool Cmn_PlainText(std::string_view text);
// Valid UTF-8 for an XML file: bytes that are not UTF-8 and characters XML forbids become U+FFFD.
std::string Cmn_Utf8Clean(std::string_view text);
// XML text or attribute value: cleaned, with & < > " escaped.
std::string Cmn_XmlText(std::string_view text);
// The same, into a text the caller reuses (it is replaced, not appended to).
void Cmn_XmlTextTo(std::string& out, std::string_view text);
// HTML5 text or attribute value: cleaned for HTML (no controls, no noncharacters, valid UTF-8),
// with & < > " escaped.
std::string Cmn_HtmlText(std::string_view text);
// The inside of a double- or single-quoted script string in an HTML script element: cleaned as
// for HTML, quotes, "\\", "<", ">", "&", controls, U+2028 and U+2029 written as \\u escapes, so
// that nothing in the text can end the string, the line or the script element.
std::string Cmn_ScriptText(std::string_view text);
void Cmn_ScriptTextTo(std::string& out, std::string_view text);
// Undoes the five predefined XML entities (the marker file's attribute values).
std::string Cmn_XmlUnescape(std::string_view text);
// Text for a CDATA section: cleaned, and "]]>" split so it cannot end the section.
std::string Cmn_CdataText(std::string_view text);
void Cmn_CdataTextTo(std::string& out, std::string_view text);
// A relative address inside a double-quoted script string in a CDATA section, fetched as exactly
// the named file: "%", "#", "?", "\", quotes, "<", ">", "&", controls and non-UTF-8 bytes are
// percent-encoded; letters, digits, blanks and other characters stay.
std::string Cmn_ScriptUrlText(std::string_view name);
