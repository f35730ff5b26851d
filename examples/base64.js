// Brindlemoss with MSXML from JScript: a file's bytes as base64 text and
// back. JScript has no bytes of its own; an MSXML element typed bin.base64
// (or bin.hex) converts between a byte array and its text.
//
//     regsvr32 Brindlemoss.dll
//     cscript //nologo base64.js [folder]
//
// Read's array goes straight into nodeTypedValue: JScript can hand such an
// array on, as here, but (under Wine) not keep it in a variable.

var fso = new ActiveXObject("Scripting.FileSystemObject");
var file = new ActiveXObject("Brindlemoss.BinaryFile");
// WScript.CreateObject, not new ActiveXObject: both work on Windows, and
// only the first under Wine.
var xml = WScript.CreateObject("MSXML2.DOMDocument");
var folder = WScript.Arguments.length > 0 ? WScript.Arguments(0)
                                          : fso.BuildPath(fso.GetSpecialFolder(2), "brindlemoss-base64");
var original = fso.BuildPath(folder, "original.txt");
var copy = fso.BuildPath(folder, "copy\\from-base64.txt");

file.WriteString(original, "A\u20AC\uD83D\uDE00", 1); // UTF-8: EF BB BF, then 8 bytes

// Bytes to text: the file's bytes as base64.
var toText = xml.createElement("bytes");
toText.dataType = "bin.base64";
toText.nodeTypedValue = file.Read(original);
var base64 = toText.text;
WScript.Echo("Read " + original + " as base64: " + base64);

// Text to bytes: the byte array of the base64 text, written as a new file.
var toBytes = xml.createElement("bytes");
toBytes.dataType = "bin.base64";
toBytes.text = base64;
file.Write(copy, toBytes.nodeTypedValue);
WScript.Echo("Wrote " + copy + ": " + fso.GetFile(copy).Size + " bytes");

// The copy holds the same bytes: the same base64 text again.
var check = xml.createElement("bytes");
check.dataType = "bin.base64";
check.nodeTypedValue = file.Read(copy);
WScript.Echo(check.text == base64 ? "round trip: same bytes" : "round trip: DIFFERENT bytes " + check.text);
